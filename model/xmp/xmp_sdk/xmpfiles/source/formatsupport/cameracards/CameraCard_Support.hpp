#pragma once

// What the camera card handlers share: the sidecar read at open, the latest date of a clip's files, the
// digest text, and whole text files replaced through synced temps beside them.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

#include <memory>
#include <string>
#include <vector>

class XMPFileHandler;
class XMPFiles;
class XMPFiles_IO;

namespace CameraCard_Support {

bool IsFile(const std::string& path);
bool IsFolder(const std::string& path);
bool ChildIsFile(const std::string& folder, const char* child);
bool ChildIsFolder(const std::string& folder, const char* child);
std::string UpperASCII(std::string text);

// The entries of a folder in listing order; one that can't be listed has none.
std::vector<std::string> FolderEntries(const std::string& folder);

// Leaves the logical clip path in the file object's scratch block for the handler's constructor; error 15
// with the message when there is no memory for it.
void StoreClipInfo(XMPFiles* parent, const std::string& logicalPath, XMP_StringPtr noMemoryMessage);
// What names the clip of a file inside a card: the file's leaf less its extension, with the root two folders
// above the file, or the file's folder, with the root two folders above that.
enum class ClipNamedBy { Leaf, Folder };
// The logical clip path of a file inside a card, for a handler made without the check. A path that doesn't
// exist is taken as the logical path itself.
std::string ClipPathOfFile(const std::string& filePath, ClipNamedBy namedBy);
// Takes the logical clip path back and frees the block.
std::string TakeClipInfo(XMPFiles* parent);

// A sidecar at or below this many bytes is read; a longer one is refused.
inline constexpr XMP_Int64 kMaxSidecarBytes = 104857600;

struct SidecarMessages {
    const char* clientManagedIO; // "<format> cannot be used with client-managed I/O"
    const char* openFailure;     // "<format> XMP file open failure"
    const char* tooLarge;        // "<format> XMP is outrageously large"
};

// Refuses client-managed I/O; when the sidecar exists, opens it as the file object's stream (writable when
// the file was opened for update) and reads it whole into the handler's packet.
void CacheSidecar(XMPFileHandler& handler, const std::string& sidecarPath, const SidecarMessages& messages);

// The latest modification date among the paths that exist; false when none does. The date may be null.
bool LatestModifyDate(const std::vector<std::string>& paths, XMP_DateTime* modDate);

// Appends up to the first limit bytes of the file; false when it can't be opened. A failed read throws.
bool ReadHead(const std::string& path, XMP_Uns32 limit, std::string* out);

// The bytes as upper-case hexadecimal digits, high nibble first.
std::string UpperHex(const unsigned char* bytes, size_t count);

// The MD5 of the text as 32 upper-case hexadecimal digits.
std::string MD5Hex(const std::string& text);

// Replaces whole text files so that none is ever half-written: each text goes into a temp beside its file,
// and only when every temp is written are they synced and renamed over their files, in the order staged. A
// batch destroyed before Commit leaves every file as it was and removes its temps.
class TextFileBatch {
public:
    TextFileBatch(); // out of line, as the temps' streams are complete only there
    ~TextFileBatch();
    TextFileBatch(const TextFileBatch&) = delete;
    TextFileBatch& operator=(const TextFileBatch&) = delete;

    // Writes the temp now; a failed write (a full disk) throws and leaves no temp of this file. A file that
    // exists but may not be written is refused with error 11 and the message.
    void Stage(const std::string& path, const std::string& text, XMP_StringPtr refusedMessage);
    void Commit();

private:
    struct Staged {
        std::string path;
        std::string tempPath;
        std::unique_ptr<XMPFiles_IO> temp; // open until renamed: its lock marks it as a live update's
    };
    void RemoveTemps() noexcept;

    std::vector<Staged> staged;
};

} // namespace CameraCard_Support
