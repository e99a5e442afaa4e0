/*
 * Drives model tasks and their queue by turning the main run loop by hand and comparing a shared
 * log with the expected steps. Small task classes stand for the ways a task can proceed: step by
 * step on the main loop, through an operation on another thread, or not at all until someone
 * finishes it. The tests cover order, run loop modes, cancelling, suspending and draining. A
 * scheduled step needs a later turn of the loop, so nothing is logged until the test runs the loop
 * or asks the queue or task to complete inline.
 */
#include "kit/TWKModelTask.h"
#include "kit/TWKModelTaskQueue.h"
#include "kit/TWKModelTaskStep.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/runloop/Operation.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// start -> second -> finish, logging each step.
class TwoStepTask : public TWKModelTask {
public:
    // The log is kept by reference, so it must outlive the task; the tests pass the fixture's log.
    TwoStepTask(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void start() override
    {
        // Notes a cancelled state but goes on to the next step all the same, which lets the
        // suspend test see that cancelled tasks still run to their end.
        log_.push_back(name_ + ".start" + (isCancelled() ? " cancelled" : ""));
        performStep(selector(&TwoStepTask::second, "second"));
    }
    void second()
    {
        log_.push_back(name_ + ".second");
        performStep(finishSelector());
    }

private:
    std::string name_;
    Log& log_;
};

// start -> (operation) -> after -> finish.
class ThreadTask : public TWKModelTask {
public:
    // The gate decides when the work may end: until the test fulfils the promise behind it, the
    // operation stays blocked in its wait.
    ThreadTask(Log& log, std::shared_future<void> gate) : log_(log), gate_(std::move(gate)) {}
    void start() override
    {
        op_ = invocationOperation(&ThreadTask::work, "work");
        // Passing the operation along makes the next step depend on it: "after" is performed once
        // the operation is done with, not on the next turn.
        performStep(selector(&ThreadTask::after, "after"), op_);
    }
    void work()
    {
        gate_.wait();
        worked_ = true;
    }
    void after()
    {
        op_.reset(); // the operation's call holds this task: keeping it would keep both alive
        log_.push_back(std::string("after") + (worked_ ? " worked" : " skipped") + (isCancelled() ? " cancelled" : ""));
        performStep(finishSelector());
    }
    // Open to the tests, which wait on the operation and check that it was cancelled. It is set by
    // start and null again once "after" has run.
    std::shared_ptr<ns::Operation> op_;

private:
    Log& log_;
    std::shared_future<void> gate_;
    // Written on the operation's thread and read on the main thread, hence atomic. It stays false
    // when the operation is cancelled before its work begins, and the log then says "skipped".
    std::atomic<bool> worked_{false};
};

// Waits for an outside callback without naming a step.
class StalledTask : public TWKModelTask {
public:
    void start() override {}
};

// One turn of the main loop with what is due now.
bool oneTurn(ns::RunLoopMode mode = ns::RunLoopMode::Default)
{
    // The limit is the current clock's present time, so the call handles what is already due and
    // does not wait for later work. The result tells whether the loop had something to run.
    return ns::RunLoop::main().runMode(mode, ns::Clock::current()->now());
}

void waitForMainThreadPerform()
{
    // The operation's thread posts the hand-over right after it finishes; wait for the post itself.
    for (int i = 0; i < 10'000'000 && !ns::RunLoop::main().hasPendingSources(ns::RunLoopMode::Default); ++i) {
        // Gives way to the operation's thread between checks. The loop's upper bound makes a
        // missing post end in a failed expectation instead of a hang.
        std::this_thread::yield();
    }
}

class ModelTaskTest : public ::testing::Test {
protected:
    // Declared first, so the manual clock is in place before the queue is created and goes away
    // only after the queue is destroyed.
    ns::testing::ManualClockScope clock_;
    std::shared_ptr<TWKModelTaskQueue> queue_ = TWKModelTaskQueue::create();
    Log log_;
};

} // namespace

