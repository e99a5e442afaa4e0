#pragma once

#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/VoruzaAssetFolder.h"
#include "model/assets/VoruzaAssetLibrary.h"
#include "model/assets/VoruzaSelection.h"
#include "platform/foundation/objects/Connection.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/containers/PopoverView.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/lists/CollectionView.h"
#include "ui/assets/VoruzaAssetBrowserContracts.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class BarButtonItem;
class ImageView;
class Label;
class PopoverController;
class NavigationController;
class View;
} // namespace ui
class VoruzaCloud;
class VoruzaAssetBrowserDesignLibraryDataSource;

// The user default naming the page size of the browsers' listings; 0 or absent means 30.
inline constexpr const char VoruzaAssetLoadingPageSizeKey[] = "keyAssetLoadingPageSize";
// Posted with no object right after a page's items were asked for their metadata.
inline constexpr const char VoruzaAssetDataSourceDidLoadNewPageNotification[] =
    "VoruzaAssetDataSourceDidLoadNewPageNotification";
// The page size the user default names: 30 for 0, absent or a negative number.
std::uint64_t VoruzaAssetLoadingPageSize();

// What stands between one item and the screens that show it: a neutral base answering nothing; each source's
// items have an adapter of their own.
class VoruzaAssetViewAdapter {
public:
    // (view, from the cache, full size)
    using LoadCompletion = std::function<void(const std::shared_ptr<ui::View>& view, bool fromCache, bool fullSize)>;
    // (error, whether a thumbnail is at hand)
    using LoadError = std::function<void(const ns::ErrorPtr& error, bool thumbnailAvailable)>;

    virtual ~VoruzaAssetViewAdapter() = default;
    virtual bool isAvailable() { return false; }
    virtual void escalateDownload() {}
    virtual void deEscalateDownload() {}
    virtual std::optional<std::string> name() { return std::nullopt; }
    virtual std::optional<std::string> GUID() { return std::nullopt; }
    virtual std::optional<std::string> href() { return std::nullopt; }
    virtual std::optional<std::string> mimeType() { return std::nullopt; }
    // A view to show at once (or none); the completion may follow with the full picture.
    virtual std::shared_ptr<ui::View> loadAssetIntoView(LoadCompletion /*completion*/, LoadError /*errorBlock*/)
    {
        return nullptr;
    }
    // Hands the item back to the browser's caller.
    virtual void openAsset() {}
};

// The adapter of a cloud file: its 1024-point PNG rendition is the full picture, its thumbnail the stand-in.
class VoruzaAssetFileViewAdapter : public VoruzaAssetViewAdapter {
public:
    static constexpr int kPNG = 1;

    const std::shared_ptr<VoruzaAssetFile>& asset() const { return asset_; }
    void setAsset(std::shared_ptr<VoruzaAssetFile> asset) { asset_ = std::move(asset); }

    // The 1024-point PNG of page 0 is cached.
    bool isAvailable() override;
    void escalateDownload() override;
    void deEscalateDownload() override;
    std::optional<std::string> name() override;
    std::optional<std::string> GUID() override;
    std::optional<std::string> href() override;
    std::optional<std::string> mimeType() override;
    // A cached full picture completes before this returns (and none comes back); otherwise the cached thumbnail's
    // view comes back and the full picture is asked for at high priority.
    std::shared_ptr<ui::View> loadAssetIntoView(LoadCompletion completion, LoadError errorBlock) override;
    void openAsset() override;

    // An opaque image view on white; none for no image.
    static std::shared_ptr<ui::View> createViewFromRendition(const std::optional<cg::Image>& image);
    void fetchFullSizedRendition(LoadCompletion completion, LoadError errorBlock);

private:
    std::shared_ptr<VoruzaAssetFile> asset_;
};

