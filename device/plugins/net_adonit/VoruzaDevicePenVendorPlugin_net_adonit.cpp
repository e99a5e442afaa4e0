/*
 * Translates between the pen kit and the delegate interface of the pen plug-in. Kit notices arrive
 * on the kit's thread and hop to the main thread, where they are compared with the last known pen,
 * battery level and pressure before the delegate hears of a change. A connected pen is first
 * announced as discovered while a search is on, and reported as connected once
 * connectToPenWithVendorModelID() is called; otherwise it is reported as connected at once.
 * Connecting starts a repeating pressure timer and a background read of the pen's values. Touch
 * queries and pen memory calls go straight to the kit.
 */
#include "device/plugins/net_adonit/VoruzaDevicePenVendorPlugin_net_adonit.h"

#include "device/pen/VoruzaDevicePenMainThread.h"
#include "device/pen/VoruzaDevicePenVendorPluginFactory.h"
#include "device/plugins/net_adonit/VoruzaSmoothedPointTouch.h"
#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/ui/kernel/Touch.h"

#include <chrono>

using Plugin = VoruzaDevicePenVendorPlugin_net_adonit;

namespace {

// Marks that no battery level has been reported yet, so that the first level differing from it
// reaches the delegate.
constexpr unsigned long kNoBatteryLevel = 101;
// One above kMaximumRawPressure, so no reading in range equals it and the first sample is reported
// even when it is 0.
constexpr unsigned long kNoPressureLevel = 2048;
// The delayed stop is scheduled and cancelled under this one name; if the two differed, cancelling
// would find nothing.
constexpr const char* kDeferredStopSelector = "deferredStopDiscovery";

ns::Clock::Duration seconds(double s)
{
    return std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(s));
}

double uptime()
{
    return std::chrono::duration<double>(ns::Clock::currentNow().time_since_epoch()).count();
}

// Maps 0 to 2047 onto 0 to 1: 1024 gives about 0.5002. The cast to double matters, as integer
// division would give 0 for all but the top value.
double normalised(int raw)
{
    return raw / double(AdonitPenKit::kMaximumRawPressure);
}

const AdonitLineSmoothing kSmoothing{Plugin::kLineSmoothingAmount};

} // namespace

// The returned reference points to static storage, so it stays valid for the life of the program.
const Plugin::Model& Plugin::modelForCode(int code)
{
    // The order is fixed by the kit's codes, because the index is the code minus 2: code 2 picks
    // the first entry and code 7 the sixth. A new entry needs the range check below widened too.
    static const Model kModels[] = {
        {"AdonitPenJT4", "Adonit Jot Touch 4", "Jot Touch", "Adonit", 2, false},
        {"AdonitPenJS", "Adonit Jot Script", "Jot Script", "Adonit", 0, false},
        {"AdonitPenJTPP", "Adonit Jot Touch with Pixelpoint", "Jot Touch", "Adonit", 2, true},
        {"VoruzaNibbet", "Voruza Nibbet", "Nibbet", "Voruza", 1, true},
        {"AdonitPenJSPP", "Adonit Jot Script", "Jot Script", "Adonit", 0, false},
        {"AdonitPenJTPP2", "Adonit Jot Touch with Pixelpoint 2", "Jot Touch", "Adonit", 2, true},
    };
    // The null names make vendorName() answer nothing and vendorModelName() fall back to the
    // serial number. The model ID and short name must not be null, since they are turned into
    // strings unchecked.
    static const Model kUndefined{"AdonitPenUndefined", nullptr, "Nibbet", nullptr, 0, false};
    return code >= 2 && code <= 7 ? kModels[code - 2] : kUndefined;
}

std::shared_ptr<Plugin> Plugin::create(std::shared_ptr<AdonitPenKit> kit)
{
    return std::make_shared<Plugin>(std::move(kit));
}

