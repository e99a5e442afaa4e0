/*
 * Runs the pen manager against scripted plug-ins and checks the calls they receive, the delegate's
 * events, the status changes and the hub's popups. Plug-ins are added before startManager(), which
 * picks them up from the factory; the tests then report discoveries, connections or input through
 * them. Work the manager defers is given its turn with idle() or advance() before the result is
 * read. In the recorded status changes 0 is not connected, 1 scanning and 2 connected.
 */
#include "PenKitFixture.h"

#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenVendorPluginFactory.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <thread>

using device_testing::ScriptedPenPlugin;

namespace {
// Reads the plug-in's own call log instead of the manager's status: true once the manager has
// asked for exactly this model and serial. It stays true until the log is cleared, so a test that
// connects twice must clear it in between.
bool connected(const ScriptedPenPlugin& plugin)
{
    return plugin.count("connectToPen " + plugin.modelID + " " + plugin.serial) > 0;
}
} // namespace

// The start-up window.

using StartupWindow = PenKitFixture;

TEST_F(StartupWindow, OnAFirstRunEveryDiscoveryWaitsAndAtTenSecondsTheFirstWithoutNegativePressureConnects)
{
    auto a = addPlugin("a_first");
    auto b = addPlugin("b_second");
    startManager();
    // With no stored class name no plug-in has priority, which is what makes this a first run.
    EXPECT_EQ(manager->lastConnectedPenPluginClassName(), "None");
    advance(0.5);
    a->reportDiscovery(-1);
    advance(0.3);
    b->reportDiscovery(0.0);
    // 0.5 + 0.3 + 9.1 puts the clock at 9.9, just before the ten-second window ends; the next 0.2
    // carries it to 10.1.
    advance(9.1);
    EXPECT_FALSE(connected(*a) || connected(*b)) << "both wait for the window";
    EXPECT_EQ(manager->connectionCandidates().size(), 2u);
    advance(0.2);
    EXPECT_TRUE(connected(*b));
    EXPECT_FALSE(connected(*a));
    // Closing the window stops discovery on the losing plug-in as well as on the winner.
    EXPECT_EQ(a->count("stopDiscovery"), 1);
    EXPECT_EQ(b->count("stopDiscovery"), 1);
    EXPECT_EQ(manager->connectionStatus(), VoruzaDevicePenConnectionStatusConnected);
    // The start-up discovery does not count as a scan: the status goes straight from not connected
    // to connected.
    EXPECT_EQ(statuses, std::vector<std::string>{"0 -> 2"});
    EXPECT_EQ(manager->getCurrentlyConnectedPlugin(), b);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"connect"});
}

TEST_F(StartupWindow, APenWhosePressureReadsZeroIsTakenBeforeALaterOne)
{
    // Zero is a pressure like any other: the first candidate, at 0, wins over a later positive one.
    auto a = addPlugin("a_first");
    auto b = addPlugin("b_second");
    startManager();
    a->reportDiscovery(0.0);
    b->reportDiscovery(0.7);
    advance(10.1);
    EXPECT_TRUE(connected(*a));
    EXPECT_FALSE(connected(*b));
}

// With no candidate at zero or above, the choice falls to the last one reported, not to the
// highest. Here -0.5, -1 and -2 arrive in that order, and -2 wins, so a plug-in may stand in the
// list more than once.
TEST_F(StartupWindow, WhenEveryCandidateIsNegativeTheLastConnects)
{
    auto a = addPlugin("a_first");
    auto b = addPlugin("b_second");
    startManager();
    a->reportDiscovery(-0.5);
    b->reportDiscovery(-1);
    a->reportDiscovery(-2);
    advance(10.1);
    EXPECT_TRUE(connected(*a)) << "the last candidate is a's second discovery";
    EXPECT_FALSE(connected(*b));
}

