/*
 * Wraps POSIX calls and std::filesystem for reading, writing, copying, moving and replacing files,
 * and works out the folders the program keeps its data in. Failures pass through fail(), which
 * turns an errno value into an Error for callers that asked for one. Replacing writes share one
 * pattern: a temporary file beside the target is filled, given its mode, flushed where asked, then
 * renamed over it. The folder roots and the cached temporary directory are process-wide and
 * guarded by one mutex. The path functions at the end edit text, and apart from reading HOME for
 * the tilde they look at nothing else.
 */
#include "platform/foundation/files/FileManager.h"

#include "platform/foundation/files/TemporaryFiles.h"

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ns {

namespace {

// Guards the two strings below. temporaryDirectory() keeps it while making the folder, so two
// threads cannot make two.
std::mutex gRootsMutex;
std::string gTestRoot;
std::string gTemporaryDirectory; // cached once made

// Takes the variable's value if it is an absolute path. Unset, empty and relative values give the
// fallback, so the resulting folders do not depend on the current directory.
std::string envOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return v && *v == '/' ? std::string(v) : fallback;
}

std::string homeDirectory()
{
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) : std::string("/");
}

// Maps an errno value to a Cocoa code, with `writing` choosing between the read and write
// variants: ENOENT gives kFileNoSuchFileError for a write and kFileReadNoSuchFileError for a read.
// The original errno stays available as the underlying error. The description joins the quoted
// last path component and the system's message.
ErrorPtr fileError(int errnum, const std::string& path, bool writing)
{
    long code;
    switch (errnum) {
    case ENOENT:
    case ENOTDIR:
        code = writing ? kFileNoSuchFileError : kFileReadNoSuchFileError;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        code = writing ? kFileWriteNoPermissionError : kFileReadNoPermissionError;
        break;
    case EEXIST:
        code = kFileWriteFileExistsError;
        break;
    case ENOSPC:
    case EDQUOT:
        code = kFileWriteOutOfSpaceError;
        break;
    default:
        code = writing ? kFileWriteUnknownError : kFileReadUnknownError;
    }
    auto info = Dictionary::create();
    info->setObject(path, kFilePathErrorKey);
    info->setObject(Value(Error::posix(errnum)), kUnderlyingErrorKey);
    info->setObject("\u201C" + path::lastComponent(path) + "\u201D: " + std::strerror(errnum),
                    kLocalizedDescriptionKey);
    return Error::create(kCocoaErrorDomain, code, info);
}

// Returns false so that a bool method can report and leave in one statement. errno arrives by
// value, read before anything in here can change it. A null `error` means the caller does not want
// details.
bool fail(ErrorPtr* error, int errnum, const std::string& path, bool writing)
{
    if (error)
        *error = fileError(errnum, path, writing);
    return false;
}

int errnoOf(const std::error_code& ec)
{
    // Values in the generic and system categories are errno numbers on this platform; a value from
    // another category would be misread as one, so it becomes EIO.
    return ec.category() == std::generic_category() || ec.category() == std::system_category() ? ec.value() : EIO;
}

// Succeeds when the folder already exists. A nonzero mode is applied to the last folder, not to
// parents made on the way; zero leaves the permissions as they are.
bool makeDirectories(const std::string& path, mode_t mode)
{
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec)
        return false;
    if (mode != 0)
        ::chmod(path.c_str(), mode);
    return true;
}

// A folder we may keep private files in: a real folder (not a link), ours, and closed to others.
bool isPrivateFolder(const std::string& dir)
{
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // Our own folder with other permissions is put right rather than refused: 0755 becomes 0700.
    if ((st.st_mode & 0777) != 0700 && ::chmod(dir.c_str(), 0700) != 0)
        return false;
    return true;
}

// Picks, in order, the test root's "tmp", a per-user name under TMPDIR, and a random name for this
// process. The per-user name is the same on each run, so processes of one user share that folder.
// Empty when none could be made.
std::string makePrivateTemporaryDirectory(const std::string& testRoot)
{
    if (!testRoot.empty()) {
        std::string dir = testRoot + "/tmp";
        makeDirectories(dir, 0700);
        return dir;
    }
    std::string base = envOr("TMPDIR", "/tmp");
    // Drops trailing slashes but keeps a lone "/": "/var/tmp//" becomes "/var/tmp".
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    std::string dir = base + "/pelloc-" + std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    // The result of mkdir needs no check: it fails when the folder is there from an earlier run,
    // and this test decides whether that folder will do.
    if (isPrivateFolder(dir))
        return dir;
    // Someone else holds the usual name: take a fresh unpredictable one for this process.
    std::string tmpl = dir + "-XXXXXX";
    if (::mkdtemp(tmpl.data()))
        return tmpl;
    return {};
}

