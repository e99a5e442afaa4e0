#include "kit/zippy/ZipFileReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace twk::zippy {

namespace {

constexpr std::uint32_t kEndRecordSize = 22;
constexpr std::uint32_t kCentralHeaderSize = 46;
constexpr std::uint32_t kLocalHeaderSize = 30;
constexpr std::uint32_t kScanBlock = 64;

std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t le16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

} // namespace

void ZipReadStreamHelper::Read(void* bytes, std::size_t count)
{
    if (count != 0 && stream_->ReadBytes(bytes, count) != count) {
        throw ZippyException("I/O error: read failure");
    }
}

std::uint16_t ZipReadStreamHelper::ReadUint16()
{
    std::uint8_t b[2];
    Read(b, 2);
    return le16(b);
}

std::uint32_t ZipReadStreamHelper::ReadUint32()
{
    std::uint8_t b[4];
    Read(b, 4);
    return le32(b);
}

void ReadLocalHeader(ReadStream* stream, Zip_local& header)
{
    ZipReadStreamHelper in(stream);
    header.signature = in.ReadUint32();
    in.Read(header.version, 2);
    header.flags = in.ReadUint16();
    header.method = in.ReadUint16();
    header.time = in.ReadUint16();
    header.date = in.ReadUint16();
    header.crc32 = in.ReadUint32();
    header.compressedSize = in.ReadUint32();
    header.uncompressedSize = in.ReadUint32();
    header.nameLength = in.ReadUint16();
    header.extraLength = in.ReadUint16();
}

void CopyZipEntryToData(const ZipEntry& entry, IZipFileReader::Data& data)
{
    data.compressedSize = entry.compressedSize;
    data.uncompressedSize = entry.uncompressedSize;
    data.method = entry.method;
    data.date = entry.date;
    data.time = entry.time;
    data.comment = entry.comment.empty() ? nullptr : entry.comment.data();
    data.commentLength = std::int32_t(entry.comment.size());
    data.extraField = entry.extraField.empty() ? nullptr : entry.extraField.data();
    data.extraFieldLength = std::int32_t(entry.extraField.size());
    data.externalAttributes = entry.externalAttributes;
    data.crc32 = entry.crc32;
}

ZipFileReaderPtr CreateZipFileReader()
{
    return ZipFileReaderPtr(new ZipFileReaderImpl);
}

void ZipFileReaderImpl::ReadZIPHeader(ReadStream* stream, Zip_end& end)
{
    std::uint8_t pk[2];
    if (stream->ReadBytes(pk, 2) != 2 || pk[0] != 0x50 || pk[1] != 0x4B) {
        throw ZippyException("Invalid signature");
    }
    stream->Seek(0, Stream::kEnd);
    long mark = stream->Mark();
    if (mark < 0 ||
        static_cast<unsigned long>(mark) > static_cast<unsigned long>(std::numeric_limits<std::int32_t>::max())) {
        throw ZippyException("Failed to locate end record");
    }
    const std::uint32_t size = std::uint32_t(mark);
    size_ = size;
    const std::uint32_t lower = size >= 65536 ? size - 65535 : 0;
    if (size < kEndRecordSize) {
        throw ZippyException("Failed to locate end record");
    }

    // Blocks are read from the tail down; the first three bytes of the block above are kept so that a
    // signature across the boundary is seen too.
    std::uint8_t window[kScanBlock + 3];
    std::uint32_t carried = 0;
    std::uint32_t blockEnd = size;
    while (blockEnd > lower) {
        std::uint32_t blockStart = blockEnd - std::min(kScanBlock, blockEnd - lower);
        std::uint32_t length = blockEnd - blockStart;
        std::memmove(window + length, window, carried);
        stream->Seek(std::int32_t(blockStart), Stream::kBegin);
        if (stream->ReadBytes(window, length) != length) {
            throw ZippyException("I/O Failure");
        }
        for (std::uint32_t i = length; i-- > 0;) {
            std::uint32_t p = blockStart + i;
            if (p + kEndRecordSize > size || i + 4 > length + carried || le32(window + i) != kEndSig) {
                continue;
            }
            stream->Seek(std::int32_t(p), Stream::kBegin);
            ZipReadStreamHelper in(stream);
            end.signature = in.ReadUint32();
            end.thisDisk = in.ReadUint16();
            end.centralDisk = in.ReadUint16();
            end.entriesOnDisk = in.ReadUint16();
            end.totalEntries = in.ReadUint16();
            end.centralSize = in.ReadUint32();
            end.centralOffset = in.ReadUint32();
            end.commentLength = in.ReadUint16();
            if (std::uint64_t(p) + kEndRecordSize + end.commentLength == size) {
                return;
            }
        }
        carried = std::min<std::uint32_t>(3, length);
        blockEnd = blockStart;
    }
    throw ZippyException("Failed to locate end record");
}

