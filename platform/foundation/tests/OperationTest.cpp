/*
 * Puts operations on queues and checks what runs, in which order, on which thread, and what
 * observers are told. Several tests suspend the queue, set everything up, then resume and wait, so
 * the outcome does not hang on how fast a worker thread starts. Blocks and observer callbacks may
 * run on a queue's thread and write into the test's locals; the test reads these after a wait on
 * the operation or the queue. Observers are registered under the address of a local int, which
 * serves as identity and nothing more.
 */
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/runloop/Operation.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each test gets a fresh fixture, so no queue or log is carried over. Members are destroyed in
// reverse order: the log and its mutex first, then this reference to the queue, and the clock
// scope last. A test therefore waits for its work before it returns, since a block still running
// would call note() on members that are gone.
class OperationTest : public ::testing::Test {
protected:
    ns::testing::ManualClockScope scope;
    std::shared_ptr<ns::OperationQueue> queue = ns::OperationQueue::create();
    std::mutex logMutex;
    std::vector<std::string> log;

    // Called from inside operations, so on whichever thread runs them; the lock keeps two blocks
    // from growing the vector at once. Tests read the log without the lock, after they have waited
    // for the work.
    void note(const std::string& s)
    {
        std::lock_guard lock(logMutex);
        log.push_back(s);
    }
};

TEST_F(OperationTest, FinishIsAnnouncedOnTheFinishingThreadAfterTheWork)
{
    std::thread::id workThread, noticeThread;
    std::vector<std::string> notices;
    auto op = ns::BlockOperation::create([&] {
        workThread = std::this_thread::get_id();
        note("work");
    });
    int observer = 0;
    for (const char* key : {"isExecuting", "isFinished"}) {
        op->addObserver(&observer, key, [&](const std::string& keyPath, ns::Object& object) {
            auto& o = static_cast<ns::Operation&>(object);
            noticeThread = std::this_thread::get_id();
            // The flag is read from the object during the notice, not passed in with it, so "=1"
            // shows that the state had already changed when the observer was told.
            notices.push_back(
                keyPath + (keyPath == "isFinished" ? (o.isFinished() ? "=1" : "=0") : (o.isExecuting() ? "=1" : "=0")));
        });
    }
    queue->addOperation(op);
    op->waitUntilFinished();
    EXPECT_TRUE(op->isFinished());
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_EQ(noticeThread, workThread);
    // One run gives three notices: executing goes on, executing goes off, then finished comes on.
    // An observer told of the finish thus never sees the operation still executing.
    EXPECT_EQ(notices, (std::vector<std::string>{"isExecuting=1", "isExecuting=0", "isFinished=1"}));
}

TEST_F(OperationTest, CancelledOperationSkipsItsWorkButStillFinishes)
{
    // Suspended before the add, or a worker could start the block before cancel() is reached.
    queue->setSuspended(true);
    bool ran = false;
    std::atomic<bool> finishedNotice{false};
    std::thread::id noticeThread;
    // A promise, because the completion block may run later than the waits below return; get()
    // then blocks until it has run. It also accepts one value only, so a second run of the block
    // would throw.
    std::promise<std::thread::id> completionThread;
    auto op = ns::BlockOperation::create([&] { ran = true; });
    int observer = 0;
    op->addObserver(&observer, "isFinished", [&](const std::string&, ns::Object&) {
        noticeThread = std::this_thread::get_id();
        finishedNotice = true;
    });
    op->setCompletionBlock([&] { completionThread.set_value(std::this_thread::get_id()); });
    queue->addOperation(op);
    op->cancel();
    EXPECT_TRUE(op->isCancelled());
    queue->setSuspended(false);
    op->waitUntilFinished();
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(finishedNotice);
    // The finish notice and the completion block share one thread, even for an operation whose
    // work was skipped.
    EXPECT_EQ(noticeThread, completionThread.get_future().get());
    EXPECT_EQ(queue->operationCount(), 0);
}

