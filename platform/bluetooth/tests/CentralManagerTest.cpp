/*
 * Checks the order of state reports against a run loop the tests turn by hand. One test uses the
 * default manager, the other the scope's double.
 */
#include "platform/bluetooth/CentralManager.h"
#include "platform/bluetooth/testing/BluetoothScope.h"

#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct Recorder : bt::CentralManagerDelegate {
    std::vector<long> states;
    void centralManagerDidUpdateState(bt::CentralManager& central) override { states.push_back(central.state()); }
};
} // namespace

TEST(CentralManagerTest, ReportsUnsupportedOnceOnTheMainQueueAndKeepsItsOption)
{
    ns::testing::ManualClockScope clock;
    auto recorder = std::make_shared<Recorder>();
    auto central = bt::CentralManager::create(recorder, bt::PowerAlertOption::Hide);
    // The update is queued but has not run, so neither the state nor the delegate has changed.
    EXPECT_EQ(central->state(), bt::CentralManagerStateUnknown);
    EXPECT_TRUE(recorder->states.empty());
    ns::RunLoop::main().runUntilIdle();
    // A second turn, so that a repeated report would show as an extra entry.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(recorder->states, std::vector<long>{bt::CentralManagerStateUnsupported});
    EXPECT_EQ(central->powerAlertOption(), bt::PowerAlertOption::Hide);
    // This manager dies at the end of the statement, and its queued update then finds nothing to
    // lock.
    EXPECT_EQ(bt::CentralManager::create(recorder)->powerAlertOption(), bt::PowerAlertOption::Unset);
}

TEST(CentralManagerTest, TheDoubleSetsPowerOnAndOff)
{
    ns::testing::ManualClockScope clock;
    bt::testing::BluetoothScope bluetooth(bt::CentralManagerStatePoweredOff);
    auto recorder = std::make_shared<Recorder>();
    // Held in a variable because the scope keeps only weak references.
    auto central = bt::CentralManager::create(recorder);
    ns::RunLoop::main().runUntilIdle();
    bluetooth.setState(bt::CentralManagerStatePoweredOn);
    ns::RunLoop::main().runUntilIdle();
    // 4 is the powered-off state queued at creation, 5 the powered-on state from setState.
    EXPECT_EQ(recorder->states, (std::vector<long>{4, 5}));
    EXPECT_EQ(bluetooth.managersMade(), 1);
    EXPECT_EQ(bluetooth.powerAlertOptions(), std::vector<bt::PowerAlertOption>{bt::PowerAlertOption::Unset});
}
