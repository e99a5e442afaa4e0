#pragma once

#include "platform/foundation/Connection.h"
#include "platform/ui/kernel/InterfaceOrientation.h"
#include "ui/assets/grid/VoruzaAssetBrowserCollectionViewController.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class VoruzaAsset;
class VoruzaAssetFile;
class VoruzaAssetFilteredDataSource;

// A cloud folder as a waterfall grid: folders as fixed tiles, files as tiles as tall as their thumbnail, one empty
// tile for a folder with nothing to show. It asks for the next page near the end and fetches each thumbnail at
// its tile's size. Main thread only.
class VoruzaFileBrowserGridViewController : public VoruzaAssetBrowserCollectionViewController {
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
    const std::map<std::string, std::shared_ptr<VoruzaAssetFile>>& requestedThumbnails() const
    {
        return requestedThumbnails_;
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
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

protected:
    friend class ui::ViewController;
    VoruzaFileBrowserGridViewController() = default;

private:
    std::vector<std::shared_ptr<VoruzaAsset>> items() const;
    std::shared_ptr<VoruzaAsset> itemAt(const ns::IndexPath& path) const;
    bool excluded(const VoruzaAssetFile& file) const;
    bool headerShown() const;
    ui::CollectionViewWaterfallLayout* waterfall() const;
    std::shared_ptr<ui::CollectionViewCell> fileCell(const std::shared_ptr<VoruzaAssetFile>& file,
                                                     const ns::IndexPath& path);
    using ThumbnailDone =
        std::function<void(const std::shared_ptr<VoruzaAssetFile>&, const std::optional<cg::Image>&, bool fromCache)>;
    void loadThumbnail(const std::shared_ptr<VoruzaAssetFile>& file, const ns::IndexPath& path, int priority,
                       ThumbnailDone done);
    void requeue(const std::shared_ptr<VoruzaAssetFile>& file, int priority);

    std::weak_ptr<VoruzaAssetFilteredDataSource> dataSource_;
    bool rootCollection_ = false;
    std::map<std::string, std::shared_ptr<VoruzaAssetFile>> requestedThumbnails_;
    bool emptyCollection_ = false;
    bool didLayoutCollectionView_ = false;
    bool searchModeActive_ = false;
    ui::InterfaceOrientation interfaceOrientation_ = ui::InterfaceOrientation::Unknown;
};
