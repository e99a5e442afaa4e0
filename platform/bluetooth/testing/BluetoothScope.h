#pragma once

#include "platform/bluetooth/CentralManager.h"

#include <memory>
#include <vector>

namespace bt::testing {

// For a test's lifetime: central managers made now report the state the test sets (powered on or
// off), each change delivered on the main queue.
class BluetoothScope {
public:
    explicit BluetoothScope(long state = CentralManagerStatePoweredOn);
    ~BluetoothScope();
    BluetoothScope(const BluetoothScope&) = delete;
    BluetoothScope& operator=(const BluetoothScope&) = delete;

    // Every live manager, and later ones, move to `state`.
    void setState(long state);
    // Managers made so far, live or gone.
    int managersMade() const { return made_; }
    // The show-power-alert option of each manager made, in order.
    const std::vector<PowerAlertOption>& powerAlertOptions() const { return options_; }

private:
    struct Fake;
    long state_;
    int made_ = 0;
    std::vector<PowerAlertOption> options_;
    std::vector<std::weak_ptr<Fake>> managers_;
};

} // namespace bt::testing
