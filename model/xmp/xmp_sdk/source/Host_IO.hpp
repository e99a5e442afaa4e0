#pragma once

// The POSIX file and folder calls of the file framework; failures become XMP_Error with fixed ids.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

#include <dirent.h>

#include <string>

namespace Host_IO {

using FileRef = int;
constexpr FileRef noFileRef = -1;
using FolderRef = DIR*;
constexpr FolderRef noFolderRef = nullptr;

enum FileMode { kFMode_DoesNotExist = 0, kFMode_IsFile = 1, kFMode_IsFolder = 2, kFMode_IsOther = 3 };

bool Exists(const char* filePath);
bool Writable(const char* path, bool checkCreationPermission = false);
FileMode GetFileMode(const char* path);
FileMode GetChildMode(const char* parentPath, const char* childName);

bool Create(const char* filePath);
bool GetModifyDate(const char* filePath, XMP_DateTime* modifyDate);
// The path followed by "._nn_", the first free nn from 00 to 99; empty when all are taken.
std::string DerivedPath(const char* path);
// Removes the stale temps of the path first (below), so a killed update's copy never outlives the next one. The temp
// takes the first free derived path; with all hundred taken by what it may not remove (live updates' temps, folders,
// links), a unique one beside the file, "<path>._XXXXXX_".
std::string CreateTemp(const char* sourcePath);
// An update holds its temp locked (an exclusive lock on the open file) from its creation until it is renamed or
// removed: a temp of the path's naming (either form) that nobody holds is what a killed update left, and goes.
void RemoveStaleTemps(const char* sourcePath);
// Takes the temp's lock on the open file; false when another holds it or the name no longer names this file.
[[nodiscard]] bool LockTemp(FileRef file, const char* tempPath);

FileRef Open(const char* filePath, bool readOnly);
void Close(FileRef file);
// Gives B the mode (and owner, where allowed) of A, syncs it, exchanges the two names in one step and
// syncs the folder, so A is never missing and never half-written. Where the file system cannot
// exchange, or where A does not exist yet, B is renamed over A and B's name is left free.
void SwapData(const char* pathA, const char* pathB);
void Rename(const char* oldPath, const char* newPath);
void Delete(const char* filePath);

XMP_Int64 Seek(FileRef file, XMP_Int64 offset, SeekMode mode);
XMP_Uns32 Read(FileRef file, void* buffer, XMP_Uns32 count);
void Write(FileRef file, const void* buffer, XMP_Uns32 count);
XMP_Int64 Length(FileRef file);
void SetEOF(FileRef file, XMP_Int64 length);

FolderRef OpenFolder(const char* folderPath);
void CloseFolder(FolderRef folder);
// Skips every name that starts with ".".
bool GetNextChild(FolderRef folder, std::string* childName);

std::string GetCasePreservedName(const std::string& path);

class AutoFolder {
public:
    AutoFolder() = default;
    ~AutoFolder();
    AutoFolder(const AutoFolder&) = delete;
    AutoFolder& operator=(const AutoFolder&) = delete;
    void Close();

    FolderRef folder = noFolderRef;
};

} // namespace Host_IO