// write() may take fewer bytes than offered, so it is repeated from where it stopped, and again
// after a signal. On failure errno is left for the caller, who must read it before the next system
// call.
bool writeAll(int fd, const Data& data)
{
    const std::uint8_t* p = data.bytes();
    std::size_t left = data.length();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= std::size_t(n);
    }
    return true;
}

// Copies the regular file `from` into a new temporary file beside `target`, with `from`'s permissions,
// flushed to disk. Returns the temporary file's path, or empty with `e` set.
std::string copyFileBeside(const std::string& from, const std::string& target, mode_t mode, int& e)
{
    // Named as our temporaries are, so a start-up after a crash here knows it for one.
    temporaries::removeStaleBeside(target);
    std::string tmp = temporaries::uniqueBeside(target);
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        e = errno;
        return {};
    }
    // O_EXCL refuses a name that already exists, so no other file is written over. The copy is
    // readable by its owner alone until it is complete and gets its final mode.
    int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        e = errno;
        ::close(in);
        return {};
    }
    std::vector<std::uint8_t> buf(65536);
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file and a negative count is an error; the value put in `e`
        // matters in the second case alone.
        if (n <= 0) {
            ok = n == 0;
            e = errno;
            break;
        }
        // Writes out the block in as many steps as it takes. An interrupted write adds 0 to `done`
        // and is tried again; other errors end both loops.
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = ::write(out, buf.data() + done, std::size_t(n - done));
            if (w < 0 && errno != EINTR) {
                ok = false;
                e = errno;
            }
            done += w > 0 ? w : 0;
        }
        if (!ok)
            break;
    }
    ::close(in);
    // The mode is set and the bytes flushed while the file still has its temporary name, so the
    // caller's next step puts a finished file in place.
    if (ok && (::fchmod(out, mode) != 0 || ::fsync(out) != 0)) {
        ok = false;
        e = errno;
    }
    // close() can report a write error that came late, so it counts too, unless an earlier error
    // is already recorded.
    if (::close(out) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return {};
    }
    return tmp;
}

} // namespace

std::shared_ptr<FileManager> FileManager::defaultManager()
{
    // Never destroyed: defaults are flushed at exit and still need it then.
    static auto* manager = new std::shared_ptr<FileManager>(std::make_shared<FileManager>());
    return *manager;
}

// Moves the data, cache, configuration, home and temporary folders under `dir`; an empty string
// goes back to the user's own. The cached temporary directory is forgotten, as it belongs to the
// old root.
void FileManager::useRoots(const std::string& dir)
{
    std::lock_guard lock(gRootsMutex);
    gTestRoot = dir;
    gTemporaryDirectory.clear();
}

// Creates the folder on request, so a returned path exists; an empty string means that it could
// not be made. With the root set to /t, Document gives /t/data/pelloc/Documents.
std::string FileManager::directory(SearchPathDirectory which) const
{
    std::string root;
    {
        std::lock_guard lock(gRootsMutex);
        root = gTestRoot;
    }
    std::string dataHome = root.empty() ? envOr("XDG_DATA_HOME", homeDirectory() + "/.local/share") : root + "/data";
    std::string cacheHome = root.empty() ? envOr("XDG_CACHE_HOME", homeDirectory() + "/.cache") : root + "/cache";
    std::string dir;
    switch (which) {
    case SearchPathDirectory::Document:
        dir = dataHome + "/pelloc/Documents";
        break;
    case SearchPathDirectory::Library:
        dir = dataHome + "/pelloc/Library";
        break;
    case SearchPathDirectory::Caches:
        dir = cacheHome + "/pelloc";
        break;
    }
    return makeDirectories(dir, 0) ? dir : std::string();
}

namespace {

// One XDG_PICTURES_DIR="..." line of user-dirs.dirs: "$HOME/" may start it; anything but an absolute path is
// ignored, as xdg-user-dirs does.
std::optional<std::string> picturesEntry(const std::string& text, const std::string& home)
{
    std::optional<std::string> found;
    std::size_t start = 0;
    // "<=" lets the last line be read whether or not it ends in a newline: `start` passes the size
    // once that line is done. The loop does not stop at a match, so the last valid entry wins.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        line = line.substr(first);
        static constexpr std::string_view key = "XDG_PICTURES_DIR=";
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = line.substr(key.size());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            continue;
        value = value.substr(1, value.size() - 2);
        // "$HOME" counts when it is the whole value or is followed by "/": with home /home/u,
        // "$HOME/Pics" gives /home/u/Pics. "$HOMEX/Pics" is left as it is and then dropped below
        // for not being absolute.
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
            value = home + value.substr(5);
        if (!value.empty() && value.front() == '/')
            found = path::standardizing(value);
    }
    return found;
}

} // namespace

