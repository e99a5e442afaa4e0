/*
 * Drives the component coordinator through the main run loop under a manual clock, and checks when
 * its display link runs and when view and group updates happen. Small recorders subscribe to the
 * coordinators and count what they hear, with optional hooks that act in the middle of an update.
 * The group coordinator is a shared instance, so its recorder clears pending work before counting,
 * while the animation and view coordinators are made anew for each case.
 */
#include "engine/view/host/IOSComponentCoordinator.h"

#include "engine/artwork/Animation.h"
#include "engine/base/jobs/JobQueue.h"
#include "engine/renderer/groups/RenderGroup.h"
#include "engine/view/ViewCoordinator.h"
#include "platform/ca/DisplayLink.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/ui/kernel/Application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Counts the group updates of the render-group coordinator, as a render-group sequence would see them.
class RecordingRender {
public:
    RecordingRender()
    {
        // Nothing left pending by an earlier case.
        coordinator().updateGroups();
        // Subscribed after the clearing update, so that one is not counted.
        coordinator().addEventListener(*this, &RecordingRender::updateGroups);
    }
    // The shared coordinator outlives this object, so the listener has to be taken off here.
    ~RecordingRender() { coordinator().removeEventListener(*this, &RecordingRender::updateGroups); }
    static renderer::RenderGroup::Coordinator& coordinator() { return renderer::RenderGroup::Coordinator::instance(); }
    void notifyPending() { coordinator().notifyPending(); }
    void updateGroups(const renderer::UpdateGroups&)
    {
        // Counted before the hook runs, so a hook reading updates sees the number of the update it
        // is in.
        ++updates;
        if (onUpdate)
            onUpdate();
    }
    static bool renderSuspended() { return renderer::job_queue().isSuspended(); }

    int updates = 0;
    std::function<void()> onUpdate;
};

class CountingAnimator : public artwork::Animator {
public:
    using Animator::Animator;
    // Stores the time of each step, so the size of the list is the number of steps taken.
    void update(double time) override { times.push_back(time); }
    std::vector<double> times;
};

// A host view as the loop sees it: asks once per cycle, counts the updates it gets.
struct HostView {
    explicit HostView(view::ViewCoordinator& views) : views(views)
    {
        views.addEventListener(*this, &HostView::updateViews);
    }
    ~HostView() { views.removeEventListener(*this, &HostView::updateViews); }
    // Repeated asks within one cycle stop at the flag, and the coordinator hears one notification
    // from this host.
    void ask()
    {
        if (pending)
            return;
        pending = true;
        views.notifyPending();
    }
    void updateViews(const view::UpdateViews&)
    {
        // Cleared before the hook, so the hook may ask again, and a hook that throws does not
        // leave the host stuck as pending.
        pending = false;
        ++updates;
        if (onUpdate)
            onUpdate();
    }
    view::ViewCoordinator& views;
    bool pending = false;
    int updates = 0;
    std::function<void()> onUpdate;
};

// Counts the notices that updates are wanted, not the updates themselves, which shows whether
// requests are merged.
struct PendingCounter {
    explicit PendingCounter(view::ViewCoordinator& views) : views(views)
    {
        views.addEventListener(*this, &PendingCounter::pending);
    }
    ~PendingCounter() { views.removeEventListener(*this, &PendingCounter::pending); }
    void pending(const view::PendingViews&) { ++count; }
    view::ViewCoordinator& views;
    int count = 0;
};

// Members are destroyed in reverse order, so the loop goes before the coordinators it was created
// with, and the manual clock, declared first, is in place for all of them.
class FrameLoopTest : public ::testing::Test {
protected:
    void runFor(ns::Clock::Duration duration) { ns::RunLoop::main().runFor(duration); }

    ns::testing::ManualClockScope clock;
    artwork::AnimationCoordinator animations;
    view::ViewCoordinator views;
    RecordingRender render;
    std::shared_ptr<IOSComponentCoordinator> loop = IOSComponentCoordinator::create(animations, views);
};

