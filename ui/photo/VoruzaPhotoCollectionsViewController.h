#pragma once

#include "model/assets/photo/VoruzaPhotoCatalog.h"
#include "model/assets/photo/VoruzaPhotoCollection.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "ui/assets/grid/VoruzaAssetBrowserCollectionViewController.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class VoruzaCommonErrorViewController;
class VoruzaPhotoAsset;
class VoruzaPhotoCollectionViewCell;
namespace ui {
class AlertController;
class ImageView;
class Label;
class RefreshControl;
} // namespace ui

// The button over an album cell: the sender of the open action, carrying the album.
class VoruzaPhotoCollectionButton : public ui::Button {
public:
    static std::shared_ptr<VoruzaPhotoCollectionButton> create();
    const char* className() const override { return "VoruzaPhotoCollectionButton"; }
    const std::shared_ptr<VoruzaPhotoCollection>& collection() const { return collection_; }
    void setCollection(std::shared_ptr<VoruzaPhotoCollection> collection) { collection_ = std::move(collection); }
    std::shared_ptr<VoruzaPhotoCollectionViewCell> cell() const { return cell_.lock(); }
    void setCell(std::weak_ptr<VoruzaPhotoCollectionViewCell> cell) { cell_ = std::move(cell); }

protected:
    friend class ui::View;
    VoruzaPhotoCollectionButton() = default;

private:
    std::shared_ptr<VoruzaPhotoCollection> collection_;
    std::weak_ptr<VoruzaPhotoCollectionViewCell> cell_;
};

// One album: its cover over its name, framed by hairlines, with the folder arrow.
class VoruzaPhotoCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "PhotoCollection";
    // The name's strip under the cover.
    static constexpr double kLabelStrip = 31;
    static std::shared_ptr<VoruzaPhotoCollectionViewCell> create();
    const char* className() const override { return "VoruzaPhotoCollectionViewCell"; }

    const std::shared_ptr<VoruzaPhotoCollection>& collection() const { return collection_; }
    void setCollection(std::shared_ptr<VoruzaPhotoCollection> collection) { collection_ = std::move(collection); }
    const std::optional<std::string>& collectionCoverGUID() const { return coverGUID_; }
    void setCollectionCoverGUID(std::optional<std::string> guid) { coverGUID_ = std::move(guid); }
    const std::shared_ptr<ui::ImageView>& collectionCoverImageView() const { return cover_; }
    const std::shared_ptr<ui::Label>& collectionLabel() const { return label_; }
    const std::shared_ptr<VoruzaPhotoCollectionButton>& collectionButton() const { return button_; }
    const std::shared_ptr<ui::ImageView>& collectionArrowImage() const { return arrow_; }
    // The six hairlines' thicknesses, one device pixel each.
    const ui::LayoutConstraintPtr& topLineConstraint() const { return topLine_; }
    const ui::LayoutConstraintPtr& leftLineConstraint() const { return leftLine_; }
    const ui::LayoutConstraintPtr& rightLineConstraint() const { return rightLine_; }
    const ui::LayoutConstraintPtr& bottomLineConstraint() const { return bottomLine_; }
    const ui::LayoutConstraintPtr& dividerLineConstraint() const { return dividerLine_; }
    const ui::LayoutConstraintPtr& shadowLineConstraint() const { return shadowLine_; }

    void prepareForReuse() override;
    void layoutSubviews() override;
    // Shows the cover from transparent; animated, it fades in over 0.3 s.
    void displayThumbnail(const cg::Image& image, double alpha, bool animated);

protected:
    friend class ui::View;
    VoruzaPhotoCollectionViewCell() = default;

