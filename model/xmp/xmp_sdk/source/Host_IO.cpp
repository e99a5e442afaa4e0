/*
 * Wraps POSIX file and folder calls and turns their failures into XMP errors, with a plain return
 * value where a missing path is an ordinary outcome. File handles are descriptors and folder
 * handles are directory streams, each owned by the caller until closed. The temp functions support
 * replacing a file in one step: CreateTemp makes a file beside the source, LockTemp marks it as in
 * use, and SwapData puts it in the source's place. The lock is what lets a later update tell a
 * live temp from one left behind.
 */
#include "model/xmp/xmp_sdk/source/Host_IO.hpp"

#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Host_IO {

namespace {

// Follows symbolic links, so a link is judged by its target and a link to nowhere counts as
// missing. The temp functions use lstat instead, because for them the name itself matters.
bool StatPath(const char* path, struct stat* info)
{
    return ::stat(path, info) == 0;
}

FileMode ModeOf(const struct stat& info)
{
    if (S_ISREG(info.st_mode))
        return kFMode_IsFile;
    if (S_ISDIR(info.st_mode))
        return kFMode_IsFolder;
    return kFMode_IsOther;
}

// Works on the text alone: "a/b" gives "a", "/b" gives "/" and "b" gives ".". The result is never
// empty, so it can always be opened or tested.
std::string ParentOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Flushes a file or a folder to disk. Read-only access is enough for fsync, and it is the only way
// a folder can be opened.
void SyncPath(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        XMP_Throw("Host_IO::SwapData, cannot sync", kXMPErr_ExternalFailure);
    // The status is kept so that the descriptor is closed before a failure is thrown.
    const int status = ::fsync(fd);
    ::close(fd);
    if (status != 0)
        XMP_Throw("Host_IO::SwapData, cannot sync", kXMPErr_ExternalFailure);
}

} // namespace

bool Exists(const char* filePath)
{
    struct stat info;
    return StatPath(filePath, &info);
}

// For a missing path the answer depends on the flag. Without it the path counts as writable; with
// it the nearest existing ancestor decides. For "a/b/c" with only "a" present, the calls go to
// "a/b" and then "a". The climb ends at "/" or "." at the latest.
bool Writable(const char* path, bool checkCreationPermission)
{
    struct stat info;
    if (!StatPath(path, &info)) {
        if (!checkCreationPermission)
            return true;
        return Writable(ParentOf(path).c_str(), true);
    }
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        return false;
    return ::access(path, W_OK) == 0;
}

FileMode GetFileMode(const char* path)
{
    struct stat info;
    if (!StatPath(path, &info))
        return kFMode_DoesNotExist;
    return ModeOf(info);
}

FileMode GetChildMode(const char* parentPath, const char* childName)
{
    std::string path(parentPath);
    // The empty test must come first, since back() on an empty string is undefined.
    if (path.empty() || path.back() != '/')
        path += '/';
    path += childName;
    return GetFileMode(path.c_str());
}

// Returns true only if this call made the file. An existing regular file gives false and keeps its
// contents; anything else under that name throws.
bool Create(const char* filePath)
{
    struct stat info;
    if (StatPath(filePath, &info)) {
        if (S_ISREG(info.st_mode))
            return false;
        XMP_Throw("Host_IO::Create, path exists but is not a file", kXMPErr_InternalFailure);
    }
    // O_EXCL makes the call fail if the name was taken after the check above, so another process's
    // file is never opened as a new one.
    const int fd = ::open(filePath, O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0644);
    if (fd < 0)
        XMP_Throw("Host_IO::Create, cannot create file", kXMPErr_InternalFailure);
    ::close(fd);
    return true;
}

