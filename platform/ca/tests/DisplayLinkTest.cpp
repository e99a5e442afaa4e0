#include "platform/ca/DisplayLink.h"

#include "platform/foundation/testing/ManualClockScope.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

struct Counter {
    int count = 0;
    ns::Selector selector() { return ns::Selector(this, "handleTimer:", [this] { ++count; }); }
};

TEST(DisplayLinkTest, FiresEveryFrameIntervalOnTheRunLoopClock)
{
    ns::testing::ManualClockScope scope;
    Counter counter;
    auto link = ca::DisplayLink::create(counter.selector());
    link->addToRunLoop(ns::RunLoop::main(), ns::RunLoopMode::Default);
    link->setFrameInterval(6);
    ns::RunLoop::main().runFor(1s);
    EXPECT_EQ(counter.count, 10);
    EXPECT_DOUBLE_EQ(link->timestamp(), ca::mediaTime());

    link->setFrameInterval(2);
    ns::RunLoop::main().runFor(1s);
    EXPECT_EQ(counter.count, 40);

    link->setPaused(true);
    ns::RunLoop::main().runFor(10s);
    EXPECT_EQ(counter.count, 40);
    EXPECT_FALSE(ns::RunLoop::main().hasPendingSources()) << "a paused link leaves nothing to wake for";

    link->setPaused(false);
    ns::RunLoop::main().runFor(100ms);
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
