#include "device/plugins/com_wacom/VoruzaDevicePenVendorPlugin_com_wacom.h"

#include "device/pen/VoruzaDevicePenMainThread.h"
#include "device/pen/VoruzaDevicePenVendorPluginFactory.h"
#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <chrono>
#include <cmath>

using Plugin = VoruzaDevicePenVendorPlugin_com_wacom;

namespace {

constexpr double kNoPressure = 100.0;
constexpr unsigned long kNoBatteryLevel = 101;
constexpr int kRightHanded = 1;
constexpr int kLeftHanded = 2;

double uptime()
{
    return std::chrono::duration<double>(ns::Clock::currentNow().time_since_epoch()).count();
}

} // namespace

std::shared_ptr<Plugin> Plugin::create(std::shared_ptr<WacomPenKit> kit)
{
    return std::make_shared<Plugin>(std::move(kit));
}

Plugin::VoruzaDevicePenVendorPlugin_com_wacom(std::shared_ptr<WacomPenKit> kit)
    : kit_(kit ? std::move(kit) : WacomPenKit::unavailable())
{
}

void Plugin::registerFactoryEntry(std::function<std::shared_ptr<WacomPenKit>()> makeKit)
{
    VoruzaDevicePenVendorPluginFactory::registerEntry(
        kFactoryEntry, [makeKit] { return std::shared_ptr<ns::Object>(create(makeKit ? makeKit() : nullptr)); });
}

bool Plugin::isEquivalent(const WacomDevicePtr& device, const WacomDevicePtr& other)
{
    return device && other && device->uuid == other->uuid;
}

std::shared_ptr<Plugin> Plugin::shared()
{
    return std::static_pointer_cast<Plugin>(shared_from_this());
}

void Plugin::onMain(std::function<void(Plugin&)> handler)
{
    voruzaRunOnMain(shared(), std::move(handler));
}

void Plugin::setDelegate(std::weak_ptr<VoruzaDevicePenVendorPluginDelegate> delegate)
{
    delegate_ = std::move(delegate);
}

void Plugin::start()
{
    cbCentralManagerState_ = bt::CentralManagerStateUnknown;
    cbCentralManager_ = bt::CentralManager::create(std::static_pointer_cast<bt::CentralManagerDelegate>(shared()),
                                                   bt::PowerAlertOption::Hide);
    manager_ = nullptr;
    tracker_ = nullptr;
    connectedDevice_ = nullptr;
    currentPressure_ = kNoPressure;
    lastStylusTouchPressure_ = kNoPressure;
    currentBatteryLevel_ = kNoBatteryLevel;
    manualDiscoveryInProgress_ = false;
    initialDiscoveryInProgress_ = false;
    connectionActivated_ = false;
    if (auto d = delegate())
        d->penPluginStarted(self());
    // Nothing yet: Bluetooth's state is not known before the central manager reports it.
    engageBluetoothIfRequired(Discovery::Start);
}

void Plugin::centralManagerDidUpdateState(bt::CentralManager& central)
{
    const long previous = cbCentralManagerState_;
    cbCentralManagerState_ = central.state();
    // Bluetooth switched on later is picked up by the next discovery.
    if (previous == bt::CentralManagerStateUnknown && cbCentralManagerState_ == bt::CentralManagerStatePoweredOn)
        engageBluetoothIfRequired(Discovery::Start);
}

void Plugin::engageBluetoothIfRequired(Discovery discovery)
{
    if (manager_ || cbCentralManagerState_ != bt::CentralManagerStatePoweredOn)
        return;
    manager_ = kit_;
    ns::log(ns::LogLevel::Info, "Wacom pen kit " + manager_->versionText());
    tracker_ = manager_->touchTracker();
    if (tracker_)
        tracker_->setHandedness(kRightHanded);
    manager_->registerForCallbacks(std::static_pointer_cast<WacomPenKitDelegate>(shared()));
    if (discovery == Discovery::Start) {
        initialDiscoveryInProgress_ = true;
        manager_->startDeviceDiscovery();
    }
}

void Plugin::stop()
{
    disconnectPen();
    if (manager_)
        manager_->deregisterForCallbacks(this);
    if (auto d = delegate())
        d->penPluginStopped(self());
}

void Plugin::startDiscovery()
{
    if (manualDiscoveryInProgress_)
        return;
    initialDiscoveryInProgress_ = false;
    engageBluetoothIfRequired(Discovery::DoNotStart);
    if (!manager_)
        return;
    if (connectedDevice_ && !connectionActivated_) {
        connectPenInternal();
        return;
    }
    manualDiscoveryInProgress_ = true;
    manager_->startDeviceDiscovery();
}

