#include "device/pen/VoruzaDevicePen.h"

#include "device/kit/core/VoruzaClipboardDataService.h"
#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "device/pen/VoruzaDevicePenVendorPlugin.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/foundation/files/UserDefaults.h"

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
constexpr std::size_t kPreferenceBlockSize = 8;

ns::ErrorPtr penError(long code)
{
    return ns::Error::create(VoruzaDevicePen::kErrorDomain, code);
}

// The plug-in's own error, or ours when it failed without one.
ns::ErrorPtr pluginError(const ns::ErrorPtr& error)
{
    return error ? error : penError(VoruzaDevicePen::kErrorPluginFailed);
}

void failNoPen(const VoruzaDevicePen::ErrorBlock& onError)
{
    if (onError)
        onError(penError(VoruzaDevicePen::kErrorNoPen));
}

bool isSignedIn()
{
    auto auth = VoruzaUXAuthManager::sharedManager();
    return auth && auth->isAuthenticated();
}

// Switching the light off is best effort: a pen that refuses keeps its light until the next colour.
void switchOff(VoruzaDevicePenVendorPlugin& plugin, double transition)
{
    ns::ErrorPtr ignored;
    if (!plugin.illuminatePenLEDWithColor(kBlack, transition, &ignored))
        ns::log(ns::LogLevel::Debug, "pen light not switched off");
}
} // namespace

std::shared_ptr<VoruzaDevicePen> VoruzaDevicePen::create(std::weak_ptr<const VoruzaDevicePenManagerQueries> manager)
{
    auto pen = std::make_shared<VoruzaDevicePen>(std::move(manager));
    std::weak_ptr<VoruzaDevicePen> weak = pen;
    auto& center = ns::NotificationCenter::defaultCenter();
    center.addObserver(pen.get(), VoruzaAuthManagerLoggedInNotification, nullptr, [weak](const ns::Notification&) {
        if (auto p = weak.lock())
            p->authDidLogin();
    });
    center.addObserver(pen.get(), VoruzaAuthManagerLoggedOutNotification, nullptr, [weak](const ns::Notification&) {
        if (auto p = weak.lock())
            p->authDidLogout();
    });
    return pen;
}

VoruzaDevicePen::VoruzaDevicePen(std::weak_ptr<const VoruzaDevicePenManagerQueries> manager)
    : manager_(std::move(manager)), clipboardService_(VoruzaClipboardDataService::create())
{
}