// One source's items for a browser grid, a page at a time: the product's root (or the folder it is given) is asked
// for its next page, every item for its metadata, and the page is appended newest first once every item has
// answered. Main thread; the folder and the items answer on the main queue.
class VoruzaAssetDataSource : public VoruzaAssetBrowserViewDataSource,
                              public std::enable_shared_from_this<VoruzaAssetDataSource> {
public:
    using Items = std::vector<std::shared_ptr<VoruzaAsset>>;
    // Error code the asset layer gives an empty package (no manifest): such items drop out without a message.
    static constexpr long kEmptyPackageErrorCode = 8;

    static std::shared_ptr<VoruzaAssetDataSource> initWithDataSourceType(const std::string& type);
    VoruzaAssetDataSource() = default;
    ~VoruzaAssetDataSource() override = default;

    std::shared_ptr<VoruzaAssetDataSourceDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaAssetDataSourceDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    void setCloud(std::shared_ptr<VoruzaCloud> cloud) { cloud_ = std::move(cloud); }
    const std::shared_ptr<VoruzaAssetFolder>& targetFolder() const { return targetFolder_; }
    void setTargetFolder(std::shared_ptr<VoruzaAssetFolder> folder) { targetFolder_ = std::move(folder); }
    const std::string& dataSourceType() const { return dataSourceType_; }
    void setDataSourceType(std::string type) { dataSourceType_ = std::move(type); }
    const Items& data() const { return data_; }
    bool loadingItems() const { return loadingItems_; }
    bool loadingItemsFromScratch() const { return loadingItemsFromScratch_; }

    bool loadItems() { return loadItemsFromScratch(false); }
    // False while a load runs; otherwise true, or what loadNextPage answers.
    virtual bool loadItemsFromScratch(bool fromScratch);
    // Whether a page was asked for.
    bool loadNextPage() override;
    virtual std::size_t count() const { return data_.size(); }
    std::size_t numberOfAssetsInAssetBrowserView() override { return count(); }
    virtual const Items& assetsToDisplay() const { return data_; }
    // A file adapter of the item at that index.
    std::shared_ptr<VoruzaAssetViewAdapter> assetAdapterForItemAtIndex(std::size_t index) override;
    // A source of the same class with copies of the items, the type and the folder; no cloud, delegate or flags.
    virtual std::shared_ptr<VoruzaAssetDataSource> copy() const;

    // The product root a source type lists (product 0 for the files, the photos and any unknown type).
    static long productForDataSourceType(const std::string& type);

protected:
    // A plain source of the copy's class.
    virtual std::shared_ptr<VoruzaAssetDataSource> newSource() const
    {
        return std::make_shared<VoruzaAssetDataSource>();
    }
    // Sends `call` to the delegate on the next turn of the main queue, while this source lives.
    void toDelegateLater(std::function<void(VoruzaAssetDataSourceDelegate&)> call);
    Items& mutableData() { return data_; }

private:
    struct Page;
    void pageArrived(const VoruzaAssetFolder::Records& items);
    void itemAnswered(const std::shared_ptr<Page>& page, const std::shared_ptr<VoruzaAsset>& item,
                      const ns::ErrorPtr& error);
    void endPage(const std::shared_ptr<Page>& page);

    std::weak_ptr<VoruzaAssetDataSourceDelegate> delegate_;
    std::shared_ptr<VoruzaCloud> cloud_;
    std::shared_ptr<VoruzaAssetFolder> targetFolder_;
    std::string dataSourceType_;
    Items data_;
    bool loadingItems_ = false;
    bool loadingItemsFromScratch_ = false;
};