TEST_F(StartupWindow, TheLastConnectedPluginConnectsAtOnceAndClosesTheWindow)
{
    auto a = addPlugin("a_first");
    auto b = addPlugin("b_second");
    // Must be stored before the manager starts, so that b counts as the plug-in of an earlier run.
    userDefaults()->setObject(ns::Value(nameOf("b_second")), VoruzaDevicePenManager::kLastConnectedPenPluginClassKey);
    startManager();
    a->reportDiscovery(1.0);
    advance(1);
    EXPECT_FALSE(connected(*a)) << "a is only a candidate while the window is open";
    // A pressure of -1 would lose to a's 1.0 among candidates, but the stored name decides before
    // pressure is looked at.
    b->reportDiscovery(-1);
    EXPECT_FALSE(manager->isFirstTimeConnection());
    EXPECT_EQ(a->count("stopDiscovery"), 1);
    EXPECT_EQ(b->count("stopDiscovery"), 1);
    idle();
    EXPECT_TRUE(connected(*b));
    // Passes the moment at which the window would have ended, to show that a's old candidacy is
    // not picked up then.
    advance(10);
    EXPECT_FALSE(connected(*a));
}

TEST_F(StartupWindow, AfterTheWindowPositivePressureConnectsZeroIsIgnoredAndNegativeWaitsForTheNextClear)
{
    auto a = addPlugin("a_first");
    startManager();
    // From here on a discovery is judged by its sign alone: 1.0 connects, 0 is dropped, and -1 is
    // added to the candidates but starts nothing.
    advance(10.1);
    EXPECT_FALSE(manager->isFirstTimeConnection());
    EXPECT_EQ(a->count("stopDiscovery"), 1) << "no candidates: the window closes quietly";
    a->reportDiscovery(0);
    EXPECT_TRUE(manager->connectionCandidates().empty());
    a->reportDiscovery(-1);
    EXPECT_EQ(manager->connectionCandidates().size(), 1u);
    advance(20);
    EXPECT_FALSE(connected(*a)) << "no timer picks a late candidate";
    // A connection by pressure also empties the list, including the -1 this same plug-in left
    // there.
    a->reportDiscovery(1.0);
    EXPECT_TRUE(manager->connectionCandidates().empty());
    idle();
    EXPECT_TRUE(connected(*a));
}

TEST_F(StartupWindow, MisnamedEntriesAndObjectsThatAreNoPluginsAreNeverKept)
{
    auto good = addPlugin("good");
    auto misnamed = ScriptedPenPlugin::create();
    // Three ways to fail: a name without the expected prefix, the prefix with no tag after it, and
    // a proper name whose object is not a plug-in.
    device_testing::ScopedPenPluginEntry wrongName("makePenPlugin_misnamed", misnamed);
    device_testing::ScopedPenPluginEntry noTag("createPenPlugin_", ScriptedPenPlugin::create());
    device_testing::ScopedPenPluginEntry notAPlugin("createPenPlugin_object", std::make_shared<ns::Object>());
    startManager();
    ASSERT_EQ(manager->plugins().size(), 1u);
    EXPECT_EQ(manager->plugins().front(), good);
    // The delegate is set before start(), so whatever a plug-in reports while starting already has
    // a receiver.
    EXPECT_EQ(good->calls(), (std::vector<std::string>{"setDelegate", "start"}));
    EXPECT_TRUE(misnamed->calls().empty());
    EXPECT_EQ(manager->pluginName(good.get()), nameOf("good"));
    // Everything after the prefix is the tag, so a tag may contain underscores of its own.
    EXPECT_EQ(VoruzaDevicePenVendorPluginFactory::pluginNameForEntry("createPenPlugin_net_adonit"),
              "VoruzaDevicePenVendorPlugin_net_adonit");
}

// The defaults, read back by python3's plistlib.

