/*
 * Opens a temporary file beside the destination, lets the inherited write() fill it through
 * stream_, and puts it in place only in close(). A sink destroyed before close() drops the
 * temporary file, so the destination stays untouched.
 */
#include "engine/base/streams/FileStreamSink.h"

#include "engine/base/Fault.h"
#include "engine/base/files/TemporaryFile.h"

#include <cerrno>
#include <stdexcept>
#include <unistd.h>

namespace base {

FileStreamSink::~FileStreamSink()
{
    discard();
}

void FileStreamSink::discard()
{
    if (stream_ >= 0) {
        ::close(stream_);
        stream_ = -1;
        ::unlink(temporaryPath_.c_str());
    }
    temporaryPath_.clear();
}

void FileStreamSink::open(const std::string& path)
{
    if (stream_ >= 0)
        throw std::logic_error("FileStreamSink::open()");
    stream_ = createTemporaryFileBeside(path, temporaryPath_);
    path_ = path;
}

void FileStreamSink::close()
{
    if (stream_ < 0)
        return;
    int fd = stream_;
    // Cleared before anything can throw, so the destructor's discard() cannot close the descriptor
    // a second time.
    stream_ = -1;
    int err = 0;
    if (::fsync(fd) != 0 && errno != EINVAL)
        err = errno;
    if (::close(fd) != 0 && err == 0 && errno != EINTR)
        err = errno;
    std::string temporaryPath = std::move(temporaryPath_);
    temporaryPath_.clear();
    if (err != 0) {
        ::unlink(temporaryPath.c_str());
        throw Fault::fromErrno(err, path_);
    }
    replaceFile(temporaryPath, path_);
}

} // namespace base
