/*
 * Shows one photo album as a scrolling waterfall grid embedded in a page of the asset browser. The
 * page and the grid each hold the album by shared pointer, while the grid refers back to its page,
 * navigation and delegate weakly and so keeps none of them alive. The grid is its own data source
 * and waterfall delegate, so cell counts, sizes, insets and column numbers come from the object
 * that also holds the loaded photos and the paging state. Each tile's button carries the photo and
 * its index path, which is how a tap tells the grid what to open. The setters only store their
 * values and start no loading.
 */
#pragma once

#include "model/assets/photo/VoruzaPhotoAsset.h"
#include "model/assets/photo/VoruzaPhotoCollection.h"
#include "platform/foundation/objects/Connection.h"
#include "platform/foundation/objects/IndexPath.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/CollectionViewWaterfallLayout.h"
#include "ui/assets/VoruzaAssetBrowserPages.h"
#include "ui/assets/VoruzaCommonAssetViewArrayDataSource.h"
#include "ui/assets/grid/VoruzaAssetBrowserCollectionViewController.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class VoruzaCommonErrorViewController;
// Named early because the page's grid() returns a pointer to it before the class is defined
// further down.
class VoruzaPhotoAssetsViewController;
namespace ui {
// Only pointers to these types appear below, so a declaration is enough here; code that calls into
// them needs their full headers.
class ImageView;
class Label;
class RefreshControl;
} // namespace ui

// The button over a photo tile: the sender of the open action, carrying the photo and its place.
class VoruzaPhotoAssetButton : public ui::Button {
public:
    // The constructor is protected, so outside code gets a button from here and holds it by shared
    // pointer from the start.
    static std::shared_ptr<VoruzaPhotoAssetButton> create();
    const char* className() const override { return "VoruzaPhotoAssetButton"; }
    const std::shared_ptr<VoruzaPhotoAsset>& asset() const { return asset_; }
    // Replaces the photo and leaves the index path alone. When a button moves on to another photo,
    // set both, or the tap would pair the new photo with the old place.
    void setAsset(std::shared_ptr<VoruzaPhotoAsset> asset) { asset_ = std::move(asset); }
    const ns::IndexPath& indexPath() const { return indexPath_; }
    // Keeps a copy of the path. It does not follow the tile when items are inserted or reordered,
    // so it must be set again after such a change.
    void setIndexPath(ns::IndexPath path) { indexPath_ = path; }

protected:
    // Lets the base class's code reach the protected constructor when it builds the view.
    friend class ui::View;
    VoruzaPhotoAssetButton() = default;

private:
    // Shared ownership: the photo stays alive while the button holds it, even if the grid replaces
    // its list in the meantime. Null until a photo is set.
    std::shared_ptr<VoruzaPhotoAsset> asset_;
    ns::IndexPath indexPath_;
};

// One photo tile: its thumbnail filling the tile, the button over it.
class VoruzaPhotoAssetViewCell : public ui::CollectionViewCell {
public:
    // Registering and dequeuing must use this same string, or the collection view cannot match the
    // cell to its class.
    static constexpr const char* kReuseIdentifier = "PhotoAsset";
    static std::shared_ptr<VoruzaPhotoAssetViewCell> create();
    const char* className() const override { return "VoruzaPhotoAssetViewCell"; }
    const std::shared_ptr<VoruzaPhotoAsset>& asset() const { return asset_; }
    // Changes neither the picture on screen nor the button's own photo; those have to be updated
    // separately to keep the tile consistent.
    void setAsset(std::shared_ptr<VoruzaPhotoAsset> asset) { asset_ = std::move(asset); }
    const std::shared_ptr<ui::ImageView>& assetImageView() const { return imageView_; }
    const std::shared_ptr<VoruzaPhotoAssetButton>& assetButton() const { return button_; }
    // Whether the tile shows a picture (a thumbnail or the no-preview image).
    bool showsImage() const;