// Target for the selector test. The counter is atomic because work() runs on the queue's thread
// while the test reads it from its own.
struct Worker {
    std::atomic<int> calls{0};
    void work() { ++calls; }
};

TEST_F(OperationTest, InvocationOperationSendsTheSelectorToItsTarget)
{
    auto worker = std::make_shared<Worker>();
    auto op = ns::InvocationOperation::create(ns::Selector::make(worker, "work", &Worker::work));
    EXPECT_EQ(op->selector().target(), worker.get());
    queue->addOperation(op);
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(worker->calls, 1);
}

TEST_F(OperationTest, OperationCountIsObservableAndFollowsEveryChange)
{
    std::mutex m;
    std::condition_variable changed;
    std::vector<long> counts;
    int observer = 0;
    queue->addObserver(&observer, "operationCount", [&](const std::string&, ns::Object& object) {
        std::lock_guard lock(m);
        // The notice carries no number, so the count is asked of the queue inside the callback. A
        // second change before that read would record one value twice and skip another.
        counts.push_back(static_cast<ns::OperationQueue&>(object).operationCount());
        changed.notify_all();
    });
    queue->setMaxConcurrentOperationCount(1); // one finish at a time, so each notice sees its own count
    // With nothing able to start, the three adds give exactly 1, 2, 3; the finishes after the
    // resume give 2, 1, 0. That makes the six notices waited for below.
    queue->setSuspended(true);
    for (int i = 0; i < 3; ++i) {
        queue->addOperationWithBlock([] {});
    }
    EXPECT_EQ(queue->operationCount(), 3);
    queue->setSuspended(false);
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(queue->operationCount(), 0);
    std::unique_lock lock(m);
    changed.wait(lock, [&] { return counts.size() >= 6; }); // the last notice follows the wait
    EXPECT_EQ(counts, (std::vector<long>{1, 2, 3, 2, 1, 0}));
}

TEST_F(OperationTest, DefaultQueueHasNoConcurrencyLimit)
{
    EXPECT_EQ(queue->maxConcurrentOperationCount(), ns::OperationQueue::kDefaultMaxConcurrentOperationCount);
    // With a limit of 8, say, eight blocks would sit in the latch while the other sixteen could
    // never start, so a limited queue shows up as a hang and not as a failed expectation.
    constexpr int kOps = 24;
    std::latch allRunning(kOps); // each waits for all: only an unlimited queue gets through
    for (int i = 0; i < kOps; ++i) {
        queue->addOperationWithBlock([&] { allRunning.arrive_and_wait(); });
    }
    queue->waitUntilAllOperationsAreFinished();
}

TEST_F(OperationTest, MaxConcurrencyOneRunsReadyOperationsByPriorityThenInOrder)
{
    queue->setMaxConcurrentOperationCount(1);
    // All four must be queued before the first is chosen; otherwise "low", added first, could
    // start at once on an idle queue.
    queue->setSuspended(true);
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    struct Spec {
        const char* name;
        ns::OperationQueuePriority priority;
    };
    const Spec specs[] = {{"low", ns::OperationQueuePriority::Low},
                          {"normal1", ns::OperationQueuePriority::Normal},
                          {"high", ns::OperationQueuePriority::VeryHigh},
                          {"normal2", ns::OperationQueuePriority::Normal}};
    for (const Spec& s : specs) {
        // The name is copied into the block when it is created, so the block does not depend on
        // the loop's variable when it runs later.
        auto op = ns::BlockOperation::create([&, name = std::string(s.name)] {
            // The counter is raised on entry and lowered on exit, so a block that finds it above 1
            // has caught another one still running.
            if (++running > 1) {
                overlapped = true;
            }
            note(name);
            --running;
        });
        op->setQueuePriority(s.priority);
        queue->addOperation(op);
    }
    queue->setSuspended(false);
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(overlapped);
    // VeryHigh goes first though it was added third, the two Normal ones keep the order they were
    // added in, and Low goes last though it was added first.
    EXPECT_EQ(log, (std::vector<std::string>{"high", "normal1", "normal2", "low"}));
}

