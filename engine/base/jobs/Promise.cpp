/*
 * Implements the locking under PromiseData. wait() tests its flag and sleeps in yield() under the
 * mutex that setData() needs, so a value cannot slip in unnoticed between test and sleep.
 */
#include "engine/base/jobs/Promise.h"

#include "platform/foundation/runloop/BlockingWait.h"

#include <condition_variable>
#include <mutex>

namespace base {

namespace {

struct PromiseLock {
    std::mutex mutex;
    std::condition_variable condition;
};

PromiseLock& promiseLock()
{
    static PromiseLock lock;
    return lock;
}

} // namespace

void AnyPromiseData::acquire() const
{
    promiseLock().mutex.lock();
}

void AnyPromiseData::release() const
{
    promiseLock().mutex.unlock();
}

void AnyPromiseData::yield() const
{
    PromiseLock& lock = promiseLock();
    std::unique_lock<std::mutex> held(lock.mutex, std::adopt_lock);
    {
        ns::dispatch::BlockingWait blocked(&held); // an idle worker holds nothing the exit needs
        lock.condition.wait(held);
    }
    held.release();
}

void AnyPromiseData::signal() const
{
    // Waiters of different promises share the condition, so waking just one could pick the wrong
    // one.
    promiseLock().condition.notify_all();
}

} // namespace base
