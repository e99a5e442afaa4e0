#pragma once

#include "device/pen/VoruzaDevicePenVendorPlugin.h"

#include <mutex>
#include <string>
#include <vector>

namespace device_testing {

// The pen manager as a plug-in sees it: each report as a line ("connect", "battery 75", …), and whether
// any arrived off the main thread.
class RecordingPluginDelegate : public VoruzaDevicePenVendorPluginDelegate {
public:
    std::vector<std::string> reports() const;
    void clear();
    bool reportedOffMain() const;

    void penPluginStarted(const Plugin&) override { add("started"); }
    void penPluginStopped(const Plugin&) override { add("stopped"); }
    void penPluginDidDiscoverPen(const Plugin&, const std::string& modelID, const std::string& serial,
                                 double pressure) override;
    void penPluginPenDidConnect(const Plugin&) override { add("connect"); }
    void penPluginPenDidDisconnect(const Plugin&) override { add("disconnect"); }
    void penDidChangeBattery(const Plugin&, unsigned long level) override { add("battery " + std::to_string(level)); }
    void penDidChangePressure(const Plugin&, double pressure) override;
    void penDidChangeTouchType(const Plugin&, const ui::Touch*, unsigned long from, unsigned long to) override;
    void penButtonDown(const Plugin&, unsigned long button, double timestamp) override;
    void penButtonUp(const Plugin&, unsigned long button, double timestamp) override;

private:
    void add(std::string report);
    mutable std::mutex mutex_; // guards reports_ and offMain_
    std::vector<std::string> reports_;
    bool offMain_ = false;
};

} // namespace device_testing
