/*
 * Keeps jobs in order and runs them one at a time on a worker that loops in run_next(). One mutex
 * guards the queue, suspended_ and running_, and one condition serves both the idle worker and
 * callers waiting for it, so each waiter loops on its own test. A change made between acquire()
 * and release() needs no signal of its own, as release() wakes everyone.
 */
#include "engine/base/jobs/JobQueue.h"

#include "engine/base/jobs/Job.h"
#include "platform/foundation/runloop/BlockingWait.h"

#include <algorithm>
#include <stdexcept>

namespace base {

void JobQueue::push(const std::shared_ptr<Job>& job)
{
    // Looks only at queued jobs; one already popped and running can be queued again.
    if (std::find(jobs_.begin(), jobs_.end(), job) == jobs_.end()) {
        jobs_.push_back(job);
    }
}

void JobQueue::repush(const std::shared_ptr<Job>& job)
{
    // With A, B, C queued, repush(A) gives B, C, A, where push(A) would change nothing.
    erase(job);
    jobs_.push_back(job);
}

void JobQueue::erase(const std::shared_ptr<Job>& job)
{
    auto found = std::find(jobs_.begin(), jobs_.end(), job);
    if (found != jobs_.end()) {
        jobs_.erase(found);
    }
}

std::shared_ptr<Job> JobQueue::pop_front()
{
    if (jobs_.empty()) {
        throw std::logic_error("JobQueue::pop_front()");
    }
    std::shared_ptr<Job> job = std::move(jobs_.front());
    jobs_.pop_front();
    return job;
}

AsynchronousJobQueue::AsynchronousJobQueue()
{
    // Started in the body, when all members are built, since the worker uses the mutex and
    // condition at once.
    thread_.run(&AsynchronousJobQueue::_run, this);
}

void AsynchronousJobQueue::acquire()
{
    mutex_.lock();
}

void AsynchronousJobQueue::release()
{
    condition_.notify_all();
    mutex_.unlock();
}

// Waits on the condition with the lock that the caller took with acquire().
void AsynchronousJobQueue::waitLocked()
{
    std::unique_lock<std::mutex> held(mutex_, std::adopt_lock);
    {
        ns::dispatch::BlockingWait blocked(&held); // an idle worker holds nothing the exit needs
        condition_.wait(held);
    }
    // Lets go of the mutex without unlocking it, so the caller still holds it and its own
    // release() does the unlocking.
    held.release();
}

void AsynchronousJobQueue::wait_empty()
{
    const bool suspended = suspended_;
    suspended_ = false;
    drainers_.fetch_add(1, std::memory_order_relaxed);
    // The worker may be asleep because of suspended_, and waitLocked() wakes nobody when it gives
    // up the mutex.
    condition_.notify_all();
    // count() drops to 0 as the last job is popped; running_ covers it until its teardown. A job
    // that waited here would wait for itself.
    while (count() > 0 || running_ > 0) {
        waitLocked();
    }
    drainers_.fetch_sub(1, std::memory_order_relaxed);
    suspended_ = suspended;
}

void AsynchronousJobQueue::wait_empty() volatile
{
    AsynchronousJobQueue& queue = self();
    queue.acquire();
    queue.wait_empty();
    queue.release();
}

void AsynchronousJobQueue::suspend(bool wait)
{
    suspended_ = true;
    if (wait) {
        condition_.notify_all();
        while (running_ > 0) {
            waitLocked();
        }
    }
}

void AsynchronousJobQueue::suspend(bool wait) volatile
{
    AsynchronousJobQueue& queue = self();
    queue.acquire();
    queue.suspend(wait);
    queue.release();
}

void AsynchronousJobQueue::resume() volatile
{
    AsynchronousJobQueue& queue = self();
    queue.acquire();
    queue.suspended_ = false;
    queue.release();
}

void AsynchronousJobQueue::run()
{
    [[maybe_unused]] platform_thread_environment environment;
    for (;;) {
        static_cast<volatile AsynchronousJobQueue*>(this)->run_next();
    }
}

void AsynchronousJobQueue::run_next() volatile
{
    AsynchronousJobQueue& queue = self();
    queue.acquire();
    while (queue.suspended_ || queue.count() == 0) {
        queue.waitLocked();
    }
    std::shared_ptr<Job> job = queue.pop_front();
    // Raised under the same lock as the pop, so no waiter sees an empty queue with the job
    // uncounted.
    ++queue.running_;
    job->setup();
    queue.release();

    job->run();

    queue.acquire();
    job->teardown();
    --queue.running_;
    queue.release();
}

void AsynchronousJobQueue::_run(void* queue)
{
    static_cast<AsynchronousJobQueue*>(queue)->run();
}

} // namespace base
