/*
 * Fetches the clipboard's texts and images from the device kit's bundle, and fills the connected
 * pen's name into texts that have a place for it.
 */
#include "device/clipboard/ui/VoruzaDeviceClipboardResources.h"

#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "platform/foundation/text/Format.h"

std::string clipboardText(const std::string& key)
{
    return VoruzaDeviceBundleManager::localizedString(key);
}

std::string clipboardTextWithPenName(const std::string& key)
{
    // Looked up on each call. No hub, no pen manager and no connected pen all leave this null and
    // lead to the generic name.
    std::shared_ptr<VoruzaDevicePen> pen;
    if (auto* hub = VoruzaDeviceHub::installed())
        if (auto manager = hub->penManager())
            pen = manager->connectedPen();
    // Without a pen, the generic name the pen itself falls back to.
    const std::string name = pen ? pen->vendorModelShortName() : clipboardText("IDS_GENERIC_PEN_SHORT_NAME");
    return ns::formatLocalized(clipboardText(key), "%@", {name});
}

cg::Image clipboardImage(const std::string& name)
{
    return VoruzaDeviceBundleManager::getImage(name);
}
