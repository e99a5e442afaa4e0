#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Selector.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Touch.h"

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

    GestureRecognizerState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    // Disabling a recogniser that is running cancels it; a possible one fails.
    void setEnabled(bool enabled);
    std::shared_ptr<View> view() const { return view_.lock(); }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }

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
    const TouchSet& trackedTouches() const { return touches_; }

    // Whether this one and `other` may recognise at the same time.
    bool canRecognizeSimultaneouslyWith(GestureRecognizer& other);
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
    void commitState(GestureRecognizerState state);
    void stop();
    void sendActions();
    void preventOthers();
    void cancelViewTouches();
    void resolveDependents(bool failed);
    void doReset();
    void track(const std::shared_ptr<GestureRecognizer>& self);

    GestureRecognizerState state_ = GestureRecognizerState::Possible;
    GestureRecognizerState pending_ = GestureRecognizerState::Possible; // held back by a failure requirement
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    std::weak_ptr<View> view_;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    std::vector<Target> targets_;
    std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
    std::vector<std::weak_ptr<GestureRecognizer>> dependents_; // those that require this one to fail
    TouchSet touches_;
    unsigned long timerGeneration_ = 0;
};

// Taps: `numberOfTapsRequired` taps of `numberOfTouchesRequired` fingers, each next tap beginning within
// 0.35 s, no finger moving more than 10 points. Recognised when the last tap lifts.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<TapGestureRecognizer> create()
    {
        return std::shared_ptr<TapGestureRecognizer>(new TapGestureRecognizer());
    }
    const char* className() const override { return "TapGestureRecognizer"; }
    long numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(long taps) { tapsRequired_ = taps < 1 ? 1 : taps; }
    long numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(long touches) { touchesRequired_ = touches < 1 ? 1 : touches; }
    Point locationInView(const View* view) const override;
    // A tap does not stop one that waits for more taps, so both fire unless one is made to wait.
    bool canPreventGestureRecognizer(const GestureRecognizer& other) const override;

    static constexpr double kMaximumTapInterval = 0.35;
    static constexpr double kAllowableMovement = 10;

protected:
    TapGestureRecognizer() = default;
    void touchesBegan(const TouchSet&, Event*) override;
    void touchesMoved(const TouchSet&, Event*) override;
    void touchesEnded(const TouchSet&, Event*) override;
    void reset() override;

private:
    long tapsRequired_ = 1;
    long touchesRequired_ = 1;
    long taps_ = 0;
    long down_ = 0;
    long maxDownInTap_ = 0;
    Point start_;
    Point location_;
    std::map<const Touch*, Point> starts_;
};

// A press held for `minimumPressDuration` on the clock without moving beyond `allowableMovement`; then
// continuous until the fingers lift.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<LongPressGestureRecognizer> create()
    {
        return std::shared_ptr<LongPressGestureRecognizer>(new LongPressGestureRecognizer());
    }
    const char* className() const override { return "LongPressGestureRecognizer"; }
    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points) { allowableMovement_ = points; }
    long numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(long touches) { touchesRequired_ = touches < 1 ? 1 : touches; }

protected:
    LongPressGestureRecognizer() = default;
    void touchesBegan(const TouchSet&, Event*) override;
    void touchesMoved(const TouchSet&, Event*) override;
    void touchesEnded(const TouchSet&, Event*) override;

private:
    double minimumPressDuration_ = 0.5;
    double allowableMovement_ = 10;
    long touchesRequired_ = 1;
    Point start_;
};

// Drags: begins once the centroid has moved `threshold` points (10 by default) from where it went down.
class PanGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<PanGestureRecognizer> create()
    {
        return std::shared_ptr<PanGestureRecognizer>(new PanGestureRecognizer());
    }
    const char* className() const override { return "PanGestureRecognizer"; }
    std::size_t minimumNumberOfTouches() const { return minTouches_; }
    void setMinimumNumberOfTouches(std::size_t n) { minTouches_ = n < 1 ? 1 : n; }
    std::size_t maximumNumberOfTouches() const { return maxTouches_; }
    void setMaximumNumberOfTouches(std::size_t n) { maxTouches_ = n; }
    double threshold() const { return threshold_; }
    void setThreshold(double points) { threshold_ = points; }

    // Since the touches went down (or the last setTranslation), in the view's coordinates.
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second, from the last two movements.
    Point velocityInView(const View* view) const;

