#include "device/plugins/testing/ScriptedAdonitPenKit.h"

#include <algorithm>
#include <cstdio>

namespace device_testing {

void ScriptedAdonitPenKit::record(std::string call)
{
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    called_.notify_all();
}

std::vector<std::string> ScriptedAdonitPenKit::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

bool ScriptedAdonitPenKit::called(const std::string& call) const
{
    std::lock_guard lock(mutex_);
    return std::find(calls_.begin(), calls_.end(), call) != calls_.end();
}

void ScriptedAdonitPenKit::clearCalls()
{
    std::lock_guard lock(mutex_);
    calls_.clear();
}

void ScriptedAdonitPenKit::waitForCall(const std::string& call) const
{
    std::unique_lock lock(mutex_);
    called_.wait(lock, [&] { return std::find(calls_.begin(), calls_.end(), call) != calls_.end(); });
}

bool ScriptedAdonitPenKit::hasObserver() const
{
    std::lock_guard lock(mutex_);
    return !observer_.expired();
}

bool ScriptedAdonitPenKit::hasPalmRejectorDelegate() const
{
    std::lock_guard lock(mutex_);
    return !palmRejector_.expired();
}

double ScriptedAdonitPenKit::lastSmoothingAmount() const
{
    std::lock_guard lock(mutex_);
    return smoothingAmount_;
}

std::shared_ptr<AdonitPenKitObserver> ScriptedAdonitPenKit::observer() const
{
    std::lock_guard lock(mutex_);
    return observer_.lock();
}

void ScriptedAdonitPenKit::setModelCode(int code)
{
    std::lock_guard lock(mutex_);
    modelCode_ = code;
}

void ScriptedAdonitPenKit::setSerialNumber(std::optional<std::string> serial)
{
    std::lock_guard lock(mutex_);
    serial_ = std::move(serial);
}

void ScriptedAdonitPenKit::setRawPressure(int raw)
{
    std::lock_guard lock(mutex_);
    rawPressure_ = raw;
}

void ScriptedAdonitPenKit::setTouch(const ui::Touch& touch, std::optional<AdonitTouchReading> reading,
                                    int identification)
{
    std::lock_guard lock(mutex_);
    touches_[&touch] = {reading, identification};
}

void ScriptedAdonitPenKit::failMemoryWith(ns::ErrorPtr error)
{
    std::lock_guard lock(mutex_);
    memoryError_ = std::move(error);
}

void ScriptedAdonitPenKit::postConnectionStatus(AdonitConnectionStatus status)
{
    if (auto o = observer())
        o->connectionStatusDidChange(static_cast<int>(status));
}

void ScriptedAdonitPenKit::postBatteryLevel(unsigned long level)
{
    {
        std::lock_guard lock(mutex_);
        battery_ = level;
    }
    if (auto o = observer())
        o->batteryLevelDidChange();
}

void ScriptedAdonitPenKit::postButton(unsigned long button, AdonitButtonEdge edge)
{
    if (auto o = observer())
        o->buttonDidChange(button, edge);
}

void ScriptedAdonitPenKit::finishDiscovery()
{
    std::function<void()> completion;
    {
        std::lock_guard lock(mutex_);
        completion = std::move(discoveryCompletion_);
        discoveryCompletion_ = nullptr;
    }
    if (completion)
        completion();
}

void ScriptedAdonitPenKit::enable(AdonitPowerAlert powerAlert)
{
    record(powerAlert == AdonitPowerAlert::Hide ? "enable without alert" : "enable with alert");
}

int ScriptedAdonitPenKit::writingStyle()
{
    std::lock_guard lock(mutex_);
    return writingStyle_;
}

void ScriptedAdonitPenKit::setWritingStyle(int style)
{
    {
        std::lock_guard lock(mutex_);
        writingStyle_ = style;
    }
    record("writingStyle " + std::to_string(style));
}

bool ScriptedAdonitPenKit::rejectMode()
{
    std::lock_guard lock(mutex_);
    return rejectMode_;
}

void ScriptedAdonitPenKit::setRejectMode(bool reject)
{
    {
        std::lock_guard lock(mutex_);
        rejectMode_ = reject;
    }
    record(reject ? "rejectMode YES" : "rejectMode NO");
}

double ScriptedAdonitPenKit::unconnectedPressure()
{
    std::lock_guard lock(mutex_);
    return unconnectedPressure_;
}

void ScriptedAdonitPenKit::setUnconnectedPressure(double pressure)
{
    {
        std::lock_guard lock(mutex_);
        unconnectedPressure_ = pressure;
    }
    record("unconnectedPressure " + std::to_string(int(pressure)));
}

void ScriptedAdonitPenKit::setPalmRejectorDelegate(std::weak_ptr<AdonitPalmRejectorDelegate> delegate)
{
    bool set = !delegate.expired();
    {
        std::lock_guard lock(mutex_);
        palmRejector_ = std::move(delegate);
    }
    record(set ? "palmRejector set" : "palmRejector removed");
}

void ScriptedAdonitPenKit::startDiscovery(std::function<void()> completion)
{
    {
        std::lock_guard lock(mutex_);
        discoveryCompletion_ = std::move(completion);
    }
    record("startDiscovery");
}

void ScriptedAdonitPenKit::setObserver(std::weak_ptr<AdonitPenKitObserver> observer)
{
    bool set = !observer.expired();
    {
        std::lock_guard lock(mutex_);
        observer_ = std::move(observer);
    }
    record(set ? "observe" : "stop observing");
}

int ScriptedAdonitPenKit::modelCode()
{
    std::lock_guard lock(mutex_);
    return modelCode_;
}

std::optional<std::string> ScriptedAdonitPenKit::serialNumber()
{
    std::lock_guard lock(mutex_);
    return serial_;
}

std::optional<std::string> ScriptedAdonitPenKit::hardwareVersion()
{
    record("hardwareVersion");
    return std::string("hw-2");
}

std::optional<std::string> ScriptedAdonitPenKit::firmwareVersion()
{
    record("firmwareVersion");
    return std::string("fw-3.1");
}

unsigned long ScriptedAdonitPenKit::batteryLevel()
{
    std::lock_guard lock(mutex_);
    return battery_;
}

int ScriptedAdonitPenKit::rawPressure()
{
    std::lock_guard lock(mutex_);
    return rawPressure_;
}

std::optional<AdonitTouchReading> ScriptedAdonitPenKit::touchReading(const ui::Touch& touch, const ui::View*,
                                                                     AdonitLineSmoothing smoothing)
{
    std::lock_guard lock(mutex_);
    smoothingAmount_ = smoothing.amount;
    auto it = touches_.find(&touch);
    return it == touches_.end() ? std::nullopt : it->second.reading;
}

int ScriptedAdonitPenKit::touchIdentification(const ui::Touch& touch)
{
    std::lock_guard lock(mutex_);
    auto it = touches_.find(&touch);
    return it == touches_.end() ? 0 : it->second.identification;
}

bool ScriptedAdonitPenKit::memoryCall(const std::string& call, ns::ErrorPtr* error)
{
    ns::ErrorPtr failure;
    {
        std::lock_guard lock(mutex_);
        failure = memoryError_;
    }
    record(call);
    if (failure && error)
        *error = failure;
    return !failure;
}

bool ScriptedAdonitPenKit::setLEDColor(const cg::Color& color, double transitionTime, ns::ErrorPtr* error)
{
    char text[96];
    std::snprintf(text, sizeof text, "LED %.1f %.1f %.1f %.2f", color.red, color.green, color.blue, transitionTime);
    return memoryCall(text, error);
}

cg::Color ScriptedAdonitPenKit::identityColor(ns::ErrorPtr* error)
{
    if (!memoryCall("readIdentityColor", error))
        return {0, 0, 0, 0};
    std::lock_guard lock(mutex_);
    return identityColor_;
}

bool ScriptedAdonitPenKit::setIdentityColor(const cg::Color& color, ns::ErrorPtr* error)
{
    if (!memoryCall("writeIdentityColor", error))
        return false;
    std::lock_guard lock(mutex_);
    identityColor_ = color;
    return true;
}

bool ScriptedAdonitPenKit::isFactoryClean(ns::ErrorPtr* error)
{
    if (!memoryCall("isFactoryClean", error))
        return false;
    std::lock_guard lock(mutex_);
    return factoryClean_;
}

bool ScriptedAdonitPenKit::resetToFactory(ns::ErrorPtr* error)
{
    if (!memoryCall("resetToFactory", error))
        return false;
    std::lock_guard lock(mutex_);
    factoryClean_ = true;
    preferenceData_.reset();
    friendlyName_.reset();
    ownerLink_.reset();
    clipboard_.clear();
    return true;
}

std::optional<ns::Data> ScriptedAdonitPenKit::preferenceData(ns::ErrorPtr* error)
{
    if (!memoryCall("readPreferenceData", error))
        return std::nullopt;
    std::lock_guard lock(mutex_);
    return preferenceData_;
}

bool ScriptedAdonitPenKit::setPreferenceData(const ns::Data& data, ns::ErrorPtr* error)
{
    if (!memoryCall("writePreferenceData", error))
        return false;
    std::lock_guard lock(mutex_);
    preferenceData_ = data;
    factoryClean_ = false;
    return true;
}

std::optional<std::string> ScriptedAdonitPenKit::friendlyName(ns::ErrorPtr* error)
{
    if (!memoryCall("readFriendlyName", error))
        return std::nullopt;
    std::lock_guard lock(mutex_);
    return friendlyName_;
}

bool ScriptedAdonitPenKit::setFriendlyName(const std::string& name, ns::ErrorPtr* error)
{
    if (!memoryCall("writeFriendlyName", error))
        return false;
    std::lock_guard lock(mutex_);
    friendlyName_ = name;
    factoryClean_ = false;
    return true;
}

std::optional<std::string> ScriptedAdonitPenKit::ownerLink(ns::ErrorPtr* error)
{
    if (!memoryCall("readOwnerLink", error))
        return std::nullopt;
    std::lock_guard lock(mutex_);
    return ownerLink_;
}

bool ScriptedAdonitPenKit::setOwnerLink(const std::string& link, ns::ErrorPtr* error)
{
    if (!memoryCall("writeOwnerLink", error))
        return false;
    std::lock_guard lock(mutex_);
    ownerLink_ = link;
    factoryClean_ = false;
    return true;
}

std::optional<std::string> ScriptedAdonitPenKit::currentClipboardAddress(ns::ErrorPtr* error)
{
    if (!memoryCall("readClipboardAddress", error))
        return std::nullopt;
    std::lock_guard lock(mutex_);
    return clipboard_.empty() ? std::nullopt : std::optional<std::string>(clipboard_.front());
}

bool ScriptedAdonitPenKit::pushClipboardAddress(const std::string& address, ns::ErrorPtr* error)
{
    if (!memoryCall("pushClipboardAddress", error))
        return false;
    std::lock_guard lock(mutex_);
    clipboard_.insert(clipboard_.begin(), address);
    return true;
}

unsigned long ScriptedAdonitPenKit::clipboardAddressCount()
{
    record("clipboardAddressCount");
    std::lock_guard lock(mutex_);
    return clipboard_.size();
}

void ScriptedAdonitPenKit::enumerateClipboardAddresses(const ClipboardAddressBlock& block)
{
    std::vector<std::string> addresses;
    {
        std::lock_guard lock(mutex_);
        addresses = clipboard_;
    }
    bool stop = false;
    for (std::size_t i = 0; i < addresses.size() && !stop; ++i)
        block(addresses[i], i, nullptr, stop);
}

} // namespace device_testing