void ZipFileReaderImpl::ReadCentralDirectory(ReadStream* stream)
{
    Zip_end end;
    ReadZIPHeader(stream, end);
    if (end.entriesOnDisk != end.totalEntries) {
        throw ZippyException("Split archives not supported");
    }
    if (end.centralOffset > size_) {
        throw ZippyException("Invalid CEN signature");
    }
    stream->Seek(std::int32_t(end.centralOffset), Stream::kBegin);
    // The count comes from the file: reserve no more than the bytes after the offset can hold.
    entries_.reserve(std::min<std::size_t>(end.entriesOnDisk, (size_ - end.centralOffset) / kCentralHeaderSize));
    ZipReadStreamHelper in(stream);
    for (unsigned i = 0; i < end.entriesOnDisk; ++i) {
        std::uint8_t h[kCentralHeaderSize];
        in.Read(h, sizeof h);
        if (le32(h) != kCentralSig) {
            throw ZippyException("Invalid CEN signature");
        }
        ZipEntry e;
        e.method = le16(h + 10);
        e.time = le16(h + 12);
        e.date = le16(h + 14);
        e.crc32 = le32(h + 16);
        e.compressedSize = le32(h + 20);
        e.uncompressedSize = le32(h + 24);
        std::uint16_t nameLength = le16(h + 28);
        std::uint16_t extraLength = le16(h + 30);
        std::uint16_t commentLength = le16(h + 32);
        e.externalAttributes = le32(h + 38);
        e.localHeaderOffset = le32(h + 42);
        long here = stream->Mark();
        if (here < 0 || std::uint64_t(here) + nameLength + extraLength + commentLength > size_) {
            throw ZippyException("I/O error");
        }
        e.name.resize(nameLength);
        e.extraField.resize(extraLength);
        e.comment.resize(commentLength);
        if (stream->ReadBytes(e.name.data(), nameLength) != nameLength ||
            stream->ReadBytes(e.extraField.data(), extraLength) != extraLength ||
            stream->ReadBytes(e.comment.data(), commentLength) != commentLength) {
            throw ZippyException("I/O error");
        }
        if (e.method != 0 && e.method != 8) {
            throw ZippyException("Invalid compression");
        }
        entries_.push_back(std::move(e));
    }
}

bool ZipFileReaderImpl::Open(const ReadStreamPtr& archive)
{
    if (!archive || archive_) {
        return false;
    }
    try {
        ReadCentralDirectory(archive.get());
        archive_ = archive;
        return true;
    } catch (...) {
        // A torn or malformed central directory is a malformed archive: the caller gets false.
        entries_.clear();
        size_ = 0;
        return false;
    }
}

ReadStreamPtr ZipFileReaderImpl::OpenEntry(const ZipEntry& entry)
{
    if (busy_ || !archive_ || (entry.method != 0 && entry.method != 8)) {
        return {};
    }
    try {
        if (std::uint64_t(entry.localHeaderOffset) + kLocalHeaderSize > size_) {
            return {};
        }
        archive_->Seek(std::int32_t(entry.localHeaderOffset), Stream::kBegin);
        Zip_local local;
        ReadLocalHeader(archive_.get(), local);
        std::uint64_t dataStart =
            std::uint64_t(entry.localHeaderOffset) + kLocalHeaderSize + local.nameLength + local.extraLength;
        if (dataStart + entry.compressedSize > size_) {
            return {};
        }
        archive_->Seek(std::int32_t(local.nameLength + local.extraLength), Stream::kCurrent);
        std::uint32_t length = local.uncompressedSize ? local.uncompressedSize : entry.uncompressedSize;
        if (entry.method == 0 && dataStart + length > size_) {
            return {};
        }
        ReadStreamPtr below = archive_;
        if (entry.method == 8) {
            below = ReadStreamPtr(new ZipInputStream(archive_, entry.compressedSize));
        }
        busy_ = true;
        return ReadStreamPtr(new ClientStreamReader(this, below, std::uint32_t(dataStart), 0, length));
    } catch (...) {
        // A torn local header is a malformed entry: the caller gets no stream.
        return {};
    }
}

