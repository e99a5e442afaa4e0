#include "StylusFixture.h"

#include "device/STYFingerStylus.h"
#include "device/STYVoruzaDeviceStylus.h"
#include "device/STYVoruzaDeviceStylusManager.h"
#include "device/pen/VoruzaDevicePenModelIDs.h"

using Bridge = StylusFixture;

namespace {
std::shared_ptr<STYVoruzaDeviceStylus> penStylus(const std::shared_ptr<STYStylusManager>& m)
{
    return std::dynamic_pointer_cast<STYVoruzaDeviceStylus>(m->currentPressureStylus());
}
} // namespace

TEST_F(Bridge, RawPressureIsNormalisedFromThePreviousSampleAfterIdle)
{
    ScriptedPen pen;
    pen.connect();
    auto stylus = STYVoruzaDeviceStylus::create();
    auto touch = ui::Touch::create();
    std::vector<double> pressures;
    for (double raw : {0.1, 0.55, 0.85}) {
        pen.plugin->pressure = raw;
        stylus->updatePressure(*touch);
        pressures.push_back(stylus->pressure());
    }
    EXPECT_EQ(pressures[0], 0);
    EXPECT_EQ(pressures[1], 0);
    EXPECT_NEAR(pressures[2], 0.4, 1e-12);
    EXPECT_TRUE(stylus->isApplyingPressure()); // 0.1 is above the idle level 0
    EXPECT_FALSE(stylus->isIdlePressure());

    // Back at the idle level: the tip lifts and the pressure resets.
    pen.plugin->pressure = 0;
    stylus->updatePressure(*touch);
    EXPECT_FALSE(stylus->isApplyingPressure());
    EXPECT_TRUE(stylus->isIdlePressure());
    EXPECT_EQ(stylus->rawPressure(), 0);
}

TEST_F(Bridge, WritingStylesNamesAndModels)
{
    auto stylus = STYVoruzaDeviceStylus::create();
    EXPECT_EQ(stylus->name(), "NO PEN CONNECTED");
    EXPECT_EQ(stylus->modelIDFromPenType(), "UNKNOWN");
    EXPECT_FALSE(stylus->isButton1Pressed());
    for (auto [style, preference] : {std::pair{16ul, 1}, {4ul, 2}, {0ul, 0}, {8ul, 1}, {32ul, 1}, {1ul, 2}}) {
        stylus->updateWritingPreference(style);
        EXPECT_EQ(stylus->writingPreference(), preference) << style;
    }

    ScriptedPen pen;
    pen.connect();
    stylus->setName(std::string(""));
    EXPECT_EQ(stylus->name(), "Nibbet 2");
    pen.plugin->friendlyName = "Ada's pen";
    pen.plugin->modelID = kSTYStylusKnownModelIDNoPressureScript;
    stylus->readPropertiesFromPen();
    EXPECT_EQ(stylus->name(), "Ada's pen");
    EXPECT_EQ(stylus->modelName(), "Nibbet 2");
    EXPECT_FALSE(stylus->isPressureStylus());
    pen.button(1, true);
    EXPECT_TRUE(stylus->isButton1Pressed()); // asked of the kit live
}

TEST_F(Bridge, FilteredPressureSmoothsOverTime)
{
    auto stylus = STYVoruzaDeviceStylus::create();
    stylus->setPressure(1.0);
    EXPECT_DOUBLE_EQ(stylus->getFilteredPressure({0, 0}, 1.0, true, true), 1.0);
    stylus->setPressure(0.0);
    // 20 ms later with RC 0.4: 1 / 1.4 of the way to 0.001.
    EXPECT_NEAR(stylus->getFilteredPressure({0, 0}, 1.020, false, true), 1.0 + (0.001 - 1.0) / 1.4, 1e-12);
    EXPECT_DOUBLE_EQ(stylus->getFilteredPressure({0, 0}, 1.040, false, false), 0.001);
}

