#include "platform/foundation/runloop/Dispatch.h"

#include "platform/foundation/runloop/BlockingWait.h"
#include "platform/foundation/runloop/DispatchPool.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <new>
#include <stdexcept>
#include <thread>

#include <pthread.h>

namespace ns::dispatch {

namespace {

// A block that throws on a worker thread has nobody to throw to: say so and keep the thread, so that
// one failing block neither ends the process nor stalls the blocks queued behind it.
// `label` names the queue, asked for only when something went wrong.
template <class Label> void runReporting(const std::function<void()>& block, const Label& label)
{
    try {
        block();
    } catch (const std::exception& e) {
        logError("A block on the queue \"" + std::string(label()) + "\" threw: " + e.what());
    } catch (...) {
        logError("A block on the queue \"" + std::string(label()) + "\" threw a non-standard exception");
    }
}

thread_local bool tRunningPoolBlock = false;
thread_local int tWaitDepth = 0;

// Threads are started on demand, up to the ceiling of their priority, and kept.
//
// At exit the pool stops before the first static object is destroyed (see ExitGuard below): it starts
// no further block, and waits until every worker is either idle or blocked in one of our waits
// (BlockingWait). A worker that comes out of such a wait, or ends its block, after that stays where
// it is, so no block of ours runs on into the objects static destruction tears down.
class WorkerPool {
public:
    static WorkerPool& shared()
    {
        static auto* pool = [] {
            auto* created = new WorkerPool; // never destroyed: detached workers outlive main()
            gStarted.store(created, std::memory_order_release);
            pthread_atfork([] { ifStarted()->mutex_.lock(); }, [] { ifStarted()->mutex_.unlock(); },
                           [] { ifStarted()->forgetWorkersInChild(); });
            return created;
        }();
        return *pool;
    }

    static WorkerPool* ifStarted() { return gStarted.load(std::memory_order_acquire); }

    void submit(Priority priority, std::function<void()> block)
    {
        Bucket& bucket = buckets_[static_cast<std::size_t>(priority)];
        bool spawn = false;
        {
            std::lock_guard lock(mutex_);
            bucket.pending.push_back(std::move(block));
            if (stopping_) {
                return;
            }
            if (bucket.idle > 0) {
                --bucket.idle;
                ++bucket.wakeTokens;
            } else if (bucket.threads < kMaximumThreadsPerPriority) {
                ++bucket.threads;
                spawn = true;
            } else {
                // Every thread of this priority is busy: the block waits for the first to come free.
                return;
            }
        }
        if (spawn) {
            std::thread([this, &bucket, priority] { work(bucket, priority); }).detach();
        } else {
            bucket.wake.notify_one();
        }
    }

    void stopForExit()
    {
        std::unique_lock lock(mutex_);
        if (stopping_) {
            return;
        }
        stopping_ = true;
        for (Bucket& bucket : buckets_) {
            bucket.wake.notify_all();
        }
        // Real time, not the process clock: at exit no test drives a manual clock any more. A block
        // that outlasts this (blocked on something only static destruction would end) is left running.
        const bool settled = quiet_.wait_for(lock, kExitGrace, [this] { return busy_ == 0; });
        stopped_ = true;
        if (!settled) {
            std::fprintf(stderr, "ns.dispatch: %d worker block(s) still running at exit\n", busy_);
        }
    }

    void beginWait()
    {
        std::lock_guard lock(mutex_);
        if (--busy_ == 0 && stopping_) {
            quiet_.notify_all();
        }
    }

    void endWait(std::unique_lock<std::mutex>* held)
    {
        std::unique_lock lock(mutex_);
        if (stopped_) {
            if (held && held->owns_lock()) {
                held->unlock();
            }
            parkForever(lock);
        }
        ++busy_;
    }

private:
    // One priority's queue and the threads that serve it, all under mutex_.
    struct Bucket {
        std::deque<std::function<void()>> pending;
        std::condition_variable wake;
        int threads = 0; // alive, never more than the ceiling
        int idle = 0;
        int wakeTokens = 0;
    };

