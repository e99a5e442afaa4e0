/*
 * Lets a file be replaced as a whole. createTemporaryFileBeside opens a new file in the
 * destination's directory and hands the caller its descriptor and name; once the caller has
 * written the content, replaceFile renames it over the destination. Faults from either step name
 * the destination, not the temporary file.
 */
#include "engine/base/TemporaryFile.h"

#include "engine/base/Fault.h"
#include "engine/base/FilePath.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace base {

int createTemporaryFileBeside(const std::string& path, std::string& temporaryPath)
{
    // Beside the destination, so the final rename stays on one file system and is atomic.
    std::string directory = FilePath::fileDirectory(path);
    static std::atomic<unsigned long> counter{0};
    std::random_device device;
    for (int attempt = 0;; ++attempt) {
        char name[80];
        std::snprintf(name, sizeof name, ".pelloc-%ld-%lu-%08x.tmp", static_cast<long>(::getpid()),
                      counter.fetch_add(1), static_cast<unsigned>(device()));
        std::string candidate = directory + name;
        // O_EXCL makes an existing name fail with EEXIST instead of opening that file.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temporaryPath = candidate;
            return fd;
        }
        // Only a taken name is worth another try, up to 101 in all.
        if (errno != EEXIST || attempt >= 100)
            throw Fault::fromErrno(errno, path);
    }
}

void replaceFile(const std::string& temporaryPath, const std::string& path)
{
    if (::rename(temporaryPath.c_str(), path.c_str()) != 0) {
        // Saved first, because unlink may change errno.
        int err = errno;
        ::unlink(temporaryPath.c_str());
        throw Fault::fromErrno(err, path);
    }
}

} // namespace base
