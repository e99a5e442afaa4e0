#pragma once

#include "platform/ca/Animation.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewWaterfallLayout.h"
#include "ui/assets/VoruzaAssetBrowserPages.h"
#include "ui/market/browser/VoruzaMarketDataSource.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaCloud;
class VoruzaMarketAsset;
namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// The inner notices that ask for the design-library choice; the object is the asking cell.
inline constexpr const char ShowVoruzaMarketDesignLibraryFirstUseDialog[] =
    "ShowVoruzaMarketDesignLibraryFirstUseDialog";
inline constexpr const char ShowVoruzaMarketDesignLibraryPopover[] = "ShowVoruzaMarketDesignLibraryPopover";

// What the grid tells the screen that embeds it.
class VoruzaMarketAssetContainerChildViewController {
public:
    virtual ~VoruzaMarketAssetContainerChildViewController() = default;
    virtual void willLoadData() = 0;
    virtual void didLoadDataWithCount(std::uint64_t count) = 0;
    virtual bool didPerformSearch() = 0;
    virtual std::string searchTerm() = 0;
};

// What the asset's details screen takes from the grid that opens it.
class VoruzaMarketAssetDetailsInput {
public:
    static constexpr const char* kSceneIdentifier = "VoruzaMarketAssetDetailsViewController";
    static constexpr const char* kSegueIdentifier = "VoruzaMarketAssetDetailsSegueID";
    virtual ~VoruzaMarketAssetDetailsInput() = default;
    virtual void setAsset(std::shared_ptr<VoruzaMarketAsset> asset) = 0;
    virtual void setFilterInclusive(bool inclusive) = 0;
    virtual void setCategoryFilter(std::vector<std::string> filter) = 0;
    virtual void setCloud(std::shared_ptr<VoruzaCloud> cloud) = 0;
};

// One asset of the grid: thumbnail, title, creator and a download-or-open button. The button spins while the
// asset is saved, and turns to open only once the save succeeded and the spin has run its two seconds.
class VoruzaMarketAssetCollectionViewCell : public ui::CollectionViewCell, public ca::AnimationDelegate {
public:
    static constexpr const char* kReuseIdentifier = "Market Asset Collection View Cell";
    static constexpr const char* kSpinKey = "rotationAnimation";
    static std::shared_ptr<VoruzaMarketAssetCollectionViewCell> create();
    const char* className() const override { return "VoruzaMarketAssetCollectionViewCell"; }

    void awakeFromNib() override;
    void layoutSubviews() override;
    void prepareForReuse() override;
    void setHighlighted(bool highlighted) override;

    std::shared_ptr<VoruzaMarketAsset> asset() const { return asset_.lock(); }
    // Also the downloaded look, from the asset's flag.
    void setAsset(const std::shared_ptr<VoruzaMarketAsset>& asset);
    const std::optional<std::string>& assetID() const { return assetID_; }
    void setAssetID(std::optional<std::string> id) { assetID_ = std::move(id); }
    bool isDownloaded() const { return downloaded_; }
    void setDownloaded(bool downloaded);
    std::string title() const;
    void setTitle(const std::string& title);
    // The name without the "by" format around it.
    std::string creatorName() const { return creatorName_; }
    void setCreatorName(const std::optional<std::string>& name);
    void setCreatorAvatar(const cg::Image& image);
    cg::Image thumbnail() const;
    void setThumbnail(const cg::Image& image);
    void setThumbnailWithAlpha(const cg::Image& image, double alpha);
    // No picture came for the item: the no-preview mark, centred, until the cell is reused.
    void showThumbnailFailed();
    void showHighlightOverlayView();
    void hideHighlightOverlayView();
    void resetOpenButtonImage() { setDownloaded(downloaded_); }
    void downloadOpenButtonTouchUpInside();

    // The save's spin: at least its two seconds, and over when the save's answer is in as well.
    void animateDownloadAssetButton();
    bool isSpinning() const { return spinning_; }
    // The save's outcome: success opens once the spin is over; a failure brings the download look back now.
    void downloadDidFinish(bool succeeded);
    void animationDidStop(ca::Animation& animation, bool finished) override;

    // Outlets.
    std::shared_ptr<ui::Button> downloadOpenButton;
    std::shared_ptr<ui::ImageView> backgroundImage, thumbnailImageView, creatorAvatarImageView;
    std::shared_ptr<ui::Label> titleLabel, creatorNameLabel;
    std::shared_ptr<ui::View> highlightOverlayView;

protected:
    friend class ui::View;
    VoruzaMarketAssetCollectionViewCell() = default;

private:
    void endSpin();
    void settle();

    std::weak_ptr<VoruzaMarketAsset> asset_; // the data source holds its assets
    std::optional<std::string> assetID_;
    std::string creatorName_;
    bool downloaded_ = false;
    bool spinning_ = false;
    bool spinRan_ = false;
    std::optional<bool> saveResult_;
};

