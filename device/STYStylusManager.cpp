#include "device/STYStylusManager.h"

#include "device/STYFingerStylus.h"
#include "device/STYStylus.h"
#include "device/STYStylusManagerDelegate.h"
#include "device/STYVoruzaDeviceStylusManager.h"
#include "device/pen/VoruzaDevicePenTouch.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr const char* kClassName = "STYStylusManager";
constexpr std::int64_t kMaxPressCount = 60;

std::shared_ptr<STYStylusManager>& slot()
{
    static std::shared_ptr<STYStylusManager> manager;
    return manager;
}

const ns::ClassKeyRegistration gInstanceKey(kClassName, "instance", [] {
    return std::static_pointer_cast<ns::Object>(STYStylusManager::instance());
});

// Stored counts come from a file: anything but a whole number reads 0, and they stay in 0…60.
std::int64_t pressCountOf(const ns::Value& value)
{
    if (!value.isInteger())
        return 0;
    if (value.kind() == ns::Value::Kind::Unsigned)
        return std::min<std::uint64_t>(value.unsignedValue(), kMaxPressCount);
    return std::clamp<std::int64_t>(value.integerValue(), 0, kMaxPressCount);
}

ns::Clock::Duration seconds(double s)
{
    return std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(s));
}

} // namespace

STYStylusManager::STYStylusManager()
{
    fingerStylus_ = STYFingerStylus::create();
    activeStylus_ = fingerStylus_;
}

