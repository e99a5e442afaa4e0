/*
 * Writes a zip archive front to back: for each entry a local header and its data, then the central
 * directory and the end record. The call order is BeginCreate, AddSubStream once per entry, then
 * EndCreate, with one entry open at a time. Entry data passes through ClientStreamWriter, which
 * counts and checksums the plain bytes, then through ZipOutputStream if it is compressed, and on
 * into the archive. Closing the entry stream calls back FinalizeStream, which seeks back to fill
 * in the sizes and CRC, so the archive stream must be seekable.
 */
#include "kit/zippy/ZipFileWriter.h"

#include <algorithm>
#include <limits>

namespace twk::zippy {

namespace {

constexpr std::uint16_t kVersion = 20;
// Bit 11 of the flags marks the name as UTF-8; names are written as given, so callers must pass
// UTF-8.
constexpr std::uint16_t kUTF8Flag = 0x0800;

} // namespace

void ZipWriteStreamHelper::Write(const void* bytes, std::size_t count)
{
    if (count == 0) {
        return;
    }
    if (stream_->WriteBytes(bytes, count) != count) {
        throw ZippyException("I/O error: Write failure");
    }
}

void ZipWriteStreamHelper::WriteUint16(std::uint16_t value)
{
    const std::uint8_t b[2] = {std::uint8_t(value), std::uint8_t(value >> 8)};
    Write(b, 2);
}

// Low byte first whatever the host's byte order: kLocalSig, 0x04034B50, goes out as 50 4B 03 04.
void ZipWriteStreamHelper::WriteUint32(std::uint32_t value)
{
    const std::uint8_t b[4] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                               std::uint8_t(value >> 24)};
    Write(b, 4);
}

ZipFileWriterPtr CreateZipFileWriter()
{
    // A new object already counts one reference and this constructor adopts it, so no AddRef is
    // needed.
    return ZipFileWriterPtr(new ZipFileWriterImpl);
}

// Failure to tell the position raises std::runtime_error and an oversized archive raises
// ZippyException, which doesn't derive from it; callers may meet either.
std::uint32_t ZipFileWriterImpl::Position32() const
{
    long mark = archive_->Mark();
    if (mark < 0) {
        throw std::runtime_error("I/O Failure");
    }
    // Seeks take a signed 32-bit offset, so that is as far as an archive can go.
    if (static_cast<unsigned long>(mark) > static_cast<unsigned long>(std::numeric_limits<std::int32_t>::max())) {
        throw ZippyException("Archive too large for the zip format");
    }
    return std::uint32_t(mark);
}

void ZipFileWriterImpl::BeginCreate(const WriteStreamPtr& archive)
{
    if (archive_) {
        throw ZippyException("Logic error: Invalid call to BeginCreate");
    }
    archive_ = archive;
}

WriteStreamPtr ZipFileWriterImpl::AddSubStream(const std::string& givenName, bool compress, int level,
                                               std::uint32_t externalAttributes, const void* extra,
                                               std::uint16_t extraLength, const void* comment,
                                               std::uint16_t commentLength)
{
    if (entryOpen_ || !archive_) {
        throw ZippyException("Logic error: invalid call to AddSubStream");
    }
    std::string name = givenName;
    // Only one slash is removed: "/a/b" is stored as "a/b".
    if (!name.empty() && name[0] == '/') {
        name.erase(0, 1);
    }
    if (name.size() > 0xFFFF) {
        throw ZippyException("Entry name too long for the zip format");
    }
    // The end record counts entries in 16 bits, so entry 65536 is refused before any of its bytes
    // are written.
    if (entries_.size() >= 0xFFFF) {
        throw ZippyException("Too many entries for the zip format");
    }
    entryOpen_ = true;

    ZipEntry entry;
    entry.name = name;
    entry.localHeaderOffset = Position32();
    entry.method = compress ? 8 : 0;
    // The result can be ignored: for a date DOS can't express, both fields are set to 0.
    DateAndTimeToDOSDateAndTime(CurrentDateAndTime(), entry.date, entry.time);
    entry.externalAttributes = externalAttributes;
    if (extra && extraLength) {
        auto* p = static_cast<const std::uint8_t*>(extra);
        entry.extraField.assign(p, p + extraLength);
    }
    if (comment && commentLength) {
        auto* p = static_cast<const std::uint8_t*>(comment);
        entry.comment.assign(p, p + commentLength);
    }

    try {
        ZipWriteStreamHelper out(archive_.get());
        out.WriteUint32(kLocalSig);
        out.WriteUint16(kVersion);
        out.WriteUint16(kUTF8Flag);
        out.WriteUint16(entry.method);
        out.WriteUint16(entry.time);
        out.WriteUint16(entry.date);
        // Placeholders for CRC, compressed size and uncompressed size, unknown until the data has
        // been written; FinalizeStream overwrites them.
        out.WriteUint32(0);
        out.WriteUint32(0);
        out.WriteUint32(0);
        out.WriteUint16(std::uint16_t(name.size()));
        // No extra field in the local header; WriteDirectory puts it in the central record only.
        out.WriteUint16(0);
        out.Write(name.data(), name.size());
        // 30 fixed bytes plus the name, so 37 for a name of 7 bytes. FinalizeStream needs this to
        // find where the data starts.
        entry.localHeaderLength = Position32() - entry.localHeaderOffset;
    } catch (...) {
        // The entry isn't in the list yet, so reopening the slot is enough to undo the attempt in
        // memory.
        entryOpen_ = false;
        throw;
    }
    entries_.push_back(std::move(entry));

    WriteStreamPtr below = archive_;
    if (compress) {
        below = WriteStreamPtr(new ZipOutputStream(archive_, level));
    }
    return WriteStreamPtr(new ClientStreamWriter(this, below));
}

