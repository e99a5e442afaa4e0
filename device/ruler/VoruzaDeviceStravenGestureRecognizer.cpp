/*
 * Recognises a ruler laid on the screen by looking for two touches about length_ apart. The touch
 * handlers maintain currentTouches_, then checkTouches drops finished touches and checkForRuler
 * keeps, finds or clears the pair in rulerTouches_; the order matters, as the pair test does not
 * look at phases. A newly found pair schedules confirm on the main queue, which repeats both
 * checks before the state becomes Began. Losing the pair after that records stravenUpTime_, which
 * lets a quick return skip the confirmation wait.
 */
#include "device/ruler/VoruzaDeviceStravenGestureRecognizer.h"

#include "platform/foundation/dates/ClockDate.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr float kGestureRecognizerDetectionTolerance = 30;
constexpr double kConfirmationDelay = 0.2;

bool isOver(const ui::Touch& touch)
{
    return touch.phase() == ui::TouchPhase::Ended || touch.phase() == ui::TouchPhase::Cancelled;
}

bool contains(const ui::TouchSet& touches, const std::shared_ptr<ui::Touch>& touch)
{
    return std::find(touches.begin(), touches.end(), touch) != touches.end();
}

void erase(ui::TouchSet& touches, const std::shared_ptr<ui::Touch>& touch)
{
    std::erase(touches, touch);
}

// Single-precision root, as the ruler has always measured.
float distance(const ui::Touch& a, const ui::Touch& b, const ui::View* view)
{
    const ui::Point p = a.locationInView(view), q = b.locationInView(view);
    const double dx = p.x - q.x, dy = p.y - q.y;
    return std::sqrt(static_cast<float>(dx * dx + dy * dy));
}

} // namespace

std::shared_ptr<VoruzaDeviceStravenGestureRecognizer> VoruzaDeviceStravenGestureRecognizer::create()
{
    // The constructor is protected, so make_shared cannot reach it. A shared_ptr has to own the
    // object, since touchesBegan calls shared_from_this.
    return std::shared_ptr<VoruzaDeviceStravenGestureRecognizer>(new VoruzaDeviceStravenGestureRecognizer());
}

VoruzaDeviceStravenGestureRecognizer::VoruzaDeviceStravenGestureRecognizer()
{
    setDelaysTouchesEnded(false);
    length_ = lengthForMachine(machineName());
}

std::string VoruzaDeviceStravenGestureRecognizer::machineName()
{
    return ns::Device::modelIdentifier();
}

// Splits the identifier at the first comma: "iPad4,4" gives model "iPad4" and minor 4, which lies
// in 4 to 9 and returns 570, while "iPad4,3" returns 480.
float VoruzaDeviceStravenGestureRecognizer::lengthForMachine(const std::string& machine)
{
    const auto comma = machine.find(',');
    if (comma == std::string::npos) {
        return 480;
    }
    const std::string model = machine.substr(0, comma);
    // With no second comma, find returns npos and substr clamps the huge count to the rest of the
    // text. Text without leading digits parses as 0, which neither range accepts.
    const std::string minorText = machine.substr(comma + 1, machine.find(',', comma + 1) - comma - 1);
    char* end = nullptr;
    const long minor = std::strtol(minorText.c_str(), &end, 10);
    if ((model == "iPad2" && minor >= 5 && minor <= 7) || (model == "iPad4" && minor >= 4 && minor <= 9)) {
        return 570;
    }
    return 480;
}

// Both times are left alone: stravenUpTime_ has to outlive a reset so that a ruler put back
// quickly is confirmed without the wait.
void VoruzaDeviceStravenGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    rulerDetected_ = false;
    gestureBegan_ = false;
}

void VoruzaDeviceStravenGestureRecognizer::cancelGesture(ui::GestureRecognizer& recognizer)
{
    recognizer.setEnabled(false);
    recognizer.setEnabled(true);
}

void VoruzaDeviceStravenGestureRecognizer::checkTouches()
{
    // Walks a copy because erase changes the member list; the copy also keeps the touch alive
    // while it leaves both lists.
    for (const auto& touch : ui::TouchSet(currentTouches_)) {
        if (isOver(*touch)) {
            erase(currentTouches_, touch);
            erase(rulerTouches_, touch);
        }
    }
    // touchesLeft has already taken its touches out of currentTouches_, so an ended one may remain
    // in the pair alone, where the first loop misses it.
    for (const auto& touch : ui::TouchSet(rulerTouches_)) {
        if (isOver(*touch)) {
            erase(rulerTouches_, touch);
        }
    }
}

