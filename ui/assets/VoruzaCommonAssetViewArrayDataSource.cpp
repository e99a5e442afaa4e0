/*
 * Builds a new adapter for each request from a list of variant items, and yields none when the
 * index or the item's kind doesn't fit. The photo source also hands out adapters for positions
 * beyond its loaded photos. Such an adapter keeps the viewer's callbacks and asks for the next
 * page, and photosDidChange later settles it with a photo or with an empty completion.
 */
#include "ui/assets/VoruzaCommonAssetViewArrayDataSource.h"

#include "model/assets/VoruzaAssetFile.h"
#include "ui/assets/VoruzaAssetViewAdapters.h"

#include <algorithm>
#include <utility>

std::shared_ptr<VoruzaAssetViewAdapter>
VoruzaCommonAssetViewArrayDataSource::assetAdapterForItemAtIndex(std::size_t index)
{
    // itemAt accepts only items stored as a plain asset, and the cast then drops those that aren't
    // files, so a library element or a photo also ends in null here.
    auto file = std::dynamic_pointer_cast<VoruzaAssetFile>(itemAt<VoruzaAsset>(index));
    if (!file)
        return nullptr;
    auto adapter = std::make_shared<VoruzaAssetFileViewAdapter>();
    adapter->setAsset(std::move(file));
    return adapter;
}

std::size_t VoruzaCommonAssetViewArrayDataSource::indexOfAssetFile(const Item& item) const
{
    // Variants are equal when they hold the same kind and the same pointer, so a second object
    // describing the same file isn't found.
    const auto at = std::find(arraySource_.begin(), arraySource_.end(), item);
    return at == arraySource_.end() ? kNotFound : std::size_t(at - arraySource_.begin());
}

std::shared_ptr<VoruzaAssetViewAdapter>
VoruzaAssetBrowserDesignLibraryDataSource::assetAdapterForItemAtIndex(std::size_t index)
{
    auto element = elementAtIndex(index);
    if (!element)
        return nullptr;
    auto adapter = std::make_shared<VoruzaAssetLibraryItemViewAdapter>();
    adapter->setAsset(std::move(element));
    return adapter;
}

// A page past the loaded photos: it asks for the next page when it is about to show, and shows its photo once the
// page brings it (or nothing, once the album turns out to end before it).
class VoruzaPhotoAssetBrowserViewDataSource::PendingPhoto : public VoruzaAssetPhotoViewAdapter {
public:
    PendingPhoto(std::size_t index, std::weak_ptr<VoruzaPhotoAssetBrowserViewDataSource> source)
        : index_(index), source_(std::move(source))
    {
    }
    std::size_t index() const { return index_; }
    // True only between a load request and its outcome: a page that was created but never asked to
    // load doesn't count.
    bool waiting() const { return !asset() && !ended_ && (completion_ || error_); }
    std::shared_ptr<ui::View> loadAssetIntoView(LoadCompletion completion, LoadError errorBlock) override
    {
        if (asset() || ended_)
            return VoruzaAssetPhotoViewAdapter::loadAssetIntoView(std::move(completion), std::move(errorBlock));
        // The callbacks are stored before the page is requested, so a loader that delivers at once
        // already finds them in arrived().
        completion_ = std::move(completion);
        error_ = std::move(errorBlock);
        if (auto source = source_.lock())
            (void)source->loadNextPage(); // a page already under way brings the photo as well
        return nullptr;
    }
    void arrived(std::shared_ptr<VoruzaPhotoAsset> photo)
    {
        setAsset(std::move(photo));
        // If no load was asked for yet, only the photo is set and a later load takes the ordinary
        // path. The exchange empties both members, so the page stops waiting before the base class
        // runs.
        if (completion_ || error_)
            (void)VoruzaAssetPhotoViewAdapter::loadAssetIntoView(std::exchange(completion_, nullptr),
                                                                 std::exchange(error_, nullptr));
    }
    void ended()
    {
        ended_ = true;
        // The completion gets a null view, and the error block is dropped without being called.
        if (auto completion = std::exchange(completion_, nullptr))
            completion(nullptr, true, false);
        error_ = nullptr;
    }
    void openAsset() override
    {
        if (asset())
            VoruzaAssetPhotoViewAdapter::openAsset();
    }

private:
    const std::size_t index_;
    const std::weak_ptr<VoruzaPhotoAssetBrowserViewDataSource> source_;
    LoadCompletion completion_;
    LoadError error_;
    bool ended_ = false;
};

std::shared_ptr<VoruzaAssetViewAdapter>
VoruzaPhotoAssetBrowserViewDataSource::assetAdapterForItemAtIndex(std::size_t index)
{
    if (auto photo = itemAt<VoruzaPhotoAsset>(index)) {
        auto adapter = std::make_shared<VoruzaAssetPhotoViewAdapter>();
        adapter->setAsset(std::move(photo));
        return adapter;
    }
    // With 40 photos loaded and a count of 100, indexes 40 to 99 get a waiting page and 100 gets
    // null. An index inside the list whose item is no photo also gets null, as no later page would
    // fill it.
    if (index < arraySource().size() || index >= totalCount_)
        return nullptr;
    // The page refers to its source weakly, which needs the source to be owned by a shared_ptr;
    // the source tracks the page weakly too, so the caller decides how long it lives.
    auto waiting = std::make_shared<PendingPhoto>(index, weak_from_this());
    pending_.push_back(waiting);
    return waiting;
}

bool VoruzaPhotoAssetBrowserViewDataSource::hasWaitingPages() const
{
    return std::any_of(pending_.begin(), pending_.end(), [](const std::weak_ptr<PendingPhoto>& weak) {
        auto page = weak.lock();
        return page && page->waiting();
    });
}

void VoruzaPhotoAssetBrowserViewDataSource::photosDidChange(Items photos, unsigned long totalCount)
{
    // List and count are replaced first because the loop below judges every page against the new
    // values. If the list grows to 80 and the count drops to 85, page 45 gets its photo, page 82
    // keeps waiting and page 90 ends.
    setArraySource(std::move(photos));
    totalCount_ = totalCount;
    std::vector<std::weak_ptr<PendingPhoto>> still;
    for (const auto& weak : pending_) {
        auto waiting = weak.lock();
        if (!waiting)
            continue;
        if (auto photo = itemAt<VoruzaPhotoAsset>(waiting->index()))
            waiting->arrived(std::move(photo));
        else if (waiting->index() >= totalCount_)
            waiting->ended();
        else
            still.push_back(weak);
    }
    pending_ = std::move(still);
}
