#include "device/plugins/VoruzaDeviceSimulatedPenFeed.h"

#include "device/plugins/VoruzaDeviceSimulatedPenPlugin.h"
#include "platform/foundation/Device.h"

void VoruzaDeviceSimulatedPenFeed::useDesktopModelIdentifier()
{
    ns::Device::setModelIdentifier(kDesktopModelIdentifier);
}

long VoruzaDeviceSimulatedPenFeed::penButtonFor(Input input)
{
    switch (input) {
    case Input::MouseButton2:
    case Input::PenButton1Key:
        return 1;
    case Input::MouseButton3:
    case Input::PenButton2Key:
        return 2;
    }
    return 1;
}

void VoruzaDeviceSimulatedPenFeed::input(Input input, bool pressed)
{
    if (!plugin_)
        return;
    long button = penButtonFor(input);
    if (pressed)
        plugin_->pressButton(button);
    else
        plugin_->releaseButton(button);
}
