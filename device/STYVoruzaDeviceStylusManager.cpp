#include "device/STYVoruzaDeviceStylusManager.h"

#include "device/STYStylusManager.h"
#include "device/STYVoruzaDeviceStylus.h"
#include "device/kit/VoruzaDevice.h"
#include "device/pen/VoruzaDevicePenTouch.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/kernel/View.h"

#include <chrono>

std::shared_ptr<STYVoruzaDeviceStylusManager> STYVoruzaDeviceStylusManager::create()
{
    return std::make_shared<STYVoruzaDeviceStylusManager>();
}

STYVoruzaDeviceStylusManager::~STYVoruzaDeviceStylusManager()
{
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

std::shared_ptr<STYVoruzaDeviceStylusManager> STYVoruzaDeviceStylusManager::self()
{
    return std::static_pointer_cast<STYVoruzaDeviceStylusManager>(shared_from_this());
}

void STYVoruzaDeviceStylusManager::performNextTurn(const std::string& name,
                                                   void (STYVoruzaDeviceStylusManager::*method)(),
                                                   ns::Clock::Duration delay)
{
    ns::RunLoop::main().performSelector(ns::Selector::weak(self(), name, method), delay);
}

bool STYVoruzaDeviceStylusManager::isSupported()
{
    return STYStylusManager::isBluetoothLEiPad();
}

long STYVoruzaDeviceStylusManager::availableStyliCount() const
{
    return theStylus_ ? 1 : 0;
}

std::shared_ptr<STYStylus> STYVoruzaDeviceStylusManager::availableStylusAtIndex(long) const
{
    return theStylus_;
}

void STYVoruzaDeviceStylusManager::startScanningForAvailableStyli()
{
    initVoruzaDeviceAPI();
    if (theStylus_)
        performNextTurn("handlePreconnectedStylus", &STYVoruzaDeviceStylusManager::handlePreconnectedStylus);
}

void STYVoruzaDeviceStylusManager::startConnectingToAvailableStylus(const std::shared_ptr<STYStylus>& stylus,
                                                                    const std::shared_ptr<STYStylusDelegate>& d)
{
    if (!stylus)
        return;
    stylus->setDelegate(d);
    stylus->changeStylusState(STYStylusStateConnecting);
    std::weak_ptr<STYVoruzaDeviceStylusManager> weakSelf = self();
    ns::RunLoop::main().performSelector(ns::Selector(this, "completeConnectedStylus:", [weakSelf, stylus] {
        if (auto s = weakSelf.lock())
            s->completeConnectedStylus(stylus);
    }));
}

void STYVoruzaDeviceStylusManager::disconnectBrandStylus(const std::shared_ptr<STYStylus>& stylus)
{
    if (!stylus || stylus->brand() != STYStylusBrandVoruzaDevice)
        return;
    theStylus_ = nullptr;
    stylus->changeStylusState(STYStylusStateDisconnected);
    if (penManager_)
        penManager_->forcePenDisconnect();
}

void STYVoruzaDeviceStylusManager::registerView()
{
    auto manager = STYStylusManager::instance();
    auto view = manager ? manager->registeredView() : nullptr;
    if (view && penManager_)
        penManager_->registerView(view);
}

void STYVoruzaDeviceStylusManager::unregisterView()
{
    auto manager = STYStylusManager::instance();
    auto view = manager ? manager->registeredView() : nullptr;
    if (view && penManager_)
        penManager_->unregisterView(view);
}

void STYVoruzaDeviceStylusManager::disableStylusSupport()
{
    shutdownVoruzaDeviceAPI();
}

void STYVoruzaDeviceStylusManager::updatePalmRejectionMode()
{
    auto manager = STYStylusManager::instance();
    if (!penManager_ || !manager)
        return;
    bool wanted = manager->enablePalmRejectionIfSupported();
    if (penManager_->enablePalmRejection() != wanted) {
        penManager_->setEnablePalmRejection(wanted);
        if (theStylus_)
            theStylus_->clearOutPressureAndCleanUp();
    }
}

void STYVoruzaDeviceStylusManager::initVoruzaDeviceAPI()
{
    if (penManager_)
        return;
    if (!voruzaDeviceStarted_) {
        VoruzaDevice::start();
        voruzaDeviceStarted_ = true;
    }
    penManager_ = VoruzaDevice::sharedInstance()->penManager();
    penManager_->setUnconnectedPressure(0);
    // Off before we listen: hearing our own reset would be taken for the user switching palm rejection
    // off, and the user's setting would be lost.
    penManager_->setEnablePalmRejection(false);
    penManager_->registerPenManagerDelegate(self());
    registerView();
    updatePalmRejectionMode();
}

void STYVoruzaDeviceStylusManager::shutdownVoruzaDeviceAPI()
{
    ns::RunLoop::main().cancelPreviousPerformRequests(this, "shutdownVoruzaDeviceAPI");
    if (!penManager_)
        return;
    auto manager = STYStylusManager::instance();
    auto current = manager ? manager->currentPressureStylus() : nullptr;
    if (current && current->brand() == STYStylusBrandVoruzaDevice) {
        performNextTurn("shutdownVoruzaDeviceAPI", &STYVoruzaDeviceStylusManager::shutdownVoruzaDeviceAPI,
                        std::chrono::seconds(1));
        return;
    }
    unregisterView();
    penManager_->unregisterPenManagerDelegate(this);
    theStylus_ = nullptr;
    penManager_ = nullptr;
}

void STYVoruzaDeviceStylusManager::disableStravenForPalmRejection()
{
    // The ruler is not part of the kit yet, so there is no detection gesture to hold back.
}

std::string STYVoruzaDeviceStylusManager::touchTypeString(unsigned long type) const
{
    return VoruzaDevicePenTouch::voruzaDevicePenTouchTypeToString(type);
}

void STYVoruzaDeviceStylusManager::penManagerDidConnectPen()
{
    performNextTurn("handleStylusConnectedNotification",
                    &STYVoruzaDeviceStylusManager::handleStylusConnectedNotification);
}

void STYVoruzaDeviceStylusManager::penManagerDidExchangePens()
{
    performNextTurn("handleStylusExchangeNotification",
                    &STYVoruzaDeviceStylusManager::handleStylusExchangeNotification);
}

void STYVoruzaDeviceStylusManager::penManagerDidDisconnectPen()
{
    performNextTurn("handleStylusDisconnectNotification",
                    &STYVoruzaDeviceStylusManager::handleStylusDisconnectNotification);
}

void STYVoruzaDeviceStylusManager::penDidChangeBatteryLevel(unsigned long)
{
    handleBatteryChangeNotification();
}

void STYVoruzaDeviceStylusManager::penPalmRejectionChanged(bool)
{
    handlePalmRejectionChangeNotification();
}

void STYVoruzaDeviceStylusManager::penWritingStyleChanged(unsigned long style)
{
    if (theStylus_)
        theStylus_->updateWritingPreference(style);
}

void STYVoruzaDeviceStylusManager::penPressureChanged(double pressure)
{
    if (theStylus_ && theStylus_->stylusState() == STYStylusStateStarted)
        theStylus_->updateRawPressure(pressure);
}

void STYVoruzaDeviceStylusManager::penButtonDown(long button, double)
{
    if (theStylus_ && (button == 1 || button == 2))
        theStylus_->changeStylusButton(button, true);
}

void STYVoruzaDeviceStylusManager::penButtonUp(long button, double)
{
    if (theStylus_ && (button == 1 || button == 2))
        theStylus_->changeStylusButton(button, false);
}

void STYVoruzaDeviceStylusManager::penTouchTypeChangedForTouch(const ui::Touch*, unsigned long, unsigned long newType)
{
    if (!theStylus_ || theStylus_->stylusState() != STYStylusStateStarted)
        return;
    theStylus_->setTouchTypeChangedCounter(theStylus_->touchTypeChangedCounter() + 1);
    if (newType == 4 || newType == 5)
        theStylus_->updateRawPressure(theStylus_->rawPressure());
}

void STYVoruzaDeviceStylusManager::handleStylusConnectedNotification()
{
    ns::RunLoop::main().cancelPreviousPerformRequests(this, "handleStylusConnectedNotification");
    auto manager = STYStylusManager::instance();
    auto current = manager ? manager->currentPressureStylus() : nullptr;
    if (theStylus_ && current == theStylus_ && theStylus_->stylusState() == STYStylusStateStarted) {
        theStylus_->readPropertiesFromPen();
        return;
    }
    if (!theStylus_)
        theStylus_ = STYVoruzaDeviceStylus::create();
    if (auto d = delegate())
        d->availableStyliChangedForBrand(brand());
}

void STYVoruzaDeviceStylusManager::handleStylusExchangeNotification()
{
    ns::RunLoop::main().cancelPreviousPerformRequests(this, "handleStylusExchangeNotification");
    auto manager = STYStylusManager::instance();
    auto current = manager ? manager->currentPressureStylus() : nullptr;
    if (theStylus_ && current == theStylus_ && theStylus_->stylusState() == STYStylusStateStarted) {
        handleStylusDisconnectNotification();
        performNextTurn("handleStylusConnectedNotification",
                        &STYVoruzaDeviceStylusManager::handleStylusConnectedNotification);
        return;
    }
    if (!theStylus_)
        theStylus_ = STYVoruzaDeviceStylus::create();
    if (auto d = delegate())
        d->availableStyliChangedForBrand(brand());
}

void STYVoruzaDeviceStylusManager::handleStylusDisconnectNotification()
{
    ns::RunLoop::main().cancelPreviousPerformRequests(this, "handleStylusDisconnectNotification");
    if (theStylus_)
        theStylus_->clearOutPressureAndCleanUp();
    theStylus_ = nullptr;
    auto manager = STYStylusManager::instance();
    auto current = manager ? manager->currentPressureStylus() : nullptr;
    if (current && current->brand() == STYStylusBrandVoruzaDevice)
        current->changeStylusState(STYStylusStateDisconnected);
}

void STYVoruzaDeviceStylusManager::handleBatteryChangeNotification()
{
    auto pen = penManager_ ? penManager_->connectedPen() : nullptr;
    if (theStylus_ && pen)
        theStylus_->setBatteryLevel(std::int64_t(pen->batteryLevel()));
}

void STYVoruzaDeviceStylusManager::handlePalmRejectionChangeNotification()
{
    auto manager = STYStylusManager::instance();
    if (!penManager_ || !manager)
        return;
    bool kit = penManager_->enablePalmRejection();
    if (kit != manager->enablePalmRejectionIfSupported())
        manager->setEnablePalmRejectionIfSupported(kit);
}

void STYVoruzaDeviceStylusManager::completeConnectedStylus(const std::shared_ptr<STYStylus>& stylus)
{
    auto pen = std::dynamic_pointer_cast<STYVoruzaDeviceStylus>(stylus);
    if (!pen || pen->brand() != STYStylusBrandVoruzaDevice)
        return;
    pen->readPropertiesFromPen();
    pen->changeStylusState(STYStylusStateConnected);
    pen->clearOutPressureAndCleanUp();
    auto connected = penManager_ ? penManager_->connectedPen() : nullptr;
    pen->setBatteryLevel(connected ? std::int64_t(connected->batteryLevel()) : -1);
}

void STYVoruzaDeviceStylusManager::handlePreconnectedStylus()
{
    if (auto d = delegate())
        d->availableStyliChangedForBrand(brand());
}
