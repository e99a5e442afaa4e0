/*
 * Wraps one POSIX file descriptor. A successful open stores it in fd_, read and write repeat the
 * system call until the request is met, and close puts fd_ back to -1, the closed state, after
 * which open may be used again.
 */
#include "engine/base/files/FileHandle.h"

#include "engine/base/Fault.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace base {

FileHandle::~FileHandle()
{
    close();
}

void FileHandle::open(const std::string& path)
{
    if (fd_ >= 0)
        throw std::logic_error("File Handle already opened.");
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw Fault::fromErrno(errno, path);
    fd_ = fd;
}

void FileHandle::write(const unsigned char* bytes, unsigned long count)
{
    if (fd_ < 0)
        return;
    while (count > 0) {
        ssize_t n = ::write(fd_, bytes, count);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno and would keep the loop spinning, so it is reported as
        // ENOSPC.
        if (n <= 0)
            throw Fault::fromErrno(n < 0 ? errno : ENOSPC);
        bytes += n;
        count -= n;
    }
}

unsigned long FileHandle::read(unsigned char* bytes, unsigned long count)
{
    if (fd_ < 0)
        return 0;
    unsigned long total = 0;
    while (total < count) {
        ssize_t n = ::read(fd_, bytes + total, count - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Fault::fromErrno(errno);
        // End of file ends the loop early: with 10 bytes left, a request for 16 returns 10.
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

void FileHandle::close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace base
