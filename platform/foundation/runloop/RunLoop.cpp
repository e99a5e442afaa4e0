#include "platform/foundation/runloop/RunLoop.h"

#include "platform/foundation/runloop/BlockingWait.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/Timer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <future>
#include <new>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace ns {

namespace {

// A minimum interval keeps a repeating timer from spinning the loop.
constexpr Clock::Duration kMinimumTimerInterval = std::chrono::microseconds(100);

// Signals wakeups at times of real time, whatever clock is installed: a bounded wait on a clock that nobody
// moves still ends at its bound. One thread serves the process and lives as long as it.
class RealTimeAlarm {
public:
    using Time = std::chrono::steady_clock::time_point;

    // For its lifetime, `wakeup` is signalled once `time` has come.
    class Armed {
    public:
        Armed(Time time, Wakeup& wakeup) : id_(shared().arm(time, wakeup)) {}
        ~Armed() { shared().disarm(id_); }
        Armed(const Armed&) = delete;
        Armed& operator=(const Armed&) = delete;

    private:
        const std::uint64_t id_;
    };

private:
    static RealTimeAlarm& shared()
    {
        static auto* alarm = [] {
            gAlarm = new RealTimeAlarm; // never destroyed: its thread outlives main()
            // A forked child has no alarm thread: the next wait there starts one.
            pthread_atfork([] { gAlarm->mutex_.lock(); }, [] { gAlarm->mutex_.unlock(); },
                           [] {
                               gAlarm->runningIn_ = 0;
                               new (&gAlarm->changed_) std::condition_variable;
                               gAlarm->mutex_.unlock();
                           });
            return gAlarm;
        }();
        return *alarm;
    }

    std::uint64_t arm(Time time, Wakeup& wakeup)
    {
        std::uint64_t id;
        {
            std::lock_guard lock(mutex_);
            id = nextId_++;
            armed_.emplace(id, Entry{time, &wakeup});
            if (runningIn_ != getpid()) {
                runningIn_ = getpid();
                std::thread([this] { run(); }).detach();
            }
        }
        changed_.notify_one();
        return id;
    }

    void disarm(std::uint64_t id)
    {
        std::lock_guard lock(mutex_);
        armed_.erase(id);
    }

    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            const Time now = std::chrono::steady_clock::now();
            Time next = Time::max();
            // Signalled under the lock: a wakeup is disarmed under it before it goes.
            for (auto& [id, entry] : armed_) {
                if (!entry.wakeup) {
                    continue;
                }
                if (entry.time <= now) {
                    entry.wakeup->signal();
                    entry.wakeup = nullptr;
                } else {
                    next = std::min(next, entry.time);
                }
            }
            if (next == Time::max()) {
                changed_.wait(lock);
            } else {
                changed_.wait_until(lock, next);
            }
        }
    }

    struct Entry {
        Time time;
        Wakeup* wakeup; // null once signalled
    };
    std::mutex mutex_; // guards everything below
    std::condition_variable changed_;
    std::map<std::uint64_t, Entry> armed_;
    std::uint64_t nextId_ = 1;
    pid_t runningIn_ = 0; // the process whose alarm thread runs, 0 for none
    static inline RealTimeAlarm* gAlarm = nullptr;
};

} // namespace

std::atomic<std::thread::id>& RunLoop::mainThreadId()
{
    static std::atomic<std::thread::id> id{std::this_thread::get_id()};
    return id;
}

namespace {
// Records the process's initial thread during static initialisation, before any worker exists.
[[maybe_unused]] const bool gMainThreadRecorded = (RunLoop::isMainThread(), true);
} // namespace

RunLoop& RunLoop::main()
{
    static auto* loop = new RunLoop;
    return *loop;
}

RunLoop& RunLoop::current()
{
    if (isMainThread()) {
        return main();
    }
    thread_local std::unique_ptr<RunLoop> loop = std::make_unique<RunLoop>();
    return *loop;
}

bool RunLoop::isMainThread()
{
    return std::this_thread::get_id() == mainThreadId().load();
}

RunLoop::RunLoop() = default;
RunLoop::~RunLoop() = default;

void RunLoop::wake()
{
    if (this == &main() && isMainThread()) {
        return;
    }
    wakeup_.signal();
}

void RunLoop::enqueue(Clock::TimePoint fire, Item&& item)
{
    {
        std::lock_guard lock(mutex_);
        items_.emplace(Key{fire, nextSeq_++}, std::move(item));
    }
    wake();
}

