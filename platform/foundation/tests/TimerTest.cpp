#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

class TimerTest : public ::testing::Test {
protected:
    ns::testing::ManualClockScope scope;
    ns::RunLoop& loop = ns::RunLoop::main();
};

TEST_F(TimerTest, OneShotFiresOnceAtItsTimeAndInvalidatesItself)
{
    int fired = 0;
    auto timer = ns::Timer::scheduledTimer(2s, false, [&](ns::Timer&) { ++fired; });
    loop.runFor(1999ms);
    EXPECT_EQ(fired, 0);
    loop.runFor(1ms);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isValid());
    loop.runFor(10s);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, RepeatingTimerFiresEveryIntervalUntilInvalidated)
{
    int fired = 0;
    auto timer = ns::Timer::scheduledTimer(1s, true, [&](ns::Timer& t) {
        if (++fired == 5) {
            t.invalidate();
        }
    });
    loop.runFor(3500ms);
    EXPECT_EQ(fired, 3);
    EXPECT_TRUE(timer->isValid());
    loop.runFor(10s);
    EXPECT_EQ(fired, 5);
    EXPECT_FALSE(loop.hasPendingSources());
}

TEST_F(TimerTest, RepeatingTimerSkipsMissedIntervalsAndKeepsItsPhase)
{
    int fired = 0;
    auto timer = ns::Timer::scheduledTimer(1s, true, [&](ns::Timer&) { ++fired; });
    const auto start = scope.clock().now();
    scope.advance(3500ms); // the loop was busy: one late fire, not three
    loop.runUntilIdle();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(timer->fireDate() - start, 4s);
    timer->invalidate();
}

TEST_F(TimerTest, TimerWaitsOutAnotherModeAndSelectorTimersWork)
{
    int fired = 0;
    auto counter = std::make_shared<int>(0);
    auto timer = ns::Timer::create(1s, ns::Selector(counter.get(), "tick", [&] { ++fired; }), false);
    loop.addTimer(timer, ns::RunLoopMode::Default);
    loop.runFor(2s, ns::RunLoopMode::Tracking);
    EXPECT_EQ(fired, 0);
    loop.runUntilIdle(ns::RunLoopMode::Default);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, InvalidatedTimerReleasesItsBlock)
{
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> weak = held;
    auto timer = ns::Timer::scheduledTimer(1s, true, [held](ns::Timer&) {});
    held.reset();
    EXPECT_FALSE(weak.expired());
    timer->invalidate();
    EXPECT_TRUE(weak.expired());
    loop.runFor(2s);
}

// A screen that invalidates its long timeouts as its answers come must not leave them in the loop until their fire
// dates: every cancel of performs (each layout pass makes one) walks what the loop holds. The loop lets go of an
// invalidated timer at the next cancel, and the cancel keeps everything else.
TEST_F(TimerTest, ACancelOfPerformsLetsGoOfInvalidatedTimersAndKeepsTheRest)
{
    int kept = 0, other = 0, cancelled = 0;
    auto valid = ns::Timer::scheduledTimer(10s, false, [&](ns::Timer&) { ++kept; });
    std::weak_ptr<ns::Timer> spent = ns::Timer::scheduledTimer(10s, false, [](ns::Timer&) {});
    spent.lock()->invalidate();
    ASSERT_FALSE(spent.expired()) << "held by the loop until something looks";
    int target = 0, otherTarget = 0;
    loop.performSelector(ns::Selector(&target, "go", [&] { ++cancelled; }), 1s);
    loop.performSelector(ns::Selector(&otherTarget, "go", [&] { ++other; }), 1s);
    loop.cancelPreviousPerformRequests(&target, "go");
    EXPECT_TRUE(spent.expired());
    loop.runFor(11s);
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(valid->isValid()) << "a one-shot timer is spent once fired";
}

} // namespace
