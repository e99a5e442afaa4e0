#include "device/pen/VoruzaDevicePenManager.h"

#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/kit/core/VoruzaDevicePenPasteboard.h"
#include "device/kit/core/VoruzaDevicePlatform.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenButtonDispatcher.h"
#include "device/pen/VoruzaDevicePenMainThread.h"
#include "device/pen/VoruzaDevicePenManagerDelegate.h"
#include "device/pen/VoruzaDevicePenVendorPluginFactory.h"
#include "device/ruler/VoruzaDeviceStraven.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/foundation/objects/UUID.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <chrono>

namespace {
ns::Clock::Duration penManagerSeconds(double s)
{
    return std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(s));
}

VoruzaDeviceHub* hub()
{
    return VoruzaDeviceHub::installed();
}

std::shared_ptr<ns::UserDefaults> defaults()
{
    return ns::UserDefaults::standardUserDefaults();
}

void flush(ns::UserDefaults& d)
{
    if (!d.synchronize())
        ns::log(ns::LogLevel::Warning, "pen manager: the user defaults could not be written; kept for the next write");
}
} // namespace

std::shared_ptr<VoruzaDevicePenManager> VoruzaDevicePenManager::create()
{
    auto manager = std::make_shared<VoruzaDevicePenManager>();
    manager->start();
    return manager;
}

VoruzaDevicePenManager::VoruzaDevicePenManager()
    : delegates_(std::make_shared<std::vector<std::weak_ptr<VoruzaDevicePenManagerDelegate>>>()),
      eventDispatchList_(std::make_shared<std::vector<Plugin>>())
{
}