TEST_F(PenKitFixture, TheDefaultsNameThePluginAndTheMakersPenAndANewManagerConnectsItAtOnce)
{
    auto a = addPlugin("a_first");
    startManager();
    a->reportDiscovery(1);
    advance(10.1);
    ASSERT_TRUE(connected(*a));
    EXPECT_EQ(straven->stravenOnCalls, std::vector<bool>{true});

    // Reading the file with a separate parser shows that the values really reached the disk. The
    // test `is True` accepts only a plist boolean; a stored number 1 would print NO.
    const std::string script = "import plistlib,sys\n"
                               "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
                               "print(d['VoruzaDevicePenManagerLastConnectedPenPluginClass'])\n"
                               "print('YES' if d['VoruzaDevicePenManagerHaveConnectedTessom'] is True else 'NO')\n";
    auto read = [&] {
        return ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                                ns::testing::shellQuoted(defaults.path()));
    };
    // Python's print ends each line with a newline, hence the one after YES.
    EXPECT_EQ(read(), nameOf("a_first") + "\nYES\n");

    // A later run: the same plug-in's discovery connects at once, and the ruler is not switched again.
    manager = nullptr;
    // The old manager is released before the defaults are reopened, so the new one must take the
    // plug-in's name from the stored values.
    device_testing::TemporaryDefaults::reopen();
    // Without this the connection of the first run would still be in the log and connected() would
    // be true from the start.
    a->clearCalls();
    startManager();
    EXPECT_EQ(manager->lastConnectedPenPluginClassName(), nameOf("a_first"));
    // In a first run -1 would only become a candidate; here it connects without waiting for the
    // window.
    a->reportDiscovery(-1);
    idle();
    EXPECT_TRUE(connected(*a));
    // Still a single entry: the stored flag keeps the second connection from adding another.
    EXPECT_EQ(straven->stravenOnCalls, std::vector<bool>{true});
}

// Connections.

using Connections = PenKitFixture;

TEST_F(Connections, AnotherPluginTakesOverTheViewsAndPalmRejectionWithOnlyAnExchange)
{
    auto a = addPlugin("a_first");
    auto b = addPlugin("b_second");
    startManager();
    auto view = ui::View::create();
    manager->registerView(view);
    // Registering a view again is harmless: the manager holds it once.
    manager->registerView(view);
    EXPECT_EQ(manager->registeredViews().size(), 1u);
    // Set while no plug-in is current, so the manager has to remember it and pass it to whichever
    // plug-in connects.
    manager->setEnablePalmRejection(true);
    a->reportConnected();
    EXPECT_TRUE(a->palmRejection);
    a->clearCalls();
    b->clearCalls();
    b->reportConnected();
    idle();
    // The whole log of the plug-in that loses its place: its view is taken away first, then its
    // pen is disconnected.
    EXPECT_EQ(a->calls(), (std::vector<std::string>{"unregisterView", "disconnectPen"}));
    auto bCalls = b->calls();
    // Only searched for, since the new plug-in may receive other calls too and their order is not
    // fixed here.
    EXPECT_NE(std::find(bCalls.begin(), bCalls.end(), "registerView"), bCalls.end());
    EXPECT_NE(std::find(bCalls.begin(), bCalls.end(), "setPalmRejectionEnabled YES"), bCalls.end());
    // The delegate hears one exchange and no disconnect in between, so a listener must not wait
    // for a disconnect before it changes pens.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"connect", "exchange"}));
    EXPECT_EQ(manager->getCurrentlyConnectedPlugin(), b);
    EXPECT_EQ(manager->connectedPen()->serialNumber(), std::optional<std::string>("serial-b_second"));
}

TEST_F(Connections, TheSamePluginTwiceIsAnExchangeWithoutADisconnect)
{
    auto a = addPlugin("a_first");
    startManager();
    a->reportConnected();
    a->reportConnected();
    idle();
    // Treating the second report as a takeover would disconnect the very pen that has just
    // connected.
    EXPECT_EQ(a->count("disconnectPen"), 0);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"connect", "exchange"}));
}

TEST_F(Connections, TheMakersPenOnTheThirdGenerationTabletIsRefusedWithThePopupHalfASecondLater)
{
    // Must be set before the connection is reported, because the model is checked at that moment.
    ns::Device::setModelIdentifier("iPad3,2");
    auto a = addPlugin("a_first");
    startManager();
    a->reportConnected();
    // The refusal is immediate and leaves no trace in the status or the delegate's events; only
    // the popup is delayed.
    EXPECT_EQ(a->count("disconnectPen"), 1);
    EXPECT_EQ(manager->connectionStatus(), VoruzaDevicePenConnectionStatusNotConnected);
    EXPECT_TRUE(statuses.empty());
    EXPECT_TRUE(delegate->events.empty());
    // 0.49 is too early and 0.49 + 0.02 = 0.51 is late enough, which brackets the half second; the
    // recorded time is then checked to within 0.011.
    advance(0.49);
    EXPECT_EQ(hub.count("presentCouldNotConnectPopup"), 0);
    advance(0.02);
    EXPECT_EQ(hub.count("presentCouldNotConnectPopup"), 1);
    EXPECT_NEAR(sinceStart(hub.timeOf("presentCouldNotConnectPopup")), 0.5, 0.011);
    EXPECT_EQ(hub.count("dismissPenSettingsPopover animated"), 1);

    // Another model of that family, or another pen, is welcome.
    ns::Device::setModelIdentifier("iPad3,4");
    a->reportConnected();
    EXPECT_EQ(manager->connectionStatus(), VoruzaDevicePenConnectionStatusConnected);
    // The identifier is a static setting that outlives the test. The checks above are all EXPECTs,
    // so this line is reached even when one of them fails.
    ns::Device::reset();
}

