/*
 * Drives gesture recognisers through their states and settles which of several competing for the
 * same touches may go on. Touches enter by deliverTouches and reach the touch handlers; a state
 * change asked of setState is weighed against requirements, delegates and running rivals, then
 * applied by commitState. One that must wait parks its wanted state in pending_ until
 * resolveDependents tries it again. Recognisers find one another through a static list of weak
 * pointers that track fills. resetFinishedRecognizers takes finished ones back to Possible and
 * prunes that list; stop and the timers call it themselves, deliverTouches does not.
 */
#include "platform/ui/kernel/GestureRecognizer.h"

#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/kernel/GestureTouches.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <chrono>
#include <map>

namespace {

// Whether none of the touches lies in the recogniser's view or below it: it never sees them.
bool outsideTouchPath(const ui::GestureRecognizer& other, const ui::TouchSet& touches)
{
    auto view = other.view();
    // With no view or no touches nothing can be placed, so the requirement stays in the decision.
    if (!view || touches.empty())
        return false;
    for (const auto& touch : touches) {
        auto hit = touch ? touch->view() : nullptr;
        // One touch on the path, or one whose view is unknown, is enough to keep the requirement.
        if (!hit || hit == view || hit->isDescendantOfView(view.get()))
            return false;
    }
    return true;
}

// Per waiting recogniser, the requirements found off its touches' path while it still had them: they stay out of
// its decision, once the touches are gone too, until it resets.
std::map<const ui::GestureRecognizer*, std::vector<const ui::GestureRecognizer*>>& offPathRequirements()
{
    // Keys are bare addresses, so doReset and the destructor must erase their entry, or a later
    // recogniser at the same address would inherit it.
    static std::map<const ui::GestureRecognizer*, std::vector<const ui::GestureRecognizer*>> requirements;
    return requirements;
}

} // namespace

