#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/RunLoopCondition.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/foundation/testing/MainLoopReset.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

class RunLoopTest : public ::testing::Test {
protected:
    ns::testing::ManualClockScope scope;
    ns::RunLoop& loop = ns::RunLoop::main();
    std::vector<std::string> log;

    ns::Selector note(const void* target, const std::string& name)
    {
        return ns::Selector(target, name, [this, name] { log.push_back(name); });
    }
};

TEST_F(RunLoopTest, ZeroDelayPerformRunsOnTheNextTurnInOrder)
{
    int target = 0;
    loop.performSelector(note(&target, "a"));
    loop.performSelector(ns::Selector(&target, "b", [&] {
        log.push_back("b");
        loop.performSelector(note(&target, "c")); // posted during a turn: waits for the next one
    }));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(loop.runMode(ns::RunLoopMode::Default, ns::Clock::current()->now()));
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    loop.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(RunLoopTest, DelayedPerformsFireAtTheirTimeOnTheClock)
{
    int target = 0;
    loop.performSelector(note(&target, "late"), 2s);
    loop.performSelector(note(&target, "early"), 1s);
    loop.runUntilIdle();
    EXPECT_TRUE(log.empty());
    const auto start = scope.clock().now();
    loop.runFor(1500ms);
    EXPECT_EQ(log, (std::vector<std::string>{"early"}));
    EXPECT_EQ(scope.clock().now() - start, 1500ms);
    loop.runFor(500ms);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "late"}));
}

TEST_F(RunLoopTest, OverdueDelayedAndZeroDelaySourcesRunByFireTimeThenScheduling)
{
    int target = 0, other = 0;
    loop.performSelector(note(&target, "due at 1s"), 1s);
    scope.advance(2s); // the clock passes it without the loop running
    loop.performSelector(note(&target, "now"));
    loop.performSelector(note(&other, "tracking"), 0s, ns::RunLoopMode::Tracking);
    loop.performSelector(note(&target, "cancelled"));
    loop.performSelector(note(&target, "now too"));
    loop.performSelector(note(&target, "due at 3s"), 1s);
    loop.cancelPreviousPerformRequests(&target, "cancelled");
    loop.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"due at 1s", "now", "now too"}));
    // Many performs grow the queue while one of another mode waits in front of them.
    for (int i = 0; i < 100; ++i) {
        loop.performSelector(note(&target, std::to_string(i)));
    }
    log.clear();
    loop.runUntilIdle();
    ASSERT_EQ(log.size(), 100u);
    EXPECT_EQ(log.front(), "0");
    EXPECT_EQ(log.back(), "99");
    EXPECT_TRUE(loop.hasPendingSources(ns::RunLoopMode::Tracking));
    log.clear();
    loop.runUntilIdle(ns::RunLoopMode::Tracking);
    EXPECT_EQ(log, (std::vector<std::string>{"tracking"}));
    loop.runFor(1s);
    EXPECT_EQ(log, (std::vector<std::string>{"tracking", "due at 3s"}));
    EXPECT_FALSE(loop.hasPendingSources());
}

TEST_F(RunLoopTest, SourcesRunOnlyInTheirModes)
{
    using M = ns::RunLoopMode;
    struct Case {
        ns::RunLoopModes scheduled;
        M running;
        bool runs;
    };
    const Case cases[] = {
        {M::Default, M::Default, true},
        {M::Default, M::Tracking, false},
        {M::Tracking, M::Default, false},
        {M::Tracking, M::Tracking, true},
        {M::Common, M::Default, true},
        {M::Common, M::Tracking, true},
        {{M::Default, M::Tracking}, M::Tracking, true},
    };
    for (const Case& c : cases) {
        bool ran = false;
        loop.performBlock([&] { ran = true; }, c.scheduled);
        loop.runFor(10ms, c.running);
        EXPECT_EQ(ran, c.runs) << "scheduled " << c.scheduled.bits() << " running "
                               << ns::RunLoopModes::bitsOf(c.running);
        loop.runUntilIdle(M::Common);
        EXPECT_TRUE(ran);
    }
}

TEST_F(RunLoopTest, CurrentModeIsTheRunningMode)
{
    ns::RunLoopMode seen = ns::RunLoopMode::Default;
    loop.performBlock([&] { seen = loop.currentMode(); }, ns::RunLoopMode::Tracking);
    loop.runUntilIdle(ns::RunLoopMode::Tracking);
    EXPECT_EQ(seen, ns::RunLoopMode::Tracking);
    EXPECT_EQ(loop.currentMode(), ns::RunLoopMode::Default);
}

