#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"

namespace ns {

const char* const DeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

namespace {

// Main thread only, as the notices are.
Device::Orientation gOrientation = Device::Orientation::Unknown;
long gGenerating = 0;

} // namespace

Device::Orientation Device::orientation()
{
    return gOrientation;
}

void Device::setOrientation(Orientation orientation)
{
    if (orientation == gOrientation) {
        return;
    }
    gOrientation = orientation;
    if (gGenerating > 0) {
        NotificationCenter::defaultCenter().postNotificationName(DeviceOrientationDidChangeNotification);
    }
}

void Device::beginGeneratingDeviceOrientationNotifications()
{
    ++gGenerating;
}

void Device::endGeneratingDeviceOrientationNotifications()
{
    if (gGenerating > 0) {
        --gGenerating;
    }
}

bool Device::isGeneratingDeviceOrientationNotifications()
{
    return gGenerating > 0;
}

void Device::resetOrientation()
{
    gOrientation = Orientation::Unknown;
    gGenerating = 0;
}

} // namespace ns