    void layoutSubviews() override;
    void prepareForReuse() override;
    // The thumbnail, or without one the no-preview image centred on white; shown from transparent, fading in
    // over 0.3 s when animated.
    void displayThumbnail(const std::optional<cg::Image>& image, double alpha, bool animated);

protected:
    friend class ui::View;
    VoruzaPhotoAssetViewCell() = default;

private:
    // The cell and its button hold separate references to the photo, so one can change without the
    // other.
    std::shared_ptr<VoruzaPhotoAsset> asset_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<VoruzaPhotoAssetButton> button_;
};

// The one cell of an album without photos: its message over an icon.
class VoruzaPhotoEmptyCollectionCell : public ui::CollectionViewCell {
public:
    // Differs from the photo tile's identifier, so a recycled tile is not handed out as the
    // message cell or the other way round.
    static constexpr const char* kReuseIdentifier = "EmptyCollection";
    static std::shared_ptr<VoruzaPhotoEmptyCollectionCell> create();
    const char* className() const override { return "VoruzaPhotoEmptyCollectionCell"; }
    const std::shared_ptr<ui::Label>& label() const { return label_; }
    const std::shared_ptr<ui::ImageView>& filesIcon() const { return icon_; }
    void layoutSubviews() override;
    // The no-photos text and icon online, the no-connection ones offline.
    void refreshMessage();

protected:
    friend class ui::View;
    VoruzaPhotoEmptyCollectionCell() = default;

private:
    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<ui::ImageView> icon_;
};

// The album's page in the browser: the album's name over the embedded photo grid.
class VoruzaPhotoAssetsViewContainerViewController : public VoruzaAssetBrowserViewController {
public:
    static constexpr const char* kSceneIdentifier = "VoruzaPhotoAssetsViewContainerViewController";
    // The embed segue is found by this string, so registration and the check for it have to agree
    // on it.
    static constexpr const char* kEmbedSegue = "EmbedPhotoGrid";
    static std::shared_ptr<VoruzaPhotoAssetsViewContainerViewController> create();
    // The page and its grid in both photo browser storyboards; the embed segue, once.
    static void registerScenes();
    static void registerSegues();
    const char* className() const override { return "VoruzaPhotoAssetsViewContainerViewController"; }

    const std::shared_ptr<VoruzaPhotoCollection>& collection() const { return collection_; }
    // Stores the album for this page alone. The grid has a collection of its own, which this call
    // does not touch.
    void setCollection(std::shared_ptr<VoruzaPhotoCollection> collection) { collection_ = std::move(collection); }
    // The embedded grid, once the view is loaded.
    std::shared_ptr<VoruzaPhotoAssetsViewController> grid() const;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender) override;

protected:
    friend class ui::ViewController;
    VoruzaPhotoAssetsViewContainerViewController() = default;

private:
    std::shared_ptr<VoruzaPhotoCollection> collection_;
};

