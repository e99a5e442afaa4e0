#pragma once

#include "kit/assets/TWKAsset.h"

#include <cstdint>
#include <limits>
#include <vector>

// An ordered list of child assets, kept by GUID in its manifest; its cache row holds the members as a set.
// Every change is saved at once, and undone in memory when the save fails.
class TWKCollectionAsset : public TWKAsset {
public:
    static constexpr std::int64_t kNotFound = std::numeric_limits<std::int64_t>::max();

    static std::shared_ptr<TWKCollectionAsset> initWithMimetype(const std::optional<std::string>& mimetype,
                                                                const std::optional<std::string>& guid,
                                                                const std::optional<ns::Date>& creationDate,
                                                                const std::weak_ptr<TWKAssetContext>& context);
    // Reads the manifest; a read error leaves the collection empty.
    static std::shared_ptr<TWKCollectionAsset> initFromManifestWithGuid(const std::string& guid,
                                                                        const std::weak_ptr<TWKAssetContext>& context);

    long assetType() const override { return 0; }
    bool isRoot() const;
    std::int64_t assetCount() const { return std::int64_t(assets_.size()); }
    const std::vector<std::string>& assets() const { return assets_; }
    // Raises a range exception past the end.
    std::shared_ptr<TWKAsset> assetAtIndex(std::int64_t index) const;
    std::shared_ptr<TWKAsset> assetWithGuid(const std::string& guid) const;
    std::int64_t indexOfAsset(const std::shared_ptr<TWKAsset>& asset) const;

    [[nodiscard]] ns::ErrorPtr addAsset(const std::shared_ptr<TWKAsset>& asset, std::int64_t atIndex);
    [[nodiscard]] ns::ErrorPtr removeAsset(const std::shared_ptr<TWKAsset>& asset);
    [[nodiscard]] ns::ErrorPtr moveAssetAtIndex(std::int64_t from, std::int64_t toIndex);
    [[nodiscard]] ns::ErrorPtr updateGuid(const std::string& oldGuid, const std::string& toGuid);

    bool sortedByCreationDate() const { return sortedByCreationDate_; }
    // Errors are not reported: on failure the list and the flag stay as they were.
    void setSortedByCreationDate(bool sorted);
    std::uint64_t assetsChangedCount() const { return assetsChangedCount_; }
    void setAssetsChangedCount(std::uint64_t count)
    {
        setObservedValue("assetsChangedCount", assetsChangedCount_, count);
    }

    bool isCollectionInParentChain(const std::shared_ptr<TWKCollectionAsset>& collection) const;
    [[nodiscard]] ns::ErrorPtr sortChildAssets();
    std::int64_t indexToInsert(const std::shared_ptr<TWKAsset>& asset) const;

    std::optional<std::string> persistentFilePath() const override;
    [[nodiscard]] ns::ErrorPtr writeManifestToDisk() override;
    [[nodiscard]] ns::ErrorPtr readManifestFromDisk() override;
    std::shared_ptr<ns::ManagedObject> commitToCache() override;
    void deleteAsset() override;

    TWKCollectionAsset(const std::optional<std::string>& mimetype, const std::optional<std::string>& guid,
                       const std::optional<ns::Date>& creationDate, const std::weak_ptr<TWKAssetContext>& context)
        : TWKAsset(mimetype, guid, creationDate, context)
    {
    }

private:
    std::int64_t indexOfGuid(const std::string& guid) const;
    void changed() { setAssetsChangedCount(assetsChangedCount_ + 1); }

    std::vector<std::string> assets_;
    bool sortedByCreationDate_ = false;
    std::uint64_t assetsChangedCount_ = 0;
};
