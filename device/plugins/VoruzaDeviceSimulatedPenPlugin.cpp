/*
 * Plays a pen in software: touches become pressure and touch types, and the pen's storage is kept
 * in memory. preSendEvent() creates a record when a touch begins and updates it as the touch
 * moves, the interface can query it during delivery, and postSendEvent() removes it once the touch
 * has ended. Pressure, button and type changes reach the delegate only while connected, whereas a
 * discovery is sent only while not connected. The mutex covers the pen's memory and the recorded
 * lights, not the touches, buttons or connection.
 */
#include "device/plugins/VoruzaDeviceSimulatedPenPlugin.h"

#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "device/pen/VoruzaDevicePenVendorPluginFactory.h"
#include "platform/foundation/runloop/Clock.h"
#include "platform/ui/kernel/Touch.h"

#include <chrono>

namespace {
// Seconds from the current ns::Clock, so button times follow whatever clock is installed.
double now()
{
    return std::chrono::duration<double>(ns::Clock::current()->now().time_since_epoch()).count();
}
} // namespace

void VoruzaDeviceSimulatedPenPlugin::registerFactoryEntry()
{
    VoruzaDevicePenVendorPluginFactory::registerEntry(kFactoryEntry,
                                                      [] { return std::shared_ptr<ns::Object>(create()); });
}

// Returns the first plug-in of this type in the manager's list, or null when the hub, its manager
// or such a plug-in does not exist.
std::shared_ptr<VoruzaDeviceSimulatedPenPlugin> VoruzaDeviceSimulatedPenPlugin::installed()
{
    auto* hub = VoruzaDeviceHub::installed();
    auto manager = hub ? hub->penManager() : nullptr;
    if (!manager)
        return nullptr;
    for (const auto& plugin : manager->plugins())
        if (auto simulated = std::dynamic_pointer_cast<VoruzaDeviceSimulatedPenPlugin>(plugin))
            return simulated;
    return nullptr;
}

// Requires that a shared_ptr already owns the object, so it must not be used from a constructor.
std::shared_ptr<VoruzaDevicePenVendorPlugin> VoruzaDeviceSimulatedPenPlugin::self()
{
    return std::dynamic_pointer_cast<VoruzaDevicePenVendorPlugin>(shared_from_this());
}

void VoruzaDeviceSimulatedPenPlugin::setDelegate(std::weak_ptr<VoruzaDevicePenVendorPluginDelegate> delegate)
{
    // Held weakly, so the plug-in does not keep its delegate alive; each use therefore checks for
    // null first.
    delegate_ = std::move(delegate);
}

void VoruzaDeviceSimulatedPenPlugin::start()
{
    if (auto d = delegate())
        d->penPluginStarted(self());
}

void VoruzaDeviceSimulatedPenPlugin::stop()
{
    // Disconnects first, so that a delegate hears of the lost pen before the plug-in reports
    // itself stopped.
    disconnect();
    if (auto d = delegate())
        d->penPluginStopped(self());
}

// Model and serial are ignored, as there is just one pen to connect.
void VoruzaDeviceSimulatedPenPlugin::connectToPenWithVendorModelID(const std::string&, const std::string&)
{
    connect();
}

void VoruzaDeviceSimulatedPenPlugin::connect()
{
    if (connected_)
        return;
    // Set before the delegate is told, so a delegate that calls back finds the pen connected and a
    // nested connect() returns early.
    connected_ = true;
    if (auto d = delegate())
        d->penPluginPenDidConnect(self());
}

void VoruzaDeviceSimulatedPenPlugin::disconnect()
{
    if (!connected_)
        return;
    connected_ = false;
    // Held buttons are forgotten without an up being reported. A release that comes later is
    // ignored, and after reconnecting the next press counts as a new one.
    buttonsDown_.clear();
    if (auto d = delegate())
        d->penPluginPenDidDisconnect(self());
}

// A negative value removes the scripted pressure and returns the touch to its own force. A record
// is made if there is none, so a script can be set before the touch begins; it takes effect at the
// next Began or Moved.
void VoruzaDeviceSimulatedPenPlugin::setPressureForTouch(const ui::Touch& touch, double pressure)
{
    auto& record = touches_[&touch];
    if (pressure < 0)
        record.scripted.reset();
    else
        record.scripted = pressure;
}

void VoruzaDeviceSimulatedPenPlugin::classifyTouch(const ui::Touch& touch, unsigned long type)
{
    auto it = touches_.find(&touch);
    if (it == touches_.end()) {
        // An unknown touch gets its type silently, since there is no old type to report a change
        // from.
        touches_[&touch].type = type;
        return;
    }
    unsigned long old = it->second.type;
    it->second.type = type;
    // The new type is already stored at this point, even if nobody is told.
    if (old == type || !connected_)
        return;
    if (auto d = delegate())
        d->penDidChangeTouchType(self(), &touch, old, type);
}

void VoruzaDeviceSimulatedPenPlugin::pressButton(long button)
{
    setButton(button, true);
}

