#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/graphics/Image.h"
#include "platform/ui/containers/PopoverView.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "ui/assets/psd/VoruzaStoragePSDAssetScrollView.h"
#include "ui/assets/psd/VoruzaStoragePSDContainerViewController.h"

#include <memory>
#include <optional>
#include <vector>

class VoruzaStoragePSDCollectionViewAssetViewCell;
class VoruzaStoragePSDLayerCompsDropDownButton;
class VoruzaStoragePSDLayerCompsViewController;
class VoruzaStoragePSDMainCollectionAssetCell;
class VoruzaStoragePSDMainCollectionFilterCell;
namespace ns {
class Operation;
class OperationQueue;
} // namespace ns
namespace ui {
class TextField;
}

// The extraction's main grid, the container's embedded first screen: the document cell with the canvas, the
// select-or-search cell, and one layer cell per layer the enumerator lets through (the visible top-level layers, or
// those a drawn area touches). It starts in drawing mode (the grid still, at its top); an area drawn, or view and
// search, turns it to browsing mode (the layers scrolled into view), the edit button back. A tap on a layer picks
// it (in multiple selection it toggles the pick, and an area drawn also picks the layers it touches); search keeps
// the layers whose names hold the text, case and accents aside. It posts the container's pull, cancel and send
// notices.
class VoruzaStoragePSDMainCollectionViewController : public ui::ViewController,
                                                     public VoruzaStoragePSDContainerChildViewControllerDelegate,
                                                     public VoruzaStoragePSDAssetViewScrollViewDelegate,
                                                     public ui::CollectionViewDataSource,
                                                     public ui::CollectionViewDelegateFlowLayout,
                                                     public ui::GestureRecognizerDelegate,
                                                     public ui::PopoverViewDelegate {
public:
    static constexpr long kAssetSection = 0;
    static constexpr long kFilterSection = 1;
    static constexpr long kLayerSection = 2;
    static constexpr double kLayerRowHeight = 156;

    static constexpr const char* kStoryboardIdentifier = "VoruzaStoragePSDMainCollectionViewControllerId";
    static std::shared_ptr<VoruzaStoragePSDMainCollectionViewController> create();
    const char* className() const override { return "VoruzaStoragePSDMainCollectionViewController"; }

    std::shared_ptr<VoruzaPSDPreviewLayerComp> selectedLayerComp() override { return selectedComp_; }
    void deselectAllSelectedLayers() override;
    void setCurrentAsset(std::weak_ptr<VoruzaAssetPSDFile> asset) override { asset_ = std::move(asset); }
    void setPsdPreview(std::shared_ptr<VoruzaPSDPreview> preview) override;
    void setMainViewController(std::weak_ptr<VoruzaStoragePSDMainViewController> main) override
    {
        main_ = std::move(main);
    }

    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collection_; }
    // The cells of the first two items while they are on the screen.
    std::shared_ptr<VoruzaStoragePSDMainCollectionAssetCell> assetCell() const { return assetCell_.lock(); }
    std::shared_ptr<VoruzaStoragePSDMainCollectionFilterCell> filterCell() const { return filterCell_.lock(); }
    std::shared_ptr<VoruzaStoragePSDAssetScrollView> canvas() const;
    const std::vector<std::shared_ptr<VoruzaPSDLayerImage>>& layers() const { return layers_; }
    void setLayers(std::vector<std::shared_ptr<VoruzaPSDLayerImage>> layers);
    const std::vector<std::shared_ptr<VoruzaPSDLayerImage>>& displayLayers() const { return displayLayers_; }
    // The visible top-level layers, top first, as the grid first lists them.
    const std::vector<std::shared_ptr<VoruzaPSDLayerImage>>& layerImages() const { return topLayers_; }
    // The layers the last drawn area touched, as the enumerator yielded them.
    const std::vector<std::shared_ptr<VoruzaPSDLayerImage>>& lassoedLayers() const { return lassoed_; }
    const std::optional<cg::Path>& drawnPath() const { return drawnPath_; }
    const std::optional<std::string>& filterString() const { return filterString_; }
    // Batch k asks the renditions of rows k * chunk to k * chunk + chunk - 1 of the list shown as the grid appeared.
    const std::vector<std::shared_ptr<ns::Operation>>& batchOperations() const { return opsArray_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // A tap on the displayed layer of that row, as handleTap makes it.
    void pickLayerAtIndex(std::size_t index);
    // A tap at that point of the row's cell: on a group's title strip it opens the group in the explorer, elsewhere
    // it picks.
    void tapLayerAtIndex(std::size_t index, ui::Point inCell);
    void prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender) override;
    void handleTap(ui::GestureRecognizer& recognizer);
    void handleLongPress(ui::GestureRecognizer& recognizer);
    // A long press on the displayed layer of that row: unless it is the background, its 400-point rendition shows
    // large over the darkened screen.
    void longPressLayerAtIndex(std::size_t index);
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;
    void scrollViewDidDrawSelectionWithPath(const ui::BezierPath& path, ui::Size thumbnailSize,
                                            double zoomScale) override;
    void scrollViewDidShowNoPreviewView() override;
    // A comp picked in the drop-down (the notice's object): the area goes, the document and the list follow the
    // preview the service describes with that comp applied.
    void handleLayerCompSelected(const void* comp);
    void editSelectionButtonTouchUpInside();
    // The comps drop-down: a popover with a tip under the comps button, over a dimming view of the parent view.
    void layerCompsDropDownButtonTouchUpInside();
    void displayLayerCompsDropDownMenu();
    void willChangeStatusBarOrientationNotificationHandler();
    void didChangeStatusBarOrientationNotificationHandler();
    void popoverViewWillDismiss(ui::PopoverView& popover) override;
    void popoverViewDidDismiss(ui::PopoverView& popover) override;
    const std::shared_ptr<ui::PopoverView>& layerCompPopover() const { return popover_; }
    const std::shared_ptr<ui::View>& layerCompsSemiTransparentBackgroundView() const { return dimming_; }
    const std::shared_ptr<VoruzaStoragePSDLayerCompsViewController>& layerCompsViewController() const
    {
        return compsTable_;
    }
    // The view the dimming covers; the grid's own view when none is set.
    void setParentView(std::weak_ptr<ui::View> view) { parentView_ = std::move(view); }
    void viewAndSearchButtonTouchUpInside();
    void searchLayersButtonTouchUpInside();
    void searchLayersTextFieldValueChanged(ui::TextField& field);
    void scrollToBottom();
    void scrollToTop();
    void reloadLayersSection();

    long numberOfSectionsInCollectionView(ui::CollectionView&) override { return 3; }
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                 const ns::IndexPath& path) override;
    bool collectionViewShouldSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath&) override { return false; }
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                       const ns::IndexPath& path) override;