STYStylusManager::~STYStylusManager()
{
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

std::shared_ptr<STYStylusManager> STYStylusManager::instance()
{
    auto& manager = slot();
    if (!manager)
        manager = std::make_shared<STYStylusManager>();
    return manager;
}

void STYStylusManager::setInstance(std::shared_ptr<STYStylusManager> manager)
{
    auto cls = ns::ClassObject::named(kClassName);
    cls->willChangeValueForKey("instance");
    slot() = std::move(manager);
    cls->didChangeValueForKey("instance");
}

std::shared_ptr<STYStylusManager> STYStylusManager::self()
{
    return std::static_pointer_cast<STYStylusManager>(shared_from_this());
}

bool STYStylusManager::isBluetoothLEiPad()
{
    const std::string model = ns::Device::modelIdentifier();
    // "iPad1," is the first iPad only; a bare "iPad1" would also refuse iPad10 to iPad19.
    for (const char* part : {"iPhone", "iPod", "iPad1,"})
        if (model.find(part) != std::string::npos)
            return false;
    for (const char* exact : {"iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4", "i386", "x86_64"})
        if (model == exact)
            return false;
    return true;
}

std::shared_ptr<ns::Object> STYStylusManager::objectValueForKey(const std::string& key) const
{
    if (key == "activeStylus")
        return activeStylus_;
    if (key == "fingerStylus" || key == "velocityStylus")
        return std::static_pointer_cast<ns::Object>(fingerStylus_);
    if (key == "currentPressureStylus")
        return currentPressureStylus_;
    return nullptr;
}

// Life cycle

void STYStylusManager::initiateWithDelegate(const std::shared_ptr<STYStylusManagerDelegate>& delegate)
{
    if (isInitiated_)
        return;
    delegate_ = delegate;
    setObservedValue("isInitiated", isInitiated_, true);
    if (shouldConnectToFirstAvailableStylus_) {
        initiateBrandManagers();
        changeDesiredStylusState(STYStylusStateStarted);
    }
}

void STYStylusManager::terminate()
{
    if (!isInitiated_)
        return;
    setObservedValue("isInitiated", isInitiated_, false);
    changeDesiredStylusState(STYStylusStateDisconnected);
    if (slot().get() == this)
        setInstance(nullptr);
}

void STYStylusManager::suspend()
{
    if (isSuspended_)
        return;
    setObservedValue("isSuspended", isSuspended_, true);
    stopScanningForAvailableStyli();
}

void STYStylusManager::resume()
{
    if (!isSuspended_)
        return;
    setObservedValue("isSuspended", isSuspended_, false);
    movePressureStylusToDesiredState();
}

// Fields

void STYStylusManager::setActiveStylus(std::shared_ptr<STYStylus> stylus)
{
    setObservedValue("activeStylus", activeStylus_, std::move(stylus));
    updatePalmRejectionEnabled();
}

void STYStylusManager::setCurrentPressureStylus(std::shared_ptr<STYStylus> stylus)
{
    setObservedValue("currentPressureStylus", currentPressureStylus_, std::move(stylus));
}

void STYStylusManager::setPressureStylusState(std::int32_t state)
{
    setObservedValue("pressureStylusState", pressureStylusState_, state);
}

void STYStylusManager::setDesiredStylusState(std::int32_t state)
{
    setObservedValue("desiredStylusState", desiredStylusState_, state);
}

void STYStylusManager::setIsScanningForAvailableStyli(bool v)
{
    setObservedValue("isScanningForAvailableStyli", isScanningForAvailableStyli_, v);
}

void STYStylusManager::setEnablePalmRejectionIfSupported(bool enable)
{
    setObservedValue("enablePalmRejectionIfSupported", enablePalmRejectionIfSupported_, enable);
    for (auto& manager : brandManagersInOrder())
        manager->updatePalmRejectionMode();
    updatePalmRejectionEnabled();
}

void STYStylusManager::setPalmRejectionEnabled(bool enabled)
{
    setObservedValue("palmRejectionEnabled", palmRejectionEnabled_, enabled);
}

void STYStylusManager::setConnectToDistantStyli(bool v)
{
    setObservedValue("connectToDistantStyli", connectToDistantStyli_, v);
}

void STYStylusManager::setEnableNonProductionStyli(bool v)
{
    setObservedValue("enableNonProductionStyli", enableNonProductionStyli_, v);
}

void STYStylusManager::setButtonDelegate(std::weak_ptr<STYStylusManagerButtonDelegate> delegate)
{
    buttonDelegate_ = std::move(delegate);
}

// Brand registry

std::shared_ptr<STYStylusBrandManager> STYStylusManager::stylusManagerForBrand(std::int32_t brand) const
{
    auto it = stylusBrandManagers_.find(brand);
    return it == stylusBrandManagers_.end() ? nullptr : it->second;
}

void STYStylusManager::setStylusManager(std::shared_ptr<STYStylusBrandManager> manager, std::int32_t forBrand)
{
    if (manager)
        stylusBrandManagers_[forBrand] = std::move(manager);
    else
        stylusBrandManagers_.erase(forBrand);
}

std::vector<std::shared_ptr<STYStylusBrandManager>> STYStylusManager::brandManagersInOrder() const
{
    std::vector<std::shared_ptr<STYStylusBrandManager>> out;
    if (auto manager = stylusManagerForBrand(STYStylusBrandVoruzaDevice))
        out.push_back(manager);
    return out;
}

void STYStylusManager::initiateBrandManagers()
{
    stylusBrandManagerInit(STYStylusBrandVoruzaDevice);
}

void STYStylusManager::stylusBrandManagerInit(std::int32_t brand)
{
    if (brand != STYStylusBrandVoruzaDevice || !isBrandSupportedAndAllowed(brand) || stylusManagerForBrand(brand))
        return;
    auto manager = STYVoruzaDeviceStylusManager::create();
    manager->setDelegate(std::static_pointer_cast<STYStylusBrandManagerDelegate>(self()));
    setStylusManager(manager, brand);
}

void STYStylusManager::terminateStylusBrandManager(const std::shared_ptr<STYStylusBrandManager>& manager)
{
    if (!manager)
        return;
    manager->disableStylusSupport();
    std::erase_if(stylusBrandManagers_, [&](const auto& entry) { return entry.second == manager; });
}

void STYStylusManager::allowedStylusBrandsUpdated()
{
    if (!isInitiated_)
        return;
    for (auto& manager : brandManagersInOrder())
        if (!isBrandSupportedAndAllowed(manager->brand()))
            terminateStylusBrandManager(manager);
    if (shouldConnectToFirstAvailableStylus_)
        initiateBrandManagers();
}

bool STYStylusManager::isBrandSupportedAndAllowed(std::int32_t brand) const
{
    if (auto d = delegate(); d && brand != STYStylusBrandFinger && !d->allowStylusBrand(brand))
        return false;
    if (brand == STYStylusBrandFinger)
        return true;
    if (brand == STYStylusBrandVoruzaDevice)
        return STYVoruzaDeviceStylusManager::isSupported();
    return false;
}

bool STYStylusManager::areActiveStyliSupported() const
{
    return isBrandSupportedAndAllowed(STYStylusBrandVoruzaDevice);
}

long STYStylusManager::availableStyliCount() const
{
    long count = 0;
    for (auto& manager : brandManagersInOrder())
        count += manager->availableStyliCount();
    return count;
}

std::shared_ptr<STYStylus> STYStylusManager::availableStylusAtIndex(long index) const
{
    if (index < 0)
        return nullptr;
    for (auto& manager : brandManagersInOrder()) {
        long count = manager->availableStyliCount();
        if (index < count)
            return manager->availableStylusAtIndex(index);
        index -= count;
    }
    return nullptr;
}

// Settings and views

void STYStylusManager::updatePalmRejectionEnabled()
{
    setPalmRejectionEnabled(enablePalmRejectionIfSupported_ && activeStylus_ && activeStylus_->supportsPalmRejection());
}

ns::DictionaryPtr STYStylusManager::toDictionary() const
{
    return ns::Dictionary::create({{"enablePalmRejectionIfSupported", enablePalmRejectionIfSupported_},
                                   {"stylusPressCountData", stylusPressCountData_->deepCopy()},
                                   {"shouldConnectToFirstAvailableStylus", shouldConnectToFirstAvailableStylus_}});
}

void STYStylusManager::fromDictionary(const ns::DictionaryPtr& dictionary)
{
    if (!dictionary)
        return;
    if (dictionary->containsKey("enablePalmRejectionIfSupported"))
        setEnablePalmRejectionIfSupported(dictionary->objectForKey("enablePalmRejectionIfSupported").boolValue());
    if (auto counts = dictionary->objectForKey("stylusPressCountData").dictionary()) {
        auto copy = ns::Dictionary::create();
        // A key that is not UTF-8 is no stylus's UUID, and would make the whole state unwritable.
        for (const auto& [uuid, count] : *counts)
            if (ns::isValidUTF8(uuid))
                copy->setObject(pressCountOf(count), uuid);
        setObservedValue("stylusPressCountData", stylusPressCountData_, copy);
    }
    if (dictionary->containsKey("shouldConnectToFirstAvailableStylus"))
        setShouldConnectToFirstAvailableStylus(
            dictionary->objectForKey("shouldConnectToFirstAvailableStylus").boolValue());
}

void STYStylusManager::registerViewForStylus(const std::shared_ptr<ui::View>& view)
{
    if (!view || view == registeredView())
        return;
    unregisterViewForStylus();
    registeredView_ = view;
    for (auto& manager : brandManagersInOrder())
        manager->registerView();
}

void STYStylusManager::unregisterViewForStylus()
{
    if (!registeredView())
        return;
    for (auto& manager : brandManagersInOrder())
        manager->unregisterView();
    registeredView_.reset();
}

// Finger stylus and touches

void STYStylusManager::setVelocityType(std::int32_t type)
{
    fingerStylus_->setVelocityType(type);
}

void STYStylusManager::updateVelocityStylus(std::int32_t type, double filterLevel, double min, double max)
{
    fingerStylus_->setVelocityType(type);
    fingerStylus_->setVelocityFilterLevel(filterLevel);
    fingerStylus_->setMinVelocity(min);
    fingerStylus_->setMaxVelocity(max);
}

void STYStylusManager::updatePressureStylusFilterLevel(double level)
{
    if (currentPressureStylus_)
        currentPressureStylus_->setLowPassFilterLevel(level);
}

double STYStylusManager::touchSize(const ui::Touch* touch) const
{
    if (!touch)
        return 0;
    if (ns::Device::isOperatingSystemAtLeastVersion(kSTYStylusTouchRadiusMinimumSystemVersion))
        return VoruzaDevicePenTouch::voruzaDevicePenTouchRadius(*touch) * 1.5;
    return 0;
}

std::string STYStylusManager::getStylusString(const std::shared_ptr<STYStylus>& stylus) const
{
    auto orNull = [](const std::optional<std::string>& s) { return s ? *s : std::string("(null)"); };
    std::string name = stylus ? orNull(stylus->name()) : "(null)";
    std::string uuid = stylus ? orNull(stylus->UUID()) : "(null)";
    std::string rssi = stylus && stylus->RSSI() ? std::to_string(*stylus->RSSI()) : "(null)";
    std::string count = std::to_string(getPressCountForUUID(stylus ? stylus->UUID() : std::nullopt));
    return "<" + name + " UUID:" + uuid + " RSSI:" + rssi + " pressCount:" + count + ">";
}

// Connection policy

void STYStylusManager::setShouldConnectToFirstAvailableStylus(bool connect)
{
    if (connect && !bluetoothManager_)
        bluetoothManager_ = bt::CentralManager::create(std::static_pointer_cast<bt::CentralManagerDelegate>(self()));
    else if (!connect && bluetoothManager_)
        bluetoothManager_ = nullptr;
    if (connect == shouldConnectToFirstAvailableStylus_)
        return;
    setObservedValue("shouldConnectToFirstAvailableStylus", shouldConnectToFirstAvailableStylus_, connect);
    if (!isInitiated_)
        return;
    if (connect) {
        initiateBrandManagers();
        changeDesiredStylusState(STYStylusStateStarted);
    } else {
        changeDesiredStylusState(STYStylusStateDisconnected);
    }
}

void STYStylusManager::handleCBCentralManagerUpdate(const std::shared_ptr<bt::CentralManager>& central)
{
    if (!central)
        return;
    if (!ns::RunLoop::isMainThread()) {
        std::weak_ptr<STYStylusManager> weakSelf = self();
        ns::RunLoop::performOnMainThread(
            [weakSelf, central] {
                if (auto s = weakSelf.lock())
                    s->handleCBCentralManagerUpdate(central);
            },
            false);
        return;
    }
    std::int64_t state = central->state();
    setObservedValue("bluetoothState", bluetoothState_, state);
    if (state == bt::CentralManagerStatePoweredOn) {
        if (isInitiated_ && shouldConnectToFirstAvailableStylus_)
            changeDesiredStylusState(STYStylusStateStarted);
    } else if (state == bt::CentralManagerStatePoweredOff) {
        changeDesiredStylusState(STYStylusStateDisconnected);
    }
}

void STYStylusManager::changeDesiredStylusState(std::int32_t state)
{
    if (bluetoothManager_ && bluetoothManager_->state() == bt::CentralManagerStatePoweredOff)
        state = STYStylusStateDisconnected;
    if (state == desiredStylusState_)
        return;
    if (state == STYStylusStateStarted)
        for (auto& manager : brandManagersInOrder())
            manager->enableStylusSupport();
    setDesiredStylusState(state);
    movePressureStylusToDesiredState();
    if (state == STYStylusStateDisconnected)
        for (auto& manager : brandManagersInOrder())
            manager->disableStylusSupport();
}

void STYStylusManager::movePressureStylusToDesiredState()
{
    if (isSuspended_ && desiredStylusState_ != STYStylusStateDisconnected)
        return;
    if (desiredStylusState_ == STYStylusStateStarted) {
        switch (pressureStylusState_) {
        case STYStylusStateDisconnected:
            startScanningForAvailableStyli();
            break;
        case STYStylusStateConnected:
            if (currentPressureStylus_)
                currentPressureStylus_->start();
            break;
        case STYStylusStateStarted:
            stopScanningForAvailableStyli();
            break;
        default:
            break;
        }
    } else {
        stopScanningForAvailableStyli();
        if (pressureStylusState_ != STYStylusStateDisconnected)
            disconnectPressureStylus();
    }
}

void STYStylusManager::startScanningForAvailableStyli()
{
    if (isScanningForAvailableStyli_)
        return;
    for (auto& manager : brandManagersInOrder())
        manager->startScanningForAvailableStyli();
    setIsScanningForAvailableStyli(true);
}

void STYStylusManager::stopScanningForAvailableStyli()
{
    if (!isScanningForAvailableStyli_)
        return;
    for (auto& manager : brandManagersInOrder())
        manager->stopScanningForAvailableStyli();
    setIsScanningForAvailableStyli(false);
}

void STYStylusManager::connectToMostDesirableStyli()
{
    ns::RunLoop::main().cancelPreviousPerformRequests(this, "connectToMostDesirableStyli");
    if (desiredStylusState_ == STYStylusStateDisconnected)
        return;
    if (currentPressureStylus_ && currentPressureStylus_->stylusState() != STYStylusStateDisconnected)
        return;
    const double now = STYStylus::currentMediaTime();
    std::shared_ptr<STYStylus> best;
    const long count = availableStyliCount();
    for (long i = 0; i < count; ++i) {
        auto stylus = availableStylusAtIndex(i);
        if (!stylus || !stylus->canConnect())
            continue;
        determineRecheckTimestamp(stylus, now);
        if (!best) {
            best = stylus;
        } else if (stylus->isInRange()) {
            if (!best->isInRange() || getPressCountForUUID(best->UUID()) < getPressCountForUUID(stylus->UUID()))
                best = stylus;
        }
    }
    if (!best)
        return;
    double wait = best->recheckTimestamp() - now;
    if (wait <= 0) {
        startConnectingToAvailableStylus(best);
    } else {
        ns::RunLoop::main().performSelector(
            ns::Selector::weak(self(), "connectToMostDesirableStyli", &STYStylusManager::connectToMostDesirableStyli),
            seconds(wait));
    }
}

void STYStylusManager::startConnectingToAvailableStylus(const std::shared_ptr<STYStylus>& stylus)
{
    if (!stylus)
        return;
    if (currentPressureStylus_)
        disconnectPressureStylus();
    if (auto manager = stylusManagerForBrand(stylus->brand()))
        manager->startConnectingToAvailableStylus(stylus, std::static_pointer_cast<STYStylusDelegate>(self()));
    setCurrentPressureStylus(stylus);
    ns::RunLoop::main().performSelector(
        ns::Selector::weak(self(), "cancelConnectingStylus", &STYStylusManager::cancelConnectingStylus), seconds(7.0));
}

void STYStylusManager::cancelConnectingStylus()
{
    ns::RunLoop::main().cancelPreviousPerformRequests(this, "cancelConnectingStylus");
    auto stylus = currentPressureStylus_;
    if (!stylus || pressureStylusState_ != STYStylusStateConnecting)
        return;
    stylus->changeStylusState(STYStylusStateDisconnected);
    stylus->setConnectionCancelCount(stylus->connectionCancelCount() + 1);
}

void STYStylusManager::disconnectPressureStylus()
{
    if (!currentPressureStylus_)
        return;
    auto stylus = currentPressureStylus_;
    if (auto manager = stylusManagerForBrand(stylus->brand()))
        manager->disconnectBrandStylus(stylus);
}

void STYStylusManager::updatePressureStylusState(std::int32_t state)
{
    if (state != STYStylusStateConnecting)
        ns::RunLoop::main().cancelPreviousPerformRequests(this, "cancelConnectingStylus");
    if (currentPressureStylus_ && currentPressureStylus_->stylusState() == STYStylusStateStarted) {
        if (activeStylus_ != currentPressureStylus_)
            setActiveStylus(currentPressureStylus_);
        currentPressureStylus_->setConnectionCancelCount(0);
    } else if (activeStylus_ != fingerStylus_) {
        setActiveStylus(fingerStylus_);
    }
    if (state != STYStylusStateDisconnected) {
        setPressureStylusState(state);
    } else {
        if (pressureStylusState_ == STYStylusStateStarted && currentPressureStylus_)
            decreasePressCountForDisconnection(currentPressureStylus_);
        setPressureStylusState(STYStylusStateDisconnected);
        setCurrentPressureStylus(nullptr);
    }
    movePressureStylusToDesiredState();
}

void STYStylusManager::determineRecheckTimestamp(const std::shared_ptr<STYStylus>& stylus, double now)
{
    if (stylus->isConnectedOrPairing()) {
        stylus->setRecheckTimestamp(now);
        return;
    }
    if (stylus->recheckTimestamp() > now)
        return;
    double cancelDelay = 0;
    if (stylus->connectionCancelCount() >= 1)
        cancelDelay = std::min(5.0 * double(stylus->connectionCancelCount()), 20.0);
    stylus->setRecheckTimestamp(now + getDelayForPreferredState(stylus) + cancelDelay + getDelayForDistance(stylus));
}

double STYStylusManager::getDelayForPreferredState(const std::shared_ptr<STYStylus>& stylus) const
{
    if (stylus->recheckTimestamp() != 0)
        return 0;
    std::int64_t count = getPressCountForUUID(stylus->UUID());
    return count <= 29 ? double(30 - count) / 30.0 * 3.0 : 0;
}

double STYStylusManager::getDelayForDistance(const std::shared_ptr<STYStylus>& stylus) const
{
    return connectToDistantStyli_ || stylus->isInRange() ? 0 : 2.0;
}

std::int64_t STYStylusManager::getPressCountForUUID(const std::optional<std::string>& uuid) const
{
    if (!uuid)
        return 0;
    return pressCountOf(stylusPressCountData_->objectForKey(*uuid));
}

void STYStylusManager::didPressDownWithStylus(const std::shared_ptr<STYStylus>& stylus)
{
    if (!stylus || !stylus->UUID())
        return;
    const auto& uuid = *stylus->UUID();
    stylusPressCountData_->setObject(std::min(getPressCountForUUID(uuid) + 1, kMaxPressCount), uuid);
}

void STYStylusManager::decreasePressCountForDisconnection(const std::shared_ptr<STYStylus>& stylus)
{
    if (isSuspended_ || !stylus || !stylus->UUID())
        return;
    const auto& uuid = *stylus->UUID();
    stylusPressCountData_->setObject(std::max<std::int64_t>(getPressCountForUUID(uuid) - 5, 0), uuid);
}

void STYStylusManager::updateApplyingPressureState()
{
    if (activeStylus_ && activeStylus_->isApplyingPressure()) {
        resetHardwareButtonSequence();
        didPressDownWithStylus(currentPressureStylus_);
    }
}

namespace {
constexpr const char* kHandleClick = "handleClick";
constexpr const char* kHandleLongPress = "handleLongPress";
constexpr double kLongPressSeconds = 4.0;
constexpr double kMagicModsClickSeconds = 0.35;
} // namespace

void STYStylusManager::resetHardwareButtonSequence()
{
    wasStylusHardwareButtonPressed_ = false;
    numberOfClicksOnHardwareButton_ = 0;
    auto& loop = ns::RunLoop::main();
    loop.cancelPreviousPerformRequests(this, kHandleClick);
    loop.cancelPreviousPerformRequests(this, kHandleLongPress);
}

void STYStylusManager::updateStylusButtonPressedState(std::int64_t button)
{
    auto stylus = activeStylus_;
    if (!stylus)
        return;
    // Buttons pressed together or while drawing make no gesture.
    if ((stylus->isButton1Pressed() && stylus->isButton2Pressed()) || stylus->isApplyingPressure()) {
        resetHardwareButtonSequence();
        lastHardwareButtonPressed_ = button;
        return;
    }
    bool held = button == 1 ? stylus->isButton1Pressed() : stylus->isButton2Pressed();
    auto& loop = ns::RunLoop::main();
    if (held) {
        wasStylusHardwareButtonPressed_ = true;
        if (numberOfClicksOnHardwareButton_ == 0) {
            loop.performSelector(ns::Selector::weak(self(), kHandleLongPress, &STYStylusManager::handleLongPress),
                                 seconds(kLongPressSeconds));
        } else if (button != lastHardwareButtonPressed_) {
            // The other button breaks the sequence, and its release will not count.
            loop.cancelPreviousPerformRequests(this, kHandleClick);
            numberOfClicksOnHardwareButton_ = 0;
            wasStylusHardwareButtonPressed_ = false;
        }
        lastHardwareButtonPressed_ = button;
        return;
    }
    if (!wasStylusHardwareButtonPressed_)
        return;
    wasStylusHardwareButtonPressed_ = false;
    ++numberOfClicksOnHardwareButton_;
    loop.cancelPreviousPerformRequests(this, kHandleLongPress);
    if (stylus->supportsMagicMods())
        loop.performSelector(ns::Selector::weak(self(), kHandleClick, &STYStylusManager::handleClick),
                             seconds(kMagicModsClickSeconds));
    else
        handleClick();
}

void STYStylusManager::handleClick()
{
    auto delegate = buttonDelegate();
    if (delegate && numberOfClicksOnHardwareButton_ == 1)
        delegate->stylusHardwareButtonClick(lastHardwareButtonPressed_);
    else if (delegate && numberOfClicksOnHardwareButton_ == 2)
        delegate->stylusHardwareButtonDoubleClick(lastHardwareButtonPressed_);
    resetHardwareButtonSequence();
}

void STYStylusManager::handleLongPress()
{
    if (auto delegate = buttonDelegate())
        delegate->stylusHardwareButtonLongPress(lastHardwareButtonPressed_);
    resetHardwareButtonSequence();
}

// Events

void STYStylusManager::stylusStateChanged(std::int32_t state)
{
    updatePressureStylusState(state);
}

void STYStylusManager::stylusButton(std::int64_t button, bool)
{
    updateStylusButtonPressedState(button);
}

void STYStylusManager::stylusTipPressed(bool)
{
    updateApplyingPressureState();
}

void STYStylusManager::availableStyliChangedForBrand(std::int32_t)
{
    connectToMostDesirableStyli();
}

void STYStylusManager::centralManagerDidUpdateState(bt::CentralManager& central)
{
    handleCBCentralManagerUpdate(central.shared_from_this());
}
