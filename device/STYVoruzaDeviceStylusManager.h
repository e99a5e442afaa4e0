#pragma once

#include "device/STYStylusBrandManager.h"
#include "device/pen/VoruzaDevicePenManagerDelegate.h"
#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/objects/Object.h"

#include <memory>
#include <string>

class STYVoruzaDeviceStylus;
class VoruzaDevicePenManager;

// The brand manager of the maker's pen: runs the device kit's pen support and turns its events into
// stylus changes. Offers at most one stylus.
class STYVoruzaDeviceStylusManager : public ns::Object,
                                     public STYStylusBrandManager,
                                     public VoruzaDevicePenManagerDelegate {
public:
    static std::shared_ptr<STYVoruzaDeviceStylusManager> create();
    STYVoruzaDeviceStylusManager() = default;
    ~STYVoruzaDeviceStylusManager() override;

    static bool isSupported();

    std::int32_t brand() const override { return 1; }
    long availableStyliCount() const override;
    std::shared_ptr<STYStylus> availableStylusAtIndex(long index) const override;
    void startScanningForAvailableStyli() override;
    void stopScanningForAvailableStyli() override {}
    void startConnectingToAvailableStylus(const std::shared_ptr<STYStylus>& stylus,
                                          const std::shared_ptr<STYStylusDelegate>& delegate) override;
    void disconnectBrandStylus(const std::shared_ptr<STYStylus>& stylus) override;
    std::shared_ptr<STYStylusBrandManagerDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<STYStylusBrandManagerDelegate> d) override { delegate_ = std::move(d); }
    void registerView() override;
    void unregisterView() override;
    void disableStylusSupport() override;
    void updatePalmRejectionMode() override;

    const std::shared_ptr<VoruzaDevicePenManager>& penManager() const { return penManager_; }
    const std::shared_ptr<STYVoruzaDeviceStylus>& theStylus() const { return theStylus_; }

    virtual void initVoruzaDeviceAPI();
    virtual void shutdownVoruzaDeviceAPI();
    virtual void disableStravenForPalmRejection();
    virtual std::string touchTypeString(unsigned long type) const;

    // Pen manager events.
    void penManagerDidConnectPen() override;
    void penManagerDidExchangePens() override;
    void penManagerDidDisconnectPen() override;
    void penDidChangeBatteryLevel(unsigned long level) override;
    void penPalmRejectionChanged(bool enabled) override;
    void penWritingStyleChanged(unsigned long style) override;
    void penPressureChanged(double pressure) override;
    void penButtonDown(long button, double withTimestamp) override;
    void penButtonUp(long button, double withTimestamp) override;
    void penTouchTypeChangedForTouch(const ui::Touch* touch, unsigned long withOldTouchType,
                                     unsigned long withNewTouchType) override;

    virtual void handleStylusConnectedNotification();
    virtual void handleStylusExchangeNotification();
    virtual void handleStylusDisconnectNotification();
    virtual void handleBatteryChangeNotification();
    virtual void handlePalmRejectionChangeNotification();
    virtual void completeConnectedStylus(const std::shared_ptr<STYStylus>& stylus);
    virtual void handlePreconnectedStylus();

private:
    void performNextTurn(const std::string& name, void (STYVoruzaDeviceStylusManager::*method)(),
                         ns::Clock::Duration delay = ns::Clock::Duration::zero());
    std::shared_ptr<STYVoruzaDeviceStylusManager> self();

    std::weak_ptr<STYStylusBrandManagerDelegate> delegate_;
    std::shared_ptr<VoruzaDevicePenManager> penManager_;
    std::shared_ptr<STYVoruzaDeviceStylus> theStylus_;
    bool voruzaDeviceStarted_ = false;
};