VoruzaDevicePen::~VoruzaDevicePen()
{
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    if (lightTimer_)
        lightTimer_->invalidate();
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

void VoruzaDevicePen::setConnectedPenPlugin(const std::shared_ptr<VoruzaDevicePenVendorPlugin>& plugin)
{
    if (!plugin)
        return;
    {
        std::lock_guard lock(pluginMutex_);
        if (plugin_.lock())
            return;
        plugin_ = plugin;
    }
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
    {
        std::lock_guard lock(pluginMutex_);
        if (!plugin_.lock())
            return;
        plugin_.reset();
    }
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
    ownerLink_.reset();
}

std::shared_ptr<VoruzaDevicePenVendorPlugin> VoruzaDevicePen::connectedPlugin() const
{
    std::lock_guard lock(pluginMutex_);
    return plugin_.lock();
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

void VoruzaDevicePen::setIdentityName(const std::string& name)
{
    auto p = connectedPlugin();
    if (!p || !isIdentitySupported())
        return;
    ns::ErrorPtr ignored;
    if (!p->writeFriendlyNameToPen(name, &ignored))
        return;
    auto reachability = VoruzaNetworkReachability::sharedNetworkReachability();
    if (!reachability || !reachability->isOnline() || !isSignedIn() || !isPenCirraneAccountConfigured() ||
        !isPenOwnerMatchCirraneUser() || isFactoryFresh())
        return;
    // The cloud's copy of the name follows when it can; the pen already has it.
    clipboardService_->updatePenNameWithPen(shared_from_this(), identityNameOrVendorModelName().value_or(""), {}, {});
}

void VoruzaDevicePen::setIdentityColor(const cg::Color& color)
{
    auto p = connectedPlugin();
    if (!p || !p->doesPenHaveMultiColorLED())
        return;
    ns::ErrorPtr ignored;
    if (!p->writeIdentityColorToPen(color, &ignored))
        ns::log(ns::LogLevel::Debug, "pen identity colour not written");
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
        // The block comes from the pen: a short one holds no style at all.
        std::uint64_t value = 0;
        const auto& bytes = data->vector();
        if (bytes.size() >= kPreferenceBlockSize)
            for (std::size_t i = 0; i < kPreferenceBlockSize; ++i)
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

void VoruzaDevicePen::setWritingStyle(unsigned long style, bool persistPreferred, SuccessBlock onSuccess,
                                      ErrorBlock onError)
{
    auto p = connectedPlugin();
    if (!p || (style & penSupportedWritingStyles()) == 0) {
        failNoPen(onError);
        return;
    }
    p->setWritingStyle(style);
    if (auto* hub = VoruzaDeviceHub::installed())
        if (auto manager = hub->penManager())
            manager->dispatchPenWritingStyleChanged(style);
    if (!persistPreferred) {
        if (onSuccess)
            onSuccess();
        return;
    }
    if (preferenceData()) {
        std::vector<std::uint8_t> bytes(kPreferenceBlockSize);
        for (std::size_t i = 0; i < kPreferenceBlockSize; ++i)
            bytes[i] = static_cast<std::uint8_t>(std::uint64_t(style) >> (8 * i));
        ns::ErrorPtr error;
        if (p->writePreferenceDataToPen(ns::Data(bytes), &error)) {
            if (onSuccess)
                onSuccess();
        } else {
            logError(error);
            if (onError)
                onError(error);
        }
        return;
    }
    auto defaults = ns::UserDefaults::standardUserDefaults();
    auto stored = defaults->dictionaryForKey(kWritingStylePreferenceKey);
    auto styles = stored ? stored->deepCopy() : ns::Dictionary::create();
    if (auto id = getCrossManufacturerCrossModelUniqueID())
        styles->setObject(ns::Value(static_cast<unsigned>(style)), *id);
    defaults->setObject(styles, kWritingStylePreferenceKey);
    if (!defaults->synchronize())
        ns::log(ns::LogLevel::Warning, "the writing style preference was not written to disk");
    if (onSuccess)
        onSuccess();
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

void VoruzaDevicePen::previewLEDColor(const cg::Color& color, double transition)
{
    illuminatePenLEDWithColor(color, transition, 2);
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
    if (ownerLink_ && !ownerLink_->empty())
        executePenOwnerMatchWithQJUser();
}

void VoruzaDevicePen::createPenOwnerLink(SuccessBlock onSuccess, ErrorBlock onError)
{
    std::optional<std::string> name;
    if (auto* hub = VoruzaDeviceHub::installed())
        if (auto manager = hub->penManager())
            if (auto pen = manager->connectedPen())
                name = pen->identityName();
    createPenOwnerLinkWithName(name.value_or(""), std::move(onSuccess), std::move(onError));
}

void VoruzaDevicePen::createPenOwnerLinkWithName(const std::string& name, SuccessBlock onSuccess, ErrorBlock onError)
{
    if (!isConnected()) {
        failNoPen(onError);
        return;
    }
    std::string penName = name.empty() ? vendorModelName().value_or("") : name;
    std::weak_ptr<VoruzaDevicePen> weak = weak_from_this();
    clipboardService_->cirraneAccountRegistrationWithPen(
        shared_from_this(), penName,
        [weak, onSuccess = std::move(onSuccess)] {
            if (auto pen = weak.lock())
                pen->executePenOwnerMatchWithQJUser();
            if (onSuccess)
                onSuccess();
        },
        [onError = std::move(onError)](const ns::ErrorPtr& error) {
            if (onError)
                onError(error);
        });
}

void VoruzaDevicePen::writeCirraneOwnerLink(const std::string& link, SuccessBlock onSuccess, ErrorBlock onError)
{
    auto p = connectedPlugin();
    if (!p) {
        failNoPen(onError);
        return;
    }
    ns::ErrorPtr error;
    if (!p->writeOwnerLinkToPen(link, &error)) {
        if (onError)
            onError(pluginError(error));
        return;
    }
    cacheOwnerLink();
    if (onSuccess)
        onSuccess();
}

void VoruzaDevicePen::postOwnerMatch(bool match)
{
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaDevicePenOwnerMatchCirraneUserStateDidChange,
                                                                 nullptr, ns::Dictionary::create({{"Match", match}}));
}

void VoruzaDevicePen::executePenOwnerMatchWithQJUser()
{
    if (!isSignedIn() || matchAnswered_) {
        postOwnerMatch(ownerMatch_);
        return;
    }
    std::weak_ptr<VoruzaDevicePen> weak = weak_from_this();
    clipboardService_->matchCirraneAccountWithPen(
        shared_from_this(),
        [weak](bool match) {
            auto pen = weak.lock();
            if (!pen)
                return;
            pen->ownerMatch_ = match;
            pen->matchAnswered_ = true;
            pen->postOwnerMatch(match);
        },
        [weak](const ns::ErrorPtr& error) {
            auto pen = weak.lock();
            if (!pen)
                return;
            pen->ownerMatch_ = false;
            pen->matchAnswered_ = false;
            if (error)
                logError(error);
            pen->postOwnerMatch(false);
        });
}

void VoruzaDevicePen::authDidLogin()
{
    executePenOwnerMatchWithQJUser();
}

void VoruzaDevicePen::authDidLogout()
{
    matchAnswered_ = false;
    ownerMatch_ = false;
    postOwnerMatch(false);
}

unsigned long VoruzaDevicePen::numCirraneClipboardLinks() const
{
    auto p = connectedPlugin();
    return p ? p->getNumClipboardURLStringsFromPen() : 0;
}

std::optional<std::string> VoruzaDevicePen::topCirraneClipboardLink() const
{
    auto p = connectedPlugin();
    auto link = p ? p->readTopClipboardURLStringFromPen(nullptr) : std::nullopt;
    return link && !link->empty() ? link : std::nullopt;
}

void VoruzaDevicePen::enumerateCirraneClipboardLinks(const LinkEnumerationBlock& handler,
                                                     const ErrorBlock& onError) const
{
    auto p = connectedPlugin();
    if (!p) {
        failNoPen(onError);
        return;
    }
    p->enumerateClipboardURLStringsFromPenWithBlock(
        [&](const std::optional<std::string>& link, unsigned long index, const ns::ErrorPtr& error, bool& stop) {
            if (error) {
                if (onError)
                    onError(error);
            } else if (handler) {
                handler(link.value_or(""), index, stop);
            }
        });
}

void VoruzaDevicePen::saveClippingURL(const std::string& link, SuccessBlock onSuccess, ErrorBlock onError)
{
    auto p = connectedPlugin();
    if (!p) {
        failNoPen(onError);
        return;
    }
    ns::ErrorPtr error;
    if (p->pushTopClipboardURLStringToPen(link, &error)) {
        if (onSuccess)
            onSuccess();
    } else if (onError) {
        onError(pluginError(error));
    }
}

void VoruzaDevicePen::retrieveLatestClippingURLWithCompletion(LinkBlock completion, ErrorBlock onError)
{
    auto p = connectedPlugin();
    if (!p) {
        failNoPen(onError);
        return;
    }
    ns::ErrorPtr error;
    auto link = p->readTopClipboardURLStringFromPen(&error);
    if (link && !link->empty()) {
        if (completion)
            completion(*link);
    } else if (onError) {
        onError(pluginError(error));
    }
}

void VoruzaDevicePen::resetService()
{
    clipboardService_ = VoruzaClipboardDataService::create();
}

void VoruzaDevicePen::resetToFactoryDefaultsWithCompletion(SuccessBlock completion, ErrorBlock onError)
{
    auto p = connectedPlugin();
    if (!p) {
        failNoPen(onError);
        return;
    }
    ns::ErrorPtr error;
    if (!p->writeOwnerLinkToPen("", &error) && onError) {
        onError(pluginError(error));
        return;
    }
    error = nullptr;
    if (!p->resetPenToFactoryDefaults(&error) && onError) {
        onError(pluginError(error));
        return;
    }
    ownerLink_ = std::string();
    resetLinkTessomPromptFlag();
    if (completion)
        completion();
}

void VoruzaDevicePen::storeLinkPromptFlag(const char* value)
{
    auto serial = serialNumber();
    if (!serial)
        return;
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setObject(ns::Value(value), kLinkPromptFlagPrefix + *serial);
    if (!defaults->synchronize())
        ns::log(ns::LogLevel::Warning, "the pen's link prompt flag was not written to disk");
}

void VoruzaDevicePen::setResetLinkTessomPromptFlag()
{
    storeLinkPromptFlag("YES");
}

void VoruzaDevicePen::resetLinkTessomPromptFlag()
{
    storeLinkPromptFlag("");
}

bool VoruzaDevicePen::isResetLinkTessomPromptFlag() const
{
    auto serial = serialNumber();
    if (!serial)
        return false;
    return ns::UserDefaults::standardUserDefaults()->stringForKey(kLinkPromptFlagPrefix + *serial) ==
           std::optional<std::string>("YES");
}

void VoruzaDevicePen::logError(const ns::ErrorPtr& error)
{
    if (error)
        ns::log(ns::LogLevel::Error, "@@@ ERROR - " + error->localizedDescription());
}
