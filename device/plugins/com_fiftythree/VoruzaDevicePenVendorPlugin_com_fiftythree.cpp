/*
 * Turns the kit's pen state, battery class and touch classes into reports to the pen delegate and
 * answers to its queries. Kit callbacks go through onMain() before they touch the plug-in's flags.
 * Two flags steer the reports: bConnected_ follows the kit's state, and bPluginPenActivated_ says
 * whether the plug-in's pen is in use. They differ while an active Pencil has dropped and may come
 * back. setDelegate() has to come before start(), or the started report reaches nobody.
 */
#include "device/plugins/com_fiftythree/VoruzaDevicePenVendorPlugin_com_fiftythree.h"

#include "device/pen/VoruzaDevicePenMainThread.h"
#include "device/pen/VoruzaDevicePenVendorPluginFactory.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/RunLoop.h"

using Plugin = VoruzaDevicePenVendorPlugin_com_fiftythree;

std::shared_ptr<Plugin> Plugin::create(std::shared_ptr<FiftyThreePenKit> kit)
{
    return std::make_shared<Plugin>(std::move(kit));
}

Plugin::VoruzaDevicePenVendorPlugin_com_fiftythree(std::shared_ptr<FiftyThreePenKit> kit)
    : kit_(kit ? std::move(kit) : FiftyThreePenKit::unavailable())
{
}

void Plugin::registerFactoryEntry(std::function<std::shared_ptr<FiftyThreePenKit>()> makeKit)
{
    // The lambda keeps its own copy of makeKit and calls it on each run of the entry. An empty
    // makeKit passes a null kit, which the constructor replaces.
    VoruzaDevicePenVendorPluginFactory::registerEntry(
        kFactoryEntry, [makeKit] { return std::shared_ptr<ns::Object>(create(makeKit ? makeKit() : nullptr)); });
}

unsigned long Plugin::fiftyThreeTouchTypeToVoruzaTouchType(int classification)
{
    // A number outside the enum is still a valid value of its int base, so 9 lands in default just
    // as 0 and 1 do.
    switch (static_cast<FiftyThreeTouchClassification>(classification)) {
    case FiftyThreeTouchClassification::Finger:
        return VoruzaDevicePenTouchTypeFinger;
    case FiftyThreeTouchClassification::Palm:
        return VoruzaDevicePenTouchTypePalm;
    case FiftyThreeTouchClassification::Pen:
        return VoruzaDevicePenTouchTypePen;
    case FiftyThreeTouchClassification::Eraser:
        return VoruzaDevicePenTouchTypeEraser;
    default:
        return VoruzaDevicePenTouchTypeUnknown;
    }
}

unsigned long Plugin::batteryPercentForClass(int batteryClass)
{
    static constexpr unsigned long kPercent[] = {0, 100, 75, 50, 25, 10};
    // The range test comes before the table is read, and its 6 must match the table's length.
    // Class 2 gives 75; class 7 or -1 gives 0.
    return batteryClass >= 0 && batteryClass < 6 ? kPercent[batteryClass] : 0;
}

std::shared_ptr<VoruzaDevicePenVendorPlugin> Plugin::self()
{
    return std::dynamic_pointer_cast<VoruzaDevicePenVendorPlugin>(shared_from_this());
}

void Plugin::onMain(std::function<void(Plugin&)> handler)
{
    voruzaRunOnMain(std::dynamic_pointer_cast<Plugin>(shared_from_this()), std::move(handler));
}

void Plugin::setDelegate(std::weak_ptr<VoruzaDevicePenVendorPluginDelegate> delegate)
{
    delegate_ = std::move(delegate);
}

void Plugin::start()
{
    ns::log(ns::LogLevel::Info, "FiftyThree pen kit " + kit_->versionText());
    // Forgets the previous run, so a restarted plug-in has to be activated again before it reports
    // a pen.
    bConnected_ = false;
    bPluginPenActivated_ = false;
    lastBatteryLevel_ = 0;
    palmRejectionMode_ = false;
    kit_->setLogLevel(0);
    kit_->setKeepsPairingOnLongPress(true);
    if (auto d = delegate())
        d->penPluginStarted(self());
    // Comes last, so the started report goes out before the kit can call back, and no callback's
    // changes are wiped by the resets above.
    kit_->setDelegate(std::dynamic_pointer_cast<FiftyThreePenKitDelegate>(shared_from_this()));
}

void Plugin::stop()
{
    // The disconnection is reported before the stop, even when no pen was active.
    disconnectPen();
    if (auto d = delegate())
        d->penPluginStopped(self());
}