// A null kit is replaced here, so the other methods use kit_ without a null check.
Plugin::VoruzaDevicePenVendorPlugin_net_adonit(std::shared_ptr<AdonitPenKit> kit)
    : kit_(kit ? std::move(kit) : AdonitPenKit::unavailable())
{
}

Plugin::~VoruzaDevicePenVendorPlugin_net_adonit()
{
    if (pressureTimer_)
        pressureTimer_->invalidate();
}

void Plugin::registerFactoryEntry(std::function<std::shared_ptr<AdonitPenKit>()> makeKit)
{
    // The kit is made when the factory calls the entry, not at registration. An empty makeKit
    // leads to a null kit, which the constructor replaces.
    VoruzaDevicePenVendorPluginFactory::registerEntry(
        kFactoryEntry, [makeKit] { return std::shared_ptr<ns::Object>(create(makeKit ? makeKit() : nullptr)); });
}

// Needs an owning shared_ptr, as create() provides. It cannot be used in the constructor or
// destructor, which is why the observer and delegate are set in start().
std::shared_ptr<Plugin> Plugin::shared()
{
    return std::static_pointer_cast<Plugin>(shared_from_this());
}

std::shared_ptr<VoruzaDevicePenVendorPlugin> Plugin::self()
{
    return shared();
}

// The fields compared and changed by the notices are not locked; handling the notices on the main
// thread keeps those changes in one place.
void Plugin::onMain(std::function<void(Plugin&)> handler)
{
    voruzaRunOnMain(shared(), std::move(handler));
}

void Plugin::setDelegate(std::weak_ptr<VoruzaDevicePenVendorPluginDelegate> delegate)
{
    delegate_ = std::move(delegate);
}

// The state of an earlier session is cleared before the observer is set, so a pen connected before
// is announced anew. The search flag stays set until a search started by startDiscovery()
// completes.
void Plugin::start()
{
    postponeDiscoveryAbortion_ = false;
    clientRequestedConnect_ = false;
    // A pen the kit connects right after start-up is reported as discovered, for the manager's start-up window.
    discoveryInProgress_ = true;
    lastConnectedPenGUID_.reset();
    lastBatteryLevel_ = kNoBatteryLevel;
    lastPressureLevel_ = kNoPressureLevel;
    kit_->enable(AdonitPowerAlert::Hide);
    kit_->setWritingStyle(2);
    kit_->setRejectMode(false);
    kit_->setPalmRejectorDelegate(std::static_pointer_cast<AdonitPalmRejectorDelegate>(shared()));
    kit_->setUnconnectedPressure(0);
    kit_->setObserver(std::static_pointer_cast<AdonitPenKitObserver>(shared()));
    if (auto d = delegate())
        d->penPluginStarted(self());
}

// The observer goes away right after the disconnect request, so the later disconnected status does
// not reach the delegate; penPluginStopped() closes the session instead.
void Plugin::stop()
{
    kit_->disconnectStylus();
    kit_->setPalmRejectorDelegate({});
    kit_->setObserver({});
    // The disconnected status will not be heard any more: nothing is left to sample or to stop later.
    stopPressureSampling();
    ns::RunLoop::main().cancelPreviousPerformRequests(this, kDeferredStopSelector);
    kit_->disable();
    if (auto d = delegate())
        d->penPluginStopped(self());
}

void Plugin::startDiscovery()
{
    discoveryInProgress_ = true;
    // A weak pointer keeps a long search from holding the plug-in alive. The kit completes on its
    // own thread, so the flag is cleared through onMain().
    std::weak_ptr<Plugin> weak = shared();
    kit_->startDiscovery([weak] {
        if (auto plugin = weak.lock())
            plugin->onMain([](Plugin& p) { p.discoveryInProgress_ = false; });
    });
}