RunLoop::Item& RunLoop::ringPush(const Key& key)
{
    if (ringCount_ == ring_.size()) {
        std::vector<Queued> grown(std::max<std::size_t>(16, ring_.size() * 2));
        for (std::size_t i = 0; i < ringCount_; ++i) {
            grown[i] = std::move(ringAt(i));
        }
        ring_.swap(grown);
        ringHead_ = 0;
    }
    Queued& slot = ringAt(ringCount_);
    slot.key = key;
    slot.live = true;
    ++ringCount_;
    return slot.item;
}

void RunLoop::ringTrimFront()
{
    while (ringCount_ > 0 && !ring_[ringHead_].live) {
        ringHead_ = (ringHead_ + 1) & (ring_.size() - 1);
        --ringCount_;
    }
}

void RunLoop::enqueueNow(unsigned modes, const void* target, std::string&& name, std::function<void()>&& call)
{
    {
        std::lock_guard lock(mutex_);
        // Read under the lock, so the ring stays in order of fire time as well as of scheduling. A clock
        // that jumps back (another clock installed) sends the source through the ordered map instead.
        const Clock::TimePoint now = Clock::currentNow();
        const Key key{now, nextSeq_++};
        Item* item;
        if (ringCount_ > 0 && now < ringAt(ringCount_ - 1).key.first) {
            item = &items_.emplace(key, Item()).first->second;
        } else {
            item = &ringPush(key);
        }
        item->modes = modes;
        item->target = target;
        item->name = std::move(name);
        item->call = std::move(call);
    }
    wake();
}

void RunLoop::performSelector(Selector selector, Clock::Duration delay, RunLoopModes modes)
{
    if (delay <= Clock::Duration::zero()) {
        enqueueNow(modes.bits(), selector.target_, std::move(selector.name_), std::move(selector.call_));
        return;
    }
    Item item;
    item.modes = modes.bits();
    item.target = selector.target_;
    item.name = std::move(selector.name_);
    item.call = std::move(selector.call_);
    enqueue(Clock::currentNow() + delay, std::move(item));
}

void RunLoop::performBlock(std::function<void()> block, RunLoopModes modes, Clock::Duration delay)
{
    if (delay <= Clock::Duration::zero()) {
        enqueueNow(modes.bits(), nullptr, std::string(), std::move(block));
        return;
    }
    Item item;
    item.modes = modes.bits();
    item.call = std::move(block);
    enqueue(Clock::currentNow() + delay, std::move(item));
}

namespace {

// What a cancel walking the delayed sources drops: the target's performs (of that selector, when named), and on
// the way any timer invalidated since it was added. Such a timer would otherwise stay in the map until its fire
// date, and every walk of the map (each cancel, each added timer) would pay for it: a screen that invalidates
// its ten-second timeouts as the answers come would make every layout pass slower.
template <typename Item> bool cancelledOrSpent(const Item& item, const void* target, const std::string* selectorName)
{
    if (item.timer)
        return !item.timer->isValid();
    return item.target == target && (!selectorName || item.name == *selectorName);
}

} // namespace

void RunLoop::cancelPreviousPerformRequests(const void* target)
{
    if (!target) {
        return;
    }
    std::vector<Item> dropped; // destroyed outside the lock: they may own the target
    {
        std::lock_guard lock(mutex_);
        for (auto it = items_.begin(); it != items_.end();) {
            if (cancelledOrSpent(it->second, target, nullptr)) {
                dropped.push_back(std::move(it->second));
                it = items_.erase(it);
            } else {
                ++it;
            }
        }
        for (std::size_t i = 0; i < ringCount_; ++i) {
            Queued& q = ringAt(i);
            if (q.live && q.item.target == target) {
                dropped.push_back(std::move(q.item));
                q.live = false;
            }
        }
        ringTrimFront();
    }
}

void RunLoop::cancelPreviousPerformRequests(const void* target, const std::string& selectorName)
{
    if (!target) {
        return;
    }
    std::vector<Item> dropped;
    {
        std::lock_guard lock(mutex_);
        for (auto it = items_.begin(); it != items_.end();) {
            if (cancelledOrSpent(it->second, target, &selectorName)) {
                dropped.push_back(std::move(it->second));
                it = items_.erase(it);
            } else {
                ++it;
            }
        }
        for (std::size_t i = 0; i < ringCount_; ++i) {
            Queued& q = ringAt(i);
            if (q.live && q.item.target == target && q.item.name == selectorName) {
                dropped.push_back(std::move(q.item));
                q.live = false;
            }
        }
        ringTrimFront();
    }
}

