#pragma once

#include <functional>
#include <memory>

namespace bt {

class CentralManager;

// Central manager states, with the platform's numbering.
enum CentralManagerState : long {
    CentralManagerStateUnknown = 0,
    CentralManagerStateResetting = 1,
    CentralManagerStateUnsupported = 2,
    CentralManagerStateUnauthorized = 3,
    CentralManagerStatePoweredOff = 4,
    CentralManagerStatePoweredOn = 5,
};

// The show-power-alert option a manager is made with: whether the system offers to switch Bluetooth on
// when it is off. Unset passes no option at all.
enum class PowerAlertOption { Unset, Hide, Show };

class CentralManagerDelegate {
public:
    virtual ~CentralManagerDelegate() = default;
    virtual void centralManagerDidUpdateState(CentralManager& central) = 0;
};

// The Bluetooth LE central. There is no radio here: a manager reports "unsupported", delivered to its
// delegate on the main queue as the platform does after creation.
class CentralManager : public std::enable_shared_from_this<CentralManager> {
public:
    using Factory =
        std::function<std::shared_ptr<CentralManager>(std::weak_ptr<CentralManagerDelegate>, PowerAlertOption)>;

    static std::shared_ptr<CentralManager> create(std::weak_ptr<CentralManagerDelegate> delegate,
                                                  PowerAlertOption powerAlert = PowerAlertOption::Unset);
    // Where a test double takes over creation; an empty factory restores the default.
    static void setFactory(Factory factory);

    CentralManager(std::weak_ptr<CentralManagerDelegate> delegate, PowerAlertOption powerAlert)
        : delegate_(std::move(delegate)), powerAlert_(powerAlert)
    {
    }
    virtual ~CentralManager() = default;

    long state() const { return state_; }
    // There is no system alert here: the option is only kept.
    PowerAlertOption powerAlertOption() const { return powerAlert_; }
    std::shared_ptr<CentralManagerDelegate> delegate() const { return delegate_.lock(); }

protected:
    // Stores the state and tells the delegate on the main queue.
    void updateState(long state);

private:
    std::weak_ptr<CentralManagerDelegate> delegate_;
    PowerAlertOption powerAlert_;
    long state_ = CentralManagerStateUnknown;
};

} // namespace bt
