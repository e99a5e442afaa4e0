/*
 * Recognises a touch held near its starting point for a minimum time and then reports it as a
 * continuous gesture. Touch callbacks and pressure notifications both lead to the same step, which
 * chooses the press touch and starts a delayed call on the main run loop. When that call arrives
 * the gesture begins; moves of the press touch then report changes, and its end or cancellation
 * finishes the gesture. With palm rejection in force the stylus does the choosing, so the press
 * touch may be found some time after the first contact.
 */
#include "device/STYUIStylusPressGestureRecognizer.h"

#include "device/STYStylus.h"
#include "device/STYStylusManager.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <chrono>

using State = ui::GestureRecognizerState;

namespace {
constexpr const char* kPressDurationComplete = "pressDurationComplete";

// A null touch counts as absent, so pressTouch_ can be passed in before one has been chosen.
bool contains(const ui::TouchSet& touches, const std::shared_ptr<ui::Touch>& touch)
{
    return touch && std::find(touches.begin(), touches.end(), touch) != touches.end();
}
} // namespace

std::shared_ptr<STYUIStylusPressGestureRecognizer>
STYUIStylusPressGestureRecognizer::create(const void* target, std::string actionName, Action action)
{
    // The constructor is protected, which rules out make_shared. The shared owner set up here is
    // also what lets startPressTimer call shared_from_this.
    std::shared_ptr<STYUIStylusPressGestureRecognizer> recognizer(new STYUIStylusPressGestureRecognizer());
    recognizer->attachTarget(target, std::move(actionName), std::move(action));
    return recognizer;
}

STYUIStylusPressGestureRecognizer::STYUIStylusPressGestureRecognizer()
{
    // Both key paths arrive in observedValueChanged, where a press touch that could not be chosen
    // at touchesBegan gets another chance.
    observeManager(kIsApplyingPressureKeyPath);
    observeManager(kRawPressureKeyPath);
}

STYUIStylusPressGestureRecognizer::~STYUIStylusPressGestureRecognizer()
{
    // The pending request is identified by this object's address, so it is withdrawn while that
    // address still belongs to the recogniser.
    ns::RunLoop::main().cancelPreviousPerformRequests(this, kPressDurationComplete);
    // Notifications stop while this class's members still exist, since observedValueChanged reads
    // them.
    stopObservingManager();
}

double STYUIStylusPressGestureRecognizer::currentTouchTimestamp() const
{
    // With no press touch there is no event time to report, so the current media time stands in.
    return pressTouch_ ? pressTouch_->timestamp() : STYStylus::currentMediaTime();
}

ui::Point STYUIStylusPressGestureRecognizer::locationInView(const ui::View* view) const
{
    if (pressTouch_)
        return currentLocation_;
    return GestureRecognizer::locationInView(view);
}

// Chooses the press touch and fixes the point that movement is measured from. When no touch
// qualifies, no timer is started and pressTouch_ stays null, so a later call can try again with a
// fuller set.
void STYUIStylusPressGestureRecognizer::findPressTouchAndStartTimer(const ui::TouchSet& touches)
{
    auto stylus = activeStylus();
    if (palmRejectionInForce())
        pressTouch_ = stylus->getPalmRejectionStylusTouch(touches);
    else
        pressTouch_ = touches.empty() ? nullptr : touches.front();
    if (!pressTouch_)
        return;
    auto own = view();
    // Both points start out equal. startPoint_ then stays put as the reference for
    // allowableMovement_, while currentLocation_ follows the touch once the press has begun.
    startPoint_ = currentLocation_ = stylus->location(*pressTouch_, own.get());
    // Keeps a second choice of touch from queuing a second hold callback.
    if (!timerStarted_)
        startPressTimer();
}

// Queues pressDurationComplete after minimumPressDuration_ seconds, converted from a double to the
// run loop's clock ticks. It does not look at timerStarted_ itself; findPressTouchAndStartTimer
// does that before calling.
void STYUIStylusPressGestureRecognizer::startPressTimer()
{
    // Weak: a recogniser dropped while its timer runs is simply not called.
    std::weak_ptr<STYUIStylusPressGestureRecognizer> weakSelf =
        std::static_pointer_cast<STYUIStylusPressGestureRecognizer>(shared_from_this());
    ns::RunLoop::main().performSelector(
        ns::Selector(this, kPressDurationComplete,
                     [weakSelf] {
                         if (auto self = weakSelf.lock())
                             self->pressDurationComplete();
                     }),
        std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(minimumPressDuration_)));
    timerStarted_ = true;
}

void STYUIStylusPressGestureRecognizer::stopPressTimer()
{
    // The target and name must match those given to performSelector in startPressTimer, or the
    // pending call would not be found.
    ns::RunLoop::main().cancelPreviousPerformRequests(this, kPressDurationComplete);
    timerStarted_ = false;
}