TEST_F(FrameLoopTest, FrameIntervalFollowsTheAnimationRate)
{
    EXPECT_EQ(loop->displayLink().frameInterval(), 6);
    EXPECT_TRUE(loop->displayLink().isPaused());
    struct Case {
        int rate, frames;
    };
    for (Case c : {Case{60, 1}, {7, 8}, {24, 2}, {30, 2}, {10, 6}}) {
        animations.setMaximumRate(c.rate);
        EXPECT_EQ(loop->displayLink().frameInterval(), c.frames) << c.rate;
        EXPECT_FALSE(loop->displayLink().isPaused()) << "a rate change unpauses the link";
    }
    // A rate of zero pauses the link, yet the interval still reads as 0.1 s, which matches the
    // rate of 10 set just before.
    animations.setMaximumRate(0);
    EXPECT_TRUE(loop->displayLink().isPaused());
    EXPECT_DOUBLE_EQ(loop->animationInterval(), 0.1);
}

TEST_F(FrameLoopTest, IdleLoopHasNoWakeUps)
{
    CountingAnimator animator(animations);
    runFor(10s);
    EXPECT_TRUE(loop->displayLink().isPaused());
    EXPECT_FALSE(ns::RunLoop::main().hasPendingSources());
    EXPECT_EQ(render.updates, 0);

    // Running animations wake it every 6th frame and step them at the animation rate.
    animations.enable(true);
    animator.start();
    EXPECT_FALSE(loop->displayLink().isPaused());
    // One second holds 60 frames, and stepping on every 6th gives the 10 times expected below.
    runFor(1s);
    EXPECT_EQ(animator.times.size(), 10u);
    animator.stop();
    EXPECT_TRUE(loop->displayLink().isPaused());
    // Ten more seconds add no step, so stopping the last animator really ends the wake-ups.
    runFor(10s);
    EXPECT_EQ(animator.times.size(), 10u);
}

TEST_F(FrameLoopTest, TenHostViewsInOneCycleGiveOneUpdate)
{
    PendingCounter pending(views);
    std::vector<std::unique_ptr<HostView>> hosts;
    for (int i = 0; i < 10; ++i)
        hosts.push_back(std::make_unique<HostView>(views));
    // Each host's second ask is dropped by its own flag, and the ten notifications that remain are
    // merged into one by the coordinator.
    for (auto& host : hosts) {
        host->ask();
        host->ask();
    }
    EXPECT_EQ(pending.count, 1);
    // The tracking mode is run first and on its own; the default mode run that follows must find
    // nothing left to do.
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Tracking);
    for (auto& host : hosts)
        EXPECT_EQ(host->updates, 1) << "immediate updates run in the tracking mode too";
    ns::RunLoop::main().runUntilIdle();
    for (auto& host : hosts)
        EXPECT_EQ(host->updates, 1);
    EXPECT_FALSE(ns::RunLoop::main().hasPendingSources());
}

// A coordinator that is already pending does not announce itself again, so a new loop cannot wait
// for a notice. It has to look at the pending state when it is created.
TEST_F(FrameLoopTest, ANewLoopAnswersWhatAGoneLoopLeftPending)
{
    HostView host(views);
    host.ask();
    render.notifyPending();
    loop.reset(); // closed before its next cycle: both coordinators stay pending
    EXPECT_TRUE(views.pending());
    EXPECT_TRUE(RecordingRender::coordinator().pending());
    loop = IOSComponentCoordinator::create(animations, views);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(host.updates, 1);
    EXPECT_EQ(render.updates, 1);
    // And the coordinators notify again afterwards.
    host.ask();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(host.updates, 2);
}

// Requests made while suspended are held back, not lost: neither update runs during the suspended
// second, and each runs once after resume.
TEST_F(FrameLoopTest, SuspendedUpdatesRunOnceOnResume)
{
    HostView host(views);
    loop->prepareToSuspend();
    EXPECT_TRUE(RecordingRender::renderSuspended());
    host.ask();
    render.notifyPending();
    runFor(1s);
    EXPECT_EQ(host.updates, 0);
    EXPECT_EQ(render.updates, 0);
    loop->resume();
    EXPECT_FALSE(RecordingRender::renderSuspended());
    runFor(1s);
    EXPECT_EQ(host.updates, 1);
    EXPECT_EQ(render.updates, 1);

    // Nothing refused: resume queues nothing.
    loop->suspend();
    // Both prepareToSuspend and suspend stop the render job queue. This time nothing was asked for
    // in between, so resume must leave the run loop without sources.
    EXPECT_TRUE(RecordingRender::renderSuspended());
    loop->resume();
    EXPECT_FALSE(ns::RunLoop::main().hasPendingSources());
}

