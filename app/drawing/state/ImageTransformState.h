#pragma once

#include "engine/geom/Affinity.h"
#include "engine/geom/Box.h"

namespace graphics {
class ImageGraphic;
}

// The one image gesture transform of the process: what the image looked like when the gesture began and
// the last step that was accepted. Main thread only.
class ImageTransformState {
public:
    static ImageTransformState& instance();

    // Not owned: the layer owns the image.
    graphics::ImageGraphic* image() const { return image_; }
    void setImage(graphics::ImageGraphic* image) { image_ = image; }
    const geom::Affinity<float>& transform() const { return transform_; }
    void setTransform(const geom::Affinity<float>& transform) { transform_ = transform; }
    const geom::Affinity<float>& prevTransform() const { return prevTransform_; }
    void setPrevTransform(const geom::Affinity<float>& transform) { prevTransform_ = transform; }
    double initialAngle() const { return initialAngle_; }
    void setInitialAngle(double angle) { initialAngle_ = angle; }
    const geom::Box<float>& pageBounds() const { return pageBounds_; }
    void setPageBounds(const geom::Box<float>& bounds) { pageBounds_ = bounds; }

private:
    graphics::ImageGraphic* image_ = nullptr;
    geom::Affinity<float> transform_ = geom::Affinity<float>::identity();
    geom::Affinity<float> prevTransform_ = geom::Affinity<float>::identity();
    double initialAngle_ = 0;
    geom::Box<float> pageBounds_ = geom::Box<float>::empty();
};
