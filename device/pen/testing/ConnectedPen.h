#pragma once

#include "device/pen/VoruzaDevicePenManager.h"
#include "device/pen/testing/ScriptedPenPlugin.h"

#include <memory>

namespace device_testing {

// A pen manager started over one scripted plug-in, for screens that show only while a pen is connected:
// `connect` has the plug-in report its pen, as a pen kit would, so the status is 2; `disconnect` reports
// it gone. The plug-in's factory entry lasts as long as this object. Main thread, after the defaults and
// the hub the manager uses are in place.
class ConnectedPen {
public:
    ConnectedPen();
    ConnectedPen(const ConnectedPen&) = delete;
    ConnectedPen& operator=(const ConnectedPen&) = delete;

    void connect();
    void disconnect();

    std::shared_ptr<ScriptedPenPlugin> plugin = ScriptedPenPlugin::create();
    std::shared_ptr<VoruzaDevicePenManager> manager;

private:
    ScopedPenPluginEntry entry_;
};

} // namespace device_testing