void Plugin::stopDiscovery()
{
    auto& loop = ns::RunLoop::main();
    // Drops a delayed stop that is still pending, so repeated calls leave at most one.
    loop.cancelPreviousPerformRequests(this, kDeferredStopSelector);
    // Stopping the kit's search inside its own connection notice is left for a moment later.
    if (postponeDiscoveryAbortion_)
        loop.performSelector(ns::Selector::weak(shared(), kDeferredStopSelector, &Plugin::deferredStopDiscovery),
                             seconds(kDeferredStopDelay), ns::RunLoopMode::Common);
    else
        kit_->stopDiscovery();
}

void Plugin::connectToPenWithVendorModelID(const std::string&, const std::string&)
{
    // The kit holds one stylus: there is nothing to choose.
    clientRequestedConnect_ = true;
    reportConnectedAndWarmUp();
}

// The delegate hears of the connection before the timer starts, so the pressure reports of this
// connection follow it.
void Plugin::reportConnectedAndWarmUp()
{
    if (auto d = delegate())
        d->penPluginPenDidConnect(self());
    startPressureSampling();
    cachePenValueDataInBackground();
}

void Plugin::disconnectPen()
{
    // Cleared before the kit is asked, so battery and button notices are dropped at once. Pressure
    // sampling ends later, when the disconnected status arrives.
    clientRequestedConnect_ = false;
    kit_->disconnectStylus();
}

// Joins model ID and serial number: an AdonitPenJT4 without a serial number gives
// "AdonitPenJT4-(null)".
std::string Plugin::getCrossManufacturerCrossModelGUID()
{
    return vendorModelID().value_or("(null)") + "-" + serialNumber().value_or("(null)");
}

void Plugin::connectionStatusDidChange(int status)
{
    onMain([status](Plugin& plugin) { plugin.handleConnectionStatus(status); });
}

void Plugin::handleConnectionStatus(int status)
{
    switch (static_cast<AdonitConnectionStatus>(status)) {
    case AdonitConnectionStatus::Connected: {
        postponeDiscoveryAbortion_ = true;
        auto guid = getCrossManufacturerCrossModelGUID();
        // A repeated connected status for the same pen ends here. After a disconnect the stored
        // GUID is empty and equals no string, so the same pen counts as new again.
        if (guid != lastConnectedPenGUID_) {
            lastConnectedPenGUID_ = guid;
            lastBatteryLevel_ = kNoBatteryLevel;
            lastPressureLevel_ = kNoPressureLevel;
            // During a search the pen is only announced, and the client decides whether to
            // connect. Outside one, as when a pen drops out and returns, it is reported as
            // connected without a new request.
            if (discoveryInProgress_) {
                if (auto d = delegate())
                    d->penPluginDidDiscoverPen(self(), vendorModelID().value_or(""), serialNumber().value_or(""), 1.0);
            } else {
                reportConnectedAndWarmUp();
            }
        }
        postponeDiscoveryAbortion_ = false;
        break;
    }
    case AdonitConnectionStatus::Disconnected:
        // clientRequestedConnect_ is left as it is, so a pen that comes back after a dropout
        // delivers battery and button notices without the client asking again.
        lastConnectedPenGUID_.reset();
        lastBatteryLevel_ = kNoBatteryLevel;
        lastPressureLevel_ = kNoPressureLevel;
        stopPressureSampling();
        if (auto d = delegate())
            d->penPluginPenDidDisconnect(self());
        break;
    default:
        break;
    }
}

void Plugin::batteryLevelDidChange()
{
    onMain([](Plugin& plugin) {
        if (!plugin.clientRequestedConnect_)
            return;
        // The level is read when the handler runs, not when the notice was posted, so several
        // queued notices that find the same level give one report.
        auto level = plugin.kit_->batteryLevel();
        if (level == plugin.lastBatteryLevel_)
            return;
        plugin.lastBatteryLevel_ = level;
        if (auto d = plugin.delegate())
            d->penDidChangeBattery(plugin.self(), level);
    });
}

