#pragma once

#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VoruzaAssetPSDFile;
class VoruzaPSDLayerImage;
class VoruzaPSDLayerNode;
class VoruzaPSDPreview;
class VoruzaPSDPreviewLayerComp;
class VoruzaPSDPreviewLayerNode;
class VoruzaStoragePSDCollectionViewAssetViewCell;
class VoruzaStoragePSDMainViewController;
namespace ns {
class Operation;
class OperationQueue;
} // namespace ns

// One level of a PSD's layers inside the explorer: the layers of a group (or of the area drawn), as thumbnails that
// come in batches of the image service. A tap picks a layer (in multiple selection it toggles the pick), a tap on a
// group's title strip opens the group in a deeper explorer, and a long press shows the layer large. It posts the
// container's pull, cancel and send notices.
class VoruzaStoragePSDCollectionsViewController : public ui::ViewController,
                                                  public ui::CollectionViewDataSource,
                                                  public ui::CollectionViewDelegateFlowLayout,
                                                  public ui::GestureRecognizerDelegate {
public:
    using LayerImages = std::vector<std::shared_ptr<VoruzaPSDLayerImage>>;
    using ThumbnailCompletion =
        std::function<void(const std::shared_ptr<VoruzaPSDPreviewLayerNode>& layer, const cg::Image& image)>;
    static constexpr const char* kStoryboardIdentifier = "VoruzaStoragePSDCollectionsViewControllerId";
    static constexpr const char* kLoadLayerGroupSegue = "LoadLayerGroup";
    static constexpr const char* kPreviewLayerSegue = "PreviewLayer";

    static std::shared_ptr<VoruzaStoragePSDCollectionsViewController> create();
    const char* className() const override { return "VoruzaStoragePSDCollectionsViewController"; }

    const std::shared_ptr<VoruzaAssetPSDFile>& currentAsset() const { return asset_; }
    void setCurrentAsset(std::shared_ptr<VoruzaAssetPSDFile> asset) { asset_ = std::move(asset); }
    const LayerImages& layers() const { return layers_; }
    // Reloads the grid; the batches stay those planned as it appeared.
    void setLayers(LayerImages layers);
    const std::shared_ptr<VoruzaPSDPreview>& psdPreview() const { return preview_; }
    void setPsdPreview(std::shared_ptr<VoruzaPSDPreview> preview) { preview_ = std::move(preview); }
    const std::shared_ptr<VoruzaPSDPreviewLayerComp>& layerComp() const { return layerComp_; }
    void setLayerComp(std::shared_ptr<VoruzaPSDPreviewLayerComp> comp) { layerComp_ = std::move(comp); }
    const std::optional<cg::Path>& drawnPath() const { return drawnPath_; }
    void setDrawnPath(std::optional<cg::Path> path) { drawnPath_ = std::move(path); }
    std::shared_ptr<VoruzaStoragePSDMainViewController> mainViewController() const { return main_.lock(); }
    void setMainViewController(std::weak_ptr<VoruzaStoragePSDMainViewController> main) { main_ = std::move(main); }
    long lastVerticalContentOffset() const { return lastVerticalContentOffset_; }
    const cg::Image& psdLayerImage() const { return psdLayerImage_; }
    const std::shared_ptr<ns::OperationQueue>& opQueue() const { return opQueue_; }
    // Batch k asks the renditions of rows k * chunk to k * chunk + chunk - 1 of the list held as the grid appeared.
    const std::vector<std::shared_ptr<ns::Operation>>& opsArray() const { return opsArray_; }
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collection_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender) override;

    // The thumbnail of a layer, once the batch of its row has finished (at once when it has, or when the row has
    // none); the completion runs on the main queue with the picture, never when none came.
    void loadThumbnail(const std::shared_ptr<VoruzaPSDPreviewLayerNode>& layer,
                       const std::shared_ptr<VoruzaPSDPreviewLayerComp>& comp, const ns::IndexPath& path,
                       ThumbnailCompletion completion);
    void handleTap(ui::GestureRecognizer& recognizer);
    void handleLongPress(ui::GestureRecognizer& recognizer);
    // A tap at that point of the row's cell, as handleTap makes it.
    void tapItemAtIndexPath(const ns::IndexPath& path, ui::Point inCell);
    void longPressItemAtIndexPath(const ns::IndexPath& path);
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;

    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long) override { return long(layers_.size()); }
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                 const ns::IndexPath& path) override;
    bool collectionViewShouldSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath&) override { return false; }

protected:
    friend class ui::ViewController;
    VoruzaStoragePSDCollectionsViewController() = default;

private:
    std::shared_ptr<VoruzaStoragePSDCollectionsViewController> self();
    void requestRendition(const std::shared_ptr<VoruzaPSDPreviewLayerNode>& layer, cg::Size size,
                          std::function<void(const cg::Image&)> landed);
    std::optional<long> compId() const;
    void planBatches();

    std::shared_ptr<VoruzaAssetPSDFile> asset_;
    LayerImages layers_;
    std::shared_ptr<VoruzaPSDPreview> preview_;
    std::shared_ptr<VoruzaPSDPreviewLayerComp> layerComp_;
    std::optional<cg::Path> drawnPath_;
    std::weak_ptr<VoruzaStoragePSDMainViewController> main_;
    long lastVerticalContentOffset_ = 0;
    cg::Image psdLayerImage_;
    std::shared_ptr<ui::CollectionView> collection_;
    std::shared_ptr<ui::CollectionViewFlowLayout> flow_;
    // Runs the batch renditions and the thumbnail requests waiting for them.
    std::shared_ptr<ns::OperationQueue> opQueue_;
    std::vector<std::shared_ptr<ns::Operation>> opsArray_;
};
