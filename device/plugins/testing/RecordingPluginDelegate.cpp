#include "device/plugins/testing/RecordingPluginDelegate.h"

#include "platform/foundation/runloop/RunLoop.h"

#include <cstdio>

namespace device_testing {

namespace {
std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}
} // namespace

void RecordingPluginDelegate::add(std::string report)
{
    std::lock_guard lock(mutex_);
    if (!ns::RunLoop::isMainThread())
        offMain_ = true;
    reports_.push_back(std::move(report));
}

std::vector<std::string> RecordingPluginDelegate::reports() const
{
    std::lock_guard lock(mutex_);
    return reports_;
}

void RecordingPluginDelegate::clear()
{
    std::lock_guard lock(mutex_);
    reports_.clear();
}

bool RecordingPluginDelegate::reportedOffMain() const
{
    std::lock_guard lock(mutex_);
    return offMain_;
}

void RecordingPluginDelegate::penPluginDidDiscoverPen(const Plugin&, const std::string& modelID,
                                                      const std::string& serial, double pressure)
{
    add("discover " + modelID + " " + serial + " " + number(pressure));
}

void RecordingPluginDelegate::penDidChangePressure(const Plugin&, double pressure)
{
    add("pressure " + number(pressure));
}

void RecordingPluginDelegate::penDidChangeTouchType(const Plugin&, const ui::Touch*, unsigned long from,
                                                    unsigned long to)
{
    add("touch type " + std::to_string(from) + " " + std::to_string(to));
}

void RecordingPluginDelegate::penButtonDown(const Plugin&, unsigned long button, double timestamp)
{
    add("down " + std::to_string(button) + " " + number(timestamp));
}

void RecordingPluginDelegate::penButtonUp(const Plugin&, unsigned long button, double timestamp)
{
    add("up " + std::to_string(button) + " " + number(timestamp));
}

} // namespace device_testing
