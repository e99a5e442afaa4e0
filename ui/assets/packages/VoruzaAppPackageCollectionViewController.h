#pragma once

#include "platform/ui/kernel/InterfaceOrientation.h"
#include "platform/ui/lists/CollectionViewWaterfallLayout.h"
#include "ui/assets/VoruzaAssetBrowserPages.h"
#include "ui/assets/grid/VoruzaAssetBrowserCollectionViewController.h"

#include <memory>
#include <optional>
#include <string>

class VoruzaAssetBrowserAppPackageDataSource;
class VoruzaAssetPackagePages;
class VoruzaCommonErrorViewController;
class VoruzaAppPackagePageContainerViewController;
namespace ui {
class RefreshControl;
}

// The pages of one package as a grid, in the page container; a tapped page opens the one-up viewer over all of the
// package's pages. Main thread only.
class VoruzaAppPackagePageCollectionViewController : public ui::ViewController,
                                                     public ui::CollectionViewDataSource,
                                                     public ui::CollectionViewDelegateWaterfallLayout {
public:
    static constexpr int kPNG = 1;
    static constexpr double kThumbnailSide = 250;
    static std::shared_ptr<VoruzaAppPackagePageCollectionViewController> create();
    const char* className() const override { return "VoruzaAppPackagePageCollectionViewController"; }

    const std::shared_ptr<VoruzaAssetPackagePages>& package() const { return package_; }
    void setPackage(std::shared_ptr<VoruzaAssetPackagePages> package) { package_ = std::move(package); }
    const std::shared_ptr<VoruzaAssetDataSource>& dataSource() const { return dataSource_; }
    void setDataSource(std::shared_ptr<VoruzaAssetDataSource> source) { dataSource_ = std::move(source); }
    std::shared_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> assetBrowserDelegate() const
    {
        return browserDelegate_.lock();
    }
    void setAssetBrowserDelegate(std::weak_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> delegate)
    {
        browserDelegate_ = std::move(delegate);
    }
    std::shared_ptr<VoruzaAssetBrowserNavigationController> assetBrowserNavigationController() const
    {
        return navigation_.lock();
    }
    void setAssetBrowserNavigationController(std::weak_ptr<VoruzaAssetBrowserNavigationController> navigation)
    {
        navigation_ = std::move(navigation);
    }
    std::shared_ptr<VoruzaAppPackagePageContainerViewController> containerViewController() const
    {
        return container_.lock();
    }
    void setContainerViewController(std::weak_ptr<VoruzaAppPackagePageContainerViewController> container)
    {
        container_ = std::move(container);
    }
    const std::shared_ptr<VoruzaAssetBrowserAppPackageDataSource>& oneUpDataSource() const { return oneUpDataSource_; }
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<ui::RefreshControl>& refreshControl() const { return refreshControl_; }
    ui::CollectionViewWaterfallLayout* waterfall() const;

    void loadView() override;
    void viewDidLoad() override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    // The package's pages are all known at once.
    void loadNextPageOfData() {}
    void resetLayoutForOrientation(ui::InterfaceOrientation orientation);
    // Offline the control stops at once; online the package's metadata is read again and the grid reloads.
    void pullToRefresh();
    // The one-up viewer at that page, over all of the package's pages.
    void openPageAtIndex(std::size_t index);

    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath&) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path) override;
    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                        const ns::IndexPath&) override;

protected:
    friend class ui::ViewController;
    VoruzaAppPackagePageCollectionViewController() = default;

private:
    std::shared_ptr<VoruzaAssetPackagePages> package_;
    std::shared_ptr<VoruzaAssetDataSource> dataSource_;
    std::weak_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> browserDelegate_;
    std::weak_ptr<VoruzaAssetBrowserNavigationController> navigation_;
    std::weak_ptr<VoruzaAppPackagePageContainerViewController> container_;
    std::shared_ptr<VoruzaAssetBrowserAppPackageDataSource> oneUpDataSource_;
    std::shared_ptr<ui::CollectionView> collectionView_;
    std::shared_ptr<ui::RefreshControl> refreshControl_;
};

// The screen of one package of several pages: its name as title over the embedded pages grid.
class VoruzaAppPackagePageContainerViewController : public VoruzaAssetBrowserViewController {
public:
    static std::shared_ptr<VoruzaAppPackagePageContainerViewController> create();
    const char* className() const override { return "VoruzaAppPackagePageContainerViewController"; }
    const std::shared_ptr<VoruzaAssetPackagePages>& package() const { return package_; }
    void setPackage(std::shared_ptr<VoruzaAssetPackagePages> package) { package_ = std::move(package); }
    // The embedded pages grid, once the view is loaded.
    std::shared_ptr<VoruzaAppPackagePageCollectionViewController> pagesGrid() const;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    // The pages sit below the bar, which the navigation controller lays over this view.
    void viewDidLayoutSubviews() override;
    void prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender) override;

