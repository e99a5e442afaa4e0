#include "device/plugins/com_wacom/VoruzaDevicePenVendorPlugin_com_wacom.h"
#include "device/plugins/testing/RecordingPluginDelegate.h"
#include "device/plugins/testing/ScriptedWacomPenKit.h"
#include "platform/bluetooth/testing/BluetoothScope.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Plugin = VoruzaDevicePenVendorPlugin_com_wacom;
using device_testing::ScriptedWacomPenKit;
using Strings = std::vector<std::string>;

WacomStylusEvent pressureEvent(double pressure)
{
    return {int(WacomStylusEventType::Pressure), pressure, 0, 0};
}

WacomStylusEvent batteryEvent(unsigned long level)
{
    return {int(WacomStylusEventType::Battery), 0, 0, level};
}

class WacomPlugin : public ::testing::Test {
protected:
    void start()
    {
        plugin->setDelegate(delegate);
        plugin->start();
        app.advance(0); // Bluetooth reports its state
        delegate->clear();
    }
    // Found by the discovery at start-up, reported, and connected as the manager would.
    void connect(const WacomDevicePtr& device)
    {
        kit->discover(device);
        kit->connect(device);
        plugin->connectToPenWithVendorModelID({}, {});
        delegate->clear();
        kit->clearCalls();
    }

    ui::testing::ApplicationScope app;
    bt::testing::BluetoothScope bluetooth{bt::CentralManagerStatePoweredOn};
    std::shared_ptr<ScriptedWacomPenKit> kit = std::make_shared<ScriptedWacomPenKit>();
    std::shared_ptr<Plugin> plugin = Plugin::create(kit);
    std::shared_ptr<device_testing::RecordingPluginDelegate> delegate =
        std::make_shared<device_testing::RecordingPluginDelegate>();
    WacomDevicePtr stylus = ScriptedWacomPenKit::device("uuid-1");
};

TEST_F(WacomPlugin, BluetoothComingOnEngagesTheKitAndDiscovers)
{
    plugin->setDelegate(delegate);
    plugin->start();
    EXPECT_EQ(delegate->reports(), Strings{"started"});
    EXPECT_TRUE(kit->calls().empty()) << "Bluetooth's state is not known yet";
    app.advance(0);
    EXPECT_EQ(kit->calls(), (Strings{"register", "startDeviceDiscovery"}));
    EXPECT_EQ(kit->tracker()->handedness(), 1);
    EXPECT_EQ(bluetooth.powerAlertOptions(), std::vector<bt::PowerAlertOption>{bt::PowerAlertOption::Hide});

    // The first discovery finds the stylus; its connection is a discovery for the manager, without identity yet.
    kit->discover(stylus);
    EXPECT_EQ(kit->calls().back(), "stopDeviceDiscovery");
    EXPECT_TRUE(kit->called("select uuid-1"));
    kit->discover(ScriptedWacomPenKit::device("uuid-1"));
    kit->connect(stylus);
    EXPECT_EQ(delegate->reports(), (Strings{"started", "discover   1.0000"}));
    EXPECT_FALSE(plugin->serialNumber());
    plugin->connectToPenWithVendorModelID({}, {});
    EXPECT_EQ(delegate->reports().back(), "connect");
    EXPECT_EQ(plugin->serialNumber(), std::optional<std::string>("uuid-1"));
    EXPECT_EQ(plugin->vendorModelID(), std::optional<std::string>("Bamboo Fineline"));
    EXPECT_EQ(plugin->vendorModelName(), std::optional<std::string>("Bamboo Stylus fineline uuid-1"));
    EXPECT_EQ(plugin->numberOfButtons(), 2u);

    // Another stylus found later replaces the selected one.
    kit->discover(ScriptedWacomPenKit::device("uuid-2"));
    EXPECT_TRUE(kit->called("deselect uuid-1"));
    EXPECT_TRUE(kit->called("select uuid-2"));
}

TEST_F(WacomPlugin, PoweredOffAtStartNothingHappensUntilADiscovery)
{
    bluetooth.setState(bt::CentralManagerStatePoweredOff);
    plugin->setDelegate(delegate);
    plugin->start();
    app.advance(0);
    bluetooth.setState(bt::CentralManagerStatePoweredOn); // 0 -> 4 -> 5
    app.advance(0);
    EXPECT_TRUE(kit->calls().empty());
    plugin->startDiscovery();
    EXPECT_EQ(kit->calls(), (Strings{"register", "startDeviceDiscovery"}));
    plugin->startDiscovery();
    EXPECT_EQ(kit->calls().size(), 2u) << "already discovering";
    plugin->stopDiscovery();
    EXPECT_EQ(kit->calls().back(), "stopDeviceDiscovery");

    // Found now, the stylus connects straight away.
    kit->discover(stylus);
    kit->connect(stylus);
    EXPECT_EQ(delegate->reports(), (Strings{"started", "connect"}));
}