// Gives the modification time in UTC, to the second. A null modifyDate only asks whether the path
// is a file or folder that has a date.
bool GetModifyDate(const char* filePath, XMP_DateTime* modifyDate)
{
    struct stat info;
    if (!StatPath(filePath, &info) || (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)))
        return false;
    if (modifyDate) {
        struct tm utc;
        const time_t when = info.st_mtime;
        gmtime_r(&when, &utc);
        *modifyDate = XMP_DateTime{};
        // struct tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
        modifyDate->year = utc.tm_year + 1900;
        modifyDate->month = utc.tm_mon + 1;
        modifyDate->day = utc.tm_mday;
        modifyDate->hour = utc.tm_hour;
        modifyDate->minute = utc.tm_min;
        modifyDate->second = utc.tm_sec;
        modifyDate->hasDate = modifyDate->hasTime = modifyDate->hasZone = true;
        modifyDate->zoneSign = kXMP_TimeIsUTC;
    }
    return true;
}

// Returns the first free numbered name, from "<path>._00_" to "<path>._99_", or an empty string if
// all hundred are taken. The name is only found, not reserved.
std::string DerivedPath(const char* path)
{
    for (int n = 0; n < 100; ++n) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "._%02d_", n);
        std::string candidate = std::string(path) + suffix;
        // Taken in any form: a link to nowhere is no free name either.
        struct stat info;
        if (::lstat(candidate.c_str(), &info) != 0)
            return candidate;
    }
    return {};
}

