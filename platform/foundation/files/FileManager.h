#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/dates/Date.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

// The folders the platform documents for an application's user domain.
enum class SearchPathDirectory { Document, Library, Caches };

struct FileAttributes {
    enum class Type { Regular, Directory, SymbolicLink, Other };
    Type type = Type::Other;
    std::uint64_t size = 0;
    Date modificationDate;
    unsigned posixPermissions = 0;
    // The platform's user-immutable flag, which is kept in the write permission bits here.
    bool immutable = false;
};

// Files and folders (NSFileManager). The only place that knows the application's folder roots:
// Documents and Library under $XDG_DATA_HOME/pelloc, Caches at $XDG_CACHE_HOME/pelloc, and a private
// (0700) temporary folder under the system temporary folder.
namespace testing {
struct FileRoots;
} // namespace testing

class FileManager {
public:
    static std::shared_ptr<FileManager> defaultManager();

    // The folder, made on first use; empty only when it cannot be made.
    std::string documentsDirectory() const { return directory(SearchPathDirectory::Document); }
    std::string libraryDirectory() const { return directory(SearchPathDirectory::Library); }
    std::string cachesDirectory() const { return directory(SearchPathDirectory::Caches); }
    std::string directory(SearchPathDirectory which) const;
    // NSSearchPathForDirectoriesInDomains for the user domain: the one path of that kind.
    std::vector<std::string> searchPathForDirectory(SearchPathDirectory which) const;
    // The user's pictures folder, the desktop's photo library: XDG_PICTURES_DIR of
    // $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config), else ~/Pictures. Never made here; under test roots
    // the configuration is dir/config and the home dir/home.
    std::string picturesDirectory() const;
    // The private temporary folder (NSTemporaryDirectory), mode 0700, owned by this user.
    std::string temporaryDirectory() const;
    // The container folder the applications of a group share: "Application Groups/<group>" under the Library
    // root, mode 0700, made on first use. Empty when the group is no single folder name ("", ".", "..", a
    // "/") or the folder cannot be made.
    std::string containerURLForSecurityApplicationGroupIdentifier(const std::string& groupIdentifier) const;

    // A new empty file (mode 0600) in the temporary folder named <prefix><random>, then a full stop and
    // `extension` when one is given. Empty string (and `error`) on failure.
    std::string makeTemporaryFile(std::string_view prefix, std::string_view extension, ErrorPtr* error = nullptr);

    bool fileExistsAtPath(const std::string& path, bool* isDirectory = nullptr) const;
    bool isWritableFileAtPath(const std::string& path) const;

