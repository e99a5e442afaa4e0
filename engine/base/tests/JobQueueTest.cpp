#include "engine/base/jobs/Job.h"
#include "engine/base/jobs/JobQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A queue with no worker, to check the deque operations on their own.
class PlainQueue : public base::JobQueue {
public:
    void acquire() override {}
    void release() override {}
    void wait_empty() override {}
};

// One worker for the whole test program: queues live until the process ends.
base::AsynchronousJobQueue& sharedQueue()
{
    static auto* queue = new base::AsynchronousJobQueue;
    return *queue;
}

volatile base::AsynchronousJobQueue& selfLocking(base::AsynchronousJobQueue& queue)
{
    return queue;
}

// A one-shot gate a job can wait on.
class Gate {
public:
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        condition_.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex_);
        condition_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool open_ = false;
};

// Records its steps into a log shared by the jobs of one test; setup and teardown write under the queue
// lock, run writes under the log's own lock.
struct Log {
    std::mutex mutex;
    std::vector<std::string> entries;
    void add(const std::string& entry)
    {
        std::lock_guard lock(mutex);
        entries.push_back(entry);
    }
    std::vector<std::string> get()
    {
        std::lock_guard lock(mutex);
        return entries;
    }
};

class RecordingJob : public base::Job {
public:
    RecordingJob(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void setup() override { log_.add(name_ + ".setup"); }
    void run() override
    {
        log_.add(name_ + ".run");
        started.open();
        if (gate) {
            gate->wait();
        }
    }
    void teardown() override { log_.add(name_ + ".teardown"); }

    Gate started;
    Gate* gate = nullptr;

private:
    std::string name_;
    Log& log_;
};

TEST(JobQueueTest, QueuedJobsAreUniqueAndFirstInFirstOut)
{
    PlainQueue queue;
    auto a = std::make_shared<base::Job>(), b = std::make_shared<base::Job>(), c = std::make_shared<base::Job>();
    queue.push(a);
    queue.push(b);
    queue.push(a); // already queued: keeps its place
    queue.push(c);
    EXPECT_EQ(queue.count(), 3);
    queue.repush(a);
    queue.erase(std::make_shared<base::Job>()); // not queued
    queue.erase(b);
    queue.repush(b); // not queued: appended
    EXPECT_EQ(queue.count(), 3);
    EXPECT_EQ(queue.pop_front(), c);
    EXPECT_EQ(queue.pop_front(), a);
    EXPECT_EQ(queue.pop_front(), b);
    EXPECT_THROW(queue.pop_front(), std::logic_error);
}

TEST(JobQueueTest, WaitingForEmptyDrainsASuspendedQueueAndLeavesItSuspended)
{
    base::AsynchronousJobQueue& queue = sharedQueue();
    selfLocking(queue).wait_empty(); // empty and idle: returns at once

    Log log;
    std::vector<std::shared_ptr<RecordingJob>> jobs;
    queue.acquire();
    queue.suspend(false);
    for (const char* name : {"a", "b", "c"}) {
        jobs.push_back(std::make_shared<RecordingJob>(name, log));
        queue.push(jobs.back());
    }
    queue.release();

    selfLocking(queue).wait_empty();
    EXPECT_EQ(log.get(), (std::vector<std::string>{"a.setup", "a.run", "a.teardown", "b.setup", "b.run", "b.teardown",
                                                   "c.setup", "c.run", "c.teardown"}));
    queue.acquire();
    EXPECT_TRUE(queue.isSuspended());
    EXPECT_EQ(queue.count(), 0);
    queue.release();

    // The worker takes nothing more until the queue is resumed.
    auto late = std::make_shared<RecordingJob>("late", log);
    queue.acquire();
    queue.push(late);
    queue.release();
    queue.acquire();
    EXPECT_EQ(queue.count(), 1);
    queue.release();
    selfLocking(queue).resume();
    late->started.wait();
    selfLocking(queue).wait_empty();
    EXPECT_EQ(log.get().back(), "late.teardown");
}

TEST(JobQueueTest, SuspendWithWaitReturnsOnlyAfterTheRunningJobIsTornDown)
{
    base::AsynchronousJobQueue& queue = sharedQueue();
    Log log;
    Gate gate;
    auto job = std::make_shared<RecordingJob>("job", log);
    job->gate = &gate;
    queue.acquire();
    queue.push(job);
    queue.release();
    job->started.wait();

    // A helper opens the gate once this thread is waiting inside suspend(): it sets the flag under the
    // queue lock and holds that lock until suspend() waits on the condition.
    bool suspending = false;
    std::thread opener([&] {
        for (;;) {
            queue.acquire();
            const bool ready = suspending;
            queue.release();
            if (ready) {
                gate.open();
                return;
            }
            std::this_thread::yield();
        }
    });
    queue.acquire();
    suspending = true;
    queue.suspend(true);
    log.add("suspended");
    queue.release();
    opener.join();
    EXPECT_EQ(log.get(), (std::vector<std::string>{"job.setup", "job.run", "job.teardown", "suspended"}));
    selfLocking(queue).resume();
}

TEST(JobQueueTest, SuspendWithoutWaitReturnsAtOnceAndTheRunningJobCompletes)
{
    base::AsynchronousJobQueue& queue = sharedQueue();
    Log log;
    Gate gate;
    auto running = std::make_shared<RecordingJob>("running", log);
    running->gate = &gate;
    auto next = std::make_shared<RecordingJob>("next", log);
    queue.acquire();
    queue.push(running);
    queue.release();
    running->started.wait();

    selfLocking(queue).suspend(false);
    EXPECT_EQ(log.get(), (std::vector<std::string>{"running.setup", "running.run"}));
    queue.acquire();
    queue.push(next);
    queue.release();
    gate.open();

    selfLocking(queue).resume();
    next->started.wait();
    selfLocking(queue).wait_empty();
    EXPECT_EQ(log.get(), (std::vector<std::string>{"running.setup", "running.run", "running.teardown", "next.setup",
                                                   "next.run", "next.teardown"}));
}

} // namespace
