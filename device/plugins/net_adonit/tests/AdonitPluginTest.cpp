#include "device/plugins/net_adonit/VoruzaDevicePenVendorPlugin_net_adonit.h"
#include "device/plugins/testing/RecordingPluginDelegate.h"
#include "device/plugins/testing/ScriptedAdonitPenKit.h"
#include "platform/foundation/Log.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

using Plugin = VoruzaDevicePenVendorPlugin_net_adonit;
using device_testing::ScriptedAdonitPenKit;
using Strings = std::vector<std::string>;

class AdonitPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        plugin->setDelegate(delegate);
        plugin->start();
        delegate->clear();
    }
    void TearDown() override { plugin->stop(); }
    // Reports starting with the prefix.
    Strings reportsStartingWith(const std::string& prefix) const
    {
        Strings found;
        for (const auto& report : delegate->reports())
            if (report.rfind(prefix, 0) == 0)
                found.push_back(report);
        return found;
    }
    void connect()
    {
        plugin->connectToPenWithVendorModelID("VoruzaNibbet", "adonit-serial-1");
        kit->waitForCall("readPreferenceData"); // the warm-up is done
        delegate->clear();
    }

    ui::testing::ApplicationScope app;
    std::shared_ptr<ScriptedAdonitPenKit> kit = std::make_shared<ScriptedAdonitPenKit>();
    std::shared_ptr<Plugin> plugin = Plugin::create(kit);
    std::shared_ptr<device_testing::RecordingPluginDelegate> delegate =
        std::make_shared<device_testing::RecordingPluginDelegate>();
};

TEST_F(AdonitPlugin, ModelCodesGiveTheNamesButtonsAndAbilities)
{
    struct Row {
        int code;
        const char* modelID;
        std::optional<std::string> name;
        const char* shortName;
        std::optional<std::string> maker;
        unsigned long buttons;
        bool rich;
    };
    const std::optional<std::string> none;
    const Row rows[] = {
        {2, "AdonitPenJT4", "Adonit Jot Touch 4", "Jot Touch", "Adonit", 2, false},
        {3, "AdonitPenJS", "Adonit Jot Script", "Jot Script", "Adonit", 0, false},
        {4, "AdonitPenJTPP", "Adonit Jot Touch with Pixelpoint", "Jot Touch", "Adonit", 2, true},
        {5, "VoruzaNibbet", "Voruza Nibbet", "Nibbet", "Voruza", 1, true},
        {6, "AdonitPenJSPP", "Adonit Jot Script", "Jot Script", "Adonit", 0, false},
        {7, "AdonitPenJTPP2", "Adonit Jot Touch with Pixelpoint 2", "Jot Touch", "Adonit", 2, true},
        // Undefined: the serial number names the pen.
        {0, "AdonitPenUndefined", "adonit-serial-1", "Nibbet", none, 0, false},
        {1, "AdonitPenUndefined", "adonit-serial-1", "Nibbet", none, 0, false},
        {8, "AdonitPenUndefined", "adonit-serial-1", "Nibbet", none, 0, false},
    };
    for (const Row& row : rows) {
        kit->setModelCode(row.code);
        EXPECT_EQ(plugin->vendorModelID(), std::optional<std::string>(row.modelID)) << row.code;
        EXPECT_EQ(plugin->vendorModelName(), row.name) << row.code;
        EXPECT_EQ(plugin->vendorModelShortName(), std::optional<std::string>(row.shortName)) << row.code;
        EXPECT_EQ(plugin->vendorName(), row.maker) << row.code;
        EXPECT_EQ(plugin->numberOfButtons(), row.buttons) << row.code;
        EXPECT_EQ(plugin->isPenPressureDynamic(), row.rich) << row.code;
        EXPECT_EQ(plugin->doesPenHaveMultiColorLED(), row.rich) << row.code;
        EXPECT_EQ(plugin->doesPenHaveFriendlyName(), row.rich) << row.code;
        EXPECT_EQ(plugin->isPenCirraneCompatible(), row.rich) << row.code;
    }
}

