/*
 * Runs a callback on a worker, then has a worker post one to the main run loop; a promise in each
 * reports which thread ran it.
 */
#include "engine/base/jobs/Thread.h"

#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <gtest/gtest.h>

#include <future>

namespace {

struct Call {
    std::promise<bool> onMainThread;
    static void record(void* self) { static_cast<Call*>(self)->onMainThread.set_value(ns::RunLoop::isMainThread()); }
};

TEST(ThreadTest, RunsOnAWorkerAndComesBackToTheMainThread)
{
    ns::testing::ManualClockScope scope;

    Call worker;
    base::Thread().run(&Call::record, &worker);
    EXPECT_FALSE(worker.onMainThread.get_future().get());

    // Asked from a worker, the call waits for the main run loop.
    Call main;
    base::Thread().run([](void* call) { base::Thread::invoke_async_main_thread(&Call::record, call); }, &main);
    std::future<bool> result = main.onMainThread.get_future();
    // The zero wait only polls, so the main run loop stays free to run the posted call; blocking
    // in get() here would leave it unserved.
    ns::RunLoop::main().runUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                 ns::RunLoopMode::Default);
    EXPECT_TRUE(result.get());
}

} // namespace
