/*
 * Static helpers that keep no state and ask the hub afresh on each call, so a pen change shows in
 * the next text. Without a hub or manager the pen is null, and withShortName then inserts an empty
 * name.
 */
#include "device/setup/VoruzaDevicePenSetupSupport.h"

#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "platform/foundation/text/Format.h"

std::shared_ptr<VoruzaDevicePenManager> VoruzaDevicePenSetupSupport::penManager()
{
    auto* hub = VoruzaDeviceHub::installed();
    return hub ? hub->penManager() : nullptr;
}

std::shared_ptr<VoruzaDevicePen> VoruzaDevicePenSetupSupport::connectedPen()
{
    auto manager = penManager();
    return manager ? manager->connectedPen() : nullptr;
}

std::string VoruzaDevicePenSetupSupport::text(const char* key)
{
    return VoruzaDeviceBundleManager::localizedString(key);
}

// With the name "Nib", times = 2 passes it twice and falls back to "Nib Nib"; any other count
// passes it once.
std::string VoruzaDevicePenSetupSupport::withShortName(const char* key, int times)
{
    auto pen = connectedPen();
    const std::string name = pen ? pen->vendorModelShortName() : std::string();
    // The fallback keeps the name when a translated text does not fit it.
    if (times == 2)
        return ns::formatLocalized(text(key), "%@ %@", {name, name});
    return ns::formatLocalized(text(key), "%@", {name});
}