// Reads the folder from the user's user-dirs.dirs and falls back to "Pictures" in the home folder.
// Unlike directory(), it creates nothing, so the returned folder may not exist.
std::string FileManager::picturesDirectory() const
{
    std::string root;
    {
        std::lock_guard lock(gRootsMutex);
        root = gTestRoot;
    }
    const std::string home = root.empty() ? homeDirectory() : root + "/home";
    const std::string configHome = root.empty() ? envOr("XDG_CONFIG_HOME", home + "/.config") : root + "/config";
    std::ifstream in(configHome + "/user-dirs.dirs", std::ios::binary);
    if (in) {
        std::string text;
        // A settings file, not a dump: a few lines at most.
        text.resize(64 * 1024);
        in.read(text.data(), std::streamsize(text.size()));
        // Cuts the buffer to the bytes actually read, or the zeros after them would be parsed as
        // text. An entry beyond the first 64 KB is not seen.
        text.resize(std::size_t(in.gcount()));
        if (auto entry = picturesEntry(text, home))
            return *entry;
    }
    return path::appendingComponent(home, "Pictures");
}

std::vector<std::string> FileManager::searchPathForDirectory(SearchPathDirectory which) const
{
    std::string dir = directory(which);
    return dir.empty() ? std::vector<std::string>{} : std::vector<std::string>{dir};
}

std::string FileManager::temporaryDirectory() const
{
    std::lock_guard lock(gRootsMutex);
    // The cached folder is checked on each call and made again if it was removed or is no longer a
    // private folder. A failed attempt leaves the string empty, so the next call tries again.
    if (gTemporaryDirectory.empty() || !isPrivateFolder(gTemporaryDirectory)) {
        gTemporaryDirectory = makePrivateTemporaryDirectory(gTestRoot);
        // Held before anything is written there, or another process's start-up sweep could empty it under us.
        if (!gTemporaryDirectory.empty())
            temporaries::holdTemporaryDirectory(gTemporaryDirectory);
    }
    return gTemporaryDirectory;
}

std::string FileManager::containerURLForSecurityApplicationGroupIdentifier(const std::string& groupIdentifier) const
{
    // The group names one folder: nothing from outside may reach above or beside it.
    if (groupIdentifier.empty() || groupIdentifier == "." || groupIdentifier == ".." ||
        groupIdentifier.find('/') != std::string::npos || groupIdentifier.find('\0') != std::string::npos)
        return {};
    const std::string library = libraryDirectory();
    if (library.empty())
        return {};
    const std::string dir = library + "/Application Groups/" + groupIdentifier;
    // The folder must be closed to other users as well as exist; a link or a file with the group's
    // name gives an empty result.
    if (!makeDirectories(dir, 0700) || !isPrivateFolder(dir))
        return {};
    return dir;
}

// Creates an empty file with a unique name and returns its path. The caller owns the file and must
// remove it. An empty result means failure, with `error` set if it was given.
std::string FileManager::makeTemporaryFile(std::string_view prefix, std::string_view extension, ErrorPtr* error)
{
    std::string dir = temporaryDirectory();
    if (dir.empty()) {
        fail(error, EACCES, "tmp", true);
        return {};
    }
    // Keep names inside the folder whatever the caller passes.
    std::string pre(prefix), ext(extension);
    for (auto* s : {&pre, &ext})
        for (char& c : *s)
            if (c == '/')
                c = '_';
    if (!ext.empty())
        ext.insert(0, ".");
    std::string tmpl = dir + "/" + pre + "XXXXXX" + ext;
    // mkstemps() writes the random characters into tmpl itself, so tmpl ends up as the real path.
    // It needs the suffix length, dot included, to find the six X's: "png" became ".png", which is
    // 4.
    int fd = ::mkstemps(tmpl.data(), int(ext.size()));
    if (fd < 0) {
        fail(error, errno, tmpl, true);
        return {};
    }
    ::close(fd);
    return tmpl;
}

// Follows links, so a link to nothing counts as absent. `isDirectory` is written when the item
// exists and left untouched otherwise, so callers should initialise it.
bool FileManager::fileExistsAtPath(const std::string& path, bool* isDirectory) const
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    if (isDirectory)
        *isDirectory = S_ISDIR(st.st_mode);
    return true;
}