protected:
    PanGestureRecognizer() = default;
    void touchesBegan(const TouchSet&, Event*) override;
    void touchesMoved(const TouchSet&, Event*) override;
    void touchesEnded(const TouchSet&, Event*) override;
    void reset() override;

private:
    Point centroid() const; // window coordinates
    void restart();
    std::size_t minTouches_ = 1;
    std::size_t maxTouches_ = static_cast<std::size_t>(-1);
    double threshold_ = 10;
    Point origin_; // window coordinates of zero translation
    Point last_;   // last centroid
    double lastTime_ = 0;
    Point velocity_; // window points per second
};

// Two fingers: scale is their distance over the distance when they went down.
class PinchGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<PinchGestureRecognizer> create()
    {
        return std::shared_ptr<PinchGestureRecognizer>(new PinchGestureRecognizer());
    }
    const char* className() const override { return "PinchGestureRecognizer"; }
    double scale() const { return scale_; }
    void setScale(double scale);
    double velocity() const { return velocity_; } // scale per second

    static constexpr double kThreshold = 8; // points of change in the fingers' distance

protected:
    PinchGestureRecognizer() = default;
    void touchesBegan(const TouchSet&, Event*) override;
    void touchesMoved(const TouchSet&, Event*) override;
    void touchesEnded(const TouchSet&, Event*) override;
    void reset() override;

private:
    double spread() const;
    double initial_ = 0;
    double base_ = 1; // scale set from outside
    double scale_ = 1;
    double velocity_ = 0;
    double lastTime_ = 0;
};

// Two fingers turning: rotation in radians, clockwise positive on screen.
class RotationGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<RotationGestureRecognizer> create()
    {
        return std::shared_ptr<RotationGestureRecognizer>(new RotationGestureRecognizer());
    }
    const char* className() const override { return "RotationGestureRecognizer"; }
    double rotation() const { return rotation_; }
    void setRotation(double radians);
    double velocity() const { return velocity_; }

    static constexpr double kThreshold = 0.1; // radians

protected:
    RotationGestureRecognizer() = default;
    void touchesBegan(const TouchSet&, Event*) override;
    void touchesMoved(const TouchSet&, Event*) override;
    void touchesEnded(const TouchSet&, Event*) override;
    void reset() override;

private:
    double angle() const;
    double initial_ = 0;
    double base_ = 0;
    double rotation_ = 0;
    double velocity_ = 0;
    double lastTime_ = 0;
};

enum SwipeGestureRecognizerDirection : unsigned {
    SwipeGestureRecognizerDirectionRight = 1 << 0,
    SwipeGestureRecognizerDirectionLeft = 1 << 1,
    SwipeGestureRecognizerDirectionUp = 1 << 2,
    SwipeGestureRecognizerDirectionDown = 1 << 3,
};

// A quick stroke: recognised once the fingers have moved 50 points in an allowed direction within 0.5 s
// of going down, mostly along it (within 30 degrees); fails on anything else.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<SwipeGestureRecognizer> create()
    {
        return std::shared_ptr<SwipeGestureRecognizer>(new SwipeGestureRecognizer());
    }
    const char* className() const override { return "SwipeGestureRecognizer"; }
    unsigned direction() const { return direction_; }
    void setDirection(unsigned direction) { direction_ = direction; }
    long numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(long touches) { touchesRequired_ = touches < 1 ? 1 : touches; }

    static constexpr double kMinimumDistance = 50;
    static constexpr double kMaximumDuration = 0.5;

protected:
    SwipeGestureRecognizer() = default;
    void touchesBegan(const TouchSet&, Event*) override;
    void touchesMoved(const TouchSet&, Event*) override;
    void touchesEnded(const TouchSet&, Event*) override;

private:
    Point centroid() const;
    unsigned direction_ = SwipeGestureRecognizerDirectionRight;
    long touchesRequired_ = 1;
    Point start_;
    double startTime_ = 0;
};

} // namespace ui