TEST_F(FrameLoopTest, ApplicationNoticesSuspendAndResumeUnlessTurnedOff)
{
    auto& center = ns::NotificationCenter::defaultCenter();
    center.postNotificationName(ui::ApplicationDidEnterBackgroundNotification);
    EXPECT_TRUE(RecordingRender::renderSuspended());
    center.postNotificationName(ui::ApplicationDidBecomeActiveNotification);
    EXPECT_FALSE(RecordingRender::renderSuspended());
    // With the response turned off, the same background notice that suspended the queue above must
    // now leave it running.
    loop->setRespondsToApplicationStateChanges(false);
    center.postNotificationName(ui::ApplicationDidEnterBackgroundNotification);
    EXPECT_FALSE(RecordingRender::renderSuspended());
}

// The throwing view handler cuts the first pass short before the groups are updated. The exception
// must not leave the run loop, the view coordinator must not stay pending, and the group update
// has to follow in a later turn.
TEST_F(FrameLoopTest, ViewUpdateExceptionIsDroppedAndGroupsFollow)
{
    HostView host(views);
    host.onUpdate = [] { throw std::runtime_error("view failed"); };
    host.ask();
    render.notifyPending();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(host.updates, 1);
    EXPECT_EQ(render.updates, 1) << "the skipped group update is re-armed at once";
    EXPECT_FALSE(views.pending());
    EXPECT_FALSE(ns::RunLoop::main().hasPendingSources());
}

TEST_F(FrameLoopTest, GroupsMadePendingByTheViewUpdateUpdateInTheSamePass)
{
    HostView host(views);
    // Starts at -1 so that a group handler that never ran can be told from one that ran before the
    // view update, which would store 0.
    int renderUpdatesSeenByHost = -1;
    host.onUpdate = [&] { render.notifyPending(); };
    render.onUpdate = [&] { renderUpdatesSeenByHost = host.updates; };
    host.ask();
    // One turn runs exactly the one queued update.
    ns::RunLoop::main().runMode(ns::RunLoopMode::Default, ns::Clock::current()->now());
    EXPECT_EQ(host.updates, 1);
    EXPECT_EQ(render.updates, 1);
    // A value of 1 proves the order: the view update had already been counted when the group
    // update ran.
    EXPECT_EQ(renderUpdatesSeenByHost, 1);
    EXPECT_FALSE(ns::RunLoop::main().hasPendingSources());

    // A group made pending by the group update waits for the next immediate update.
    render.onUpdate = [&] {
        if (render.updates == 2)
            render.notifyPending();
    };
    // This update is number 2, so its hook asks once more. That request must wait as a pending
    // source after the turn, and the following update, number 3, does not ask again, so
    // runUntilIdle can finish.
    render.notifyPending();
    ns::RunLoop::main().runMode(ns::RunLoopMode::Default, ns::Clock::current()->now());
    EXPECT_EQ(render.updates, 2);
    EXPECT_TRUE(ns::RunLoop::main().hasPendingSources());
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(render.updates, 3);
}

// The clock stands still until advanced, so the first step can be compared with the media time. At
// an interval of 0.1 s the threshold is 0.8 * 100 ms = 80 ms: 50 ms after the step is too early,
// and 50 + 30 = 80 ms is enough.
TEST_F(FrameLoopTest, FirstAnimatedUpdateStepsAtOnce)
{
    CountingAnimator animator(animations);
    animations.enable(true);
    animator.start();
    loop->update();
    ASSERT_EQ(animator.times.size(), 1u);
    EXPECT_DOUBLE_EQ(animator.times[0], ca::mediaTime());
    clock.advance(50ms);
    loop->update();
    EXPECT_EQ(animator.times.size(), 1u) << "less than 0.8 of the interval";
    clock.advance(30ms);
    loop->update();
    EXPECT_EQ(animator.times.size(), 2u);
}

} // namespace