// The base of the browser's screens of one source: the account button and menu in the navigation bar, the dimming
// behind the menu, the offline bar under the navigation bar, the spinner hand-off to the browser's container and
// the menu's hiding while the interface turns. Subclasses pass the shared properties on to their grids.
class VoruzaAssetBrowserViewController : public ui::ViewController,
                                         public ui::PopoverViewDelegate,
                                         public VoruzaCommonAccountViewControllerDelegate {
public:
    static constexpr double kOfflineAnimationDuration = 0.3;
    static constexpr double kDimmingDuration = 0.25;
    static constexpr double kDimmingAlpha = 0.25;
    static constexpr double kRedisplayDelay = 0.15;
    static constexpr double kOfflineBannerHeight = 30;
    static constexpr const char* kAccountMenuScene = "VoruzaCommonAccountViewController";

    ~VoruzaAssetBrowserViewController() override;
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
        return browserDelegate_.lock();
    }
    void setAssetBrowserDelegate(std::weak_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> delegate)
    {
        browserDelegate_ = std::move(delegate);
    }
    const std::shared_ptr<VoruzaAssetDataSource>& dataSource() const { return dataSource_; }
    void setDataSource(std::shared_ptr<VoruzaAssetDataSource> source) { dataSource_ = std::move(source); }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    void setCloud(std::shared_ptr<VoruzaCloud> cloud) { cloud_ = std::move(cloud); }

    // The offline bar: a subclass's scene may set its own before the view loads, else the base makes one.
    std::shared_ptr<ui::View> offlineBanner() const { return offlineBanner_.lock(); }
    void setOfflineBanner(std::weak_ptr<ui::View> banner) { offlineBanner_ = std::move(banner); }
    std::shared_ptr<ui::Label> offlineBannerLabel() const { return offlineBannerLabel_.lock(); }
    void setOfflineBannerLabel(std::weak_ptr<ui::Label> label) { offlineBannerLabel_ = std::move(label); }
    // The bar's distance from the top of the view.
    double offlineBannerTop() const { return offlineBannerTop_; }
    const std::shared_ptr<ui::BarButtonItem>& navigationBarAccountBarButtonItem() const { return accountItem_; }
    const std::shared_ptr<ui::ViewController>& myAccountMenu() const { return myAccountMenu_; }
    const std::shared_ptr<ui::PopoverView>& toolbarButtonPopoverView() const { return toolbarButtonPopoverView_; }
    const std::shared_ptr<ui::PopoverController>& toolbarPopoverController() const { return toolbarPopoverController_; }
    const std::shared_ptr<ui::View>& translucentBackgroundView() const { return translucentBackgroundView_; }
    bool isRotatingView() const { return rotatingView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void startLoadingSpinner();
    void stopLoadingSpinner();
    // The account button's action: a popover on a tablet, a pushed screen on a phone.
    void accountToolbarButtonHandler();
    // The account menu in a popover view over the dimmed screen.
    void displayAccountMenu();
    void showTranslucentBackgroundView(bool show, bool animated);
    void layoutTranslucentBackgroundView();
    void wentOffline();
    void wentOnline();
    void showOfflineBarWithoutAnimation();
    void hideOfflineBarWithoutAnimation();
    void willChangeStatusBarOrientationNotificationHandler(const ns::Notification& notification);
    void didChangeStatusBarOrientationNotificationHandler(const ns::Notification& notification);

    void popoverViewWillDismiss(ui::PopoverView& popover) override;
    void popoverViewDidDismiss(ui::PopoverView& popover) override;

private:
    // A new account menu from the common storyboard, for this screen and its cloud; none when no menu is known.
    std::shared_ptr<ui::ViewController> makeAccountMenu(bool withDelegate);
    void placeOfflineBanner();
    std::weak_ptr<VoruzaAssetBrowserViewController> weakSelf();

    std::weak_ptr<VoruzaAssetBrowserNavigationController> navigation_;
    std::weak_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> browserDelegate_;
    std::shared_ptr<VoruzaAssetDataSource> dataSource_;
    std::shared_ptr<VoruzaCloud> cloud_;
    std::weak_ptr<ui::View> offlineBanner_;
    std::weak_ptr<ui::Label> offlineBannerLabel_;
    std::shared_ptr<ui::View> ownBanner_; // the bar the base made, when no scene gave one
    double offlineBannerTop_ = 0;
    std::shared_ptr<ui::BarButtonItem> accountItem_;
    std::shared_ptr<ui::ViewController> myAccountMenu_;
    std::shared_ptr<ui::PopoverView> toolbarButtonPopoverView_;
    std::shared_ptr<ui::PopoverController> toolbarPopoverController_;
    std::shared_ptr<ui::View> translucentBackgroundView_;
    bool rotatingView_ = false;
    std::vector<ns::Connection> observers_;
};

