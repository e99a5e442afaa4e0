#pragma once

#include "model/assets/VoruzaAsset.h"
#include "model/assets/VoruzaAssetLibraryItem.h"
#include "model/assets/photo/VoruzaPhotoAsset.h"
#include "ui/assets/VoruzaAssetBrowserContracts.h"

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <variant>
#include <vector>

class VoruzaAssetViewAdapter;

// The one-up viewer's items held in a plain list, each shown through a new adapter whenever one is asked for.
// The base shows cloud files; each subclass shows its own kind of item. There are no further pages.
class VoruzaCommonAssetViewArrayDataSource : public VoruzaAssetBrowserViewDataSource {
public:
    // One item of whatever kind the source shows.
    using Item = std::variant<std::shared_ptr<VoruzaAsset>, std::shared_ptr<VoruzaAssetLibraryItem>,
                              std::shared_ptr<VoruzaPhotoAsset>>;
    using Items = std::vector<Item>;
    static constexpr std::size_t kNotFound = std::numeric_limits<std::size_t>::max();

    ~VoruzaCommonAssetViewArrayDataSource() override = default;

    const Items& arraySource() const { return arraySource_; }
    void setArraySource(Items items) { arraySource_ = std::move(items); }
    // Kept with the list for the viewer; the list itself is never filtered.
    std::shared_ptr<VoruzaAssetMIMETypeFilter> mimeTypeFilter() override { return mimeTypeFilter_; }
    void setMimeTypeFilter(std::shared_ptr<VoruzaAssetMIMETypeFilter> filter) override
    {
        mimeTypeFilter_ = std::move(filter);
    }

    std::size_t numberOfAssetsInAssetBrowserView() override { return arraySource_.size(); }
    // A file adapter of the file at that index; none past the end or for an item that is no file.
    std::shared_ptr<VoruzaAssetViewAdapter> assetAdapterForItemAtIndex(std::size_t index) override;
    bool loadNextPage() override { return false; }
    // The item's first place in the list, kNotFound when it is not there.
    [[nodiscard]] std::size_t indexOfAssetFile(const Item& item) const;

protected:
    // The item of that kind at the index; none past the end or for an item of another kind.
    template <class T> std::shared_ptr<T> itemAt(std::size_t index) const
    {
        if (index >= arraySource_.size())
            return nullptr;
        const auto* item = std::get_if<std::shared_ptr<T>>(&arraySource_[index]);
        return item ? *item : nullptr;
    }

private:
    Items arraySource_;
    std::shared_ptr<VoruzaAssetMIMETypeFilter> mimeTypeFilter_;
};

// The elements of a design library, in the element grid's order, each shown through a library item adapter.
class VoruzaAssetBrowserDesignLibraryDataSource : public VoruzaCommonAssetViewArrayDataSource {
public:
    std::shared_ptr<VoruzaAssetViewAdapter> assetAdapterForItemAtIndex(std::size_t index) override;
    // The element at the index; none past the end.
    std::shared_ptr<VoruzaAssetLibraryItem> elementAtIndex(std::size_t index) const
    {
        return itemAt<VoruzaAssetLibraryItem>(index);
    }
};

// Photos of the photo service, each shown through a photo adapter. The count is the album's, which runs past the
// photos loaded while further pages are due: a page past them asks the grid for its next page and waits for its
// photo.
class VoruzaPhotoAssetBrowserViewDataSource
    : public VoruzaCommonAssetViewArrayDataSource,
      public std::enable_shared_from_this<VoruzaPhotoAssetBrowserViewDataSource> {
public:
    class PendingPhoto;
    unsigned long totalCount() const { return totalCount_; }
    void setTotalCount(unsigned long count) { totalCount_ = count; }
    std::size_t numberOfAssetsInAssetBrowserView() override { return totalCount_; }
    // Past the loaded photos and within the count, an adapter whose photo comes with a later page.
    std::shared_ptr<VoruzaAssetViewAdapter> assetAdapterForItemAtIndex(std::size_t index) override;
    // What asks the grid for its next page (whether one was asked for); nothing is asked without it.
    void setNextPageLoader(std::function<bool()> loader) { nextPageLoader_ = std::move(loader); }
    bool loadNextPage() override { return nextPageLoader_ && nextPageLoader_(); }
    // The grid's photos and count now: waiting pages whose photo came show it, those past the count show none.
    void photosDidChange(Items photos, unsigned long totalCount);
    // Whether a page past the loaded photos waits to show its photo.
    [[nodiscard]] bool hasWaitingPages() const;

private:
    unsigned long totalCount_ = 0;
    std::function<bool()> nextPageLoader_;
    std::vector<std::weak_ptr<PendingPhoto>> pending_;
};
