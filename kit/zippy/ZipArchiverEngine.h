#pragma once

#include "kit/zippy/ZipFileReader.h"
#include "kit/zippy/Zippy.h"

#include <set>
#include <string>
#include <vector>

namespace twk::zippy {

// What the archiver object drives: one archive file, its writer and the entry being written.
class Archiver {
public:
    Archiver() = default;
    // An archive never closed keeps its entries but gets no central directory; nothing is reported.
    ~Archiver();

    void open(const std::string& path);
    // Ends the entry, writes the directory and closes the file, each step checked.
    void close();
    void putStoredEntry(const std::string& name, const void* bytes, std::size_t count);
    void putDeflatedEntry(const std::string& name, int level);
    void closeEntry();
    void writeFile(const std::string& path);
    void writeData(const void* bytes, std::size_t count);
    void putDirectoryEntry(const std::string& name);

    bool isOpen() const { return static_cast<bool>(file_); }
    bool hasEntry() const { return static_cast<bool>(entry_); }

private:
    // Runs a step that writes to the archive; a failure there marks the archive broken for good.
    template <class F> void writing(F&& step);

    WriteStreamPtr file_;
    ZipFileWriterPtr writer_;
    WriteStreamPtr entry_;
    // Once bytes went missing the archive cannot end well, whatever the later steps report.
    bool broken_ = false;
};

class Outputter {
public:
    virtual ~Outputter() = default;
    virtual void WriteDirectory(const std::string& name, const IZipFileReader::Data& data) = 0;
    virtual void WriteData(const std::string& name, const IZipFileReader::Data& data, ReadStream* stream) = 0;
};

class ArchiveOutputter : public Outputter {
public:
    explicit ArchiveOutputter(std::string destination);
    void WriteDirectory(const std::string& name, const IZipFileReader::Data& data) override;
    // Copies the entry and checks its length and CRC-32 against the directory; a damaged entry leaves
    // no file behind. Whole entries wait beside their names until Finish (or the end of the outputter).
    void WriteData(const std::string& name, const IZipFileReader::Data& data, ReadStream* stream) override;
    // Puts every whole entry in place, flushed to disk as one batch; throws when that fails.
    void Finish();

    static bool MakeDirectory(const std::string& path);
    static void EnsureDirectoryExists(const std::string& path);

private:
    // The entry's place under the destination; a name that would land elsewhere is refused.
    std::string PathFor(const std::string& name) const;

    std::string destination_;
    // The folders whose stale temporaries this extraction has cleared.
    std::set<std::string> swept_;
    // One copy buffer for every entry, made at the first.
    std::vector<std::uint8_t> buffer_;
    // The whole entries not yet under their names; placed at Finish, or when the outputter goes after a
    // failure, so that the entries before a damaged one stay extracted.
    PlacedFiles placed_;
};

class SimpleEnumerator : public IZipFileReader::Enumerator {
public:
    SimpleEnumerator(const ZipFileReaderPtr& reader, Outputter* outputter, bool stopOnFirstError)
        : reader_(reader), outputter_(outputter), stopOnFirstError_(stopOnFirstError)
    {
    }
    bool Process(const std::string& name, const IZipFileReader::Data& data) override;

    static bool ExcludeFile(const std::string& name);
    static bool LooksLikeFolder(const std::string& name, const IZipFileReader::Data& data);

private:
    void ProcessEntry(const std::string& name, const IZipFileReader::Data& data);

    ZipFileReaderPtr reader_;
    Outputter* outputter_;
    bool stopOnFirstError_;
    // Entries are opened by their place, so two entries of one name each get their own bytes.
    std::size_t index_ = 0;
};

} // namespace twk::zippy