void VoruzaDeviceSimulatedPenPlugin::releaseButton(long button)
{
    setButton(button, false);
}

void VoruzaDeviceSimulatedPenPlugin::setButton(long button, bool down)
{
    // Only a connected pen has buttons to press, and only edges are reported.
    if (!connected_ || (button != 1 && button != 2) || (buttonsDown_.count(button) != 0) == down)
        return;
    // The set changes before the delegate is called and also when there is none, so the next edge
    // is judged correctly.
    if (down)
        buttonsDown_.insert(button);
    else
        buttonsDown_.erase(button);
    auto d = delegate();
    if (!d)
        return;
    if (down)
        d->penButtonDown(self(), static_cast<unsigned long>(button), now());
    else
        d->penButtonUp(self(), static_cast<unsigned long>(button), now());
}

bool VoruzaDeviceSimulatedPenPlugin::touchTypeForTouch(const ui::Touch& touch, unsigned long& type)
{
    auto it = touches_.find(&touch);
    // On false the caller's type is left untouched.
    if (it == touches_.end())
        return false;
    type = it->second.type;
    return true;
}

double VoruzaDeviceSimulatedPenPlugin::pressureOf(const ui::Touch& touch, const Record& record) const
{
    if (record.scripted)
        return *record.scripted;
    // A force of 1.5 out of 6 gives 0.25. A device without force has a maximum of 0 and yields 0
    // instead of a division by zero.
    double maximum = touch.maximumPossibleForce();
    return maximum > 0 ? touch.force() / maximum : 0;
}

bool VoruzaDeviceSimulatedPenPlugin::pressureForTouch(const ui::Touch& touch, double& pressure)
{
    auto it = touches_.find(&touch);
    // Touches that do not count as the pen have a pressure on record too, but it is not given out.
    if (it == touches_.end() || !isPenType(it->second.type))
        return false;
    pressure = it->second.pressure;
    return true;
}

void VoruzaDeviceSimulatedPenPlugin::reportPressure(double pressure)
{
    // Remembered even while disconnected, when the delegate is not told.
    lastPressure_ = pressure;
    if (!connected_)
        return;
    if (auto d = delegate())
        d->penDidChangePressure(self(), pressure);
}

void VoruzaDeviceSimulatedPenPlugin::preSendEvent(ui::Event& event)
{
    for (const auto& touch : event.allTouches()) {
        if (!touch)
            continue;
        auto phase = touch->phase();
        if (phase == ui::TouchPhase::Began) {
            // Reuses a record made earlier by setPressureForTouch(), so its scripted pressure
            // survives; the type is set afresh below.
            auto& record = touches_[touch.get()];
            // A classifier that is missing or returns nothing leaves the decision to the force:
            // type 4 with force, type 2 without.
            std::optional<unsigned long> scriptedType = classifier_ ? classifier_(*touch) : std::nullopt;
            // A touch screen's fingers that carry pressure are taken for the pen too: SDL cannot tell them apart.
            record.type = scriptedType ? *scriptedType : touch->maximumPossibleForce() > 0 ? 4 : 2;
            record.pressure = pressureOf(*touch, record);
            if (!isPenType(record.type))
                continue;
            // Discovery: a tip that presses brings the pen, as the manager decides.
            if (!connected_ && record.pressure > 0)
                if (auto d = delegate())
                    d->penPluginDidDiscoverPen(self(), kModelID, kSerialNumber, record.pressure);
            // Comes after the discovery: if the delegate connects the pen during that call, this
            // first pressure is already passed on.
            reportPressure(record.pressure);
            continue;
        }
        auto it = touches_.find(touch.get());
        // A touch whose beginning was not seen here has no record and is skipped.
        if (it == touches_.end())
            continue;
        auto& record = it->second;
        if (phase == ui::TouchPhase::Moved) {
            record.pressure = pressureOf(*touch, record);
            if (isPenType(record.type))
                reportPressure(record.pressure);
        } else if (phase == ui::TouchPhase::Ended || phase == ui::TouchPhase::Cancelled) {
            // The tip has lifted.
            if (isPenType(record.type))
                reportPressure(0);
            // The record itself stays, with pressure 0, until postSendEvent() erases it.
            record.pressure = 0;
        }
    }
}

void VoruzaDeviceSimulatedPenPlugin::postSendEvent(ui::Event& event)
{
    // Records stay while the interface reads them during delivery and go with their touch.
    for (const auto& touch : event.allTouches()) {
        auto phase = touch ? touch->phase() : ui::TouchPhase::Ended;
        // Records are keyed by the touch's address, so a leftover one could pass its scripted
        // pressure to a new touch at the same address.
        if (touch && (phase == ui::TouchPhase::Ended || phase == ui::TouchPhase::Cancelled))
            touches_.erase(touch.get());
    }
}

std::vector<VoruzaDeviceSimulatedPenPlugin::Light> VoruzaDeviceSimulatedPenPlugin::lights() const
{
    std::lock_guard lock(memoryMutex_);
    return lights_;
}