TEST_F(ModelTaskTest, TasksRunInOrderOneTurnPerStep)
{
    std::vector<std::int64_t> counts;
    int marker = 0;
    // The address of the local marker serves as the observer's identity, and the same address must
    // be given again to remove it. The callback captures locals by reference, so it has to be
    // removed before the test returns.
    queue_->addObserver(&marker, "unfinishedCount",
                        [&](const std::string&, ns::Object&) { counts.push_back(queue_->unfinishedCount()); });

    queue_->scheduleTask(nullptr);
    EXPECT_TRUE(counts.empty()) << "a nil task changes nothing";

    auto a = std::make_shared<TwoStepTask>("a", log_);
    auto b = std::make_shared<TwoStepTask>("b", log_);
    queue_->scheduleTask(a);
    queue_->scheduleTask(b);
    EXPECT_TRUE(log_.empty()) << "the first step runs on a later turn";
    EXPECT_EQ(queue_->unfinishedCount(), 2);

    const Log expected{"a.start", "a.second", "b.start", "b.second"};
    // Each step boundary costs one turn: a.start, a.second, finish(a)+b's start is scheduled...
    for (std::size_t step = 0; step < 8 && log_.size() < expected.size(); ++step) {
        const std::size_t before = log_.size();
        ASSERT_TRUE(oneTurn());
        // Zero new entries are allowed for a turn that only finishes a task; two would mean that
        // steps had been run together.
        EXPECT_LE(log_.size(), before + 1) << "at most one step per turn";
    }
    // The loop above stops as soon as b.second is logged, while b's finish is still pending; this
    // lets it happen.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(log_, expected);
    EXPECT_TRUE(a->isFinished());
    EXPECT_TRUE(b->isFinished());
    EXPECT_EQ(queue_->unfinishedCount(), 0);
    // Scheduling a and b gives 1 and 2, finishing them gives 1 and 0. The null task left no entry.
    EXPECT_EQ(counts, (std::vector<std::int64_t>{1, 2, 1, 0}));
    queue_->removeObserver(&marker, "unfinishedCount");
}

TEST_F(ModelTaskTest, ThreadStepAdvancesOnlyInDefaultMode)
{
    std::promise<void> open;
    auto task = std::make_shared<ThreadTask>(log_, open.get_future().share());
    queue_->scheduleTask(task);
    ns::RunLoop::main().runUntilIdle(); // start: the operation is now on the shared queue
    ASSERT_TRUE(task->op_);
    open.set_value();
    // Waits for the work itself first, then for its hand-over to the main loop. Without both, the
    // empty log checked below could just mean that the operation was still running.
    task->op_->waitUntilFinished();
    waitForMainThreadPerform();

    // A whole second in tracking mode gives the pending hand-over every chance to run, yet it must
    // stay queued until the loop runs in default mode.
    ns::RunLoop::main().runFor(std::chrono::seconds(1), ns::RunLoopMode::Tracking);
    EXPECT_TRUE(log_.empty()) << "no step advances while the loop tracks";

    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(log_, Log{"after worked"});
    EXPECT_TRUE(task->isFinished());
}

TEST_F(ModelTaskTest, CancelDuringThreadStepStillRunsTheNextSelector)
{
    std::promise<void> open;
    // The gate is opened in advance because runToCompletion blocks this thread, and nobody else
    // could open it. This first task is never put in a queue, so its queue stays null.
    open.set_value();
    auto task = std::make_shared<ThreadTask>(log_, open.get_future().share());
    task->runToCompletion();
    EXPECT_EQ(log_, Log{"after worked"});
    EXPECT_TRUE(task->isFinished());
    EXPECT_EQ(task->queue(), nullptr);

    log_.clear();
    std::promise<void> never;
    auto cancelled = std::make_shared<ThreadTask>(log_, never.get_future().share());
    queue_->scheduleTask(cancelled);
    ns::RunLoop::main().runUntilIdle();
    // The operation has not started its work yet only if the queue is slow; cancel before releasing.
    cancelled->cancel();
    EXPECT_TRUE(cancelled->op_->isCancelled());
    // Must come before the wait below: if the work has already begun, cancelling does not wake it
    // from the gate.
    never.set_value();
    queue_->waitUntilAllTasksAreFinished();
    ASSERT_EQ(log_.size(), 1u);
    // Whether the work had begun before the cancel depends on thread timing, so the entry may read
    // "after worked cancelled" or "after skipped cancelled". Only the part common to both is
    // checked.
    EXPECT_NE(log_[0].find("cancelled"), std::string::npos) << log_[0];
    EXPECT_TRUE(cancelled->isFinished());
}

