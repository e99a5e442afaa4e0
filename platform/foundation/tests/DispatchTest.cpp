#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/DispatchPool.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/RunLoopCondition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
namespace dispatch = ns::dispatch;

namespace {

class DispatchTest : public ::testing::Test {
protected:
    ns::testing::ManualClockScope scope;
    ns::RunLoop& loop = ns::RunLoop::main();
};

TEST_F(DispatchTest, GlobalQueueRunsManyBlockingBlocksAtOnce)
{
    // Each block waits until all have started: a small fixed pool would never get there.
    constexpr int kBlocks = 48;
    std::latch allStarted(kBlocks);
    auto group = dispatch::Group::create();
    for (int i = 0; i < kBlocks; ++i) {
        dispatch::async(group, dispatch::globalQueue(), [&] { allStarted.arrive_and_wait(); });
    }
    group->wait();
}

// The threads the kernel counts for this process, read as they are at the moment asked.
int threadsAlive()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8));
    }
    ADD_FAILURE() << "no thread count in /proc/self/status";
    return 0;
}

TEST_F(DispatchTest, ThousandsOfBlocksThatBlockRunWithinTheirPrioritysCeilingOfThreads)
{
    constexpr int kBlocks = 10000;
    constexpr int kCeiling = dispatch::kMaximumThreadsPerPriority;
    // A first bounded wait starts the thread that ends such waits at their bound: counted before, it is not the pool's.
    EXPECT_FALSE(loop.runUntil([] { return false; }, 1ms));
    const int before = threadsAlive();
    std::atomic<int> peak{before};
    auto noteThreads = [&] {
        const int now = threadsAlive();
        for (int seen = peak.load(); now > seen && !peak.compare_exchange_weak(seen, now);) {
        }
    };
    auto go = dispatch::Semaphore::create(0);
    ns::RunLoopCondition<int> started(0);
    auto group = dispatch::Group::create();
    for (int i = 0; i < kBlocks; ++i) {
        dispatch::async(group, dispatch::globalQueue(dispatch::Priority::Background), [&] {
            started.change([](int& n) { ++n; });
            noteThreads();
            go->wait();
        });
    }
    noteThreads();
    // The pool grows while its threads block, to the ceiling and no further. 20 s is a liveness bound.
    EXPECT_TRUE(started.waitUntil([&](int n) { return n >= kCeiling; }, 20s));
    EXPECT_EQ(started.get(), kCeiling);
    for (int i = 0; i < kBlocks; ++i)
        go->signal();
    group->wait();
    EXPECT_EQ(started.get(), kBlocks);
    EXPECT_LE(peak.load(), before + kCeiling);
}

TEST_F(DispatchTest, SerialQueueRunsBlocksOneAtATimeInOrder)
{
    auto queue = dispatch::createSerialQueue("test.serial");
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    for (int i = 0; i < 200; ++i) {
        dispatch::async(queue, [&, i] {
            if (++running > 1) {
                overlapped = true;
            }
            order.push_back(i);
            --running;
        });
    }
    int last = -1;
    dispatch::sync(queue, [&] { last = order.back(); });
    EXPECT_EQ(last, 199);
    EXPECT_FALSE(overlapped);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(order[i], i);
    }
    std::exception_ptr failure;
    dispatch::sync(queue, [&] {
        try {
            dispatch::sync(queue, [] {});
        } catch (const std::logic_error&) {
            failure = std::current_exception();
        }
    });
    EXPECT_TRUE(failure);
}

TEST_F(DispatchTest, MainQueueRunsOnTheMainThreadInCommonModes)
{
    std::atomic<int> ran{0};
    std::thread([&] {
        dispatch::async(dispatch::mainQueue(), [&] {
            EXPECT_TRUE(ns::RunLoop::isMainThread());
            ++ran;
        });
    }).join();
    loop.runUntilIdle(ns::RunLoopMode::Tracking);
    EXPECT_EQ(ran, 1);

    auto worker = std::async(std::launch::async, [&] { dispatch::sync(dispatch::mainQueue(), [&] { ++ran; }); });
    loop.runUntil([&] { return ran == 2; });
    worker.get();
    dispatch::sync(dispatch::mainQueue(), [&] { ++ran; }); // from the main thread: at once
    EXPECT_EQ(ran, 3);
}

TEST_F(DispatchTest, AfterOnTheMainQueueFiresOnTheClock)
{
    bool fired = false;
    dispatch::after(10s, dispatch::mainQueue(), [&] { fired = true; });
    loop.runFor(9s, ns::RunLoopMode::Tracking);
    EXPECT_FALSE(fired);
    loop.runFor(1s, ns::RunLoopMode::Tracking);
    EXPECT_TRUE(fired);
}

