/*
 * Keeps the power state of the newest Bluetooth central: enabling replaces the central, and the
 * delegate callback stores the state that bluetoothState() returns.
 */
#include "device/kit/core/VoruzaDeviceBluetoothManager.h"

std::shared_ptr<VoruzaDeviceBluetoothManager> VoruzaDeviceBluetoothManager::instance()
{
    static const std::shared_ptr<VoruzaDeviceBluetoothManager> shared =
        std::make_shared<VoruzaDeviceBluetoothManager>();
    return shared;
}

void VoruzaDeviceBluetoothManager::enableWithBluetoothPowerOnAlert(bt::PowerAlertOption alert)
{
    auto shared = instance();
    // Reset before the new central is made, so the old central's state is not read as current
    // while the new one has yet to report.
    shared->bluetoothState_ = bt::CentralManagerStateUnknown;
    shared->bluetoothManager_ = bt::CentralManager::create(shared, alert);
}

long VoruzaDeviceBluetoothManager::bluetoothState()
{
    return instance()->bluetoothState_;
}

void VoruzaDeviceBluetoothManager::centralManagerDidUpdateState(bt::CentralManager& central)
{
    // A central replaced since it was made may still report; only the current one counts.
    if (&central == bluetoothManager_.get())
        bluetoothState_ = central.state();
}
