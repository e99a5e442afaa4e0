#include "device/plugins/testing/ScriptedFiftyThreePenKit.h"

namespace device_testing {

void ScriptedFiftyThreePenKit::record(std::string call)
{
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

std::vector<std::string> ScriptedFiftyThreePenKit::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

std::shared_ptr<FiftyThreePenKitDelegate> ScriptedFiftyThreePenKit::delegate() const
{
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void ScriptedFiftyThreePenKit::setState(int state)
{
    std::lock_guard lock(mutex_);
    state_ = state;
}

void ScriptedFiftyThreePenKit::changeState(int state)
{
    setState(state);
    if (auto d = delegate())
        d->penManagerStateDidChange(state);
}

void ScriptedFiftyThreePenKit::changeBattery(int batteryClass)
{
    {
        std::lock_guard lock(mutex_);
        battery_ = batteryClass;
    }
    if (auto d = delegate())
        d->penInformationDidChange();
}

void ScriptedFiftyThreePenKit::setClassification(const ui::Touch& touch, std::optional<int> classification)
{
    std::lock_guard lock(mutex_);
    if (classification)
        classifications_[&touch] = *classification;
    else
        classifications_.erase(&touch);
}

void ScriptedFiftyThreePenKit::changeClassification(const ui::Touch& touch, int from, int to)
{
    setClassification(touch, to);
    if (auto d = delegate())
        d->classificationsDidChange({{&touch, from, to}});
}

void ScriptedFiftyThreePenKit::setLogLevel(int level)
{
    record("setLogLevel " + std::to_string(level));
}

void ScriptedFiftyThreePenKit::setDelegate(std::weak_ptr<FiftyThreePenKitDelegate> delegate)
{
    {
        std::lock_guard lock(mutex_);
        delegate_ = std::move(delegate);
    }
    record("setDelegate");
}

void ScriptedFiftyThreePenKit::setKeepsPairingOnLongPress(bool keep)
{
    record(keep ? "keepPairing YES" : "keepPairing NO");
}

int ScriptedFiftyThreePenKit::state()
{
    std::lock_guard lock(mutex_);
    return state_;
}

bool ScriptedFiftyThreePenKit::isPairingSpotPressed()
{
    std::lock_guard lock(mutex_);
    return spotPressed_;
}

void ScriptedFiftyThreePenKit::setPairingSpotPressed(bool pressed)
{
    {
        std::lock_guard lock(mutex_);
        spotPressed_ = pressed;
    }
    record(pressed ? "spot YES" : "spot NO");
}

void ScriptedFiftyThreePenKit::disconnectOrBecomeSingle()
{
    record("disconnectOrBecomeSingle");
}

void ScriptedFiftyThreePenKit::dispatchEvent(ui::Event&)
{
    record("dispatchEvent");
}

std::optional<int> ScriptedFiftyThreePenKit::classification(const ui::Touch& touch)
{
    std::lock_guard lock(mutex_);
    auto it = classifications_.find(&touch);
    if (it == classifications_.end())
        return std::nullopt;
    return it->second;
}

std::optional<double> ScriptedFiftyThreePenKit::smoothedRadius(const ui::Touch& touch)
{
    return classification(touch) ? std::optional<double>(4.5) : std::nullopt;
}

int ScriptedFiftyThreePenKit::batteryClass()
{
    std::lock_guard lock(mutex_);
    return battery_;
}

} // namespace device_testing