TEST_F(DispatchTest, AfterOnAGlobalQueueWaitsForTheClock)
{
    auto clock = ns::Clock::current();
    const auto start = clock->now();
    std::promise<ns::Clock::Duration> ranAt;
    auto result = ranAt.get_future();
    dispatch::after(5s, dispatch::globalQueue(), [&] { ranAt.set_value(clock->now() - start); });
    while (result.wait_for(0s) != std::future_status::ready) {
        scope.advance(500ms);
        std::this_thread::yield();
    }
    EXPECT_GE(result.get(), 5s);
}

// A block waiting on one clock is dropped when another is installed: its due time means nothing there.
TEST(DispatchClocks, AfterBlocksPendingOnAReplacedClockAreDropped)
{
    auto queue = dispatch::createSerialQueue("dispatch.clocks");
    std::atomic<bool> staleRan{false};
    {
        ns::testing::ManualClockScope first;
        dispatch::after(1s, queue, [&] { staleRan = true; });
    }
    ns::testing::ManualClockScope second;
    std::promise<void> ran;
    auto result = ran.get_future();
    dispatch::after(1s, queue, [&] { ran.set_value(); });
    while (result.wait_for(0s) != std::future_status::ready) {
        second.advance(500ms);
        std::this_thread::yield();
    }
    dispatch::sync(queue, [] {});
    EXPECT_FALSE(staleRan);
}

TEST_F(DispatchTest, GroupNotifiesAndWaitsWhenEmpty)
{
    auto group = dispatch::Group::create();
    std::atomic<int> done{0};
    bool notified = false;
    std::promise<void> release;
    auto gate = release.get_future().share();
    for (int i = 0; i < 4; ++i) {
        dispatch::async(group, dispatch::globalQueue(), [&, gate] {
            gate.wait();
            ++done;
        });
    }
    group->notify(dispatch::mainQueue(), [&] {
        EXPECT_EQ(done, 4);
        notified = true;
    });
    EXPECT_FALSE(group->wait(0s));
    release.set_value();
    group->wait();
    loop.runUntil([&] { return notified; });
    EXPECT_TRUE(group->wait(0s));
    EXPECT_THROW(group->leave(), std::logic_error);
}

TEST_F(DispatchTest, GroupTimedWaitEndsWhenTheClockPassesTheTimeout)
{
    auto group = dispatch::Group::create();
    group->enter();
    auto waited = std::async(std::launch::async, [&] { return group->wait(30s); });
    while (waited.wait_for(0s) != std::future_status::ready) {
        scope.advance(1s);
        std::this_thread::yield();
    }
    EXPECT_FALSE(waited.get());
    group->leave();
}

TEST_F(DispatchTest, SemaphoreCountsSignalsAndItsTimedWaitEndsOnTheClock)
{
    // Signals before the waits are kept, one unit each.
    auto semaphore = dispatch::Semaphore::create(0);
    semaphore->signal();
    semaphore->signal();
    EXPECT_TRUE(semaphore->wait(0s));
    semaphore->wait();
    EXPECT_FALSE(semaphore->wait(0s));

    auto waited = std::async(std::launch::async, [&] { return semaphore->wait(30s); });
    while (waited.wait_for(0s) != std::future_status::ready) {
        scope.advance(1s);
        std::this_thread::yield();
    }
    EXPECT_FALSE(waited.get());

    // A blocked waiter is released by a signal from another thread.
    auto blocked = std::async(std::launch::async, [&] { semaphore->wait(); });
    dispatch::async(dispatch::globalQueue(), [semaphore] { semaphore->signal(); });
    blocked.get();
    EXPECT_FALSE(semaphore->wait(0s));
}

TEST_F(DispatchTest, AThrowingGroupBlockStillLeavesAndIsReported)
{
    auto group = dispatch::Group::create();
    // On the main queue too it is logged, and the blocks behind it still run: whoever turns the loop has no
    // better answer to it than the workers have.
    {
        std::vector<std::string> errors;
        ns::LogCapture capture([&](ns::LogLevel level, std::string_view text) {
            if (level == ns::LogLevel::Error)
                errors.emplace_back(text);
        });
        bool ranAfter = false;
        dispatch::async(group, dispatch::mainQueue(), [] { throw std::runtime_error("main broke"); });
        dispatch::async(dispatch::mainQueue(), [&] { ranAfter = true; });
        EXPECT_NO_THROW(loop.runUntilIdle());
        EXPECT_TRUE(ranAfter);
        EXPECT_TRUE(group->wait(0s));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("main broke"), std::string::npos) << errors[0];
    }

    // On a worker nobody can catch it either: it is logged, and the queue goes on with the next block.
    for (const auto& queue : {dispatch::globalQueue(), dispatch::createSerialQueue("test.throwing")}) {
        std::promise<std::string> reported;
        auto line = reported.get_future();
        std::once_flag first;
        ns::LogCapture capture([&](ns::LogLevel level, std::string_view text) {
            if (level == ns::LogLevel::Error) {
                std::call_once(first, [&] { reported.set_value(std::string(text)); });
            }
        });
        dispatch::async(group, queue, [] { throw std::runtime_error("worker broke"); });
        group->wait();
        const std::string text = line.get();
        EXPECT_NE(text.find("worker broke"), std::string::npos) << text;
        EXPECT_NE(text.find(queue->label()), std::string::npos) << text;
        std::atomic<bool> ranAfter{false};
        dispatch::async(group, queue, [&] { ranAfter = true; });
        group->wait();
        EXPECT_TRUE(ranAfter) << queue->label();
    }
}