TEST_F(WacomPlugin, TheSameStylusBackWithinThreeTenthsOfASecondIsNotReportedAgain)
{
    start();
    connect(stylus);
    kit->disconnect(stylus);
    EXPECT_EQ(delegate->reports(), Strings{"disconnect"});
    app.advance(0.2);
    kit->connect(stylus);
    EXPECT_EQ(delegate->reports(), Strings{"disconnect"}) << "silent";
    plugin->startDiscovery();
    EXPECT_EQ(delegate->reports(), (Strings{"disconnect", "connect"})) << "selected, not yet reported";

    kit->disconnect(stylus);
    app.advance(0.3);
    kit->connect(stylus);
    EXPECT_EQ(delegate->reports(), (Strings{"disconnect", "connect", "disconnect", "connect"}));

    // A disconnection the manager asks for deselects the stylus.
    plugin->disconnectPen();
    EXPECT_EQ(kit->calls().back(), "deselect uuid-1");
    EXPECT_EQ(delegate->reports().back(), "disconnect");
}

TEST_F(WacomPlugin, PressureIsTheTruncatedReadingOverTheSpanAndBatteryAtMostAHundred)
{
    start();
    EXPECT_EQ(plugin->pressure(), 0);
    EXPECT_EQ(plugin->batteryLevel(), 0u);
    kit->send(pressureEvent(512.7)); // no device yet
    EXPECT_EQ(plugin->pressure(), 0);

    connect(stylus);
    kit->send(pressureEvent(512.7));
    kit->send(pressureEvent(512.2));
    EXPECT_DOUBLE_EQ(plugin->pressure(), 512.0 / 1023.0);
    kit->send(batteryEvent(150));
    kit->send(batteryEvent(100));
    kit->send({int(WacomStylusEventType::ButtonDown), 0, 1, 0});
    kit->send({7, 0, 0, 0});
    auto reports = delegate->reports();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0], "pressure 0.5005");
    EXPECT_EQ(reports[1], "battery 100");
    EXPECT_EQ(reports[2].rfind("down 1 ", 0), 0u);

    // The minimum is not taken off the reading; a reading above the maximum gives the maximum over the span.
    kit->disconnect(stylus);
    auto offset = ScriptedWacomPenKit::device("uuid-3", 24, 1024);
    connect(offset);
    kit->send(pressureEvent(5000));
    EXPECT_DOUBLE_EQ(plugin->pressure(), 1024.0 / 1000.0);
    // A device without a span gives no pressure.
    kit->disconnect(offset);
    connect(ScriptedWacomPenKit::device("uuid-4", 0, 0));
    kit->send(pressureEvent(10));
    EXPECT_DOUBLE_EQ(plugin->pressure(), 1024.0 / 1000.0);
}

TEST_F(WacomPlugin, TheTrackerTellsStylusFromHandAndLocatesInTheRegisteredView)
{
    start();
    connect(stylus);
    kit->send(pressureEvent(300));
    auto pen = ui::Touch::create();
    auto palm = ui::Touch::create();
    auto finger = ui::Touch::create();
    auto untracked = ui::Touch::create();
    kit->tracker()->script(*pen, {nullptr, true, false, {5, 6}, {4, 4}});
    kit->tracker()->script(*palm, {nullptr, false, true, {50, 60}, {50, 60}});
    ui::Event event;
    event.setTouches({pen, palm, finger});
    plugin->preSendEvent(event);
    EXPECT_EQ(kit->tracker()->calls(), (Strings{"clear", "add 1/3", "add 1/3", "add 1/3"})) << "cleared on connection";

    unsigned long type = 0;
    double pressure = 0;
    EXPECT_TRUE(plugin->touchTypeForTouch(*pen, type));
    EXPECT_EQ(type, 4u);
    EXPECT_TRUE(plugin->pressureForTouch(*pen, pressure));
    EXPECT_DOUBLE_EQ(pressure, 300.0 / 1023.0);
    EXPECT_TRUE(plugin->touchTypeForTouch(*palm, type));
    EXPECT_EQ(type, 3u);
    EXPECT_FALSE(plugin->pressureForTouch(*palm, pressure));
    EXPECT_FALSE(plugin->touchTypeForTouch(*finger, type));
    EXPECT_FALSE(plugin->touchTypeForTouch(*untracked, type));

    ui::Point location;
    EXPECT_FALSE(plugin->locationInView(nullptr, *pen, location)) << "no registered view";
    auto root = ui::View::create(ui::Rect(0, 0, 400, 400));
    auto canvas = ui::View::create(ui::Rect(10, 20, 200, 200));
    root->addSubview(canvas);
    plugin->registerView(canvas);
    EXPECT_TRUE(plugin->locationInView(root.get(), *pen, location));
    EXPECT_EQ(location, (ui::Point{15, 26}));
    EXPECT_TRUE(plugin->previousLocationInView(canvas.get(), *pen, location));
    EXPECT_EQ(location, (ui::Point{4, 4}));
    EXPECT_FALSE(plugin->locationInView(root.get(), *untracked, location));
    plugin->unregisterView(nullptr);
    EXPECT_FALSE(plugin->previousLocationInView(root.get(), *pen, location));

    // Ended touches are moved, then removed after delivery; stationary ones are skipped.
    plugin->registerView(canvas);
    pen->setPhase(ui::TouchPhase::Ended);
    palm->setPhase(ui::TouchPhase::Stationary);
    finger->setPhase(ui::TouchPhase::Moved);
    plugin->preSendEvent(event);
    plugin->postSendEvent(event);
    auto calls = kit->tracker()->calls();
    EXPECT_EQ(Strings(calls.begin() + 4, calls.end()), (Strings{"move 1/3", "move 1/3", "remove 1/3"}));
    EXPECT_EQ(kit->tracker()->lastView(), canvas.get());
    EXPECT_FALSE(plugin->touchTypeForTouch(*pen, type));

    // A disconnection clears the tracker and forgets the stylus pressure.
    kit->disconnect(stylus);
    EXPECT_FALSE(plugin->pressureForTouch(*palm, pressure));
    EXPECT_EQ(kit->tracker()->calls().back(), "clear");
}

