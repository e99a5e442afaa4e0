#include "kit/zippy/ZipArchiverEngine.h"

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/TemporaryFiles.h"

#include <zlib.h>

namespace twk::zippy {

Archiver::~Archiver()
{
    // Releasing quietly ends the entry and closes the file; an abandoned archive reports nothing.
    entry_.reset();
    writer_.reset();
    file_.reset();
}

template <class F> void Archiver::writing(F&& step)
{
    try {
        step();
    } catch (const ZippyException&) {
        broken_ = true;
        throw;
    }
}

void Archiver::open(const std::string& path)
{
    if (file_) {
        throw ZippyException("Logic error: Invalid call to BeginCreate");
    }
    WriteStreamPtr file = OpenFileWriteStream(path);
    ZipFileWriterPtr writer = CreateZipFileWriter();
    writer->BeginCreate(file);
    file_ = file;
    writer_ = writer;
}

void Archiver::closeEntry()
{
    if (entry_) {
        WriteStreamPtr entry = std::move(entry_);
        writing([&] { entry->Close(); });
    }
}

void Archiver::close()
{
    if (!writer_) {
        throw ZippyException("Logic error: invalid call to EndCreate");
    }
    closeEntry();
    if (broken_) {
        throw ZippyException("I/O error: Write failure");
    }
    writing([&] { writer_->EndCreate(); });
    writer_.reset();
    WriteStreamPtr file = std::move(file_);
    file->Close();
}

void Archiver::putStoredEntry(const std::string& name, const void* bytes, std::size_t count)
{
    if (!writer_) {
        throw ZippyException("Logic error: invalid call to AddSubStream");
    }
    closeEntry();
    writing([&] { entry_ = writer_->AddSubStream(name, false, -1, 0, nullptr, 0, nullptr, 0); });
    writeData(bytes, count);
}

void Archiver::putDeflatedEntry(const std::string& name, int level)
{
    if (!writer_) {
        throw ZippyException("Logic error: invalid call to AddSubStream");
    }
    closeEntry();
    writing([&] { entry_ = writer_->AddSubStream(name, true, level, 0, nullptr, 0, nullptr, 0); });
}

void Archiver::putDirectoryEntry(const std::string& name)
{
    if (!writer_) {
        throw ZippyException("Logic error: invalid call to AddSubStream");
    }
    closeEntry();
    writing([&] { entry_ = writer_->AddSubStream(name + "/", false, -1, 0, nullptr, 0, nullptr, 0); });
    closeEntry();
}

void Archiver::writeFile(const std::string& path)
{
    ReadStreamPtr in = OpenFileReadStream(path);
    bool copied = false;
    writing([&] { copied = CopyStreamToStream(in.get(), entry_.get()); });
    if (!copied) {
        // A read error counts as the end, so a short copy into an entry is a write that failed.
        broken_ = broken_ || static_cast<bool>(entry_);
        throw std::runtime_error("Failed to copy: " + path);
    }
}

void Archiver::writeData(const void* bytes, std::size_t count)
{
    if (!entry_) {
        throw std::runtime_error("Failed to write data");
    }
    std::size_t written = 0;
    if (count) {
        writing([&] { written = entry_->WriteBytes(bytes, count); });
        broken_ = broken_ || written != count;
    }
    if (written == 0 || written != count) {
        throw std::runtime_error("Failed to write data");
    }
}

ArchiveOutputter::ArchiveOutputter(std::string destination) : destination_(ns::path::standardizing(destination)) {}

std::string ArchiveOutputter::PathFor(const std::string& name) const
{
    std::string path = ns::path::standardizing(ns::path::appendingComponent(destination_, name));
    std::string prefix = destination_ == "/" ? "/" : destination_ + "/";
    if (path != destination_ && path.compare(0, prefix.size(), prefix) != 0) {
        throw std::runtime_error("Entry '" + name + "' leaves the destination");
    }
    return path;
}

bool ArchiveOutputter::MakeDirectory(const std::string& path)
{
    auto fm = ns::FileManager::defaultManager();
    bool isDirectory = false;
    if (fm->fileExistsAtPath(path, &isDirectory)) {
        return isDirectory;
    }
    return fm->createDirectoryAtPath(path, true);
}

void ArchiveOutputter::EnsureDirectoryExists(const std::string& path)
{
    if (!MakeDirectory(path)) {
        throw std::runtime_error("Failed to create directory: '" + path + "'");
    }
}

void ArchiveOutputter::WriteDirectory(const std::string& name, const IZipFileReader::Data&)
{
    EnsureDirectoryExists(PathFor(name));
}

void ArchiveOutputter::WriteData(const std::string& name, const IZipFileReader::Data& data, ReadStream* stream)
{
    std::string path = PathFor(name);
    const std::string folder = ns::path::deletingLastComponent(path);
    EnsureDirectoryExists(folder);
    // Once per folder rather than once per file: a sweep reads the whole folder.
    if (swept_.insert(folder).second)
        ns::temporaries::removeStaleIn(folder);
    if (buffer_.empty())
        buffer_.resize(kExtractionBufferSize);
    FileWriteStream out(path, FilePlacing::ByCaller, StaleTemporaries::RemovedByCaller);
    bool whole = false;
    try {
        std::uint64_t count = 0;
        std::uint32_t crc = 0;
        for (;;) {
            std::size_t got = stream->ReadBytes(buffer_.data(), buffer_.size());
            if (got == 0) {
                break;
            }
            if (out.WriteBytes(buffer_.data(), got) != got) {
                throw std::runtime_error("write failure");
            }
            count += got;
            crc = std::uint32_t(crc32_z(crc, buffer_.data(), got));
        }
        whole = count == data.uncompressedSize && crc == data.crc32;
        if (whole) {
            out.Close();
            placed_.Add(out.temporaryPath(), path);
        }
    } catch (const std::exception& e) {
        // The cause (a damaged stream, a failed write) stays in the message the caller reports.
        out.Abandon();
        throw std::runtime_error("I/O error: entry '" + name + "': " + e.what());
    } catch (...) {
        out.Abandon();
        throw std::runtime_error("I/O error: entry '" + name + "'");
    }
    if (!whole) {
        // A damaged entry never takes the name: its bytes go, and the path keeps what it held.
        out.Abandon();
        throw std::runtime_error("Entry '" + name + "' is damaged");
    }
}

void ArchiveOutputter::Finish()
{
    placed_.Place();
}

bool SimpleEnumerator::ExcludeFile(const std::string& name)
{
    std::string first = name.substr(0, name.find('/'));
    std::string last = name;
    while (!last.empty() && last.back() == '/') {
        last.pop_back();
    }
    auto slash = last.rfind('/');
    if (slash != std::string::npos) {
        last = last.substr(slash + 1);
    }
    return first == "__MACOSX" || last == ".DS_Store";
}

bool SimpleEnumerator::LooksLikeFolder(const std::string& name, const IZipFileReader::Data& data)
{
    return data.uncompressedSize == 0 && !name.empty() && name.back() == '/';
}

namespace {

bool hasParentComponent(const std::string& name)
{
    std::size_t start = 0;
    for (;;) {
        std::size_t end = name.find('/', start);
        std::string_view component(name.data() + start, (end == std::string::npos ? name.size() : end) - start);
        if (component == "..") {
            return true;
        }
        if (end == std::string::npos) {
            return false;
        }
        start = end + 1;
    }
}

} // namespace

void SimpleEnumerator::ProcessEntry(const std::string& name, const IZipFileReader::Data& data)
{
    if (ExcludeFile(name)) {
        return;
    }
    // Any of these would put the entry outside the destination, or somewhere else than it names.
    if (hasParentComponent(name) || (!name.empty() && name[0] == '/') || name.find('\0') != std::string::npos) {
        throw std::runtime_error("Entry '" + name + "' leaves the destination");
    }
    if (LooksLikeFolder(name, data)) {
        outputter_->WriteDirectory(name, data);
        return;
    }
    ReadStreamPtr stream = reader_->OpenNthSubStream(index_);
    if (!stream) {
        throw std::runtime_error("Failed to open file '" + name + "' for reading");
    }
    outputter_->WriteData(name, data, stream.get());
}

bool SimpleEnumerator::Process(const std::string& name, const IZipFileReader::Data& data)
{
    try {
        ProcessEntry(name, data);
    } catch (...) {
        ++index_;
        if (stopOnFirstError_) {
            throw;
        }
        return true;
    }
    ++index_;
    return true;
}

} // namespace twk::zippy