TEST_F(OperationTest, SuspendedQueueStartsNothingUntilResumed)
{
    queue->setSuspended(true);
    std::atomic<int> ran{0};
    std::vector<std::shared_ptr<ns::Operation>> ops;
    for (int i = 0; i < 4; ++i) {
        ops.push_back(ns::BlockOperation::create([&] { ++ran; }));
    }
    // The call has to return while the queue is suspended, because the cancel and the resume come
    // after it.
    queue->addOperations(ops, false);
    EXPECT_TRUE(queue->isSuspended());
    ops[0]->cancel(); // the others must still be waiting, so they run only after the resume
    queue->setSuspended(false);
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran, 3);
}

TEST_F(OperationTest, DependenciesAcrossQueuesHoldBackTheDependent)
{
    auto other = ns::OperationQueue::create();
    other->setSuspended(true);
    auto first = ns::BlockOperation::create([&] { note("first"); });
    auto second = ns::BlockOperation::create([&] { note("second"); });
    second->addDependency(first);
    EXPECT_FALSE(second->isReady());
    // The dependent is added first, to a queue that is running, so only the dependency holds it
    // back. Its own queue still counts it as 1 while it waits.
    queue->addOperation(second);
    other->addOperation(first);
    EXPECT_EQ(queue->operationCount(), 1);
    other->setSuspended(false);
    // Waiting for the second is enough: it cannot start until the first has finished, so both log
    // entries are there.
    second->waitUntilFinished();
    EXPECT_TRUE(first->isFinished());
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

TEST_F(OperationTest, MisuseIsRefused)
{
    auto op = ns::BlockOperation::create([] {});
    queue->addOperation(op);
    // Refused whether or not the first run is already over. The queue below refuses it too, though
    // it never held it: an operation is good for one queue and one run.
    EXPECT_THROW(queue->addOperation(op), std::invalid_argument);
    op->waitUntilFinished();
    EXPECT_THROW(op->start(), std::logic_error);
    EXPECT_THROW(ns::OperationQueue::create()->addOperation(op), std::invalid_argument);

    auto blocked = ns::BlockOperation::create([] {});
    // Nothing ever starts this dependency, so the operation stays unready and start() must refuse
    // it instead of waiting.
    blocked->addDependency(ns::BlockOperation::create([] {}));
    EXPECT_THROW(blocked->start(), std::logic_error);
}

TEST_F(OperationTest, FinishNoticeHandsOverToTheMainThreadInTheDefaultModeOnly)
{
    // The road of a background step: its observer leaves and asks the main thread to go on.
    auto op = ns::BlockOperation::create([] {});
    bool advanced = false;
    int observer = 0;
    op->addObserver(&observer, "isFinished", [&](const std::string&, ns::Object& o) {
        o.removeObserver(&observer, "isFinished");
        // The block is posted without waiting for it. The main thread is heading into
        // waitUntilFinished() below and turns no loop there, so waiting here would leave each side
        // waiting for the other.
        ns::RunLoop::performOnMainThread([&] { advanced = true; }, false);
    });
    queue->addOperation(op);
    op->waitUntilFinished(); // returns after the notice, so the hand-over is already posted
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Tracking);
    EXPECT_FALSE(advanced);
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    EXPECT_TRUE(advanced);
}

