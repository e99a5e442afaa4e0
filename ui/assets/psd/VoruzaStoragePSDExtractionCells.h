#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/graphics/Image.h"
#include "platform/ui/lists/CollectionView.h"

#include <memory>

namespace ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
class TextField;
} // namespace ui
class VoruzaAssetPSDFile;
class VoruzaPSDLayerImage;
class VoruzaPSDPreviewLayerComp;
class VoruzaStoragePSDAssetScrollView;
class VoruzaStoragePSDAssetViewScrollViewDelegate;
class VoruzaStoragePSDLayerCompsDropDownButton;

// Posted (no object, no user info) when the document cell's edit button is tapped: the search bar goes back to its
// button, empty.
inline constexpr const char VoruzaStoragePSDMainCollectionFilterCellDidFinishDisplayingNotification[] =
    "kVoruzaStoragePSDMainCollectionFilterCellDidFinishDisplayingNotification";

// The main grid's first cell: the whole document on the zoomable canvas, the comps button and the draw and edit
// buttons above it. Setting the file loads its rendition (460 points square, high priority), one load at a time; a
// failed, cancelled or undecodable load shows the no-preview panel and tells the parent.
class VoruzaStoragePSDMainCollectionAssetCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "OneUpCell";
    static constexpr double kToolbarHeight = 45;
    static std::shared_ptr<VoruzaStoragePSDMainCollectionAssetCell> create(const ui::Rect& frame = {0, 0, 600, 565});
    const char* className() const override { return "VoruzaStoragePSDMainCollectionAssetCell"; }

    const std::shared_ptr<VoruzaAssetPSDFile>& asset() const { return asset_; }
    void setAsset(std::shared_ptr<VoruzaAssetPSDFile> asset);
    void loadAsset() { loadAssetFromImageService(false); }
    const std::shared_ptr<VoruzaPSDPreviewLayerComp>& layerComp() const { return layerComp_; }
    void setLayerComp(std::shared_ptr<VoruzaPSDPreviewLayerComp> comp);
    const std::shared_ptr<VoruzaPSDPreviewLayerComp>& appliedLayerComp() const { return appliedLayerComp_; }
    void setAppliedLayerComp(std::shared_ptr<VoruzaPSDPreviewLayerComp> comp);
    std::shared_ptr<VoruzaStoragePSDAssetViewScrollViewDelegate> parent() const { return parent_.lock(); }
    void setParent(std::weak_ptr<VoruzaStoragePSDAssetViewScrollViewDelegate> parent);

    void showLayerCompsButton();
    void hideLayerCompsButton();
    void showDrawSelectionButton();
    void hideDrawSelectionButton();
    void showEditSelectionButton();
    void hideEditSelectionButton();
    // Drawing and scrolling always change together.
    void enableDrawing();
    void disableDrawing();
    void clearSelection();
    ui::Rect layerCompsButtonFrame() const;
    void didShowLayerCompsDropDown();
    void didHideLayerCompsDropDown();
    void loadAssetFromImageService(bool useLayerComp);
    void displayNoAsset();

    bool isLoadingThumbnail() const { return loadingThumbnail_; }
    bool isThumbnailLoaded() const { return thumbnailLoaded_; }

    std::shared_ptr<ui::View> layerCompsToolbar;
    std::shared_ptr<VoruzaStoragePSDLayerCompsDropDownButton> layerCompsButton;
    std::shared_ptr<ui::Button> drawSelectionButton, editSelectionButton;
    std::shared_ptr<VoruzaStoragePSDAssetScrollView> scrollView;
    std::shared_ptr<ui::ActivityIndicatorView> spinner;
    std::shared_ptr<ui::View> noPreviewView;
    std::shared_ptr<ui::ImageView> noPreviewImageView;
    std::shared_ptr<ui::Label> noPreviewLabel;

protected:
    friend class ui::View;
    VoruzaStoragePSDMainCollectionAssetCell() = default;
    void setUpAssetCell();

