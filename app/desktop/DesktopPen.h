#pragma once

#include "platform/host/TouchMapper.h"

#include <memory>

class VoruzaDeviceSimulatedPenFeed;
class VoruzaDeviceSimulatedPenPlugin;

// The pen of the desktop: the simulated pen plug-in on the desktop model identifier, pressed by the
// middle and right mouse buttons and the '[' and ']' keys that the host hands on, and switched on and off
// by the '\' key.
class DesktopPen : public std::enable_shared_from_this<DesktopPen> {
public:
    // Sets the desktop model identifier and registers the plug-in's factory entry, so the device kit's pen
    // manager makes it when the kit starts.
    static std::shared_ptr<DesktopPen> install();

    // The host's handler for input that is no touch.
    desktop::OtherInputHandler inputHandler();
    void input(const desktop::OtherInput& input);

    // The plug-in the kit made; none before the kit starts.
    std::shared_ptr<VoruzaDeviceSimulatedPenPlugin> plugin() const;

private:
    std::shared_ptr<VoruzaDeviceSimulatedPenFeed> feed_;
};