protected:
    friend class ui::ViewController;
    VoruzaAppPackagePageContainerViewController() = default;

private:
    std::shared_ptr<VoruzaAssetPackagePages> package_;
};

// The packages of one drawing application's source as a paged grid: each cell shows a package's name, page count
// and first four pages. A package of one page opens the one-up viewer, one of several its page container. Main
// thread only.
class VoruzaAppPackageCollectionViewController : public VoruzaAssetBrowserCollectionViewController,
                                                 public VoruzaAssetDataSourceDelegate {
public:
    static constexpr int kPNG = 1;
    static constexpr double kPageAt = 0.8;
    static constexpr double kEmptyShorterBy = 180;
    static constexpr double kRotationFade = 0.2;
    static std::shared_ptr<VoruzaAppPackageCollectionViewController> create();
    // The package grid, the page container and its pages grid in the package browser's storyboards, with the
    // segues between them.
    static void registerScenes();
    const char* className() const override { return "VoruzaAppPackageCollectionViewController"; }

    const std::shared_ptr<VoruzaAssetDataSource>& dataSource() const { return dataSource_; }
    bool isLoadingData() const { return loadingData_; }
    bool dataSourceLoaded() const { return dataSourceLoaded_; }
    bool isEmptyCollection() const { return emptyCollection_; }
    bool didLayoutCollectionView() const { return didLayoutCollectionView_; }
    bool queryForMoreData() const { return queryForMoreData_; }
    bool initialQueryRequested() const { return initialQueryRequested_; }
    std::shared_ptr<VoruzaCommonErrorViewController> errorViewController() const { return errorView_.lock(); }
    const std::shared_ptr<VoruzaAssetBrowserAppPackageDataSource>& oneUpDataSource() const { return oneUpDataSource_; }
    const std::shared_ptr<ui::RefreshControl>& refreshControl() const { return refreshControl_; }
    ui::CollectionViewWaterfallLayout* waterfall() const;
    // The thumbnail size of a package's page (0 the large one) on this device.
    static cg::Size thumbnailSizeForPage(std::size_t page);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The error view stays over the cells the grid lays out, over the part in view.
    void viewDidLayoutSubviews() override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;
    unsigned long supportedInterfaceOrientations() const override;
    void prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender) override;

    // The source header's name and picture of the screen's source type.
    std::optional<std::string> localizedDataSourceName() override;
    std::optional<std::string> dataSourceImageName() override;
    void loadItems() override;

    void loadNextPageOfData();
    void resetLayoutForOrientation(ui::InterfaceOrientation orientation, bool emptyCheck);
    void hideFullScreenErrorView();
    void pullToRefresh();

    // The data source's notices.
    void willLoadNextPageForExistingFolder() override;
    void didLoadMoreDataWithCount(std::size_t count) override;
    void didFailToLoadMoreDataWithError(const ns::ErrorPtr& error) override;
    void didFinishLoading() override;

    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath&) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path) override;
    void scrollViewDidScroll(ui::ScrollView&) override;
    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                        const ns::IndexPath&) override;
    double collectionViewLayoutHeightForHeaderInSection(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                        long section) override;

protected:
    friend class ui::ViewController;
    VoruzaAppPackageCollectionViewController() = default;

private:
    std::shared_ptr<VoruzaAssetPackagePages> packageAt(long row) const;
    bool dataSourceEmpty() const;
    void showThumbnail(const std::shared_ptr<VoruzaAssetPackagePages>& package, long index, const cg::Image& image,
                       const ns::IndexPath& path, const std::weak_ptr<ui::CollectionViewCell>& made, bool fromCache);
    std::string errorMessage(const ns::ErrorPtr& error) const;

    std::shared_ptr<VoruzaAssetDataSource> dataSource_;
    bool loadingData_ = false;
    bool dataSourceLoaded_ = false;
    bool emptyCollection_ = false;
    bool didLayoutCollectionView_ = false;
    ui::InterfaceOrientation interfaceOrientation_ = ui::InterfaceOrientation::Unknown;
    bool queryForMoreData_ = true;
    bool initialQueryRequested_ = false;
    std::weak_ptr<VoruzaCommonErrorViewController> errorView_;
    std::shared_ptr<VoruzaCommonErrorViewController> heldErrorView_; // the child shown while it is there
    std::shared_ptr<VoruzaAssetBrowserAppPackageDataSource> oneUpDataSource_;
    std::shared_ptr<ui::RefreshControl> refreshControl_;
};
