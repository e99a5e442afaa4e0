/*
 * Drives the Bluetooth manager against a simulated radio, advancing the application's time so that
 * state reports can arrive.
 */
#include "device/kit/core/VoruzaDeviceBluetoothManager.h"

#include "platform/bluetooth/testing/BluetoothScope.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

namespace {

TEST(BluetoothManager, TheStateReadsUnknownUntilTheNewCentralReportsAndFollowsItAfterwards)
{
    ui::testing::ApplicationScope app;
    bt::testing::BluetoothScope radio(bt::CentralManagerStatePoweredOff);
    VoruzaDeviceBluetoothManager::enableWithBluetoothPowerOnAlert(bt::PowerAlertOption::Hide);
    // The radio is already off, but the central has not reported yet, so the state still reads 0.
    EXPECT_EQ(VoruzaDeviceBluetoothManager::bluetoothState(), 0);
    app.advance(0.01);
    EXPECT_EQ(VoruzaDeviceBluetoothManager::bluetoothState(), bt::CentralManagerStatePoweredOff);

    // Asking for the alert makes a new central; the old one's later reports no longer count.
    auto old = VoruzaDeviceBluetoothManager::instance()->bluetoothManager();
    VoruzaDeviceBluetoothManager::enableWithBluetoothPowerOnAlert(bt::PowerAlertOption::Show);
    EXPECT_NE(VoruzaDeviceBluetoothManager::instance()->bluetoothManager(), old);
    // Replacing the central also discards the powered-off state learned from the old one.
    EXPECT_EQ(VoruzaDeviceBluetoothManager::bluetoothState(), 0);
    // The radio changes before time moves on, so the new central's report carries the powered-on
    // state.
    radio.setState(bt::CentralManagerStatePoweredOn);
    app.advance(0.01);
    EXPECT_EQ(VoruzaDeviceBluetoothManager::bluetoothState(), bt::CentralManagerStatePoweredOn);
    // One entry for each enabling call, in order, shows that both centrals got the option asked
    // for.
    EXPECT_EQ(radio.powerAlertOptions(),
              (std::vector<bt::PowerAlertOption>{bt::PowerAlertOption::Hide, bt::PowerAlertOption::Show}));
}

} // namespace