// Call this only while a pair is set: with rulerTouches_ empty, every current touch would be
// ignored.
void VoruzaDeviceStravenGestureRecognizer::clearOutUnusedTouches()
{
    for (const auto& touch : ui::TouchSet(currentTouches_)) {
        if (!contains(rulerTouches_, touch)) {
            erase(currentTouches_, touch);
            // confirm runs from the queue and has no event of its own, so the copy saved by the
            // last handler is passed.
            ignoreTouch(touch, &currentEvent_);
        }
    }
}

void VoruzaDeviceStravenGestureRecognizer::checkForRuler()
{
    const auto v = view();
    // A known pair is kept over a wider band than a new one needs: for length_ 480 a distance of
    // 400 to 530 passes here, against 450 to 510 for detection. Small shifts near a limit thus do
    // not end the gesture. The early return also leaves the order of the pair as it was.
    if (rulerTouches_.size() == 2 && contains(currentTouches_, rulerTouches_[0]) &&
        contains(currentTouches_, rulerTouches_[1]) &&
        std::abs(distance(*rulerTouches_[0], *rulerTouches_[1], v.get()) - (length_ - 15)) <= 65) {
        return;
    }
    rulerDetected_ = false;
    rulerTouches_ = {};
    if (currentTouches_.size() < 2) {
        return;
    }
    const ui::TouchSet touches = currentTouches_;
    // Each location once: converting into the view costs more than the pair test itself.
    std::vector<ui::Point> at;
    at.reserve(touches.size());
    for (const auto& touch : touches) {
        at.push_back(touch->locationInView(v.get()));
    }
    for (std::size_t i = 0; i + 1 < touches.size(); ++i) {
        for (std::size_t j = i + 1; j < touches.size(); ++j) {
            // Repeats the arithmetic of distance on the converted points; keep the two in step so
            // that finding and keeping a pair measure alike.
            const double dx = at[i].x - at[j].x, dy = at[i].y - at[j].y;
            if (std::abs(std::sqrt(static_cast<float>(dx * dx + dy * dy)) - length_) >
                kGestureRecognizerDetectionTolerance) {
                continue;
            }
            rulerDetected_ = true;
            ns::logInfo("Ruler!!");
            // The right-hand touch first; on equal x the later one.
            rulerTouches_ =
                at[i].x > at[j].x ? ui::TouchSet{touches[i], touches[j]} : ui::TouchSet{touches[j], touches[i]};
            cancelOthers(Detection::Potential);
            break;
        }
    }
}

// Goes through the other recognisers attached to the pair's touches. Without a delegate of the
// ruler's own type each of them is cancelled. One attached to both touches can be met twice.
void VoruzaDeviceStravenGestureRecognizer::cancelOthers(Detection detection)
{
    auto* delegate = dynamic_cast<VoruzaDeviceStravenGestureRecognizerDelegate*>(this->delegate().get());
    const auto keepAlive = this->delegate();
    for (const auto& touch : ui::TouchSet(rulerTouches_)) {
        for (const auto& other : std::vector(touch->gestureRecognizers())) {
            if (!other || other.get() == this) {
                continue;
            }
            const bool cancel =
                !delegate || (detection == Detection::Potential
                                  ? delegate->stravenGestureShouldCancelGestureForPotentialDetection(*this, *other)
                                  : delegate->stravenGestureShouldCancelGestureForConfirmedDetection(*this, *other));
            if (cancel) {
                cancelGesture(*other);
            }
        }
    }
}

void VoruzaDeviceStravenGestureRecognizer::touchesBegan(const ui::TouchSet& touches, ui::Event* event)
{
    if (event) {
        currentEvent_ = *event;
    }
    // Taken before the check so that only the step from no ruler to a ruler schedules a
    // confirmation. With a ruler already known, touches outside the pair are dropped instead.
    const bool wasDetected = rulerDetected_;
    for (const auto& touch : touches) {
        if (!contains(currentTouches_, touch)) {
            currentTouches_.push_back(touch);
        }
    }
    checkTouches();
    // Back to possible only while undecided: a confirmed ruler keeps running past a further finger.
    if (state() != ui::GestureRecognizerState::Began && state() != ui::GestureRecognizerState::Changed) {
        setState(ui::GestureRecognizerState::Possible);
    }
    checkForRuler();
    if (rulerDetected_ && !wasDetected) {
        ns::logInfo("Gesture began");
        const ns::Date now = ns::clockDate();
        stravenDownTime_ = now;
        // With no lift recorded the interval counts as 0, so the delay is 0 too. A lift 0.1 s ago
        // also gives 0, one 1 s ago gives 0.2. Even a delay of 0 goes through the main queue.
        const double sinceLift = stravenUpTime_ ? now.timeIntervalSinceDate(*stravenUpTime_) : 0;
        const double delay = std::abs(sinceLift) < kConfirmationDelay ? 0 : kConfirmationDelay;
        // The confirmation keeps the recogniser alive until it runs.
        auto self = std::static_pointer_cast<VoruzaDeviceStravenGestureRecognizer>(shared_from_this());
        ns::dispatch::after(std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(delay)),
                            ns::dispatch::mainQueue(), [self] { self->confirm(); });
    } else if (rulerDetected_) {
        clearOutUnusedTouches();
    }
}

