#include "engine/base/files/TemporaryFile.h"

#include "engine/base/Fault.h"
#include "platform/foundation/files/TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace base {

int createTemporaryFileBeside(const std::string& path, std::string& temporaryPath)
{
    // Beside the destination, so the final rename stays on one file system and is atomic. What a crash left
    // behind for this path goes first.
    ns::temporaries::removeStaleBeside(path);
    const std::string prefix = ns::temporaries::prefixBeside(path);
    static std::atomic<unsigned long> counter{0};
    std::random_device device;
    for (int attempt = 0;; ++attempt) {
        char unique[48];
        std::snprintf(unique, sizeof unique, "%lu-%08x.tmp", counter.fetch_add(1), static_cast<unsigned>(device()));
        std::string candidate = prefix + unique;
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temporaryPath = candidate;
            return fd;
        }
        if (errno != EEXIST || attempt >= 100)
            throw Fault::fromErrno(errno, path);
    }
}

void replaceFile(const std::string& temporaryPath, const std::string& path)
{
    // The contents reach the disk before the name does, and the name before we report success.
    int err = 0;
    const int fd = ::open(temporaryPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        err = errno;
    else {
        if (::fsync(fd) != 0 && errno != EINVAL)
            err = errno;
        ::close(fd);
    }
    if (err == 0 && ::rename(temporaryPath.c_str(), path.c_str()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(temporaryPath.c_str());
        throw Fault::fromErrno(err, path);
    }
    if (int folderError = ns::temporaries::syncFolderOf(path))
        throw Fault::fromErrno(folderError, path);
}

} // namespace base