// access() asks for the process's real user and group. A path that does not exist is not writable,
// even if it could be created.
bool FileManager::isWritableFileAtPath(const std::string& path) const
{
    return ::access(path.c_str(), W_OK) == 0;
}

bool FileManager::createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories, ErrorPtr* error)
{
    if (withIntermediateDirectories) {
        std::error_code ec;
        fs::create_directories(path, ec);
        if (ec)
            return fail(error, errnoOf(ec), path, true);
        // An existing folder is a success in this mode, but another kind of item at the path is
        // reported as EEXIST. Without intermediate directories, mkdir fails on an existing folder
        // as well.
        bool isDir = false;
        if (!fileExistsAtPath(path, &isDir) || !isDir)
            return fail(error, EEXIST, path, true);
        return true;
    }
    if (::mkdir(path.c_str(), 0777) != 0)
        return fail(error, errno, path, true);
    return true;
}

// remove_all() treats a missing item as success, so lstat() runs first to report ENOENT. A link is
// removed itself; what it points to stays.
bool FileManager::removeItemAtPath(const std::string& path, ErrorPtr* error)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return fail(error, errno, path, true);
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec)
        return fail(error, errnoOf(ec), path, true);
    return true;
}

// A missing item is the wanted state already, so it is passed over without a log line.
void FileManager::removeItemOrLog(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return;
    ErrorPtr error;
    if (!removeItemAtPath(path, &error))
        logWarning("Could not remove " + path + ": " + (error ? error->localizedDescription() : std::string()));
}

bool FileManager::copyItemAtPath(const std::string& from, const std::string& to, ErrorPtr* error)
{
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0)
        return fail(error, errno, from, false);
    // The target must be free. lstat() also sees a link that points to nothing, which would
    // otherwise look like a free name.
    if (::lstat(to.c_str(), &st) == 0)
        return fail(error, EEXIST, to, true);
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove_all(to, ignored); // leave nothing half-copied
        return fail(error, errnoOf(ec), to, true);
    }
    return true;
}

// Renames where it can, and across file systems copies and then removes the source. A regular file
// is completed beside `to` first, so no partial file appears under that name; folders and links go
// through copyItemAtPath(). If removing the source fails, the result is false and the copy stays
// at `to`.
bool FileManager::moveItemAtPath(const std::string& from, const std::string& to, ErrorPtr* error)
{
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0)
        return fail(error, errno, from, false);
    // rename() would replace an existing file without complaint, so the target is checked first.
    if (::lstat(to.c_str(), &st) == 0)
        return fail(error, EEXIST, to, true);
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno != EXDEV)
        return fail(error, errno, to, true);
    // `st` was last passed to the check of `to`, so the source's type and mode are read again.
    if (::lstat(from.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        int e = 0;
        std::string tmp = copyFileBeside(from, to, st.st_mode & 07777, e);
        if (tmp.empty())
            return fail(error, e, to, true);
        // A hard link puts the whole file in place and, unlike rename, never replaces one that
        // appeared at `to` meanwhile.
        if (::link(tmp.c_str(), to.c_str()) != 0) {
            e = errno;
            ::unlink(tmp.c_str());
            return fail(error, e, to, true);
        }
        ::unlink(tmp.c_str());
        return removeItemAtPath(from, error);
    }
    if (!copyItemAtPath(from, to, error))
        return false;
    return removeItemAtPath(from, error);
}

namespace {

// Swaps two folders in one step where the file system can; elsewhere moves the original aside, puts the
// new one in place and moves the original back when that fails. `aside` ends up holding the old folder.
int exchangeFolders(const std::string& folder, const std::string& original, std::string& aside)
{
    // After the exchange the path `folder` holds the old tree, which is why it is returned as
    // `aside`.
    if (::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, original.c_str(), RENAME_EXCHANGE) == 0) {
        aside = folder;
        return 0;
    }
    // These three mean that the exchange is not supported here, and the steps below stand in for
    // it. Other errors go back to the caller, among them EXDEV, which replaceFolderAtPath()
    // answers by copying first.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    const std::string tmpl = temporaries::uniqueBeside(original);
    if (::rename(original.c_str(), tmpl.c_str()) != 0)
        return errno;
    if (::rename(folder.c_str(), original.c_str()) != 0) {
        // Saved before the original is moved back, since that rename may change errno.
        int e = errno;
        ::rename(tmpl.c_str(), original.c_str());
        return e;
    }
    aside = tmpl;
    return 0;
}