// Must run while the archive stands just past the entry's last byte, because the compressed size
// is derived from that position. With a header at 100, a header length of 37 and an end at 187, it
// is 50.
void ZipFileWriterImpl::FinalizeStream(std::uint32_t byteCount, std::uint32_t crc)
{
    if (entries_.empty() || !entryOpen_ || !archive_) {
        throw ZippyException("Logic error: invalid call to FinalizeStream");
    }
    std::uint32_t end = Position32();
    ZipEntry& entry = entries_.back();
    entry.uncompressedSize = byteCount;
    entry.compressedSize = end - entry.localHeaderOffset - entry.localHeaderLength;
    entry.crc32 = crc;
    // Throws with the entry still marked open, so EndCreate will refuse to finish the archive.
    if (entry.method == 0 && entry.compressedSize != entry.uncompressedSize) {
        throw ZippyException("Logic error: Miscalculated compress size");
    }
    // The signature, version, flags, method, time and date take 4 + 5*2 = 14 bytes; the three
    // fields to patch follow them directly.
    archive_->Seek(std::int32_t(entry.localHeaderOffset + 14), Stream::kBegin);
    ZipWriteStreamHelper out(archive_.get());
    out.WriteUint32(entry.crc32);
    out.WriteUint32(entry.compressedSize);
    out.WriteUint32(entry.uncompressedSize);
    // Back to the end, or the next header would overwrite this entry's data.
    archive_->Seek(std::int32_t(end), Stream::kBegin);
    entryOpen_ = false;
}

void ZipFileWriterImpl::Clear()
{
    entries_.clear();
    if (archive_) {
        archive_->Seek(0, Stream::kBegin);
    }
}

// Drops the directory record only; the entry's bytes stay in the archive, unlisted. `name` must be
// in stored form, without the slash AddSubStream strips, and an unknown name is ignored.
void ZipFileWriterImpl::DeleteSubFile(const std::string& name)
{
    auto it = std::find(entries_.begin(), entries_.end(), name);
    if (it != entries_.end()) {
        entries_.erase(it);
    }
}

void ZipFileWriterImpl::EndCreate()
{
    if (!archive_ || entryOpen_) {
        throw ZippyException("Logic error: invalid call to EndCreate");
    }
    WriteDirectory();
    // Releases this reference without calling Close, so the stream ends when its last holder lets
    // go.
    archive_.reset();
}

void ZipFileWriterImpl::WriteDirectory()
{
    // Checked again because subclasses can extend the list without AddSubStream; a count of 65536
    // would be written as 0.
    if (entries_.size() > 0xFFFF) {
        throw ZippyException("Too many entries for the zip format");
    }
    std::uint32_t start = Position32();
    ZipWriteStreamHelper out(archive_.get());
    for (const ZipEntry& e : entries_) {
        out.WriteUint32(kCentralSig);
        out.WriteUint16(kVersion);
        out.WriteUint16(kVersion);
        out.WriteUint16(kUTF8Flag);
        out.WriteUint16(e.method);
        out.WriteUint16(e.time);
        out.WriteUint16(e.date);
        out.WriteUint32(e.crc32);
        out.WriteUint32(e.compressedSize);
        out.WriteUint32(e.uncompressedSize);
        out.WriteUint16(std::uint16_t(e.name.size()));
        out.WriteUint16(std::uint16_t(e.extraField.size()));
        out.WriteUint16(std::uint16_t(e.comment.size()));
        out.WriteUint16(0);
        out.WriteUint16(0);
        out.WriteUint32(e.externalAttributes);
        out.WriteUint32(e.localHeaderOffset);
        out.Write(e.name.data(), e.name.size());
        out.Write(e.extraField.data(), e.extraField.size());
        out.Write(e.comment.data(), e.comment.size());
    }
    // Taken before the end record, so the size covers the central records alone. With no entries
    // it equals `start` and the size is 0.
    std::uint32_t end = Position32();
    out.WriteUint32(kEndSig);
    out.WriteUint16(0);
    out.WriteUint16(0);
    out.WriteUint16(std::uint16_t(entries_.size()));
    out.WriteUint16(std::uint16_t(entries_.size()));
    out.WriteUint32(end - start);
    out.WriteUint32(start);
    out.WriteUint16(0);
}