void Plugin::buttonDidChange(unsigned long button, AdonitButtonEdge edge)
{
    // The time handed to the delegate is taken on the main thread as the handler runs, so it
    // includes the delay of the hop.
    onMain([button, edge](Plugin& plugin) {
        if (!plugin.clientRequestedConnect_ || (button != 1 && button != 2))
            return;
        auto d = plugin.delegate();
        if (!d)
            return;
        if (edge == AdonitButtonEdge::Down)
            d->penButtonDown(plugin.self(), button, uptime());
        else
            d->penButtonUp(plugin.self(), button, uptime());
    });
}

void Plugin::startPressureSampling()
{
    // Ends a timer left from an earlier connection; otherwise two would sample side by side.
    stopPressureSampling();
    // The plug-in owns the timer, so a strong pointer in its block would form a cycle and neither
    // would be freed.
    std::weak_ptr<Plugin> weak = shared();
    pressureTimer_ = ns::Timer::create(seconds(kPressureSampleInterval), true, [weak](ns::Timer&) {
        if (auto plugin = weak.lock())
            plugin->samplePressureAndDispatchIfRequired();
    });
    // The common modes keep sampling while a scroll view tracks.
    ns::RunLoop::main().addTimer(pressureTimer_, ns::RunLoopMode::Common);
}

void Plugin::samplePressureAndDispatchIfRequired()
{
    int raw = kit_->rawPressure();
    // The sign is checked before the cast, since a negative int would become a huge unsigned
    // value. Samples of 1000, 1000 and 1024 give two reports, about 0.489 and 0.500.
    if (raw < 0 || static_cast<unsigned long>(raw) == lastPressureLevel_)
        return;
    lastPressureLevel_ = static_cast<unsigned long>(raw);
    if (auto d = delegate())
        d->penDidChangePressure(self(), normalised(raw));
}

void Plugin::stopPressureSampling()
{
    if (pressureTimer_)
        pressureTimer_->invalidate();
    pressureTimer_ = nullptr;
}

void Plugin::cachePenValueDataInBackground()
{
    // The strong pointer keeps the plug-in alive until the background reads are done, and the main
    // thread does not wait for the pen.
    auto plugin = shared();
    ns::dispatch::async(ns::dispatch::globalQueue(ns::dispatch::Priority::Default),
                        [plugin] { plugin->cachePenValueData(); });
}

void Plugin::cachePenValueData()
{
    // Each read makes the kit fetch the value from the pen now, so that later reads answer at once.
    (void)unconnectedPressure();
    (void)vendorModelID();
    (void)hardwareVersion();
    (void)firmwareVersion();
    (void)serialNumber();
    (void)batteryLevel();
    (void)writingStyle();
    (void)isPalmRejectionEnabled();
    // Optional features are read only from models that have them. The null places mean that
    // failures here are just logged.
    if (doesPenHaveMultiColorLED())
        (void)readIdentityColorFromPen(nullptr);
    if (doesPenHaveFriendlyName())
        (void)readFriendlyNameFromPen(nullptr);
    if (isPenCirraneCompatible()) {
        (void)isPenSetToFactoryDefaults(nullptr);
        (void)readOwnerLinkFromPen(nullptr);
        (void)getNumClipboardURLStringsFromPen();
        (void)readPreferenceDataFromPen(nullptr);
    }
}

void Plugin::preSendEvent(ui::Event& event)
{
    // Asking for the wrapper as a touch begins has the kit follow it from its start.
    for (const auto& touch : event.allTouches())
        if (touch->phase() == ui::TouchPhase::Began)
            (void)kit_->touchReading(*touch, nullptr, kSmoothing);
}

void Plugin::postSendEvent(ui::Event& event)
{
    // Unlike preSendEvent(), this takes touches in every phase, not just those that begin.
    for (const auto& touch : event.allTouches())
        VoruzaSmoothedPointTouch::voruzaPostProcessTouch(*touch);
}