ReadStreamPtr ZipFileReaderImpl::OpenSubStream(const std::string& name)
{
    auto it = std::find(entries_.begin(), entries_.end(), name);
    if (it == entries_.end()) {
        return {};
    }
    return OpenEntry(*it);
}

ReadStreamPtr ZipFileReaderImpl::OpenNthSubStream(std::size_t index)
{
    if (index >= entries_.size()) {
        return {};
    }
    return OpenEntry(entries_[index]);
}

void ZipFileReaderImpl::Close()
{
    archive_.reset();
    entries_.clear();
    size_ = 0;
}

bool ZipFileReaderImpl::GetNthFile(std::size_t index, std::string& name, Data* data) const
{
    if (index >= entries_.size()) {
        return false;
    }
    name = entries_[index].name;
    if (data) {
        CopyZipEntryToData(entries_[index], *data);
    }
    return true;
}

void ZipFileReaderImpl::Enumerate(Enumerator& enumerator) const
{
    for (const ZipEntry& e : entries_) {
        Data data;
        CopyZipEntryToData(e, data);
        if (!enumerator.Process(e.name, data)) {
            return;
        }
    }
}

bool ZipFileReaderImpl::FileExists(const std::string& name) const
{
    return std::find(entries_.begin(), entries_.end(), name) != entries_.end();
}

bool ZipFileReaderImpl::GetFileData(const std::string& name, Data& data) const
{
    auto it = std::find(entries_.begin(), entries_.end(), name);
    if (it == entries_.end()) {
        return false;
    }
    CopyZipEntryToData(*it, data);
    return true;
}

ZipFileWriterPtr ZipFileReaderImpl::CloneForUpdate() const
{
    if (busy_) {
        return {};
    }
    return ZipFileWriterPtr(new CloneZipFileWriterImpl(this));
}

ClientStreamReader::ClientStreamReader(ZipFileReaderImpl* reader, const ReadStreamPtr& below, std::uint32_t dataStart,
                                       std::uint32_t position, std::uint32_t length)
    : reader_(reader), below_(below), dataStart_(dataStart), position_(position), length_(length)
{
}

ClientStreamReader::~ClientStreamReader()
{
    reader_->SetBusy(false);
    below_.reset();
}

std::size_t ClientStreamReader::ReadBytes(void* buffer, std::size_t count)
{
    std::size_t wanted = std::min<std::size_t>(count, length_ - position_);
    if (wanted == 0) {
        return 0;
    }
    std::size_t got = below_->ReadBytes(buffer, wanted);
    position_ += std::uint32_t(got);
    return got;
}

void ClientStreamReader::Seek(std::int32_t offset, Origin origin)
{
    std::int64_t target;
    switch (origin) {
    case kEnd:
        target = std::int64_t(length_) - offset;
        break;
    case kCurrent:
        target = std::int64_t(position_) + offset;
        break;
    default:
        target = offset;
        break;
    }
    position_ = std::uint32_t(std::clamp<std::int64_t>(target, 0, length_));
    below_->Seek(std::int32_t(std::uint64_t(dataStart_) + position_), kBegin);
}

ZipInputStream::ZipInputStream(const ReadStreamPtr& below, std::uint32_t inputLimit)
    : below_(below), inputLeft_(inputLimit)
{
}

ZipInputStream::~ZipInputStream()
{
    if (initialised_) {
        inflateEnd(&z_);
    }
}