    void work(Bucket& bucket, Priority priority)
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (stopping_) {
                parkForever(lock);
            }
            if (!bucket.pending.empty()) {
                std::function<void()> block = std::move(bucket.pending.front());
                bucket.pending.pop_front();
                ++busy_;
                lock.unlock();
                tRunningPoolBlock = true;
                runReporting(block, [priority] { return globalQueue(priority)->label(); });
                // What the block held goes here, still counted as running.
                block = nullptr;
                tRunningPoolBlock = false;
                lock.lock();
                if (--busy_ == 0 && stopping_) {
                    quiet_.notify_all();
                }
                continue;
            }
            ++bucket.idle;
            bucket.wake.wait(lock, [&] { return bucket.wakeTokens > 0 || stopping_; });
            if (stopping_) {
                parkForever(lock);
            }
            --bucket.wakeTokens;
        }
    }

    [[noreturn]] void parkForever(std::unique_lock<std::mutex>& lock)
    {
        for (;;) {
            parked_.wait(lock);
        }
    }

    // A forked child has only the thread that forked; the queued blocks stay for workers it starts. The
    // conditions still count the parent's waiters, which would hang a notify: they start afresh.
    void forgetWorkersInChild()
    {
        for (Bucket& bucket : buckets_) {
            new (&bucket.wake) std::condition_variable;
            bucket.threads = 0;
            bucket.idle = 0;
            bucket.wakeTokens = 0;
        }
        new (&quiet_) std::condition_variable;
        new (&parked_) std::condition_variable;
        busy_ = tRunningPoolBlock ? 1 : 0;
        mutex_.unlock();
    }

    static constexpr std::chrono::seconds kExitGrace{10};
    static inline std::atomic<WorkerPool*> gStarted{nullptr};

    std::mutex mutex_; // guards the buckets, busy_ and the stop flags
    std::condition_variable quiet_;
    std::condition_variable parked_;
    std::array<Bucket, 4> buckets_;
    int busy_ = 0; // workers inside a block and not in a BlockingWait
    bool stopping_ = false;
    bool stopped_ = false;
};

// The main thread's thread-locals are destroyed before any object of static storage duration, so a
// guard made on the main thread while the statics are initialised stops the pool ahead of all of them.
struct ExitGuard {
    ~ExitGuard()
    {
        if (WorkerPool* pool = WorkerPool::ifStarted()) {
            pool->stopForExit();
        }
    }
};

const bool gExitGuardArmed = [] {
    thread_local ExitGuard guard;
    (void)guard;
    return true;
}();

class MainQueue : public Queue {
public:
    void async(std::function<void()> block) override
    {
        RunLoop::main().performBlock(std::move(block), RunLoopMode::Common);
    }

    void sync(std::function<void()> block) override
    {
        RunLoop::performOnMainThread(std::move(block), true, RunLoopMode::Common);
    }

    const std::string& label() const override { return label_; }

private:
    const std::string label_ = "ns.main-thread";
};

class GlobalQueue : public Queue {
public:
    GlobalQueue(Priority priority, std::string label) : priority_(priority), label_(std::move(label)) {}
    void async(std::function<void()> block) override { WorkerPool::shared().submit(priority_, std::move(block)); }
    void sync(std::function<void()> block) override { block(); }
    const std::string& label() const override { return label_; }

private:
    const Priority priority_;
    const std::string label_;
};

thread_local const Queue* tCurrentSerialQueue = nullptr;

class SerialQueue : public Queue, public std::enable_shared_from_this<SerialQueue> {
public:
    explicit SerialQueue(std::string label) : label_(std::move(label)) {}

    void async(std::function<void()> block) override
    {
        bool start = false;
        {
            std::lock_guard lock(mutex_);
            blocks_.push_back(std::move(block));
            if (!draining_) {
                draining_ = true;
                start = true;
            }
        }
        if (start) {
            WorkerPool::shared().submit(Priority::Default, [self = shared_from_this()] { self->drain(); });
        }
    }

