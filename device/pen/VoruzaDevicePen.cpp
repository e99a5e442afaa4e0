#include "device/pen/VoruzaDevicePen.h"

#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/pen/VoruzaDevicePenVendorPlugin.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <chrono>

namespace {
bool isWritingStyle(std::uint64_t value)
{
    return value == 1 || value == 2 || value == 4 || value == 8 || value == 16 || value == 32;
}

ns::Clock::Duration seconds(double s)
{
    return std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(s));
}

const cg::Color kBlack{0, 0, 0, 1};

// Switching the light off is best effort: a pen that refuses keeps its light until the next colour.
void switchOff(VoruzaDevicePenVendorPlugin& plugin, double transition)
{
    ns::ErrorPtr ignored;
    if (!plugin.illuminatePenLEDWithColor(kBlack, transition, &ignored))
        ns::log(ns::LogLevel::Debug, "pen light not switched off");
}
} // namespace

VoruzaDevicePen::~VoruzaDevicePen()
{
    if (lightTimer_)
        lightTimer_->invalidate();
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

void VoruzaDevicePen::setConnectedPenPlugin(const std::shared_ptr<VoruzaDevicePenVendorPlugin>& plugin)
{
    if (!plugin || connectedPlugin())
        return;
    plugin_ = plugin;
    std::weak_ptr<VoruzaDevicePen> weak = weak_from_this();
    ns::RunLoop::main().performSelector(ns::Selector(this, "cacheOwnerLink",
                                                     [weak] {
                                                         if (auto pen = weak.lock())
                                                             pen->cacheOwnerLink();
                                                     }),
                                        seconds(0.5));
}

void VoruzaDevicePen::clearConnectedPenPlugin()
{
    if (!connectedPlugin())
        return;
    plugin_.reset();
    ownerLink_.reset();
}

std::optional<std::string> VoruzaDevicePen::vendorModelID() const
{
    auto p = connectedPlugin();
    return p ? p->vendorModelID() : std::nullopt;
}

std::optional<std::string> VoruzaDevicePen::vendorModelName() const
{
    auto p = connectedPlugin();
    return p ? p->vendorModelName() : std::nullopt;
}

std::string VoruzaDevicePen::vendorModelShortName() const
{
    auto p = connectedPlugin();
    auto name = p ? p->vendorModelShortName() : std::nullopt;
    if (name && !name->empty())
        return *name;
    return VoruzaDeviceBundleManager::localizedString("IDS_GENERIC_PEN_SHORT_NAME");
}

std::optional<std::string> VoruzaDevicePen::identityName() const
{
    auto p = connectedPlugin();
    // A read error leaves the name as the plug-in answered it.
    return p ? p->readFriendlyNameFromPen(nullptr) : std::nullopt;
}

std::optional<std::string> VoruzaDevicePen::identityNameOrVendorModelName() const
{
    if (!isConnected())
        return std::nullopt;
    auto name = identityName();
    return name && !name->empty() ? name : vendorModelName();
}

cg::Color VoruzaDevicePen::identityColor() const
{
    auto p = connectedPlugin();
    if (!p || !p->doesPenHaveMultiColorLED())
        return {0, 0, 0, 0};
    return p->readIdentityColorFromPen(nullptr);
}

std::optional<std::string> VoruzaDevicePen::hardwareVersion() const
{
    auto p = connectedPlugin();
    return p ? p->hardwareVersion() : std::nullopt;
}

std::optional<std::string> VoruzaDevicePen::firmwareVersion() const
{
    auto p = connectedPlugin();
    return p ? p->firmwareVersion() : std::nullopt;
}

std::optional<std::string> VoruzaDevicePen::serialNumber() const
{
    auto p = connectedPlugin();
    return p ? p->serialNumber() : std::nullopt;
}

unsigned long VoruzaDevicePen::batteryLevel() const
{
    auto p = connectedPlugin();
    return p ? p->batteryLevel() : 0;
}

double VoruzaDevicePen::pressure() const
{
    auto p = connectedPlugin();
    return p ? p->pressure() : 0;
}

unsigned long VoruzaDevicePen::numberOfButtons() const
{
    auto p = connectedPlugin();
    return p ? std::min(p->numberOfButtons(), kMaximumButtons) : 0;
}

bool VoruzaDevicePen::hasMultiColorLED() const
{
    auto p = connectedPlugin();
    return p && p->doesPenHaveMultiColorLED();
}

bool VoruzaDevicePen::isIdentitySupported() const
{
    auto p = connectedPlugin();
    return p && p->doesPenHaveFriendlyName();
}

bool VoruzaDevicePen::isFactoryFresh() const
{
    auto p = connectedPlugin();
    return p && p->isPenSetToFactoryDefaults(nullptr);
}

bool VoruzaDevicePen::isCirraneSupported() const
{
    auto p = connectedPlugin();
    return p && p->isPenCirraneCompatible();
}

bool VoruzaDevicePen::isPressureDynamic() const
{
    auto p = connectedPlugin();
    return p && p->isPenPressureDynamic();
}

unsigned long VoruzaDevicePen::penSupportedWritingStyles() const
{
    auto p = connectedPlugin();
    return p ? p->supportedWritingStyles() : 0;
}

bool VoruzaDevicePen::isVoruzaNibbet() const
{
    return vendorModelID() == std::optional<std::string>(kMakersModelID);
}

std::optional<std::string> VoruzaDevicePen::getCrossManufacturerCrossModelUniqueID() const
{
    auto p = connectedPlugin();
    auto manager = manager_.lock();
    if (!p || !manager)
        return std::nullopt;
    return manager->crossManufacturerCrossModelUniqueID(p);
}

bool VoruzaDevicePen::isButtonDown(unsigned long button) const
{
    auto manager = manager_.lock();
    return manager && manager->isPenButtonDown(button);
}

std::optional<ns::Data> VoruzaDevicePen::preferenceData() const
{
    auto p = connectedPlugin();
    if (!p || isFactoryFresh())
        return std::nullopt;
    return p->readPreferenceDataFromPen(nullptr);
}

std::optional<unsigned long> VoruzaDevicePen::preferredWritingStyle(bool validOnly) const
{
    if (auto data = preferenceData()) {
        std::uint64_t value = 0;
        const auto& bytes = data->vector();
        for (std::size_t i = 0; i < 8 && i < bytes.size(); ++i)
            value |= std::uint64_t(bytes[i]) << (8 * i);
        if (isWritingStyle(value))
            return static_cast<unsigned long>(value);
        return validOnly ? std::nullopt : std::optional<unsigned long>(kFallbackWritingStyle);
    }
    auto id = getCrossManufacturerCrossModelUniqueID();
    auto stored = ns::UserDefaults::standardUserDefaults()->dictionaryForKey(kWritingStylePreferenceKey);
    if (!id || !stored)
        return std::nullopt;
    const ns::Value& value = stored->objectForKey(*id);
    if (!value.isNumber())
        return std::nullopt;
    return static_cast<unsigned long>(value.unsignedValue());
}

unsigned long VoruzaDevicePen::penWritingStyle() const
{
    if (auto style = preferredWritingStyle(false))
        return *style;
    auto p = connectedPlugin();
    return p ? p->writingStyle() : 0;
}

void VoruzaDevicePen::refreshWritingStyleOnPen()
{
    auto p = connectedPlugin();
    if (!p)
        return;
    if (auto style = preferredWritingStyle(true))
        p->setWritingStyle(*style);
}

void VoruzaDevicePen::illuminatePenLEDWithColor(const cg::Color& color, double transition, double duration)
{
    auto p = connectedPlugin();
    if (!p || !p->doesPenHaveMultiColorLED())
        return;
    const bool cancelled = lightTimer_ != nullptr;
    if (lightTimer_)
        lightTimer_->invalidate();
    lightTimer_ = nullptr;
    ns::ErrorPtr error;
    if (p->illuminatePenLEDWithColor(color, transition, &error)) {
        if (duration > 0 && !(color.red == 0 && color.green == 0 && color.blue == 0)) {
            std::weak_ptr<VoruzaDevicePen> weak = weak_from_this();
            lightTimer_ = ns::Timer::create(seconds(duration), false, [weak, transition](ns::Timer&) {
                auto pen = weak.lock();
                auto plugin = pen ? pen->connectedPlugin() : nullptr;
                if (!pen || !plugin)
                    return;
                pen->lightTimer_ = nullptr;
                switchOff(*plugin, transition);
            });
            ns::RunLoop::main().addTimer(lightTimer_);
        }
    } else if (cancelled) {
        // The earlier colour would otherwise stay on without its switch-off.
        switchOff(*p, 0);
    }
}

void VoruzaDevicePen::extinguishPenLEDWithTransitionTime(double transition)
{
    auto p = connectedPlugin();
    if (!p || !p->doesPenHaveMultiColorLED())
        return;
    if (lightTimer_)
        lightTimer_->invalidate();
    lightTimer_ = nullptr;
    switchOff(*p, transition);
}

void VoruzaDevicePen::displayIdentityColor()
{
    illuminatePenLEDWithColor(identityColor(), 0.5, 2);
}

std::optional<std::string> VoruzaDevicePen::cirraneOwnerLink() const
{
    return isConnected() ? ownerLink_ : std::nullopt;
}

bool VoruzaDevicePen::isPenCirraneAccountConfigured() const
{
    return ownerLink_ && !ownerLink_->empty();
}

void VoruzaDevicePen::cacheOwnerLink()
{
    auto p = connectedPlugin();
    if (!p)
        return;
    // A read error leaves the link as the plug-in answered it.
    ownerLink_ = p->readOwnerLinkFromPen(nullptr);
}