TEST_F(Connections, ADisconnectionOfTheCurrentPluginOnlyClearsThePen)
{
    auto a = addPlugin("a_first");
    auto b = addPlugin("b_second");
    startManager();
    a->reportConnected();
    // A report from a plug-in that is not the current one changes neither the status nor the
    // delegate's events.
    b->reportDisconnected();
    EXPECT_EQ(manager->connectionStatus(), VoruzaDevicePenConnectionStatusConnected);
    a->reportDisconnected();
    EXPECT_FALSE(manager->connectedPen());
    EXPECT_FALSE(manager->getCurrentlyConnectedPlugin());
    // Touches the plug-in still holds are cleared on its disconnection, once.
    EXPECT_EQ(a->count("clearAllTouches"), 1);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"connect", "disconnect"}));
    EXPECT_EQ(statuses, (std::vector<std::string>{"0 -> 2", "2 -> 0"}));
}

// The pen's clipboard cache.

class PenCache : public PenKitFixture {
protected:
    void SetUp() override
    {
        PenKitFixture::SetUp();
        // The shared cache outlives a single test, so it is dropped on both sides to keep caches
        // from leaking between tests.
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
    }
    void TearDown() override
    {
        // Dropped before the base fixture is taken down, in the reverse order of SetUp().
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        PenKitFixture::TearDown();
    }
};

TEST_F(PenCache, NamedForTheConnectedPenWithItsSizesAndPolicyAndReplacedForAnotherPen)
{
    auto a = addPlugin("a_first");
    startManager();
    EXPECT_FALSE(manager->penCacheName());
    a->reportConnected();
    auto name = manager->penCacheName();
    ASSERT_TRUE(name);
    const std::string suffix = "-com.voruza.qj.device";
    // Has to be an ASSERT: the sizes are unsigned, and a shorter name would wrap the subtraction
    // below to a huge offset.
    ASSERT_GT(name->size(), suffix.size());
    EXPECT_EQ(name->substr(name->size() - suffix.size()), suffix);
    // 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(name->size() - suffix.size(), 36u) << "a UUID in front";
    // Nobody is signed in: only a cache not tied to the user (bit 8) can be configured.
    auto cache = VoruzaCommonCache::sharedCache()->cacheInstance(*name);
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->memCacheSize(), VoruzaDevicePenManager::kPenCacheMemorySize);
    EXPECT_EQ(cache->diskCacheSize(), VoruzaDevicePenManager::kPenCacheDiskSize);
    EXPECT_EQ(cache->evictionPolicy(), 1) << "least recently used";

    // Scanning keeps the pen but moves the status from 2 to 1, and the name is given out only at
    // 2.
    manager->startPenDiscovery();
    EXPECT_FALSE(manager->penCacheName()) << "only while connected (status 2)";
    a->reportDisconnected();
    EXPECT_FALSE(manager->penCacheName());

    // The same pen again keeps the name; another pen replaces it and its cache.
    a->reportConnected();
    EXPECT_EQ(manager->penCacheName(), name);
    // A new serial alone makes this another pen, although plug-in and model stay the same.
    a->serial = "another";
    a->reportConnected();
    auto other = manager->penCacheName();
    ASSERT_TRUE(other);
    EXPECT_NE(other, name);
    EXPECT_TRUE(VoruzaCommonCache::sharedCache()->doesCacheExist(*other));
    EXPECT_FALSE(VoruzaCommonCache::sharedCache()->doesCacheExist(*name));
}

// Reports from other threads.

