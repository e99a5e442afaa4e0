/*
 * Turns taps and one-finger drags into loupe calls on the current DrawingScreenHost.
 * GestureController asks gestureRecognizerShouldBegin first and then forwards the recogniser here;
 * the host is looked up afresh on each call, and without one the gesture has no effect.
 */
#include "app/drawing/EyedropperGestureHandlers.h"

#include "app/drawing/DrawingScreenHost.h"
#include "app/drawing/GestureController.h"
#include "app/drawing/views/PellocCanvasView.h"
#include "app/drawing/PellocContainerView.h"
#include "app/model/Model.h"

#include <cstring>

std::shared_ptr<EyedropperGestureHandlers>
EyedropperGestureHandlers::initWithController(const std::shared_ptr<GestureController>& c)
{
    auto h = std::make_shared<EyedropperGestureHandlers>();
    h->gestureController_ = c;
    return h;
}

bool EyedropperGestureHandlers::implements(const char* name) const
{
    // The strings must match those of GestureController::handlerForGestureRecognizer exactly,
    // colon included.
    return std::strcmp(name, "handleTapGesture:") == 0 || std::strcmp(name, "handlePanGesture:") == 0;
}

bool EyedropperGestureHandlers::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer)
{
    auto controller = gestureController_.lock();
    // The mode alone is not enough: a pinch maps to "handlePinchGesture:", which implements()
    // rejects, so it is refused even in eyedropper mode.
    return controller && Model::instance()->appMode() == AppMode::Eyedropper &&
           implements(controller->handlerForGestureRecognizer(recognizer));
}

cg::Point EyedropperGestureHandlers::location(ui::GestureRecognizer& recognizer) const
{
    auto controller = gestureController_.lock();
    auto container = controller ? controller->pellocContainerView() : nullptr;
    return recognizer.locationInView(container ? container->canvasView().get() : nullptr);
}

void EyedropperGestureHandlers::handleTapGesture(ui::GestureRecognizer& recognizer)
{
    if (auto host = DrawingScreenHost::current()) {
        // A tap has no begin or continue phase, so it goes straight to the end call with its one
        // position.
        host->endMoveEyedropperToPosition(location(recognizer));
    }
}

void EyedropperGestureHandlers::handlePanGesture(ui::GestureRecognizer& recognizer)
{
    auto host = DrawingScreenHost::current();
    if (!host) {
        return;
    }
    switch (recognizer.state()) {
    case ui::GestureRecognizerState::Began:
        host->beginMoveEyedropperToPosition(location(recognizer));
        break;
    case ui::GestureRecognizerState::Changed:
        host->continueMoveEyedropperToPosition(location(recognizer));
        break;
    case ui::GestureRecognizerState::Ended:
        host->endMoveEyedropperToPosition(location(recognizer));
        break;
    case ui::GestureRecognizerState::Cancelled:
        // Cancelling passes no position, unlike the end call, which hands over the final point.
        host->cancelMoveEyedropper();
        break;
    default:
        break;
    }
}