TEST_F(AdonitPlugin, StartSetsTheKitUpAndStopTakesItDown)
{
    EXPECT_EQ(kit->calls(), (Strings{"enable without alert", "writingStyle 2", "rejectMode NO", "palmRejector set",
                                     "unconnectedPressure 0", "observe"}));
    EXPECT_EQ(plugin->writingStyle(), 4u);
    kit->clearCalls();
    plugin->stop();
    EXPECT_EQ(kit->calls(), (Strings{"disconnectStylus", "palmRejector removed", "stop observing", "disable"}));
    EXPECT_EQ(delegate->reports(), Strings{"stopped"});
    plugin->start();
}

TEST_F(AdonitPlugin, WritingStylesMapBetweenTheKitsNumbersAndTheBits)
{
    for (int kitStyle = 0; kitStyle <= 5; ++kitStyle) {
        plugin->setWritingStyle(1ul << kitStyle);
        EXPECT_EQ(kit->writingStyle(), kitStyle);
        EXPECT_EQ(plugin->writingStyle(), 1ul << kitStyle);
    }
    plugin->setWritingStyle(3);
    plugin->setWritingStyle(64);
    EXPECT_EQ(kit->writingStyle(), 5) << "unknown styles are ignored";
    kit->setWritingStyle(9);
    EXPECT_EQ(plugin->writingStyle(), 4u);
    EXPECT_EQ(plugin->supportedWritingStyles(), 63u);
}

TEST_F(AdonitPlugin, AConnectedStatusWhileDiscoveringIsADiscoveryAndOnlyOnce)
{
    kit->postConnectionStatus(AdonitConnectionStatus::Connected);
    kit->postConnectionStatus(AdonitConnectionStatus::Connected);
    kit->postConnectionStatus(AdonitConnectionStatus::Pairing);
    EXPECT_EQ(delegate->reports(), Strings{"discover VoruzaNibbet adonit-serial-1 1.0000"});

    // Once a search has ended, the pen that comes back connects straight away.
    plugin->startDiscovery();
    kit->finishDiscovery();
    kit->postConnectionStatus(AdonitConnectionStatus::Disconnected);
    kit->postConnectionStatus(AdonitConnectionStatus::Connected);
    ASSERT_EQ(delegate->reports(), (Strings{"discover VoruzaNibbet adonit-serial-1 1.0000", "disconnect", "connect"}));
    kit->waitForCall("readPreferenceData");
}

TEST_F(AdonitPlugin, AStopInsideTheConnectedNoticeStopsTheKitAMomentLater)
{
    struct StoppingDelegate : device_testing::RecordingPluginDelegate {
        void penPluginDidDiscoverPen(const Plugin& plugin, const std::string& modelID, const std::string& serial,
                                     double pressure) override
        {
            RecordingPluginDelegate::penPluginDidDiscoverPen(plugin, modelID, serial, pressure);
            plugin->stopDiscovery();
        }
    };
    auto stopping = std::make_shared<StoppingDelegate>();
    plugin->setDelegate(stopping);
    kit->postConnectionStatus(AdonitConnectionStatus::Connected);
    EXPECT_EQ(stopping->reports().size(), 1u);
    EXPECT_FALSE(kit->called("stopDiscovery"));
    app.advance(0.04);
    EXPECT_FALSE(kit->called("stopDiscovery"));
    app.advance(0.02);
    EXPECT_TRUE(kit->called("stopDiscovery"));

    // Outside the notice a stop is at once.
    kit->clearCalls();
    plugin->stopDiscovery();
    EXPECT_EQ(kit->calls(), Strings{"stopDiscovery"});
}

