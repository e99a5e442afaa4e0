/*
 * Turns a moving touch into a drawing stroke. Touches are recorded with their starting place and
 * time when they land, and a move that covers the trigger distance promotes one of them to the
 * stroke touch. From then on its moves update velocity, location and pressure, and its end or
 * cancellation closes the stroke. Palm rejection changes who picks the touch: the stylus does,
 * instead of the rule that exactly one touch be down. Manager notifications can change the stylus
 * and eraser flags while the stroke runs.
 */
#include "device/STYUIStylusStrokeGestureRecognizer.h"

#include "device/STYStylus.h"
#include "device/STYStylusManager.h"
#include "device/pen/VoruzaDevicePenTouch.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/View.h"

#include <charconv>
#include <cmath>
#include <limits>

using State = ui::GestureRecognizerState;

namespace {
bool isRunning(State s)
{
    return s == State::Began || s == State::Changed;
}

bool contains(const ui::TouchSet& touches, const ui::Touch* touch)
{
    for (const auto& t : touches)
        if (t.get() == touch)
            return true;
    return false;
}

// Writes the shortest text that reads back as the same double, so 1.5 gives "1.5" and 2.0 gives
// "2". The longest such text is 24 characters, which fits the buffer.
std::string number(double v)
{
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}
} // namespace

std::string STYPointString(ui::Point point)
{
    return "{" + number(point.x) + ", " + number(point.y) + "}";
}

std::shared_ptr<STYUIStylusStrokeGestureRecognizer>
STYUIStylusStrokeGestureRecognizer::create(const void* target, std::string actionName, Action action)
{
    // make_shared cannot reach the protected constructor, so the object is created directly and
    // handed to its shared owner.
    std::shared_ptr<STYUIStylusStrokeGestureRecognizer> recognizer(new STYUIStylusStrokeGestureRecognizer());
    recognizer->attachTarget(target, std::move(actionName), std::move(action));
    return recognizer;
}

STYUIStylusStrokeGestureRecognizer::STYUIStylusStrokeGestureRecognizer()
{
    // Pressure changes update the stylus flags; touch type changes can also report a changed
    // stroke. Both arrive in observedValueChanged.
    observeManager(kIsApplyingPressureKeyPath);
    observeManager(kTouchTypeChangedCounterKeyPath);
}

STYUIStylusStrokeGestureRecognizer::~STYUIStylusStrokeGestureRecognizer()
{
    // Ends notifications before this class's members are destroyed, as observedValueChanged uses
    // them.
    stopObservingManager();
}

ui::Point STYUIStylusStrokeGestureRecognizer::locationInView(const ui::View* view) const
{
    if (strokeTouch_)
        return currentLocation_;
    return GestureRecognizer::locationInView(view);
}

ui::Point STYUIStylusStrokeGestureRecognizer::translationInView(const ui::View* view) const
{
    ui::Point delta{currentLocation_.x - firstTouchPoint_.x, currentLocation_.y - firstTouchPoint_.y};
    auto own = this->view();
    return own ? own->convertPointToView(delta, view) : delta;
}

double STYUIStylusStrokeGestureRecognizer::currentTouchTimestamp() const
{
    return strokeTouch_ ? strokeTouch_->timestamp() : STYStylus::currentMediaTime();
}

double STYUIStylusStrokeGestureRecognizer::touchSize() const
{
    return manager()->touchSize(strokeTouch_.get());
}

std::string STYUIStylusStrokeGestureRecognizer::getTouchPointAsStr(const ui::Touch& touch) const
{
    auto own = view();
    return "cur " + STYPointString(touch.locationInView(own.get())) + "  prev " +
           STYPointString(touch.previousLocationInView(own.get()));
}

// The type value is the index, so the order of the names matters: 4 gives "pen", and 6 or more
// falls outside the table and gives "unrecognized value".
std::string STYUIStylusStrokeGestureRecognizer::touchTypeString(unsigned long type)
{
    static const char* const names[] = {"error", "unknown", "finger", "palm", "pen", "eraser"};
    return type < 6 ? names[type] : "unrecognized value";
}

