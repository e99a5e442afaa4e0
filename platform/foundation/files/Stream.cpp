/*
 * Implements synchronous byte streams that read from a buffer or a file and write to memory or a
 * file, handed out by static factories as base-class pointers. The status kept in Stream steers
 * them: open() acts only on a stream not yet opened, reads and writes are refused before open()
 * and after close(), and close() leaves a recorded error standing. A closed or failed stream
 * therefore cannot be opened again. The file streams own their descriptor and release it in
 * close() or, if that was not called, on destruction.
 */
#include "platform/foundation/files/Stream.h"

#include "platform/foundation/objects/Error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace ns {

// Sets error and status together, so a caller that sees the error state can ask streamError for
// the cause.
void Stream::setError(ErrorPtr error)
{
    error_ = std::move(error);
    status_ = StreamStatus::Error;
}

// Judges by status alone: a file stream whose last byte was read still answers true until a
// further read returns 0 and marks the end.
bool InputStream::hasBytesAvailable() const
{
    auto s = streamStatus();
    return s == StreamStatus::Open || s == StreamStatus::Reading;
}

bool OutputStream::hasSpaceAvailable() const
{
    auto s = streamStatus();
    return s == StreamStatus::Open || s == StreamStatus::Writing;
}

namespace {

bool isReadable(StreamStatus s)
{
    return s == StreamStatus::Open || s == StreamStatus::Reading;
}

class DataInputStream final : public InputStream {
public:
    explicit DataInputStream(Data data) : data_(std::move(data)) {}

    void open() override
    {
        if (streamStatus() == StreamStatus::NotOpen)
            setStatus(StreamStatus::Open);
    }
    void close() override
    {
        if (streamStatus() != StreamStatus::Error)
            setStatus(StreamStatus::Closed);
    }
    // Copies from offset_ onward: 10 bytes read through a 4-byte buffer give 4, 4 and 2, then 0,
    // which sets the end state. A read before open() or after close() gives -1 without recording
    // an error.
    long read(std::uint8_t* buffer, std::size_t maxLength) override
    {
        if (streamStatus() == StreamStatus::AtEnd)
            return 0;
        if (!isReadable(streamStatus()))
            return -1;
        std::size_t n = std::min(maxLength, data_.length() - offset_);
        if (n == 0) {
            setStatus(StreamStatus::AtEnd);
            return 0;
        }
        std::memcpy(buffer, data_.bytes() + offset_, n);
        offset_ += n;
        return long(n);
    }
    // Stricter than the base version: it turns false as soon as the last byte is handed out,
    // before any read has reported the end.
    bool hasBytesAvailable() const override { return isReadable(streamStatus()) && offset_ < data_.length(); }

private:
    Data data_;
    std::size_t offset_ = 0;
};

class FileInputStream final : public InputStream {
public:
    explicit FileInputStream(std::string path) : path_(std::move(path)) {}
    ~FileInputStream() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    void open() override
    {
        if (streamStatus() != StreamStatus::NotOpen)
            return;
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            setError(Error::posix(errno));
            return;
        }
        setStatus(StreamStatus::Open);
    }
    void close() override
    {
        if (fd_ >= 0) {
            ::close(fd_);
            // Forgetting the descriptor keeps a second close() or the destructor from closing a
            // number the system may have given to another file.
            fd_ = -1;
        }
        if (streamStatus() != StreamStatus::Error)
            setStatus(StreamStatus::Closed);
    }
    long read(std::uint8_t* buffer, std::size_t maxLength) override
    {
        if (streamStatus() == StreamStatus::AtEnd)
            return 0;
        if (!isReadable(streamStatus()))
            return -1;
        for (;;) {
            ssize_t n = ::read(fd_, buffer, maxLength);
            // A signal that interrupts the call before any data arrives is no failure, so the read
            // is repeated.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                setError(Error::posix(errno));
                return -1;
            }
            // A read into a zero-length buffer also returns 0, so only a 0 for a non-empty buffer
            // counts as the end.
            if (n == 0 && maxLength > 0)
                setStatus(StreamStatus::AtEnd);
            return long(n);
        }
    }

private:
    std::string path_;
    int fd_ = -1;
};

class MemoryOutputStream final : public OutputStream {
public:
    void open() override
    {
        if (streamStatus() == StreamStatus::NotOpen)
            setStatus(StreamStatus::Open);
    }
    void close() override
    {
        if (streamStatus() != StreamStatus::Error)
            setStatus(StreamStatus::Closed);
    }
    long write(const std::uint8_t* buffer, std::size_t length) override
    {
        if (!hasSpaceAvailable())
            return -1;
        data_.mutableVector().insert(data_.mutableVector().end(), buffer, buffer + length);
        return long(length);
    }
    // Does not look at the status, so the bytes can still be fetched after close().
    std::optional<Data> dataWrittenToMemory() const override { return data_; }

private:
    Data data_;
};

class FileOutputStream final : public OutputStream {
public:
    FileOutputStream(std::string path, bool append) : path_(std::move(path)), append_(append) {}
    ~FileOutputStream() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    void open() override
    {
        if (streamStatus() != StreamStatus::NotOpen)
            return;
        // O_APPEND sends each write to the file's current end, while O_TRUNC empties an existing
        // file at once. The process's umask narrows the 0666 permissions.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append_ ? O_APPEND : O_TRUNC), 0666);
        if (fd_ < 0) {
            setError(Error::posix(errno));
            return;
        }
        setStatus(StreamStatus::Open);
    }
    void close() override
    {
        if (fd_ >= 0) {
            // A failed close can mean lost data on some file systems: say so.
            if (::close(fd_) != 0 && streamStatus() != StreamStatus::Error) {
                // Linux frees the descriptor even when close reports an error, so it must not be
                // closed again.
                fd_ = -1;
                setError(Error::posix(errno));
                return;
            }
            fd_ = -1;
        }
        if (streamStatus() != StreamStatus::Error)
            setStatus(StreamStatus::Closed);
    }
    // May return fewer bytes than asked, as when the disk fills up; the caller has to go on with
    // the rest.
    long write(const std::uint8_t* buffer, std::size_t length) override
    {
        if (!hasSpaceAvailable())
            return -1;
        for (;;) {
            ssize_t n = ::write(fd_, buffer, length);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                setError(Error::posix(errno));
                return -1;
            }
            return long(n);
        }
    }

private:
    std::string path_;
    bool append_;
    int fd_ = -1;
};

} // namespace

std::shared_ptr<InputStream> InputStream::inputStreamWithData(Data data)
{
    return std::make_shared<DataInputStream>(std::move(data));
}

std::shared_ptr<InputStream> InputStream::inputStreamWithFileAtPath(const std::string& path)
{
    return std::make_shared<FileInputStream>(path);
}

std::shared_ptr<OutputStream> OutputStream::outputStreamToMemory()
{
    return std::make_shared<MemoryOutputStream>();
}

std::shared_ptr<OutputStream> OutputStream::outputStreamToFileAtPath(const std::string& path, bool append)
{
    return std::make_shared<FileOutputStream>(path, append);
}

} // namespace ns