private:
    void awake();

    std::shared_ptr<VoruzaPhotoCollection> collection_;
    std::optional<std::string> coverGUID_;
    std::shared_ptr<ui::ImageView> cover_;
    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<VoruzaPhotoCollectionButton> button_;
    std::shared_ptr<ui::ImageView> arrow_;
    std::vector<std::shared_ptr<ui::View>> lines_; // top, left, right, bottom, divider, shadow
    ui::LayoutConstraintPtr topLine_, leftLine_, rightLine_, bottomLine_, dividerLine_, shadowLine_;
};

// The one cell of a catalog without albums: its message over an icon.
class VoruzaPhotoEmptyCatalogCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "EmptyCatalog";
    static std::shared_ptr<VoruzaPhotoEmptyCatalogCell> create();
    const char* className() const override { return "VoruzaPhotoEmptyCatalogCell"; }
    const std::shared_ptr<ui::Label>& label() const { return label_; }
    const std::shared_ptr<ui::ImageView>& filesIcon() const { return icon_; }
    void layoutSubviews() override;
    // The no-albums text and icon online, the no-connection ones offline.
    void refreshMessage();

protected:
    friend class ui::View;
    VoruzaPhotoEmptyCatalogCell() = default;

private:
    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<ui::ImageView> icon_;
};

// The photo source's first screen: the user's catalog's albums, 20 to a page, as a grid of covers; empty, offline
// and error states; a tap opens the album's photo grid. Main thread only.
class VoruzaPhotoCollectionsViewController : public VoruzaAssetBrowserCollectionViewController,
                                             public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kSceneIdentifier = "VoruzaPhotoCollectionsViewController";
    static constexpr const char* kShowCollectionSegue = "showCollection";
    static constexpr unsigned long kPageSize = 20;
    using CatalogBlock = std::function<void(const std::shared_ptr<VoruzaPhotoCatalog>&)>;
    using CollectionsBlock = std::function<void(const std::optional<VoruzaPhotoCatalog::Collections>&)>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr&)>;

    static std::shared_ptr<VoruzaPhotoCollectionsViewController> create();
    // The photo browser's scenes and segues, in both of its storyboards.
    static void registerScenes();
    const char* className() const override { return "VoruzaPhotoCollectionsViewController"; }

    const std::shared_ptr<VoruzaPhotoCatalog>& catalog() const { return catalog_; }
    const std::vector<std::shared_ptr<VoruzaPhotoCollection>>& collections() const { return collections_; }
    const std::map<std::string, std::shared_ptr<VoruzaPhotoAsset>>& requestedThumbnails() const
    {
        return requestedThumbnails_;
    }
    const std::optional<std::string>& lastCollectionNameRequested() const { return lastName_; }
    bool initialQueryRequested() const { return initialQueryRequested_; }
    bool queryForMoreData() const { return queryForMoreData_; }
    bool catalogLoaded() const { return catalogLoaded_; }
    bool collectionsLoaded() const { return collectionsLoaded_; }
    bool isEmptyCatalog() const { return emptyCatalog_; }
    bool shouldShowCatalogLoadingErrorAlert() const { return shouldShowAlert_; }
    bool isAppearing() const { return appearing_; }
    std::shared_ptr<VoruzaCommonErrorViewController> errorViewController() const { return errorView_.lock(); }
    const std::shared_ptr<ui::RefreshControl>& refreshControl() const { return refresh_; }

    void loadItems() override;
    void loadCatalog(CatalogBlock onSuccess, ErrorBlock onError);
    void loadFirstPage(std::function<void()> completion);
    void loadCollectionsAfterName(const std::optional<std::string>& name, CollectionsBlock onSuccess,
                                  ErrorBlock onError);
    void loadNextPageOfData();
    void showFullscreenErrorView(const ns::ErrorPtr& error);
    void hideFullScreenErrorView();
    void showCatalogLoadingErrorAlert();
    // The pull-to-refresh action.
    void refreshPulled();

    // The album button's actions.
    void highlightCollection(ns::Object* sender);
    void unhighlightCollection(ns::Object* sender);
    void showCollection(const std::shared_ptr<ns::Object>& sender);

    std::optional<std::string> localizedDataSourceName() override;
    std::optional<std::string> dataSourceImageName() override { return std::string(kSourceImage); }
    static constexpr const char* kSourceImage = "button-source-selection-photos-image";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    // Switched in by the container while it shows: the screen appears then, and loads.
    void didMoveToParentViewController(ui::ViewController* parent) override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation) override;
    void prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender) override;

    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath&) override;
    std::shared_ptr<ui::CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(ui::CollectionView&, const std::string& kind,
                                                    const ns::IndexPath&) override;
    void collectionViewDidEndDisplayingCell(ui::CollectionView&, ui::CollectionViewCell&,
                                            const ns::IndexPath&) override;
    void scrollViewDidScroll(ui::ScrollView&) override;

    // The flow layout's questions.
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                       const ns::IndexPath&) override;
    using VoruzaAssetBrowserCollectionViewController::collectionViewLayoutSizeForItemAtIndexPath;
    std::optional<ui::EdgeInsets>
    collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewLayout&, long section) override;
    using VoruzaAssetBrowserCollectionViewController::collectionViewLayoutInsetForSectionAtIndex;
    std::optional<ui::Size> collectionViewLayoutReferenceSizeForHeaderInSection(ui::CollectionView&,
                                                                                ui::CollectionViewLayout&,
                                                                                long section) override;
    std::optional<ui::Size> collectionViewLayoutReferenceSizeForFooterInSection(ui::CollectionView&,
                                                                                ui::CollectionViewLayout&,
                                                                                long section) override;
    // The section insets of the idiom and orientation.
    static ui::EdgeInsets sectionInsetFor(ui::InterfaceOrientation orientation);

