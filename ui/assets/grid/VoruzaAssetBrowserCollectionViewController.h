#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewWaterfallLayout.h"
#include "ui/assets/VoruzaAssetBrowserContracts.h"
#include "ui/assets/grid/VoruzaAssetBrowserSourceSelection.h"

#include <memory>
#include <string>

namespace ui {
class ActivityIndicatorView;
class Label;
} // namespace ui

// What the footer below a browser grid shows.
enum class VoruzaAssetBrowserFooterType : unsigned long { Loading = 0, Error = 1 };

// The footer below a browser grid: a spinner while the next page loads, or a line saying loading more failed.
class VoruzaAssetBrowserLoadingFooterView : public ui::CollectionReusableView {
public:
    static constexpr const char kNib[] = "AssetBrowser_GridLoadingFooterView";
    static std::shared_ptr<VoruzaAssetBrowserLoadingFooterView> create();
    const char* className() const override { return "VoruzaAssetBrowserLoadingFooterView"; }

    VoruzaAssetBrowserFooterType type() const { return type_; }
    void setType(VoruzaAssetBrowserFooterType type);
    const std::shared_ptr<ui::Label>& label() const { return label_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& spinner() const { return spinner_; }
    void prepareForReuse() override;
    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaAssetBrowserLoadingFooterView() = default;

private:
    VoruzaAssetBrowserFooterType type_ = VoruzaAssetBrowserFooterType::Loading;
    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
};

// The base of every grid in the asset browser: the source header above the grid, the loading footer below it, both
// tied to the browser's container, and empty answers to what the container asks of a component. The grid is a
// waterfall unless a subclass makes another layout; the base gives the header and footer their heights there.
// Main thread only.
class VoruzaAssetBrowserCollectionViewController : public ui::ViewController,
                                                   public VoruzaCommonCollectionDisplayProtocol,
                                                   public VoruzaAssetBrowserSourceSelectionHeaderViewDelegate,
                                                   public ui::CollectionViewDataSource,
                                                   public ui::CollectionViewDelegateWaterfallLayout {
public:
    static constexpr const char kHeaderIdentifier[] = "Header Cell";
    static constexpr const char kFooterIdentifier[] = "Loading Footer Cell";
    // The footer's height while one shows.
    static constexpr double kFooterHeight = 42;
    static std::shared_ptr<VoruzaAssetBrowserCollectionViewController> create();
    const char* className() const override { return "VoruzaAssetBrowserCollectionViewController"; }

    const std::string& dataSourceType() const { return dataSourceType_; }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    std::shared_ptr<VoruzaAssetBrowserNavigationController> assetBrowserNavigationController() const
    {
        return navigation_.lock();
    }
    std::shared_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> assetBrowserDelegate() const
    {
        return delegate_.lock();
    }
    std::shared_ptr<VoruzaAssetBrowserSourceSelectionGridHeaderView> dataSourceSelectionHeaderView() const
    {
        return header_.lock();
    }
    std::shared_ptr<VoruzaAssetBrowserLoadingFooterView> collectionFooterView() const { return footer_.lock(); }
    VoruzaAssetBrowserFooterType footerType() const { return footerType_; }
    bool showingFooterView() const { return showingFooter_; }
    bool hideSourceSelectionHeader() const { return hideHeader_; }
    cg::Point initialSourceSelectorOffset() const { return initialOffset_; }
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    // Told of a pick in the source popup; nothing here.
    virtual void sourceTypeDidChange(const ns::Notification&) {}

    // What the container asks.
    void setupNavigationBar() override;
    void showLoadingFooter() override;
    void showErrorFooter() override;
    void hideFooter() override;
    bool implementsSourceSelectorContentOffset() const override { return true; }
    cg::Point sourceSelectorContentOffset() override;
    void setSourceSelectorContentOffset(cg::Point offset) override;
    void setAssetBrowserNavigationController(std::weak_ptr<VoruzaAssetBrowserNavigationController> navigation) override
    {
        navigation_ = std::move(navigation);
    }
    void setAssetBrowserDelegate(std::weak_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> delegate) override
    {
        delegate_ = std::move(delegate);
    }
    void setDataSourceType(const std::string& type) override { dataSourceType_ = type; }
    void setCloud(std::shared_ptr<VoruzaCloud> cloud) override { cloud_ = std::move(cloud); }

    // What the header asks.
    std::map<std::string, std::string> availableDataSourceTitles() override;
    std::map<std::string, std::string> availableDataSourceImageNames() override;
    void headerViewDidSelectSourceType(const std::string& type) override;
    void didTapSourceSelectionView(VoruzaAssetBrowserSourceSelectionGridHeaderView& header) override;

    // The grid. The base has no items.
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long) override { return 0; }
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath&) override;
    std::shared_ptr<ui::CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(ui::CollectionView&, const std::string& kind,
                                                    const ns::IndexPath&) override;
    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                        const ns::IndexPath&) override;
    double collectionViewLayoutHeightForHeaderInSection(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                        long section) override;
    double collectionViewLayoutHeightForFooterInSection(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                        long section) override;

    // The header and footer nibs, as code in the asset browser's bundle, and the popup's scene.
    static void registerNibs();

protected:
    friend class ui::ViewController;
    VoruzaAssetBrowserCollectionViewController() = default;
    // The grid's layout; a waterfall by default.
    virtual std::shared_ptr<ui::CollectionViewLayout> makeLayout();

private:
    void applyOffset(const std::shared_ptr<VoruzaAssetBrowserSourceSelectionGridHeaderView>& header) const;

    std::string dataSourceType_;
    std::shared_ptr<VoruzaCloud> cloud_;
    std::weak_ptr<VoruzaAssetBrowserNavigationController> navigation_;
    std::weak_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> delegate_;
    std::weak_ptr<VoruzaAssetBrowserSourceSelectionGridHeaderView> header_;
    std::weak_ptr<VoruzaAssetBrowserLoadingFooterView> footer_;
    VoruzaAssetBrowserFooterType footerType_ = VoruzaAssetBrowserFooterType::Loading;
    bool showingFooter_ = false;
    bool hideHeader_ = false;
    bool headerRegistered_ = false;
    cg::Point initialOffset_;
    std::shared_ptr<ui::CollectionView> collectionView_;
    ns::Connection sourceChanged_;
};
