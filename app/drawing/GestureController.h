/*
 * Ties the canvas's gesture recognisers to the handlers that act on them and answers the ruler's
 * questions about which gestures may run. A handler first agrees to a gesture in its should-begin
 * call; forwardDiscrete and forwardContinuous then take a pointer to the handle method that is to
 * receive it. Ownership runs one way: the controller shares ownership of its handlers and
 * recognisers but holds the container view and the active handler weakly, and ImageGestureHandlers
 * in turn holds the controller weakly, so no cycle keeps them alive.
 */
#pragma once

#include "platform/foundation/objects/Connection.h"
#include "device/ruler/VoruzaDeviceStraven.h"
#include "platform/ui/kernel/GestureRecognizer.h"

#include <vector>
#include <cstdint>
#include <memory>
#include <string>

// Declarations are enough here, as these types appear only behind pointers and references. Code
// that calls through them must include their own headers.
class CanvasGestureHandlers;
class GestureHandlerDelegate;
class MultiFingerPressGestureRecognizer;
class PellocContainerView;
class STYUIStylusStrokeGestureRecognizer;
class STYUIStylusTapGestureRecognizer;

namespace artwork {
class Layer;
}
namespace graphics {
class ImageGraphic;
}

namespace ui {
class LongPressGestureRecognizer;
class PanGestureRecognizer;
class PinchGestureRecognizer;
class RotationGestureRecognizer;
class SwipeGestureRecognizer;
class TapGestureRecognizer;
} // namespace ui

// The recognisers on the drawing screen's canvas and the routing of what they recognise to one handler:
// the image, canvas or eyedropper handlers. The handler is chosen when a gesture is about to begin and
// held while any continuous gesture runs. Also the ruler's delegate. Main thread.
class GestureController : public ui::GestureRecognizerDelegate,
                          public VoruzaDeviceStravenDelegate,
                          public std::enable_shared_from_this<GestureController> {
public:
    // The only way to get a controller from outside, since the constructor is private. Work that
    // needs shared_from_this has to wait until a shared_ptr owns the object, so it cannot go in
    // the constructor.
    static std::shared_ptr<GestureController> initWithPellocContainerView(PellocContainerView& containerView);
    ~GestureController() override;

    // Null once the container view has gone, so callers test the result each time, as the image
    // handlers do.
    std::shared_ptr<PellocContainerView> pellocContainerView() const { return containerView_.lock(); }
    const std::shared_ptr<CanvasGestureHandlers>& canvasGestureHandlers() const { return canvasGestureHandlers_; }
    // The image and eyedropper handlers, made with the controller; a test may put its own in their place.
    const std::shared_ptr<GestureHandlerDelegate>& imageGestureHandlers() const { return imageGestureHandlers_; }
    void setImageGestureHandlers(std::shared_ptr<GestureHandlerDelegate> h) { imageGestureHandlers_ = std::move(h); }
    const std::shared_ptr<GestureHandlerDelegate>& eyedropperGestureHandlers() const
    {
        return eyedropperGestureHandlers_;
    }
    void setEyedropperGestureHandlers(std::shared_ptr<GestureHandlerDelegate> h)
    {
        eyedropperGestureHandlers_ = std::move(h);
    }
    // Null when no handler is chosen or the chosen one has been destroyed, for instance after a
    // setter replaced its last owner. The returned pointer keeps the handler alive while the
    // caller uses it.
    std::shared_ptr<GestureHandlerDelegate> activeGestureHandler() const { return activeGestureHandler_.lock(); }
    bool stroking() const { return stroking_; }
    std::uint64_t numActiveContinuousGestures() const { return numActiveContinuousGestures_; }

    const std::shared_ptr<STYUIStylusTapGestureRecognizer>& stylusTapGesture() const { return stylusTapGesture_; }
    const std::shared_ptr<ui::TapGestureRecognizer>& tapGesture() const { return tapGesture_; }
    const std::shared_ptr<ui::LongPressGestureRecognizer>& twoFingerPressGesture() const
    {
        return twoFingerPressGesture_;
    }
    const std::shared_ptr<MultiFingerPressGestureRecognizer>& threeFingerPressGesture() const
    {
        return threeFingerPressGesture_;
    }
    const std::shared_ptr<ui::SwipeGestureRecognizer>& twoFingerSwipeLeftGesture() const
    {
        return twoFingerSwipeLeftGesture_;
    }
    const std::shared_ptr<ui::SwipeGestureRecognizer>& twoFingerSwipeRightGesture() const
    {
        return twoFingerSwipeRightGesture_;
    }
    const std::shared_ptr<ui::PanGestureRecognizer>& panGesture() const { return panGesture_; }
    const std::shared_ptr<ui::PanGestureRecognizer>& twoFingerPanGesture() const { return twoFingerPanGesture_; }
    const std::shared_ptr<ui::PinchGestureRecognizer>& pinchGesture() const { return pinchGesture_; }
    const std::shared_ptr<ui::RotationGestureRecognizer>& rotateGesture() const { return rotateGesture_; }
    const std::shared_ptr<STYUIStylusStrokeGestureRecognizer>& stylusStrokeGesture() const
    {
        return stylusStrokeGesture_;
    }

    // The name of the recogniser's handle method.
    const char* handlerForGestureRecognizer(const ui::GestureRecognizer& recognizer) const;
    // The topmost placed image under the gesture's fingers, with 20 view points of slack; not owned.
    graphics::ImageGraphic* hitImageWithGesture(ui::GestureRecognizer& recognizer, artwork::Layer* onLayer) const;

    void continuousGestureBegan();
    void continuousGestureEndedOrCanceled();
    void updateGesturesForPalmRejectionAndMode();

    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer& recognizer,
                                                                             ui::GestureRecognizer& other) override;
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, ui::Touch& touch) override;

    bool stravenGestureShouldBegin(ui::GestureRecognizer&) override;
    bool stravenGestureShouldCancelGestureForPotentialDetection(ui::GestureRecognizer&,
                                                                ui::GestureRecognizer& other) override;
    // Unconditional: once the ruler's detection is confirmed, every gesture asked about gives way.
    // The potential case above is a separate decision that can depend on the other gesture.
    bool stravenGestureShouldCancelGestureForConfirmedDetection(ui::GestureRecognizer&, ui::GestureRecognizer&) override
    {
        return true;
    }
    bool voruzaStravenShouldSnapToAngles(VoruzaDeviceStraven&) override { return true; }
    long voruzaStravenNumSnappingAngles(VoruzaDeviceStraven&) override { return 2; }
    // The float literal is widened, so the result is about 0.0500000007, not the double 0.05.
    double voruzaStravenSnapAngleThreshold(VoruzaDeviceStraven&) override { return static_cast<double>(0.05f); }
    std::shared_ptr<ui::View> viewForShapeStampingWithStraven(VoruzaDeviceStraven&) override;
    void voruzaStravenStampedShape(VoruzaDeviceStraven&, const std::shared_ptr<VoruzaDeviceVectorShape>& shape,
                                   cg::Point atPoint, const ui::View* inView) override;
    void voruzaStravenBeganShapeResize(VoruzaDeviceStraven&) override;

