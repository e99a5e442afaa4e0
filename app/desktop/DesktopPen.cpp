/*
 * Forwards the host's mouse button and key events to the simulated pen feed. install sets up the
 * plug-in and the feed, inputHandler wraps the pen for the host, and input translates what
 * arrives.
 */
#include "app/desktop/DesktopPen.h"

#include "device/plugins/VoruzaDeviceSimulatedPenFeed.h"
#include "device/plugins/VoruzaDeviceSimulatedPenPlugin.h"

#include <optional>

std::shared_ptr<DesktopPen> DesktopPen::install()
{
    VoruzaDeviceSimulatedPenFeed::useDesktopModelIdentifier();
    VoruzaDeviceSimulatedPenPlugin::registerFactoryEntry();
    auto pen = std::make_shared<DesktopPen>();
    pen->feed_ = std::make_shared<VoruzaDeviceSimulatedPenFeed>();
    return pen;
}

std::shared_ptr<VoruzaDeviceSimulatedPenPlugin> DesktopPen::plugin() const
{
    return feed_ ? feed_->plugin() : nullptr;
}

desktop::OtherInputHandler DesktopPen::inputHandler()
{
    // A weak reference, so that the host's handler does not keep the pen alive; events that arrive
    // after the pen is gone are dropped.
    std::weak_ptr<DesktopPen> weak = weak_from_this();
    return [weak](const desktop::OtherInput& input) {
        if (auto pen = weak.lock())
            pen->input(input);
    };
}

void DesktopPen::input(const desktop::OtherInput& input)
{
    using Input = VoruzaDeviceSimulatedPenFeed::Input;
    // Stays empty for other buttons and keys, which are then ignored: button 2 gives MouseButton2,
    // button 1 gives nothing. Releases are forwarded as well as presses.
    std::optional<Input> which;
    if (input.kind == desktop::OtherInput::Kind::MouseButton) {
        if (input.button == 2)
            which = Input::MouseButton2;
        else if (input.button == 3)
            which = Input::MouseButton3;
    } else if (input.key == VoruzaDeviceSimulatedPenFeed::kPenButton1Key) {
        which = Input::PenButton1Key;
    } else if (input.key == VoruzaDeviceSimulatedPenFeed::kPenButton2Key) {
        which = Input::PenButton2Key;
    } else if (input.key == VoruzaDeviceSimulatedPenFeed::kConnectKey) {
        which = Input::ConnectKey;
    }
    if (which && feed_)
        feed_->input(*which, input.pressed);
}
