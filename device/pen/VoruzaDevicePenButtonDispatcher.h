#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

class VoruzaDevicePenManagerDelegate;

namespace ns {
class Timer;
}

// One button's gesture in progress.
class VoruzaDevicePenButtonRecord {
public:
    explicit VoruzaDevicePenButtonRecord(unsigned long buttonID) : buttonID(buttonID) {}
    ~VoruzaDevicePenButtonRecord();
    // Stops a pending timer and clears everything but the number.
    void reset();

    const unsigned long buttonID;
    bool buttonDown = false;
    unsigned long numClicks = 0;
    bool cancelled = false;
    double clickTimeDown = 0;
    double clickTimeUp = 0;
    std::shared_ptr<ns::Timer> timer;
};

// Turns a pen's button downs and ups into single, long, double, triple and quad clicks, and tells the pen
// manager's delegates; button 1's gestures go to the kit's own actions while the manager handles that
// button itself. Runs on the main thread; its timers run on the main run loop.
class VoruzaDevicePenButtonDispatcher {
public:
    // A gesture ends this long after a release without a new press (the single-precision value).
    static constexpr double kGestureWindow = static_cast<double>(0.18f);
    // A one-press gesture held this long or longer is a long click.
    static constexpr double kLongClickThreshold = static_cast<double>(0.48f);
    static constexpr unsigned long kLastButton = 5;

    using Delegates = std::vector<std::weak_ptr<VoruzaDevicePenManagerDelegate>>;

    // The manager's own list, shared: delegates that register later are told too. `automaticButtonOne` says
    // whether the manager handles button 1 itself at the time of each event.
    VoruzaDevicePenButtonDispatcher(std::shared_ptr<const Delegates> delegates,
                                    std::function<bool()> automaticButtonOne);
    ~VoruzaDevicePenButtonDispatcher();
    VoruzaDevicePenButtonDispatcher(const VoruzaDevicePenButtonDispatcher&) = delete;
    VoruzaDevicePenButtonDispatcher& operator=(const VoruzaDevicePenButtonDispatcher&) = delete;

    void dispatchPenButtonDown(unsigned long button, double withTimestamp);
    void dispatchPenButtonUp(unsigned long button, double withTimestamp);
    bool isPenButtonDown(unsigned long button) const;
    // The gesture under way (or, when none is, the next one) reports nothing.
    void cancelButtonPress(unsigned long button);
    void resetState();

private:
    enum class Gesture { SingleClick, LongClick, DoubleClick, TripleClick, QuadClick };
    bool automaticFor(unsigned long button) const { return button == 1 && automaticButtonOne_(); }
    void buttonTimerTick(VoruzaDevicePenButtonRecord& record);
    void report(Gesture gesture, unsigned long button, double timestamp);
    std::vector<std::shared_ptr<VoruzaDevicePenManagerDelegate>> delegates() const;

    std::array<std::unique_ptr<VoruzaDevicePenButtonRecord>, kLastButton + 1> records_;
    std::shared_ptr<const Delegates> delegates_;
    std::function<bool()> automaticButtonOne_;
};