TEST_F(Bridge, AConnectedPenBecomesTheActiveStylusATurnAtATime)
{
    ScriptedPen pen;
    std::vector<std::string> models;
    auto cls = ns::ClassObject::named("STYStylusManager");
    cls->addObserver(&models, "instance.activeStylus.modelName", [&](const std::string&, ns::Object&) {
        auto active = STYStylusManager::instance()->activeStylus();
        models.push_back(active->modelName().value_or("nil"));
    });
    std::vector<int> states;
    manager->addObserver(&states, "pressureStylusState",
                         [&](const std::string&, ns::Object&) { states.push_back(manager->pressureStylusState()); });

    manager->setEnablePalmRejectionIfSupported(true);
    EXPECT_FALSE(manager->palmRejectionEnabled()); // the finger cannot reject palms
    manager->setShouldConnectToFirstAvailableStylus(true);
    idle();
    EXPECT_FALSE(manager->isScanningForAvailableStyli()); // not initiated yet
    manager->initiateWithDelegate(host);
    EXPECT_TRUE(manager->isScanningForAvailableStyli());
    EXPECT_EQ(manager->desiredStylusState(), 4);

    pen.connect();
    EXPECT_EQ(manager->pressureStylusState(), 0);
    turn();
    EXPECT_EQ(states, std::vector<int>{2});
    turn();
    EXPECT_EQ(states, (std::vector<int>{2, 3, 4}));

    auto stylus = penStylus(manager);
    ASSERT_TRUE(stylus);
    EXPECT_EQ(manager->activeStylus(), stylus);
    EXPECT_EQ(models.back(), "Nibbet 2");
    EXPECT_TRUE(manager->palmRejectionEnabled());
    EXPECT_TRUE(pen.plugin->palmRejection);
    EXPECT_FALSE(manager->isScanningForAvailableStyli());
    EXPECT_EQ(stylus->batteryLevel(), 80);

    // Buttons, classification and palm-rejection touches while started.
    pen.button(2, true);
    EXPECT_TRUE(stylus->isButton2Pressed());
    auto touch = ui::Touch::create();
    pen.plugin->touchTypes[touch.get()] = VoruzaDevicePenTouchTypePen;
    pen.plugin->reportTouchType(touch.get(), 1, 4);
    EXPECT_EQ(stylus->touchTypeChangedCounter(), 1);
    EXPECT_EQ(stylus->getPalmRejectionStylusTouch({ui::Touch::create(), touch}), touch);
    manager->setEnablePalmRejectionIfSupported(false);
    EXPECT_EQ(stylus->getPalmRejectionStylusTouch({touch}), nullptr);
    EXPECT_FALSE(pen.plugin->palmRejection);

    // The user switches palm rejection on in the kit's own settings.
    ScriptedPen::manager()->setEnablePalmRejection(true);
    EXPECT_TRUE(manager->enablePalmRejectionIfSupported());

    // A disconnect with the tip pressed lifts the tip with a notice and falls back to the finger.
    pen.pressure(0.5);
    EXPECT_TRUE(stylus->isApplyingPressure());
    int tipNotices = 0;
    stylus->addObserver(&tipNotices, "isApplyingPressure", [&](const std::string&, ns::Object&) { ++tipNotices; });
    pen.disconnect();
    turn();
    EXPECT_EQ(tipNotices, 1);
    EXPECT_FALSE(stylus->isApplyingPressure());
    EXPECT_EQ(stylus->stylusState(), 0);
    EXPECT_EQ(manager->activeStylus(), manager->fingerStylus());
    EXPECT_EQ(models.back(), "Finger");
    EXPECT_FALSE(manager->palmRejectionEnabled());
    EXPECT_EQ(manager->pressureStylusState(), 0);
    EXPECT_TRUE(manager->isScanningForAvailableStyli());
    cls->removeObserver(&models);
}

TEST_F(Bridge, TouchTypeChangesCountOnlyWhileStarted)
{
    ScriptedPen pen;
    auto bridge = STYVoruzaDeviceStylusManager::create();
    bridge->setDelegate(manager);
    manager->setStylusManager(bridge, 1);
    bridge->startScanningForAvailableStyli();
    pen.connect();
    turn();
    ASSERT_TRUE(bridge->theStylus());
    auto stylus = bridge->theStylus();
    // Not connected through the manager's policy (not initiated): move it to 3 by hand.
    stylus->changeStylusState(3);
    pen.plugin->reportTouchType(nullptr, 1, 4);
    EXPECT_EQ(stylus->touchTypeChangedCounter(), 0);
    stylus->start();
    pen.plugin->reportTouchType(nullptr, 1, 2);
    EXPECT_EQ(stylus->touchTypeChangedCounter(), 1);
}

TEST_F(Bridge, KitPalmRejectionResetAtStartKeepsTheUsersSetting)
{
    ScriptedPen pen;
    // The kit was left with palm rejection on by an earlier session of the bridge.
    ScriptedPen::manager()->setEnablePalmRejection(true);
    manager->setEnablePalmRejectionIfSupported(true);
    auto bridge = STYVoruzaDeviceStylusManager::create();
    bridge->setDelegate(manager);
    manager->setStylusManager(bridge, 1);
    bridge->initVoruzaDeviceAPI();
    EXPECT_TRUE(manager->enablePalmRejectionIfSupported());
    EXPECT_TRUE(ScriptedPen::manager()->enablePalmRejection());
}

TEST_F(Bridge, ShuttingDownWaitsWhileThePenIsConnectedAndAnExchangeReconnects)
{
    ScriptedPen pen;
    manager->setShouldConnectToFirstAvailableStylus(true);
    idle();
    manager->initiateWithDelegate(host);
    pen.connect();
    idle();
    auto bridge = std::dynamic_pointer_cast<STYVoruzaDeviceStylusManager>(manager->stylusManagerForBrand(1));
    ASSERT_TRUE(bridge);
    auto first = penStylus(manager);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->stylusState(), 4);

    // Another pen replaces the first: the old stylus goes and a new one is connected and started.
    pen.plugin->modelName = "Nibbet 3";
    pen.connect();
    idle();
    auto second = penStylus(manager);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(first->stylusState(), 0);
    EXPECT_EQ(second->stylusState(), 4);
    EXPECT_EQ(second->modelName(), "Nibbet 3");

    bridge->disableStylusSupport();
    runFor(1.0);
    EXPECT_TRUE(bridge->penManager()); // retried, the pen is still in use
    manager->disconnectPressureStylus();
    EXPECT_EQ(pen.plugin->disconnects, 1);
    runFor(1.0);
    EXPECT_FALSE(bridge->penManager());
    EXPECT_TRUE(ScriptedPen::manager()->penManagerDelegates().empty());
}
