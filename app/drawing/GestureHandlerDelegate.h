#pragma once

namespace ui {
class GestureRecognizer;
}

// A handler of the drawing screen's gestures. A handler serves only the gestures whose handle method it
// implements; `implements` says which, by the controller's method name.
class GestureHandlerDelegate {
public:
    virtual ~GestureHandlerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) = 0;
    virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                                     ui::GestureRecognizer&) = 0;
    virtual bool implements(const char* /*handlerName*/) const { return false; }

    virtual void handleStylusTapGesture(ui::GestureRecognizer&) {}
    virtual void handleStylusStrokeGesture(ui::GestureRecognizer&) {}
    virtual void handleTapGesture(ui::GestureRecognizer&) {}
    virtual void handleTwoFingerPressGesture(ui::GestureRecognizer&) {}
    virtual void handleThreeFingerPressGesture(ui::GestureRecognizer&) {}
    virtual void handleTwoFingerSwipeLeftGesture(ui::GestureRecognizer&) {}
    virtual void handleTwoFingerSwipeRightGesture(ui::GestureRecognizer&) {}
    virtual void handlePanGesture(ui::GestureRecognizer&) {}
    virtual void handleTwoFingerPanGesture(ui::GestureRecognizer&) {}
    virtual void handlePinchGesture(ui::GestureRecognizer&) {}
    virtual void handleRotateGesture(ui::GestureRecognizer&) {}
};
