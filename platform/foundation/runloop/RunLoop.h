#pragma once

#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/objects/Selector.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ns {

class Timer;

namespace testing {
struct MainLoopReset;
} // namespace testing

// Tracking is the mode the loop runs in while a touch is tracked; Common stands for both.
enum class RunLoopMode { Default, Tracking, Common };

// The set of modes a source is scheduled in.
class RunLoopModes {
public:
    RunLoopModes(RunLoopMode mode) : bits_(bitsOf(mode)) {}
    RunLoopModes(std::initializer_list<RunLoopMode> modes)
    {
        for (RunLoopMode m : modes) {
            bits_ |= bitsOf(m);
        }
    }
    bool contains(RunLoopMode running) const { return (bits_ & bitsOf(running)) != 0; }
    unsigned bits() const { return bits_; }

    static unsigned bitsOf(RunLoopMode mode)
    {
        switch (mode) {
        case RunLoopMode::Default:
            return 1;
        case RunLoopMode::Tracking:
            return 2;
        case RunLoopMode::Common:
            return 3;
        }
        return 0;
    }

private:
    unsigned bits_ = 0;
};

// An event loop of one thread: delayed performs, timers, blocks and main-thread performs, all
// timed on Clock::current(). Sources run in order of their fire time, then of scheduling; a source
// scheduled while the loop runs waits for the next turn. A source that throws is logged as an error and the loop
// goes on, as the worker queues do.
class RunLoop {
public:
    // The main thread's loop. The main thread is the process's initial thread.
    static RunLoop& main();
    // The calling thread's loop (made on first use).
    static RunLoop& current();
    static bool isMainThread();

    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // performSelector:withObject:afterDelay:inModes: -- a zero delay runs on the next turn.
    void performSelector(Selector selector, Clock::Duration delay = Clock::Duration::zero(),
                         RunLoopModes modes = RunLoopMode::Default);
    // A block on the next turn of the loop in the given modes (the main dispatch queue uses Common).
    void performBlock(std::function<void()> block, RunLoopModes modes = RunLoopMode::Default,
                      Clock::Duration delay = Clock::Duration::zero());
    void cancelPreviousPerformRequests(const void* target);
    void cancelPreviousPerformRequests(const void* target, const std::string& selectorName);

    // Runs `block` on the main thread in `modes` (the default mode only unless told otherwise). A waiter
    // gets what the block throws, or InternalInconsistencyException if the loop drops the block unrun;
    // waiting on the main thread runs it at once. The main dispatch queue's sync waits here, in the common modes.
    static void performOnMainThread(std::function<void()> block, bool waitUntilDone,
                                    RunLoopModes modes = RunLoopMode::Default);
    static void performOnMainThread(Selector selector, bool waitUntilDone, RunLoopModes modes = RunLoopMode::Default);

    void addTimer(const std::shared_ptr<Timer>& timer, RunLoopModes modes = RunLoopMode::Default);

    // Runs in the default mode until stop().
    void run();
    void stop();
    // Runs turns in `mode` until nothing is due now; never moves the clock.
    void runUntilIdle(RunLoopMode mode = RunLoopMode::Default);
    // Runs in `mode` for `duration` on the clock, letting it pass from one due source to the next and
    // finally to the end (Clock::passUntil: the system clock is waited on, a manual clock jumps).
    void runFor(Clock::Duration duration, RunLoopMode mode = RunLoopMode::Default);
    // One turn that waits, at most until `limitDate`, for a source to fire; true when one ran.
    bool runMode(RunLoopMode mode, Clock::TimePoint limitDate);
    // Turns in `mode` until `done()` holds, waiting for other threads to post work in between. `done` is
    // looked at after each turn and whenever the loop is woken, so what it reads changes through a source of
    // this loop or, from another thread, through a RunLoopCondition (or a change followed by wakeUp()).
    void runUntil(const std::function<bool()>& done, RunLoopMode mode = RunLoopMode::Default);
    // The same, bounded: false once `limit` of real time has passed without `done()` holding, whatever clock is
    // installed. The bound is for liveness: a wait that ought to end fails there instead of hanging. A `done()`
    // first seen to hold when the bound's alarm ends the wait changed without waking the loop, and the wait would
    // have hung without the bound: that too is false, with a warning in the log that says so.
    [[nodiscard]] bool runUntil(const std::function<bool()>& done, std::chrono::nanoseconds limit,
                                RunLoopMode mode = RunLoopMode::Default);
    // Wakes the loop from any thread (a wait in it returns and looks again), posting nothing.
    void wakeUp();

    // The mode of the innermost run, Default when the loop does not run.
    RunLoopMode currentMode() const;
    // Sources that are due now or later in `mode` (invalidated timers excluded).
    bool hasPendingSources(RunLoopMode mode = RunLoopMode::Default) const;
    // The intervals of the valid repeating timers scheduled in `mode`, shortest first: each wakes the loop again
    // and again, where a delayed perform wakes it once.
    std::vector<Clock::Duration> repeatingTimerIntervals(RunLoopMode mode = RunLoopMode::Default) const;

private:
    // Test support empties the main loop between tests (platform/foundation/testing/MainLoopReset.h).
    friend struct testing::MainLoopReset;

    // The thread main() belongs to: the process's first, recorded before any worker exists.
    static std::atomic<std::thread::id>& mainThreadId();

    struct Item {
        unsigned modes = 0;
        const void* target = nullptr; // none for blocks
        std::string name;
        std::function<void()> call;
        std::shared_ptr<Timer> timer;
    };
    using Key = std::pair<Clock::TimePoint, std::uint64_t>;
    struct Queued {
        Key key;
        Item item;
        bool live = false;
    };

    void enqueue(Clock::TimePoint fire, Item&& item);
    void enqueueNow(unsigned modes, const void* target, std::string&& name, std::function<void()>&& call);
    // Wakes a waiting loop; needless when the main loop's own thread schedules, since it is not waiting.
    void wake();
    std::size_t runTurn(RunLoopMode mode);
    Clock::TimePoint nextFireTime(RunLoopMode mode) const;
    void fireTimer(Item& item, Clock::TimePoint firedAt);
    // Runs the source; what it throws is logged and goes no further.
    void runReporting(Item& item, Clock::TimePoint now);
    // Zero-delay sources, in order of scheduling: a ring over a vector that keeps its capacity, so a
    // perform costs no allocation once the loop has warmed up. Cancelled ones leave a dead slot. The
    // capacity is a power of two.
    Queued& ringAt(std::size_t i) { return ring_[(ringHead_ + i) & (ring_.size() - 1)]; }
    const Queued& ringAt(std::size_t i) const { return ring_[(ringHead_ + i) & (ring_.size() - 1)]; }
    Item& ringPush(const Key& key);
    void ringTrimFront();

    mutable std::mutex mutex_;
    std::map<Key, Item> items_; // delayed sources and timers
    std::vector<Queued> ring_;
    std::size_t ringHead_ = 0;
    std::size_t ringCount_ = 0;
    std::uint64_t nextSeq_ = 1;
    bool stopRequested_ = false;
    std::vector<RunLoopMode> modeStack_;
    Wakeup wakeup_;
};

} // namespace ns
