/*
 * Acts out a pen for tests through a log, a small memory and a set of reports. Calls from the
 * manager are written to the log as text, and some also change the scripted state or call the
 * delegate back. The report methods go the other way: each fetches the current delegate and calls
 * it on the reporting thread, or does nothing when there is none. One mutex guards the log, the
 * delegate, the clipboard and the light log, and it is released before outside code is called.
 */
#include "device/pen/testing/ScriptedPenPlugin.h"

#include "device/pen/VoruzaDevicePenVendorPluginFactory.h"

#include <algorithm>

namespace device_testing {

std::shared_ptr<VoruzaDevicePenVendorPlugin> ScriptedPenPlugin::self()
{
    return std::dynamic_pointer_cast<VoruzaDevicePenVendorPlugin>(shared_from_this());
}

std::shared_ptr<VoruzaDevicePenVendorPluginDelegate> ScriptedPenPlugin::delegate() const
{
    // The lock ends on return, so the caller holds a strong pointer but not the mutex. A delegate
    // that calls back into the plug-in, and so into record(), would otherwise deadlock.
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void ScriptedPenPlugin::record(std::string call)
{
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

std::vector<std::string> ScriptedPenPlugin::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

int ScriptedPenPlugin::count(const std::string& call) const
{
    std::lock_guard lock(mutex_);
    return int(std::count(calls_.begin(), calls_.end(), call));
}

void ScriptedPenPlugin::clearCalls()
{
    std::lock_guard lock(mutex_);
    calls_.clear();
}

void ScriptedPenPlugin::setDelegate(std::weak_ptr<VoruzaDevicePenVendorPluginDelegate> delegate)
{
    {
        // The inner block releases the mutex before record() takes it again; std::mutex is not
        // recursive.
        std::lock_guard lock(mutex_);
        delegate_ = std::move(delegate);
    }
    record("setDelegate");
}

void ScriptedPenPlugin::start()
{
    record("start");
    // The delegate hears of the start before start() returns. Without a delegate the call is only
    // logged.
    if (auto d = delegate())
        d->penPluginStarted(self());
}

void ScriptedPenPlugin::stop()
{
    record("stop");
    if (auto d = delegate())
        d->penPluginStopped(self());
}

void ScriptedPenPlugin::connectToPenWithVendorModelID(const std::string& vendorModelID, const std::string& serialNumber)
{
    // The requested model and serial are only logged, not compared with modelID and serial, so a
    // request for another pen connects as well.
    record("connectToPen " + vendorModelID + " " + serialNumber);
    if (connectsWhenAsked)
        reportConnected();
}

void ScriptedPenPlugin::disconnectPen()
{
    // No report follows: the delegate hears of the disconnection only when the test calls
    // reportDisconnected().
    record("disconnectPen");
}

void ScriptedPenPlugin::setWritingStyle(unsigned long value)
{
    record("setWritingStyle " + std::to_string(value));
    style = value;
}

void ScriptedPenPlugin::setPalmRejectionEnabled(bool enabled)
{
    record(enabled ? "setPalmRejectionEnabled YES" : "setPalmRejectionEnabled NO");
    palmRejection = enabled;
}

bool ScriptedPenPlugin::illuminatePenLEDWithColor(const cg::Color& color, double transition, ns::ErrorPtr*)
{
    // A refused colour leaves no trace in lights or in the light log.
    if (lightFails)
        return false;
    std::lock_guard lock(mutex_);
    lights.push_back(color);
    lightLog_.push_back({color, transition, ns::Clock::currentNow()});
    return true;
}

std::vector<ScriptedPenPlugin::LightStep> ScriptedPenPlugin::lightLog() const
{
    std::lock_guard lock(mutex_);
    return lightLog_;
}

std::optional<std::string> ScriptedPenPlugin::readOwnerLinkFromPen(ns::ErrorPtr*)
{
    std::lock_guard lock(mutex_);
    return ownerLink;
}

std::optional<std::string> ScriptedPenPlugin::storedOwnerLink() const
{
    std::lock_guard lock(mutex_);
    return ownerLink;
}

bool ScriptedPenPlugin::writeOwnerLinkToPen(const std::string& link, ns::ErrorPtr*)
{
    std::lock_guard lock(mutex_);
    // Only writing depends on memoryWritable. A link the test set beforehand can still be read
    // from a pen that refuses writes.
    if (!memoryWritable)
        return false;
    ownerLink = link;
    return true;
}

std::optional<std::string> ScriptedPenPlugin::readTopClipboardURLStringFromPen(ns::ErrorPtr*)
{
    std::lock_guard lock(mutex_);
    if (clipboardLinks_.empty())
        return std::nullopt;
    return clipboardLinks_.front();
}

bool ScriptedPenPlugin::pushTopClipboardURLStringToPen(const std::string& link, ns::ErrorPtr*)
{
    std::lock_guard lock(mutex_);
    if (!memoryWritable)
        return false;
    // The newest link goes first: pushing "c" onto "b", "a" gives "c", "b", "a". Duplicates are
    // kept and the list has no limit.
    clipboardLinks_.insert(clipboardLinks_.begin(), link);
    return true;
}

unsigned long ScriptedPenPlugin::getNumClipboardURLStringsFromPen()
{
    std::lock_guard lock(mutex_);
    return clipboardLinks_.size();
}

void ScriptedPenPlugin::enumerateClipboardURLStringsFromPenWithBlock(const ClipboardURLBlock& block)
{
    // Walks a copy taken under the lock, so the block runs without the mutex and may push links;
    // those do not join this walk. Index 0 is the newest link, and setting stop ends the walk
    // after the current one.
    const std::vector<std::string> links = clipboardLinks();
    bool stop = false;
    for (unsigned long i = 0; i < links.size() && !stop; ++i)
        block(links[i], i, nullptr, stop);
}

void ScriptedPenPlugin::setClipboardLinks(std::vector<std::string> newestFirst)
{
    std::lock_guard lock(mutex_);
    clipboardLinks_ = std::move(newestFirst);
}

std::vector<std::string> ScriptedPenPlugin::clipboardLinks() const
{
    std::lock_guard lock(mutex_);
    return clipboardLinks_;
}

bool ScriptedPenPlugin::touchTypeForTouch(const ui::Touch& touch, unsigned long& type)
{
    // The key is the touch's address, so an equal touch in another object does not match. On a
    // miss the caller's type is left as it was.
    auto it = touchTypes.find(&touch);
    if (it == touchTypes.end())
        return false;
    type = it->second;
    return true;
}

void ScriptedPenPlugin::reportDiscovery(double pressure)
{
    if (auto d = delegate())
        d->penPluginDidDiscoverPen(self(), modelID, serial, pressure);
}

void ScriptedPenPlugin::reportConnected()
{
    if (auto d = delegate())
        d->penPluginPenDidConnect(self());
}

void ScriptedPenPlugin::reportDisconnected()
{
    if (auto d = delegate())
        d->penPluginPenDidDisconnect(self());
}

void ScriptedPenPlugin::reportBattery(unsigned long level)
{
    if (auto d = delegate())
        d->penDidChangeBattery(self(), level);
}

void ScriptedPenPlugin::reportPressure(double value)
{
    if (auto d = delegate())
        d->penDidChangePressure(self(), value);
}

void ScriptedPenPlugin::reportTouchType(const ui::Touch* touch, unsigned long oldType, unsigned long newType)
{
    if (auto d = delegate())
        d->penDidChangeTouchType(self(), touch, oldType, newType);
}

void ScriptedPenPlugin::reportButtonDown(unsigned long button, double timestamp)
{
    if (auto d = delegate())
        d->penButtonDown(self(), button, timestamp);
}

void ScriptedPenPlugin::reportButtonUp(unsigned long button, double timestamp)
{
    if (auto d = delegate())
        d->penButtonUp(self(), button, timestamp);
}

ScopedPenPluginEntry::ScopedPenPluginEntry(std::string name, std::shared_ptr<ns::Object> made) : name_(std::move(name))
{
    // The lambda holds the shared pointer, so each call of the entry hands out the same object,
    // which the registry keeps alive until the entry is removed.
    VoruzaDevicePenVendorPluginFactory::registerEntry(name_, [made] { return made; });
}

ScopedPenPluginEntry::~ScopedPenPluginEntry()
{
    // Removal goes by name alone, so scopes alive together need different names: the first to end
    // would remove the entry of the other.
    VoruzaDevicePenVendorPluginFactory::unregisterEntry(name_);
}

} // namespace device_testing
