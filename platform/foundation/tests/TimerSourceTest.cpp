#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/testing/ManualClockScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;
namespace dispatch = ns::dispatch;

namespace {

class TimerSourceTest : public ::testing::Test {
protected:
    ns::testing::ManualClockScope scope;

    ns::Clock::TimePoint now() { return scope.clock().now(); }
    void advance(ns::Clock::Duration d, const dispatch::TimerSourcePtr& timer)
    {
        scope.advance(d);
        ASSERT_TRUE(timer->waitForFiringsThrough(now()));
    }
};

TEST_F(TimerSourceTest, FiresAtStartThenEveryIntervalWithoutARunLoop)
{
    std::atomic<int> fired{0};
    auto timer = dispatch::TimerSource::create();
    timer->setEventHandler([&] { ++fired; });
    timer->setTimer(now() + 10s, 5s);
    // Nothing before resume.
    advance(20s, timer);
    EXPECT_EQ(fired, 0);

    timer->setTimer(now() + 10s, 5s);
    timer->resume();
    advance(9s, timer);
    EXPECT_EQ(fired, 0);
    advance(1s, timer);
    EXPECT_EQ(fired, 1);
    advance(5s, timer);
    EXPECT_EQ(fired, 2);
    // A jump over many intervals fires once, then the rhythm goes on.
    advance(60s, timer);
    EXPECT_EQ(fired, 3);
    advance(5s, timer);
    EXPECT_EQ(fired, 4);
    timer->cancel();
}

TEST_F(TimerSourceTest, CancelStopsFiringAlsoFromTheHandlerOnItsQueue)
{
    auto queue = dispatch::createSerialQueue("test.timer");
    std::atomic<int> fired{0};
    auto timer = dispatch::TimerSource::create(queue);
    std::weak_ptr<dispatch::TimerSource> weak = timer;
    timer->setEventHandler([&fired, weak] {
        if (++fired == 2) {
            weak.lock()->cancel();
        }
    });
    timer->setTimer(now(), 1s);
    timer->resume();
    ASSERT_TRUE(timer->waitForFiringsThrough(now()));
    advance(1s, timer);
    advance(1s, timer);
    advance(1s, timer);
    EXPECT_EQ(fired, 2);
    EXPECT_TRUE(timer->isCancelled());
}

TEST_F(TimerSourceTest, ZeroIntervalFiresOnceAndSettingAgainReschedules)
{
    std::atomic<int> fired{0};
    auto timer = dispatch::TimerSource::create();
    timer->setEventHandler([&] { ++fired; });
    timer->setTimer(now() + 3s, 0s);
    timer->resume();
    advance(3s, timer);
    advance(30s, timer);
    EXPECT_EQ(fired, 1);
    timer->setTimer(now() + 2s, 0s);
    // A reschedule replaces the pending firing instead of adding one.
    timer->setTimer(now() + 4s, 0s);
    advance(2s, timer);
    EXPECT_EQ(fired, 1);
    advance(2s, timer);
    EXPECT_EQ(fired, 2);
}

} // namespace