void VoruzaDeviceStravenGestureRecognizer::confirm()
{
    // Moves and ends were ignored during the wait, so the touches are judged again by their
    // present phase and position.
    checkTouches();
    checkForRuler();
    if (!rulerDetected_) {
        ns::logInfo("Corvane has left the building");
        setState(ui::GestureRecognizerState::Ended);
        cancelGesture(*this);
        return;
    }
    ns::logInfo("Corvane still here");
    clearOutUnusedTouches();
    // Opens touchesMoved and touchesEnded, which do nothing until this is set.
    gestureBegan_ = true;
    setState(ui::GestureRecognizerState::Began);
    // Recognisers the delegate spared at the first detection are asked about again, now with the
    // confirmed question.
    cancelOthers(Detection::Confirmed);
}

void VoruzaDeviceStravenGestureRecognizer::touchesMoved(const ui::TouchSet&, ui::Event* event)
{
    if (!gestureBegan_) {
        return;
    }
    if (event) {
        currentEvent_ = *event;
    }
    const bool wasDetected = rulerDetected_;
    checkTouches();
    checkForRuler();
    if (rulerDetected_) {
        setState(ui::GestureRecognizerState::Changed);
    } else if (wasDetected) {
        ns::logInfo("Gesture ended on move");
        stravenUpTime_ = ns::clockDate();
        setState(ui::GestureRecognizerState::Ended);
    }
}

void VoruzaDeviceStravenGestureRecognizer::touchesLeft(const ui::TouchSet& touches, ui::Event* event, const char* line,
                                                       ui::GestureRecognizerState lostState)
{
    if (event) {
        currentEvent_ = *event;
    }
    for (const auto& touch : touches) {
        // Removal here is enough to break the pair, because checkForRuler wants both ruler touches
        // in currentTouches_.
        erase(currentTouches_, touch);
    }
    checkTouches();
    const bool wasDetected = rulerDetected_;
    checkForRuler();
    if (wasDetected && !rulerDetected_) {
        ns::logInfo(line);
        stravenUpTime_ = ns::clockDate();
        setState(lostState);
    }
}

void VoruzaDeviceStravenGestureRecognizer::touchesEnded(const ui::TouchSet& touches, ui::Event* event)
{
    // Before the ruler is confirmed an end changes nothing; checkTouches drops the touch by its phase later.
    if (gestureBegan_) {
        touchesLeft(touches, event, "Gesture ended", ui::GestureRecognizerState::Ended);
    }
}

void VoruzaDeviceStravenGestureRecognizer::touchesCancelled(const ui::TouchSet& touches, ui::Event* event)
{
    // The platform's default here would fail a possible recogniser; this one decides by the pair alone.
    touchesLeft(touches, event, "Gesture cancelled", ui::GestureRecognizerState::Cancelled);
}

// The const queries reach this, so merely reading a position or an angle can end the gesture.
// Check that rulerTouches_ holds two touches first if the state must not change.
void VoruzaDeviceStravenGestureRecognizer::lostAtQuery() const
{
    // Asking without a pair is how the controller learns the ruler is gone: it ends the gesture.
    auto* self = const_cast<VoruzaDeviceStravenGestureRecognizer*>(this);
    self->stravenUpTime_ = ns::clockDate();
    self->setState(ui::GestureRecognizerState::Ended);
}

ui::Point VoruzaDeviceStravenGestureRecognizer::locationInView(const ui::View* view) const
{
    if (rulerTouches_.size() != 2) {
        lostAtQuery();
        return {};
    }
    const ui::Point a = rulerTouches_.front()->locationInView(view), b = rulerTouches_.back()->locationInView(view);
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

double VoruzaDeviceStravenGestureRecognizer::angleInView(const ui::View* view) const
{
    if (rulerTouches_.size() != 2) {
        lostAtQuery();
        return 0;
    }
    const ui::Point first = rulerTouches_.front()->locationInView(view);
    const ui::Point second = rulerTouches_.back()->locationInView(view);
    // With the first touch at (500, 100) and the second at (20, 100), atan2(0, 480) is 0 and the
    // result is 2π; with the first 480 below the second it is 3π/2. A kept pair is not reordered,
    // so the ends do not swap when the ruler turns past vertical.
    return 6.283185307179586 -
           std::atan2(static_cast<float>(first.y - second.y), static_cast<float>(first.x - second.x));
}
