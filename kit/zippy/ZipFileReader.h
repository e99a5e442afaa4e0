/*
 * Declares the reading side of the zip code: lookup of entries, streams over one entry's bytes,
 * and a writer that builds on an existing archive. ZipFileReaderImpl holds the archive stream and
 * a vector of ZipEntry records, which it exposes to the other classes through plain accessors.
 * ClientStreamReader and CloneZipFileWriterImpl point back to the reader with raw pointers, so its
 * lifetime matters to both. Zip_end and Zip_local mirror the fixed parts of two on-disk records.
 */
#pragma once

#include "kit/zippy/ZipFileWriter.h"

#include <set>

#include <zlib.h>

namespace twk::zippy {

class IZipFileReader : public RefCountedObject {
public:
    // The public view of one entry; the pointers stay valid while the reader keeps its entries.
    struct Data {
        std::uint32_t compressedSize = 0;
        std::uint32_t uncompressedSize = 0;
        // The writer in this kit emits 0 for stored bytes and 8 for deflate.
        std::int32_t method = 0;
        std::uint16_t date = 0;
        std::uint16_t time = 0;
        // Raw bytes with a separate length, not a C string: nothing terminates them.
        const std::uint8_t* comment = nullptr;
        std::int32_t commentLength = 0;
        const std::uint8_t* extraField = nullptr;
        std::int32_t extraFieldLength = 0;
        std::uint32_t externalAttributes = 0;
        // Kept so that an extraction can tell a damaged entry from a whole one.
        std::uint32_t crc32 = 0;
    };

    class Enumerator {
    public:
        virtual ~Enumerator() = default;
        virtual bool Process(const std::string& name, const Data& data) = 0;
    };

    virtual bool Open(const ReadStreamPtr& archive) = 0;
    virtual ReadStreamPtr OpenSubStream(const std::string& name) = 0;
    virtual ReadStreamPtr OpenNthSubStream(std::size_t index) = 0;
    virtual void Close() = 0;
    virtual std::size_t GetFileCount() const = 0;
    virtual bool GetNthFile(std::size_t index, std::string& name, Data* data) const = 0;
    virtual void Enumerate(Enumerator& enumerator) const = 0;
    virtual bool FileExists(const std::string& name) const = 0;
    virtual bool GetFileData(const std::string& name, Data& data) const = 0;
    virtual ZipFileWriterPtr CloneForUpdate() const = 0;
};

using ZipFileReaderPtr = SmartPtr<IZipFileReader>;

// The pointers in `data` carry no ownership, so `entry` must outlive every use of them.
void CopyZipEntryToData(const ZipEntry& entry, IZipFileReader::Data& data);

// Fields stand in on-disk order and add up to 22 bytes, but alignment normally pads the struct to
// 24. It therefore has to be filled field by field, not with one read of sizeof.
struct Zip_end {
    std::uint32_t signature = 0;
    std::uint16_t thisDisk = 0;
    std::uint16_t centralDisk = 0;
    std::uint16_t entriesOnDisk = 0;
    std::uint16_t totalEntries = 0;
    std::uint32_t centralSize = 0;
    std::uint32_t centralOffset = 0;
    std::uint16_t commentLength = 0;
};

// The on-disk form takes 30 bytes, with the CRC at offset 14; in memory alignment normally moves
// `crc32` to 16, so this struct can't be read as one block either.
struct Zip_local {
    std::uint32_t signature = 0;
    std::uint8_t version[2] = {0, 0};
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    // Time precedes date here, as in the header the writer emits, while ZipEntry declares them the
    // other way round. 13:30:10 packs to 13*2048 + 30*32 + 5 = 27589; the seconds are halved.
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t extraLength = 0;
};

class ZipReadStreamHelper {
public:
    explicit ZipReadStreamHelper(ReadStream* stream) : stream_(stream) {}
    void Read(void* bytes, std::size_t count);
    std::uint16_t ReadUint16();
    std::uint32_t ReadUint32();

private:
    ReadStream* stream_;
};

void ReadLocalHeader(ReadStream* stream, Zip_local& header);

class ZipFileReaderImpl : public IZipFileReader {
public:
    bool Open(const ReadStreamPtr& archive) override;
    ReadStreamPtr OpenSubStream(const std::string& name) override;
    ReadStreamPtr OpenNthSubStream(std::size_t index) override;
    void Close() override;
    std::size_t GetFileCount() const override { return entries_.size(); }
    bool GetNthFile(std::size_t index, std::string& name, Data* data) const override;
    void Enumerate(Enumerator& enumerator) const override;
    bool FileExists(const std::string& name) const override;
    bool GetFileData(const std::string& name, Data& data) const override;
    ZipFileWriterPtr CloneForUpdate() const override;

