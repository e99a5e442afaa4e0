/*
 * Names temporary files after their target and the process that makes them, and clears away those
 * whose process has ended. The process id in the name links the two: prefixBeside() writes it and
 * removeStaleBeside() reads it back through ownerIsGone(). A whole temporary directory is emptied
 * under a file lock instead. syncFolderOf() flushes a folder, so that a name just created or
 * renamed in it can outlast a crash.
 */
#include "platform/foundation/TemporaryFiles.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/file.h>
#include <unistd.h>

namespace ns::temporaries {

namespace {

// "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".".
std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the process id that starts `text` (digits up to '-') names a process that is gone.
bool ownerIsGone(std::string_view text)
{
    const auto dash = text.find('-');
    // At most ten digits are taken, which keeps the sum below within a 64-bit long.
    if (dash == 0 || dash == std::string_view::npos || dash > 10)
        return false;
    long pid = 0;
    for (char c : text.substr(0, dash)) {
        if (c < '0' || c > '9')
            return false;
        pid = pid * 10 + (c - '0');
    }
    if (pid <= 0 || pid == long(::getpid()))
        return false;
    // Signal 0 sends nothing and only tests for the process. EPERM means that it exists but
    // belongs to another user, so only ESRCH counts as gone.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

bool endsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

} // namespace

std::string prefixBeside(const std::string& path)
{
    const std::string folder = folderOf(path);
    // For "/data/a.txt" in process 42 this gives "/data/.a.txt.pelloc-42-".
    return (folder == "/" ? folder : folder + "/") + "." + nameOf(path) + ".pelloc-" + std::to_string(::getpid()) +
           "-";
}

void removeStaleBeside(const std::string& path)
{
    const std::string folder = folderOf(path);
    const std::string ours = "." + nameOf(path) + ".pelloc-";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!endsWith(name, ".tmp"))
            continue;
        // Holds what follows the prefix, starting at the process id, such as "42-x.tmp".
        std::string_view rest;
        if (name.substr(0, ours.size()) == ours)
            rest = name.substr(ours.size());
        else if (name.substr(0, 8) == ".pelloc-")
            rest = name.substr(8);
        else
            continue;
        if (ownerIsGone(rest))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

int syncFolderOf(const std::string& path)
{
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = 0;
    // EINVAL and EROFS mean that this file system cannot sync a folder, which is not reported as a
    // failure. errno is saved before close() can change it.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        err = errno;
    ::close(fd);
    return err;
}

bool sweepTemporaryDirectory(const std::string& directory)
{
    if (directory.empty())
        return false;
    // Every running process of ours holds this lock shared; only when nobody else holds it is the folder ours
    // to empty. The descriptor stays open (and the lock held) for the life of the process.
    static int lockFd = -1;
    // A flock lock belongs to the open file, so a descriptor kept from an earlier call would stand
    // in the way of the exclusive lock below.
    if (lockFd >= 0)
        ::close(lockFd);
    const std::string lockPath = directory + "/.pelloc-running";
    lockFd = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return false;
    bool swept = true;
    // If another process holds the lock, nothing is removed and the result is still true.
    if (::flock(lockFd, LOCK_EX | LOCK_NB) == 0) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
            // The lock file has to stay: if it were removed, a later process would create and lock
            // a new file and miss the lock held on this one.
            if (entry.path().filename() == ".pelloc-running")
                continue;
            std::error_code removeError;
            std::filesystem::remove_all(entry.path(), removeError);
            swept = swept && !removeError;
        }
        swept = swept && !ec;
    }
    ::flock(lockFd, LOCK_SH);
    return swept;
}

} // namespace ns::temporaries