bool VoruzaDeviceSimulatedPenPlugin::illuminatePenLEDWithColor(const cg::Color& color, double transition, ns::ErrorPtr*)
{
    std::lock_guard lock(memoryMutex_);
    // Lights are only recorded, in order; lights() hands out a copy taken under the lock.
    lights_.push_back({color, transition});
    return true;
}

cg::Color VoruzaDeviceSimulatedPenPlugin::readIdentityColorFromPen(ns::ErrorPtr*)
{
    std::lock_guard lock(memoryMutex_);
    return memory_.identityColor;
}

bool VoruzaDeviceSimulatedPenPlugin::writeIdentityColorToPen(const cg::Color& color, ns::ErrorPtr*)
{
    std::lock_guard lock(memoryMutex_);
    memory_.identityColor = color;
    // Each write to the pen's memory clears this flag, and only a reset brings it back.
    memory_.factoryFresh = false;
    return true;
}

bool VoruzaDeviceSimulatedPenPlugin::isPenSetToFactoryDefaults(ns::ErrorPtr*)
{
    std::lock_guard lock(memoryMutex_);
    return memory_.factoryFresh;
}

bool VoruzaDeviceSimulatedPenPlugin::resetPenToFactoryDefaults(ns::ErrorPtr*)
{
    std::lock_guard lock(memoryMutex_);
    // Replaces all of the pen's memory at once; the recorded lights are kept separately and
    // remain.
    memory_ = Memory();
    return true;
}

std::optional<ns::Data> VoruzaDeviceSimulatedPenPlugin::readPreferenceDataFromPen(ns::ErrorPtr*)
{
    std::lock_guard lock(memoryMutex_);
    // Empty data counts as nothing written, so writing an empty block also reads back as no value.
    if (memory_.preferences.vector().empty())
        return std::nullopt;
    return memory_.preferences;
}

bool VoruzaDeviceSimulatedPenPlugin::writePreferenceDataToPen(const ns::Data& data, ns::ErrorPtr*)
{
    std::lock_guard lock(memoryMutex_);
    memory_.preferences = data;
    memory_.factoryFresh = false;
    return true;
}

std::optional<std::string> VoruzaDeviceSimulatedPenPlugin::readFriendlyNameFromPen(ns::ErrorPtr*)
{
    std::lock_guard lock(memoryMutex_);
    return memory_.name;
}

bool VoruzaDeviceSimulatedPenPlugin::writeFriendlyNameToPen(const std::string& name, ns::ErrorPtr*)
{
    std::lock_guard lock(memoryMutex_);
    memory_.name = name;
    memory_.factoryFresh = false;
    return true;
}

std::optional<std::string> VoruzaDeviceSimulatedPenPlugin::readOwnerLinkFromPen(ns::ErrorPtr*)
{
    std::lock_guard lock(memoryMutex_);
    return memory_.ownerLink;
}

bool VoruzaDeviceSimulatedPenPlugin::writeOwnerLinkToPen(const std::string& link, ns::ErrorPtr*)
{
    std::lock_guard lock(memoryMutex_);
    memory_.ownerLink = link;
    memory_.factoryFresh = false;
    return true;
}

std::optional<std::string> VoruzaDeviceSimulatedPenPlugin::readTopClipboardURLStringFromPen(ns::ErrorPtr*)
{
    std::lock_guard lock(memoryMutex_);
    if (memory_.clipboardLinks.empty())
        return std::nullopt;
    return memory_.clipboardLinks.front();
}

bool VoruzaDeviceSimulatedPenPlugin::pushTopClipboardURLStringToPen(const std::string& url, ns::ErrorPtr*)
{
    std::lock_guard lock(memoryMutex_);
    memory_.clipboardLinks.push_front(url);
    // One link is added per call, so dropping a single one from the back, the oldest, is enough to
    // return to the limit.
    if (memory_.clipboardLinks.size() > kMaximumClipboardLinks)
        memory_.clipboardLinks.pop_back();
    memory_.factoryFresh = false;
    return true;
}

unsigned long VoruzaDeviceSimulatedPenPlugin::getNumClipboardURLStringsFromPen()
{
    std::lock_guard lock(memoryMutex_);
    return memory_.clipboardLinks.size();
}

void VoruzaDeviceSimulatedPenPlugin::enumerateClipboardURLStringsFromPenWithBlock(const ClipboardURLBlock& block)
{
    // A copy, so that the block may call back into the pen.
    std::deque<std::string> links;
    {
        // The inner scope releases the lock before the first call of the block.
        std::lock_guard lock(memoryMutex_);
        links = memory_.clipboardLinks;
    }
    bool stop = false;
    // Index 0 is the newest link. Setting stop ends the loop after the current link, and links
    // pushed by the block do not show up in this run.
    for (unsigned long i = 0; i < links.size() && !stop; ++i)
        block(links[i], i, nullptr, stop);
}
