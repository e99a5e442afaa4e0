#pragma once

#include "imagepanel/sources/MYRImageSourceDelegate.h"
#include "platform/foundation/objects/Object.h"
#include "platform/ui/kernel/Geometry.h"

#include <memory>

class MYRLayersPanel;
class MYRLayersPanelCollectionViewCell;
namespace ui {
class View;
}

// The host of the layers panel: it owns the layers (0 is the photo layer at the bottom, higher numbers lie
// further up), answers the panel's questions and carries out every command before it returns. It also receives
// the pictures of the image-source menu. "layerCount", "activeLayerIndex" and "editInProgressTouched" are
// observable on it; it changes them on the main thread.
class MYRLayersPanelDelegate : public ns::Object, public MYRImageSourceDelegate {
public:
    virtual unsigned long layerCount() = 0;
    virtual long activeLayerIndex() = 0;
    virtual unsigned long maxLayerCount() = 0;
    virtual bool imageLayerHasImage() = 0;
    virtual bool layerVisible(unsigned long index) = 0;
    virtual double layerOpacity(unsigned long index) = 0;
    // Placed in the layer's row at the frame; none leaves the blank thumbnail.
    virtual std::shared_ptr<ui::View> thumbnailView(const ui::Rect& frame, unsigned long index) = 0;

    virtual void layersPanelWillAppear(MYRLayersPanel& panel, bool animated) = 0;
    virtual void layersPanelClosed(MYRLayersPanel& panel) = 0;
    virtual void layersPanelAddLayer(MYRLayersPanel& panel) = 0;
    virtual void layersPanelDuplicateLayerWithIndex(MYRLayersPanel& panel, long index) = 0;
    virtual void layersPanelTransformLayerWithIndex(MYRLayersPanel& panel, long index) = 0;
    virtual void layersPanelDeleteLayerWithIndex(MYRLayersPanel& panel, long index) = 0;
    virtual void layersPanelDeleteImage(MYRLayersPanel& panel) = 0;
    virtual void layersPanelFlipLayerHorizontallyWithIndex(MYRLayersPanel& panel, long index) = 0;
    virtual void layersPanelFlipLayerVerticallyWithIndex(MYRLayersPanel& panel, long index) = 0;
    virtual void layersPanelMergeDownLayerWithIndex(MYRLayersPanel& panel, long index) = 0;
    virtual void layersPanelSetActiveLayerWithIndex(MYRLayersPanel& panel, long index) = 0;
    virtual void layersPanelShowLayerWithIndex(MYRLayersPanel& panel, long index) = 0;
    virtual void layersPanelHideLayerWithIndex(MYRLayersPanel& panel, long index) = 0;
    virtual void layersPanelChangeOpacity(MYRLayersPanel& panel, double opacity, long forLayerWithPellocIndex) = 0;
    // Layer indices, not list positions.
    virtual void layersPanelMoveLayerFromIndex(MYRLayersPanel& panel, long from, long toIndex) = 0;
};

// Between the panel's view controller and the panel entry object.
class MYRLayersPanelViewControllerDelegate {
public:
    virtual ~MYRLayersPanelViewControllerDelegate() = default;
    virtual void layersPanelViewControllerView(MYRLayersPanel* sender, ui::Size adjustSize) = 0;
    virtual void showImageSourceMenu() = 0;
};

// What the add button, the operations bars and their menus ask of the panel's controller.
class MYRLayersPanelInternalDelegate {
public:
    virtual ~MYRLayersPanelInternalDelegate() = default;
    virtual void addLayer() = 0;
    virtual void duplicateLayer() = 0;
    virtual void transformLayer() = 0;
    virtual void deleteLayer() = 0;
    virtual void mergeDown() = 0;
    virtual void flipVertically() = 0;
    virtual void flipHorizontally() = 0;
    virtual void deleteImage() = 0;
    virtual ui::Color accentColor() const = 0;
};

// What a row asks of the panel's controller.
class MYRLayersPanelCollectionViewCellDelegate : public MYRLayersPanelInternalDelegate {
public:
    virtual void selectLayer(MYRLayersPanelCollectionViewCell& cell) = 0;
    virtual void showLayer(MYRLayersPanelCollectionViewCell& cell) = 0;
    virtual void hideLayer(MYRLayersPanelCollectionViewCell& cell) = 0;
    virtual void changeOpacity(double opacity) = 0;
    virtual void showImageSourceMenu() = 0;
};
