/*
 * Drives the plug-in with a scripted kit and checks what a recording delegate hears, covering
 * start, discovery, reconnection, battery, touch classes and callbacks from another thread. A last
 * test runs the unavailable kit through the real factory and pen manager. In the fixture tests the
 * kit and the delegate each keep a log, so the checks compare whole sequences, including reports
 * that must not appear.
 */
#include "device/plugins/com_fiftythree/VoruzaDevicePenVendorPlugin_com_fiftythree.h"
#include "device/plugins/testing/RecordingPluginDelegate.h"
#include "device/plugins/testing/ScriptedFiftyThreePenKit.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

using Plugin = VoruzaDevicePenVendorPlugin_com_fiftythree;

class FiftyThreePlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The delegate is set before start(), and its log is cleared afterwards, so the tests see
        // only what follows the started report.
        plugin->setDelegate(delegate);
        plugin->start();
        delegate->clear();
    }
    // Looks for one kit call anywhere in the log, whatever its position.
    bool called(const std::string& call) const
    {
        auto calls = kit->calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    // Declared first, so it exists before the plug-in and outlives it.
    ui::testing::ApplicationScope app;
    std::shared_ptr<device_testing::ScriptedFiftyThreePenKit> kit =
        std::make_shared<device_testing::ScriptedFiftyThreePenKit>();
    // Has to follow kit, since members are initialised in the order of declaration.
    std::shared_ptr<Plugin> plugin = Plugin::create(kit);
    std::shared_ptr<device_testing::RecordingPluginDelegate> delegate =
        std::make_shared<device_testing::RecordingPluginDelegate>();
};

TEST_F(FiftyThreePlugin, StartsQuietKeepsThePairingAndBecomesTheKitsDelegateAfterReporting)
{
    auto calls = kit->calls();
    // The order matters: the kit is set up before it gets a delegate to call back.
    EXPECT_EQ(calls, (std::vector<std::string>{"setLogLevel 0", "keepPairing YES", "setDelegate"}));
    EXPECT_EQ(plugin->serialNumber(), std::optional<std::string>("Default-Serial-Number"));
    EXPECT_EQ(plugin->pressure(), 1.0);
}

TEST_F(FiftyThreePlugin, DiscoveryWithAPenAlreadyHeldConnectsWithoutPressingTheSpot)
{
    // The kit holds a pen while the plug-in is inactive, so startDiscovery() takes its direct
    // branch.
    kit->setState(device_testing::ScriptedFiftyThreePenKit::kConnectedState);
    plugin->startDiscovery();
    EXPECT_EQ(delegate->reports(), (std::vector<std::string>{"connect"}));
    EXPECT_FALSE(called("spot YES"));

    // Active already: the spot is pressed, nothing more is reported.
    plugin->startDiscovery();
    EXPECT_TRUE(called("spot YES"));
    EXPECT_EQ(delegate->reports().size(), 1u);
}

TEST_F(FiftyThreePlugin, OnlyAChangeOfTheConnectedTestIsReportedAndAPencilThatComesBackIsReportedAgain)
{
    plugin->startDiscovery(); // the spot is pressed
    // Connected with the spot pressed: this activates the plug-in and gives the first report.
    kit->changeState(3);
    kit->changeState(4); // still connected
    EXPECT_EQ(delegate->reports(), (std::vector<std::string>{"connect"}));
    plugin->stopDiscovery();
    // With the spot released, the plug-in is still active, so this drop and the return below are
    // both reported.
    kit->changeState(0);
    kit->changeState(3);
    EXPECT_EQ(delegate->reports(), (std::vector<std::string>{"connect", "disconnect", "connect"}));
}

TEST_F(FiftyThreePlugin, BatteryClassesMapToPercentagesWhileActive)
{
    // Class 2 is stored, but an inactive plug-in reports nothing, and connecting does not make up
    // for it.
    kit->changeBattery(2);
    EXPECT_TRUE(delegate->reports().empty()) << "not active yet";
    plugin->connectToPenWithVendorModelID("FiftyThreePencil", "Default-Serial-Number");
    // Class 7 is outside the table and reports 0. The repeat is no change, and class 5 then
    // reports 10.
    kit->changeBattery(7);
    kit->changeBattery(7);
    kit->changeBattery(5);
    EXPECT_EQ(delegate->reports(), (std::vector<std::string>{"connect", "battery 0", "battery 10"}));
}