TEST_F(RunLoopTest, CancelByTargetAndBySelectorName)
{
    int one = 0, two = 0;
    loop.performSelector(note(&one, "x"));
    loop.performSelector(note(&one, "y"), 1s);
    loop.performSelector(note(&two, "x"));
    loop.performSelector(note(&two, "y"));
    loop.cancelPreviousPerformRequests(&one);
    loop.cancelPreviousPerformRequests(&two, "x");
    loop.runFor(2s);
    EXPECT_EQ(log, (std::vector<std::string>{"y"}));
}

struct Target {
    int calls = 0;
    void ping() { ++calls; }
};

TEST_F(RunLoopTest, PendingPerformHoldsItsTargetUntilRunOrCancelled)
{
    auto target = std::make_shared<Target>();
    std::weak_ptr<Target> weak = target;
    loop.performSelector(ns::Selector::make(target, "ping", &Target::ping), 1s);
    target.reset();
    EXPECT_FALSE(weak.expired());
    loop.cancelPreviousPerformRequests(weak.lock().get(), "ping");
    EXPECT_TRUE(weak.expired());

    auto gone = std::make_shared<Target>();
    loop.performSelector(ns::Selector::weak(gone, "ping", &Target::ping));
    gone.reset();
    loop.runUntilIdle(); // a weak selector whose target went sends nothing
}

TEST_F(RunLoopTest, MainThreadPerformFromAWorkerRunsInTheDefaultModeOnly)
{
    std::atomic<bool> onMain{false};
    std::thread([&] {
        EXPECT_FALSE(ns::RunLoop::isMainThread());
        ns::RunLoop::performOnMainThread([&] { onMain = ns::RunLoop::isMainThread(); }, false);
    }).join();
    loop.runFor(1s, ns::RunLoopMode::Tracking);
    EXPECT_FALSE(onMain);
    loop.runUntilIdle(ns::RunLoopMode::Default);
    EXPECT_TRUE(onMain);
}

TEST_F(RunLoopTest, WaitingMainThreadPerformBlocksTheWorkerUntilDone)
{
    int value = 0;
    auto worker = std::async(std::launch::async, [&] {
        ns::RunLoop::performOnMainThread([&] { value = 42; }, true);
        return value; // written on the main thread before the wait ended
    });
    loop.runUntil([&] { return value == 42; });
    EXPECT_EQ(worker.get(), 42);

    bool inline_ = false;
    ns::RunLoop::performOnMainThread([&] { inline_ = true; }, true); // on the main thread: at once
    EXPECT_TRUE(inline_);
}

TEST_F(RunLoopTest, AChangeFromAWorkerWakesTheWaitingLoopWithNothingPosted)
{
    ns::RunLoopCondition<int> state(0);
    std::promise<void> seen;
    bool wokenByTheChange = false;
    std::thread worker([&] {
        // Changed only once the loop waits on the clock nobody moves, so only the change's wake-up can end it.
        EXPECT_TRUE(scope.clock().waitForWaiterDueWithin(ns::Clock::Duration::max(), 20s));
        state.set(1);
        // 20 s is a liveness bound, far above the moment it takes; past it the worker wakes the loop itself, so
        // that a missing wake-up fails here rather than at the loop's own bound.
        wokenByTheChange = seen.get_future().wait_for(20s) == std::future_status::ready;
        if (!wokenByTheChange)
            loop.wakeUp();
    });
    EXPECT_TRUE(state.waitUntil([](int value) { return value == 1; }, 60s));
    seen.set_value();
    worker.join();
    EXPECT_TRUE(wokenByTheChange);
    EXPECT_FALSE(loop.hasPendingSources());
}

