#pragma once

#include "platform/ui/lists/CollectionViewWaterfallLayout.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "ui/assets/VoruzaAssetBrowserPages.h"
#include "ui/assets/grid/VoruzaAssetBrowserCollectionViewController.h"

#include <memory>
#include <vector>

class VoruzaLibraryComposite;
class VoruzaDesignLibraryCollectionViewCell;
class VoruzaCommonErrorViewController;
namespace ui {
class RefreshControl;
}

// The page of one library: its title in the bar over the embedded item grid.
class VoruzaDesignLibraryItemsContainerViewController : public VoruzaAssetBrowserViewController {
public:
    static constexpr const char* kSceneIdentifier = "VoruzaDesignLibraryItemsContainerViewController";
    static constexpr const char* kEmbedSegue = "EmbedItemGrid";
    static std::shared_ptr<VoruzaDesignLibraryItemsContainerViewController> create();
    const std::shared_ptr<VoruzaAssetLibrary>& library() const { return library_; }
    void setLibrary(std::shared_ptr<VoruzaAssetLibrary> library) { library_ = std::move(library); }
    // The embedded grid, once the view is loaded.
    std::shared_ptr<ui::ViewController> grid() const { return grid_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender) override;

private:
    std::shared_ptr<VoruzaAssetLibrary> library_;
    std::shared_ptr<ui::ViewController> grid_;
};

// The list of the user's design libraries, paged in from the libraries' folder of the cloud's storage: one cell per
// library with its name, count and a preview of one element; an empty, an offline and a full-screen error state.
// Choosing a library opens its page with a copy of the list's data source. Main thread only.
class VoruzaDesignLibraryCollectionViewController : public VoruzaAssetBrowserCollectionViewController,
                                                    public VoruzaAssetDataSourceDelegate,
                                                    public ui::GestureRecognizerDelegate {
public:
    static constexpr const char* kSceneIdentifier = "VoruzaDesignLibraryCollectionViewController";
    static constexpr const char* kShowLibrarySegue = "ShowDesignLibraryItems";
    static constexpr double kPageAt = 0.8;
    static std::shared_ptr<VoruzaDesignLibraryCollectionViewController> create();
    // The browser's scenes: this list, the library page and its grid, and the one-up viewer.
    static void registerScenes();
    const char* className() const override { return "VoruzaDesignLibraryCollectionViewController"; }

    const std::shared_ptr<VoruzaAssetDataSource>& dataSource() const { return dataSource_; }
    bool isLoadingData() const { return loadingData_; }
    bool dataSourceLoaded() const { return dataSourceLoaded_; }
    bool isEmptyCollection() const { return emptyCollection_; }
    bool didLayoutCollectionView() const { return didLayoutCollectionView_; }
    bool queryForMoreData() const { return queryForMoreData_; }
    bool initialQueryRequested() const { return initialQueryRequested_; }
    bool suppressFooterSpinner() const { return suppressFooterSpinner_; }
    std::shared_ptr<VoruzaCommonErrorViewController> errorViewController() const { return errorView_; }
    const std::shared_ptr<ui::RefreshControl>& refreshControl() const { return refreshControl_; }
    ui::CollectionViewWaterfallLayout* layout() const;
    // The libraries loaded so far, in display order.
    std::vector<std::shared_ptr<VoruzaAssetLibrary>> libraries() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    // An error view on this screen's own grid (no container to hold it) stays over the cells laid out since.
    void viewDidLayoutSubviews() override;
    void prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender) override;
    // The libraries are listed apart from the file sources.
    std::optional<std::string> localizedDataSourceName() override { return std::nullopt; }
    std::optional<std::string> dataSourceImageName() override { return std::nullopt; }
    void loadItems() override;

    void loadNextPageOfData();
    // Columns, insets and spacings for the device and the orientation; an empty list asked to check takes one column.
    void resetLayoutForOrientation(ui::InterfaceOrientation orientation, bool emptyCheck);
    void pullToRefresh();
    void endRefresh();
    void dismissFileBrowser();
    // Fills a cell as the list does.
    void configureCell(VoruzaDesignLibraryCollectionViewCell& cell, const std::shared_ptr<VoruzaAssetLibrary>& library,
                       const ns::IndexPath& path);
    // Opens the page of the library a cell shows, through the list's segue.
    void openLibrary(VoruzaDesignLibraryCollectionViewCell& cell);

    // The data source's notices.
    void willLoadNextPageForExistingFolder() override;
    void didLoadMoreDataWithCount(std::size_t count) override;
    void didFailToLoadMoreDataWithError(const ns::ErrorPtr& error) override;
    void didFinishLoading() override;

    // Begins only on a library.
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;

    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath&) override;
    // The view applies each cell's layout after making it; the empty cell is hidden here, after that.
    void collectionViewWillDisplayCell(ui::CollectionView&, ui::CollectionViewCell& cell,
                                       const ns::IndexPath&) override;
    bool collectionViewShouldSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath&) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath&) override;
    void scrollViewDidScroll(ui::ScrollView&) override;
    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                        const ns::IndexPath&) override;
    double collectionViewLayoutHeightForHeaderInSection(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                        long) override
    {
        return 0;
    }

protected:
    friend class ui::ViewController;
    VoruzaDesignLibraryCollectionViewController() = default;

private:
    bool noLibraryToDisplay() const;
    std::shared_ptr<VoruzaAssetLibrary> libraryAt(long row) const;
    std::string errorMessage(const ns::ErrorPtr& error, bool& quiet) const;
    void removeErrorView();
    void showErrorView(const std::string& message);

    std::shared_ptr<VoruzaAssetDataSource> dataSource_;
    bool loadingData_ = false;
    bool dataSourceLoaded_ = false;
    bool emptyCollection_ = false;
    bool didLayoutCollectionView_ = false;
    ui::InterfaceOrientation interfaceOrientation_ = ui::InterfaceOrientation::Unknown;
    bool queryForMoreData_ = true;
    bool initialQueryRequested_ = false;
    bool suppressFooterSpinner_ = false;
    std::shared_ptr<VoruzaCommonErrorViewController> errorView_;
    std::shared_ptr<ui::RefreshControl> refreshControl_;
};
