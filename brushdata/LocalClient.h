#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace brushdata {

class ResolverCache;

inline constexpr const char* kLocalStoreGroup = "BC269A01-674D-47BD-870C-D052A5FE53FE";
inline constexpr const char* kDesignLibraryGroup = "12A8B87A-DCB1-4990-8BD1-AEC4899FC973";
inline constexpr const char* kDocumentGroup = "34FDD05A-A5C8-4F61-8B93-A0B1BF2166E4";

// Deletes a folder with everything in it, or a file. A symbolic link is removed itself, never followed.
void RemoveRecursive(const std::string& path);

// The brushes on disk: one folder per brush under "<dataDirectory>/Brushes", moved in and out of the
// resolver cache, and ".brush" archives. Its lock is always taken before the cache's.
class LocalClient {
public:
    // Archive entries larger than this are not taken in.
    static constexpr std::uint64_t kMaxEntryBytes = 64ull << 20;
    // An archive is refused whole past these: a brush is its preset and four assets of two files each, the
    // largest we ship under 10 KB, so both leave room for any real brush and none for a disk filler.
    static constexpr std::size_t kMaxArchiveEntries = 64;
    static constexpr std::uint64_t kMaxArchiveBytes = 64ull << 20;

    LocalClient(ResolverCache* resolverCache, bool smallTextureBudget);
    virtual ~LocalClient();
    LocalClient(const LocalClient&) = delete;
    LocalClient& operator=(const LocalClient&) = delete;

    std::string dataDirectory() const;
    void setDataDirectory(std::string directory);

    void LoadAll();
    std::string LoadMetaDataFromPath(std::string folder, bool deferRefresh);
    void LoadTextureMetaData(std::string folder, std::string guid, bool deferRefresh);
    void LoadImagesByGUID(std::string guid);
    void SaveBrushDefinition(std::string guid);
    void RemoveBrushByGUID(std::string guid);
    void RemoveAll();
    // The archive's path, or empty when none could be had; an empty path asks for the place beside the
    // brush's folder.
    std::string ArchiveBrush(std::string guid, std::string archivePath);
    std::string LoadMetaDataFromArchive(std::string archivePath, bool& alreadyPresent, bool deferRefresh);
    std::string FullPathToGUID(std::string guid);

private:
    std::string brushesFolder() const { return dataDirectory_ + "/Brushes"; }
    std::string folderFor(const std::string& guid) const;
    [[nodiscard]] bool writeArchive(const std::string& guid, const std::string& path);

    mutable std::recursive_mutex mutex_;
    std::string dataDirectory_;
    std::map<std::string, std::string> folderByGUID_;
    ResolverCache* resolverCache_;
    bool smallTextureBudget_;
};

} // namespace brushdata
