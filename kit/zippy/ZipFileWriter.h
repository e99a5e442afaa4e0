#pragma once

#include "kit/zippy/Zippy.h"

#include <list>

#include <zlib.h>

namespace twk::zippy {

class IZipFileWriter : public RefCountedObject {
public:
    virtual void BeginCreate(const WriteStreamPtr& archive) = 0;
    virtual WriteStreamPtr AddSubStream(const std::string& name, bool compress, int level,
                                        std::uint32_t externalAttributes, const void* extra, std::uint16_t extraLength,
                                        const void* comment, std::uint16_t commentLength) = 0;
    virtual void Clear() = 0;
    virtual void DeleteSubFile(const std::string& name) = 0;
    virtual void EndCreate() = 0;
};

using ZipFileWriterPtr = SmartPtr<IZipFileWriter>;

// Every fixed-size header field goes through this, so a short write is never passed over.
class ZipWriteStreamHelper {
public:
    explicit ZipWriteStreamHelper(WriteStream* stream) : stream_(stream) {}
    void Write(const void* bytes, std::size_t count);
    void WriteUint16(std::uint16_t value);
    void WriteUint32(std::uint32_t value);

private:
    WriteStream* stream_;
};

class ZipFileWriterImpl : public IZipFileWriter {
public:
    void BeginCreate(const WriteStreamPtr& archive) override;
    WriteStreamPtr AddSubStream(const std::string& name, bool compress, int level, std::uint32_t externalAttributes,
                                const void* extra, std::uint16_t extraLength, const void* comment,
                                std::uint16_t commentLength) override;
    void Clear() override;
    void DeleteSubFile(const std::string& name) override;
    void EndCreate() override;

    // Called by the entry stream when it ends: patches the sizes and CRC into the local header.
    void FinalizeStream(std::uint32_t byteCount, std::uint32_t crc);

protected:
    // Writes the central directory and the end record after everything in the list.
    void WriteDirectory();
    // The archive stream's position, refused when it does not fit a 32-bit field.
    std::uint32_t Position32() const;

    WriteStreamPtr archive_;
    std::list<ZipEntry> entries_;
    bool entryOpen_ = false;
};

class ClientStreamWriter : public WriteStream {
public:
    ClientStreamWriter(ZipFileWriterImpl* writer, const WriteStreamPtr& below);
    ~ClientStreamWriter() override;
    void Seek(std::int32_t, Origin) override {}
    long Mark() const override { return long(count_); }
    std::size_t WriteBytes(const void* data, std::size_t count) override;
    // Finishes the data below and patches the header; throws when either fails.
    void Close() override;

private:
    ZipFileWriterImpl* writer_;
    WriteStreamPtr below_;
    std::uint32_t count_ = 0;
    std::uint32_t crc_ = 0;
    bool closed_ = false;
};

class ZipOutputStream : public WriteStream {
public:
    ZipOutputStream(const WriteStreamPtr& below, int level);
    ~ZipOutputStream() override;
    void Seek(std::int32_t, Origin) override;
    long Mark() const override;
    // n when all input was taken and every full buffer reached the stream below, else 0.
    std::size_t WriteBytes(const void* data, std::size_t count) override;
    // Writes the deflate tail; throws "I/O error: Write failure" or "Zip error".
    void Close() override;

private:
    void Finish();
    bool FlushBuffer();

    bool initialised_ = false;
    bool failed_ = false;
    z_stream z_{};
    WriteStreamPtr below_;
    std::uint8_t buffer_[kBufferSize];
};

ZipFileWriterPtr CreateZipFileWriter();

} // namespace twk::zippy