// The band over the grid while a search is active: "Results for" the term.
class VoruzaMarketAssetCollectionViewSearchHeaderCell : public ui::CollectionReusableView {
public:
    static constexpr const char* kReuseIdentifier = "kCollectionViewHeaderCellIdentifier";
    static std::shared_ptr<VoruzaMarketAssetCollectionViewSearchHeaderCell> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaMarketAssetCollectionViewSearchHeaderCell"; }
    const std::string& searchTerm() const { return searchTerm_; }
    // The label takes the measured text, below 35 points of space and within the header.
    void setSearchTerm(const std::string& term);

    std::shared_ptr<ui::Label> textLabel;

protected:
    friend class ui::View;
    VoruzaMarketAssetCollectionViewSearchHeaderCell() = default;

private:
    std::string searchTerm_;
};

// What the kit's one-up viewer shows of a market asset: its 1024-point PNG rendition, zoomable.
class VoruzaMarketAssetViewAdapter : public VoruzaAssetViewAdapter {
public:
    explicit VoruzaMarketAssetViewAdapter(std::shared_ptr<VoruzaMarketAsset> asset) : asset_(std::move(asset)) {}
    const std::shared_ptr<VoruzaMarketAsset>& asset() const { return asset_; }

    // While the network is online.
    bool isAvailable() override;
    void escalateDownload() override;
    void deEscalateDownload() override;
    std::optional<std::string> name() override;
    std::optional<std::string> GUID() override;
    std::shared_ptr<ui::View> loadAssetIntoView(LoadCompletion completion, LoadError errorBlock) override;

private:
    std::shared_ptr<VoruzaMarketAsset> asset_;
};

// The scrolling wall of market assets over a paged data source, on a waterfall layout: items sized to their
// thumbnails, the host filter's outsiders dimmed and closed, the next page asked for past 80 % of the scroll.
class VoruzaMarketAssetCollectionViewController : public ui::ViewController,
                                                  public ui::CollectionViewDataSource,
                                                  public ui::CollectionViewDelegateWaterfallLayout,
                                                  public VoruzaMarketDataSourceDelegate {
public:
    static constexpr const char* kSceneIdentifier = "VoruzaMarketAssetCollectionViewController";
    static std::shared_ptr<VoruzaMarketAssetCollectionViewController> create();
    const char* className() const override { return "VoruzaMarketAssetCollectionViewController"; }

    std::shared_ptr<VoruzaMarketDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<VoruzaMarketDataSource>& source);
    std::shared_ptr<VoruzaMarketAssetContainerChildViewController> parent() const { return parent_.lock(); }
    void setParent(std::weak_ptr<VoruzaMarketAssetContainerChildViewController> parent) { parent_ = std::move(parent); }
    long columnCount() const { return columnCount_; }
    void setColumnCount(long count);
    bool isFilterInclusive() const { return filterInclusive_; }
    void setFilterInclusive(bool inclusive) { filterInclusive_ = inclusive; }
    const std::vector<std::string>& categoryFilter() const { return categoryFilter_; }
    void setCategoryFilter(std::vector<std::string> filter) { categoryFilter_ = std::move(filter); }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    void setCloud(std::shared_ptr<VoruzaCloud> cloud) { cloud_ = std::move(cloud); }
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<ui::CollectionViewWaterfallLayout>& layout() const { return layout_; }

    // The item of an asset in a column of that width: the thumbnail's height at the column's inner width (never
    // enlarged; square for an asset smaller than its thumbnail), plus the two text rows.
    static ui::Size itemSizeForAsset(const VoruzaMarketAsset& asset, double columnWidth);
    // The host's filter keeps this asset out.
    bool isAssetDimmed(const VoruzaMarketAsset& asset) const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    long numberOfSectionsInCollectionView(ui::CollectionView&) override { return 1; }
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath&) override;
    bool collectionViewShouldSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath&) override;
    // Also opens the asset's details screen, where the market's screens above this library are present.
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath&) override;
    void prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender) override;
    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                        const ns::IndexPath&) override;
    double collectionViewLayoutHeightForHeaderInSection(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                        long section) override;
    std::shared_ptr<ui::CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(ui::CollectionView& view, const std::string& kind,
                                                    const ns::IndexPath& path) override;
    void scrollViewDidScroll(ui::ScrollView&) override;
    // Pages that do not fill the grid leave nothing to scroll past 80 %: the next page is asked at once.
    void viewDidLayoutSubviews() override;

    void willLoadDataFromScratch() override;
    void didLoadMoreDataWithCount(std::uint64_t count) override;

protected:
    friend class ui::ViewController;
    VoruzaMarketAssetCollectionViewController() = default;

private:
    bool isPad() const;
    std::shared_ptr<VoruzaMarketAsset> assetAt(const ns::IndexPath& path) const;

    std::weak_ptr<VoruzaMarketDataSource> dataSource_; // the embedding screen owns it
    std::weak_ptr<VoruzaMarketAssetContainerChildViewController> parent_;
    long columnCount_ = 2;
    bool filterInclusive_ = true;
    std::vector<std::string> categoryFilter_;
    std::shared_ptr<VoruzaCloud> cloud_;
    std::optional<ns::IndexPath> lastHighlighted_;
    std::shared_ptr<ui::CollectionView> collectionView_;
    std::shared_ptr<ui::CollectionViewWaterfallLayout> layout_;
};
