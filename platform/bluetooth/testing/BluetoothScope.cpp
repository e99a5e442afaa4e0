/*
 * While a scope lives, its factory builds the central managers, records their options and queues
 * the scope's current state to each.
 */
#include "platform/bluetooth/testing/BluetoothScope.h"

namespace bt::testing {

struct BluetoothScope::Fake : CentralManager {
    using CentralManager::CentralManager;
    using CentralManager::updateState;
};

BluetoothScope::BluetoothScope(long state) : state_(state)
{
    // The factory captures this scope by pointer, so the destructor has to take it out again.
    CentralManager::setFactory([this](std::weak_ptr<CentralManagerDelegate> delegate, PowerAlertOption powerAlert) {
        auto fake = std::make_shared<Fake>(std::move(delegate), powerAlert);
        ++made_;
        options_.push_back(powerAlert);
        managers_.push_back(fake);
        fake->updateState(state_);
        return fake;
    });
}

BluetoothScope::~BluetoothScope()
{
    CentralManager::setFactory(nullptr);
}

void BluetoothScope::setState(long state)
{
    state_ = state;
    // Weak entries are never pruned; managers that have gone are just skipped.
    for (auto& weak : managers_)
        if (auto m = weak.lock())
            m->updateState(state);
}

} // namespace bt::testing