// `writer` is kept without a reference and is called from Close, even from the destructor, so it
// must outlive this stream.
ClientStreamWriter::ClientStreamWriter(ZipFileWriterImpl* writer, const WriteStreamPtr& below)
    : writer_(writer), below_(below)
{
}

ClientStreamWriter::~ClientStreamWriter()
{
    if (!closed_) {
        try {
            Close();
        } catch (...) {
            // An abandoned entry keeps whatever its header already holds.
        }
    }
}

std::size_t ClientStreamWriter::WriteBytes(const void* data, std::size_t count)
{
    if (closed_ || !below_ || count == 0) {
        return 0;
    }
    // Written as a subtraction so the test itself can't overflow.
    if (count > std::numeric_limits<std::uint32_t>::max() - count_) {
        throw ZippyException("Entry too large for the zip format");
    }
    std::size_t written = below_->WriteBytes(data, count);
    count_ += std::uint32_t(written);
    // Covers only the bytes accepted below, keeping the CRC in step with `count_`.
    crc_ = std::uint32_t(crc32_z(crc_, static_cast<const Bytef*>(data), written));
    return written;
}

void ClientStreamWriter::Close()
{
    if (closed_) {
        return;
    }
    // Set before anything can throw, so the destructor won't try a second time. If the deflate
    // tail fails, FinalizeStream is skipped and the entry stays open in the writer.
    closed_ = true;
    // A deflated entry's stream is ours to finish; a stored entry writes straight into the archive,
    // which its owner closes.
    WriteStreamPtr below = std::move(below_);
    if (below && dynamic_cast<ZipOutputStream*>(below.get())) {
        below->Close();
    }
    below.reset();
    writer_->FinalizeStream(count_, crc_);
}

ZipOutputStream::ZipOutputStream(const WriteStreamPtr& below, int level) : below_(below)
{
    z_.zalloc = ZipAlloc;
    z_.zfree = ZipFree;
    z_.opaque = nullptr;
    // Negative window bits select raw deflate without zlib's header and trailer, as zip requires;
    // the CRC is kept in the zip headers instead.
    if (deflateInit2(&z_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw ZippyException("Failed to init flate library");
    }
    initialised_ = true;
    z_.next_out = buffer_;
    z_.avail_out = kBufferSize;
}

ZipOutputStream::~ZipOutputStream()
{
    if (initialised_) {
        try {
            Finish();
        } catch (...) {
            // A destructor must not throw; an entry released unfinished was the caller's to end.
        }
        deflateEnd(&z_);
    }
}

void ZipOutputStream::Seek(std::int32_t, Origin)
{
    throw ZippyException("Zip streams aren't seekable");
}

long ZipOutputStream::Mark() const
{
    throw ZippyException("Zip streams can't tell position");
}

// Empties the buffer even when the write fails, so deflate always has room to go on. The failure
// is remembered in `failed_`, which is never reset.
bool ZipOutputStream::FlushBuffer()
{
    std::size_t pending = kBufferSize - z_.avail_out;
    bool ok = pending == 0 || below_->WriteBytes(buffer_, pending) == pending;
    z_.next_out = buffer_;
    z_.avail_out = kBufferSize;
    if (!ok) {
        failed_ = true;
    }
    return ok;
}

std::size_t ZipOutputStream::WriteBytes(const void* data, std::size_t count)
{
    if (count == 0 || !initialised_) {
        return 0;
    }
    z_.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    z_.avail_in = uInt(count);
    while (z_.avail_in > 0) {
        if (z_.avail_out == 0) {
            FlushBuffer();
        }
        // Input and output space are both non-zero here, so deflate can make progress and anything
        // but Z_OK is a real error. Output may stay in zlib or `buffer_` until Finish.
        if (deflate(&z_, Z_NO_FLUSH) != Z_OK) {
            throw ZippyException("Zip error");
        }
    }
    return failed_ ? 0 : count;
}

void ZipOutputStream::Finish()
{
    for (;;) {
        if (!FlushBuffer()) {
            throw ZippyException("I/O error: Write failure");
        }
        int result = deflate(&z_, Z_FINISH);
        if (result == Z_STREAM_END) {
            if (!FlushBuffer()) {
                throw ZippyException("I/O error: Write failure");
            }
            return;
        }
        // Z_OK and Z_BUF_ERROR here mean the output buffer ran out before the tail was complete;
        // the loop flushes and calls again.
        if (result != Z_OK && result != Z_BUF_ERROR) {
            throw ZippyException("Zip error");
        }
    }
}

void ZipOutputStream::Close()
{
    if (!initialised_) {
        return;
    }
    // Cleared first so the destructor neither finishes nor frees the deflate state again.
    initialised_ = false;
    // Finish reports only its own failed flushes, so an earlier one from WriteBytes has to be
    // raised separately, after the state is freed.
    bool failedBefore = failed_;
    try {
        Finish();
    } catch (...) {
        deflateEnd(&z_);
        throw;
    }
    deflateEnd(&z_);
    if (failedBefore) {
        throw ZippyException("I/O error: Write failure");
    }
}

} // namespace twk::zippy
