#pragma once

#include "app/drawing/GestureHandlerDelegate.h"
#include "engine/graphics/Handle.h"
#include "platform/graphics/Geometry.h"

#include <memory>

class GestureController;
namespace graphics {
class ImageGraphic;
}

// In image mode the fingers act on placed images: a tap selects one, one or two fingers drag it, a pinch
// scales and a rotation turns it, all three together on one image, and a fast lone one-finger flick throws it
// off the page. A gesture that starts on no image is left to the other handlers. Main thread.
class ImageGestureHandlers : public GestureHandlerDelegate {
public:
    static std::shared_ptr<ImageGestureHandlers> initWithController(const std::shared_ptr<GestureController>& c);

    // A drag faster than this, squared in points per second, is a flick (about 3162 points per second).
    static constexpr double kFlickVelocitySquared = 10000000.0;

    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer& recognizer,
                                                                             ui::GestureRecognizer& other) override;
    bool implements(const char* handlerName) const override;

    void handleTapGesture(ui::GestureRecognizer& recognizer) override;
    void handlePanGesture(ui::GestureRecognizer& recognizer) override;
    void handleTwoFingerPanGesture(ui::GestureRecognizer& recognizer) override;
    void handlePinchGesture(ui::GestureRecognizer& recognizer) override;
    void handleRotateGesture(ui::GestureRecognizer& recognizer) override;

    void handlePanImageGesture(ui::GestureRecognizer& recognizer, cg::Point translation, cg::Point velocity,
                               bool isOneFingerPan);
    // The pivot, given in canvas view points.
    void setCurrentCenter(cg::Point point);
    void beginTransformingView(ui::GestureRecognizer& recognizer);
    void continueTransformingView();
    void endTransformingView();

    // The image the current gestures act on; none once it has gone from the page.
    graphics::ImageGraphic* image() const { return image_.get().get(); }
    bool panning() const { return panning_; }
    bool scaling() const { return scaling_; }
    bool rotating() const { return rotating_; }
    bool flicking() const { return flicking_; }
    cg::Point flickDirection() const { return flickDirection_; }
    cg::Point currentPan() const { return currentPan_; }
    double currentScale() const { return currentScale_; }
    double currentAngle() const { return currentAngle_; }
    cg::Point currentCenter() const { return currentCenter_; }

private:
    ImageGestureHandlers() = default;
    bool anyRunning() const { return panning_ || scaling_ || rotating_; }
    void handleScaleOrRotation(ui::GestureRecognizer& recognizer, bool isPinch);

    std::weak_ptr<GestureController> gestureController_;
    // Held weakly, so that an image deleted elsewhere between gestures is never touched.
    graphics::Handle<graphics::ImageGraphic> image_;
    bool panning_ = false;
    bool scaling_ = false;
    bool rotating_ = false;
    bool flicking_ = false;
    cg::Point flickDirection_;
    cg::Point currentPan_;
    double currentScale_ = 1;
    double currentAngle_ = 0;
    cg::Point currentCenter_;
};