TEST_F(AdonitPlugin, PressureIsPolledTwentyTimesASecondAndReportedOnChange)
{
    connect();
    kit->setRawPressure(2047);
    app.advance(0.04);
    EXPECT_TRUE(delegate->reports().empty());
    app.advance(0.02);
    EXPECT_EQ(delegate->reports(), Strings{"pressure 1.0000"});
    app.advance(0.2);
    EXPECT_EQ(delegate->reports().size(), 1u) << "unchanged";
    kit->setRawPressure(1023);
    app.advance(0.05);
    EXPECT_EQ(delegate->reports().back(), "pressure 0.4998");
    EXPECT_DOUBLE_EQ(plugin->pressure(), 1023 / 2047.0);

    kit->postConnectionStatus(AdonitConnectionStatus::Disconnected);
    kit->setRawPressure(5);
    app.advance(0.5);
    EXPECT_EQ(delegate->reports().back(), "disconnect") << "sampling stops with the pen";
}

TEST_F(AdonitPlugin, ButtonsAndBatteryCountOnlyOnceTheManagerAskedToConnect)
{
    kit->postBatteryLevel(80);
    kit->postButton(1, AdonitButtonEdge::Down);
    EXPECT_TRUE(delegate->reports().empty());

    connect();
    kit->postBatteryLevel(80);
    kit->postBatteryLevel(80);
    kit->postButton(2, AdonitButtonEdge::Down);
    kit->postButton(2, AdonitButtonEdge::Up);
    auto reports = delegate->reports();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0], "battery 80");
    EXPECT_EQ(reports[1].rfind("down 2 ", 0), 0u);
    EXPECT_EQ(reports[2].rfind("up 2 ", 0), 0u);

    plugin->disconnectPen();
    EXPECT_TRUE(kit->called("disconnectStylus"));
    kit->postBatteryLevel(20);
    kit->postButton(1, AdonitButtonEdge::Down);
    EXPECT_EQ(delegate->reports().size(), 3u);
}

TEST_F(AdonitPlugin, TouchPressureNeedsARawValueAndUnderPalmRejectionAnIdentifiedTouch)
{
    struct Case {
        std::optional<int> raw; // none: the kit does not follow the touch
        int identification;
        bool rejectMode;
        std::optional<double> pressure;
    };
    const Case cases[] = {
        {2047, 1, false, 1.0},         {0, 1, false, std::nullopt},     {std::nullopt, 1, false, std::nullopt},
        {1000, 0, true, std::nullopt}, {1000, 0, false, 1000 / 2047.0}, {1000, 2, true, 1000 / 2047.0},
    };
    std::vector<std::shared_ptr<ui::Touch>> touches;
    for (const Case& c : cases) {
        auto touch = touches.emplace_back(ui::Touch::create());
        std::optional<AdonitTouchReading> reading;
        if (c.raw)
            reading = AdonitTouchReading{{1, 1}, {0, 0}, *c.raw};
        kit->setTouch(*touch, reading, c.identification);
        plugin->setPalmRejectionEnabled(c.rejectMode);
        double pressure = -1;
        bool answered = plugin->pressureForTouch(*touch, pressure);
        EXPECT_EQ(answered, c.pressure.has_value()) << touches.size();
        if (answered) {
            EXPECT_DOUBLE_EQ(pressure, *c.pressure);
        }
        EXPECT_DOUBLE_EQ(kit->lastSmoothingAmount(), 0.8);
    }
}

TEST_F(AdonitPlugin, EveryTouchHasATypeAndAnUnknownIdentificationIsLogged)
{
    std::vector<std::string> lines;
    ns::LogCapture capture([&](ns::LogLevel, std::string_view line) { lines.emplace_back(line); });
    const std::pair<int, unsigned long> cases[] = {{0, 1}, {1, 4}, {2, 3}, {7, 1}};
    for (auto [identification, type] : cases) {
        auto touch = ui::Touch::create();
        kit->setTouch(*touch, std::nullopt, identification);
        unsigned long answer = 0;
        EXPECT_TRUE(plugin->touchTypeForTouch(*touch, answer));
        EXPECT_EQ(answer, type) << identification;
    }
    EXPECT_EQ(lines, Strings{"@@@ ADONIT-TOUCHTYPE DEFAULT"});
}

