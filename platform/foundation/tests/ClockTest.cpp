/*
 * Tests the manual clock, which moves only when told to, and the process-wide clock that sleepers
 * use. The sleeping tests run the sleeper on another thread and advance the clock from this one
 * until its future is ready, so no real seconds pass. Tests that change the process clock put the
 * earlier one back.
 */
#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/testing/ManualClockScope.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

TEST(ManualClock, StandsStillUntilAdvanced)
{
    ns::ManualClock clock;
    const auto start = clock.now();
    EXPECT_EQ(clock.now(), start);
    clock.advance(1500ms);
    EXPECT_EQ(clock.now() - start, 1500ms);
    clock.advanceTo(start); // never backwards
    EXPECT_EQ(clock.now() - start, 1500ms);
}

TEST(ManualClock, SleepForReturnsOnlyWhenAdvancedPastItsTime)
{
    ns::testing::ManualClockScope scope;
    auto clock = ns::Clock::current();
    auto slept = std::async(std::launch::async, [clock] {
        const auto before = clock->now();
        clock->sleepFor(10s);
        return clock->now() - before;
    });
    // Advance in small steps until the sleeper wakes; it must have seen ten seconds pass.
    while (slept.wait_for(0s) != std::future_status::ready) {
        // A single jump of 10 s could come before the sleeper has read its start, and it would
        // then never wake. Repeated steps work whenever it begins.
        scope.advance(1s);
        std::this_thread::yield();
    }
    EXPECT_GE(slept.get(), 10s);
}

TEST(ManualClock, SleeperMovesToANewlyInstalledClockWithTheTimeLeft)
{
    auto first = std::make_shared<ns::ManualClock>();
    auto second = std::make_shared<ns::ManualClock>();
    auto previous = ns::Clock::current();
    ns::Clock::setCurrent(first);
    std::promise<void> started;
    auto slept = std::async(std::launch::async, [&] {
        auto clock = ns::Clock::current();
        // Signalled after the clock is fetched, so the sleeper surely holds `first` when the
        // switch comes.
        started.set_value();
        clock->sleepFor(10s); // may begin before or after the switch below
    });
    started.get_future().wait();
    // A fresh ManualClock serves as the zero point, which relies on all of them starting at the
    // same time.
    while (first->now() - ns::ManualClock().now() < 4s) {
        first->advance(1s); // the sleeper may or may not have begun: at most 4 of its 10 s pass here
    }
    ns::Clock::setCurrent(second);
    while (slept.wait_for(0s) != std::future_status::ready) {
        second->advance(1s);
        std::this_thread::yield();
    }
    // At most 4 of the 10 s passed on `first`, so at least 6 must pass on `second`.
    EXPECT_GE(second->now() - ns::ManualClock().now(), 6s);
    ns::Clock::setCurrent(previous);
}

TEST(ManualClock, WakeupSignalledBeforeTheWaitIsNotLost)
{
    ns::ManualClock clock;
    ns::Wakeup wakeup;
    wakeup.signal();
    // This clock is never advanced, so only the earlier signal can end the wait; if it were lost,
    // the test would hang.
    clock.waitUntil(wakeup, ns::Clock::distantFuture()); // returns at once
    SUCCEED();
}

TEST(Clock, ScopeInstallsAndRestoresTheProcessClock)
{
    auto before = ns::Clock::current();
    {
        ns::testing::ManualClockScope scope;
        EXPECT_EQ(ns::Clock::current().get(), &scope.clock());
    }
    EXPECT_EQ(ns::Clock::current(), before);
}

} // namespace
