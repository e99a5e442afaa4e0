#pragma once

#include "kit/zippy/ZipFileReader.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Shared by the fuzz target and the suite's replay: the zip reader over any bytes. Opening, listing,
// streaming every entry (read and seek) and the update writer must neither crash nor read out of bounds.
namespace zipfuzz {

inline void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

class MemoryReadStream : public twk::zippy::ReadStream {
public:
    MemoryReadStream(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    void Seek(std::int32_t offset, Origin origin) override
    {
        long base = origin == kCurrent ? long(pos_) : origin == kEnd ? long(size_) : 0;
        long target = base + offset;
        if (target < 0) {
            throw std::runtime_error("I/O Failure");
        }
        pos_ = std::size_t(target);
    }
    long Mark() const override { return long(pos_); }
    std::size_t ReadBytes(void* buffer, std::size_t count) override
    {
        // The reader asks for empty fields with an empty vector's buffer, which may be null: copy nothing then.
        if (pos_ >= size_ || count == 0) {
            return 0;
        }
        std::size_t n = std::min(count, size_ - pos_);
        std::memcpy(buffer, data_ + pos_, n);
        pos_ += n;
        return n;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

class MemoryWriteStream : public twk::zippy::WriteStream {
public:
    void Seek(std::int32_t offset, Origin origin) override
    {
        long base = origin == kCurrent ? long(pos_) : origin == kEnd ? long(bytes.size()) : 0;
        pos_ = std::size_t(base + offset);
    }
    long Mark() const override { return long(pos_); }
    std::size_t WriteBytes(const void* data, std::size_t count) override
    {
        if (pos_ + count > bytes.size()) {
            bytes.resize(pos_ + count);
        }
        std::memcpy(bytes.data() + pos_, data, count);
        pos_ += count;
        return count;
    }
    std::string bytes;

private:
    std::size_t pos_ = 0;
};

inline void checkInput(const std::uint8_t* data, std::size_t size)
{
    using namespace twk::zippy;
    ReadStreamPtr in(new MemoryReadStream(data, size));
    ZipFileReaderPtr reader = CreateZipFileReader();
    if (!reader->Open(in)) {
        require(reader->GetFileCount() == 0);
        return;
    }
    std::uint8_t buffer[4096];
    for (std::size_t i = 0; i < reader->GetFileCount(); ++i) {
        std::string name;
        IZipFileReader::Data info;
        require(reader->GetNthFile(i, name, &info));
        ReadStreamPtr entry = reader->OpenNthSubStream(i);
        if (!entry) {
            continue;
        }
        require(!reader->OpenNthSubStream(i));
        std::uint64_t total = 0;
        try {
            while (std::size_t got = entry->ReadBytes(buffer, sizeof buffer)) {
                total += got;
                require(total <= 0xFFFFFFFFu);
            }
            entry->Seek(3, Stream::kEnd);
            entry->ReadBytes(buffer, sizeof buffer);
        } catch (const ZippyException&) {
            // A deflated entry refuses to seek.
        }
    }
    // The update writer copies what survives, bounds-checked against the source.
    ZipFileWriterPtr writer = reader->CloneForUpdate();
    require(static_cast<bool>(writer));
    WriteStreamPtr out(new MemoryWriteStream);
    try {
        writer->BeginCreate(out);
        if (reader->GetFileCount() > 0) {
            std::string first;
            reader->GetNthFile(0, first, nullptr);
            writer->DeleteSubFile(first);
        }
        writer->EndCreate();
    } catch (const std::exception&) {
        // An archive the update writer refuses is a right answer; only a crash is a finding.
    }
}

} // namespace zipfuzz