// Copies the folder tree `from` into a new folder beside `target` with `from`'s permissions and flushes
// it. Returns the new folder's path, or empty with `e` set.
std::string copyFolderBeside(const std::string& from, const std::string& target, mode_t mode, int& e)
{
    temporaries::removeStaleBeside(target);
    const std::string tmp = temporaries::uniqueBeside(target);
    if (::mkdir(tmp.c_str(), 0700) != 0) {
        e = errno;
        return {};
    }
    std::error_code ec;
    fs::copy(from, tmp, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    // The final mode comes after the copy: with a mode such as 0555 set first, the owner could not
    // create entries in the folder.
    if (!ec && ::chmod(tmp.c_str(), mode) != 0)
        ec = std::error_code(errno, std::generic_category());
    if (!ec) {
        // syncfs() flushes the whole file system that holds the folder, which covers each file of
        // the tree in one call.
        int fd = ::open(tmp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || ::syncfs(fd) != 0)
            ec = std::error_code(errno, std::generic_category());
        if (fd >= 0)
            ::close(fd);
    }
    if (ec) {
        e = errnoOf(ec);
        std::error_code ignored;
        fs::remove_all(tmp, ignored);
        return {};
    }
    return tmp;
}

} // namespace

// Puts newItem in the place of originalItem and consumes it. Both must exist, and both must be
// folders or neither. A file is swapped by one rename, so readers see the old content or the new;
// across file systems a flushed copy beside the original is renamed instead. Folders go to
// replaceFolderAtPath(), because rename() cannot replace a folder that has content.
bool FileManager::replaceItemAtPath(const std::string& originalItem, const std::string& newItem, ErrorPtr* error)
{
    struct stat original, replacement;
    if (::lstat(newItem.c_str(), &replacement) != 0)
        return fail(error, errno, newItem, false);
    if (::lstat(originalItem.c_str(), &original) != 0)
        return fail(error, errno, originalItem, true);
    if (S_ISDIR(original.st_mode) != S_ISDIR(replacement.st_mode))
        return fail(error, S_ISDIR(original.st_mode) ? EISDIR : ENOTDIR, originalItem, true);
    if (S_ISDIR(original.st_mode))
        return replaceFolderAtPath(originalItem, newItem, replacement.st_mode & 07777, error);
    if (::rename(newItem.c_str(), originalItem.c_str()) == 0)
        return true;
    if (errno != EXDEV)
        return fail(error, errno, originalItem, true);
    int e = 0;
    std::string tmp = copyFileBeside(newItem, originalItem, replacement.st_mode & 07777, e);
    if (tmp.empty())
        return fail(error, e, originalItem, true);
    if (::rename(tmp.c_str(), originalItem.c_str()) != 0) {
        e = errno;
        ::unlink(tmp.c_str());
        return fail(error, e, originalItem, true);
    }
    // The new content is already in place here, so a failure means that newItem was left behind,
    // not that the replacement failed.
    if (::unlink(newItem.c_str()) != 0)
        return fail(error, errno, newItem, true);
    return true;
}

bool FileManager::replaceFolderAtPath(const std::string& originalItem, const std::string& newItem, unsigned mode,
                                      ErrorPtr* error)
{
    // Across file systems the new tree is copied beside the original first, so the swap stays one rename.
    std::string source = newItem;
    // True once `source` is our own copy: it must then be removed if the swap fails, and newItem
    // must be removed after success. Without a copy, the swap itself moved newItem away.
    bool copied = false;
    std::string aside;
    int e = exchangeFolders(source, originalItem, aside);
    if (e == EXDEV) {
        source = copyFolderBeside(newItem, originalItem, mode, e);
        if (source.empty())
            return fail(error, e, originalItem, true);
        copied = true;
        e = exchangeFolders(source, originalItem, aside);
    }
    if (e != 0) {
        if (copied) {
            std::error_code ignored;
            fs::remove_all(source, ignored);
        }
        return fail(error, e, originalItem, true);
    }
    std::error_code ec;
    // From here the new folder is in place. An error now concerns leftovers, the old tree or the
    // copied source, and does not undo the swap.
    fs::remove_all(aside, ec);
    if (!ec && copied)
        fs::remove_all(newItem, ec);
    if (ec)
        return fail(error, errnoOf(ec), aside, true);
    return true;
}

// Reads until the end instead of trusting the reported size, so files that report zero, as those
// under /proc do, come out whole. An empty file gives empty Data, while nullopt means failure.
std::optional<Data> FileManager::contentsAtPath(const std::string& path, ErrorPtr* error) const
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail(error, errno, path, false);
        return std::nullopt;
    }
    struct stat st;
    // Opening a folder for reading succeeds, so it is recognised here and reported as EISDIR.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        fail(error, EISDIR, path, false);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int e = errno;
            ::close(fd);
            fail(error, e, path, false);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(fd);
    return Data(std::move(bytes));
}