    // For the entry stream and the update writer.
    void SetBusy(bool busy) { busy_ = busy; }
    const std::vector<ZipEntry>& Entries() const { return entries_; }
    // Borrowed: no reference is added for the caller.
    ReadStream* Archive() const { return archive_.get(); }
    std::uint32_t ArchiveSize() const { return size_; }

private:
    void ReadZIPHeader(ReadStream* stream, Zip_end& end);
    void ReadCentralDirectory(ReadStream* stream);
    ReadStreamPtr OpenEntry(const ZipEntry& entry);

    ReadStreamPtr archive_;
    std::vector<ZipEntry> entries_;
    std::uint32_t size_ = 0;
    bool busy_ = false;
};

class ClientStreamReader : public ReadStream {
public:
    ClientStreamReader(ZipFileReaderImpl* reader, const ReadStreamPtr& below, std::uint32_t dataStart,
                       std::uint32_t position, std::uint32_t length);
    ~ClientStreamReader() override;
    void Seek(std::int32_t offset, Origin origin) override;
    long Mark() const override { return long(position_); }
    std::size_t ReadBytes(void* buffer, std::size_t count) override;

private:
    ZipFileReaderImpl* reader_;
    ReadStreamPtr below_;
    std::uint32_t dataStart_;
    std::uint32_t position_;
    std::uint32_t length_;
};

class ZipInputStream : public ReadStream {
public:
    // `inputLimit` keeps the decompressor within the entry's compressed bytes.
    ZipInputStream(const ReadStreamPtr& below, std::uint32_t inputLimit);
    ~ZipInputStream() override;
    void Seek(std::int32_t offset, Origin origin) override;
    long Mark() const override { return long(produced_); }
    std::size_t ReadBytes(void* buffer, std::size_t count) override;

private:
    bool initialised_ = false;
    // zlib's internal state keeps a pointer back to this struct, so the object must stay where it
    // is once initialised.
    z_stream z_{};
    ReadStreamPtr below_;
    std::uint32_t inputLeft_;
    // Wider than `inputLeft_` because less than 4 GiB of deflate data can expand to far more than
    // 4 GiB.
    std::uint64_t produced_ = 0;
    std::uint8_t buffer_[kInflateInputSize];
};

// Inherits BeginCreate and AddSubStream but replaces deletion, clearing and the ending.
// WriteDirectory lists only `entries_`, so a source entry must be in that list, with its offset in
// the new archive, before the directory is written. The constructor takes no reference on
// `source`, which must outlive this writer.
class CloneZipFileWriterImpl : public ZipFileWriterImpl {
public:
    explicit CloneZipFileWriterImpl(const ZipFileReaderImpl* source) : source_(source) {}
    void DeleteSubFile(const std::string& name) override;
    void Clear() override;
    void EndCreate() override;

private:
    void CopySourceEntries();

    const ZipFileReaderImpl* source_;
    std::set<std::string> deleted_;
};

ZipFileReaderPtr CreateZipFileReader();

} // namespace twk::zippy