TEST_F(DispatchTest, WaitingForTheMainThreadRethrowsTheBlocksExceptionToTheWaiter)
{
    struct Waiter {
        const char* name;
        std::function<void(std::function<void()>)> wait;
        ns::RunLoopMode runsIn;
    } waiters[] = {
        {"main queue sync", [](std::function<void()> b) { dispatch::sync(dispatch::mainQueue(), std::move(b)); },
         ns::RunLoopMode::Tracking},
        {"perform on main thread",
         [](std::function<void()> b) { ns::RunLoop::performOnMainThread(std::move(b), true); },
         ns::RunLoopMode::Default},
    };
    for (const Waiter& w : waiters) {
        std::atomic<bool> ran{false};
        auto worker = std::async(std::launch::async, [&] {
            w.wait([&] {
                ran = true;
                throw std::runtime_error("from the main thread");
            });
        });
        loop.runUntil([&] { return ran.load(); }, w.runsIn);
        try {
            worker.get();
            ADD_FAILURE() << w.name << ": the exception did not reach the waiter";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "from the main thread") << w.name;
        }
        // On the main thread itself the block runs at once and throws straight through.
        EXPECT_THROW(w.wait([] { throw std::runtime_error("inline"); }), std::runtime_error) << w.name;
    }
}

TEST_F(DispatchTest, OnceRunsItsBlockOnceAcrossThreads)
{
    dispatch::OnceFlag flag;
    std::atomic<int> runs{0};
    auto group = dispatch::Group::create();
    for (int i = 0; i < 8; ++i) {
        dispatch::async(group, dispatch::globalQueue(), [&] { dispatch::once(flag, [&] { ++runs; }); });
    }
    group->wait();
    EXPECT_EQ(runs, 1);
}

// At exit the pool stops before static destruction. A child process plays it out: a static object
// that marks its own end, and a worker that would find it gone.
std::atomic<bool> gExitStarted{false};
std::atomic<bool> gProbeGone{false};
std::atomic<bool> gWorkerBack{false};
constexpr long kLookouts = 20'000'000; // far longer than static destruction takes to reach the probe

struct ExitMarker {
    ~ExitMarker() { gExitStarted = true; }
};

// Made after the pool's guard, so it goes before the guard stops the pool.
void markExitStart()
{
    thread_local ExitMarker marker;
    (void)marker;
}

struct Probe {
    std::function<void()> onDestroy;
    ~Probe()
    {
        gProbeGone = true;
        if (onDestroy) {
            onDestroy();
        }
    }
};

bool seenWithin(const std::atomic<bool>& flag, long lookouts)
{
    for (long i = 0; i < lookouts; ++i) {
        if (flag.load()) {
            return true;
        }
    }
    return flag.load();
}

TEST(DispatchAtExit, StaticsOutliveWorkersThatAreRunningOrBlockedWhenTheProgramEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A block still running when exit starts finishes before any static object goes.
    EXPECT_EXIT(
        {
            static Probe probe;
            auto* started = new std::atomic<bool>(false);
            markExitStart();
            dispatch::async(dispatch::globalQueue(), [started] {
                *started = true;
                while (!gExitStarted) {
                }
                if (seenWithin(gProbeGone, kLookouts)) {
                    std::_Exit(3);
                }
            });
            while (!*started) {
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // A worker blocked in a wait does not hold the exit up, and when static destruction wakes it, it
    // does not come back.
    EXPECT_EXIT(
        {
            auto* wake = new dispatch::Semaphore(0);
            auto* started = new std::atomic<bool>(false);
            static Probe probe;
            probe.onDestroy = [wake] {
                wake->signal();
                seenWithin(gWorkerBack, kLookouts); // time for a worker that wrongly comes back
            };
            dispatch::async(dispatch::globalQueue(), [wake, started] {
                *started = true;
                wake->wait();
                gWorkerBack = true;
                std::_Exit(3);
            });
            while (!*started) {
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
