#pragma once

#include "engine/base/events/MultiEventDispatcher.h"
#include "engine/graphics/Handle.h"

namespace graphics {
class Group;
}

namespace artwork {

// The frame loop's call with the current time in seconds.
struct UpdateAnimations : base::Event {
    explicit UpdateAnimations(double time) : time(time) {}
    double time;
};

// How many animators run (0 while the coordinator is disabled).
struct RunningAnimations : base::Event {
    explicit RunningAnimations(int count) : count(count) {}
    int count;
};

// The new maximum rate in frames per second.
struct ChangeAnimationRate : base::Event {
    explicit ChangeAnimationRate(int rate) : rate(rate) {}
    int rate;
};

// The process-wide clock of the animators; the frame loop listens to it and calls it back on each frame.
class AnimationCoordinator
    : public base::MultiEventDispatcher<UpdateAnimations, RunningAnimations, ChangeAnimationRate> {
public:
    static AnimationCoordinator& instance();
    AnimationCoordinator() = default;

    void enable(bool enabled);
    bool enabled() const { return enabled_; }
    int maximumRate() const { return maximumRate_; }
    void setMaximumRate(int rate);
    void updateAnimations(double time);
    int running() const { return running_; }

private:
    friend class Animator;
    void changeRunning(int delta);

    bool enabled_ = false;
    int maximumRate_ = 10;
    int running_ = 0;
};

class Animator {
public:
    explicit Animator(AnimationCoordinator& coordinator) : coordinator_(coordinator) {}
    virtual ~Animator();
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    virtual void start();
    virtual void stop();
    virtual void update(double time) = 0;
    bool active() const { return active_; }

private:
    void handleUpdate(const UpdateAnimations& event) { update(event.time); }

    AnimationCoordinator& coordinator_;
    bool active_ = false;
};

// Advances the simulation of a group's newest stroke for a while, at most 0.1 second a frame, then marks it dry.
class GroupDurationAnimator : public Animator {
public:
    GroupDurationAnimator(AnimationCoordinator& coordinator, graphics::Group& group);
    ~GroupDurationAnimator() override;

    // Until stopped.
    void start() override;
    void stop() override;
    void update(double time) override;
    // Runs for at least the duration; a running animator is extended, never shortened.
    virtual void start(double duration);
    // Marks the newest stroke dry; the animator stays active until stopped.
    void finish();

    double remaining() const { return remaining_; }

private:
    graphics::Handle<graphics::Group> group_;
    double lastTime_ = 0;
    double remaining_ = 0;
};

} // namespace artwork
