/*
 * Translates the desktop's buttons and keys into calls on the simulated pen: the connect key
 * toggles the connection, the other inputs press and release its two buttons.
 */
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
    case Input::ConnectKey:
        return 0;
    }
    // Needed for an enum value outside the named ones, and treated as no button.
    return 0;
}

std::shared_ptr<VoruzaDeviceSimulatedPenPlugin> VoruzaDeviceSimulatedPenFeed::plugin() const
{
    // Looked up anew on each call, so a plug-in the manager creates later is still found.
    return plugin_ ? plugin_ : VoruzaDeviceSimulatedPenPlugin::installed();
}

void VoruzaDeviceSimulatedPenFeed::input(Input input, bool pressed)
{
    auto target = plugin();
    if (!target)
        return;
    if (input == Input::ConnectKey) {
        // Only the press toggles; acting on the release too would undo it.
        if (!pressed)
            return;
        if (target->isConnected())
            target->disconnect();
        else
            target->connect();
        return;
    }
    long button = penButtonFor(input);
    if (pressed)
        target->pressButton(button);
    else
        target->releaseButton(button);
}
