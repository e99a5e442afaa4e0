/*
 * Implements the recorder's log and its installation as the current hub. Operations append to
 * calls through record, and the query methods scan that list from the start, so clearing or
 * editing it changes their answers.
 */
#include "device/kit/core/testing/RecordingDeviceHub.h"

#include "platform/ui/kernel/ViewController.h"

#include <algorithm>

namespace device_testing {

RecordingDeviceHub::RecordingDeviceHub()
{
    install(this);
}

RecordingDeviceHub::~RecordingDeviceHub()
{
    uninstall(this);
}

std::shared_ptr<ui::ViewController> RecordingDeviceHub::topViewController()
{
    record("topViewController");
    // The controller is made on first request and kept, so later requests return the same one.
    if (!top_)
        top_ = ui::ViewController::create();
    return top_;
}

void RecordingDeviceHub::record(std::string name)
{
    // The time is read from the current clock, so under a manual clock it is the test's own time.
    calls.push_back({std::move(name), ns::Clock::current()->now()});
}

std::vector<std::string> RecordingDeviceHub::names() const
{
    std::vector<std::string> out;
    for (const auto& call : calls)
        out.push_back(call.name);
    return out;
}

ns::Clock::TimePoint RecordingDeviceHub::timeOf(const std::string& name) const
{
    auto it = std::find_if(calls.begin(), calls.end(), [&](const Call& c) { return c.name == name; });
    // An unrecorded name gives a default time point, so check count first when that difference
    // matters.
    return it == calls.end() ? ns::Clock::TimePoint() : it->at;
}

int RecordingDeviceHub::count(const std::string& name) const
{
    return int(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.name == name; }));
}

} // namespace device_testing