void RunLoop::performOnMainThread(std::function<void()> block, bool waitUntilDone, RunLoopModes modes)
{
    if (!waitUntilDone) {
        main().performBlock(std::move(block), modes);
        return;
    }
    if (isMainThread()) {
        block();
        return;
    }
    // Only the posted block holds the promise: if the loop drops it unrun, the promise breaks and the
    // waiter hears so instead of waiting for ever.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    main().performBlock(
        [block = std::move(block), done = std::move(done)] {
            try {
                block();
                done->set_value();
            } catch (...) {
                done->set_exception(std::current_exception());
            }
        },
        modes);
    dispatch::BlockingWait blocked;
    try {
        finished.get();
    } catch (const std::future_error& e) {
        if (e.code() != std::future_errc::broken_promise) {
            throw;
        }
        throw InternalInconsistencyException(
            "RunLoop::performOnMainThread(): the main loop dropped the block before it ran");
    }
}

void RunLoop::performOnMainThread(Selector selector, bool waitUntilDone, RunLoopModes modes)
{
    performOnMainThread([selector = std::move(selector)] { selector(); }, waitUntilDone, modes);
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer, RunLoopModes modes)
{
    if (!timer || !timer->isValid()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        for (auto& [key, item] : items_) {
            if (item.timer == timer) {
                item.modes |= modes.bits();
                return;
            }
        }
    }
    Clock::TimePoint fire = timer->fireDate();
    if (fire == Clock::TimePoint{}) {
        fire = Clock::current()->now() + timer->timeInterval();
        timer->setFireDate(fire);
    }
    Item item;
    item.modes = modes.bits();
    item.timer = timer;
    enqueue(fire, std::move(item));
}

void RunLoop::fireTimer(Item& item, Clock::TimePoint firedAt)
{
    std::shared_ptr<Timer> timer = item.timer;
    if (!timer->isValid()) {
        return;
    }
    if (timer->repeats()) {
        // Missed intervals are skipped, the schedule keeps its phase.
        const Clock::Duration interval = std::max(timer->timeInterval(), kMinimumTimerInterval);
        Clock::TimePoint next = timer->fireDate() + interval;
        const Clock::TimePoint now = std::max(firedAt, Clock::current()->now());
        if (next <= now) {
            next += ((now - next) / interval + 1) * interval;
        }
        timer->setFireDate(next);
        Item again;
        again.modes = item.modes;
        again.timer = timer;
        enqueue(next, std::move(again));
    }
    timer->fire();
}

// A block or timer that throws here has nobody above it who could handle its failure: as on the worker queues, it
// is logged and the loop goes on with the next source, so one block's failure neither ends the process nor
// stalls the interface queued behind it.
void RunLoop::runReporting(Item& item, Clock::TimePoint now)
{
    try {
        if (item.timer) {
            fireTimer(item, now);
        } else if (item.call) {
            item.call();
        }
    } catch (const std::exception& e) {
        logError(std::string("A block on a run loop threw: ") + e.what());
    } catch (...) {
        logError("A block on a run loop threw a non-standard exception");
    }
}

std::size_t RunLoop::runTurn(RunLoopMode mode)
{
    const unsigned bit = RunLoopModes::bitsOf(mode);
    const Clock::TimePoint now = Clock::currentNow();
    std::uint64_t lastSeq;
    {
        std::lock_guard lock(mutex_);
        lastSeq = nextSeq_ - 1;
    }
    modeStack_.push_back(mode);
    struct PopMode {
        std::vector<RunLoopMode>& stack;
        ~PopMode() { stack.pop_back(); }
    } popMode{modeStack_};

    std::size_t ran = 0;
    for (;;) {
        Item item;
        {
            std::lock_guard lock(mutex_);
            // The first due source of this mode in each store; the earlier of the two runs.
            auto it = items_.begin();
            for (; it != items_.end() && it->first.first <= now; ++it) {
                if ((it->second.modes & bit) && it->first.second <= lastSeq) {
                    break;
                }
            }
            const bool mapDue = it != items_.end() && it->first.first <= now;
            Queued* queued = nullptr;
            for (std::size_t i = 0; i < ringCount_; ++i) {
                Queued& q = ringAt(i);
                if (q.key.first > now || q.key.second > lastSeq) {
                    break;
                }
                if (q.live && (q.item.modes & bit)) {
                    queued = &q;
                    break;
                }
            }
            if (queued && (!mapDue || queued->key < it->first)) {
                // Only the call is needed now; the slot keeps the rest for its next use.
                item.call = std::move(queued->item.call);
                queued->live = false;
                ringTrimFront();
            } else if (mapDue) {
                item = std::move(it->second);
                items_.erase(it);
            } else {
                break;
            }
        }
        ++ran;
        runReporting(item, now);
    }
    return ran;
}