void Plugin::stopDiscovery()
{
    manualDiscoveryInProgress_ = false;
    initialDiscoveryInProgress_ = false;
    if (manager_)
        manager_->stopDeviceDiscovery();
}

void Plugin::connectToPenWithVendorModelID(const std::string&, const std::string&)
{
    if (!connectionActivated_ && connectedDevice_)
        connectPenInternal();
}

void Plugin::disconnectPen()
{
    if (!connectionActivated_)
        return;
    auto former = connectedDevice_;
    disconnectPenInternal();
    if (manager_)
        manager_->deselectDevice(former);
}

void Plugin::connectPenInternal()
{
    clearAllTouches();
    if (lastDisconnectedUUID_) {
        auto uuid = *lastDisconnectedUUID_;
        double since = uptime() - lastDisconnectedTime_;
        lastDisconnectedUUID_.reset();
        lastDisconnectedTime_ = 0;
        // The same stylus dropping out for a moment stays connected as far as the manager knows.
        if (connectedDevice_ && uuid == connectedDevice_->uuid && since >= 0 && since < kReconnectionQuietTime)
            return;
    }
    connectionActivated_ = true;
    if (auto d = delegate())
        d->penPluginPenDidConnect(self());
}

void Plugin::disconnectPenInternal()
{
    if (connectedDevice_)
        lastDisconnectedUUID_ = connectedDevice_->uuid;
    else
        lastDisconnectedUUID_.reset();
    lastDisconnectedTime_ = uptime();
    connectedDevice_ = nullptr;
    connectionActivated_ = false;
    if (auto d = delegate())
        d->penPluginPenDidDisconnect(self());
    clearAllTouches();
}

void Plugin::deviceDiscovered(const WacomDevicePtr& device)
{
    onMain([device](Plugin& plugin) {
        if (!plugin.manager_ || isEquivalent(device, plugin.connectedDevice_))
            return;
        if (plugin.connectedDevice_)
            plugin.manager_->deselectDevice(plugin.connectedDevice_);
        plugin.manager_->selectDevice(device);
        plugin.connectedDevice_ = device;
        plugin.manager_->stopDeviceDiscovery();
    });
}

void Plugin::deviceConnected(const WacomDevicePtr& device)
{
    onMain([device](Plugin& plugin) {
        if (!plugin.connectedDevice_)
            plugin.connectedDevice_ = device;
        if (!isEquivalent(plugin.connectedDevice_, device))
            return;
        if (plugin.initialDiscoveryInProgress_) {
            plugin.initialDiscoveryInProgress_ = false;
            // Not activated yet: the model ID and serial number are none at this moment.
            if (auto d = plugin.delegate())
                d->penPluginDidDiscoverPen(plugin.self(), plugin.vendorModelID().value_or(""),
                                           plugin.serialNumber().value_or(""), 1.0);
        } else {
            plugin.connectPenInternal();
        }
    });
}

void Plugin::deviceDisconnected(const WacomDevicePtr& device)
{
    onMain([device](Plugin& plugin) {
        if (isEquivalent(device, plugin.connectedDevice_))
            plugin.disconnectPenInternal();
    });
}

void Plugin::stylusEvent(const WacomStylusEvent& event)
{
    onMain([event](Plugin& plugin) { plugin.handleStylusEvent(event); });
}

void Plugin::handleStylusEvent(const WacomStylusEvent& event)
{
    if (!connectedDevice_)
        return;
    auto d = delegate();
    switch (static_cast<WacomStylusEventType>(event.type)) {
    case WacomStylusEventType::Pressure: {
        const int minimum = connectedDevice_->minimumPressure;
        const int maximum = connectedDevice_->maximumPressure;
        // A device that reports no span gives no pressure at all, rather than a division by zero.
        if (maximum <= minimum || !std::isfinite(event.pressure))
            return;
        // The minimum is not taken off the reading, as the kit's own readings expect.
        double value = std::trunc(std::min(event.pressure, double(maximum))) / double(maximum - minimum);
        if (value == currentPressure_)
            return;
        currentPressure_ = value;
        if (connectionActivated_ && d)
            d->penDidChangePressure(self(), value);
        return;
    }
    case WacomStylusEventType::ButtonDown:
        if (connectionActivated_ && d)
            d->penButtonDown(self(), event.button, uptime());
        return;
    case WacomStylusEventType::ButtonUp:
        if (connectionActivated_ && d)
            d->penButtonUp(self(), event.button, uptime());
        return;
    case WacomStylusEventType::Battery: {
        unsigned long level = std::min<unsigned long>(event.batteryLevel, 100);
        if (level == currentBatteryLevel_)
            return;
        currentBatteryLevel_ = level;
        if (connectionActivated_ && d)
            d->penDidChangeBattery(self(), level);
        return;
    }
    default:
        return;
    }
}