// A change another thread makes without waking the loop is seen only once the bound's alarm ends the wait: without
// the bound the wait would have gone on, so it fails there and the log says why, where a look at that moment
// would have passed it after the whole bound.
TEST_F(RunLoopTest, AChangeThatWakesNothingFailsAtTheBoundAndSaysSo)
{
    std::vector<std::string> lines;
    ns::LogCapture capture([&](ns::LogLevel, std::string_view line) { lines.emplace_back(line); },
                           ns::LogLevel::Warning);
    std::atomic<bool> changed{false};
    // The change must come inside the bound: a loaded machine can hold the worker past a short one, and then the
    // wait fails with nothing to say (and the next wait may end early, at a wake-up left over from it), so the bound
    // doubles until the change came in time (liveness bounds, each far above the moment the change takes).
    auto bound = 300ms;
    bool held = true;
    for (int attempt = 0;; ++attempt, bound *= 2) {
        lines.clear();
        changed = false;
        std::thread worker([&] {
            // Once the loop waits on the clock nobody moves, so only the bound can end that wait.
            EXPECT_TRUE(scope.clock().waitForWaiterDueWithin(ns::Clock::Duration::max(), 20s));
            changed = true;
        });
        held = loop.runUntil([&] { return changed.load(); }, bound);
        worker.join();
        EXPECT_TRUE(changed);
        if (!lines.empty() || attempt == 5)
            break;
    }
    EXPECT_FALSE(held);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("held only when its bound of " + std::to_string(bound.count()) + " ms ran out"),
              std::string::npos)
        << lines[0];

    // The same change followed by a wake-up passes at once, and says nothing.
    lines.clear();
    changed = false;
    std::thread waking([&] {
        EXPECT_TRUE(scope.clock().waitForWaiterDueWithin(ns::Clock::Duration::max(), 20s));
        changed = true;
        loop.wakeUp();
    });
    EXPECT_TRUE(loop.runUntil([&] { return changed.load(); }, 60s));
    waking.join();
    EXPECT_TRUE(lines.empty());
}

TEST_F(RunLoopTest, ABoundedWaitFailsAtItsBoundWhateverIsPending)
{
    // The manual clock never moves here: the bound is real time, so none of these waits hangs.
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"nothing pending", [] {}},
        {"a perform due after the bound", [&] { loop.performBlock([] {}, ns::RunLoopMode::Default, 1h); }},
        {"a perform only in another mode", [&] { loop.performBlock([] {}, ns::RunLoopMode::Tracking); }},
    };
    for (const auto& [name, arrange] : cases) {
        ns::testing::MainLoopReset::reset();
        arrange();
        int looks = 0;
        EXPECT_FALSE(loop.runUntil([&] { return ++looks < 0; }, 20ms)) << name;
        EXPECT_GE(looks, 1) << name;
    }
    // A predicate that holds from the start is not waited on at all.
    EXPECT_TRUE(loop.runUntil([] { return true; }, 0s));
}

TEST_F(RunLoopTest, AWaitingPerformWhoseBlockIsDroppedUnrunFailsItsWaiter)
{
    struct Outcome {
        std::promise<std::string> promise;
        std::future<std::string> future = promise.get_future();
    };
    auto outcome = std::make_shared<Outcome>();
    std::thread worker([outcome] {
        try {
            ns::RunLoop::performOnMainThread([] { ADD_FAILURE() << "a dropped block ran"; }, true);
            outcome->promise.set_value("returned");
        } catch (const std::exception& e) {
            outcome->promise.set_value(e.what());
        }
    });
    // Tracking turns run nothing of the default mode; each returns when something was posted.
    while (!loop.hasPendingSources(ns::RunLoopMode::Default))
        loop.runMode(ns::RunLoopMode::Tracking, ns::Clock::distantFuture());
    ns::testing::MainLoopReset::reset();
    // Real time only bounds the failure: a waiter that still blocks is left behind.
    if (outcome->future.wait_for(20s) != std::future_status::ready) {
        worker.detach();
        FAIL() << "the waiter still blocks after its block was dropped";
    }
    worker.join();
    EXPECT_EQ(outcome->future.get(), "RunLoop::performOnMainThread(): the main loop dropped the block before it ran");
}

TEST_F(RunLoopTest, RunUntilStopped)
{
    int turns = 0;
    loop.performBlock([&] { ++turns; });
    loop.performBlock([&] { loop.stop(); }, ns::RunLoopMode::Default, 5s);
    std::thread([&] { ns::RunLoop::performOnMainThread([&] { ++turns; }, false); }).join();
    // run() waits on the manual clock; a worker advancing it lets the stop fire.
    auto advancer = std::async(std::launch::async, [&] { scope.advance(5s); });
    loop.run();
    advancer.get();
    EXPECT_EQ(turns, 2);
}