void Plugin::reportConnected()
{
    if (auto d = delegate())
        d->penPluginPenDidConnect(self());
}

void Plugin::reportDisconnected()
{
    if (auto d = delegate())
        d->penPluginPenDidDisconnect(self());
}

void Plugin::startDiscovery()
{
    // The plug-in never reports a discovered pen: a pen the kit holds connects directly.
    if (kit_->isConnectedState(kit_->state()) && !bPluginPenActivated_) {
        bPluginPenActivated_ = true;
        // Set here as well, so a later callback with a connected state counts as no change and
        // does not report the pen twice.
        bConnected_ = true;
        reportConnected();
        return;
    }
    if (!kit_->isPairingSpotPressed())
        kit_->setPairingSpotPressed(true);
}

void Plugin::stopDiscovery()
{
    if (kit_->isPairingSpotPressed())
        kit_->setPairingSpotPressed(false);
}

void Plugin::connectToPenWithVendorModelID(const std::string&, const std::string&)
{
    bPluginPenActivated_ = true;
    reportConnected();
}

void Plugin::disconnectPen()
{
    // Both flags fall before the kit is told. If the kit then announces a disconnected state, the
    // handler finds bConnected_ already false and returns, leaving the one report below.
    bPluginPenActivated_ = false;
    bConnected_ = false;
    kit_->disconnectOrBecomeSingle();
    reportDisconnected();
}

void Plugin::penManagerStateDidChange(int state)
{
    onMain([state](Plugin& plugin) {
        bool connected = plugin.kit_->isConnectedState(state);
        // Compares the connected test, not the raw state: going from one connected state to
        // another is no change.
        if (connected == plugin.bConnected_)
            return;
        plugin.bConnected_ = connected;
        plugin.handleStateChange();
    });
}

void Plugin::handleStateChange()
{
    // A pen that connects while the spot is pressed is thereby paired. Without the spot, only an
    // already active plug-in reports, so a Pencil nobody asked for stays silent.
    if (bConnected_ && kit_->isPairingSpotPressed()) {
        bPluginPenActivated_ = true;
        reportConnected();
    } else if (bPluginPenActivated_) {
        // Still active: a Pencil that comes back is reported again.
        if (bConnected_)
            reportConnected();
        else
            reportDisconnected();
    }
}

void Plugin::penInformationDidChange()
{
    onMain([](Plugin& plugin) {
        int level = plugin.kit_->batteryClass();
        if (level == plugin.lastBatteryLevel_)
            return;
        // Stored even while inactive, so batteryLevel() is right once the pen is activated. No
        // report makes up for a change that came earlier.
        plugin.lastBatteryLevel_ = level;
        if (plugin.bPluginPenActivated_)
            if (auto d = plugin.delegate())
                d->penDidChangeBattery(plugin.self(), batteryPercentForClass(level));
    });
}

void Plugin::classificationsDidChange(const std::vector<ClassificationChange>& changes)
{
    // The list is captured by copy because the handler can run after the kit's call has returned.
    onMain([changes](Plugin& plugin) {
        if (!plugin.bPluginPenActivated_)
            return;
        auto d = plugin.delegate();
        if (!d)
            return;
        for (const auto& change : changes)
            d->penDidChangeTouchType(plugin.self(), change.touch,
                                     fiftyThreeTouchTypeToVoruzaTouchType(change.oldClassification),
                                     fiftyThreeTouchTypeToVoruzaTouchType(change.newClassification));
    });
}

bool Plugin::touchTypeForTouch(const ui::Touch& touch, unsigned long& type)
{
    auto classification = kit_->classification(touch);
    if (!classification)
        return false;
    type = fiftyThreeTouchTypeToVoruzaTouchType(*classification);
    return true;
}

bool Plugin::pressureForTouch(const ui::Touch& touch, double& pressure)
{
    auto classification = kit_->classification(touch);
    if (!classification)
        return false;
    auto type = fiftyThreeTouchTypeToVoruzaTouchType(*classification);
    // Fingers, palms and unknown touches get no pressure from here; the caller's value stays as it
    // was.
    if (type != VoruzaDevicePenTouchTypePen && type != VoruzaDevicePenTouchTypeEraser)
        return false;
    pressure = 1.0;
    return true;
}

bool Plugin::radiusForTouch(const ui::Touch& touch, double& radius)
{
    if (!kit_->offersSmoothedRadius())
        return false;
    auto value = kit_->smoothedRadius(touch);
    if (!value)
        return false;
    radius = *value;
    return true;
}
