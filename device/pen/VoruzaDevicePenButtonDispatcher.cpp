#include "device/pen/VoruzaDevicePenButtonDispatcher.h"

#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/pen/VoruzaDevicePenManagerDelegate.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"

#include <chrono>

VoruzaDevicePenButtonRecord::~VoruzaDevicePenButtonRecord()
{
    if (timer)
        timer->invalidate();
}

void VoruzaDevicePenButtonRecord::reset()
{
    if (timer)
        timer->invalidate();
    timer = nullptr;
    buttonDown = false;
    numClicks = 0;
    clickTimeDown = 0;
    clickTimeUp = 0;
    cancelled = false;
}

VoruzaDevicePenButtonDispatcher::VoruzaDevicePenButtonDispatcher(std::shared_ptr<const Delegates> delegates,
                                                                 std::function<bool()> automaticButtonOne)
    : delegates_(std::move(delegates)), automaticButtonOne_(std::move(automaticButtonOne))
{
    for (unsigned long b = 0; b <= kLastButton; ++b)
        records_[b] = std::make_unique<VoruzaDevicePenButtonRecord>(b);
}

VoruzaDevicePenButtonDispatcher::~VoruzaDevicePenButtonDispatcher() = default;

std::vector<std::shared_ptr<VoruzaDevicePenManagerDelegate>> VoruzaDevicePenButtonDispatcher::delegates() const
{
    std::vector<std::shared_ptr<VoruzaDevicePenManagerDelegate>> out;
    for (const auto& d : *delegates_)
        if (auto held = d.lock())
            out.push_back(std::move(held));
    return out;
}

void VoruzaDevicePenButtonDispatcher::dispatchPenButtonDown(unsigned long button, double timestamp)
{
    if (button > kLastButton)
        return;
    auto& record = *records_[button];
    if (!record.buttonDown) {
        record.buttonDown = true;
        ++record.numClicks;
        record.clickTimeDown = timestamp;
        // A press within the gesture window goes on with the gesture.
        if (record.timer)
            record.timer->invalidate();
        record.timer = nullptr;
    }
    if (automaticFor(button))
        return;
    for (auto& d : delegates())
        d->penButtonDown(long(button), timestamp);
}

void VoruzaDevicePenButtonDispatcher::dispatchPenButtonUp(unsigned long button, double timestamp)
{
    if (button > kLastButton)
        return;
    auto& record = *records_[button];
    record.buttonDown = false;
    record.clickTimeUp = timestamp;
    if (record.timer)
        record.timer->invalidate();
    VoruzaDevicePenButtonRecord* carried = &record;
    record.timer = ns::Timer::create(
        std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(kGestureWindow)), false,
        [this, carried](ns::Timer&) { buttonTimerTick(*carried); });
    ns::RunLoop::main().addTimer(record.timer);
    if (automaticFor(button))
        return;
    for (auto& d : delegates())
        d->penButtonUp(long(button), timestamp);
}

void VoruzaDevicePenButtonDispatcher::buttonTimerTick(VoruzaDevicePenButtonRecord& record)
{
    if (record.timer)
        record.timer->invalidate();
    record.timer = nullptr;
    const unsigned long clicks = record.cancelled ? 0 : record.numClicks;
    const unsigned long button = record.buttonID;
    const double at = record.clickTimeUp;
    const bool longPress = record.clickTimeUp - record.clickTimeDown >= kLongClickThreshold;
    record.cancelled = false;
    record.numClicks = 0;
    switch (clicks) {
    case 1:
        report(longPress ? Gesture::LongClick : Gesture::SingleClick, button, at);
        break;
    case 2:
        report(Gesture::DoubleClick, button, at);
        break;
    case 3:
        report(Gesture::TripleClick, button, at);
        break;
    case 4:
        report(Gesture::QuadClick, button, at);
        break;
    default:
        break;
    }
}

void VoruzaDevicePenButtonDispatcher::report(Gesture gesture, unsigned long button, double timestamp)
{
    if (automaticFor(button)) {
        auto* hub = VoruzaDeviceHub::installed();
        if (!hub)
            return;
        switch (gesture) {
        case Gesture::SingleClick:
            hub->handleSDKDefaultButtonOneSingleClick();
            break;
        case Gesture::LongClick:
            hub->handleSDKDefaultButtonOneLongClick();
            break;
        case Gesture::DoubleClick:
            hub->handleSDKDefaultButtonOneDoubleClick();
            break;
        case Gesture::TripleClick:
            hub->handleSDKDefaultButtonOneTripleClick();
            break;
        case Gesture::QuadClick:
            hub->handleSDKDefaultButtonOneQuadClick();
            break;
        }
        return;
    }
    for (auto& d : delegates()) {
        switch (gesture) {
        case Gesture::SingleClick:
            d->penButtonSingleClick(long(button), timestamp);
            break;
        case Gesture::LongClick:
            d->penButtonLongClick(long(button), timestamp);
            break;
        case Gesture::DoubleClick:
            d->penButtonDoubleClick(long(button), timestamp);
            break;
        case Gesture::TripleClick:
            d->penButtonTripleClick(long(button), timestamp);
            break;
        case Gesture::QuadClick:
            d->penButtonQuadClick(long(button), timestamp);
            break;
        }
    }
}

bool VoruzaDevicePenButtonDispatcher::isPenButtonDown(unsigned long button) const
{
    return button <= kLastButton && records_[button]->buttonDown;
}

void VoruzaDevicePenButtonDispatcher::cancelButtonPress(unsigned long button)
{
    if (button <= kLastButton)
        records_[button]->cancelled = true;
}

void VoruzaDevicePenButtonDispatcher::resetState()
{
    for (auto& record : records_)
        record->reset();
}