void Plugin::preSendEvent(ui::Event& event)
{
    if (!tracker_)
        return;
    auto view = registeredView_.lock();
    const auto& all = event.allTouches();
    for (const auto& touch : all) {
        switch (touch->phase()) {
        case ui::TouchPhase::Began:
            tracker_->addTouches({touch}, all, view.get());
            break;
        case ui::TouchPhase::Moved:
        case ui::TouchPhase::Ended:
        case ui::TouchPhase::Cancelled:
            tracker_->moveTouches({touch}, all, view.get());
            break;
        case ui::TouchPhase::Stationary:
            continue;
        }
        auto tracked = getTrackedTouch(*touch);
        if (tracked && tracked->isStylus)
            lastStylusTouchPressure_ = currentPressure_;
    }
}

void Plugin::postSendEvent(ui::Event& event)
{
    if (!tracker_)
        return;
    auto view = registeredView_.lock();
    const auto& all = event.allTouches();
    for (const auto& touch : all)
        if (touch->phase() == ui::TouchPhase::Ended || touch->phase() == ui::TouchPhase::Cancelled)
            tracker_->removeTouches({touch}, all, view.get());
}

void Plugin::clearAllTouches()
{
    if (tracker_)
        tracker_->clear();
    lastStylusTouchPressure_ = kNoPressure;
}

std::optional<WacomTrackedTouch> Plugin::getTrackedTouch(const ui::Touch& touch)
{
    if (!tracker_)
        return std::nullopt;
    for (const auto& tracked : tracker_->trackedTouches())
        if (tracked.touch == &touch)
            return tracked;
    return std::nullopt;
}

bool Plugin::touchTypeForTouch(const ui::Touch& touch, unsigned long& type)
{
    auto tracked = getTrackedTouch(touch);
    if (!tracked)
        return false;
    if (tracked->isStylus)
        type = VoruzaDevicePenTouchTypePen;
    else if (tracked->isRejected)
        type = VoruzaDevicePenTouchTypePalm;
    else
        return false;
    return true;
}

bool Plugin::pressureForTouch(const ui::Touch& touch, double& pressure)
{
    if (lastStylusTouchPressure_ == kNoPressure)
        return false;
    auto tracked = getTrackedTouch(touch);
    if (!tracked || !tracked->isStylus)
        return false;
    pressure = lastStylusTouchPressure_;
    return true;
}

bool Plugin::locationInView(const ui::View* view, const ui::Touch& touch, ui::Point& location)
{
    auto registered = registeredView_.lock();
    if (!registered)
        return false;
    auto tracked = getTrackedTouch(touch);
    if (!tracked)
        return false;
    location = registered->convertPointToView(tracked->location, view);
    return true;
}

bool Plugin::previousLocationInView(const ui::View* view, const ui::Touch& touch, ui::Point& location)
{
    auto registered = registeredView_.lock();
    if (!registered)
        return false;
    auto tracked = getTrackedTouch(touch);
    if (!tracked)
        return false;
    location = registered->convertPointToView(tracked->previousLocation, view);
    return true;
}

std::optional<std::string> Plugin::vendorModelID()
{
    auto* device = activatedDevice();
    return device ? std::optional<std::string>(device->shortName) : std::nullopt;
}

std::optional<std::string> Plugin::vendorModelName()
{
    auto* device = activatedDevice();
    return device ? std::optional<std::string>(device->name) : std::nullopt;
}

std::optional<std::string> Plugin::firmwareVersion()
{
    auto* device = activatedDevice();
    return device ? std::optional<std::string>(device->firmwareVersion) : std::nullopt;
}

std::optional<std::string> Plugin::serialNumber()
{
    auto* device = activatedDevice();
    return device ? std::optional<std::string>(device->uuid) : std::nullopt;
}

unsigned long Plugin::numberOfButtons()
{
    auto* device = activatedDevice();
    return device ? device->buttonCount : 0;
}

unsigned long Plugin::batteryLevel()
{
    return currentBatteryLevel_ != kNoBatteryLevel ? currentBatteryLevel_ : 0;
}

double Plugin::pressure()
{
    return currentPressure_ != kNoPressure ? currentPressure_ : 0;
}

unsigned long Plugin::writingStyle()
{
    return tracker_ && tracker_->handedness() == kLeftHanded ? 32 : 4;
}

void Plugin::setWritingStyle(unsigned long style)
{
    if (tracker_)
        tracker_->setHandedness(style == 32 ? kLeftHanded : kRightHanded);
}

bool Plugin::isPalmRejectionEnabled()
{
    return tracker_ && tracker_->touchRejection();
}

void Plugin::setPalmRejectionEnabled(bool enabled)
{
    if (tracker_)
        tracker_->setTouchRejection(enabled);
}