TEST_F(PenKitFixture, ReportsFromAnotherThreadArriveOnMainAndOnlyFromTheCurrentPlugin)
{
    auto a = addPlugin("a_first");
    auto b = addPlugin("b_second");
    startManager();
    manager->setAutomaticSDKButtonOneHandling(false);
    // The thread captures locals by reference and is joined before the first check, so every
    // report has been made by then while the main thread has handled none.
    std::thread kit([&] {
        a->reportConnected();
        b->reportBattery(10);
        a->reportBattery(55);
        a->reportPressure(0.25);
        b->reportPressure(0.75);
        a->reportTouchType(nullptr, 1, 4);
        a->reportButtonDown(2, 1.5);
        a->reportButtonUp(2, 1.6);
        b->reportDisconnected();
        a->reportDisconnected();
    });
    kit.join();
    EXPECT_TRUE(delegate->events.empty()) << "nothing runs off the main thread";
    EXPECT_FALSE(manager->connectedPen());
    idle();
    // The order of the reports survives the change of thread. Battery 10, pressure 0.75 and the
    // first disconnection came from b, which is not current, and are missing.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"connect", "battery 55", "pressure 0.250000",
                                                          "touch type 1 4", "down 2 1.50", "up 2 1.60", "disconnect"}));
    EXPECT_FALSE(manager->connectedPen());
}

// Scans, the troubleshooting popup and the copy alerts.

using ScanAndAlerts = PenKitFixture;

TEST_F(ScanAndAlerts, AScanWhileConnectedScansAndKeepsThePen)
{
    auto a = addPlugin("a_first");
    startManager();
    a->reportConnected();
    manager->startPenDiscovery();
    EXPECT_EQ(manager->connectionStatus(), VoruzaDevicePenConnectionStatusScanning);
    EXPECT_TRUE(manager->connectedPen());
    EXPECT_EQ(a->count("startDiscovery"), 1);
    manager->stopPenDiscovery();
    // Stopping the scan goes back to connected, not to not connected, because the pen was never
    // let go.
    EXPECT_EQ(manager->connectionStatus(), VoruzaDevicePenConnectionStatusConnected);
    EXPECT_EQ(statuses, (std::vector<std::string>{"0 -> 2", "2 -> 1", "1 -> 2"}));
}

TEST_F(ScanAndAlerts, ThirtySecondsWithoutAPenCloseThePopoverAndTheTroubleshootingPopupFollows)
{
    auto a = addPlugin("a_first");
    startManager();
    // Moves past the ten-second start-up window, so that its end cannot fall into the scan being
    // timed.
    advance(11);
    manager->startPenDiscovery();
    const auto scanStart = ns::Clock::current()->now();
    // Counted from the start of the scan, 29.9 is too early, at 30.1 the popover has closed, and
    // by 30.6 the popup due at 30.5 is up.
    advance(29.9);
    EXPECT_EQ(hub.count("dismissPenSettingsPopover animated"), 0);
    advance(0.2);
    EXPECT_EQ(hub.count("dismissPenSettingsPopover animated"), 1);
    EXPECT_EQ(hub.count("presentTroubleshootPopup"), 0);
    advance(0.5);
    EXPECT_EQ(hub.names(), (std::vector<std::string>{"dismissPenSettingsPopover animated",
                                                     "invalidatePenSettingButtonIcon", "presentTroubleshootPopup"}));
    const double popup = std::chrono::duration<double>(hub.timeOf("presentTroubleshootPopup") - scanStart).count();
    EXPECT_NEAR(popup, 30.5, 0.011);
    EXPECT_EQ(manager->connectionStatus(), VoruzaDevicePenConnectionStatusScanning) << "the scan goes on";
    manager->popupClosed();
    EXPECT_EQ(hub.count("hideTopViewController"), 1);
}

