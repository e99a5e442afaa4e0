/*
 * Sorts a pen press into a copy, a paste or a failure, with autoCommitTouch_ as the shared state:
 * it is set while a press is being watched and null otherwise. A press starts a one-shot timer;
 * the timer firing leads to the copy action, an early lift to the paste action. Each way out stops
 * the timer and clears the touch, so one press runs at most one action.
 */
#include "device/clipboard/VoruzaDevicePenCopyPasteGestureRecognizer.h"

#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "device/pen/VoruzaDevicePenTouch.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/Window.h"

#include <algorithm>
#include <cmath>

namespace {

bool penButtonDown()
{
    // With no hub, manager or connected pen the button counts as up, and the touch fails.
    auto* hub = VoruzaDeviceHub::installed();
    auto manager = hub ? hub->penManager() : nullptr;
    auto pen = manager ? manager->connectedPen() : nullptr;
    return pen && pen->isButtonDown(VoruzaDevicePenCopyPasteGestureRecognizer::kPenButton);
}

ui::Point penWindowPosition(const ui::Touch& touch)
{
    auto window = touch.window();
    return VoruzaDevicePenTouch::voruzaDevicePenLocationInView(touch, window.get());
}

} // namespace

std::shared_ptr<VoruzaDevicePenCopyPasteGestureRecognizer>
VoruzaDevicePenCopyPasteGestureRecognizer::initWithTarget(TouchAction copyAction, TouchAction pasteAction)
{
    return std::make_shared<VoruzaDevicePenCopyPasteGestureRecognizer>(std::move(copyAction), std::move(pasteAction));
}

VoruzaDevicePenCopyPasteGestureRecognizer::VoruzaDevicePenCopyPasteGestureRecognizer(TouchAction copyAction,
                                                                                     TouchAction pasteAction)
    : copyAction_(std::move(copyAction)), pasteAction_(std::move(pasteAction))
{
}

VoruzaDevicePenCopyPasteGestureRecognizer::~VoruzaDevicePenCopyPasteGestureRecognizer()
{
    killTimer();
}

void VoruzaDevicePenCopyPasteGestureRecognizer::touchesBegan(const ui::TouchSet& touches, ui::Event*)
{
    // A later touch during a watched press neither replaces it nor restarts its clock.
    if (autoCommitTouch_ || touches.empty())
        return;
    if (!penButtonDown()) {
        setState(ui::GestureRecognizerState::Failed);
        return;
    }
    startTime_ = ns::Clock::currentNow();
    autoCommitTouch_ = touches.front();
    initialWindowPosition_ = penWindowPosition(*autoCommitTouch_);
    killTimer();
    // The recogniser holds the timer, so a strong capture here would form a cycle.
    // shared_from_this() needs an object already owned by a shared_ptr, as initWithTarget makes
    // it.
    std::weak_ptr<VoruzaDevicePenCopyPasteGestureRecognizer> weak =
        std::static_pointer_cast<VoruzaDevicePenCopyPasteGestureRecognizer>(shared_from_this());
    timer_ = ns::Timer::scheduledTimer(kCopyDelay, false, [weak](ns::Timer&) {
        if (auto self = weak.lock())
            self->copyTimeoutHandler();
    });
}

// False when no press is watched, so the lift that follows a copy does not paste as well.
bool VoruzaDevicePenCopyPasteGestureRecognizer::watches(const ui::TouchSet& touches) const
{
    return autoCommitTouch_ && std::find(touches.begin(), touches.end(), autoCommitTouch_) != touches.end();
}

void VoruzaDevicePenCopyPasteGestureRecognizer::fail()
{
    // Our platform resets a failed recogniser only once its touches are over: the copy timer stops here.
    killTimer();
    autoCommitTouch_ = nullptr;
    setState(ui::GestureRecognizerState::Failed);
}

void VoruzaDevicePenCopyPasteGestureRecognizer::touchesMoved(const ui::TouchSet& touches, ui::Event*)
{
    // Only the watched touch counts; a second one is ignored.
    if (!watches(touches))
        return;
    const ui::Point now = penWindowPosition(*autoCommitTouch_);
    // Straight-line distance from the start, not path length: an offset of (12, 16) is exactly 20
    // and goes on, (15, 15) is about 21.2 and fails.
    if (std::hypot(now.x - initialWindowPosition_.x, now.y - initialWindowPosition_.y) > kMovementLimit)
        fail();
}

void VoruzaDevicePenCopyPasteGestureRecognizer::touchesEnded(const ui::TouchSet& touches, ui::Event*)
{
    if (!watches(touches))
        return;
    // A lift at 0.45 s is too late to paste and too early to copy, so it does neither; one at
    // exactly 0.4 s still pastes.
    if (ns::Clock::currentNow() - startTime_ > kPasteLimit) {
        fail();
        return;
    }
    killTimer();
    // The local keeps the touch for the action, which runs last, once the press is cleared.
    const TouchPtr touch = autoCommitTouch_;
    autoCommitTouch_ = nullptr;
    setState(ui::GestureRecognizerState::Ended);
    pasteAction_(touch);
}

void VoruzaDevicePenCopyPasteGestureRecognizer::touchesCancelled(const ui::TouchSet&, ui::Event*)
{
    // A cancelled press must not copy half a second on.
    fail();
}

void VoruzaDevicePenCopyPasteGestureRecognizer::copyTimeoutHandler()
{
    const TouchPtr touch = autoCommitTouch_;
    killTimer();
    autoCommitTouch_ = nullptr;
    if (!touch)
        return;
    setState(ui::GestureRecognizerState::Ended);
    copyAction_(touch);
}

void VoruzaDevicePenCopyPasteGestureRecognizer::reset()
{
    killTimer();
    autoCommitTouch_ = nullptr;
}

void VoruzaDevicePenCopyPasteGestureRecognizer::killTimer()
{
    // Does nothing without a timer, so the exits can call it repeatedly.
    if (timer_) {
        timer_->invalidate();
        timer_ = nullptr;
    }
}
