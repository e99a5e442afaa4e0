#pragma once

#include "engine/base/jobs/Thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace base {

class Job;

// A first-in first-out queue of shared jobs. Its plain operations expect the caller to hold the lock.
class JobQueue {
public:
    virtual void acquire() = 0;
    virtual void release() = 0;
    virtual void wait_empty() = 0;

    std::int32_t count() const { return static_cast<std::int32_t>(jobs_.size()); }
    // Appends the job unless it is already queued.
    void push(const std::shared_ptr<Job>& job);
    // Moves the job to the back, queuing it if needed.
    void repush(const std::shared_ptr<Job>& job);
    void erase(const std::shared_ptr<Job>& job);
    std::shared_ptr<Job> pop_front();

protected:
    JobQueue() = default;
    // Queues live until the process ends; nobody deletes one through this base.
    ~JobQueue() = default;

private:
    std::deque<std::shared_ptr<Job>> jobs_;
};

// A job queue with one worker on the platform's global queue. The worker never ends, so a queue must live
// until the process ends. The volatile overloads take the lock themselves; the plain ones expect it held.
class AsynchronousJobQueue : public JobQueue {
public:
    AsynchronousJobQueue();
    AsynchronousJobQueue(const AsynchronousJobQueue&) = delete;
    AsynchronousJobQueue& operator=(const AsynchronousJobQueue&) = delete;

    void acquire() override;
    // Wakes every waiter, then unlocks.
    void release() override;

    // Runs the queue dry, also while suspended, and restores the suspended flag.
    void wait_empty() override;
    void wait_empty() volatile;
    // Stops the worker taking further jobs; with `wait`, returns once the running job has been torn down.
    void suspend(bool wait);
    void suspend(bool wait) volatile;
    void resume() volatile;
    bool isSuspended() const { return suspended_; }
    // Whether a caller is blocked in wait_empty: a job may then leave out work that only refines what it shows.
    bool isWaitedOn() const { return drainers_.load(std::memory_order_relaxed) > 0; }

    void run();
    void run_next() volatile;
    static void _run(void* queue);

private:
    AsynchronousJobQueue& self() volatile { return const_cast<AsynchronousJobQueue&>(*this); }
    void waitLocked();

    Thread thread_;
    std::mutex mutex_;
    std::condition_variable condition_;
    bool suspended_ = false;
    std::int32_t running_ = 0;
    // Callers inside wait_empty; read by jobs without the lock.
    std::atomic<std::int32_t> drainers_{0};
};

} // namespace base