namespace {

// Keep the mode of the file being replaced; a new file gets the usual mode under the umask.
mode_t modeReplacing(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        return st.st_mode & 07777;
    // The umask cannot be read without setting it, so it is set to 0 and put straight back. With a
    // umask of 022 a new file gets 0666 & ~022 = 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool FileManager::writeData(const Data& data, const std::string& path, bool atomically, ErrorPtr* error)
{
    return atomically ? writeAtomically(data, path, Outlasting::PowerLoss, error) : writeInPlace(data, path, error);
}

// Writes into the existing file, which keeps its identity and permissions. The old content is cut
// on opening, so a failure midway leaves what was written so far.
bool FileManager::writeInPlace(const Data& data, const std::string& path, ErrorPtr* error)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return fail(error, errno, path, true);
    bool ok = writeAll(fd, data);
    // Taken before close(), which may change errno; it is used when `ok` is false.
    int e = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    return ok || fail(error, e, path, true);
}

// Readers see the old content or the new, never a mixture, as rename() swaps the name in one step.
// With Outlasting::PowerLoss the file is flushed before the rename and its folder after it;
// otherwise both flushes are skipped. If the folder flush fails, the result is false although the
// new content is already at `path`.
bool FileManager::writeAtomically(const Data& data, const std::string& path, Outlasting outlasting, ErrorPtr* error)
{
    const bool flushed = outlasting == Outlasting::PowerLoss;
    // Temporaries a crash left beside this file go first; ours carry the process id for that.
    temporaries::removeStaleBeside(path);
    // The temporary sits in the target's folder because rename() works within one file system. The
    // 4 passed below is the length of ".tmp".
    std::string tmp = temporaries::prefixBeside(path) + "XXXXXX.tmp";
    int fd = ::mkstemps(tmp.data(), 4);
    if (fd < 0)
        return fail(error, errno, path, true);
    // The steps stop at the first failure, so errno belongs to that step. Writing, permissions and
    // flush are done before the rename; otherwise the final name could show an incomplete file.
    bool ok = writeAll(fd, data) && ::fchmod(fd, modeReplacing(path)) == 0 && (!flushed || ::fsync(fd) == 0);
    int e = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return fail(error, e, path, true);
    }
    // The rename itself lasts only once the folder is on disk.
    if (int err = flushed ? temporaries::syncFolderOf(path) : 0)
        return fail(error, err, path, true);
    return true;
}

// Writes several files, each atomically, and returns how many from the front of the list are in
// place and flushed. The list as a whole is not atomic: files before the failing one stay
// replaced. `error` describes the file at the returned index.
std::size_t FileManager::writeEachAtomically(const std::vector<FileBytes>& files, ErrorPtr* error)
{
    struct Temporary {
        std::string path;
        int fd = -1;
    };
    std::vector<Temporary> pending;
    // Discards the temporaries from `first` on, closing those still open. Earlier ones have been
    // renamed, so their temporary names are gone.
    auto dropFrom = [&](std::size_t first) {
        for (std::size_t i = first; i < pending.size(); ++i) {
            if (pending[i].fd >= 0)
                ::close(pending[i].fd);
            ::unlink(pending[i].path.c_str());
        }
    };
    // Every temporary is written and its write-back started before the first flush waits. A path that fails
    // here ends the list: the ones before it are still put in place.
    int failure = 0;
    for (const FileBytes& file : files) {
        const std::string& path = file.path;
        temporaries::removeStaleBeside(path);
        std::string tmp = temporaries::prefixBeside(path) + "XXXXXX.tmp";
        int fd = ::mkstemps(tmp.data(), 4);
        if (fd < 0) {
            failure = errno;
            break;
        }
        if (!writeAll(fd, *file.data) || ::fchmod(fd, modeReplacing(path)) != 0) {
            failure = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            break;
        }
        (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); // a head start only; the flush below waits
        // pending[i] belongs to files[i]: entries are added in order and the loop ends at the
        // first failure, so no index is skipped.
        pending.push_back({tmp, fd});
    }
    std::size_t placed = 0;
    for (; placed < pending.size(); ++placed) {
        Temporary& t = pending[placed];
        bool ok = ::fsync(t.fd) == 0;
        int e = errno;
        if (::close(t.fd) != 0 && ok) {
            ok = false;
            e = errno;
        }
        // Marks the descriptor as closed, so dropFrom() does not close a number that may by then
        // belong to another file.
        t.fd = -1;
        if (ok && ::rename(t.path.c_str(), files[placed].path.c_str()) != 0) {
            ok = false;
            e = errno;
        }
        if (!ok) {
            dropFrom(placed);
            failure = e;
            break;
        }
    }
    // The renames last once their folders are on disk; a folder shared by several files is flushed once.
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < placed; ++i) {
        std::string folder = fs::path(files[i].path).parent_path().string();
        if (std::find(folders.begin(), folders.end(), folder) != folders.end())
            continue;
        folders.push_back(std::move(folder));
        if (int err = temporaries::syncFolderOf(files[i].path)) {
            fail(error, err, files[i].path, true);
            // Files from this one on have been renamed, but their folder is not known to be on
            // disk, so they are not counted.
            return i;
        }
    }
    // `failure` belongs to the file at `placed`. If the third of five temporaries cannot be made,
    // two are pending, both are placed, and the error names files[2] with a result of 2.
    if (placed < files.size())
        fail(error, failure, files[placed].path, true);
    return placed;
}