// A picture element of a design library (an image, a brush, a style) over its title, on the common cell background.
class VoruzaDesignLibraryImageCollectionCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ImageCollectionCell";
    static std::shared_ptr<VoruzaDesignLibraryImageCollectionCell> create();
    const char* className() const override { return "VoruzaDesignLibraryImageCollectionCell"; }
    void awakeFromNib() override;
    void layoutSubviews() override;
    // No title, no picture, scaled to fit again, full alpha.
    void prepareForReuse() override;
    void setTitle(const std::string& title);
    std::string title() const;
    // Centred at its own size when smaller than the thumbnail view both ways; otherwise the view's scaling stays.
    void setImage(const cg::Image& image);
    cg::Image image() const;
    // The picture's alpha only; the title and background keep theirs.
    void setImageAlpha(double alpha);
    double imageAlpha() const;

    std::shared_ptr<ui::ImageView> backgroundImageView;
    std::shared_ptr<ui::ImageView> thumbnailView;
    std::shared_ptr<ui::Label> titleLabel;

protected:
    friend class ui::View;
    VoruzaDesignLibraryImageCollectionCell() = default;
};

// A vector element's cell: its picture over its title.
class VoruzaDesignLibraryVectorCollectionCell : public ui::CollectionViewCell {
public:
    static std::shared_ptr<VoruzaDesignLibraryVectorCollectionCell> create();
    const char* className() const override { return "VoruzaDesignLibraryVectorCollectionCell"; }
    void awakeFromNib() override;
    void layoutSubviews() override;
    // No title and no picture.
    void prepareForReuse() override;
    std::string title() const;
    void setTitle(const std::string& title);
    cg::Image thumbnail() const;
    void setThumbnail(const cg::Image& image);

    std::shared_ptr<ui::ImageView> thumbnailImageView;
    std::shared_ptr<ui::Label> titleLabel;

protected:
    friend class ui::View;
    VoruzaDesignLibraryVectorCollectionCell() = default;
};

// The grid's only cell of an empty library: a sign and a text, which say "offline" while offline.
class VoruzaDesignLibraryEmptyCollectionCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "EmptyCollectionCell";
    static std::shared_ptr<VoruzaDesignLibraryEmptyCollectionCell> create();
    const char* className() const override { return "VoruzaDesignLibraryEmptyCollectionCell"; }
    void layoutSubviews() override;
    void refreshMessage();
    static bool isOnline();

    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::Label> messageLabel;

protected:
    friend class ui::View;
    VoruzaDesignLibraryEmptyCollectionCell() = default;
};

// How a browser opens the one-up viewer, which lives above the browsers: it instantiates the common scene under
// this identifier, configures it through this face before its view loads, keeps the data source alive (the viewer
// holds it weakly) and pushes it.
class VoruzaCommonAssetOneUpViewerConfiguration {
public:
    static constexpr const char* kStoryboardIdentifier = "VoruzaCommonAssetOneUpViewControllerStoryboardID";
    virtual ~VoruzaCommonAssetOneUpViewerConfiguration() = default;
    virtual void setDataSource(std::weak_ptr<VoruzaAssetBrowserViewDataSource> source) = 0;
    virtual void setStartingIndex(std::size_t index) = 0;
    virtual void setShowInfoButton(bool show) = 0;
    virtual void setShowMultiSelect(bool show) = 0;
    virtual void setAssetBrowserNavigationController(std::weak_ptr<ui::NavigationController> navigation) = 0;
};