TEST_F(ModelTaskTest, SuspendRunsEveryTaskInlineAndCancelsOnlyTheCancellable)
{
    std::vector<std::int64_t> counts;
    int marker = 0;
    queue_->addObserver(&marker, "unfinishedCount",
                        [&](const std::string&, ns::Object&) { counts.push_back(queue_->unfinishedCount()); });
    auto first = std::make_shared<TwoStepTask>("1", log_);
    // Opts the first task out of cancelling, so it is completed as normal while the other two are
    // cancelled and completed.
    first->setCancelOnSuspend(false);
    auto second = std::make_shared<TwoStepTask>("2", log_);
    auto third = std::make_shared<TwoStepTask>("3", log_);
    for (auto& t : {first, second, third}) {
        queue_->scheduleTask(t);
    }
    queue_->prepareAllTasksForSuspend();

    EXPECT_EQ(log_, (Log{"1.start", "1.second", "2.start cancelled", "2.second", "3.start cancelled", "3.second"}));
    EXPECT_FALSE(first->isCancelled());
    EXPECT_TRUE(second->isCancelled());
    EXPECT_TRUE(third->isCancelled());
    for (auto& t : {first, second, third}) {
        EXPECT_TRUE(t->isFinished());
    }
    EXPECT_EQ(queue_->unfinishedCount(), 0);
    // Three tasks scheduled one after another count up to 3, then each one finished inside the
    // suspend call counts down by one.
    EXPECT_EQ(counts, (std::vector<std::int64_t>{1, 2, 3, 2, 1, 0}));

    // The delayed performs of the inline-run steps were cancelled: nothing runs twice.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(log_.size(), 6u);
    queue_->removeObserver(&marker, "unfinishedCount");
}

TEST_F(ModelTaskTest, ExecuteOfAScheduledStepRunsItOnce)
{
    int runs = 0;
    auto task = std::make_shared<TwoStepTask>("t", log_);
    // The selector runs a counting lambda instead of a method of the task, so a second delivery
    // would show as a count of 2.
    auto step = TWKSimpleModelTaskStep::simpleModelTaskStep(task, ns::Selector(task.get(), "count", [&] { ++runs; }));
    step->schedule();
    EXPECT_EQ(step->state(), TWKSimpleModelTaskStep::kScheduled);
    step->execute();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(step->state(), TWKSimpleModelTaskStep::kInvoked);
    // Scheduling left a delayed call behind; running the loop shows that it does nothing once the
    // step has been invoked directly.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(runs, 1);

    // A step whose task has gone sends nothing.
    auto orphan = TWKSimpleModelTaskStep::simpleModelTaskStep(std::make_shared<TwoStepTask>("o", log_),
                                                              ns::Selector(nullptr, "count", [&] { ++runs; }));
    orphan->execute();
    EXPECT_EQ(runs, 1);
}

TEST_F(ModelTaskTest, DrainingStopsAtATaskThatWaitsOnSomethingElse)
{
    auto stalled = std::make_shared<StalledTask>();
    auto after = std::make_shared<TwoStepTask>("after", log_);
    queue_->scheduleTask(stalled);
    queue_->scheduleTask(after);
    queue_->waitUntilAllTasksAreFinished(); // must return rather than spin
    // The stalled task still holds the head of the queue, so the one behind it has not started and
    // both count as unfinished.
    EXPECT_EQ(queue_->unfinishedCount(), 2);
    EXPECT_FALSE(stalled->isFinished());

    // When its callback comes and it finishes, the queue goes on.
    stalled->finish();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(log_, (Log{"after.start", "after.second"}));
    EXPECT_EQ(queue_->unfinishedCount(), 0);

    // Finishing a task that is not in the list changes nothing.
    auto stray = std::make_shared<StalledTask>();
    queue_->notifyTaskFinished(stray);
    // The count stays at 0 and does not go below it.
    EXPECT_EQ(queue_->unfinishedCount(), 0);
}