private:
    GestureController() = default;
    void setUp(PellocContainerView& containerView);
    void createGestures(const std::shared_ptr<ui::View>& view);
    void addObservers();
    void removeObservers();
    void didBecomeActive();
    // A call through a pointer to a virtual method still dispatches virtually:
    // &GestureHandlerDelegate::handlePanGesture reaches the override in ImageGestureHandlers, and
    // a handler without an override runs the base's empty body.
    void forwardDiscrete(ui::GestureRecognizer& recognizer,
                         void (GestureHandlerDelegate::*handle)(ui::GestureRecognizer&));
    void forwardContinuous(ui::GestureRecognizer& recognizer,
                           void (GestureHandlerDelegate::*handle)(ui::GestureRecognizer&), bool isStroke);

    std::weak_ptr<PellocContainerView> containerView_;
    std::shared_ptr<CanvasGestureHandlers> canvasGestureHandlers_;
    std::shared_ptr<GestureHandlerDelegate> eyedropperGestureHandlers_;
    std::shared_ptr<GestureHandlerDelegate> imageGestureHandlers_;
    // Weak, so replacing a handler through its setter does not leave the old one alive here.
    std::weak_ptr<GestureHandlerDelegate> activeGestureHandler_;
    bool stroking_ = false;
    // Unsigned: taking one from zero would wrap to 18446744073709551615 rather than give -1, so
    // each begin must be matched by one end.
    std::uint64_t numActiveContinuousGestures_ = 0;
    std::vector<ns::Connection> observers_; // the model's, the stylus manager's and the application's

    // The image handlers recognise a gesture by comparing its address with the pointers kept here,
    // so the recognisers passed to the delegate calls must be these very objects.
    std::shared_ptr<STYUIStylusTapGestureRecognizer> stylusTapGesture_;
    std::shared_ptr<ui::TapGestureRecognizer> tapGesture_;
    std::shared_ptr<ui::LongPressGestureRecognizer> twoFingerPressGesture_;
    std::shared_ptr<MultiFingerPressGestureRecognizer> threeFingerPressGesture_;
    std::shared_ptr<ui::SwipeGestureRecognizer> twoFingerSwipeLeftGesture_;
    std::shared_ptr<ui::SwipeGestureRecognizer> twoFingerSwipeRightGesture_;
    // The two drags have separate handle methods because the finger count matters: in the image
    // handlers only panGesture_ can end in a flick, and the two never run together.
    std::shared_ptr<ui::PanGestureRecognizer> panGesture_;
    std::shared_ptr<ui::PanGestureRecognizer> twoFingerPanGesture_;
    // In image mode, pinch and rotation may run with each other and with either drag.
    std::shared_ptr<ui::PinchGestureRecognizer> pinchGesture_;
    std::shared_ptr<ui::RotationGestureRecognizer> rotateGesture_;
    std::shared_ptr<STYUIStylusStrokeGestureRecognizer> stylusStrokeGesture_;
};
