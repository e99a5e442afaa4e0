#pragma once

#include "imagepanel/layers/MYRLayersPanelDelegate.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/QVReorderableCollectionViewFlowLayout.h"

#include <memory>
#include <optional>
#include <vector>

// Drives the layer list: converts list positions to layer indices (the top layer is the first row, the photo
// layer the last), keeps the selection on the host's active layer, refreshes the rows, carries out the layer
// commands through the host and turns a drag of a row into a move of a layer. Main thread only.
class MYRLayersPanelController : public MYRLayersPanelCollectionViewCellDelegate,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegateFlowLayout,
                                 public ui::QVReorderableCollectionViewDataSource,
                                 public ui::QVReorderableCollectionViewDelegateFlowLayout,
                                 public std::enable_shared_from_this<MYRLayersPanelController> {
public:
    static std::shared_ptr<MYRLayersPanelController>
    initWithLayersPanel(std::weak_ptr<MYRLayersPanel> panel, std::weak_ptr<MYRLayersPanelDelegate> host,
                        std::weak_ptr<ui::CollectionView> layersCollectionView,
                        std::weak_ptr<MYRLayersPanelViewControllerDelegate> viewControllerDelegate);
    ~MYRLayersPanelController() override;

    void viewWillAppear(bool animated);

    // A list item to a layer index and back (the same function); while a drag runs, positions are first mapped
    // to the items they held when it began.
    long convertIndex(long index) const;
    ns::IndexPath indexPathFromDelegateIndex(unsigned long index) const;
    ns::IndexPath activeIndexPath() const;

    void resetCellProperties();
    enum class Select { No, Yes };
    enum class InvalidateLayout { No, Yes };
    void selectOrDeselectCell(const ns::IndexPath& path, Select select, InvalidateLayout invalidate);
    // nil closes every bar at once; a row keeps its own bar.
    void dismissOperationsMenu(const void* object);
    void activeLayerChanged();
    void layerCountChanged();
    void editInProgressTouched();

    bool allowMoreLayers() const;
    bool canDeleteLayers() const;
    bool imageLayerHasImage() const;
    // The order of list items while a drag runs.
    const std::optional<std::vector<long>>& dragOrder() const { return dragOrder_; }

    // The panel's own pieces.
    void addLayer() override;
    void duplicateLayer() override;
    void transformLayer() override;
    void deleteLayer() override;
    void mergeDown() override;
    void flipVertically() override;
    void flipHorizontally() override;
    void deleteImage() override;
    ui::Color accentColor() const override;
    void selectLayer(MYRLayersPanelCollectionViewCell& cell) override;
    void showLayer(MYRLayersPanelCollectionViewCell& cell) override;
    void hideLayer(MYRLayersPanelCollectionViewCell& cell) override;
    void changeOpacity(double opacity) override;
    void showImageSourceMenu() override;

    // The list.
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath& path) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path) override;
    void collectionViewDidDeselectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                       const ns::IndexPath& path) override;

    // Reordering.
    bool collectionViewCanMoveItemAtIndexPathWithTouch(ui::CollectionView&, const ns::IndexPath& path,
                                                       ui::Touch&) override;
    bool collectionViewItemAtIndexPathCanMoveToIndexPath(ui::CollectionView&, const ns::IndexPath& from,
                                                         const ns::IndexPath& to) override;
    void collectionViewItemAtIndexPathWillMoveToIndexPath(ui::CollectionView&, const ns::IndexPath& from,
                                                          const ns::IndexPath& to) override;
    // The layout tells of a drag as it lifts the row, before any move; it is done once the row has settled.
    void collectionViewLayoutWillBeginDraggingItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                              const ns::IndexPath& path) override;
    void collectionViewLayoutDidEndDraggingItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                           const ns::IndexPath& path) override;

private:
    MYRLayersPanelController() = default;
    void observeHost();
    // The reaction to a change, on a later turn of the main loop, after the host has finished its change.
    void schedule(const char* name, void (MYRLayersPanelController::*reaction)());
    // Inserts or deletes at the row with the list's animation while it scrolls, else reloads it.
    void afterCountChange(const std::optional<ns::IndexPath>& row, bool insert);
    std::shared_ptr<MYRLayersPanelCollectionViewCell> visibleCell(const ns::IndexPath& path) const;

    std::weak_ptr<MYRLayersPanel> panel_;
    std::weak_ptr<MYRLayersPanelDelegate> host_;
    std::weak_ptr<ui::CollectionView> collectionView_;
    std::weak_ptr<MYRLayersPanelViewControllerDelegate> viewControllerDelegate_;
    long previousActiveLayerIndex_ = 0;
    long dragStartItem_ = 0;
    std::optional<std::vector<long>> dragOrder_;
};
