#pragma once

#include "platform/bluetooth/CentralManager.h"

#include <memory>

// Whether Bluetooth is powered on, as the last central made reports it, and a way to have the system offer to
// switch it on. One shared instance, main thread.
class VoruzaDeviceBluetoothManager : public bt::CentralManagerDelegate,
                                     public std::enable_shared_from_this<VoruzaDeviceBluetoothManager> {
public:
    static std::shared_ptr<VoruzaDeviceBluetoothManager> instance();
    // Resets the state to unknown and makes a new central with the power alert option; it replaces the last one.
    static void enableWithBluetoothPowerOnAlert(bt::PowerAlertOption alert);
    // The last state reported (bt::CentralManagerState); 0 until the new central reports.
    static long bluetoothState();

    const std::shared_ptr<bt::CentralManager>& bluetoothManager() const { return bluetoothManager_; }
    void centralManagerDidUpdateState(bt::CentralManager& central) override;

private:
    std::shared_ptr<bt::CentralManager> bluetoothManager_;
    long bluetoothState_ = bt::CentralManagerStateUnknown;
};