protected:
    friend class ui::ViewController;
    VoruzaPhotoCollectionsViewController() = default;
    std::shared_ptr<ui::CollectionViewLayout> makeLayout() override;

private:
    std::weak_ptr<VoruzaPhotoCollectionsViewController> weakSelf();
    // The layout's spacing and insets for the orientation.
    void applyLayout(ui::InterfaceOrientation orientation);
    // Reloads the grid in a 0.2 s cross-dissolve, then opens the page gate.
    void reloadCrossDissolving(bool openGate);
    // The cover's thumbnail, for the cell that asks while it still shows the album.
    void downloadCover(const std::shared_ptr<VoruzaPhotoAsset>& cover,
                       const std::shared_ptr<VoruzaPhotoCollection>& album,
                       const std::shared_ptr<VoruzaPhotoCollectionViewCell>& cell);
    // The cell on screen that shows the album; none when it scrolled off or shows another.
    std::shared_ptr<VoruzaPhotoCollectionViewCell>
    cellShowing(const std::shared_ptr<VoruzaPhotoCollection>& album) const;

    std::shared_ptr<VoruzaPhotoCatalog> catalog_;
    std::vector<std::shared_ptr<VoruzaPhotoCollection>> collections_;
    std::map<std::string, std::shared_ptr<VoruzaPhotoAsset>> requestedThumbnails_;
    std::optional<std::string> lastName_;
    // Albums whose cover is being looked for, so a redisplay meanwhile asks no second listing.
    std::set<const VoruzaPhotoCollection*> coverListings_;
    bool initialQueryRequested_ = false;
    bool queryForMoreData_ = true;
    // Counts the first pages asked for: a page's answer that comes after a later first page was asked is dropped.
    std::uint64_t firstPagesAsked_ = 0;
    bool catalogLoaded_ = false;
    bool collectionsLoaded_ = false;
    bool emptyCatalog_ = false;
    bool shouldShowAlert_ = false;
    bool appearing_ = false;
    std::weak_ptr<VoruzaCommonErrorViewController> errorView_;
    std::shared_ptr<ui::RefreshControl> refresh_;
    std::shared_ptr<ui::CollectionViewFlowLayout> layout_;
};