namespace ui {

using gesture::activeCount;
using gesture::centroidOf;
using gesture::isOver;
using gesture::toView;

namespace {

// One hook for the whole process, null until setHeldTouchRelease sets it; commitState checks for
// that.
GestureRecognizer::HeldTouchRelease gRecognizerHeldTouchRelease = nullptr;

// setState refuses to leave these states; only doReset leads back to Possible.
bool isTerminal(GestureRecognizerState s)
{
    return s == GestureRecognizerState::Ended || s == GestureRecognizerState::Cancelled ||
           s == GestureRecognizerState::Failed;
}

bool isRunning(GestureRecognizerState s)
{
    return s == GestureRecognizerState::Began || s == GestureRecognizerState::Changed;
}

// Every recogniser that has touches or a decision to settle; weak, so a dropped view drops its own.
std::vector<std::weak_ptr<GestureRecognizer>>& liveRecognizers()
{
    static std::vector<std::weak_ptr<GestureRecognizer>> list;
    return list;
}

// Compares touches by identity and skips those already over, so a lifted finger in common does not
// make two recognisers rivals.
bool shareTouch(const TouchSet& a, const TouchSet& b)
{
    for (const auto& t : a) {
        if (!isOver(*t) && std::find(b.begin(), b.end(), t) != b.end()) {
            return true;
        }
    }
    return false;
}

// The answer sticks: once a requirement is noted as off the path it stays so until doReset. A
// recogniser still waiting after its finger lifts has no touches, so outsideTouchPath says false,
// yet the noted entry still gives true.
bool offTouchPath(const ui::GestureRecognizer& self, const ui::GestureRecognizer& other, const ui::TouchSet& touches)
{
    auto& found = offPathRequirements()[&self];
    if (outsideTouchPath(other, touches)) {
        if (std::find(found.begin(), found.end(), &other) == found.end())
            found.push_back(&other);
        return true;
    }
    return std::find(found.begin(), found.end(), &other) != found.end();
}

} // namespace

GestureRecognizer::~GestureRecognizer()
{
    offPathRequirements().erase(this);
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
    // Those that waited for this one to fail need wait no longer.
    auto waiting = dependents_;
    waiting.insert(waiting.end(), askedDependents_.begin(), askedDependents_.end());
    for (const auto& w : waiting) {
        // Weak pointers to this one no longer lock, so the dependent's own failureRequirements
        // passes over it. It goes through setState, not commitState, because another requirement
        // may still hold it back.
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

// A null target and an empty name each match anything: a target with an empty name drops all of
// that target's actions, and null with an empty name clears the list.
void GestureRecognizer::removeTarget(const void* target, const std::string& actionName)
{
    std::erase_if(targets_, [&](const Target& t) {
        return (!target || t.target == target) && (actionName.empty() || t.name == actionName);
    });
}

void GestureRecognizer::setEnabled(bool enabled)
{
    if (enabled_ == enabled) {
        return;
    }
    // The flag changes before stop runs, so actions sent by the resulting cancel already find the
    // recogniser disabled.
    setObservedValue("enabled", enabled_, enabled);
    if (!enabled) {
        stop();
    }
}

// A running gesture is cancelled, which its targets hear; an undecided one with touches or a
// parked state fails silently. An idle or finished one keeps its state. The local reference keeps
// the object alive should an action drop the last outside one.
void GestureRecognizer::stop()
{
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
    // A first attachment, or one after the old view has died, interrupts nothing. Otherwise the
    // new view is stored before stop, so actions sent from there see it.
    bool hadView = !view_.expired();
    view_ = view;
    if (hadView) {
        stop();
    }
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other)
{
    // A recogniser that required itself would find itself undecided and wait for good.
    if (!other || other.get() == this) {
        return;
    }
    requiredToFail_.push_back(other);
    other->dependents_.push_back(std::static_pointer_cast<GestureRecognizer>(shared_from_this()));
}

// Joins the fixed requirements with those that delegates of recognisers sharing a live touch ask
// for now. It is more than a query: it enters this one in the other's askedDependents_, without
// which the other's outcome would not reach it.
std::vector<std::shared_ptr<GestureRecognizer>> GestureRecognizer::failureRequirements()
{
    std::vector<std::shared_ptr<GestureRecognizer>> out;
    for (const auto& w : requiredToFail_) {
        if (auto other = w.lock()) {
            out.push_back(other);
        }
    }
    auto self = std::static_pointer_cast<GestureRecognizer>(shared_from_this());
    // Iterates over a copy, as the delegate calls below may change the live list.
    for (const auto& w : std::vector<std::weak_ptr<GestureRecognizer>>(liveRecognizers())) {
        auto other = w.lock();
        if (!other || other == self || !shareTouch(touches_, other->touches_)) {
            continue;
        }
        auto d = other->delegate();
        if (!d || !d->gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(*other, *this)) {
            continue;
        }
        auto& asked = other->askedDependents_;
        // setState gathers the requirements twice in one attempt, so an entry already there is not
        // added again.
        if (std::none_of(asked.begin(), asked.end(), [&](const auto& a) { return a.lock() == self; })) {
            asked.push_back(self);
        }
        out.push_back(other);
    }
    return out;
}

Point GestureRecognizer::locationInView(const View* view) const
{
    return toView(centroidOf(touches_, false), view);
}

Point GestureRecognizer::locationOfTouch(std::size_t index, const View* view) const
{
    // An index past the end gives the origin.
    return index < touches_.size() ? touches_[index]->locationInView(view) : Point{};
}

// Only an undecided recogniser holds touches back. With delaysTouchesBegan_ off it holds nothing,
// even if delaysTouchesEnded_ is on; with only the former on it holds beginnings and moves but
// lets ends through.
bool GestureRecognizer::holdsTouchPhase(TouchPhase phase) const
{
    if (!enabled_ || state_ != GestureRecognizerState::Possible) {
        return false;
    }
    const bool ending = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
    // Ends wait only behind a recogniser that holds beginnings too: one that does not has seen the touch
    // reach its view already and decides by the end.
    return delaysTouchesBegan_ && (!ending || delaysTouchesEnded_);
}

bool GestureRecognizer::acceptsNewTouches() const
{
    return enabled_ && !isTerminal(state_) && !isWaitingForFailure();
}

void GestureRecognizer::track(const std::shared_ptr<GestureRecognizer>& self)
{
    auto& live = liveRecognizers();
    // Dead entries are cleared on the way, and a recogniser already listed is not added twice.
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
    if (!ignored_.empty()) {
        auto keep = [&](const TouchSet& set) {
            TouchSet kept;
            for (const auto& t : set) {
                if (std::find(ignored_.begin(), ignored_.end(), t) == ignored_.end()) {
                    kept.push_back(t);
                }
            }
            return kept;
        };
        auto b = keep(began), m = keep(moved), e = keep(ended), c = keep(cancelled);
        // Pruned only after the four sets are filtered: an ignored touch that ends in this
        // delivery must still be kept from the handlers.
        std::erase_if(ignored_, [](const auto& t) { return isOver(*t); });
        deliverKept(b, m, e, c, event);
        return;
    }
    deliverKept(began, moved, ended, cancelled, event);
}

// A touch already over is not remembered, since no later delivery needs it filtered. Called from
// inside a handler, this leaves the sets of the current delivery as they are; filtering starts
// with the next one.
void GestureRecognizer::ignoreTouch(const std::shared_ptr<Touch>& touch, Event*)
{
    if (touch && !isOver(*touch) && std::find(ignored_.begin(), ignored_.end(), touch) == ignored_.end()) {
        ignored_.push_back(touch);
    }
    std::erase(touches_, touch);
}

void GestureRecognizer::deliverKept(const TouchSet& began, const TouchSet& moved, const TouchSet& ended,
                                    const TouchSet& cancelled, Event* event)
{
    // Touches are recorded even when the recogniser cannot act on them, because shareTouch and the
    // reset check both rely on touches_.
    for (const auto& t : began) {
        if (std::find(touches_.begin(), touches_.end(), t) == touches_.end()) {
            touches_.push_back(t);
        }
    }
    // Asked again before each handler, because the one before may have changed the state: if
    // touchesBegan fails the gesture, touchesMoved is not called in the same delivery.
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
    // Finished touches go only after the handlers have run, so locationInView and
    // cancelViewTouches can still use them while an end is handled.
    std::erase_if(touches_, [](const auto& t) { return isOver(*t); });
}

// A running gesture ends in Cancelled, which its targets are told of; one not yet recognised ends
// in Failed, which they are not.
void GestureRecognizer::touchesCancelled(const TouchSet&, Event*)
{
    if (isRunning(state_)) {
        setState(GestureRecognizerState::Cancelled);
    } else {
        setState(GestureRecognizerState::Failed);
    }
}

// One yes from either delegate is enough; each is asked with its own recogniser first.
bool GestureRecognizer::canRecognizeSimultaneouslyWith(GestureRecognizer& other)
{
    auto mine = delegate();
    auto theirs = other.delegate();
    return (mine && mine->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*this, other)) ||
           (theirs && theirs->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(other, *this));
}

void GestureRecognizer::setState(GestureRecognizerState state)
{
    auto keep = shared_from_this();
    // Changed may repeat, so that each further move reaches the targets; other repeats are
    // dropped.
    if (state == state_ && state != GestureRecognizerState::Changed) {
        return;
    }
    // A continuous gesture leaves Possible by Began, a discrete one straight by Ended. Both must
    // pass the checks below; later changes skip them.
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
    // Which requirements lie off the path is noted for all of them now, while the touches still tell it: the loop
    // below stops at the first undecided one, and once the touches are gone the others could not be placed.
    for (const auto& other : failureRequirements()) {
        if (other->isEnabled() && !other->view_.expired())
            (void)offTouchPath(*this, *other, touches_); // the answer is read again in the loop; here it is only noted
    }
    // A required recogniser that recognised makes this one fail; an undecided one holds it back.
    for (const auto& other : failureRequirements()) {
        if (!other->isEnabled() || other->view_.expired()) {
            continue; // gone, off, or off its view: as good as failed
        }
        if (offTouchPath(*this, *other, touches_)) {
            continue; // on a view these touches never reach: it cannot recognise them
        }
        // Say a single tap requires a double tap to fail. Its Ended is parked here and state_
        // stays Possible. If the double tap fails, resolveDependents calls setState with Ended
        // again and this loop runs afresh; if the double tap is recognised, the single tap fails
        // instead.
        if (other->state_ == GestureRecognizerState::Possible) {
            pending_ = state;
            return;
        }
        if (other->state_ != GestureRecognizerState::Failed && other->state_ != GestureRecognizerState::Cancelled) {
            commitState(GestureRecognizerState::Failed);
            return;
        }
    }
    // No requirement holds it back any more. The delegate is asked only now, so an attempt that
    // merely parks does not consult it.
    pending_ = GestureRecognizerState::Possible;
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
        // All four must hold for the running one to win. preventOthers applies the same test from
        // the winner's side.
        if (shareTouch(touches_, other->touches_) && !canRecognizeSimultaneouslyWith(*other) &&
            other->canPreventGestureRecognizer(*this) && canBePreventedByGestureRecognizer(*other)) {
            commitState(GestureRecognizerState::Failed);
            return;
        }
    }
    commitState(state);
}

// Applies a state without weighing it, so callers must have settled that it may happen. The order
// counts: rivals have failed and view touches are cancelled before the actions run, and dependents
// are settled last.
void GestureRecognizer::commitState(GestureRecognizerState state)
{
    auto keep = std::static_pointer_cast<GestureRecognizer>(shared_from_this());
    track(keep);
    GestureRecognizerState old = state_;
    bool recognising = old == GestureRecognizerState::Possible &&
                       (state == GestureRecognizerState::Began || state == GestureRecognizerState::Ended);
    if (isTerminal(state)) {
        pending_ = GestureRecognizerState::Possible;
        cancelTimers();
    }
    setObservedValue("state", state_, state);
    if (recognising) {
        preventOthers();
        // Comes before the release hook below, so these touches are already marked cancelled when
        // held ones are let go.
        if (cancelsTouchesInView_) {
            cancelViewTouches();
        }
    }
    if (isTerminal(state) && delaysTouchesBegan_) {
        // What this one held back goes on to the views now, where nothing else holds it.
        if (gRecognizerHeldTouchRelease) {
            gRecognizerHeldTouchRelease();
        }
    }
    // Failure is silent; Cancelled does reach the targets.
    if (state != GestureRecognizerState::Failed) {
        sendActions();
    }
    // Tests the state passed in, not state_, which an action may have changed by now. For Began,
    // Changed, Ended the dependents are settled once, at Began; a later end or cancel has nothing
    // left to tell them.
    if (recognising) {
        resolveDependents(false);
    } else if (state == GestureRecognizerState::Failed) {
        resolveDependents(true);
    }
}

void GestureRecognizer::preventOthers()
{
    // A copy is needed: commitState below calls track, which erases from and appends to the live
    // list.
    auto live = liveRecognizers();
    for (const auto& w : live) {
        auto other = w.lock();
        if (!other || other.get() == this || other->state_ != GestureRecognizerState::Possible) {
            continue;
        }
        if (shareTouch(touches_, other->touches_) && !canRecognizeSimultaneouslyWith(*other) &&
            canPreventGestureRecognizer(*other) && other->canBePreventedByGestureRecognizer(*this)) {
            // The loser's own failure in turn frees those that were waiting for it to fail.
            other->commitState(GestureRecognizerState::Failed);
        }
    }
}

void GestureRecognizer::cancelViewTouches()
{
    // Grouped first, so a view gets one call with all its touches, and held by shared pointer, so
    // it outlives its turn even if a handler drops it.
    std::map<View*, std::pair<std::shared_ptr<View>, TouchSet>> byView;
    // Touches that end in this very event are still held here, and their views have not heard the end
    // yet: those views are told of a cancel instead.
    for (const auto& t : touches_) {
        if (t->isCancelledForView()) {
            continue;
        }
        // Marked even when the view has heard nothing yet and so gets no cancel call.
        t->setCancelledForView(true);
        // A touch that began in this very event, or that a recogniser holds back, has not reached its view.
        if (!t->viewSawBegan() || t->viewSawEnd()) {
            continue;
        }
        if (auto v = t->view()) {
            byView[v.get()].first = v;
            byView[v.get()].second.push_back(t);
        }
    }
    for (auto& [raw, entry] : byView) {
        // There is no event to pass on here, so views get null.
        entry.first->touchesCancelled(entry.second, nullptr);
    }
}

void GestureRecognizer::resolveDependents(bool failed)
{
    // Copied because setState on a dependent can lead back through failureRequirements, which
    // appends to askedDependents_.
    auto dependents = dependents_;
    dependents.insert(dependents.end(), askedDependents_.begin(), askedDependents_.end());
    for (const auto& w : dependents) {
        auto dep = w.lock();
        if (!dep || dep->state_ != GestureRecognizerState::Possible) {
            continue;
        }
        if (!failed) {
            // A dependent with neither a parked state nor touches is idle and has nothing to fail.
            if (dep->isWaitingForFailure() || !dep->touches_.empty()) {
                dep->commitState(GestureRecognizerState::Failed);
            }
            continue;
        }
        // A dependent that has not yet tried to begin is left alone; it reads this one's state
        // when it does.
        if (dep->isWaitingForFailure()) {
            auto pending = dep->pending_;
            dep->pending_ = GestureRecognizerState::Possible;
            dep->setState(pending); // waits again if another requirement is still undecided
        }
    }
}

void GestureRecognizer::sendActions()
{
    // An action may add or remove targets, so the round runs over a copy: those added wait for the
    // next one, and those removed are still called in this one.
    auto targets = targets_;
    for (const auto& t : targets) {
        if (t.action) {
            t.action(*this);
        }
    }
}

// Returns to Possible without commitState, so no actions are sent and no dependents settled. The
// reset call still sees the finished state, but touches and timers are already gone.
void GestureRecognizer::doReset()
{
    auto keep = shared_from_this();
    offPathRequirements().erase(this);
    cancelTimers();
    touches_.clear();
    pending_ = GestureRecognizerState::Possible;
    // The delegates' answers hold for one gesture only; dependents_, set up by
    // requireGestureRecognizerToFail, stays.
    askedDependents_.clear();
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
        // With fingers still down a finished recogniser stays finished, so it cannot start again
        // in mid-touch. If it failed with two down, lifting one leaves a count of 1 and it waits
        // for the second.
        if (activeCount(r->touches_) == 0) {
            r->doReset();
        }
    }
    // Runs after the resets, so those just returned to Possible leave the list in the same pass.
    // One waiting on a requirement stays, even with its touches gone.
    std::erase_if(liveRecognizers(), [](const auto& w) {
        auto r = w.lock();
        return !r ||
               (r->state_ == GestureRecognizerState::Possible && r->touches_.empty() && !r->isWaitingForFailure());
    });
}