TEST_F(OperationTest, StartByHandRunsOnTheCallingThread)
{
    std::thread::id ranOn;
    auto op = ns::BlockOperation::create([&] { ranOn = std::this_thread::get_id(); });
    // No queue and no wait: start() returns after the work is done, so the result can be checked
    // on the next line.
    op->start();
    EXPECT_TRUE(op->isFinished());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(OperationTest, AThrowFromMainIsLoggedAndTheOperationStillFinishes)
{
    std::vector<std::string> lines;
    std::mutex linesMutex;
    // Declared after the vector and mutex it writes to, so it is destroyed before them. Lines come
    // from this thread and from the queue's, hence the lock; the prefix test keeps unrelated log
    // lines out of the exact comparison.
    ns::LogCapture capture([&](ns::LogLevel level, std::string_view line) {
        std::lock_guard lock(linesMutex);
        if (line.starts_with("The operation"))
            lines.push_back(std::string(ns::logLevelName(level)) + " " + std::string(line));
    });

    auto byHand = ns::BlockOperation::create([] { throw std::runtime_error("out of paper"); });
    byHand->setName("print");
    EXPECT_NO_THROW(byHand->start());
    EXPECT_TRUE(byHand->isFinished());
    EXPECT_FALSE(byHand->isExecuting());

    // On a serial queue the operation behind it runs, and a dependent on another queue starts.
    queue->setMaxConcurrentOperationCount(1);
    // An int is not a std::exception and has no what(), so this takes the other branch of the
    // logging and gives the second message expected below.
    auto throwing = ns::BlockOperation::create([] { throw 7; });
    throwing->setName("odd");
    bool ranBehind = false;
    auto behind = ns::BlockOperation::create([&] { ranBehind = true; });
    auto other = ns::OperationQueue::create();
    auto dependent = ns::BlockOperation::create([] {});
    dependent->addDependency(throwing);
    other->addOperation(dependent);
    queue->addOperations({throwing, behind}, false);
    ns::testing::wakeMainWhenFinished(*other, behind);
    // ASSERT, not EXPECT: if the serial queue is stuck, the test leaves here.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return behind->isFinished(); })) << "the queue stays blocked";
    dependent->waitUntilFinished();
    EXPECT_TRUE(throwing->isFinished());
    EXPECT_TRUE(ranBehind);

    std::lock_guard lock(linesMutex);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "error The operation \"print\" threw from main(): out of paper",
                         "error The operation \"odd\" threw a non-standard exception from main()",
                     }));
}

TEST_F(OperationTest, ABlockOperationLetsGoOfItsBlocksBeforeItsFinishIsAnnounced)
{
    // What a block captures goes with the work, not with the last holder of the operation: a waiter that
    // drops its own reference after the finish is then the last one.
    for (bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "run");
        auto captured = std::make_shared<int>(0);
        std::weak_ptr<int> watch = captured;
        auto op = ns::BlockOperation::create([captured] {});
        // The block now holds the only strong reference, so the weak one expires exactly when the
        // block is destroyed. The test keeps the operation itself alive throughout, so its
        // destruction cannot be what frees the value.
        captured.reset();
        // Cancelled before it is queued, so the block is never run and must be let go of all the
        // same.
        if (cancelled)
            op->cancel();
        bool goneAtFinish = false;
        int observer = 0;
        op->addObserver(&observer, "isFinished",
                        [&](const std::string&, ns::Object&) { goneAtFinish = watch.expired(); });
        queue->addOperation(op);
        op->waitUntilFinished();
        EXPECT_TRUE(goneAtFinish);
        op->removeObserver(&observer, "isFinished");
    }
}

TEST_F(OperationTest, MainOperationQueueRunsOnTheMainThreadThroughTheRunLoop)
{
    auto mainQueue = ns::OperationQueue::mainQueue();
    EXPECT_EQ(mainQueue->maxConcurrentOperationCount(), 1);
    bool onMain = false;
    mainQueue->addOperationWithBlock([&] { onMain = ns::RunLoop::isMainThread(); });
    // Still false because the main thread has not turned its loop since the add; the queue does
    // not run the block inside the call.
    EXPECT_FALSE(onMain);
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Tracking); // the main dispatch queue: common modes
    EXPECT_TRUE(onMain);
    mainQueue->addOperationWithBlock([&] { onMain = false; });
    mainQueue->waitUntilAllOperationsAreFinished(); // turns the loop instead of blocking it
    EXPECT_FALSE(onMain);
}

} // namespace