bool FileManager::writeString(std::string_view text, const std::string& path, bool atomically, ErrorPtr* error)
{
    return writeData(Data::fromString(text), path, atomically, error);
}

bool FileManager::writeString(std::string_view text, const std::string& path, Outlasting outlasting, ErrorPtr* error)
{
    return writeAtomically(Data::fromString(text), path, outlasting, error);
}

// Names without their folder, sorted because the file system gives them in no fixed order. "." and
// ".." are left out by the iterator, while hidden names are included.
std::optional<std::vector<std::string>> FileManager::contentsOfDirectoryAtPath(const std::string& path,
                                                                               ErrorPtr* error) const
{
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) {
        fail(error, errnoOf(ec), path, false);
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const auto& entry : it)
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Describes the item itself: for a link it gives the link's own type, size and date, not those of
// its target.
std::optional<FileAttributes> FileManager::attributesOfItemAtPath(const std::string& path, ErrorPtr* error) const
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        fail(error, errno, path, false);
        return std::nullopt;
    }
    FileAttributes a;
    a.type = S_ISREG(st.st_mode)   ? FileAttributes::Type::Regular
             : S_ISDIR(st.st_mode) ? FileAttributes::Type::Directory
             : S_ISLNK(st.st_mode) ? FileAttributes::Type::SymbolicLink
                                   : FileAttributes::Type::Other;
    a.size = std::uint64_t(st.st_size);
    a.modificationDate = Date::dateWithTimeIntervalSince1970(double(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9);
    a.posixPermissions = st.st_mode & 07777;
    // Immutable here means that nobody has a write bit: 0444 counts, 0644 does not. setImmutable()
    // works on the same bits.
    a.immutable = (st.st_mode & 0222) == 0;
    return a;
}

bool FileManager::setModificationDate(const std::string& path, Date date, ErrorPtr* error)
{
    double t = date.timeIntervalSince1970();
    // Rounding down keeps the nanoseconds positive for dates before 1970: -1.25 becomes -2 seconds
    // and 750000000 nanoseconds, where cutting toward zero would give a negative part.
    double whole = std::floor(t);
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time as it is.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(whole);
    times[1].tv_nsec = long((t - whole) * 1e9);
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        return fail(error, errno, path, true);
    return true;
}

bool FileManager::setImmutable(const std::string& path, bool immutable, ErrorPtr* error)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return fail(error, errno, path, true);
    mode_t mode = st.st_mode & 07777;
    // Locking clears the write bits of owner, group and others; unlocking gives one back to the
    // owner alone. So 0664 becomes 0444 and then 0644.
    mode = immutable ? (mode & ~mode_t(0222)) : (mode | 0200);
    return setPosixPermissions(path, mode, error);
}

bool FileManager::setPosixPermissions(const std::string& path, unsigned mode, ErrorPtr* error)
{
    if (::chmod(path.c_str(), mode_t(mode)) != 0)
        return fail(error, errno, path, true);
    return true;
}