// Takes the lock without waiting; false means the file is held elsewhere or the name no longer
// leads to it. The lock belongs to the open file, so it lasts until the caller closes the
// descriptor, also when the name check fails.
bool LockTemp(FileRef file, const char* tempPath)
{
    if (::flock(file, LOCK_EX | LOCK_NB) != 0)
        return false;
    // A name another process removed and made again is not this file: its lock says nothing of that one.
    struct stat held, named;
    // Device and inode together identify a file, so equal pairs prove that the name still refers
    // to the locked one.
    return ::fstat(file, &held) == 0 && ::lstat(tempPath, &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

namespace {

// The unique form of a temp's name, "<file>._XXXXXX_", taken when every numbered name is held by what an update may
// not remove.
constexpr char kUniqueTempSuffix[] = "._XXXXXX_";

// For "a.jpg" the length is 9, so "a.jpg._Ab3dE9_" with its 14 characters passes: "._" at 5 and 6,
// letters or digits at 7 to 12, and "_" last. A numbered name such as "a.jpg._07_" is too short.
// The strict form keeps unrelated files from being deleted.
bool IsUniqueTempName(const std::string& name, const std::string& fileName)
{
    const std::size_t length = sizeof kUniqueTempSuffix - 1;
    if (name.size() != fileName.size() + length || name.compare(0, fileName.size(), fileName) != 0 ||
        name.compare(fileName.size(), 2, "._") != 0 || name.back() != '_')
        return false;
    for (std::size_t i = fileName.size() + 2; i + 1 < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// Only regular files that can be opened and locked are removed. Folders, links and special files
// under a temp's name are left alone.
void RemoveIfStale(const std::string& candidate)
{
    struct stat info;
    if (::lstat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    // O_NOFOLLOW covers the gap after lstat: if the name has become a link meanwhile, the open
    // fails instead of reaching the link's target.
    const int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    // Held by a live update: its temp, not litter. Removed while locked, so no update can take it meanwhile.
    if (LockTemp(fd, candidate.c_str()))
        (void)::unlink(candidate.c_str()); // one that cannot go is tried again by the next update
    ::close(fd);
}

} // namespace

// Clears both forms of temp name for this source. Numbered names can simply be tried in turn, but
// unique ones are unpredictable and have to be found by reading the folder.
void RemoveStaleTemps(const char* sourcePath)
{
    for (int n = 0; n < 100; ++n) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "._%02d_", n);
        RemoveIfStale(std::string(sourcePath) + suffix);
    }
    const std::string path(sourcePath);
    const std::size_t slash = path.rfind('/');
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* folder = ::opendir(ParentOf(path).c_str());
    if (!folder)
        return; // no folder to read leaves no litter to find; the update itself then fails on it
    // Names are collected first and removed after the folder is closed, because whether readdir
    // still returns entries changed during the scan is not defined.
    std::vector<std::string> stale;
    while (const struct dirent* entry = ::readdir(folder))
        if (IsUniqueTempName(entry->d_name, fileName))
            stale.push_back(ParentOf(path) + "/" + entry->d_name);
    ::closedir(folder);
    for (const auto& candidate : stale)
        RemoveIfStale(candidate);
}

// Returns the path of a temp in the source's own folder, which keeps the later rename within one
// file system. The file comes back closed and unlocked, so the caller has to open it and take the
// lock.
std::string CreateTemp(const char* sourcePath)
{
    // Must come before DerivedPath, so that numbers left by dead updates are free again.
    RemoveStaleTemps(sourcePath);
    std::string tempPath = DerivedPath(sourcePath);
    if (!tempPath.empty()) {
        (void)Create(tempPath.c_str());
        return tempPath;
    }
    // Every numbered name is a live update's temp, or a folder, link or other file that is not ours to remove: a
    // name of the unique form, made and opened in one step, so no other update takes it meanwhile.
    tempPath = std::string(sourcePath) + kUniqueTempSuffix;
    // The 1 is the length of the fixed ending "_". mkstemps replaces the six X before it in place,
    // so tempPath then holds the real name.
    const int fd = ::mkstemps(tempPath.data(), 1);
    if (fd < 0)
        XMP_Throw("Host_IO::CreateTemp, cannot create temp file path", kXMPErr_InternalFailure);
    ::close(fd);
    return tempPath;
}

// A missing file gives noFileRef rather than an error, so callers have to test for it. Nothing is
// created here.
FileRef Open(const char* filePath, bool readOnly)
{
    const int fd = ::open(filePath, (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC, 0660);
    if (fd < 0) {
        if (errno == ENOENT)
            return noFileRef;
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            XMP_Throw("Host_IO::Open, file permission error", kXMPErr_FilePermission);
        XMP_Throw("Host_IO::Open, other failure", kXMPErr_ExternalFailure);
    }
    if (!readOnly) {
        struct stat info;
        if (::fstat(fd, &info) != 0) {
            ::close(fd);
            XMP_Throw("Host_IO::Open, fstat failed.", kXMPErr_ExternalFailure);
        }
        // A privileged process can open a read-only file for writing. Checking the owner's write
        // bit refuses such a file for every user alike.
        if (!(info.st_mode & S_IWUSR)) {
            ::close(fd);
            XMP_Throw("Host_IO::Open, file permission error", kXMPErr_FilePermission);
        }
    }
    return fd;
}

// Accepts noFileRef, so the result of a failed Open can be passed on directly.
void Close(FileRef file)
{
    if (file == noFileRef)
        return;
    if (::close(file) != 0)
        XMP_Throw("Host_IO::Close, close failure", kXMPErr_ExternalFailure);
}

// Puts the finished file B in the place of A. After an exchange, pathB holds A's old contents;
// after a plain rename, pathB is gone. Callers must therefore cope with pathB existing or not.
void SwapData(const char* pathA, const char* pathB)
{
    struct stat infoA;
    if (!StatPath(pathA, &infoA)) {
        // Nothing to exchange with: the synced file takes the free name.
        SyncPath(pathB);
        if (::rename(pathB, pathA) != 0)
            XMP_Throw("Host_IO::SwapData, rename failure", kXMPErr_ExternalFailure);
        // The rename itself is an entry in the folder, so the folder has to be flushed too before
        // the new name is sure to survive a crash.
        SyncPath(ParentOf(pathA).c_str());
        return;
    }
    // Mode and owner are copied before the swap, so that pathA never shows up with the temp's own
    // permissions.
    if (::chmod(pathB, infoA.st_mode & 07777) != 0)
        XMP_Throw("Host_IO::SwapData, cannot copy the file's mode", kXMPErr_ExternalFailure);
    // Only a privileged process may give a file away; the mode above already keeps its readers.
    if (::chown(pathB, infoA.st_uid, infoA.st_gid) != 0 && errno != EPERM)
        XMP_Throw("Host_IO::SwapData, cannot copy the file's owner", kXMPErr_ExternalFailure);
    // The contents must reach the disk before the name does. Otherwise a crash could leave pathA
    // naming an incomplete file.
    SyncPath(pathB);
    if (::renameat2(AT_FDCWD, pathB, AT_FDCWD, pathA, RENAME_EXCHANGE) != 0) {
        // These three codes mean that the kernel or file system cannot exchange names. A plain
        // rename still replaces A in one step, but without keeping its old contents. Other errors
        // are real failures.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            XMP_Throw("Host_IO::SwapData, exchange failure", kXMPErr_ExternalFailure);
        if (::rename(pathB, pathA) != 0)
            XMP_Throw("Host_IO::SwapData, rename failure", kXMPErr_ExternalFailure);
    }
    SyncPath(ParentOf(pathA).c_str());
}

void Rename(const char* oldPath, const char* newPath)
{
    // rename() would silently replace an existing file, hence the test beforehand.
    if (Exists(newPath))
        XMP_Throw("Host_IO::Rename, new path exists", kXMPErr_InternalFailure);
    if (::rename(oldPath, newPath) != 0)
        XMP_Throw("Host_IO::Rename, rename failure", kXMPErr_ExternalFailure);
}

// A missing path is not an error, so deleting twice is harmless. Folders must be empty, since
// rmdir refuses others, and special files such as sockets or devices are refused outright.
void Delete(const char* filePath)
{
    switch (GetFileMode(filePath)) {
    case kFMode_DoesNotExist:
        return;
    case kFMode_IsFolder:
        if (::rmdir(filePath) != 0)
            XMP_Throw("Host_IO::Delete, rmdir failure", kXMPErr_ExternalFailure);
        return;
    case kFMode_IsFile:
        if (::unlink(filePath) != 0)
            XMP_Throw("Host_IO::Delete, unlink failure", kXMPErr_ExternalFailure);
        return;
    case kFMode_IsOther:
        XMP_Throw("Host_IO::Delete, can't delete 'other' file", kXMPErr_ExternalFailure);
    }
}

// Returns the new position counted from the start of the file, whichever mode was used.
XMP_Int64 Seek(FileRef file, XMP_Int64 offset, SeekMode mode)
{
    int whence;
    switch (mode) {
    case kXMP_SeekFromStart:
        whence = SEEK_SET;
        break;
    case kXMP_SeekFromCurrent:
        whence = SEEK_CUR;
        break;
    case kXMP_SeekFromEnd:
        whence = SEEK_END;
        break;
    default:
        XMP_Throw("Host_IO::Seek, Invalid seek mode", kXMPErr_InternalFailure);
    }
    const off_t result = ::lseek(file, offset, whence);
    if (result == -1)
        XMP_Throw("Host_IO::Seek, lseek failure", kXMPErr_ExternalFailure);
    return result;
}

// May return less than was asked for, and 0 at the end of the file, so callers that need an exact
// amount have to compare the result. Only an interrupted call is repeated.
XMP_Uns32 Read(FileRef file, void* buffer, XMP_Uns32 count)
{
    // The largest request accepted is 0x7FFFFFFF bytes, the highest signed 32-bit value.
    if (count >= 0x80000000u)
        XMP_Throw("Host_IO::Read, request too large", kXMPErr_EnforceFailure);
    ssize_t got;
    do
        got = ::read(file, buffer, count);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        XMP_Throw("Host_IO::Read, read failure", kXMPErr_ReadError);
    return static_cast<XMP_Uns32>(got);
}

void Write(FileRef file, const void* buffer, XMP_Uns32 count)
{
    if (count >= 0x80000000u)
        XMP_Throw("Host_IO::Write, request too large", kXMPErr_EnforceFailure);
    const char* at = static_cast<const char*>(buffer);
    size_t left = count;
    // write() may take only part of the data. If it accepts 4 of 10 bytes, the next round starts
    // at byte 4 with 6 left. A count of 0 makes no system call.
    while (left > 0) {
        const ssize_t put = ::write(file, at, left);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            if (errno == ENOSPC)
                XMP_Throw("Host_IO::Write, disk full", kXMPErr_DiskSpace);
            XMP_Throw("Host_IO::Write, write failure", kXMPErr_WriteError);
        }
        at += put;
        left -= static_cast<size_t>(put);
    }
}

// Finds the size by seeking to the end, then returns to the saved position so that the caller's
// next read or write is not moved.
XMP_Int64 Length(FileRef file)
{
    const off_t here = ::lseek(file, 0, SEEK_CUR);
    const off_t end = here == -1 ? -1 : ::lseek(file, 0, SEEK_END);
    if (end == -1 || ::lseek(file, here, SEEK_SET) == -1)
        XMP_Throw("Host_IO::Length, lseek failure", kXMPErr_ExternalFailure);
    return end;
}

// Cuts the file or extends it with zero bytes. The file position stays where it was, even if that
// is now past the end.
void SetEOF(FileRef file, XMP_Int64 length)
{
    if (::ftruncate(file, length) != 0)
        XMP_Throw("Host_IO::SetEOF, ftruncate failure", kXMPErr_ExternalFailure);
}

// A missing folder gives noFolderRef, which GetNextChild treats as empty and CloseFolder ignores.
// A path that exists but is no folder throws.
FolderRef OpenFolder(const char* folderPath)
{
    switch (GetFileMode(folderPath)) {
    case kFMode_DoesNotExist:
        return noFolderRef;
    case kFMode_IsFolder:
        break;
    default:
        XMP_Throw("Host_IO::OpenFolder, path is not a folder", kXMPErr_ExternalFailure);
    }
    DIR* folder = ::opendir(folderPath);
    if (!folder)
        XMP_Throw("Host_IO::OpenFolder, opendir failed", kXMPErr_ExternalFailure);
    return folder;
}

void CloseFolder(FolderRef folder)
{
    if (folder == noFolderRef)
        return;
    if (::closedir(folder) != 0)
        XMP_Throw("Host_IO::CloseFolder, closedir failed", kXMPErr_ExternalFailure);
}

// Returns true for each child and false at the end, in whatever order the file system gives.
// childName may be null to step on without taking the name.
bool GetNextChild(FolderRef folder, std::string* childName)
{
    if (folder == noFolderRef)
        return false;
    for (;;) {
        // readdir returns null both at the end and on failure, and leaves errno alone at the end.
        // Without this reset an old error would look like a failed read.
        errno = 0;
        const struct dirent* entry = ::readdir(folder);
        if (!entry) {
            if (errno == EBADF)
                return false;
            if (errno != 0)
                XMP_Throw("Host_IO::GetNextChild, readdir_r failed", kXMPErr_ExternalFailure);
            return false;
        }
        // Skips "." and "..", and with them every hidden entry.
        if (entry->d_name[0] == '.')
            continue;
        if (childName)
            *childName = entry->d_name;
        return true;
    }
}

// Returns the absolute path with links and dot segments resolved, or an empty string if the path
// cannot be resolved, for instance because it does not exist.
std::string GetCasePreservedName(const std::string& path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return {};
    return resolved;
}

AutoFolder::~AutoFolder()
{
    // An exception leaving a destructor would end the program, so a close error is dropped here.
    // Call Close() directly to see it.
    try {
        Close();
    } catch (const XMP_Error&) {
        // A folder handle that fails to close has nothing left to give; the listing already ended.
    }
}

void AutoFolder::Close()
{
    // The member is cleared before closing, so even if CloseFolder throws, the destructor does not
    // close the same handle again.
    FolderRef open = folder;
    folder = noFolderRef;
    CloseFolder(open);
}

} // namespace Host_IO
