/*
 * Builds the world the pen and gesture tests run in, with a key window filled by one canvas, a
 * simulated pen and a stylus manager. SetUp replaces the shared objects before it creates new
 * ones, and TearDown lets them go again. A test calls startStyli to configure and initiate the
 * manager, then gets an active stylus through connectPen or through a first pen touch. Touches
 * reach the canvas through the touch driver, and ActionLog keeps the resulting recogniser states
 * in order for comparison.
 */
#pragma once

#include "device/STYStylus.h"
#include "device/STYStylusApplication.h"
#include "device/STYStylusManager.h"
#include "device/STYStylusManagerDelegate.h"
#include "device/STYVoruzaDeviceStylus.h"
#include "device/kit/VoruzaDevice.h"
#include "device/plugins/VoruzaDeviceSimulatedPenFeed.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "device/pen/testing/TemporaryDefaults.h"
#include "device/plugins/VoruzaDeviceSimulatedPenPlugin.h"
#include "platform/bluetooth/testing/BluetoothScope.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "platform/foundation/testing/SharedInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Accepts whatever brand the manager asks about, so the delegate does not turn the simulated pen
// away.
struct PenHost : STYStylusManagerDelegate {
    bool allowStylusBrand(std::int32_t) override { return true; }
};

// The application with the kit's hooks, a window with one canvas view, the simulated pen's factory entry
// (its plug-in connected last time, so its first press connects at once) and a fresh stylus manager on the
// desktop model.
class PenFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first, so the manager and the kit below are created with the model identifier
        // already in place.
        VoruzaDeviceSimulatedPenFeed::useDesktopModelIdentifier();
        ns::testing::SharedInstance<VoruzaDevice>::drop();
        STYStylusManager::setInstance(nullptr);
        manager = STYStylusManager::instance();
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs and
        // must cope with members that are null.
        ASSERT_TRUE(ui::Application::installSharedApplication(STYStylusApplication::create()));
        window = ui::Window::create({0, 0, 400, 400});
        window->makeKeyAndVisible();
        canvas = ui::View::create();
        canvas->setFrame({0, 0, 400, 400});
        window->addSubview(canvas);
        VoruzaDeviceSimulatedPenPlugin::registerFactoryEntry();
        ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(VoruzaDeviceSimulatedPenPlugin::kPluginName),
                                                            VoruzaDevicePenManager::kLastConnectedPenPluginClassKey);
        VoruzaDevice::sharedInstance();
        plugin = VoruzaDeviceSimulatedPenPlugin::installed();
        ASSERT_TRUE(plugin);
        touches = std::make_unique<ui::testing::TouchDriver>(window);
    }
    void TearDown() override
    {
        // The driver goes first because it was built on the window. The fixture's own manager
        // reference is let go before the shared one is cleared.
        touches.reset();
        canvas = nullptr;
        window = nullptr;
        manager = nullptr;
        STYStylusManager::setInstance(nullptr);
        ns::testing::SharedInstance<VoruzaDevice>::drop();
        ns::Device::reset();
    }

    static void idle() { ns::RunLoop::main().runUntilIdle(); }

    // Auto-connect on and initiated: the simulated pen's first press brings it in as the active stylus.
    void startStyli(bool palmRejection)
    {
        // Both settings are made and the queue drained before the manager is initiated, so it
        // starts with them settled.
        manager->setEnablePalmRejectionIfSupported(palmRejection);
        manager->setShouldConnectToFirstAvailableStylus(true);
        idle();
        manager->initiateWithDelegate(host);
        idle();
    }
    // Connects the pen without a touch and lets it start.
    std::shared_ptr<STYVoruzaDeviceStylus> connectPen()
    {
        // Returns null when there is no active stylus or it is of another type, so callers assert
        // on the result.
        plugin->connect();
        idle();
        return std::dynamic_pointer_cast<STYVoruzaDeviceStylus>(manager->activeStylus());
    }
    static ui::testing::TouchDetails penAt(ui::Point p, double force = 0.5)
    {
        ui::testing::TouchDetails d;
        d.location = p;
        d.type = ui::TouchType::Stylus;
        d.force = force;
        // With a maximum of 1.0, force reads directly as a fraction: the default 0.5 is half
        // pressure.
        d.maximumPossibleForce = 1.0;
        return d;
    }
    void advance(double seconds) { touches->advance(seconds); }

    // Declared first, so it is constructed before the other members and destroyed after them.
    device_testing::TemporaryDefaults defaults;
    ui::testing::ApplicationScope app;
    bt::testing::BluetoothScope bluetooth{bt::CentralManagerStatePoweredOn};
    std::shared_ptr<PenHost> host = std::make_shared<PenHost>();
    std::shared_ptr<STYStylusManager> manager;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> canvas;
    std::shared_ptr<VoruzaDeviceSimulatedPenPlugin> plugin;
    std::unique_ptr<ui::testing::TouchDriver> touches;
};

// The states a recogniser sent its action with.
struct ActionLog {
    std::vector<int> states;
    ui::GestureRecognizer::Action action()
    {
        // The lambda holds a pointer to this log, so the log must stay at its address for as long
        // as the recogniser can fire.
        return [this](ui::GestureRecognizer& r) { states.push_back(int(r.state())); };
    }
};