TEST_F(AdonitPlugin, SmoothedLocationsChainFromEventToEvent)
{
    auto touch = ui::Touch::create();
    ui::Event event;
    event.setTouches({touch});
    auto step = [&](ui::TouchPhase phase, ui::Point location, ui::Point kitsPrevious) {
        touch->setPhase(phase);
        kit->setTouch(*touch, AdonitTouchReading{location, kitsPrevious, 500}, 1);
        plugin->preSendEvent(event);
        ui::Point previous, current;
        EXPECT_TRUE(plugin->previousLocationInView(nullptr, *touch, previous));
        EXPECT_TRUE(plugin->locationInView(nullptr, *touch, current));
        plugin->postSendEvent(event);
        return std::pair(previous, current);
    };
    auto [p1, l1] = step(ui::TouchPhase::Began, {10, 10}, {9, 9});
    EXPECT_EQ(p1, (ui::Point{9, 9})) << "nothing handed out before: the kit's own";
    EXPECT_EQ(l1, (ui::Point{10, 10}));
    auto [p2, l2] = step(ui::TouchPhase::Moved, {14, 12}, {12, 11});
    EXPECT_EQ(p2, l1);
    auto [p3, l3] = step(ui::TouchPhase::Moved, {20, 15}, {17, 13});
    EXPECT_EQ(p3, l2);
    EXPECT_EQ(l3, (ui::Point{20, 15}));

    // Another view has no chain yet; an untracked touch has no answer.
    ui::Point point;
    auto otherView = reinterpret_cast<const ui::View*>(&point);
    EXPECT_TRUE(plugin->previousLocationInView(otherView, *touch, point));
    EXPECT_EQ(point, (ui::Point{17, 13}));
    auto untracked = ui::Touch::create();
    EXPECT_FALSE(plugin->locationInView(nullptr, *untracked, point));
    EXPECT_FALSE(plugin->previousLocationInView(nullptr, *untracked, point));
}

TEST_F(AdonitPlugin, TheConnectionWarmsThePensValuesInTheBackgroundInOrder)
{
    kit->clearCalls();
    connect();
    auto calls = kit->calls();
    const Strings expected{"hardwareVersion", "firmwareVersion", "readIdentityColor",     "readFriendlyName",
                           "isFactoryClean",  "readOwnerLink",   "clipboardAddressCount", "readPreferenceData"};
    auto at = calls.begin();
    for (const auto& call : expected) {
        at = std::find(at, calls.end(), call);
        EXPECT_NE(at, calls.end()) << call;
    }

    // A pen without memory is asked for its description only.
    kit->setModelCode(3);
    kit->clearCalls();
    kit->postConnectionStatus(AdonitConnectionStatus::Disconnected);
    plugin->connectToPenWithVendorModelID({}, {});
    kit->waitForCall("firmwareVersion");
    EXPECT_FALSE(kit->called("readIdentityColor"));
}

TEST_F(AdonitPlugin, MemoryGoesToTheKitAndItsErrorsAreLoggedAndHandedBack)
{
    ns::ErrorPtr error;
    ASSERT_TRUE(plugin->writeOwnerLinkToPen("link-9", &error));
    ASSERT_TRUE(plugin->pushTopClipboardURLStringToPen("a", &error));
    ASSERT_TRUE(plugin->pushTopClipboardURLStringToPen("b", &error));
    EXPECT_EQ(plugin->readOwnerLinkFromPen(&error), std::optional<std::string>("link-9"));
    EXPECT_EQ(plugin->readTopClipboardURLStringFromPen(&error), std::optional<std::string>("b"));
    EXPECT_EQ(plugin->getNumClipboardURLStringsFromPen(), 2u);
    EXPECT_FALSE(error);
    ASSERT_TRUE(plugin->illuminatePenLEDWithColor({1, 0, 0, 1}, 0.25, nullptr));
    EXPECT_TRUE(kit->called("LED 1.0 0.0 0.0 0.25"));

    auto failure =
        ns::Error::create("AdonitKit", 3, ns::Dictionary::create({{ns::kLocalizedDescriptionKey, "pen busy"}}));
    kit->failMemoryWith(failure);
    std::vector<std::string> lines;
    {
        ns::LogCapture capture([&](ns::LogLevel, std::string_view line) { lines.emplace_back(line); });
        EXPECT_FALSE(plugin->readOwnerLinkFromPen(&error));
        EXPECT_EQ(error, failure);
        EXPECT_FALSE(plugin->writeFriendlyNameToPen("Ada", nullptr));
    }
    EXPECT_EQ(lines, (Strings{"@@@ VoruzaDevicePenVendorPlugin_net_adonit: ERROR - pen busy",
                              "@@@ VoruzaDevicePenVendorPlugin_net_adonit: ERROR - pen busy"}));
}

