/*
 * Works out the screen size that fits a device orientation and hands both to the application in
 * one call.
 */
#include "platform/ui/testing/DeviceRotation.h"

#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"

#include <algorithm>

namespace ui::testing {

void turnDevice(ns::Device::Orientation orientation)
{
    const Size host = Screen::mainScreen()->hostSize();
    // Sorting the sides makes the result independent of how the host stands: 1024 by 768 and 768
    // by 1024 both give 768 by 1024 for portrait, so repeating a turn changes nothing.
    const double longSide = std::max(host.width, host.height), shortSide = std::min(host.width, host.height);
    Size size = host;
    // An interface that will not turn keeps the screen as it is; the device turns under it.
    const InterfaceOrientation wanted = interfaceOrientationForDeviceOrientation(orientation);
    if (wanted != InterfaceOrientation::Unknown &&
        !Application::sharedApplication()->allowsInterfaceOrientation(wanted)) {
        Application::sharedApplication()->screenDidChangeSize(host, orientation);
        return;
    }
    switch (orientation) {
    case ns::Device::Orientation::Portrait:
    case ns::Device::Orientation::PortraitUpsideDown:
        size = {shortSide, longSide};
        break;
    case ns::Device::Orientation::LandscapeLeft:
    case ns::Device::Orientation::LandscapeRight:
        size = {longSide, shortSide};
        break;
    // Orientations that are neither portrait nor landscape keep the host's size.
    default:
        break;
    }
    Application::sharedApplication()->screenDidChangeSize(size, orientation);
}

} // namespace ui::testing