    void sync(std::function<void()> block) override
    {
        if (tCurrentSerialQueue == this) {
            throw std::logic_error("dispatch::sync onto the serial queue that is running the caller");
        }
        auto done = std::make_shared<std::promise<void>>();
        auto finished = done->get_future();
        async([&block, done] {
            try {
                block();
                done->set_value();
            } catch (...) {
                done->set_exception(std::current_exception());
            }
        });
        BlockingWait blocked;
        finished.get();
    }

    const std::string& label() const override { return label_; }

private:
    void drain()
    {
        const Queue* outer = tCurrentSerialQueue;
        tCurrentSerialQueue = this;
        for (;;) {
            std::function<void()> block;
            {
                std::lock_guard lock(mutex_);
                if (blocks_.empty()) {
                    draining_ = false;
                    break;
                }
                block = std::move(blocks_.front());
                blocks_.pop_front();
            }
            runReporting(block, [this] { return label_; });
        }
        tCurrentSerialQueue = outer;
    }

    const std::string label_;
    std::mutex mutex_;
    std::deque<std::function<void()>> blocks_;
    bool draining_ = false;
};

// One thread holds the after-blocks of non-main queues and waits on the clock for the next.
class AfterScheduler {
public:
    static AfterScheduler& shared()
    {
        static auto* scheduler = new AfterScheduler;
        return *scheduler;
    }

    // `due` is a time of `clock`; the block is dropped if another process clock is installed before it is due,
    // since its time means nothing on that one.
    void add(std::shared_ptr<Clock> clock, Clock::TimePoint due, QueuePtr queue, std::function<void()> block)
    {
        {
            std::lock_guard lock(mutex_);
            items_.emplace(due, Item{std::move(clock), std::move(queue), std::move(block)});
            if (!started_) {
                started_ = true;
                std::thread([this] { run(); }).detach();
            }
        }
        wakeup_.signal();
    }

private:
    struct Item {
        std::shared_ptr<Clock> clock; // the clock `due` was read from
        QueuePtr queue;
        std::function<void()> block;
    };

    void run()
    {
        for (;;) {
            std::shared_ptr<Clock> clock;
            std::vector<Item> due;
            std::vector<Item> stale; // released outside the lock: a block may own what schedules more
            Clock::TimePoint next = Clock::distantFuture();
            {
                std::lock_guard lock(mutex_);
                // Read under the lock: every item here was added on this clock or an older one. Read before
                // it, a block added on a clock installed meanwhile was taken for stale and never ran.
                clock = Clock::current();
                for (auto it = items_.begin(); it != items_.end();) {
                    if (it->second.clock != clock) {
                        stale.push_back(std::move(it->second));
                        it = items_.erase(it);
                    } else {
                        ++it;
                    }
                }
                const Clock::TimePoint now = clock->now();
                while (!items_.empty() && items_.begin()->first <= now) {
                    due.push_back(std::move(items_.begin()->second));
                    items_.erase(items_.begin());
                }
                if (!items_.empty()) {
                    next = items_.begin()->first;
                }
            }
            stale.clear();
            for (auto& item : due) {
                item.queue->async(std::move(item.block));
            }
            if (due.empty()) {
                clock->waitUntil(wakeup_, next);
            }
        }
    }

    std::mutex mutex_;
    std::multimap<Clock::TimePoint, Item> items_;
    bool started_ = false;
    Wakeup wakeup_;
};

} // namespace

BlockingWait::BlockingWait(std::unique_lock<std::mutex>* held) : counted_(tRunningPoolBlock), held_(held)
{
    if (counted_ && tWaitDepth++ == 0) {
        WorkerPool::shared().beginWait();
    }
}

BlockingWait::~BlockingWait()
{
    if (counted_ && --tWaitDepth == 0) {
        WorkerPool::shared().endWait(held_);
    }
}

