#pragma once

#include "platform/foundation/runloop/Clock.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ns::dispatch {

enum class Priority { High, Default, Low, Background };

class Queue {
public:
    virtual ~Queue() = default;
    // What an async block throws is logged as an error on a worker queue (the worker and the
    // queue carry on); on the main queue it reaches whoever runs the main loop.
    virtual void async(std::function<void()> block) = 0;
    // Runs `block` on the queue and returns when it has run; what the block throws reaches the caller.
    virtual void sync(std::function<void()> block) = 0;
    virtual const std::string& label() const = 0;
};
using QueuePtr = std::shared_ptr<Queue>;

// The main thread's queue: blocks run on the main run loop in the common modes; sync waits as
// RunLoop::performOnMainThread does.
QueuePtr mainQueue();
// Concurrent queues, one per priority, each with threads of its own up to a ceiling
// (platform/foundation/runloop/DispatchPool.h): a block runs on an idle thread, or a new one while there
// are fewer than the ceiling, and otherwise waits for one to come free.
QueuePtr globalQueue(Priority priority = Priority::Default);
QueuePtr createSerialQueue(std::string label);

void async(const QueuePtr& queue, std::function<void()> block);
// On a concurrent queue the block runs on the calling thread; onto the main queue from the main
// thread it runs at once; onto the serial queue that is running the caller it throws
// std::logic_error instead of deadlocking.
void sync(const QueuePtr& queue, std::function<void()> block);
// After `delay` on Clock::current().
void after(Clock::Duration delay, const QueuePtr& queue, std::function<void()> block);

class Group {
public:
    static std::shared_ptr<Group> create() { return std::make_shared<Group>(); }

    void enter();
    // Throws std::logic_error when it does not match an enter().
    void leave();
    // Submits `block` to `queue` once the group is empty (at once when it already is).
    void notify(const QueuePtr& queue, std::function<void()> block);
    void wait();
    // Waits at most `timeout` on the clock; true when the group emptied.
    bool wait(Clock::Duration timeout);

private:
    std::mutex mutex_;
    std::condition_variable emptied_;
    long count_ = 0;
    std::vector<std::pair<QueuePtr, std::function<void()>>> notifies_;
    std::set<Wakeup*> timedWaiters_;
};
using GroupPtr = std::shared_ptr<Group>;

// The block leaves the group however it ends, also by throwing.
void async(const GroupPtr& group, const QueuePtr& queue, std::function<void()> block);

using OnceFlag = std::once_flag;
void once(OnceFlag& flag, const std::function<void()>& block);

// A timer source (dispatch_source of the timer type): made suspended; once resumed it fires its handler on
// its queue at the start time and then every interval, read from Clock::current(), with no run loop needed.
// Firings missed while the clock jumped are coalesced into one. Cancelled for good by cancel().
class TimerSource : public std::enable_shared_from_this<TimerSource> {
public:
    // Fires on `queue` (the default global queue when null).
    static std::shared_ptr<TimerSource> create(QueuePtr queue = nullptr);
    ~TimerSource();

    // An interval of zero fires once. The leeway is accepted for the platform's shape; firings are never late
    // on purpose.
    void setTimer(Clock::TimePoint start, Clock::Duration interval, Clock::Duration leeway = Clock::Duration::zero());
    void setEventHandler(std::function<void()> handler);
    void resume();
    void cancel();
    bool isCancelled() const;

    // Tests: waits (at most `timeout` of real time) until every firing due at or before `time` has run its
    // handler, or the source is cancelled; true when it got there.
    bool waitForFiringsThrough(Clock::TimePoint time, std::chrono::milliseconds timeout = std::chrono::seconds(10));

    explicit TimerSource(QueuePtr queue);

private:
    void scheduleLocked();
    void fire(unsigned long generation);

    const QueuePtr queue_;
    mutable std::mutex mutex_;
    std::condition_variable progressed_;
    std::function<void()> handler_;
    Clock::TimePoint next_ = Clock::distantFuture();
    Clock::Duration interval_{0};
    unsigned long generation_ = 0;
    bool resumed_ = false;
    bool cancelled_ = false;
    bool running_ = false;
};
using TimerSourcePtr = std::shared_ptr<TimerSource>;

// A counting semaphore (dispatch_semaphore): wait() takes one unit, blocking until one is there.
class Semaphore {
public:
    static std::shared_ptr<Semaphore> create(long value = 0) { return std::make_shared<Semaphore>(value); }
    explicit Semaphore(long value) : value_(value) {}

    void signal();
    void wait();
    // Waits at most `timeout` on the clock; true when a unit was taken.
    bool wait(Clock::Duration timeout);

private:
    std::mutex mutex_;
    std::condition_variable available_;
    long value_;
    std::set<Wakeup*> timedWaiters_;
};
using SemaphorePtr = std::shared_ptr<Semaphore>;

} // namespace ns::dispatch