TEST_F(ScanAndAlerts, AForcedDisconnectDuringACopyAsksFirstAndOnlyNoDisconnects)
{
    auto a = addPlugin("a_first");
    startManager();
    a->reportConnected();
    manager->connectedPen()->setCloudCopyInProgress(true);
    manager->forcePenDisconnect();
    EXPECT_EQ(a->count("disconnectPen"), 0);
    // The alert is shown from the main loop, not inside forcePenDisconnect().
    idle();
    auto alerts = ui::AlertView::visibleAlerts();
    // An ASSERT, since front() on an empty list would be undefined behaviour.
    ASSERT_EQ(alerts.size(), 1u);
    auto alert = alerts.front();
    EXPECT_EQ(alert->tag(), 1);
    EXPECT_EQ(alert->title(), "Copy in progress");
    ASSERT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "NO");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "YES");
    // Index 1 is YES, to let the copy go on: the pen stays connected and the copy keeps running.
    alert->dismissWithClickedButtonIndex(1, false);
    EXPECT_EQ(a->count("disconnectPen"), 0) << "YES waits for the copy";
    EXPECT_TRUE(manager->connectedPen()->isCloudCopyInProgress());

    manager->forcePenDisconnect();
    idle();
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    // Index 0 is NO: the copy is given up, its flag cleared, and the disconnect asked for earlier
    // now happens.
    ui::AlertView::visibleAlerts().front()->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(a->count("disconnectPen"), 1);
    EXPECT_FALSE(manager->connectedPen()->isCloudCopyInProgress());
}

TEST_F(ScanAndAlerts, ADisconnectionMidCopyShowsTheCopyFailedAlert)
{
    auto a = addPlugin("a_first");
    startManager();
    a->reportConnected();
    manager->connectedPen()->setCloudCopyInProgress(true);
    a->reportDisconnected();
    idle();
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    // Tag 2 tells this notice from the question shown for a forced disconnect, which has tag 1.
    EXPECT_EQ(alerts.front()->tag(), 2);
    EXPECT_EQ(alerts.front()->title(), "Copy failed");
    ASSERT_EQ(alerts.front()->numberOfButtons(), 1);
    EXPECT_EQ(alerts.front()->buttonTitleAtIndex(0), "OK");
    // Visible alerts are held statically, so one left open could be counted by a later test.
    alerts.front()->dismissWithClickedButtonIndex(0, false);
}

// Events and settings.

TEST_F(PenKitFixture, TouchEventsReachThePluginsThatAskThenTheCurrentOneAndMotionEventsNone)
{
    auto asks = addPlugin("a_asks");
    asks->requiresEvents = true;
    auto quiet = addPlugin("b_quiet");
    auto current = addPlugin("c_current");
    startManager();
    current->reportConnected();
    std::vector<std::string> order;
    // Starting and connecting left calls in the logs, and the comparisons below are exact.
    for (auto& p : {asks, quiet, current})
        p->clearCalls();
    ui::Event touches;
    touches.setType(ui::EventType::Touches);
    manager->preSendEvent(touches);
    manager->postSendEvent(touches);
    EXPECT_EQ(asks->calls(), (std::vector<std::string>{"preSendEvent", "postSendEvent"}));
    EXPECT_TRUE(quiet->calls().empty());
    // The current plug-in gets touch events without having asked for them; the quiet one is
    // neither current nor asking.
    EXPECT_EQ(current->calls(), (std::vector<std::string>{"preSendEvent", "postSendEvent"}));
    ui::Event motion;
    motion.setType(ui::EventType::Motion);
    manager->preSendEvent(motion);
    manager->postSendEvent(motion);
    // Still the two calls of the touch event, so the motion event added none.
    EXPECT_EQ(current->calls().size(), 2u);
    EXPECT_EQ(asks->calls().size(), 2u);
}

TEST_F(PenKitFixture, SettingsGoToTheCurrentPluginAndRepeatedValuesAreNoChange)
{
    auto a = addPlugin("a_first");
    startManager();
    manager->setUnconnectedPressure(0.3);
    EXPECT_EQ(manager->unconnectedPressure(), 0) << "lost without a current plug-in";
    a->reportConnected();
    manager->setUnconnectedPressure(0.3);
    EXPECT_EQ(manager->unconnectedPressure(), 0.3);
    a->clearCalls();
    // Palm rejection is already off, so the plug-in is not called at all.
    manager->setEnablePalmRejection(false);
    EXPECT_TRUE(a->calls().empty());
    // Plug-in name, model and serial joined by hyphens; without a plug-in the text is "None".
    EXPECT_EQ(manager->crossManufacturerCrossModelUniqueID(a), nameOf("a_first") + "-VoruzaNibbet-serial-a_first");
    EXPECT_EQ(manager->crossManufacturerCrossModelUniqueID(nullptr), "None");
}
