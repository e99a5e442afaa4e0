#pragma once

#include "engine/graphics/Handle.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/View.h"

#include <memory>
#include <string>
#include <vector>

class PellocCanvasView;
class PellocImageView;
namespace artwork {
class Layer;
}
namespace graphics {
class ImageGraphic;
struct Adding;
struct Removing;
struct Changing;
} // namespace graphics

// Told by the image layer views after they have placed their images.
class PellocContainerViewDelegate {
public:
    virtual ~PellocContainerViewDelegate() = default;
    virtual void imageTransformUpdated() = 0;
};

// One placed image on screen: the graphic (weakly), the view that shows its file and its last transform.
class PellocImage {
public:
    graphics::Handle<graphics::ImageGraphic> image;
    std::shared_ptr<ui::ImageView> imageView;
    std::string imagePath;
    // Image space to artwork space, in the platform's layout.
    ui::AffineTransform imageTransform;
};

// Listens to one engine layer and asks its view to catch up on a later turn of the main run loop, never
// inside the engine's dispatch.
class TrackLayer {
public:
    TrackLayer(const std::shared_ptr<PellocImageView>& view, artwork::Layer& layer);
    ~TrackLayer();
    TrackLayer(const TrackLayer&) = delete;
    TrackLayer& operator=(const TrackLayer&) = delete;

    // Null once the layer is gone.
    std::shared_ptr<artwork::Layer> layer() const;
    void updateImages();
    void updateImageTransforms();
    void addingHandler(const graphics::Adding&);
    void removingHandler(const graphics::Removing&);
    void changingHandler(const graphics::Changing&);

private:
    std::weak_ptr<PellocImageView> view_;
    graphics::Handle<artwork::Layer> layer_;
};

// The placed images of one image layer of the open page (0 below the canvas, 2 above it), stacked in the
// layer's order and placed with the canvas's view transform. Display only: it takes no touches.
class PellocImageView : public ui::View {
public:
    static std::shared_ptr<PellocImageView>
    initWithFrame(const ui::Rect& frame, unsigned trackLayerIndex, const std::shared_ptr<PellocCanvasView>& canvasView,
                  const std::shared_ptr<PellocContainerViewDelegate>& containerDelegate);
    ~PellocImageView() override;
    const char* className() const override { return "PellocImageView"; }

    unsigned trackLayerIndex() const { return trackLayerIndex_; }
    const std::vector<std::shared_ptr<PellocImage>>* pellocImages() const
    {
        return hasImages_ ? &pellocImages_ : nullptr;
    }
    std::size_t imagesCount() const { return pellocImages_.size(); }
    std::shared_ptr<PellocImage> topPellocImage() const;
    // Null without a tracked layer or once it is gone.
    artwork::Layer* imageLayer() const;

    ui::Point deleteFlickDirection() const { return deleteFlickDirection_; }
    void setDeleteFlickDirection(ui::Point direction) { deleteFlickDirection_ = direction; }
    bool canBeSeen() const { return canBeSeen_; }
    void setCanBeSeen(bool v) { setObservedValue("canBeSeen", canBeSeen_, v); }

    void suspendUpdates(bool suspend);
    void updateTrackLayer();
    void updatePellocImages();
    void updatePellocImageTransforms();
    void updatePellocImageTransform(PellocImage& entry);
    ui::AffineTransform transformForPellocImage(const PellocImage& entry) const;
    void removeTrackLayer();
    std::shared_ptr<PellocImage> createPellocImage(graphics::ImageGraphic* graphic);
    static std::string getImagePath(const graphics::ImageGraphic* graphic);
    static std::shared_ptr<ui::ImageView> createImageView(const std::string& path);

protected:
    friend class ui::View;
    PellocImageView() = default;

private:
    void addObservers();
    void removeObservers();
    void addPellocImage(const PellocImage& entry);
    void removeAllPellocImages();
    std::vector<std::shared_ptr<PellocImage>> deletedImages(artwork::Layer& layer) const;
    void deleteImages(artwork::Layer& layer);
    void resyncImages(artwork::Layer& layer);

    unsigned trackLayerIndex_ = 0;
    std::unique_ptr<TrackLayer> trackLayer_;
    const artwork::Layer* lastUpdatedLayer_ = nullptr;
    std::weak_ptr<PellocCanvasView> canvasView_;
    std::weak_ptr<PellocContainerViewDelegate> containerDelegate_;
    std::vector<std::shared_ptr<PellocImage>> pellocImages_;
    // False stands for the platform's nil array, after the view let go of a page.
    bool hasImages_ = true;
    ui::Point deleteFlickDirection_{0, 0};
    bool addedObservers_ = false;
    bool canBeSeen_ = false;
};
