/*
 * Drives display links on a manual clock and checks how often their selectors fire. Time moves
 * only through the run loop's runFor or the scope's advance, so the expected counts are exact. The
 * tests cover frame intervals, pausing, invalidation, run loop modes, and the switch from
 * clock-driven fires to fires from frames the host presents.
 */
#include "platform/ca/DisplayLink.h"

#include "platform/foundation/testing/ManualClockScope.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

struct Counter {
    int count = 0;
    ns::Selector selector()
    {
        // The lambda captures this, so a Counter must outlive any link that can still fire it; the
        // tests declare counters before links.
        return ns::Selector(this, "handleTimer:", [this] { ++count; });
    }
};

TEST(DisplayLinkTest, FiresEveryFrameIntervalOnTheRunLoopClock)
{
    ns::testing::ManualClockScope scope;
    Counter counter;
    auto link = ca::DisplayLink::create(counter.selector());
    link->addToRunLoop(ns::RunLoop::main(), ns::RunLoopMode::Default);
    link->setFrameInterval(6);
    ns::RunLoop::main().runFor(1s);
    // The clock gives 60 frames a second, so an interval of 6 fires 60 / 6 = 10 times.
    EXPECT_EQ(counter.count, 10);
    EXPECT_DOUBLE_EQ(link->timestamp(), ca::mediaTime());

    link->setFrameInterval(2);
    ns::RunLoop::main().runFor(1s);
    // Counts accumulate: 60 / 2 = 30 more fires on top of the 10.
    EXPECT_EQ(counter.count, 40);

    link->setPaused(true);
    ns::RunLoop::main().runFor(10s);
    EXPECT_EQ(counter.count, 40);
    EXPECT_FALSE(ns::RunLoop::main().hasPendingSources()) << "a paused link leaves nothing to wake for";

    link->setPaused(false);
    ns::RunLoop::main().runFor(100ms);
    // The ten paused seconds are not made up: 100 ms is 6 frames, at interval 2 just 3 more fires.
    EXPECT_EQ(counter.count, 43);

    link->invalidate();
    EXPECT_FALSE(link->isValid());
    ns::RunLoop::main().runFor(1s);
    EXPECT_EQ(counter.count, 43);
}

TEST(DisplayLinkTest, RunsOnlyInItsMode)
{
    ns::testing::ManualClockScope scope;
    Counter counter;
    auto link = ca::DisplayLink::create(counter.selector());
    link->addToRunLoop(ns::RunLoop::main(), ns::RunLoopMode::Default);
    ns::RunLoop::main().runFor(1s, ns::RunLoopMode::Tracking);
    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(link->frameInterval(), 1);
    link->setFrameInterval(0);
    // An interval of zero is not taken over; the link still reports 1.
    EXPECT_EQ(link->frameInterval(), 1);
}

TEST(DisplayLinkTest, MediaTimeReadsTheClock)
{
    ns::testing::ManualClockScope scope;
    double before = ca::mediaTime();
    scope.advance(1500ms);
    EXPECT_DOUBLE_EQ(ca::mediaTime() - before, 1.5);
}

} // namespace

TEST(DisplayLinkTest, PresentedFramesDriveLinksWhileTheHostPresents)
{
    ns::testing::ManualClockScope scope;
    Counter every, third, tracking;
    auto link = ca::DisplayLink::create(every.selector());
    link->addToRunLoop(ns::RunLoop::main(), ns::RunLoopMode::Common);
    auto slow = ca::DisplayLink::create(third.selector());
    slow->addToRunLoop(ns::RunLoop::main(), ns::RunLoopMode::Common);
    slow->setFrameInterval(3);
    auto defaultOnly = ca::DisplayLink::create(tracking.selector());
    defaultOnly->addToRunLoop(ns::RunLoop::main(), ns::RunLoopMode::Default);
    defaultOnly->setPaused(true);
    EXPECT_TRUE(ns::RunLoop::main().hasPendingSources());

    // The flag is static, shared by all links, so the destructor clears it however the test ends
    // and later tests get clock-driven links again.
    struct Presenting {
        Presenting() { ca::DisplayLink::setFramesPresentedByHost(true); }
        ~Presenting() { ca::DisplayLink::setFramesPresentedByHost(false); }
    } presenting;
    EXPECT_FALSE(ns::RunLoop::main().hasPendingSources()) << "the links gave up their timers";
    ns::RunLoop::main().runFor(1s);
    EXPECT_EQ(every.count, 0) << "the clock alone no longer fires them";

    for (int frame = 0; frame < 7; ++frame)
        ca::DisplayLink::framePresented();
    EXPECT_EQ(every.count, 7) << "one fire per presented frame";
    // Frames 3 and 6 fire; a link that fired on its first frame would reach 3 here.
    EXPECT_EQ(third.count, 2) << "every third frame";
    EXPECT_EQ(tracking.count, 0) << "paused";
    EXPECT_TRUE(ca::DisplayLink::hasRunningLinks());

    link->setPaused(true);
    slow->invalidate();
    ca::DisplayLink::framePresented();
    EXPECT_EQ(every.count, 7);
    EXPECT_EQ(third.count, 2);
    // One link is paused, one invalidated, and the third has been paused since its setup.
    EXPECT_FALSE(ca::DisplayLink::hasRunningLinks());

    // A link of the default mode only counts frames presented while the loop runs in it.
    defaultOnly->setPaused(false);
    // A Common block also runs in Tracking, so the frame is presented while the loop is in a mode
    // the link was not added to.
    ns::RunLoop::main().performBlock([] { ca::DisplayLink::framePresented(); }, ns::RunLoopMode::Common);
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Tracking);
    EXPECT_EQ(tracking.count, 0);
    ns::RunLoop::main().performBlock([] { ca::DisplayLink::framePresented(); }, ns::RunLoopMode::Common);
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    EXPECT_EQ(tracking.count, 1);

    link->setPaused(false);
    ca::DisplayLink::setFramesPresentedByHost(false);
    ns::RunLoop::main().runFor(100ms);
    // The 7 presented frames plus 6 clock frames in 100 ms.
    EXPECT_EQ(every.count, 13) << "back on the clock once the host stops presenting";
}