TEST_F(FiftyThreePlugin, TouchClassesGiveTypesAndTheTipAndEraserAConstantPressure)
{
    struct Case {
        int classification;
        unsigned long type;
        bool pressure;
    };
    std::vector<std::shared_ptr<ui::Touch>> touches; // alive, so that no address comes back
    // Each case holds the kit's class, the expected type and whether a pressure is given. Class 9
    // is not in the enum and must come out as type 1, like 0 and 1.
    for (const Case& c : {Case{0, 1, false}, Case{1, 1, false}, Case{2, 2, false}, Case{3, 3, false}, Case{4, 4, true},
                          Case{5, 5, true}, Case{9, 1, false}}) {
        auto touch = touches.emplace_back(ui::Touch::create());
        kit->setClassification(*touch, c.classification);
        unsigned long type = 0;
        // A value the plug-in never writes, so the check below also shows that a refused query
        // leaves it alone.
        double pressure = -1;
        EXPECT_TRUE(plugin->touchTypeForTouch(*touch, type));
        EXPECT_EQ(type, c.type) << c.classification;
        EXPECT_EQ(plugin->pressureForTouch(*touch, pressure), c.pressure) << c.classification;
        EXPECT_EQ(pressure, c.pressure ? 1.0 : -1) << c.classification;
    }
    // This touch was never given a class, unlike those classed 0 or 1, so the query itself fails.
    auto unknown = ui::Touch::create();
    unsigned long type = 0;
    EXPECT_FALSE(plugin->touchTypeForTouch(*unknown, type));
}

TEST_F(FiftyThreePlugin, KitCallbacksFromAnotherThreadAreHandledOnMain)
{
    plugin->connectToPenWithVendorModelID({}, {});
    auto touch = ui::Touch::create();
    std::thread kitThread([&] {
        kit->changeBattery(1);
        kit->changeClassification(*touch, 2, 5);
        kit->changeState(0);
    });
    // All three callbacks have returned by now, yet only the earlier connection is reported: the
    // handlers are waiting for main.
    kitThread.join();
    EXPECT_EQ(delegate->reports(), (std::vector<std::string>{"connect"}));
    // Lets main run the queued handlers.
    app.advance(0);
    // Class 1 gives 100, and the touch goes from finger to eraser. State 0 adds no disconnection:
    // connecting by request left bConnected_ false, so the handler sees no change.
    EXPECT_EQ(delegate->reports(), (std::vector<std::string>{"connect", "battery 100", "touch type 2 5"}));
    EXPECT_FALSE(delegate->reportedOffMain());
}

} // namespace

#include "device/kit/core/testing/RecordingDeviceHub.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "device/pen/VoruzaDevicePenVendorPluginFactory.h"
#include "device/pen/testing/TemporaryDefaults.h"

namespace {

TEST(FiftyThreeProduction, TheKitThatIsNotThereStartsJoinsTheManagerAndNeverFindsAPen)
{
    device_testing::TemporaryDefaults defaults;
    ui::testing::ApplicationScope app;
    device_testing::RecordingDeviceHub hub;
    // Registered before the manager is created, so that the manager finds the entry. The function
    // itself serves as makeKit.
    Plugin::registerFactoryEntry(FiftyThreePenKit::unavailable);
    auto manager = VoruzaDevicePenManager::create();
    hub.setPenManager(manager);
    ASSERT_EQ(manager->plugins().size(), 1u);
    EXPECT_EQ(manager->pluginName(manager->plugins()[0].get()), "VoruzaDevicePenVendorPlugin_com_fiftythree");
    manager->startPenDiscovery();
    // Time passes with discovery running; since this kit never calls back, there must still be no
    // pen.
    app.advance(11);
    EXPECT_FALSE(manager->connectedPen());
    EXPECT_NE(manager->connectionStatus(), VoruzaDevicePenConnectionStatusConnected);
    hub.setPenManager(nullptr);
    // Takes the entry out again, so that later tests in this process do not get this plug-in.
    VoruzaDevicePenVendorPluginFactory::unregisterEntry(Plugin::kFactoryEntry);
}

} // namespace
