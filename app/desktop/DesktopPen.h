#pragma once

#include "platform/host/TouchMapper.h"

#include <memory>

class VoruzaDeviceSimulatedPenFeed;
class VoruzaDeviceSimulatedPenPlugin;

// The pen of the desktop: the simulated pen plug-in on the desktop model identifier, pressed by the
// middle and right mouse buttons and the '[' and ']' keys that the host hands on.
class DesktopPen : public std::enable_shared_from_this<DesktopPen> {
public:
    // Sets the desktop model identifier and installs the plug-in into the device kit's pen manager.
    static std::shared_ptr<DesktopPen> install();

    // The host's handler for input that is no touch.
    desktop::OtherInputHandler inputHandler();
    void input(const desktop::OtherInput& input);

    const std::shared_ptr<VoruzaDeviceSimulatedPenPlugin>& plugin() const { return plugin_; }

private:
    std::shared_ptr<VoruzaDeviceSimulatedPenPlugin> plugin_;
    std::shared_ptr<VoruzaDeviceSimulatedPenFeed> feed_;
};