namespace path {

namespace {
// The platform fixes slashes after every path edit: runs of "/" become one and a trailing "/" goes,
// except for the root itself.
std::string fixingSlashes(std::string_view p)
{
    // Most paths have nothing to fix: copied whole rather than a character at a time.
    if (p.find("//") == std::string_view::npos && !(p.size() > 1 && p.back() == '/'))
        return std::string(p);
    // Copies the text, dropping a slash that follows another, then a final one unless it is the
    // whole path: "a//b/" becomes "a/b" and "//" becomes "/".
    std::string out;
    out.reserve(p.size());
    for (char c : p) {
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out += c;
    }
    if (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}
} // namespace

// Joins with exactly one slash between the parts: "a" with "b", "a/" with "b" and "a" with "/b"
// all give "a/b". An empty side adds no slash, so an empty base does not turn a relative component
// into an absolute path.
std::string appendingComponent(std::string_view base, std::string_view component)
{
    if (component.empty())
        return fixingSlashes(base);
    if (base.empty())
        return fixingSlashes(component);
    // Slashes in a row become one, so a join beside a slash already there adds none.
    std::string joined;
    joined.reserve(base.size() + 1 + component.size());
    joined += base;
    if (base.back() != '/' && component.front() != '/')
        joined += '/';
    joined += component;
    return fixingSlashes(joined);
}

// A trailing slash is ignored: "/a/b/" gives "b". The root gives "/" and an empty path stays
// empty.
std::string lastComponent(std::string_view p)
{
    std::string fixed = fixingSlashes(p);
    if (fixed == "/")
        return fixed;
    auto slash = fixed.rfind('/');
    return slash == std::string::npos ? fixed : fixed.substr(slash + 1);
}

// "/a/b" gives "/a", "/a" gives "/", and a bare name such as "a" gives an empty string. The root
// is its own parent.
std::string deletingLastComponent(std::string_view p)
{
    std::string fixed = fixingSlashes(p);
    auto slash = fixed.rfind('/');
    if (slash == std::string::npos)
        return {};
    if (slash == 0)
        return "/";
    return fixed.substr(0, slash);
}

namespace {
// No empty, "." or ".." part and no trailing "/": such a path is its own standard form.
bool isStandard(std::string_view p)
{
    if (p.empty())
        return false;
    if (p == "/")
        return true;
    // Starts after the leading slash, or the empty text before it would count as an empty part.
    std::size_t at = p.front() == '/' ? 1 : 0;
    while (true) {
        std::size_t slash = p.find('/', at);
        std::string_view part = p.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        at = slash + 1;
    }
}
} // namespace

// Resolves ".", ".." and repeated slashes on the text alone, without asking the disk about links.
// "/a/./b/../c//" gives "/a/c", "../x" stays as it is, and "a/.." gives ".". An empty path stays
// empty.
std::string standardizing(std::string_view p)
{
    if (isStandard(p))
        return std::string(p);
    bool absolute = !p.empty() && p.front() == '/';
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    while (at <= p.size()) {
        std::size_t slash = p.find('/', at);
        std::string_view part = p.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at);
        if (part.empty() || part == ".") {
            // nothing: duplicate separators and "." add nothing
        } else if (part == "..") {
            // Lexically, above the root is the root; a relative path keeps the ".." it cannot resolve.
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else {
            parts.push_back(part);
        }
        if (slash == std::string_view::npos)
            break;
        at = slash + 1;
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += '/';
        out += parts[i];
    }
    if (out.empty() && !p.empty())
        return absolute ? "/" : ".";
    return out;
}

namespace {
// Removes trailing slashes but leaves the root. Unlike fixingSlashes() it keeps double slashes
// inside the path and returns a view into the caller's text.
std::string_view trimmed(std::string_view p)
{
    while (p.size() > 1 && p.back() == '/')
        p.remove_suffix(1);
    return p;
}
} // namespace

// The text after the last dot of the last component: "a.tar.gz" gives "gz". A name whose one dot
// comes first, such as ".profile", has no extension, and neither does "name.".
std::string extension(std::string_view p)
{
    std::string last = lastComponent(p);
    auto dot = last.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : last.substr(dot + 1);
}

std::string deletingExtension(std::string_view p)
{
    std::string ext = extension(p);
    // Trailing slashes go first so that the extension is at the very end and can be cut by length:
    // "a/b.png/" becomes "a/b.png", and removing 3 + 1 characters leaves "a/b".
    std::string out(trimmed(p));
    return ext.empty() ? out : out.substr(0, out.size() - ext.size() - 1);
}

// `ext` is given without its dot, which is added here: "a/b/" with "png" gives "a/b.png".
std::string appendingExtension(std::string_view p, std::string_view ext)
{
    std::string out(trimmed(p));
    return ext.empty() ? out : out + "." + std::string(ext);
}

// Expands "~" alone or before a slash. The form "~name" is returned unchanged.
std::string expandingTilde(std::string_view p)
{
    if (p == "~")
        return homeDirectory();
    if (p.substr(0, 2) == "~/")
        return appendingComponent(homeDirectory(), p.substr(2));
    return std::string(p);
}

} // namespace path

} // namespace ns