VoruzaDevicePenManager::~VoruzaDevicePenManager()
{
    if (connectionTimer_)
        connectionTimer_->invalidate();
    if (troubleshootingTimer_)
        troubleshootingTimer_->invalidate();
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

void VoruzaDevicePenManager::start()
{
    auto d = defaults();
    d->registerDefaults(ns::Dictionary::create({{kLastConnectedPenPluginClassKey, std::string(kNoPlugin)}}));
    lastConnectedPenPluginClassName_ = d->stringForKey(kLastConnectedPenPluginClassKey).value_or(kNoPlugin);
    std::weak_ptr<VoruzaDevicePenManager> weak = std::static_pointer_cast<VoruzaDevicePenManager>(shared_from_this());
    buttonDispatcher_ = std::make_unique<VoruzaDevicePenButtonDispatcher>(delegates_, [weak] {
        auto self = weak.lock();
        return self && self->automaticButtonOne_;
    });
    d->registerDefaults(ns::Dictionary::create({{kHaveConnectedTessomKey, false}}));
    firstTimeConnection_ = true;
    connectionTimer_ = ns::Timer::create(penManagerSeconds(kStartupWindowSeconds), false, [weak](ns::Timer&) {
        if (auto self = weak.lock())
            self->connectionTimerTimeout();
    });
    ns::RunLoop::main().addTimer(connectionTimer_);
    createPlugins();
    setupEventDispatchList();
}

void VoruzaDevicePenManager::createPlugins()
{
    auto self = std::static_pointer_cast<VoruzaDevicePenManager>(shared_from_this());
    for (const auto& [name, entry] : VoruzaDevicePenVendorPluginFactory::entries()) {
        std::string pluginName = VoruzaDevicePenVendorPluginFactory::pluginNameForEntry(name);
        if (pluginName.empty() || !entry)
            continue;
        auto plugin = std::dynamic_pointer_cast<VoruzaDevicePenVendorPlugin>(entry());
        if (!plugin) {
            // The factory's rule: what is not a plug-in is dropped.
            ns::log(ns::LogLevel::Debug, "pen manager: factory entry " + name + " made no plug-in");
            continue;
        }
        names_[plugin.get()] = pluginName;
        created_.push_back(plugin);
        plugin->setDelegate(std::weak_ptr<VoruzaDevicePenVendorPluginDelegate>(self));
        plugin->start();
    }
}

std::string VoruzaDevicePenManager::pluginName(const VoruzaDevicePenVendorPlugin* plugin) const
{
    auto it = names_.find(plugin);
    return it == names_.end() ? std::string(kNoPlugin) : it->second;
}

void VoruzaDevicePenManager::onMain(std::function<void(VoruzaDevicePenManager&)> body)
{
    voruzaRunOnMain(std::static_pointer_cast<VoruzaDevicePenManager>(shared_from_this()), std::move(body));
}

void VoruzaDevicePenManager::setConnectionStatus(long status)
{
    long previous = connectionStatus_;
    setObservedValue("connectionStatus", connectionStatus_, status);
    ns::NotificationCenter::defaultCenter().postNotificationName(
        VoruzaDevicePenDidChangeConnectionStatus, nullptr,
        ns::Dictionary::create({{"previousStatus", previous}, {"newStatus", status}}));
}

// Views and delegates.

void VoruzaDevicePenManager::registerView(const std::shared_ptr<ui::View>& view)
{
    if (!view)
        return;
    for (auto& v : views_)
        if (v.lock() == view)
            return;
    std::erase_if(views_, [](const auto& v) { return v.expired(); });
    views_.push_back(view);
    for (auto& plugin : std::vector<Plugin>(plugins_))
        plugin->registerView(view);
    if (auto* h = hub())
        if (auto pasteboard = h->pasteboard())
            pasteboard->registerViewWithPasteboard(view);
}

void VoruzaDevicePenManager::unregisterView(const std::shared_ptr<ui::View>& view)
{
    if (!view)
        return;
    auto before = views_.size();
    std::erase_if(views_, [&](const auto& v) { return v.lock() == view; });
    if (views_.size() == before)
        return;
    for (auto& plugin : std::vector<Plugin>(plugins_))
        plugin->unregisterView(view);
    if (auto* h = hub())
        if (auto pasteboard = h->pasteboard())
            pasteboard->unregisterViewWithPasteboard(view);
}

std::vector<std::shared_ptr<ui::View>> VoruzaDevicePenManager::registeredViews() const
{
    std::vector<std::shared_ptr<ui::View>> out;
    for (auto& v : views_)
        if (auto held = v.lock())
            out.push_back(held);
    return out;
}

void VoruzaDevicePenManager::registerPenManagerDelegate(const std::shared_ptr<VoruzaDevicePenManagerDelegate>& delegate)
{
    if (!delegate)
        return;
    for (auto& d : *delegates_)
        if (d.lock() == delegate)
            return;
    delegates_->push_back(delegate);
}

void VoruzaDevicePenManager::unregisterPenManagerDelegate(const VoruzaDevicePenManagerDelegate* delegate)
{
    std::erase_if(*delegates_, [&](const auto& d) {
        auto held = d.lock();
        return !held || held.get() == delegate;
    });
}

std::vector<std::shared_ptr<VoruzaDevicePenManagerDelegate>> VoruzaDevicePenManager::penManagerDelegates() const
{
    std::vector<std::shared_ptr<VoruzaDevicePenManagerDelegate>> out;
    for (auto& d : *delegates_)
        if (auto held = d.lock())
            out.push_back(held);
    return out;
}

// Settings passed to the current plug-in.

double VoruzaDevicePenManager::unconnectedPressure() const
{
    return current_ ? current_->unconnectedPressure() : 0;
}

void VoruzaDevicePenManager::setUnconnectedPressure(double pressure)
{
    if (current_)
        current_->setUnconnectedPressure(pressure);
}

void VoruzaDevicePenManager::setEnablePalmRejection(bool enable)
{
    if (enable == palmRejection_)
        return;
    palmRejection_ = enable;
    if (current_)
        current_->setPalmRejectionEnabled(enable);
    for (auto& d : penManagerDelegates())
        d->penPalmRejectionChanged(enable);
}

bool VoruzaDevicePenManager::isPenButtonDown(unsigned long button) const
{
    return buttonDispatcher_ && buttonDispatcher_->isPenButtonDown(button);
}

void VoruzaDevicePenManager::cancelButtonPress(unsigned long button)
{
    if (buttonDispatcher_)
        buttonDispatcher_->cancelButtonPress(button);
}

void VoruzaDevicePenManager::dispatchPenWritingStyleChanged(unsigned long style)
{
    for (auto& d : penManagerDelegates())
        d->penWritingStyleChanged(style);
}

std::string VoruzaDevicePenManager::crossManufacturerCrossModelUniqueID(const Plugin& plugin) const
{
    if (!plugin)
        return kNoPlugin;
    return crossManufacturerCrossModelUniqueID(plugin, plugin->vendorModelID(), plugin->serialNumber());
}

std::string VoruzaDevicePenManager::crossManufacturerCrossModelUniqueID(const Plugin& plugin,
                                                                        const std::optional<std::string>& modelID,
                                                                        const std::optional<std::string>& serial) const
{
    if (!plugin)
        return kNoPlugin;
    // A missing text reads as the platform prints nil.
    return pluginName(plugin.get()) + "-" + modelID.value_or("(null)") + "-" + serial.value_or("(null)");
}

std::optional<std::string> VoruzaDevicePenManager::penCacheName() const
{
    if (connectionStatus_ != VoruzaDevicePenConnectionStatusConnected || !penCacheUUID_)
        return std::nullopt;
    return *penCacheUUID_ + "-" + kPenCacheSuffix;
}

// Events.

void VoruzaDevicePenManager::setupEventDispatchList()
{
    auto list = std::make_shared<std::vector<Plugin>>();
    for (const auto& plugin : plugins_)
        if (plugin != current_ && plugin->pluginRequiresSentEventsForConnection())
            list->push_back(plugin);
    if (current_)
        list->push_back(current_);
    if (dispatching_ > 0)
        retiredDispatchLists_.push_back(std::move(eventDispatchList_));
    eventDispatchList_ = std::move(list);
}

// Discovery and the start-up window.

void VoruzaDevicePenManager::penPluginStarted(const Plugin& plugin)
{
    onMain([plugin](VoruzaDevicePenManager& self) {
        if (!plugin || std::find(self.plugins_.begin(), self.plugins_.end(), plugin) != self.plugins_.end())
            return;
        self.plugins_.push_back(plugin);
        if (self.discoveryInProgress_)
            plugin->startDiscovery();
    });
}

void VoruzaDevicePenManager::penPluginStopped(const Plugin& plugin)
{
    onMain([plugin](VoruzaDevicePenManager& self) { std::erase(self.plugins_, plugin); });
}

void VoruzaDevicePenManager::penPluginDidDiscoverPen(const Plugin& plugin, const std::string& modelID,
                                                     const std::string& serial, double pressure)
{
    onMain([plugin, modelID, serial, pressure](VoruzaDevicePenManager& self) {
        if (!plugin)
            return;
        VoruzaDevicePenVendorDiscoveredPen record(plugin, modelID, serial, pressure,
                                                  self.crossManufacturerCrossModelUniqueID(plugin, modelID, serial));
        if (self.firstTimeConnection_) {
            if (self.current_)
                return;
            if (self.pluginName(plugin.get()) == self.lastConnectedPenPluginClassName_)
                self.connectSelectedCandidate(record);
            else
                self.candidates_.push_back(std::move(record));
            return;
        }
        if (pressure > 0)
            self.connectSelectedCandidate(record);
        else if (pressure < 0)
            self.candidates_.push_back(std::move(record));
    });
}

void VoruzaDevicePenManager::connectSelectedCandidate(const VoruzaDevicePenVendorDiscoveredPen& candidate)
{
    clearConnectionCandidateState();
    auto plugin = candidate.plugin;
    auto modelID = candidate.vendorModelID;
    auto serial = candidate.serialNumber;
    ns::dispatch::async(ns::dispatch::mainQueue(),
                        [plugin, modelID, serial] { plugin->connectToPenWithVendorModelID(modelID, serial); });
}

void VoruzaDevicePenManager::clearConnectionCandidateState()
{
    if (connectionTimer_)
        connectionTimer_->invalidate();
    connectionTimer_ = nullptr;
    candidates_.clear();
    firstTimeConnection_ = false;
    for (auto& plugin : std::vector<Plugin>(plugins_))
        plugin->stopDiscovery();
}

void VoruzaDevicePenManager::connectionTimerTimeout()
{
    connectionTimer_ = nullptr;
    if (candidates_.empty()) {
        clearConnectionCandidateState();
        return;
    }
    auto it = std::find_if(candidates_.begin(), candidates_.end(), [](const auto& c) { return c.pressure >= 0; });
    const VoruzaDevicePenVendorDiscoveredPen chosen = it != candidates_.end() ? *it : candidates_.back();
    connectSelectedCandidate(chosen);
}

// User-started scans.

void VoruzaDevicePenManager::startPenDiscovery()
{
    clearConnectionCandidateState();
    startTroubleshootingTimer();
    startPluginDiscovery();
    setConnectionStatus(VoruzaDevicePenConnectionStatusScanning);
}

void VoruzaDevicePenManager::startPluginDiscovery()
{
    if (discoveryInProgress_)
        return;
    discoveryInProgress_ = true;
    for (auto& plugin : std::vector<Plugin>(plugins_))
        plugin->startDiscovery();
}

void VoruzaDevicePenManager::stopPenDiscovery()
{
    stopTroubleshootingTimer();
    if (!connectedPen_) {
        setConnectionStatus(VoruzaDevicePenConnectionStatusNotConnected);
    } else if (arePenAndDeviceCompatible()) {
        setConnectionStatus(VoruzaDevicePenConnectionStatusConnected);
    } else {
        dismissSettingsPopover();
        forcePenDisconnect();
        afterPopupDelay("displayCompatibilityPopover", &VoruzaDevicePenManager::displayCompatibilityPopover);
    }
    stopPluginDiscovery();
}

void VoruzaDevicePenManager::stopPluginDiscovery()
{
    if (!discoveryInProgress_)
        return;
    discoveryInProgress_ = false;
    clearConnectionCandidateState();
}

void VoruzaDevicePenManager::startTroubleshootingTimer()
{
    stopTroubleshootingTimer();
    std::weak_ptr<VoruzaDevicePenManager> weak = std::static_pointer_cast<VoruzaDevicePenManager>(shared_from_this());
    troubleshootingTimer_ = ns::Timer::create(penManagerSeconds(kTroubleshootingSeconds), false, [weak](ns::Timer&) {
        if (auto self = weak.lock())
            self->troubleshootingTimeout();
    });
    ns::RunLoop::main().addTimer(troubleshootingTimer_);
}

void VoruzaDevicePenManager::stopTroubleshootingTimer()
{
    if (troubleshootingTimer_)
        troubleshootingTimer_->invalidate();
    troubleshootingTimer_ = nullptr;
}

void VoruzaDevicePenManager::troubleshootingTimeout()
{
    troubleshootingTimer_ = nullptr;
    dismissSettingsPopover();
    afterPopupDelay("displayTroubleshootingPopover", &VoruzaDevicePenManager::displayTroubleshootingPopover);
}

void VoruzaDevicePenManager::afterPopupDelay(const std::string& name, void (VoruzaDevicePenManager::*method)())
{
    auto self = std::static_pointer_cast<VoruzaDevicePenManager>(shared_from_this());
    ns::RunLoop::main().performSelector(ns::Selector::weak(self, name, method), penManagerSeconds(kPopupDelaySeconds));
}

void VoruzaDevicePenManager::displayTroubleshootingPopover()
{
    if (auto* h = hub()) {
        h->invalidatePenSettingButtonIcon();
        h->presentTroubleshootPopup();
    }
}

void VoruzaDevicePenManager::displayCompatibilityPopover()
{
    if (auto* h = hub()) {
        h->invalidatePenSettingButtonIcon();
        h->presentCouldNotConnectPopup();
    }
}

void VoruzaDevicePenManager::dismissSettingsPopover()
{
    if (auto* h = hub())
        h->dismissPenSettingsPopover(true);
}

void VoruzaDevicePenManager::popupClosed()
{
    if (auto* h = hub())
        h->hideTopViewController();
}

void VoruzaDevicePenManager::dismissPopup()
{
    popupClosed();
}

// Connections.

bool VoruzaDevicePenManager::arePenAndDeviceCompatible() const
{
    if (!current_)
        return false;
    return !(VoruzaDevicePlatform::isIPad3() &&
             current_->vendorModelID() == std::optional<std::string>("VoruzaNibbet"));
}

void VoruzaDevicePenManager::storeLastConnected(const std::string& name)
{
    lastConnectedPenPluginClassName_ = name;
    auto d = defaults();
    d->setObject(ns::Value(name), kLastConnectedPenPluginClassKey);
    flush(*d);
}

void VoruzaDevicePenManager::penPluginPenDidConnect(const Plugin& plugin)
{
    // Kits are trusted to report on main, but one that does not must not change the manager off it.
    onMain([plugin](VoruzaDevicePenManager& self) {
        if (!plugin)
            return;
        Plugin previous = self.current_;
        self.current_ = plugin;
        bool exchange = false;
        if (previous) {
            for (auto& view : self.registeredViews())
                previous->unregisterView(view);
            if (previous != plugin)
                ns::dispatch::async(ns::dispatch::mainQueue(), [previous] { previous->disconnectPen(); });
            exchange = true;
        }
        self.buttonDispatcher_->resetState();
        self.currentUniqueID_ = self.crossManufacturerCrossModelUniqueID(plugin);
        self.setupEventDispatchList();
        std::string name = self.pluginName(plugin.get());
        if (name != self.lastConnectedPenPluginClassName_)
            self.storeLastConnected(name);
        self.connectedPen_ = VoruzaDevicePen::create(std::static_pointer_cast<const VoruzaDevicePenManager>(
            std::const_pointer_cast<const ns::Object>(self.shared_from_this())));
        self.connectedPen_->setConnectedPenPlugin(plugin);
        self.stopTroubleshootingTimer();
        if (!self.arePenAndDeviceCompatible()) {
            self.dismissSettingsPopover();
            self.forcePenDisconnect();
            self.afterPopupDelay("displayCompatibilityPopover", &VoruzaDevicePenManager::displayCompatibilityPopover);
            return;
        }
        self.setConnectionStatus(VoruzaDevicePenConnectionStatusConnected);
        self.configureCache();
        self.previousSerialNumber_ = self.connectedPen_->serialNumber();
        auto d = defaults();
        if (!d->boolForKey(kHaveConnectedTessomKey) && self.connectedPen_->isVoruzaNibbet()) {
            d->setBool(true, kHaveConnectedTessomKey);
            flush(*d);
            if (auto* h = hub())
                if (auto straven = h->straven())
                    straven->setStravenOn(true);
        }
        for (auto& view : self.registeredViews())
            plugin->registerView(view);
        plugin->setPalmRejectionEnabled(self.palmRejection_);
        self.connectedPen_->refreshWritingStyleOnPen();
        for (auto& d : self.penManagerDelegates()) {
            if (exchange)
                d->penManagerDidExchangePens();
            else
                d->penManagerDidConnectPen();
        }
    });
}

void VoruzaDevicePenManager::configureCache()
{
    auto serial = connectedPen_ ? connectedPen_->serialNumber() : std::nullopt;
    auto cache = VoruzaCommonCache::sharedCache();
    if (!penCacheUUID_ || serial != previousSerialNumber_) {
        // The earlier pen's clippings go with it: a cache name per pen would otherwise stay on disk.
        if (auto old = penCacheName(); old && penCacheUUID_ && cache->doesCacheExist(*old)) {
            ns::ErrorPtr error;
            if (!cache->removeCache(*old, &error))
                ns::log(ns::LogLevel::Warning, "pen manager: the previous pen's cache stays: " +
                                                   (error ? error->localizedDescription() : std::string()));
        }
        penCacheUUID_ = ns::UUID::create().UUIDString();
    }
    auto name = penCacheName();
    if (!name || cache->doesCacheExist(*name))
        return;
    ns::ErrorPtr error;
    if (!cache->configureCache(*name, kPenCacheMemorySize, kPenCacheDiskSize, kPenCachePolicies, &error))
        ns::log(ns::LogLevel::Warning, "pen manager: the pen's cache could not be configured: " +
                                           (error ? error->localizedDescription() : std::string()));
}

void VoruzaDevicePenManager::penPluginPenDidDisconnect(const Plugin& plugin)
{
    onMain([plugin](VoruzaDevicePenManager& self) {
        if (!plugin || plugin != self.current_)
            return;
        self.buttonDispatcher_->resetState();
        for (auto& view : self.registeredViews())
            plugin->unregisterView(view);
        if (self.connectedPen_) {
            if (self.connectedPen_->isCloudCopyInProgress()) {
                std::weak_ptr<VoruzaDevicePenManager> weak =
                    std::static_pointer_cast<VoruzaDevicePenManager>(self.shared_from_this());
                ns::dispatch::async(ns::dispatch::mainQueue(), [weak] {
                    if (auto s = weak.lock())
                        s->showCopyFailedAlert();
                });
            }
            self.connectedPen_->clearConnectedPenPlugin();
            self.connectedPen_ = nullptr;
            self.setConnectionStatus(VoruzaDevicePenConnectionStatusNotConnected);
        }
        plugin->clearAllTouches();
        self.current_ = nullptr;
        self.currentUniqueID_.reset();
        self.setupEventDispatchList();
        for (auto& d : self.penManagerDelegates())
            d->penManagerDidDisconnectPen();
    });
}

void VoruzaDevicePenManager::forcePenDisconnect()
{
    if (connectedPen_ && connectedPen_->isCloudCopyInProgress()) {
        std::weak_ptr<VoruzaDevicePenManager> weak =
            std::static_pointer_cast<VoruzaDevicePenManager>(shared_from_this());
        ns::dispatch::async(ns::dispatch::mainQueue(), [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            auto alert =
                ui::AlertView::create(VoruzaDeviceBundleManager::localizedString("IDS_NIBBET_COPY_IN_PROGRESS_TITLE"),
                                      VoruzaDeviceBundleManager::localizedString("IDS_NIBBET_COPY_IN_PROGRESS_MSG"),
                                      std::weak_ptr<ui::AlertViewDelegate>(self), "NO", {"YES"});
            alert->setTag(1);
            alert->show();
        });
        return;
    }
    if (current_)
        current_->disconnectPen();
}

void VoruzaDevicePenManager::showCopyFailedAlert()
{
    auto alert = ui::AlertView::create(
        VoruzaDeviceBundleManager::localizedString("IDS_NIBBET_COPY_FAILED_PEN_DISCONNECTED_TITLE"),
        VoruzaDeviceBundleManager::localizedString("IDS_NIBBET_COPY_FAILED_PEN_DISCONNECTED_MSG"),
        std::weak_ptr<ui::AlertViewDelegate>(std::static_pointer_cast<VoruzaDevicePenManager>(shared_from_this())),
        VoruzaDeviceBundleManager::localizedString("IDS_OK_BTN"), {});
    alert->setTag(2);
    alert->show();
}

void VoruzaDevicePenManager::alertViewClickedButtonAtIndex(ui::AlertView& alert, long index)
{
    if (alert.tag() != 1 || index != 0)
        return;
    if (connectedPen_)
        connectedPen_->setCloudCopyInProgress(false);
    if (current_)
        current_->disconnectPen();
}

// Reports of the current plug-in.

void VoruzaDevicePenManager::penDidChangeBattery(const Plugin& plugin, unsigned long level)
{
    onMain([plugin, level](VoruzaDevicePenManager& self) {
        if (!plugin || plugin != self.current_)
            return;
        ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaDevicePenBatteryLevelDidChangeNotification);
        for (auto& d : self.penManagerDelegates())
            d->penDidChangeBatteryLevel(level);
    });
}