void GestureRecognizer::performAfter(double seconds, std::function<void()> block)
{
    // The timer holds only a weak pointer, so a pending one does not keep the recogniser alive.
    std::weak_ptr<GestureRecognizer> weakSelf = std::static_pointer_cast<GestureRecognizer>(shared_from_this());
    // A block scheduled at generation 3 does nothing once cancelTimers has moved the count to 4,
    // even if the run loop still calls it.
    unsigned long generation = timerGeneration_;
    // A negative delay is treated as zero.
    auto delay = std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
    ns::RunLoop::main().performSelector(ns::Selector(this, "gestureTimer",
                                                     [weakSelf, generation, block] {
                                                         auto self = weakSelf.lock();
                                                         if (!self || self->timerGeneration_ != generation) {
                                                             return;
                                                         }
                                                         block();
                                                         // The block may finish the gesture with no touch
                                                         // event to follow, so the sweep is done here.
                                                         resetFinishedRecognizers();
                                                     }),
                                        delay, ns::RunLoopMode::Common);
}

void GestureRecognizer::cancelTimers()
{
    ++timerGeneration_;
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

void GestureRecognizer::setHeldTouchRelease(HeldTouchRelease release)
{
    gRecognizerHeldTouchRelease = release;
}

// A view's recognisers are attached here, beside the recogniser: views sit below recognisers and know them only
// by name.
void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer)
{
    if (!recognizer) {
        return;
    }
    // A recogniser belongs to one view at a time. Leaving the old one stops any gesture in
    // progress; adding it again to the same view changes nothing.
    if (auto old = recognizer->view(); old && old.get() != this) {
        old->removeGestureRecognizer(recognizer.get());
    }
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) == recognizers_.end()) {
        recognizers_.push_back(recognizer);
    }
    recognizer->setView(std::static_pointer_cast<View>(shared_from_this()));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer)
{
    auto it =
        std::find_if(recognizers_.begin(), recognizers_.end(), [&](const auto& r) { return r.get() == recognizer; });
    if (it != recognizers_.end()) {
        // The list may hold the last reference, and setView still has to stop the gesture. The
        // entry goes first, so actions sent by that stop no longer find the recogniser on the
        // view.
        auto keep = *it;
        recognizers_.erase(it);
        keep->setView(nullptr);
    }
}

} // namespace ui
