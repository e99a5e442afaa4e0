/*
 * Recognises a tap and gathers the highest pressure and largest touch size on the way. Without
 * palm rejection the first touch becomes the tap touch at once and a second touch fails the
 * gesture. With it the stylus picks the touch, and pressure notifications repeat the search if
 * none was found when the touches landed. The lifting of the tap touch completes the gesture.
 */
#include "device/STYUIStylusTapGestureRecognizer.h"

#include "device/STYStylus.h"
#include "device/STYStylusManager.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>

using State = ui::GestureRecognizerState;

std::shared_ptr<STYUIStylusTapGestureRecognizer>
STYUIStylusTapGestureRecognizer::create(const void* target, std::string actionName, Action action)
{
    // The constructor is protected, so make_shared is not an option here.
    std::shared_ptr<STYUIStylusTapGestureRecognizer> recognizer(new STYUIStylusTapGestureRecognizer());
    recognizer->attachTarget(target, std::move(actionName), std::move(action));
    return recognizer;
}

STYUIStylusTapGestureRecognizer::STYUIStylusTapGestureRecognizer()
{
    // Pressure can arrive after the touch itself, so both key paths are watched to find a late tap
    // touch and to follow the peak.
    observeManager(kIsApplyingPressureKeyPath);
    observeManager(kRawPressureKeyPath);
}

STYUIStylusTapGestureRecognizer::~STYUIStylusTapGestureRecognizer()
{
    // Has to happen before this class's members go, because observedValueChanged works on them.
    stopObservingManager();
}

// Reports where the tap touch was when it was chosen, converted from the recogniser's own view;
// later movement does not change it. With no view attached the point is returned unconverted.
ui::Point STYUIStylusTapGestureRecognizer::locationInView(const ui::View* view) const
{
    auto own = this->view();
    return own ? own->convertPointToView(startPoint_, view) : startPoint_;
}

// Gives the peak pressure of the tap, not a filtered sample, and ignores its arguments. Unless the
// pressure stylus is in the Started state the result is full pressure, 1.0.
double STYUIStylusTapGestureRecognizer::getFilteredPressure(ui::Point, bool, bool)
{
    return manager()->pressureStylusState() == STYStylusStateStarted ? pressure_ : 1.0;
}

double STYUIStylusTapGestureRecognizer::getFilteredPressure(ui::Point point, double, bool isNewStroke, bool useFilter)
{
    return getFilteredPressure(point, isNewStroke, useFilter);
}

void STYUIStylusTapGestureRecognizer::failGesture()
{
    setState(State::Failed);
}

void STYUIStylusTapGestureRecognizer::notePressure()
{
    setIsStylusGesture(true);
    pressure_ = std::max(pressure_, activeStylus()->rawPressure());
}

// Keeps the largest size; the callers check first that there is a tap touch.
void STYUIStylusTapGestureRecognizer::noteSize()
{
    touchSize_ = std::max(touchSize_, manager()->touchSize(tapTouch_.get()));
}

// Asks the stylus for its touch among those down. The first one found is kept, so repeated calls
// from the notifications cannot move startPoint_.
void STYUIStylusTapGestureRecognizer::findTapTouch()
{
    if (tapTouch_)
        return;
    auto stylus = activeStylus();
    if (auto touch = stylus->getPalmRejectionStylusTouch(currentTouches_)) {
        tapTouch_ = touch;
        auto own = view();
        startPoint_ = stylus->location(*touch, own.get());
    }
}

void STYUIStylusTapGestureRecognizer::touchesBegan(const ui::TouchSet& touches, ui::Event*)
{
    for (const auto& t : touches)
        if (std::find(currentTouches_.begin(), currentTouches_.end(), t) == currentTouches_.end())
            currentTouches_.push_back(t);
    auto stylus = activeStylus();
    if (palmRejectionInForce()) {
        gestureInProgress_ = true;
        if (stylus->isApplyingPressure())
            notePressure();
        // May leave tapTouch_ null when no touch is known to be the stylus yet;
        // observedValueChanged then tries again.
        findTapTouch();
    } else {
        // With no palm rejection there is no way to tell a hand from the stylus, so more than one
        // touch cannot be a tap.
        if (numberOfTouches() > 1) {
            failGesture();
            return;
        }
        gestureInProgress_ = true;
        if (stylus->isApplyingPressure())
            notePressure();
        // Relies on the set having at least one touch.
        tapTouch_ = touches.front();
        auto own = view();
        startPoint_ = stylus->location(*tapTouch_, own.get());
    }
    if (tapTouch_)
        noteSize();
}

void STYUIStylusTapGestureRecognizer::touchesMoved(const ui::TouchSet&, ui::Event*)
{
    if (tapTouch_)
        noteSize();
}

void STYUIStylusTapGestureRecognizer::removeTouches(const ui::TouchSet& touches)
{
    std::erase_if(currentTouches_,
                  [&](const auto& t) { return std::find(touches.begin(), touches.end(), t) != touches.end(); });
}

void STYUIStylusTapGestureRecognizer::touchesEnded(const ui::TouchSet& touches, ui::Event*)
{
    // Removal comes first so that the empty check below sees what is still down.
    removeTouches(touches);
    // Other touches, such as a resting palm, may still be down when the tap ends. If no tap touch
    // was ever found, the gesture fails when the last touch lifts.
    if (tapTouch_ && std::find(touches.begin(), touches.end(), tapTouch_) != touches.end()) {
        setIsEraserGesture(activeStylus()->isTouchEraserType(tapTouch_.get()));
        setState(State::Ended);
    } else if (currentTouches_.empty()) {
        setState(State::Failed);
    }
}

// A tap is a single event with nothing under way to cancel, so a cancelled tap touch ends in
// Failed. Cancelling some other touch matters just when none is left down.
void STYUIStylusTapGestureRecognizer::touchesCancelled(const ui::TouchSet& touches, ui::Event*)
{
    removeTouches(touches);
    bool tapCancelled = tapTouch_ && std::find(touches.begin(), touches.end(), tapTouch_) != touches.end();
    if (tapCancelled || currentTouches_.empty())
        setState(State::Failed);
}

// Follows pressure while touches are down. The start of pressure marks the stylus, and raw
// pressure changes feed the peak; both try to find a missing tap touch when palm rejection is in
// force.
void STYUIStylusTapGestureRecognizer::observedValueChanged(const std::string& keyPath)
{
    if (!gestureInProgress_)
        return;
    if (keyPath == kIsApplyingPressureKeyPath) {
        if (!activeStylus()->isApplyingPressure())
            return;
        setIsStylusGesture(true);
        if (palmRejectionInForce() && !tapTouch_) {
            findTapTouch();
            if (tapTouch_)
                noteSize();
        }
    } else if (keyPath == kRawPressureKeyPath) {
        pressure_ = std::max(pressure_, activeStylus()->rawPressure());
        if (palmRejectionInForce() && !tapTouch_)
            findTapTouch();
        if (tapTouch_)
            noteSize();
    }
}

// The two maxima must return to zero, or a light tap would inherit the peak of a stronger one
// before it.
void STYUIStylusTapGestureRecognizer::reset()
{
    setIsStylusGesture(false);
    setIsEraserGesture(false);
    gestureInProgress_ = false;
    pressure_ = 0;
    touchSize_ = 0;
    tapTouch_ = nullptr;
    currentTouches_.clear();
}