TEST_F(RunLoopTest, ScopeDropsSourcesLeftByAnEarlierTest)
{
    loop.performBlock([] { FAIL() << "should have been dropped"; });
    // A main-queue operation whose turn is queued on the loop: it goes with the turn, and does not keep the
    // queue's one place from the next test's operations.
    ns::OperationQueue::mainQueue()->addOperationWithBlock([] { FAIL() << "should have been dropped"; });
    ns::testing::MainLoopReset::reset();
    EXPECT_FALSE(loop.hasPendingSources(ns::RunLoopMode::Common));
    EXPECT_EQ(ns::OperationQueue::mainQueue()->operationCount(), 0);
    bool ran = false;
    ns::OperationQueue::mainQueue()->addOperationWithBlock([&] { ran = true; });
    loop.runUntilIdle();
    EXPECT_TRUE(ran) << "the next operation waits behind the dropped one";
}

} // namespace

namespace {

struct Responder {
    std::vector<std::string> results;
    void result(const std::string& value) { results.push_back(value); }
};

TEST_F(RunLoopTest, SelectorWithAnArgumentIsBoundForAPerformAndCancelledByTarget)
{
    auto responder = std::make_shared<Responder>();
    auto selector = ns::SelectorWith<const std::string&>::weak(responder, "result:", &Responder::result);
    selector("now");
    loop.performSelector(selector.bind("later"));
    loop.performSelector(selector.bind("cancelled"), std::chrono::seconds(1));
    loop.cancelPreviousPerformRequests(responder.get(), "result:");
    loop.performSelector(selector.bind("again"));
    loop.runFor(std::chrono::seconds(2));
    EXPECT_EQ(responder->results, (std::vector<std::string>{"now", "again"}));
    responder.reset();
    selector("gone"); // a weak target that went: nothing is sent
}

} // namespace

namespace {

TEST_F(RunLoopTest, OnlyValidRepeatingTimersOfTheModeAreListed)
{
    auto repeating = ns::Timer::create(2s, true, [](ns::Timer&) {});
    auto tracking = ns::Timer::create(1s, true, [](ns::Timer&) {});
    auto once = ns::Timer::create(1s, false, [](ns::Timer&) {});
    loop.addTimer(repeating);
    loop.addTimer(tracking, ns::RunLoopMode::Tracking);
    loop.addTimer(once);
    loop.performBlock([] {}, ns::RunLoopMode::Default, 1s);
    using Intervals = std::vector<ns::Clock::Duration>;
    EXPECT_EQ(loop.repeatingTimerIntervals(), Intervals{2s});
    EXPECT_EQ(loop.repeatingTimerIntervals(ns::RunLoopMode::Common), (Intervals{1s, 2s}));
    loop.runFor(2500ms); // a repeating timer that fired is scheduled again
    EXPECT_EQ(loop.repeatingTimerIntervals(ns::RunLoopMode::Common), (Intervals{1s, 2s}));
    repeating->invalidate();
    tracking->invalidate();
    EXPECT_EQ(loop.repeatingTimerIntervals(ns::RunLoopMode::Common), Intervals{});
}

TEST_F(RunLoopTest, EachThreadHasItsOwnLoop)
{
    std::thread([&] {
        ns::RunLoop& own = ns::RunLoop::current();
        EXPECT_NE(&own, &ns::RunLoop::main());
        std::thread::id ranOn;
        own.performBlock([&] { ranOn = std::this_thread::get_id(); });
        own.runUntilIdle();
        EXPECT_EQ(ranOn, std::this_thread::get_id());
    }).join();
    EXPECT_EQ(&ns::RunLoop::current(), &ns::RunLoop::main());
    EXPECT_FALSE(loop.hasPendingSources(ns::RunLoopMode::Common));
}

} // namespace

namespace {

TEST_F(RunLoopTest, ARepeatingTimerThatThrowsIsLoggedAndKeepsItsSchedule)
{
    int errors = 0;
    ns::LogCapture capture([&](ns::LogLevel level, std::string_view text) {
        if (level == ns::LogLevel::Error && text.find("timer broke") != std::string_view::npos)
            ++errors;
    });
    int fired = 0;
    auto timer = ns::Timer::create(1s, true, [&](ns::Timer&) {
        ++fired;
        throw std::runtime_error("timer broke");
    });
    loop.addTimer(timer);
    EXPECT_NO_THROW(loop.runFor(3500ms));
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(errors, 3);
    timer->invalidate();
}

} // namespace