Clock::TimePoint RunLoop::nextFireTime(RunLoopMode mode) const
{
    const unsigned bit = RunLoopModes::bitsOf(mode);
    std::lock_guard lock(mutex_);
    Clock::TimePoint next = Clock::distantFuture();
    for (const auto& [key, item] : items_) {
        if ((item.modes & bit) && (!item.timer || item.timer->isValid())) {
            next = key.first;
            break;
        }
    }
    for (std::size_t i = 0; i < ringCount_; ++i) {
        const Queued& q = ringAt(i);
        if (q.live && (q.item.modes & bit)) {
            return std::min(next, q.key.first);
        }
    }
    return next;
}

bool RunLoop::hasPendingSources(RunLoopMode mode) const
{
    return nextFireTime(mode) != Clock::distantFuture();
}

std::vector<Clock::Duration> RunLoop::repeatingTimerIntervals(RunLoopMode mode) const
{
    const unsigned bit = RunLoopModes::bitsOf(mode);
    std::vector<Clock::Duration> intervals;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [key, item] : items_) {
            if ((item.modes & bit) && item.timer && item.timer->repeats() && item.timer->isValid()) {
                intervals.push_back(item.timer->timeInterval());
            }
        }
    }
    std::sort(intervals.begin(), intervals.end());
    return intervals;
}

void RunLoop::run()
{
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = false;
    }
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopRequested_) {
                stopRequested_ = false;
                return;
            }
        }
        runMode(RunLoopMode::Default, Clock::distantFuture());
    }
}

void RunLoop::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wakeup_.signal();
}

void RunLoop::runUntilIdle(RunLoopMode mode)
{
    while (runTurn(mode) > 0) {
    }
}

bool RunLoop::runMode(RunLoopMode mode, Clock::TimePoint limitDate)
{
    if (runTurn(mode) > 0) {
        return true;
    }
    std::shared_ptr<Clock> clock = Clock::current();
    const Clock::TimePoint deadline = std::min(nextFireTime(mode), limitDate);
    if (deadline <= clock->now()) {
        return runTurn(mode) > 0;
    }
    {
        std::lock_guard lock(mutex_);
        if (stopRequested_) {
            return false;
        }
    }
    clock->waitUntil(wakeup_, deadline);
    return runTurn(mode) > 0;
}

void RunLoop::runFor(Clock::Duration duration, RunLoopMode mode)
{
    std::shared_ptr<Clock> clock = Clock::current();
    const Clock::TimePoint end = clock->now() + std::max(duration, Clock::Duration::zero());
    for (;;) {
        runUntilIdle(mode);
        if (clock->now() >= end) {
            return;
        }
        clock->passUntil(wakeup_, std::min(nextFireTime(mode), end));
    }
}

void RunLoop::runUntil(const std::function<bool()>& done, RunLoopMode mode)
{
    while (!done()) {
        runMode(mode, Clock::distantFuture());
    }
}

bool RunLoop::runUntil(const std::function<bool()>& done, std::chrono::nanoseconds limit, RunLoopMode mode)
{
    const auto end = std::chrono::steady_clock::now() + std::max(limit, std::chrono::nanoseconds::zero());
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        if (runTurn(mode) > 0) {
            continue;
        }
        // Only this wait is bounded in real time: the sources a turn runs wait as they always do.
        std::shared_ptr<Clock> clock = Clock::current();
        const Clock::TimePoint next = nextFireTime(mode);
        if (next <= clock->now()) {
            continue;
        }
        RealTimeAlarm::Armed bounded(end, wakeup_);
        clock->waitUntil(wakeup_, next);
        // A state seen to hold only once the bound's alarm has ended the wait changed without waking the loop:
        // without the bound this wait would have gone on, so it ran out, whatever the state says now.
        if (std::chrono::steady_clock::now() >= end && done()) {
            logWarning("run loop: a wait's condition held only when its bound of " +
                       std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count()) +
                       " ms ran out; the thread that changed it must wake the loop (RunLoopCondition, wakeUp)");
            return false;
        }
    }
    return true;
}

void RunLoop::wakeUp()
{
    wakeup_.signal();
}

RunLoopMode RunLoop::currentMode() const
{
    return modeStack_.empty() ? RunLoopMode::Default : modeStack_.back();
}

} // namespace ns
