#pragma once

#include "platform/foundation/objects/Object.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/ui/kernel/Geometry.h"
#include "platform/ui/kernel/Touch.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ui {

class View;
class GestureRecognizer;

// With the platform's numbering; Recognized is Ended.
enum class GestureRecognizerState { Possible = 0, Began = 1, Changed = 2, Ended = 3, Cancelled = 4, Failed = 5 };
constexpr GestureRecognizerState GestureRecognizerStateRecognized = GestureRecognizerState::Ended;

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&,
                                                                                     GestureRecognizer& /*other*/)
    {
        return false;
    }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, Touch&) { return true; }
    // Asked as `other`, sharing a touch with this delegate's recogniser, is about to recognise: YES makes it
    // wait until that recogniser has failed (and fail when it recognises), for this touch sequence only.
    virtual bool gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(GestureRecognizer&,
                                                                            GestureRecognizer& /*other*/)
    {
        return false;
    }
};

// The platform's gesture state machine. A subclass reads touches and moves `state`; the base class
// asks the delegate before beginning, holds a recognition back while a recogniser it requires to fail is
// undecided, stops recognisers that may not run alongside one that began, sends the actions (on began,
// changed, ended and cancelled) and resets to possible once the touches it saw are over.
// `state` is observable ("state"), on every change including the reset.
class GestureRecognizer : public ns::Object {
public:
    ~GestureRecognizer() override;
    virtual const char* className() const { return "GestureRecognizer"; }

    // Actions are sent with the recogniser as the argument.
    using Action = std::function<void(GestureRecognizer&)>;
    void addTarget(const void* target, std::string actionName, Action action);
    void removeTarget(const void* target, const std::string& actionName = {});
    // Sends the target's member, the action named from the member; the target is held weakly.
    template <class T> void addAction(const std::shared_ptr<T>& target, void (T::*method)(GestureRecognizer&))
    {
        std::weak_ptr<T> weak = target;
        addTarget(target.get(), ns::memberSelectorName(method), [weak, method](GestureRecognizer& recognizer) {
            if (auto t = weak.lock())
                ((*t).*method)(recognizer);
        });
    }

    GestureRecognizerState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    // Disabling a recogniser that is running cancels it; a possible one fails.
    void setEnabled(bool enabled);
    std::shared_ptr<View> view() const { return view_.lock(); }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    // While this recogniser is undecided its touches' beginnings (and, with the second, their ends) wait
    // before they reach the view; they follow once it fails, and never come once it recognises. Ends wait
    // only behind a recogniser that holds beginnings too: one whose view already heard the touch begin
    // lets its end through, as the recognisers here decide by a touch's end.
    bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
    void setDelaysTouchesBegan(bool delays) { delaysTouchesBegan_ = delays; }
    bool delaysTouchesEnded() const { return delaysTouchesEnded_; }
    void setDelaysTouchesEnded(bool delays) { delaysTouchesEnded_ = delays; }
    // Whether this recogniser, as it is now, holds back that phase of a touch from its view.
    bool holdsTouchPhase(TouchPhase phase) const;

    // This recogniser recognises only once `other` has failed, and fails when `other` recognises.
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);

    // Centroid of the touches in play.
    virtual Point locationInView(const View* view) const;
    std::size_t numberOfTouches() const { return touches_.size(); }
    Point locationOfTouch(std::size_t index, const View* view) const;

    // For the event delivery of the window. Taking a recogniser off its view stops it as disabling does.
    void setView(const std::shared_ptr<View>& view);
    void deliverTouches(const TouchSet& began, const TouchSet& moved, const TouchSet& ended, const TouchSet& cancelled,
                        Event* event);
    // Takes no new touches: finished, undecided-waiting or disabled.
    bool acceptsNewTouches() const;
    bool isWaitingForFailure() const { return pending_ != GestureRecognizerState::Possible; }
    // Resets finished recognisers whose touches are over; the window calls it after each event.
    static void resetFinishedRecognizers();
    // Told each time a recogniser that delays touches is decided, so the touches held back from views go on. The
    // window, which holds them, sets it once it holds one; before that nothing is held. Null ends it.
    using HeldTouchRelease = void (*)();
    static void setHeldTouchRelease(HeldTouchRelease release);
    const TouchSet& trackedTouches() const { return touches_; }
    // This recogniser sees no more of the touch for the rest of its sequence.
    void ignoreTouch(const std::shared_ptr<Touch>& touch, Event* event);

    // Whether this one and `other` may recognise at the same time.
    bool canRecognizeSimultaneouslyWith(GestureRecognizer& other);
    // A single tap of one touch gives way to a control's own action beneath it.
    virtual bool isSingleTap() const { return false; }
    virtual bool canPreventGestureRecognizer(const GestureRecognizer&) const { return true; }
    virtual bool canBePreventedByGestureRecognizer(const GestureRecognizer&) const { return true; }

protected:
    GestureRecognizer() = default;

    // For subclasses.
    virtual void touchesBegan(const TouchSet&, Event*) {}
    virtual void touchesMoved(const TouchSet&, Event*) {}
    virtual void touchesEnded(const TouchSet&, Event*) {}
    virtual void touchesCancelled(const TouchSet&, Event*);
    virtual void reset() {}
    void setState(GestureRecognizerState state);
    // Times on the clock, cancelled by reset.
    void performAfter(double seconds, std::function<void()> block);
    void cancelTimers();
    static double now();

private:
    struct Target {
        const void* target;
        std::string name;
        Action action;
    };
    void deliverKept(const TouchSet& began, const TouchSet& moved, const TouchSet& ended, const TouchSet& cancelled,
                     Event* event);
    void commitState(GestureRecognizerState state);
    void stop();
    void sendActions();
    void preventOthers();
    void cancelViewTouches();
    void resolveDependents(bool failed);
    // The recognisers that may hold this one back now: the required ones, then those whose delegates ask it to
    // wait for them (recorded with them until they reset).
    std::vector<std::shared_ptr<GestureRecognizer>> failureRequirements();
    void doReset();
    void track(const std::shared_ptr<GestureRecognizer>& self);

    GestureRecognizerState state_ = GestureRecognizerState::Possible;
    GestureRecognizerState pending_ = GestureRecognizerState::Possible; // held back by a failure requirement
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool delaysTouchesBegan_ = false;
    bool delaysTouchesEnded_ = true;
    std::weak_ptr<View> view_;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    std::vector<Target> targets_;
    std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
    std::vector<std::weak_ptr<GestureRecognizer>> dependents_;      // those that require this one to fail
    std::vector<std::weak_ptr<GestureRecognizer>> askedDependents_; // made to wait by this one's delegate
    TouchSet touches_;
    TouchSet ignored_;
    unsigned long timerGeneration_ = 0;
};

} // namespace ui
