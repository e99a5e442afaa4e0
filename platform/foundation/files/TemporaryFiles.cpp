#include "platform/foundation/files/TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace ns::temporaries {

namespace {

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
    return (folder == "/" ? folder : folder + "/") + "." + nameOf(path) + ".pelloc-" + std::to_string(::getpid()) + "-";
}

std::string uniqueBeside(const std::string& path)
{
    static std::atomic<unsigned long> counter{0};
    std::random_device device;
    char unique[48];
    std::snprintf(unique, sizeof unique, "%lu-%08x.tmp", counter.fetch_add(1), static_cast<unsigned>(device()));
    return prefixBeside(path) + unique;
}

namespace {

// The part after ".pelloc-" of a temporary's name ("<pid>-<unique>.tmp"), or empty when name is none.
std::string_view ownerPart(std::string_view name)
{
    if (name.size() < 2 || name[0] != '.' || !endsWith(name, ".tmp"))
        return {};
    const auto at = name.rfind(".pelloc-");
    if (at == std::string_view::npos)
        return {};
    std::string_view rest = name.substr(at + 8);
    const auto dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 10)
        return {};
    for (char c : rest.substr(0, dash))
        if (c < '0' || c > '9')
            return {};
    return rest;
}

// Our own folders go a few levels down; a deeper tree is foreign or a loop.
constexpr int kDeepestOwnFolder = 16;

void removeStaleIn(const std::string& folder, int depth)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> stale, below;
    while (dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (std::string_view rest = ownerPart(name); !rest.empty()) {
            if (ownerIsGone(rest))
                stale.emplace_back(name);
            continue;
        }
        if (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN)
            below.emplace_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : stale) {
        std::error_code ignored; // what cannot go now is tried again at the next start
        std::filesystem::remove_all(folder + "/" + name, ignored);
    }
    if (depth >= kDeepestOwnFolder)
        return;
    for (const std::string& name : below) {
        std::error_code ec;
        if (std::filesystem::symlink_status(folder + "/" + name, ec).type() == std::filesystem::file_type::directory)
            removeStaleIn(folder + "/" + name, depth + 1);
    }
}

} // namespace

bool isTemporaryName(std::string_view name)
{
    return !ownerPart(name).empty();
}

void removeStaleBelow(const std::string& folder)
{
    removeStaleIn(folder, 0);
}

void removeStaleIn(const std::string& folder)
{
    removeStaleIn(folder, kDeepestOwnFolder);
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
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        err = errno;
    ::close(fd);
    return err;
}

namespace {

// The descriptors through which this process holds folders' locks, by folder; each stays open (and its lock
// held) for the life of the process.
std::mutex gHoldMutex;
std::map<std::string, int> gHolds;

// The descriptor of directory's lock, opened the first time; -1 on failure. The lock is taken by the caller.
int holdOf(const std::string& directory)
{
    if (auto found = gHolds.find(directory); found != gHolds.end())
        return found->second;
    const int fd = ::open((directory + "/.pelloc-running").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        gHolds.emplace(directory, fd);
    return fd;
}

} // namespace

bool sweepTemporaryDirectory(const std::string& directory)
{
    if (directory.empty())
        return false;
    // Every running process of ours that uses the folder holds this lock shared; only when nobody else holds
    // it is the folder ours to empty. This process's own hold goes through the same descriptor, so it does not
    // stand in the way.
    std::lock_guard lock(gHoldMutex);
    const int fd = holdOf(directory);
    if (fd < 0)
        return false;
    bool swept = true;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
            if (entry.path().filename() == ".pelloc-running")
                continue;
            std::error_code removeError;
            std::filesystem::remove_all(entry.path(), removeError);
            swept = swept && !removeError;
        }
        swept = swept && !ec;
    }
    ::flock(fd, LOCK_SH);
    return swept;
}

bool holdTemporaryDirectory(const std::string& directory)
{
    if (directory.empty())
        return false;
    std::lock_guard lock(gHoldMutex);
    if (gHolds.count(directory))
        return true;
    // Waits while another process's start-up empties the folder.
    const int fd = holdOf(directory);
    return fd >= 0 && ::flock(fd, LOCK_SH) == 0;
}

} // namespace ns::temporaries