    [[nodiscard]] bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories,
                                             ErrorPtr* error = nullptr);
    // Removes a file, link or whole folder tree (links are removed, never followed).
    [[nodiscard]] bool removeItemAtPath(const std::string& path, ErrorPtr* error = nullptr);
    // For clean-up whose failure must not stop the caller: removes the item when it is there and logs a
    // warning naming the path when that fails, so nothing left behind goes unnoticed.
    void removeItemOrLog(const std::string& path);
    // Copies a file or folder tree; fails when `to` exists.
    [[nodiscard]] bool copyItemAtPath(const std::string& from, const std::string& to, ErrorPtr* error = nullptr);
    // Renames; across file systems copies then removes the source (a file is copied beside `to` and
    // renamed into place, so `to` never shows half a file). Fails when `to` exists.
    [[nodiscard]] bool moveItemAtPath(const std::string& from, const std::string& to, ErrorPtr* error = nullptr);
    // Puts the item `newItem` in place of the existing item `originalItem` of the same kind, file or
    // folder, in one step of the file system (replaceItemAtURL:withItemAtURL:); `newItem` is gone afterwards
    // and keeps its own permissions. Across file systems the new item is copied beside the original, flushed
    // and renamed over it, so the original is either whole and old or whole and new. A folder replaces a
    // folder by exchange, and the old tree is removed afterwards; a file and a folder never replace each
    // other.
    [[nodiscard]] bool replaceItemAtPath(const std::string& originalItem, const std::string& newItem,
                                         ErrorPtr* error = nullptr);

    std::optional<Data> contentsAtPath(const std::string& path, ErrorPtr* error = nullptr) const;
    // Atomic writes go to a temporary file beside the target, are flushed, then renamed over it.
    [[nodiscard]] bool writeData(const Data& data, const std::string& path, bool atomically = true,
                                 ErrorPtr* error = nullptr);
    [[nodiscard]] bool writeString(std::string_view text, const std::string& path, bool atomically = true,
                                   ErrorPtr* error = nullptr);
    // What an atomic write outlasts. `PowerLoss` flushes the file and its folder (as the writes above do);
    // `ProcessEnd` only renames the temporary over the target, so an ended process leaves the old or the new
    // file, for files whose loss in a power cut costs repeated work and nothing else.
    enum class Outlasting { PowerLoss, ProcessEnd };
    [[nodiscard]] bool writeString(std::string_view text, const std::string& path, Outlasting outlasting,
                                   ErrorPtr* error = nullptr);
    // Files written atomically as one step that outlasts a power loss: the temporaries are flushed together
    // (one wait on the disk rather than one per file), renamed over their paths in the given order, then each
    // folder is flushed once. Stops at the first failure, with its error; answers how many files, from the
    // first, hold their new bytes.
    struct FileBytes {
        const Data* data; // not owned: the caller keeps it until the write returns
        std::string path;
    };
    [[nodiscard]] std::size_t writeEachAtomically(const std::vector<FileBytes>& files, ErrorPtr* error = nullptr);

    // Names in the folder (no "." or ".."), sorted.
    std::optional<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string& path,
                                                                      ErrorPtr* error = nullptr) const;

    // Attributes of the item itself (a link is not followed).
    std::optional<FileAttributes> attributesOfItemAtPath(const std::string& path, ErrorPtr* error = nullptr) const;
    [[nodiscard]] bool setModificationDate(const std::string& path, Date date, ErrorPtr* error = nullptr);
    // Immutable clears every write bit; mutable gives the owner write permission back.
    [[nodiscard]] bool setImmutable(const std::string& path, bool immutable, ErrorPtr* error = nullptr);
    [[nodiscard]] bool setPosixPermissions(const std::string& path, unsigned mode, ErrorPtr* error = nullptr);

private:
    friend struct testing::FileRoots;
    // Points every root into `dir` (dir/data, dir/cache, dir/tmp); an empty string restores the defaults.
    static void useRoots(const std::string& dir);

    [[nodiscard]] bool replaceFolderAtPath(const std::string& originalItem, const std::string& newItem, unsigned mode,
                                           ErrorPtr* error);
    [[nodiscard]] bool writeInPlace(const Data& data, const std::string& path, ErrorPtr* error);
    [[nodiscard]] bool writeAtomically(const Data& data, const std::string& path, Outlasting outlasting,
                                       ErrorPtr* error);
};

// Path helpers in the platform's manner (NSString path methods). Results have their slashes fixed as the
// platform does: runs of "/" become one, and a trailing "/" goes (except for "/" itself).
namespace path {
// Exactly one "/" between the parts: "/" and "a" give "/a", "/a/" and "/b/c/" give "/a/b/c".
std::string appendingComponent(std::string_view base, std::string_view component);
std::string lastComponent(std::string_view path);
std::string deletingLastComponent(std::string_view path);
std::string extension(std::string_view path);
std::string deletingExtension(std::string_view path);
std::string appendingExtension(std::string_view path, std::string_view ext);
// Lexical standardising: "." and duplicate separators go, ".." takes the component before it away (never
// above the root of an absolute path; a relative path keeps the ".." it cannot resolve). No link is read.
std::string standardizing(std::string_view path);
// "~" and "~/..." become the home folder.
std::string expandingTilde(std::string_view path);
} // namespace path

} // namespace ns