// Always answers true: an answer outside the three known ones is logged and given as unknown, not
// as a failure.
bool Plugin::touchTypeForTouch(const ui::Touch& touch, unsigned long& type)
{
    switch (static_cast<AdonitTouchIdentification>(kit_->touchIdentification(touch))) {
    case AdonitTouchIdentification::NotYetIdentified:
        type = VoruzaDevicePenTouchTypeUnknown;
        break;
    case AdonitTouchIdentification::Stylus:
        type = VoruzaDevicePenTouchTypePen;
        break;
    case AdonitTouchIdentification::NotStylus:
        type = VoruzaDevicePenTouchTypePalm;
        break;
    default:
        ns::log(ns::LogLevel::Info, "@@@ ADONIT-TOUCHTYPE DEFAULT");
        type = VoruzaDevicePenTouchTypeUnknown;
        break;
    }
    return true;
}

// On false the caller's pressure is left untouched. A raw pressure of 0 counts as no pressure to
// report.
bool Plugin::pressureForTouch(const ui::Touch& touch, double& pressure)
{
    auto reading = kit_->touchReading(touch, nullptr, kSmoothing);
    if (!reading || reading->rawPressure == 0)
        return false;
    // In reject mode an unidentified touch may still turn out to be a palm, so its pressure is
    // held back. With the mode off, as start() sets it, the pressure passes.
    if (kit_->touchIdentification(touch) == int(AdonitTouchIdentification::NotYetIdentified) && kit_->rejectMode())
        return false;
    pressure = normalised(reading->rawPressure);
    return true;
}

bool Plugin::locationInView(const ui::View* view, const ui::Touch& touch, ui::Point& location)
{
    auto reading = kit_->touchReading(touch, view, kSmoothing);
    if (!reading)
        return false;
    // Stored per touch and view, so that previousLocationInView() can later hand out the very
    // point given here.
    VoruzaSmoothedPointTouch::voruzaSetSmoothedPoint(touch, reading->location, view);
    location = reading->location;
    return true;
}

bool Plugin::previousLocationInView(const ui::View* view, const ui::Touch& touch, ui::Point& location)
{
    auto reading = kit_->touchReading(touch, view, kSmoothing);
    if (!reading)
        return false;
    // The location handed out in the event before, so that successive segments join.
    if (!VoruzaSmoothedPointTouch::voruzaPreviousSmoothedPoint(touch, view, location))
        location = reading->previousLocation;
    return true;
}

std::optional<std::string> Plugin::vendorName()
{
    const char* name = model().vendorName;
    return name ? std::optional<std::string>(name) : std::nullopt;
}

std::optional<std::string> Plugin::vendorModelID()
{
    return std::string(model().modelID);
}

std::optional<std::string> Plugin::vendorModelName()
{
    const char* name = model().modelName;
    return name ? std::optional<std::string>(name) : kit_->serialNumber();
}

std::optional<std::string> Plugin::vendorModelShortName()
{
    return std::string(model().shortName);
}

double Plugin::pressure()
{
    return normalised(kit_->rawPressure());
}

unsigned long Plugin::writingStyle()
{
    int style = kit_->writingStyle();
    // Each kit style becomes one bit: 0 gives 1, 3 gives 8 and 5 gives 32. An answer out of range
    // becomes 4, the value of style 2 that start() sets.
    return style >= 0 && style <= 5 ? 1ul << style : 4;
}

// The reverse of writingStyle(): 8 sets kit style 3. Zero, or a value with several bits such as 6,
// matches nothing and leaves the kit's style unchanged.
void Plugin::setWritingStyle(unsigned long style)
{
    for (int kitStyle = 0; kitStyle <= 5; ++kitStyle)
        if (style == 1ul << kitStyle) {
            kit_->setWritingStyle(kitStyle);
            return;
        }
}

// Without an error the caller's place is not written, so a caller must clear its own pointer
// before the call if it wants to test it afterwards.
void Plugin::logError(const ns::ErrorPtr& error, ns::ErrorPtr* place)
{
    if (!error)
        return;
    // Appended in place: GCC 12 takes the moves of a chain of + for a copy past a short string's buffer.
    std::string message = "@@@ ";
    message.append(kPluginName).append(": ERROR - ").append(error->localizedDescription());
    ns::log(ns::LogLevel::Error, message);
    if (place)
        *place = error;
}