QueuePtr mainQueue()
{
    static auto* queue = new QueuePtr(std::make_shared<MainQueue>());
    return *queue;
}

QueuePtr globalQueue(Priority priority)
{
    static auto* queues = new std::array<QueuePtr, 4>{
        std::make_shared<GlobalQueue>(Priority::High, "ns.global.high"),
        std::make_shared<GlobalQueue>(Priority::Default, "ns.global.default"),
        std::make_shared<GlobalQueue>(Priority::Low, "ns.global.low"),
        std::make_shared<GlobalQueue>(Priority::Background, "ns.global.background"),
    };
    return (*queues)[static_cast<int>(priority)];
}

QueuePtr createSerialQueue(std::string label)
{
    return std::make_shared<SerialQueue>(std::move(label));
}

void async(const QueuePtr& queue, std::function<void()> block)
{
    if (queue && block) {
        queue->async(std::move(block));
    }
}

void sync(const QueuePtr& queue, std::function<void()> block)
{
    if (queue && block) {
        queue->sync(std::move(block));
    }
}

void after(Clock::Duration delay, const QueuePtr& queue, std::function<void()> block)
{
    if (!queue || !block) {
        return;
    }
    if (queue == mainQueue()) {
        RunLoop::main().performBlock(std::move(block), RunLoopMode::Common, delay);
        return;
    }
    if (delay <= Clock::Duration::zero()) {
        queue->async(std::move(block));
        return;
    }
    std::shared_ptr<Clock> clock = Clock::current();
    const Clock::TimePoint due = clock->now() + delay;
    AfterScheduler::shared().add(std::move(clock), due, queue, std::move(block));
}

TimerSourcePtr TimerSource::create(QueuePtr queue)
{
    return std::make_shared<TimerSource>(queue ? std::move(queue) : globalQueue());
}

TimerSource::TimerSource(QueuePtr queue) : queue_(std::move(queue)) {}

TimerSource::~TimerSource() = default;

void TimerSource::setTimer(Clock::TimePoint start, Clock::Duration interval, Clock::Duration /*leeway*/)
{
    std::lock_guard lock(mutex_);
    if (cancelled_) {
        return;
    }
    next_ = start;
    interval_ = interval > Clock::Duration::zero() ? interval : Clock::Duration::zero();
    scheduleLocked();
}

void TimerSource::setEventHandler(std::function<void()> handler)
{
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void TimerSource::resume()
{
    std::lock_guard lock(mutex_);
    if (cancelled_ || resumed_) {
        return;
    }
    resumed_ = true;
    scheduleLocked();
}

void TimerSource::cancel()
{
    std::function<void()> dropped;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) {
            return;
        }
        cancelled_ = true;
        ++generation_;
        next_ = Clock::distantFuture();
        // The handler may hold whoever owns this source: let it go outside the lock.
        if (!running_) {
            dropped.swap(handler_);
        }
    }
    progressed_.notify_all();
}

bool TimerSource::isCancelled() const
{
    std::lock_guard lock(mutex_);
    return cancelled_;
}

// A fresh generation makes every firing scheduled before it a no-op, so rescheduling never doubles firings.
void TimerSource::scheduleLocked()
{
    ++generation_;
    if (!resumed_ || cancelled_ || next_ == Clock::distantFuture()) {
        return;
    }
    const unsigned long generation = generation_;
    AfterScheduler::shared().add(Clock::current(), next_, queue_,
                                 [self = shared_from_this(), generation] { self->fire(generation); });
}

void TimerSource::fire(unsigned long generation)
{
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_ || cancelled_) {
            return;
        }
        const Clock::TimePoint now = Clock::current()->now();
        if (interval_ > Clock::Duration::zero()) {
            // Missed firings coalesce: the next one is the first interval boundary after now.
            const auto behind = (now - next_) / interval_ + 1;
            next_ += interval_ * behind;
        } else {
            next_ = Clock::distantFuture();
        }
        handler = handler_;
        running_ = true;
    }
    if (handler) {
        runReporting(handler, [this] { return queue_->label(); });
    }
    std::function<void()> dropped;
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        if (cancelled_) {
            dropped.swap(handler_);
        } else {
            scheduleLocked();
        }
    }
    handler = nullptr;
    progressed_.notify_all();
}