// Records where and when a touch started, replacing an older record for the same address. It
// refuses a touch just when palm rejection is in force and the touch has the error type; the
// caller must then expect no record.
bool STYUIStylusStrokeGestureRecognizer::cacheTouchIfValid(const ui::Touch& touch)
{
    if (palmRejectionInForce() &&
        VoruzaDevicePenTouch::voruzaDevicePenTouchType(touch) == VoruzaDevicePenTouchTypeError)
        return false;
    auto own = view();
    gestureTouches_.insert_or_assign(&touch, SSGRTouchInfo(touch, *activeStylus(), own.get()));
    return true;
}

// Compares the touch's present place with its recorded start. A touch without a record has not
// moved. Because the distance is cut to whole points, a fractional trigger acts like the next
// whole number: with 9.5, a distance of 9.8 becomes 9 and is refused, and 10 is needed.
bool STYUIStylusStrokeGestureRecognizer::touchMoveSignifcant(const ui::Touch& touch) const
{
    auto it = gestureTouches_.find(&touch);
    if (it == gestureTouches_.end())
        return false;
    ui::Point current = testingLocation_;
    // The origin means that no testing point is set, so a testing point of exactly {0, 0} has no
    // effect.
    if (current == ui::Point{}) {
        auto own = view();
        current = activeStylus()->location(touch, own.get());
    }
    // Whole points only: 9.99 does not reach a trigger of 10.
    double travelled = std::trunc(ui::distance(current, it->second.point()));
    return travelled >= gestureTriggerDistance_;
}

// Chooses the stroke touch when palm rejection is off. Exactly one touch may be on record, so a
// second finger keeps a stroke from starting. If the front touch is not the recorded one,
// touchMoveSignifcant finds no record and the answer is null.
std::shared_ptr<ui::Touch> STYUIStylusStrokeGestureRecognizer::getNewStrokeTouch(const ui::TouchSet& touches,
                                                                                 ui::Event*) const
{
    if (gestureTouches_.size() != 1 || touches.empty())
        return nullptr;
    const auto& candidate = touches.front();
    return touchMoveSignifcant(*candidate) ? candidate : nullptr;
}

void STYUIStylusStrokeGestureRecognizer::touchesBegan(const ui::TouchSet& touches, ui::Event*)
{
    for (const auto& touch : touches)
        cacheTouchIfValid(*touch);
}

// Looks for a stroke touch while the state is Possible, and follows the chosen one after that. The
// move that starts a stroke reports Began and returns, so Changed comes with a later move at the
// earliest.
void STYUIStylusStrokeGestureRecognizer::touchesMoved(const ui::TouchSet& touches, ui::Event* event)
{
    State current = state();
    if (current == State::Possible) {
        if (palmRejectionInForce()) {
            auto touch = activeStylus()->getPalmRejectionStylusTouch(touches);
            if (!touch)
                return;
            // The touch may have been refused by cacheTouchIfValid when it landed and be
            // recognised as the stylus by now. Its travel then counts from the place recorded
            // here.
            if (!gestureTouches_.count(touch.get()))
                cacheTouchIfValid(*touch);
            // startStroke reads the record with at(), which throws if there is none, so the record
            // must exist before it is called.
            if (gestureTouches_.count(touch.get()) && touchMoveSignifcant(*touch))
                startStroke(touch);
            return;
        }
        if (auto touch = getNewStrokeTouch(touches, event))
            startStroke(touch);
        return;
    }
    // Moves of other touches, such as a resting hand, do not disturb a running stroke.
    if (!isRunning(current) || !strokeTouch_ || !contains(touches, strokeTouch_.get()))
        return;
    auto own = view();
    ui::Point loc = strokeTouch_->locationInView(own.get());
    ui::Point prev = strokeTouch_->previousLocationInView(own.get());
    // Time since the last move handled for this stroke, or since startStroke for the first one. A
    // step of 4 points in 0.02 gives a velocity of 200.
    double dt = strokeTouch_->timestamp() - previousTouchTimestamp_;
    if (dt > 0) {
        velocity_ = {(loc.x - prev.x) / dt, (loc.y - prev.y) / dt};
    } else {
        // A repeated or earlier timestamp gives infinity instead of a division by zero or a
        // reversed direction.
        constexpr double inf = std::numeric_limits<double>::infinity();
        velocity_ = {inf, inf};
    }
    // Updated after dt is computed, or the difference would come out as zero.
    previousTouchTimestamp_ = strokeTouch_->timestamp();
    auto stylus = activeStylus();
    currentLocation_ = stylus->location(*strokeTouch_, own.get());
    stylus->updatePressure(*strokeTouch_);
    setState(State::Changed);
}

