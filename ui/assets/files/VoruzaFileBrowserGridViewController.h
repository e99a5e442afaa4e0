#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/kernel/InterfaceOrientation.h"
#include "ui/assets/grid/VoruzaAssetBrowserCollectionViewController.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class VoruzaAsset;
class VoruzaAssetFile;
class VoruzaAssetFilteredDataSource;
namespace ui {
class RefreshControl;
}

// A cloud folder as a waterfall grid: folders as fixed tiles, files as tiles as tall as their thumbnail, one empty
// tile for a folder with nothing to show. It asks for the next page near the end and fetches each thumbnail at
// its tile's size. A tap opens a folder in a new container, a file in the one-up viewer, or in multi-select mode
// checks the file under the checkmark. Main thread only.
class VoruzaFileBrowserGridViewController : public VoruzaAssetBrowserCollectionViewController,
                                            public ui::GestureRecognizerDelegate {
public:
    static constexpr const char* kScene = "VoruzaFileBrowserGridViewController";
    static constexpr const char* kAccessibilityIdentifier = "fileGridCollectionView";
    // Request priorities: a visible tile, a tile scrolled away, every request once a folder opens.
    static constexpr int kVisiblePriority = 0, kScrolledAwayPriority = -4, kFolderOpenedPriority = -8;
    static std::shared_ptr<VoruzaFileBrowserGridViewController> create();
    static void registerScene();
    const char* className() const override { return "VoruzaFileBrowserGridViewController"; }

    std::shared_ptr<VoruzaAssetFilteredDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<VoruzaAssetFilteredDataSource> source) { dataSource_ = std::move(source); }
    bool rootCollection() const { return rootCollection_; }
    void setRootCollection(bool root) { rootCollection_ = root; }
    bool emptyCollection() const { return emptyCollection_; }
    bool searchModeActive() const { return searchModeActive_; }
    const std::optional<ns::IndexPath>& lastIndexPath() const { return lastIndexPath_; }
    long lastVerticalContentOffset() const { return lastVerticalContentOffset_; }
    const std::shared_ptr<ui::RefreshControl>& refreshControl() const { return refreshControl_; }
    const std::map<std::string, std::shared_ptr<VoruzaAssetFile>>& requestedThumbnails() const
    {
        return requestedThumbnails_;
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;

    // What the container asks.
    void setupNavigationBar() override {}
    void refreshAnimated(bool animated) override;
    void loadItems() override;
    void insertSections(const std::set<std::size_t>& sections, const std::vector<ns::IndexPath>& rows) override;
    void enteredSearchMode() override { searchModeActive_ = true; }
    void exitedSearchMode() override { searchModeActive_ = false; }

    // The layout for an orientation; with the empty check an empty folder keeps one column.
    void resetLayoutForOrientation(ui::InterfaceOrientation orientation, bool emptyCheck);
    // The size a file's thumbnail is asked in, from its pixel size and the section's column width.
    ui::Size thumbnailSizeForAssetWithDimensions(long width, long height, long section) const;
    // The same in a column of that width under a cap on its height (none recorded: 250 × 250).
    static ui::Size thumbnailSizeInColumn(long width, long height, double column, double cap);
    // A tile's size in a column of that width: a folder's by the device kind, a file's from its pixels under the
    // cap with room for its title (at least 76), a file not renderable W × (W − 30).
    static ui::Size tileSizeForAsset(const VoruzaAsset& asset, double column, double cap, bool tablet);

    // The grid.
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath&) override;
    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                        const ns::IndexPath&) override;
    double collectionViewLayoutHeightForHeaderInSection(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                        long section) override;
    void collectionViewDidEndDisplayingCell(ui::CollectionView&, ui::CollectionViewCell&,
                                            const ns::IndexPath&) override;
    void scrollViewDidScroll(ui::ScrollView&) override;
    bool collectionViewShouldSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath&) override;
    bool collectionViewShouldDeselectItemAtIndexPath(ui::CollectionView& view, const ns::IndexPath& path) override
    {
        return collectionViewShouldSelectItemAtIndexPath(view, path);
    }

    // Taps: a folder opens in a new container, a file in the one-up viewer; in multi-select mode a tap on a file's
    // checkmark checks or unchecks it. `point` is in the tile's coordinates.
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;
    void handleSelectionAtIndexPath(const ns::IndexPath& path, cg::Point point);
    void prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender) override;
    void selectedAssetCountChangeNotificationHandler();
    // Pull to refresh: online the container reloads the folder, offline the control stops at once.
    void pullToRefresh();

protected:
    friend class ui::ViewController;
    VoruzaFileBrowserGridViewController() = default;

private:
    std::size_t itemCount() const;
    std::shared_ptr<VoruzaAsset> itemAt(const ns::IndexPath& path) const;
    bool excluded(const VoruzaAssetFile& file) const;
    bool headerShown() const;
    ui::CollectionViewWaterfallLayout* waterfall() const;
    std::shared_ptr<ui::CollectionViewCell> fileCell(const std::shared_ptr<VoruzaAssetFile>& file,
                                                     const ns::IndexPath& path);
    using ThumbnailDone =
        std::function<void(const std::shared_ptr<VoruzaAssetFile>&, const std::optional<cg::Image>&, bool fromCache)>;
    // The ask lasts while the connection is held: a tile lets go of it once it goes, and a picture no worker has
    // begun to decode for it is then never decoded.
    [[nodiscard]] ns::Connection loadThumbnail(const std::shared_ptr<VoruzaAssetFile>& file, const ns::IndexPath& path,
                                               int priority, ThumbnailDone done);
    void requeue(const std::shared_ptr<VoruzaAssetFile>& file, int priority);
    void requeueAll(int priority);
    // Notes a new request for the file, and forgets it only while it is the file's latest: a cancelled request's
    // answer comes later than the request that replaced it.
    std::uint64_t noteRequest(const std::string& guid, const std::shared_ptr<VoruzaAssetFile>& file);
    void forgetRequest(const std::string& guid, std::uint64_t serial);
    void handleTap(ui::GestureRecognizer& recognizer);
    void openFile(const std::shared_ptr<VoruzaAssetFile>& file, const ns::IndexPath& path);

    std::weak_ptr<VoruzaAssetFilteredDataSource> dataSource_;
    // The device's cap on a thumbnail's height: 150 on a phone, 500 or 750 on a tablet by its orientation.
    double thumbnailCap() const;
    bool rootCollection_ = false;
    std::map<std::string, std::shared_ptr<VoruzaAssetFile>> requestedThumbnails_;
    std::map<std::string, std::uint64_t> requestSerials_;
    std::uint64_t lastSerial_ = 0;
    bool emptyCollection_ = false;
    bool didLayoutCollectionView_ = false;
    bool searchModeActive_ = false;
    ui::InterfaceOrientation interfaceOrientation_ = ui::InterfaceOrientation::Unknown;
    std::optional<ns::IndexPath> lastIndexPath_;
    long lastVerticalContentOffset_ = 0;
    std::shared_ptr<ui::RefreshControl> refreshControl_;
    std::vector<ns::Connection> observers_;
};