// Runs when the hold time has passed. The one-shot request is used up by now, so the flag is
// cleared first, whichever way the method ends.
void STYUIStylusPressGestureRecognizer::pressDurationComplete()
{
    timerStarted_ = false;
    if (!pressTouch_) {
        setState(State::Failed);
        return;
    }
    auto stylus = activeStylus();
    // The eraser flag and pressure are brought up to date before the state changes, so code
    // reacting to Began reads values for this press.
    setIsEraserGesture(stylus->isTouchEraserType(pressTouch_.get()));
    stylus->updatePressure(*pressTouch_);
    setState(State::Began);
}

// Records the new touches, then looks for a press touch unless there is one. Without palm
// rejection, two touches landing in one call fail the gesture, while a second touch landing in a
// later call is just recorded, because the first is already the press touch.
void STYUIStylusPressGestureRecognizer::touchesBegan(const ui::TouchSet& touches, ui::Event*)
{
    for (const auto& t : touches)
        if (!contains(activeTouches_, t))
            activeTouches_.push_back(t);
    // Opens the gate in observedValueChanged, which ignores pressure news until a touch has
    // landed.
    gestureInProgress_ = true;
    if (activeStylus()->isApplyingPressure())
        setIsStylusGesture(true);
    if (pressTouch_)
        return;
    if (palmRejectionInForce()) {
        // Passes all active touches, not just the new ones, so one that landed earlier and was not
        // accepted then is considered again.
        findPressTouchAndStartTimer(activeTouches_);
    } else if (touches.size() < 2) {
        findPressTouchAndStartTimer(touches);
    } else {
        setState(State::Failed);
    }
}

void STYUIStylusPressGestureRecognizer::touchesMoved(const ui::TouchSet& touches, ui::Event*)
{
    if (!pressTouch_)
        return;
    auto own = view();
    auto stylus = activeStylus();
    State current = state();
    // While waiting for the hold, travel is checked against startPoint_. With the default
    // tolerance of 10, a distance of exactly 10 keeps waiting and 10.1 fails. Once the press has
    // begun, distance no longer matters.
    if (current == State::Possible) {
        if (ui::distance(startPoint_, stylus->location(*pressTouch_, own.get())) > allowableMovement_) {
            setState(State::Failed);
            // Without this the queued call would still arrive and move a failed gesture to Began.
            stopPressTimer();
        }
    } else if ((current == State::Began || current == State::Changed) && contains(touches, pressTouch_)) {
        currentLocation_ = stylus->location(*pressTouch_, own.get());
        stylus->updatePressure(*pressTouch_);
        setState(State::Changed);
    }
}

void STYUIStylusPressGestureRecognizer::touchesEnded(const ui::TouchSet& touches, ui::Event*)
{
    endOrCancelTouches(touches, State::Ended);
}

void STYUIStylusPressGestureRecognizer::touchesCancelled(const ui::TouchSet& touches, ui::Event*)
{
    endOrCancelTouches(touches, State::Cancelled);
}

// Shared end path; the two callers differ just in the final state they pass. Once the press is
// running, lifting some other touch leaves it alone, and the press touch has to be in the set for
// the state to change.
void STYUIStylusPressGestureRecognizer::endOrCancelTouches(const ui::TouchSet& touches, State endState)
{
    std::erase_if(activeTouches_, [&](const auto& t) { return contains(touches, t); });
    State current = state();
    if (current == State::Began || current == State::Changed) {
        if (contains(touches, pressTouch_))
            setState(endState);
    } else if (activeTouches_.empty()) {
        stopPressTimer();
    }
}

// Reacts to manager changes during a gesture. Loss of pressure is ignored, so the stylus flag,
// once raised, stays up until reset. If a press touch exists, new pressure just refreshes the
// eraser flag; otherwise the active touches are searched again.
void STYUIStylusPressGestureRecognizer::observedValueChanged(const std::string& keyPath)
{
    if (!gestureInProgress_)
        return;
    if (keyPath == kIsApplyingPressureKeyPath) {
        auto stylus = activeStylus();
        if (!stylus->isApplyingPressure())
            return;
        setIsStylusGesture(true);
        if (pressTouch_)
            setIsEraserGesture(stylus->isTouchEraserType(pressTouch_.get()));
        else
            findPressTouchAndStartTimer(activeTouches_);
    } else if (keyPath == kRawPressureKeyPath && !pressTouch_) {
        findPressTouchAndStartTimer(activeTouches_);
    }
}

void STYUIStylusPressGestureRecognizer::reset()
{
    // A call left pending would find no press touch and mark the next gesture Failed.
    stopPressTimer();
    activeTouches_.clear();
    startPoint_ = currentLocation_ = {0, 0};
    pressTouch_ = nullptr;
    timerStarted_ = false;
    setIsStylusGesture(false);
    setIsEraserGesture(false);
    gestureInProgress_ = false;
}