void ZipInputStream::Seek(std::int32_t offset, Origin origin)
{
    if (offset != 0 || origin != kBegin) {
        throw ZippyException("Zip streams aren't seekable");
    }
    if (initialised_) {
        inflateEnd(&z_);
        initialised_ = false;
    }
    z_ = z_stream{};
}

std::size_t ZipInputStream::ReadBytes(void* buffer, std::size_t count)
{
    if (!initialised_) {
        z_ = z_stream{};
        z_.zalloc = ZipAlloc;
        z_.zfree = ZipFree;
        if (inflateInit2(&z_, -15) != Z_OK) {
            return 0;
        }
        initialised_ = true;
    }
    if (count == 0) {
        return 0;
    }
    count = std::min<std::size_t>(count, std::numeric_limits<uInt>::max());
    z_.next_out = static_cast<Bytef*>(buffer);
    z_.avail_out = uInt(count);
    for (;;) {
        if (z_.avail_in == 0) {
            std::size_t want = std::min<std::size_t>(sizeof buffer_, inputLeft_);
            std::size_t got = want ? below_->ReadBytes(buffer_, want) : 0;
            inputLeft_ -= std::uint32_t(got);
            z_.next_in = buffer_;
            z_.avail_in = uInt(got);
        }
        int result = inflate(&z_, Z_NO_FLUSH);
        if (result != Z_OK || z_.avail_out == 0) {
            break;
        }
    }
    std::size_t produced = count - z_.avail_out;
    produced_ += produced;
    return produced;
}

void CloneZipFileWriterImpl::DeleteSubFile(const std::string& name)
{
    ZipFileWriterImpl::DeleteSubFile(name);
    if (source_ && source_->FileExists(name)) {
        deleted_.insert(name);
    }
}

void CloneZipFileWriterImpl::Clear()
{
    ZipFileWriterImpl::Clear();
    source_ = nullptr;
    deleted_.clear();
}

void CloneZipFileWriterImpl::EndCreate()
{
    if (!archive_ || entryOpen_) {
        throw ZippyException("Logic error: invalid call to EndCreate");
    }
    CopySourceEntries();
    WriteDirectory();
    archive_.reset();
}

void CloneZipFileWriterImpl::CopySourceEntries()
{
    if (!source_ || !source_->Archive() || source_->Entries().empty()) {
        return;
    }
    std::set<std::string> added;
    for (const ZipEntry& e : entries_) {
        added.insert(e.name);
    }
    ReadStream* from = source_->Archive();
    const std::uint32_t sourceSize = source_->ArchiveSize();
    std::uint8_t buffer[kBufferSize];
    for (const ZipEntry& e : source_->Entries()) {
        if (added.count(e.name) || deleted_.count(e.name)) {
            continue;
        }
        ZipEntry copy = e;
        copy.localHeaderOffset = Position32();
        if (std::uint64_t(e.localHeaderOffset) + kLocalHeaderSize > sourceSize) {
            throw ZippyException("I/O Error");
        }
        from->Seek(std::int32_t(e.localHeaderOffset), Stream::kBegin);
        Zip_local local;
        ReadLocalHeader(from, local);
        std::uint64_t total = std::uint64_t(kLocalHeaderSize) + local.nameLength + local.extraLength + e.compressedSize;
        if (e.localHeaderOffset + total > sourceSize) {
            throw ZippyException("I/O Error");
        }
        from->Seek(std::int32_t(e.localHeaderOffset), Stream::kBegin);
        for (std::uint64_t left = total; left > 0;) {
            std::size_t chunk = std::size_t(std::min<std::uint64_t>(left, sizeof buffer));
            if (from->ReadBytes(buffer, chunk) != chunk || archive_->WriteBytes(buffer, chunk) != chunk) {
                throw ZippyException("I/O Error");
            }
            left -= chunk;
        }
        copy.localHeaderLength = kLocalHeaderSize + local.nameLength + local.extraLength;
        entries_.push_back(std::move(copy));
        if (entries_.size() > 0xFFFF) {
            throw ZippyException("Too many entries for the zip format");
        }
    }
}

} // namespace twk::zippy