protected:
    friend class ui::ViewController;
    VoruzaStoragePSDMainCollectionViewController() = default;

private:
    // The layer shown large over the darkened screen.
    void showLayerPreview(const cg::Image& picture);
    std::vector<std::shared_ptr<VoruzaPSDLayerImage>> standardEnumeration() const;
    void setDisplayLayers(std::vector<std::shared_ptr<VoruzaPSDLayerImage>> layers);
    void loadThumbnail(const std::shared_ptr<VoruzaStoragePSDCollectionViewAssetViewCell>& cell,
                       const std::shared_ptr<VoruzaPSDLayerImage>& image);
    void requestThumbnail(const std::shared_ptr<VoruzaStoragePSDCollectionViewAssetViewCell>& cell,
                          const std::shared_ptr<VoruzaPSDLayerImage>& image);
    std::shared_ptr<VoruzaPSDPreviewLayerComp> appliedComp() const;
    bool browsing() const;
    void prepareBatchRenditions();
    long batchChunk() const;

    std::weak_ptr<VoruzaAssetPSDFile> asset_;
    std::shared_ptr<VoruzaPSDPreview> preview_;
    std::weak_ptr<VoruzaStoragePSDMainViewController> main_;
    std::shared_ptr<VoruzaPSDPreviewLayerComp> selectedComp_;
    std::shared_ptr<ui::CollectionView> collection_;
    std::shared_ptr<ui::CollectionViewFlowLayout> flow_;
    std::weak_ptr<VoruzaStoragePSDMainCollectionAssetCell> assetCell_;
    std::weak_ptr<VoruzaStoragePSDMainCollectionFilterCell> filterCell_;
    std::vector<std::shared_ptr<VoruzaPSDLayerImage>> topLayers_;
    std::vector<std::shared_ptr<VoruzaPSDLayerImage>> layers_;
    std::vector<std::shared_ptr<VoruzaPSDLayerImage>> displayLayers_;
    std::vector<std::shared_ptr<VoruzaPSDLayerImage>> lassoed_;
    std::optional<cg::Path> drawnPath_;
    std::optional<std::string> filterString_;
    bool didDisplayInstructionsOverlay_ = false;
    cg::Image psdLayerImage_;
    ns::Connection compPicked_;
    std::vector<ns::Connection> rotation_;
    std::shared_ptr<VoruzaStoragePSDLayerCompsViewController> compsTable_;
    std::shared_ptr<ui::PopoverView> popover_;
    std::shared_ptr<ui::View> dimming_;
    std::weak_ptr<ui::View> parentView_;
    bool rotatingView_ = false;
    // Runs the batch renditions and the thumbnail requests waiting for them.
    std::shared_ptr<ns::OperationQueue> opQueue_;
    std::vector<std::shared_ptr<ns::Operation>> opsArray_;
};