bool Plugin::illuminatePenLEDWithColor(const cg::Color& color, double transition, ns::ErrorPtr* place)
{
    // A local error is used here and in the calls below because the caller's place may be null;
    // the failure is still logged then.
    ns::ErrorPtr error;
    bool done = kit_->setLEDColor(color, transition, &error);
    logError(error, place);
    return done;
}

// The kit's colour is returned even when an error was set, so only the error tells a failed read
// from a real colour.
cg::Color Plugin::readIdentityColorFromPen(ns::ErrorPtr* place)
{
    ns::ErrorPtr error;
    auto color = kit_->identityColor(&error);
    logError(error, place);
    return color;
}

bool Plugin::writeIdentityColorToPen(const cg::Color& color, ns::ErrorPtr* place)
{
    ns::ErrorPtr error;
    bool done = kit_->setIdentityColor(color, &error);
    logError(error, place);
    return done;
}

// False can mean either a pen that has been changed or a read that failed; the error tells them
// apart.
bool Plugin::isPenSetToFactoryDefaults(ns::ErrorPtr* place)
{
    ns::ErrorPtr error;
    bool clean = kit_->isFactoryClean(&error);
    logError(error, place);
    return clean;
}

bool Plugin::resetPenToFactoryDefaults(ns::ErrorPtr* place)
{
    ns::ErrorPtr error;
    bool done = kit_->resetToFactory(&error);
    logError(error, place);
    return done;
}

std::optional<ns::Data> Plugin::readPreferenceDataFromPen(ns::ErrorPtr* place)
{
    ns::ErrorPtr error;
    auto data = kit_->preferenceData(&error);
    logError(error, place);
    return data;
}

bool Plugin::writePreferenceDataToPen(const ns::Data& data, ns::ErrorPtr* place)
{
    ns::ErrorPtr error;
    bool done = kit_->setPreferenceData(data, &error);
    logError(error, place);
    return done;
}

std::optional<std::string> Plugin::readFriendlyNameFromPen(ns::ErrorPtr* place)
{
    ns::ErrorPtr error;
    auto name = kit_->friendlyName(&error);
    logError(error, place);
    return name;
}

bool Plugin::writeFriendlyNameToPen(const std::string& name, ns::ErrorPtr* place)
{
    ns::ErrorPtr error;
    bool done = kit_->setFriendlyName(name, &error);
    logError(error, place);
    return done;
}

std::optional<std::string> Plugin::readOwnerLinkFromPen(ns::ErrorPtr* place)
{
    ns::ErrorPtr error;
    auto link = kit_->ownerLink(&error);
    logError(error, place);
    return link;
}

bool Plugin::writeOwnerLinkToPen(const std::string& link, ns::ErrorPtr* place)
{
    ns::ErrorPtr error;
    bool done = kit_->setOwnerLink(link, &error);
    logError(error, place);
    return done;
}

std::optional<std::string> Plugin::readTopClipboardURLStringFromPen(ns::ErrorPtr* place)
{
    ns::ErrorPtr error;
    auto address = kit_->currentClipboardAddress(&error);
    logError(error, place);
    return address;
}

bool Plugin::pushTopClipboardURLStringToPen(const std::string& url, ns::ErrorPtr* place)
{
    ns::ErrorPtr error;
    bool done = kit_->pushClipboardAddress(url, &error);
    logError(error, place);
    return done;
}

// The block goes to the kit unwrapped: it receives errors itself, none are logged here, and it can
// end the run by setting its stop argument.
void Plugin::enumerateClipboardURLStringsFromPenWithBlock(const ClipboardURLBlock& block)
{
    kit_->enumerateClipboardAddresses(block);
}
