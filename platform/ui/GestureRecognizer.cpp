/*
 * Turns touch events into tap, long-press, pan, pinch, rotation and swipe gestures, and settles
 * which recognisers win when several follow the same touches. deliverTouches records the touches
 * and calls the subclass handlers, which read the geometry and ask for a change through setState.
 * setState decides whether a gesture may begin; commitState then publishes the new state, fails
 * rivals, sends the actions and settles recognisers waiting on this one. All recognisers share one
 * list of live ones, used to find rivals and to reset. A finished recogniser gets no more handler
 * calls until resetFinishedRecognizers returns it to Possible, so that call has to follow each
 * delivery.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <numbers>

namespace ui {

namespace {

// Terminal states are left only through doReset; setState refuses to move out of them.
bool isTerminal(GestureRecognizerState s)
{
    return s == GestureRecognizerState::Ended || s == GestureRecognizerState::Cancelled ||
           s == GestureRecognizerState::Failed;
}

bool isRunning(GestureRecognizerState s)
{
    return s == GestureRecognizerState::Began || s == GestureRecognizerState::Changed;
}

bool isOver(const Touch& t)
{
    return t.phase() == TouchPhase::Ended || t.phase() == TouchPhase::Cancelled;
}

// Every recogniser that has touches or a decision to settle; weak, so a dropped view drops its own.
std::vector<std::weak_ptr<GestureRecognizer>>& liveRecognizers()
{
    // One list for the whole process, with no lock. Timers fire on the main run loop and change it
    // too, so touches have to be delivered on that same thread.
    static std::vector<std::weak_ptr<GestureRecognizer>> list;
    return list;
}

// Mean window position of the touches: (10, 20) and (30, 40) give (20, 30). With activeOnly,
// fingers that lifted or were cancelled in the current event are left out, although they are still
// in the set. With nothing to count the result is (0, 0), not an error.
Point centroidOf(const TouchSet& touches, bool activeOnly)
{
    Point sum;
    int n = 0;
    for (const auto& t : touches) {
        if (activeOnly && isOver(*t)) {
            continue;
        }
        sum.x += t->windowLocation().x;
        sum.y += t->windowLocation().y;
        ++n;
    }
    return n ? Point{sum.x / n, sum.y / n} : sum;
}

std::size_t activeCount(const TouchSet& touches)
{
    return static_cast<std::size_t>(
        std::count_if(touches.begin(), touches.end(), [](const auto& t) { return !isOver(*t); }));
}

// A window-space point in a view's coordinates (the window itself when null).
Point toView(Point p, const View* view)
{
    if (!view) {
        return p;
    }
    Window* w = view->window();
    return view->convertPointFromView(p, w);
}

Point vectorToView(Point v, const View* view)
{
    // Converting both ends and subtracting removes the view's offset and keeps its scale and
    // rotation. For an unscaled view at window (100, 50), the vector (10, 0) becomes (-90, -50)
    // minus (-100, -50), which is (10, 0) again.
    Point a = toView({0, 0}, view), b = toView(v, view);
    return {b.x - a.x, b.y - a.y};
}

// Touches are matched by identity, and one that is already over does not count, so recognisers
// compete only for fingers still down.
bool shareTouch(const TouchSet& a, const TouchSet& b)
{
    for (const auto& t : a) {
        if (!isOver(*t) && std::find(b.begin(), b.end(), t) != b.end()) {
            return true;
        }
    }
    return false;
}

} // namespace

GestureRecognizer::~GestureRecognizer()
{
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
    // Those that waited for this one to fail need wait no longer.
    for (const auto& w : dependents_) {
        // The weak references to this object have expired by now, so setState on the dependent
        // sees this requirement as gone. The dependent may still be held back by another one.
        if (auto dep = w.lock(); dep && dep->isWaitingForFailure()) {
            auto pending = dep->pending_;
            dep->pending_ = GestureRecognizerState::Possible;
            dep->setState(pending);
            resetFinishedRecognizers();
        }
    }
}

double GestureRecognizer::now()
{
    return std::chrono::duration<double>(ns::Clock::current()->now().time_since_epoch()).count();
}

void GestureRecognizer::addTarget(const void* target, std::string actionName, Action action)
{
    targets_.push_back(Target{target, std::move(actionName), std::move(action)});
}

void GestureRecognizer::removeTarget(const void* target, const std::string& actionName)
{
    // A null target matches every target and an empty name matches every action, so
    // removeTarget(nullptr) clears the whole list.
    std::erase_if(targets_, [&](const Target& t) {
        return (!target || t.target == target) && (actionName.empty() || t.name == actionName);
    });
}

void GestureRecognizer::setEnabled(bool enabled)
{
    if (enabled_ == enabled) {
        return;
    }
    // The flag has to change before stop(): a dependent woken from there runs setState again, and
    // finds this recogniser disabled rather than merely undecided, which would hold it back once
    // more.
    setObservedValue("enabled", enabled_, enabled);
    if (!enabled) {
        stop();
    }
}

void GestureRecognizer::stop()
{
    // Observers and actions run below and may drop the last outside reference, so the object keeps
    // itself alive until it returns.
    auto keep = shared_from_this();
    if (isRunning(state_)) {
        commitState(GestureRecognizerState::Cancelled);
    } else if (state_ == GestureRecognizerState::Possible && (!touches_.empty() || isWaitingForFailure())) {
        commitState(GestureRecognizerState::Failed);
    } else {
        // A stopped recogniser counts as failed for those waiting on it.
        cancelTimers();
        resolveDependents(true);
    }
    resetFinishedRecognizers();
}

void GestureRecognizer::setView(const std::shared_ptr<View>& view)
{
    if (view_.lock() == view) {
        return;
    }
    bool hadView = !view_.expired();
    // Stored before stop(), so that dependents woken by it see an expired view when the recogniser
    // was taken off. It also means that observers and actions called during the stop already see
    // the new view.
    view_ = view;
    if (hadView) {
        stop();
    }
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other)
{
    // A recogniser that required itself to fail would hold itself back with nothing to release it.
    if (!other || other.get() == this) {
        return;
    }
    requiredToFail_.push_back(other);
    // The link is kept on both sides: requiredToFail_ is read when this one wants to begin,
    // dependents_ when the other one is decided. Both are weak, so neither recogniser keeps the
    // other alive.
    other->dependents_.push_back(std::static_pointer_cast<GestureRecognizer>(shared_from_this()));
}

Point GestureRecognizer::locationInView(const View* view) const
{
    // Fingers lifting in the current event are included, so an action sent on Ended still gets a
    // position. Once no touches are held, this is the window's (0, 0) converted to the view.
    return toView(centroidOf(touches_, false), view);
}

Point GestureRecognizer::locationOfTouch(std::size_t index, const View* view) const
{
    return index < touches_.size() ? touches_[index]->locationInView(view) : Point{};
}

bool GestureRecognizer::acceptsNewTouches() const
{
    return enabled_ && !isTerminal(state_) && !isWaitingForFailure();
}

void GestureRecognizer::track(const std::shared_ptr<GestureRecognizer>& self)
{
    auto& live = liveRecognizers();
    // Entries are weak, so dead ones are swept whenever a recogniser is added, and the scan below
    // keeps each recogniser in the list once.
    std::erase_if(live, [](const auto& w) { return w.expired(); });
    for (const auto& w : live) {
        if (w.lock() == self) {
            return;
        }
    }
    live.push_back(self);
}

void GestureRecognizer::deliverTouches(const TouchSet& began, const TouchSet& moved, const TouchSet& ended,
                                       const TouchSet& cancelled, Event* event)
{
    auto self = std::static_pointer_cast<GestureRecognizer>(shared_from_this());
    track(self);
    // Recorded before any handler runs, because the subclasses count and measure through
    // trackedTouches(), which has to include the new fingers.
    for (const auto& t : began) {
        if (std::find(touches_.begin(), touches_.end(), t) == touches_.end()) {
            touches_.push_back(t);
        }
    }
    // Evaluated again before each phase, since the handler before it may have finished the
    // recogniser or left it waiting. A swipe that fails in touchesMoved, for example, gets no
    // touchesEnded from the same event.
    auto active = [&] { return enabled_ && !isTerminal(state_) && !isWaitingForFailure(); };
    if (!began.empty() && active()) {
        touchesBegan(began, event);
    }
    if (!moved.empty() && active()) {
        touchesMoved(moved, event);
    }
    if (!ended.empty() && active()) {
        touchesEnded(ended, event);
    }
    if (!cancelled.empty() && active()) {
        touchesCancelled(cancelled, event);
    }
    // Runs even when the handlers were skipped: a finished recogniser is reset only when no active
    // touch is left. Until here the lifted touches stay in touches_, which is why handlers count
    // with activeCount rather than size().
    std::erase_if(touches_, [](const auto& t) { return isOver(*t); });
}

void GestureRecognizer::touchesCancelled(const TouchSet&, Event*)
{
    if (isRunning(state_)) {
        setState(GestureRecognizerState::Cancelled);
    } else {
        setState(GestureRecognizerState::Failed);
    }
}

bool GestureRecognizer::canRecognizeSimultaneouslyWith(GestureRecognizer& other)
{
    auto mine = delegate();
    auto theirs = other.delegate();
    // One yes from either delegate is enough, and the second is not asked if the first agrees.
    // Each delegate gets its own recogniser as the first argument.
    return (mine && mine->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*this, other)) ||
           (theirs && theirs->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(other, *this));
}

void GestureRecognizer::setState(GestureRecognizerState state)
{
    auto keep = shared_from_this();
    // A repeated Changed has to pass, because each movement sends the actions again; any other
    // repeat is dropped.
    if (state == state_ && state != GestureRecognizerState::Changed) {
        return;
    }
    // Only leaving Possible for Began or Ended is a recognition and goes through the checks below.
    // Discrete gestures such as taps and swipes jump straight to Ended, continuous ones pass
    // through Began.
    bool beginning = state_ == GestureRecognizerState::Possible &&
                     (state == GestureRecognizerState::Began || state == GestureRecognizerState::Ended);
    if (!beginning) {
        if (state_ == GestureRecognizerState::Possible && state != GestureRecognizerState::Failed) {
            return; // only began, recognised or failed leave possible
        }
        if (isTerminal(state_)) {
            return;
        }
        commitState(state);
        return;
    }
    // A required recogniser that recognised makes this one fail; an undecided one holds it back.
    for (const auto& w : requiredToFail_) {
        auto other = w.lock();
        if (!other || !other->isEnabled() || other->view_.expired()) {
            continue; // gone, off, or off its view: as good as failed
        }
        if (other->state_ == GestureRecognizerState::Possible) {
            // The wanted state is parked, and the recogniser stays Possible. resolveDependents or
            // the other's destructor calls setState with it later, which runs all these checks
            // again. Meanwhile acceptsNewTouches() is false and no handlers are called.
            pending_ = state;
            return;
        }
        if (other->state_ != GestureRecognizerState::Failed && other->state_ != GestureRecognizerState::Cancelled) {
            commitState(GestureRecognizerState::Failed);
            return;
        }
    }
    pending_ = GestureRecognizerState::Possible;
    // Asked only after the failure requirements are settled, so the delegate is not consulted for
    // a recognition that is still held back.
    if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(*this)) {
        commitState(GestureRecognizerState::Failed);
        return;
    }
    // One that is already running keeps the touches it shares, unless both may run together.
    for (const auto& w : liveRecognizers()) {
        auto other = w.lock();
        if (!other || other.get() == this || !isRunning(other->state_)) {
            continue;
        }
        // This one fails only if all four hold: a common active touch, no delegate allowing both,
        // the running one willing to prevent, and this one willing to be prevented. The cheap
        // touch test comes first and spares the delegates needless questions.
        if (shareTouch(touches_, other->touches_) && !canRecognizeSimultaneouslyWith(*other) &&
            other->canPreventGestureRecognizer(*this) && canBePreventedByGestureRecognizer(*other)) {
            commitState(GestureRecognizerState::Failed);
            return;
        }
    }
    commitState(state);
}

void GestureRecognizer::commitState(GestureRecognizerState state)
{
    auto keep = std::static_pointer_cast<GestureRecognizer>(shared_from_this());
    // The recogniser may have left the live list in the meantime. A double tap between its taps is
    // Possible with no touches and is dropped from the list; when its timer fails it, it has to be
    // listed again to be reset.
    track(keep);
    GestureRecognizerState old = state_;
    bool recognising = old == GestureRecognizerState::Possible &&
                       (state == GestureRecognizerState::Began || state == GestureRecognizerState::Ended);
    // A finished recogniser must not be woken later by an old parked state or a timer still on its
    // way.
    if (isTerminal(state)) {
        pending_ = GestureRecognizerState::Possible;
        cancelTimers();
    }
    // The order matters: the new state is visible first, then rivals are failed and views
    // cancelled, and only then do the actions run, so they find the competition already decided.
    // Dependents are settled last.
    setObservedValue("state", state_, state);
    if (recognising) {
        preventOthers();
        if (cancelsTouchesInView_) {
            cancelViewTouches();
        }
    }
    // Failure is silent for targets; observers of "state" still see it.
    if (state != GestureRecognizerState::Failed) {
        sendActions();
    }
    // Dependents are settled once, at recognition or failure. When a running gesture later
    // changes, ends or is cancelled, they were already dealt with as it began.
    if (recognising) {
        resolveDependents(false);
    } else if (state == GestureRecognizerState::Failed) {
        resolveDependents(true);
    }
}

void GestureRecognizer::preventOthers()
{
    // Works on a copy, because commitState calls track(), which erases from and appends to the
    // shared list.
    auto live = liveRecognizers();
    for (const auto& w : live) {
        auto other = w.lock();
        // Only undecided rivals are failed. One that is already running is weighed in setState,
        // before this recogniser gets to begin.
        if (!other || other.get() == this || other->state_ != GestureRecognizerState::Possible) {
            continue;
        }
        if (shareTouch(touches_, other->touches_) && !canRecognizeSimultaneouslyWith(*other) &&
            canPreventGestureRecognizer(*other) && other->canBePreventedByGestureRecognizer(*this)) {
            other->commitState(GestureRecognizerState::Failed);
        }
    }
}

void GestureRecognizer::cancelViewTouches()
{
    // Grouped by view so that each view gets one call with all its touches. All touches are
    // flagged before the first view is called, and the shared pointer keeps each view alive
    // through its call.
    std::map<View*, std::pair<std::shared_ptr<View>, TouchSet>> byView;
    // Touches that end in this very event are still held here, and their views have not heard the end
    // yet: those views are told of a cancel instead.
    for (const auto& t : touches_) {
        if (t->isCancelledForView()) {
            continue;
        }
        t->setCancelledForView(true);
        // A touch that began in this very event has not reached its view yet.
        if (t->phase() == TouchPhase::Began) {
            continue;
        }
        if (auto v = t->view()) {
            byView[v.get()].first = v;
            byView[v.get()].second.push_back(t);
        }
    }
    for (auto& [raw, entry] : byView) {
        entry.first->touchesCancelled(entry.second, nullptr);
    }
}

void GestureRecognizer::resolveDependents(bool failed)
{
    // A copy, since the actions and observers run from here may add requirements and so change
    // dependents_.
    auto dependents = dependents_;
    for (const auto& w : dependents) {
        auto dep = w.lock();
        if (!dep || dep->state_ != GestureRecognizerState::Possible) {
            continue;
        }
        if (!failed) {
            // A dependent that neither waits nor holds touches is idle. It is left in Possible,
            // ready for a later gesture, rather than failed.
            if (dep->isWaitingForFailure() || !dep->touches_.empty()) {
                dep->commitState(GestureRecognizerState::Failed);
            }
            continue;
        }
        if (dep->isWaitingForFailure()) {
            // Taken out and cleared before setState, so the dependent no longer counts as waiting
            // unless setState parks it again.
            auto pending = dep->pending_;
            dep->pending_ = GestureRecognizerState::Possible;
            dep->setState(pending); // waits again if another requirement is still undecided
        }
    }
}

void GestureRecognizer::sendActions()
{
    // An action may add or remove targets, so the loop runs over a copy: a target removed during
    // the round is still called, one added is called from the next round on.
    auto targets = targets_;
    for (const auto& t : targets) {
        if (t.action) {
            t.action(*this);
        }
    }
}

void GestureRecognizer::doReset()
{
    auto keep = shared_from_this();
    cancelTimers();
    touches_.clear();
    pending_ = GestureRecognizerState::Possible;
    // The subclass clears its counters before the state changes, so an observer told of Possible
    // finds the recogniser ready for a new gesture.
    reset();
    setObservedValue("state", state_, GestureRecognizerState::Possible);
}

void GestureRecognizer::resetFinishedRecognizers()
{
    auto live = liveRecognizers();
    for (const auto& w : live) {
        auto r = w.lock();
        if (!r || !isTerminal(r->state_)) {
            continue;
        }
        // With a finger still down the recogniser stays finished. A swipe that failed halfway
        // therefore cannot start again until the hand is lifted.
        if (activeCount(r->touches_) == 0) {
            r->doReset();
        }
    }
    // Recognisers with nothing left to settle leave the list; track() brings them back with their
    // next touches or state change.
    std::erase_if(liveRecognizers(), [](const auto& w) {
        auto r = w.lock();
        return !r ||
               (r->state_ == GestureRecognizerState::Possible && r->touches_.empty() && !r->isWaitingForFailure());
    });
}

void GestureRecognizer::performAfter(double seconds, std::function<void()> block)
{
    std::weak_ptr<GestureRecognizer> weakSelf = std::static_pointer_cast<GestureRecognizer>(shared_from_this());
    // cancelTimers raises the counter, so a block scheduled before that call finds a different
    // number and does nothing, even if it still gets to run.
    unsigned long generation = timerGeneration_;
    // A negative delay is treated as zero.
    auto delay = std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
    ns::RunLoop::main().performSelector(ns::Selector(this, "gestureTimer",
                                                     [weakSelf, generation, block] {
                                                         // The lock also keeps the object alive while the
                                                         // block runs, which matters because the subclasses'
                                                         // blocks capture a plain `this`.
                                                         auto self = weakSelf.lock();
                                                         if (!self || self->timerGeneration_ != generation) {
                                                             return;
                                                         }
                                                         block();
                                                         // A timer fires outside event delivery, so a
                                                         // recogniser that finished in the block is reset
                                                         // here rather than at the next event.
                                                         resetFinishedRecognizers();
                                                     }),
                                        delay, ns::RunLoopMode::Common);
}

void GestureRecognizer::cancelTimers()
{
    ++timerGeneration_;
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

// Taps.

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, Event*)
{
    // No finger down means that a new tap starts. Only the first tap of a series sets start_, so
    // later taps are measured against the first one.
    if (down_ == 0) {
        cancelTimers(); // the next tap came in time
        if (taps_ == 0) {
            start_ = centroidOf(touches, true);
        }
    }
    for (const auto& t : touches) {
        starts_[t.get()] = t->windowLocation();
    }
    // down_ counts fingers across events, as they may land one after another; maxDownInTap_ keeps
    // the peak, since down_ is back at zero when the tap is judged.
    down_ += static_cast<long>(touches.size());
    maxDownInTap_ = std::max(maxDownInTap_, down_);
    // Fails on too many fingers, or when the new ones land more than 40 points (4 * 10) from the
    // start of the series.
    if (down_ > touchesRequired_ || distance(centroidOf(touches, true), start_) > 4 * kAllowableMovement) {
        setState(GestureRecognizerState::Failed);
    }
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, Event*)
{
    for (const auto& t : touches) {
        auto it = starts_.find(t.get());
        // Each finger is compared with its own landing point, not with the centroid, so two
        // fingers moving apart cannot cancel each other out.
        if (it != starts_.end() && distance(t->windowLocation(), it->second) > kAllowableMovement) {
            setState(GestureRecognizerState::Failed);
            return;
        }
    }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, Event*)
{
    location_ = centroidOf(touches, false);
    down_ -= static_cast<long>(touches.size());
    if (down_ > 0) {
        return;
    }
    down_ = 0;
    // With two fingers required, both may land and lift separately: the peak is 2 and the tap
    // counts. If only one ever came down, the peak is 1 and it fails.
    if (maxDownInTap_ < touchesRequired_) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    maxDownInTap_ = 0;
    if (++taps_ >= tapsRequired_) {
        setState(GestureRecognizerStateRecognized);
        return;
    }
    // The deadline for the next tap runs from this lift. touchesBegan cancels it; otherwise the
    // recogniser fails, which releases a single tap that was waiting for a double tap to fail.
    performAfter(kMaximumTapInterval, [this] {
        if (state() == GestureRecognizerState::Possible && !isWaitingForFailure()) {
            setState(GestureRecognizerState::Failed);
        }
    });
}

bool TapGestureRecognizer::canPreventGestureRecognizer(const GestureRecognizer& other) const
{
    auto* tap = dynamic_cast<const TapGestureRecognizer*>(&other);
    // A single tap leaves a double tap undecided, while a double tap may prevent a single one.
    return !(tap && tap->numberOfTapsRequired() > numberOfTapsRequired());
}

Point TapGestureRecognizer::locationInView(const View* view) const
{
    // Uses the point saved at the last lift. A tap held back until another fails sends its action
    // from a timer, when touches_ is already empty; reset() leaves location_ alone for the same
    // reason.
    return toView(location_, view);
}

void TapGestureRecognizer::reset()
{
    starts_.clear();
    taps_ = 0;
    down_ = 0;
    maxDownInTap_ = 0;
}

// Long press.

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, Event*)
{
    auto count = static_cast<long>(activeCount(trackedTouches()));
    // An extra finger fails the press only while it is undecided; once it has begun, further
    // fingers are ignored.
    if (state() == GestureRecognizerState::Possible && count > touchesRequired_) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    if (count == touchesRequired_ && state() == GestureRecognizerState::Possible) {
        start_ = centroidOf(trackedTouches(), true);
        cancelTimers();
        // The press begins from the timer, with no touch event needed. Movement or a lift before
        // then fails the recogniser, and commitState cancels this timer.
        performAfter(minimumPressDuration_, [this] {
            if (state() == GestureRecognizerState::Possible) {
                setState(GestureRecognizerState::Began);
            }
        });
    }
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, Event*)
{
    if (state() == GestureRecognizerState::Possible) {
        if (distance(centroidOf(trackedTouches(), true), start_) > allowableMovement_) {
            setState(GestureRecognizerState::Failed);
        }
    } else {
        setState(GestureRecognizerState::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, Event*)
{
    // The first finger to lift decides, even if others stay down: too early is a failure, after
    // the press began it is the end.
    if (state() == GestureRecognizerState::Possible) {
        setState(GestureRecognizerState::Failed);
    } else {
        setState(GestureRecognizerState::Ended);
    }
}

// Pan.

Point PanGestureRecognizer::centroid() const
{
    return centroidOf(trackedTouches(), true);
}

void PanGestureRecognizer::restart()
{
    last_ = centroid();
    lastTime_ = now();
}

void PanGestureRecognizer::touchesBegan(const TouchSet&, Event*)
{
    // Without this, a second finger landing at x = 200 beside one at x = 100 would move the
    // centroid to 150 and add 50 points of translation at the next move.
    restart(); // a finger more or less moves the centroid, not the translation
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, Event*)
{
    Point c = centroid();
    double t = now();
    Point delta{c.x - last_.x, c.y - last_.y};
    // Two moves at the same clock time would divide by zero, so the previous velocity is kept.
    // Otherwise, from (100, 100) to (103, 104) in 0.01 s gives (300, 400) points per second.
    if (t > lastTime_) {
        velocity_ = {delta.x / (t - lastTime_), delta.y / (t - lastTime_)};
    }
    origin_.x += delta.x; // origin_ holds the translation in window points
    origin_.y += delta.y;
    last_ = c;
    lastTime_ = t;
    std::size_t n = activeCount(trackedTouches());
    if (state() == GestureRecognizerState::Possible) {
        // The finger limits apply only to beginning; a running pan goes on if more fingers land.
        // The translation is not set back here, so the first action already reports the distance
        // past the threshold.
        if (n >= minTouches_ && n <= maxTouches_ && std::hypot(origin_.x, origin_.y) > threshold_) {
            setState(GestureRecognizerState::Began);
        }
    } else {
        setState(GestureRecognizerState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const TouchSet&, Event*)
{
    std::size_t remaining = activeCount(trackedTouches());
    if (state() == GestureRecognizerState::Possible) {
        if (remaining == 0) {
            setState(GestureRecognizerState::Failed);
        }
    } else if (remaining < minTouches_) {
        setState(GestureRecognizerState::Ended);
    }
    if (remaining > 0) {
        // Measures from the fingers that are left, so that a lift does not show up as a jump in
        // the translation.
        last_ = centroid();
    }
}

Point PanGestureRecognizer::translationInView(const View* view) const
{
    return vectorToView(origin_, view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view)
{
    // Back from the view's coordinates to the window's.
    Point unit = vectorToView({1, 0}, view), unitY = vectorToView({0, 1}, view);
    // Solves the 2x2 system that turns a window vector into a view vector. In a view scaled by 2,
    // the unit vectors become (0.5, 0) and (0, 0.5) and det is 0.25, so a translation of (10, 0)
    // is stored as 5 / 0.25 = 20 window points. A determinant near zero cannot be inverted, and
    // the value is then stored unconverted.
    double det = unit.x * unitY.y - unitY.x * unit.y;
    if (std::abs(det) < 1e-12) {
        origin_ = translation;
        return;
    }
    origin_ = {(translation.x * unitY.y - unitY.x * translation.y) / det,
               (unit.x * translation.y - translation.x * unit.y) / det};
}

Point PanGestureRecognizer::velocityInView(const View* view) const
{
    return vectorToView(velocity_, view);
}

void PanGestureRecognizer::reset()
{
    origin_ = {};
    last_ = {};
    lastTime_ = 0;
    velocity_ = {};
}

// Pinch.

double PinchGestureRecognizer::spread() const
{
    std::vector<Point> points;
    for (const auto& t : trackedTouches()) {
        if (!isOver(*t)) {
            points.push_back(t->windowLocation());
        }
    }
    // Only the first two active touches count, in the order they were recorded; 0 means there are
    // not two.
    return points.size() >= 2 ? distance(points[0], points[1]) : 0;
}

void PinchGestureRecognizer::touchesBegan(const TouchSet&, Event*)
{
    if (activeCount(trackedTouches()) == 2 && state() == GestureRecognizerState::Possible) {
        initial_ = spread();
        lastTime_ = now();
    }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet&, Event*)
{
    // initial_ is the divisor below, and stays 0 until touchesBegan has seen exactly two active
    // fingers some distance apart.
    if (activeCount(trackedTouches()) < 2 || initial_ <= 0) {
        return;
    }
    double s = spread();
    double t = now();
    // Fingers that started 100 points apart and are now 150 apart give 1.5 with a base of 1, or 3
    // after setScale(2) at the 100-point spread.
    double next = base_ * s / initial_;
    if (state() == GestureRecognizerState::Possible) {
        // Below the threshold nothing is updated, lastTime_ included, so the first velocity is the
        // average since the fingers went down.
        if (std::abs(s - initial_) > kThreshold) {
            velocity_ = t > lastTime_ ? (next - scale_) / (t - lastTime_) : 0;
            scale_ = next;
            lastTime_ = t;
            setState(GestureRecognizerState::Began);
        }
        return;
    }
    velocity_ = t > lastTime_ ? (next - scale_) / (t - lastTime_) : velocity_;
    scale_ = next;
    lastTime_ = t;
    setState(GestureRecognizerState::Changed);
}

void PinchGestureRecognizer::touchesEnded(const TouchSet&, Event*)
{
    std::size_t remaining = activeCount(trackedTouches());
    if (state() == GestureRecognizerState::Possible) {
        if (remaining == 0) {
            setState(GestureRecognizerState::Failed);
        }
    } else if (remaining < 2) {
        setState(GestureRecognizerState::Ended);
    }
}

void PinchGestureRecognizer::setScale(double scale)
{
    base_ = scale;
    scale_ = scale;
    // Makes the present distance the new reference. After setScale(1) with the fingers 150 points
    // apart, moving to 165 gives 1.1. With fewer than two fingers the old reference stays.
    if (double s = spread(); s > 0) {
        initial_ = s;
    }
}

void PinchGestureRecognizer::reset()
{
    initial_ = 0;
    base_ = 1;
    scale_ = 1;
    velocity_ = 0;
    lastTime_ = 0;
}

// Rotation.

double RotationGestureRecognizer::angle() const
{
    std::vector<Point> points;
    for (const auto& t : trackedTouches()) {
        if (!isOver(*t)) {
            points.push_back(t->windowLocation());
        }
    }
    // Direction from the first active finger to the second. Window y grows downwards, so the angle
    // grows clockwise on screen.
    return points.size() >= 2 ? std::atan2(points[1].y - points[0].y, points[1].x - points[0].x) : 0;
}

namespace {
// Brings an angle into -pi to pi. A line that turns from 170 to -170 degrees gives a raw
// difference of -340, which becomes the 20 degrees really turned.
double wrapAngle(double a)
{
    while (a > std::numbers::pi) {
        a -= 2 * std::numbers::pi;
    }
    while (a < -std::numbers::pi) {
        a += 2 * std::numbers::pi;
    }
    return a;
}
} // namespace

void RotationGestureRecognizer::touchesBegan(const TouchSet&, Event*)
{
    if (activeCount(trackedTouches()) == 2 && state() == GestureRecognizerState::Possible) {
        initial_ = angle();
        lastTime_ = now();
    }
}

void RotationGestureRecognizer::touchesMoved(const TouchSet&, Event*)
{
    if (activeCount(trackedTouches()) < 2) {
        return;
    }
    double turned = wrapAngle(angle() - initial_);
    double next = base_ + turned;
    double t = now();
    // Returns before lastTime_ is touched, so the velocity reported on Began covers the whole turn
    // since the second finger landed.
    if (state() == GestureRecognizerState::Possible && std::abs(turned) <= kThreshold) {
        return;
    }
    velocity_ = t > lastTime_ ? (next - rotation_) / (t - lastTime_) : velocity_;
    rotation_ = next;
    lastTime_ = t;
    setState(state() == GestureRecognizerState::Possible ? GestureRecognizerState::Began
                                                         : GestureRecognizerState::Changed);
}

void RotationGestureRecognizer::touchesEnded(const TouchSet&, Event*)
{
    std::size_t remaining = activeCount(trackedTouches());
    if (state() == GestureRecognizerState::Possible) {
        if (remaining == 0) {
            setState(GestureRecognizerState::Failed);
        }
    } else if (remaining < 2) {
        setState(GestureRecognizerState::Ended);
    }
}

void RotationGestureRecognizer::setRotation(double radians)
{
    base_ = radians;
    rotation_ = radians;
    // The present angle becomes the reference, so later turning adds to the value just set instead
    // of counting the earlier turn twice.
    initial_ = angle();
}

void RotationGestureRecognizer::reset()
{
    initial_ = 0;
    base_ = 0;
    rotation_ = 0;
    velocity_ = 0;
    lastTime_ = 0;
}

// Swipe.

Point SwipeGestureRecognizer::centroid() const
{
    return centroidOf(trackedTouches(), true);
}

void SwipeGestureRecognizer::touchesBegan(const TouchSet&, Event*)
{
    if (static_cast<long>(activeCount(trackedTouches())) > touchesRequired_) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    // Each landing finger restarts both the distance and the clock, so a two-finger swipe is
    // measured from when the second one is down. As both are set here, the class needs no reset()
    // of its own.
    start_ = centroid();
    startTime_ = now();
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet&, Event*)
{
    if (static_cast<long>(activeCount(trackedTouches())) != touchesRequired_) {
        return;
    }
    // There is no timer: the time limit is checked when a move arrives, and a finger that rests
    // and lifts fails in touchesEnded.
    if (now() - startTime_ > kMaximumDuration) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    Point c = centroid();
    double dx = c.x - start_.x, dy = c.y - start_.y;
    double length = std::hypot(dx, dy);
    if (length < kMinimumDistance) {
        return;
    }
    unsigned moved;
    double along, across;
    // The larger component names the direction, and an exact diagonal counts as horizontal.
    // Positive dy is down, as in window coordinates.
    if (std::abs(dx) >= std::abs(dy)) {
        moved = dx > 0 ? SwipeGestureRecognizerDirectionRight : SwipeGestureRecognizerDirectionLeft;
        along = std::abs(dx);
        across = std::abs(dy);
    } else {
        moved = dy > 0 ? SwipeGestureRecognizerDirectionDown : SwipeGestureRecognizerDirectionUp;
        along = std::abs(dy);
        across = std::abs(dx);
    }
    // A move of (60, 20) is about 18 degrees off its axis and passes; (60, 40) is about 34 degrees
    // off and fails.
    bool straight = std::atan2(across, along) <= std::numbers::pi / 6;
    // direction_ is a bit mask, so several directions can be allowed at once. The first move past
    // the minimum distance decides for good: a wrong direction fails instead of waiting for a
    // better one.
    setState((direction_ & moved) && straight ? GestureRecognizerStateRecognized : GestureRecognizerState::Failed);
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet&, Event*)
{
    if (state() == GestureRecognizerState::Possible) {
        setState(GestureRecognizerState::Failed);
    }
}

} // namespace ui