TEST_F(WacomPlugin, WritingStylesAreTheTwoHandsOfTheTracker)
{
    start();
    EXPECT_EQ(plugin->writingStyle(), 4u);
    plugin->setWritingStyle(32);
    EXPECT_EQ(kit->tracker()->handedness(), 2);
    EXPECT_EQ(plugin->writingStyle(), 32u);
    plugin->setWritingStyle(8);
    EXPECT_EQ(kit->tracker()->handedness(), 1);
    EXPECT_EQ(plugin->writingStyle(), 4u);
    EXPECT_EQ(plugin->supportedWritingStyles(), 36u);
    plugin->setPalmRejectionEnabled(true);
    EXPECT_TRUE(kit->tracker()->touchRejection());
    EXPECT_TRUE(plugin->isPalmRejectionEnabled());
}

TEST_F(WacomPlugin, KitCallbacksFromAnotherThreadAreHandledOnMainAndStopDeregisters)
{
    start();
    std::thread kitThread([&] {
        kit->discover(stylus);
        kit->connect(stylus);
        kit->send(batteryEvent(40));
    });
    kitThread.join();
    EXPECT_TRUE(delegate->reports().empty());
    EXPECT_FALSE(kit->called("select uuid-1"));
    app.advance(0);
    EXPECT_EQ(delegate->reports(), Strings{"discover   1.0000"});
    EXPECT_EQ(plugin->batteryLevel(), 40u) << "stored, not reported before the connection";
    EXPECT_FALSE(delegate->reportedOffMain());

    plugin->connectToPenWithVendorModelID({}, {});
    plugin->stop();
    EXPECT_EQ(delegate->reports(), (Strings{"discover   1.0000", "connect", "disconnect", "stopped"}));
    EXPECT_FALSE(kit->isRegistered());
}

} // namespace

#include "device/kit/core/testing/RecordingDeviceHub.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "device/pen/VoruzaDevicePenVendorPluginFactory.h"
#include "device/pen/testing/TemporaryDefaults.h"

namespace {

TEST(WacomProduction, TheKitThatIsNotThereStartsJoinsTheManagerAndNeverFindsAPen)
{
    device_testing::TemporaryDefaults defaults;
    ui::testing::ApplicationScope app;
    bt::testing::BluetoothScope bluetooth{bt::CentralManagerStatePoweredOn};
    device_testing::RecordingDeviceHub hub;
    Plugin::registerFactoryEntry(WacomPenKit::unavailable);
    auto manager = VoruzaDevicePenManager::create();
    hub.setPenManager(manager);
    ASSERT_EQ(manager->plugins().size(), 1u);
    EXPECT_EQ(manager->pluginName(manager->plugins()[0].get()), Plugin::kPluginName);
    manager->startPenDiscovery();
    app.advance(11);
    EXPECT_FALSE(manager->connectedPen());
    EXPECT_NE(manager->connectionStatus(), VoruzaDevicePenConnectionStatusConnected);
    hub.setPenManager(nullptr);
    VoruzaDevicePenVendorPluginFactory::unregisterEntry(Plugin::kFactoryEntry);
}

} // namespace
