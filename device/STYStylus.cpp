#include "device/STYStylus.h"

#include "device/STYStylusDelegate.h"
#include "platform/foundation/runloop/Clock.h"
#include "platform/ui/kernel/Touch.h"

#include <chrono>

double STYStylus::currentMediaTime()
{
    auto since = ns::Clock::current()->now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

double STYStylus::getFilteredPressure(ui::Point, double, bool, bool)
{
    return 1.0;
}

double STYStylus::getFilteredPressure(ui::Point point, bool isNewStroke, bool useFilter)
{
    return getFilteredPressure(point, currentMediaTime(), isNewStroke, useFilter);
}

bool STYStylus::isInRange() const
{
    long rssi = RSSI_.value_or(0);
    return rssi == 0 || rssi > -66;
}

ui::Point STYStylus::location(const ui::Touch& touch, const ui::View* inView) const
{
    return touch.locationInView(inView);
}

ui::Point STYStylus::previousLocation(const ui::Touch& touch, const ui::View* inView) const
{
    return touch.previousLocationInView(inView);
}

void STYStylus::changeStylusState(std::int32_t state)
{
    setObservedValue("stylusState", stylusState_, state);
    if (auto d = delegate())
        d->stylusStateChanged(state);
}

void STYStylus::changeStylusButton(std::int64_t button, bool pressed)
{
    if (button == 1)
        setObservedValue("isButton1Pressed", isButton1Pressed_, pressed);
    else
        setObservedValue("isButton2Pressed", isButton2Pressed_, pressed);
    if (auto d = delegate())
        d->stylusButton(button, pressed);
}

void STYStylus::changeIsApplyingPressure(bool pressed)
{
    setObservedValue("isApplyingPressure", isApplyingPressure_, pressed);
    if (auto d = delegate())
        d->stylusTipPressed(pressed);
}