bool TimerSource::waitForFiringsThrough(Clock::TimePoint time, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return progressed_.wait_for(lock, timeout, [&] { return cancelled_ || !resumed_ || (next_ > time && !running_); });
}

void Group::enter()
{
    std::lock_guard lock(mutex_);
    ++count_;
}

void Group::leave()
{
    std::vector<std::pair<QueuePtr, std::function<void()>>> notifies;
    {
        std::lock_guard lock(mutex_);
        if (count_ == 0) {
            throw std::logic_error("dispatch::Group::leave() without a matching enter()");
        }
        if (--count_ > 0) {
            return;
        }
        notifies.swap(notifies_);
        for (Wakeup* w : timedWaiters_) {
            w->signal();
        }
    }
    emptied_.notify_all();
    for (auto& [queue, block] : notifies) {
        queue->async(std::move(block));
    }
}

void Group::notify(const QueuePtr& queue, std::function<void()> block)
{
    if (!queue || !block) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (count_ > 0) {
            notifies_.emplace_back(queue, std::move(block));
            return;
        }
    }
    queue->async(std::move(block));
}

void Group::wait()
{
    BlockingWait blocked;
    std::unique_lock lock(mutex_);
    emptied_.wait(lock, [this] { return count_ == 0; });
}

bool Group::wait(Clock::Duration timeout)
{
    std::shared_ptr<Clock> clock = Clock::current();
    const Clock::TimePoint deadline = clock->now() + timeout;
    Wakeup wakeup;
    {
        std::lock_guard lock(mutex_);
        if (count_ == 0) {
            return true;
        }
        timedWaiters_.insert(&wakeup);
    }
    bool emptied = false;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (count_ == 0) {
                emptied = true;
                break;
            }
        }
        if (clock->now() >= deadline) {
            break;
        }
        clock->waitUntil(wakeup, deadline);
    }
    std::lock_guard lock(mutex_);
    timedWaiters_.erase(&wakeup);
    return emptied;
}

void Semaphore::signal()
{
    {
        std::lock_guard lock(mutex_);
        ++value_;
        for (Wakeup* w : timedWaiters_) {
            w->signal();
        }
    }
    available_.notify_one();
}

void Semaphore::wait()
{
    BlockingWait blocked;
    std::unique_lock lock(mutex_);
    available_.wait(lock, [this] { return value_ > 0; });
    --value_;
}

bool Semaphore::wait(Clock::Duration timeout)
{
    std::shared_ptr<Clock> clock = Clock::current();
    const Clock::TimePoint deadline = clock->now() + timeout;
    Wakeup wakeup;
    {
        std::lock_guard lock(mutex_);
        if (value_ > 0) {
            --value_;
            return true;
        }
        timedWaiters_.insert(&wakeup);
    }
    bool taken = false;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (value_ > 0) {
                --value_;
                taken = true;
                break;
            }
        }
        if (clock->now() >= deadline) {
            break;
        }
        clock->waitUntil(wakeup, deadline);
    }
    std::lock_guard lock(mutex_);
    timedWaiters_.erase(&wakeup);
    return taken;
}

void async(const GroupPtr& group, const QueuePtr& queue, std::function<void()> block)
{
    if (!group || !queue || !block) {
        return;
    }
    group->enter();
    queue->async([group, block = std::move(block)] {
        // Leaves however the block ends, so that wait() returns; the exception goes on to the queue's runner.
        struct Leave {
            Group& group;
            ~Leave() { group.leave(); }
        } leave{*group};
        block();
    });
}

void once(OnceFlag& flag, const std::function<void()>& block)
{
    std::call_once(flag, block);
}

} // namespace ns::dispatch