TEST_F(AdonitPlugin, KitNotificationsFromAnotherThreadAreHandledOnMain)
{
    connect();
    plugin->startDiscovery();
    std::thread kitThread([&] {
        kit->postBatteryLevel(55);
        kit->postButton(1, AdonitButtonEdge::Down);
        kit->postConnectionStatus(AdonitConnectionStatus::Disconnected);
        kit->finishDiscovery();
    });
    kitThread.join();
    EXPECT_TRUE(delegate->reports().empty());
    app.advance(0);
    auto reports = delegate->reports();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0], "battery 55");
    EXPECT_EQ(reports[2], "disconnect");
    EXPECT_FALSE(delegate->reportedOffMain());
    // The search is over: a pen back now connects rather than being discovered.
    kit->postConnectionStatus(AdonitConnectionStatus::Connected);
    EXPECT_EQ(delegate->reports().back(), "connect");
    kit->waitForCall("readPreferenceData");
}

} // namespace

#include "device/kit/core/testing/RecordingDeviceHub.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "device/pen/VoruzaDevicePenVendorPluginFactory.h"
#include "device/pen/testing/TemporaryDefaults.h"

namespace {

struct AdonitWithManager : ::testing::Test {
    void TearDown() override
    {
        hub.setPenManager(nullptr);
        VoruzaDevicePenVendorPluginFactory::unregisterEntry(Plugin::kFactoryEntry);
    }
    device_testing::TemporaryDefaults defaults;
    ui::testing::ApplicationScope app;
    device_testing::RecordingDeviceHub hub;
};

TEST_F(AdonitWithManager, APenFoundWhileDiscoveringIsConnectedByTheManager)
{
    auto kit = std::make_shared<ScriptedAdonitPenKit>();
    Plugin::registerFactoryEntry([kit] { return kit; });
    auto manager = VoruzaDevicePenManager::create();
    hub.setPenManager(manager);
    app.advance(11); // past the start-up window
    manager->startPenDiscovery();
    kit->clearCalls();
    kit->postConnectionStatus(AdonitConnectionStatus::Connected);
    app.advance(0.1);
    ASSERT_TRUE(manager->connectedPen());
    EXPECT_EQ(manager->connectedPen()->vendorModelID(), std::optional<std::string>("VoruzaNibbet"));
    EXPECT_EQ(manager->connectionStatus(), VoruzaDevicePenConnectionStatusConnected);
    EXPECT_TRUE(kit->called("stopDiscovery"));
    kit->waitForCall("readPreferenceData");
}

TEST_F(AdonitWithManager, TheKitThatIsNotThereStartsJoinsTheManagerAndNeverFindsAPen)
{
    Plugin::registerFactoryEntry(AdonitPenKit::unavailable);
    auto manager = VoruzaDevicePenManager::create();
    hub.setPenManager(manager);
    ASSERT_EQ(manager->plugins().size(), 1u);
    EXPECT_EQ(manager->pluginName(manager->plugins()[0].get()), Plugin::kPluginName);
    manager->startPenDiscovery();
    app.advance(11);
    EXPECT_FALSE(manager->connectedPen());
    EXPECT_NE(manager->connectionStatus(), VoruzaDevicePenConnectionStatusConnected);
}

} // namespace