// Makes a recorded touch the stroke touch. The first point and time come from the record, so the
// stroke starts where the touch landed, not where it crossed the trigger distance.
void STYUIStylusStrokeGestureRecognizer::startStroke(const std::shared_ptr<ui::Touch>& touch)
{
    strokeTouch_ = touch;
    const auto& record = gestureTouches_.at(touch.get());
    firstTouchPoint_ = record.point();
    firstTouchTimestamp_ = record.timestamp();
    previousTouchTimestamp_ = touch->timestamp();
    velocity_ = {0, 0};
    auto own = view();
    auto stylus = activeStylus();
    currentLocation_ = stylus->location(*touch, own.get());
    stylus->updatePressure(*touch);
    // Has to come before updateIsStylusGesture, which does nothing unless the state is Began or
    // Changed.
    setState(State::Began);
    updateIsStylusGesture();
}

void STYUIStylusStrokeGestureRecognizer::touchesEnded(const ui::TouchSet& touches, ui::Event* event)
{
    endOrCancelTouches(touches, State::Ended, event);
}

void STYUIStylusStrokeGestureRecognizer::touchesCancelled(const ui::TouchSet& touches, ui::Event* event)
{
    endOrCancelTouches(touches, State::Cancelled, event);
}

void STYUIStylusStrokeGestureRecognizer::endOrCancelTouches(const ui::TouchSet& touches, State endState, ui::Event*)
{
    // Records are keyed by raw address and a later touch could reuse one, so they go as soon as
    // their touches end.
    for (const auto& touch : touches)
        gestureTouches_.erase(touch.get());
    if (isRunning(state()) && strokeTouch_ && contains(touches, strokeTouch_.get()))
        setState(endState);
}

// Raises the flags when the stylus applies pressure during a stroke. It never lowers the stylus
// flag, so easing off the pressure does not turn a stylus stroke into a finger stroke.
void STYUIStylusStrokeGestureRecognizer::updateIsStylusGesture()
{
    if (!isRunning(state()))
        return;
    auto stylus = activeStylus();
    if (!stylus->isApplyingPressure())
        return;
    setIsStylusGesture(true);
    setIsEraserGesture(stylus->isTouchEraserType(strokeTouch_.get()));
}

// Handles pressure news and touch type news separately. A touch type that changes during a stroke
// is compared with the current flags, and a real difference alone counts as a change.
void STYUIStylusStrokeGestureRecognizer::observedValueChanged(const std::string& keyPath)
{
    if (keyPath == kIsApplyingPressureKeyPath) {
        updateIsStylusGesture();
        return;
    }
    if (keyPath != kTouchTypeChangedCounterKeyPath || !isRunning(state()) || !strokeTouch_)
        return;
    auto type = VoruzaDevicePenTouch::voruzaDevicePenTouchType(*strokeTouch_);
    // An eraser is also a stylus. Going from finger to pen raises one flag, and going from pen to
    // eraser then raises the other; each step adds 1 to the counter, and a repeated notice with
    // the same type adds nothing.
    bool stylusFlag = type == VoruzaDevicePenTouchTypePen || type == VoruzaDevicePenTouchTypeEraser;
    bool eraserFlag = type == VoruzaDevicePenTouchTypeEraser;
    if (stylusFlag != isStylusGesture() || eraserFlag != isEraserGesture()) {
        setIsStylusGesture(stylusFlag);
        setIsEraserGesture(eraserFlag);
        ++strokeChangedCounter_;
        setState(State::Changed);
    }
}

// Forgets the touches and flags. The first point and both timestamps are left because startStroke
// overwrites them, and strokeChangedCounter_ runs on across strokes.
void STYUIStylusStrokeGestureRecognizer::reset()
{
    strokeTouch_ = nullptr;
    velocity_ = {0, 0};
    currentLocation_ = {0, 0};
    gestureTouches_.clear();
    setIsStylusGesture(false);
    setIsEraserGesture(false);
}