// The photos of one album as a waterfall, 100 to a page as it scrolls, each tile in its photo's proportions with
// its 2x thumbnail; empty, offline and error states; a tap opens the one-up viewer, where the photo is picked.
// Main thread only.
class VoruzaPhotoAssetsViewController : public ui::ViewController,
                                        public ui::CollectionViewDataSource,
                                        public ui::CollectionViewDelegateWaterfallLayout {
public:
    static constexpr const char* kSceneIdentifier = "VoruzaPhotoAssetsViewController";
    // At this size an album of 250 photos spans three pages: 100, 100 and then 50.
    static constexpr unsigned long kPageSize = 100;
    // Immediate requests after pages of mostly known photos, before the grid waits for a scroll again.
    static constexpr int kImmediateRequests = 3;
    using AssetsBlock = std::function<void(const std::optional<VoruzaPhotoCollection::Assets>&)>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr&)>;

    static std::shared_ptr<VoruzaPhotoAssetsViewController> create();
    const char* className() const override { return "VoruzaPhotoAssetsViewController"; }

    // Returns null once the navigation controller is gone, so check the result. The returned
    // shared pointer keeps the controller alive for as long as the caller holds it.
    std::shared_ptr<VoruzaAssetBrowserNavigationController> assetBrowserNavigationController() const
    {
        return navigation_.lock();
    }
    void setAssetBrowserNavigationController(std::weak_ptr<VoruzaAssetBrowserNavigationController> navigation)
    {
        navigation_ = std::move(navigation);
    }
    std::shared_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> assetBrowserDelegate() const
    {
        return delegate_.lock();
    }
    // Held weakly, so someone else must own the delegate for as long as its calls are wanted.
    void setAssetBrowserDelegate(std::weak_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<VoruzaPhotoAssetsViewContainerViewController> containerViewController() const
    {
        return container_.lock();
    }
    void setContainerViewController(std::weak_ptr<VoruzaPhotoAssetsViewContainerViewController> container)
    {
        container_ = std::move(container);
    }
    const std::shared_ptr<VoruzaPhotoCollection>& collection() const { return collection_; }
    // Only the pointer changes: the loaded photos, the known strings, the next page and the empty
    // flag still describe what was there before. Set the album before the first load.
    void setCollection(std::shared_ptr<VoruzaPhotoCollection> collection) { collection_ = std::move(collection); }

    // Nothing before the first answer.
    const std::optional<VoruzaPhotoCollection::Assets>& assets() const { return assets_; }
    // A reference to the live set, not a snapshot; copy it if it has to survive a later load.
    const std::set<std::string>& uniqueAssets() const { return uniqueAssets_; }
    long columnCount() const { return columnCount_; }
    long sortType() const { return sortType_; }
    bool isEmptyCollection() const { return emptyCollection_; }
    std::shared_ptr<VoruzaAssetBrowserLoadingFooterView> collectionFooterView() const { return footerView_.lock(); }
    VoruzaAssetBrowserFooterType footerType() const { return footerType_; }
    bool isShowingFooterView() const { return showingFooter_; }
    const std::map<std::string, std::shared_ptr<VoruzaPhotoAsset>>& requestedThumbnails() const
    {
        return requestedThumbnails_;
    }
    const VoruzaPhotoPage::Ptr& nextPageRequested() const { return nextPage_; }
    unsigned long totalNumberOfPhotos() const { return totalNumberOfPhotos_; }
    bool initialQueryRequested() const { return initialQueryRequested_; }
    bool queryForMoreData() const { return queryForMoreData_; }
    bool assetsLoaded() const { return assetsLoaded_; }
    const std::shared_ptr<VoruzaPhotoAssetBrowserViewDataSource>& oneUpDataSource() const { return oneUp_; }
    std::shared_ptr<VoruzaCommonErrorViewController> errorViewController() const { return errorView_.lock(); }
    // Null in a newly created controller, as are the layout and the refresh control, so code that
    // may run before the view exists has to check.
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<ui::CollectionViewWaterfallLayout>& layout() const { return layout_; }
    const std::shared_ptr<ui::RefreshControl>& refreshControl() const { return refresh_; }

    void loadItems();
    void loadFirstPage(std::function<void()> completion);
    // The success block takes an optional list, so a handler must test for a value before reading
    // photos from it. The error block is the separate way out for a failure.
    void loadAssetsOnPage(const VoruzaPhotoPage::Ptr& page, long sortType, AssetsBlock onSuccess, ErrorBlock onError);
    void loadNextPageOfData();
    // Whether the next page was asked for at once.
    bool appendAssets(const VoruzaPhotoCollection::Assets& photos);
    void showLoadingFooter();
    void showErrorFooter();
    void hideFooter();
    void showFullscreenErrorView(const ns::ErrorPtr& error);
    void hideFullScreenErrorView();
    void wentOnline(const ns::Notification& notification);
    // The sender supplies both the photo and its index path, so its two values must belong
    // together when the tap arrives.
    void showAsset(const std::shared_ptr<VoruzaPhotoAssetButton>& sender);
    void didSelectChangeSortType(long sortType);
    // The pull-to-refresh action.
    void refreshPulled();
    // The columns for the device and orientation: 1 while the album is empty.
    long columnCountFor(ui::InterfaceOrientation orientation) const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Receives the orientation to come, while the matching did-rotate call receives the one left
    // behind. A column count for the new layout therefore has to use this argument, not the later
    // one.
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath&) override;
    std::shared_ptr<ui::CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(ui::CollectionView&, const std::string& kind,
                                                    const ns::IndexPath&) override;
    void collectionViewDidEndDisplayingCell(ui::CollectionView&, ui::CollectionViewCell&,
                                            const ns::IndexPath&) override;
    // Runs many times within a single scroll, so whatever it starts must cope with being asked for
    // again a moment later.
    void scrollViewDidScroll(ui::ScrollView&) override;

    // The proportions matter more than the absolute size: a 4000 by 3000 photo in a column 200
    // wide stands 150 high.
    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                        const ns::IndexPath&) override;
    // The empty album's one cell fills the width: no insets, its own size.
    ui::EdgeInsets collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                              long section) override;
    ui::WaterfallItemWidthPolicy
    collectionViewLayoutItemWidthPolicyForSectionAtIndex(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                         long section) override;
    double collectionViewLayoutHeightForHeaderInSection(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                        long section) override;
    double collectionViewLayoutHeightForFooterInSection(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                        long section) override;