private:
    void finishLoad(const std::optional<cg::Image>& image);

    std::shared_ptr<VoruzaAssetPSDFile> asset_;
    std::shared_ptr<VoruzaPSDPreviewLayerComp> layerComp_, appliedLayerComp_;
    std::weak_ptr<VoruzaStoragePSDAssetViewScrollViewDelegate> parent_;
    bool loadingThumbnail_ = false;
    bool thumbnailLoaded_ = false;
};

// The main grid's second cell: the selection bar (select an area, "or", view and search the layers) or the search
// bar, whose button turns into the field.
class VoruzaStoragePSDMainCollectionFilterCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "DrawSelectionAndFilterCell";
    static std::shared_ptr<VoruzaStoragePSDMainCollectionFilterCell> create(const ui::Rect& frame = {0, 0, 600, 90});
    const char* className() const override { return "VoruzaStoragePSDMainCollectionFilterCell"; }

    void beginFilteringLayers();
    void endFilteringLayers();
    void showFilterToolbar();
    void hideFilterToolbar();
    void showSelectionToolbar();
    void hideSelectionToolbar();
    void clearTextField();
    void filterLayerTextFieldClearButtonTouchUpInside();
    void didFinishDisplayingNotificationHandler();
    void prepareForReuse() override;

    std::shared_ptr<ui::View> selectOrFilterToolbarView;
    std::shared_ptr<ui::Button> selectAreaButton;
    std::shared_ptr<ui::Label> orLabel;
    std::shared_ptr<ui::Button> viewAndSearchButton;
    std::shared_ptr<ui::View> filterToolbar;
    std::shared_ptr<ui::Button> filterLayersButton;
    std::shared_ptr<ui::View> filterTextFieldWrapperView;
    std::shared_ptr<ui::TextField> filterTextField;
    std::shared_ptr<ui::Button> clearButton;
    std::shared_ptr<ui::View> bottomSeparatorView;

protected:
    friend class ui::View;
    VoruzaStoragePSDMainCollectionFilterCell() = default;
    void setUpFilterCell();

private:
    ns::Connection finished_;
};

// One layer or group: its thumbnail, its name in the strip under it (a group with its icon left and arrow right),
// and the multiple selection's check mark.
class VoruzaStoragePSDCollectionViewAssetViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kMainGridReuseIdentifier = "LayerCell";
    static constexpr const char* kCollectionsReuseIdentifier = "PSDAssetThumbnailCollectionViewCell";
    // The title strip, which a tap on a group opens.
    static ui::Rect titleStrip() { return {0, 111, 200, 37}; }
    static std::shared_ptr<VoruzaStoragePSDCollectionViewAssetViewCell> create(const ui::Rect& frame = {0, 0, 200,
                                                                                                        156});
    const char* className() const override { return "VoruzaStoragePSDCollectionViewAssetViewCell"; }

    const std::shared_ptr<VoruzaPSDLayerImage>& psdLayerImage() const { return layerImage_; }
    void setPsdLayerImage(std::shared_ptr<VoruzaPSDLayerImage> image);
    bool isFolder() const { return folder_; }
    void setFolder(bool folder);
    void setSelected(bool selected) override;
    // From any thread; dropped while the process uses a quarter of the physical memory or more.
    void displayThumbnail(const cg::Image& image, double alpha, bool animated);
    void repositionTitleContainerElements();
    void prepareForReuse() override;

    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::View> titleLabelContainer;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::ImageView> folderImage, folderArrowImage;
    std::shared_ptr<ui::ImageView> selectionCheckmark;
    std::shared_ptr<ui::View> rightSeparator, bottomSeparator;
    std::shared_ptr<ui::ActivityIndicatorView> spinnerView;

protected:
    friend class ui::View;
    VoruzaStoragePSDCollectionViewAssetViewCell() = default;
    void setUpLayerCell();

private:
    void showCheckmarkBySetting();

    std::shared_ptr<VoruzaPSDLayerImage> layerImage_;
    bool folder_ = false;
};