void VoruzaDevicePenManager::penDidChangePressure(const Plugin& plugin, double pressure)
{
    onMain([plugin, pressure](VoruzaDevicePenManager& self) {
        if (!plugin || plugin != self.current_)
            return;
        for (auto& d : self.penManagerDelegates())
            d->penPressureChanged(pressure);
    });
}

void VoruzaDevicePenManager::penDidChangeTouchType(const Plugin& plugin, const ui::Touch* touch, unsigned long oldType,
                                                   unsigned long newType)
{
    onMain([plugin, touch, oldType, newType](VoruzaDevicePenManager& self) {
        if (!plugin || plugin != self.current_)
            return;
        for (auto& d : self.penManagerDelegates())
            d->penTouchTypeChangedForTouch(touch, oldType, newType);
    });
}

void VoruzaDevicePenManager::penButtonDown(const Plugin& plugin, unsigned long button, double timestamp)
{
    onMain([plugin, button, timestamp](VoruzaDevicePenManager& self) {
        if (plugin && plugin == self.current_)
            self.buttonDispatcher_->dispatchPenButtonDown(button, timestamp);
    });
}

void VoruzaDevicePenManager::penButtonUp(const Plugin& plugin, unsigned long button, double timestamp)
{
    onMain([plugin, button, timestamp](VoruzaDevicePenManager& self) {
        if (plugin && plugin == self.current_)
            self.buttonDispatcher_->dispatchPenButtonUp(button, timestamp);
    });
}