protected:
    friend class ui::ViewController;
    VoruzaPhotoAssetsViewController() = default;

private:
    // A callback that captures this pointer does not keep the grid alive; it has to lock it first
    // and stop if the result is null.
    std::weak_ptr<VoruzaPhotoAssetsViewController> weakSelf();
    void setColumns(long count);
    void reloadCrossDissolving(std::function<void()> completion);
    void stopContainerSpinnerLater();
    // The one-up viewer's list and count follow the grid's.
    void updateOneUpDataSource();
    void askForWaitingPages();
    // Photo and cell are sure to match only at the time of the call. A cell can be recycled for
    // another photo before the picture arrives, and comparing its asset() with this photo tells
    // the two cases apart.
    void downloadThumbnail(const std::shared_ptr<VoruzaPhotoAsset>& photo,
                           const std::shared_ptr<VoruzaPhotoAssetViewCell>& cell);

    std::weak_ptr<VoruzaAssetBrowserNavigationController> navigation_;
    std::weak_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> delegate_;
    std::weak_ptr<VoruzaPhotoAssetsViewContainerViewController> container_;
    std::shared_ptr<VoruzaPhotoCollection> collection_;
    // There are two kinds of nothing here: no value means no answer has come yet, while a list of
    // zero photos is an answer. Test for the value before asking for the size.
    std::optional<VoruzaPhotoCollection::Assets> assets_;
    // Inserting a string that is already present changes nothing: adding a, b and b again leaves a
    // size of two.
    std::set<std::string> uniqueAssets_;
    // Starts at one, the same count the grid uses for an empty album.
    long columnCount_ = 1;
    long sortType_ = 1;
    bool emptyCollection_ = false;
    std::weak_ptr<VoruzaAssetBrowserLoadingFooterView> footerView_;
    // The footer's kind is kept apart from its visibility: it starts as Loading while
    // showingFooter_ is still false, so the kind alone does not mean a footer is on screen.
    VoruzaAssetBrowserFooterType footerType_ = VoruzaAssetBrowserFooterType::Loading;
    bool showingFooter_ = false;
    // One entry per key, so a photo asked for twice under the same key cannot be listed twice.
    std::map<std::string, std::shared_ptr<VoruzaPhotoAsset>> requestedThumbnails_;
    VoruzaPhotoPage::Ptr nextPage_;
    // Unsigned, so compare it with the list size instead of subtracting: 90 minus 100 would wrap
    // round to a huge number, not give -10.
    unsigned long totalNumberOfPhotos_ = 0;
    // Asked and loaded are separate flags because a request can be under way while no photos have
    // arrived.
    bool initialQueryRequested_ = false;
    bool queryForMoreData_ = true;
    bool assetsLoaded_ = false;
    // Pages of mostly known photos asked for at once in a row.
    int immediateRequests_ = 0;
    std::shared_ptr<VoruzaPhotoAssetBrowserViewDataSource> oneUp_;
    // Weak, so the grid does not keep the error screen alive; locking it gives null once its owner
    // has let go.
    std::weak_ptr<VoruzaCommonErrorViewController> errorView_;
    std::shared_ptr<ui::CollectionView> collectionView_;
    std::shared_ptr<ui::CollectionViewWaterfallLayout> layout_;
    std::shared_ptr<ui::RefreshControl> refresh_;
    // Held by value, so it is destroyed together with the grid.
    ns::Connection online_;
};
