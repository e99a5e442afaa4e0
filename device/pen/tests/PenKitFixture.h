/*
 * Runs the pen manager against scripted plug-ins and turns what comes out of it into short strings
 * that tests compare. A test calls addPlugin() for each pen, then startManager(), then reports
 * through the plug-ins and lets the loop or the clock run with idle() or advance(). Delegate calls
 * end up in delegate->events and connection changes in statuses, each in order of arrival. The
 * order of the members matters, because it sets what exists while the others are built and
 * destroyed.
 */
#pragma once

#include "device/kit/core/testing/RecordingDeviceHub.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "device/pen/VoruzaDevicePenManagerDelegate.h"
#include "device/pen/testing/ScriptedPenPlugin.h"
#include "device/pen/testing/TemporaryDefaults.h"
#include "device/ruler/testing/RecordingStraven.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// What the pen manager tells its delegates, in order.
struct RecordingPenDelegate : VoruzaDevicePenManagerDelegate {
    // One list for all kinds of event, so a test can check the order between them, such as a
    // button's "up" before its "single".
    std::vector<std::string> events;
    void penManagerDidConnectPen() override { events.push_back("connect"); }
    void penManagerDidExchangePens() override { events.push_back("exchange"); }
    void penManagerDidDisconnectPen() override { events.push_back("disconnect"); }
    void penDidChangeBatteryLevel(unsigned long level) override
    {
        events.push_back("battery " + std::to_string(level));
    }
    void penPressureChanged(double pressure) override { events.push_back("pressure " + std::to_string(pressure)); }
    void penTouchTypeChangedForTouch(const ui::Touch*, unsigned long from, unsigned long to) override
    {
        events.push_back("touch type " + std::to_string(from) + " " + std::to_string(to));
    }
    void penButtonDown(long b, double t) override { events.push_back("down " + std::to_string(b) + " " + at(t)); }
    void penButtonUp(long b, double t) override { events.push_back("up " + std::to_string(b) + " " + at(t)); }
    void penButtonSingleClick(long b, double t) override
    {
        events.push_back("single " + std::to_string(b) + " " + at(t));
    }
    void penButtonLongClick(long b, double t) override { events.push_back("long " + std::to_string(b) + " " + at(t)); }
    void penButtonDoubleClick(long b, double t) override
    {
        events.push_back("double " + std::to_string(b) + " " + at(t));
    }
    void penButtonTripleClick(long b, double t) override
    {
        events.push_back("triple " + std::to_string(b) + " " + at(t));
    }
    void penButtonQuadClick(long b, double t) override { events.push_back("quad " + std::to_string(b) + " " + at(t)); }
    // Two fixed decimals keep small floating-point differences out of the compared text: button 1
    // down at 0.256 is recorded as "down 1 0.26".
    static std::string at(double t)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", t);
        return text;
    }
};

// The pen kit under test: temporary defaults, the manual clock, a recording hub with the ruler recorder,
// factory entries for the scripted plug-ins a test adds, and the manager made from them.
class PenKitFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        hub.setStraven(straven);
        // Registered before any manager exists, so that status changes made during start-up can be
        // recorded too. The fixture's address serves as the observer, and TearDown removes it by
        // the same address.
        ns::NotificationCenter::defaultCenter().addObserver(
            this, VoruzaDevicePenDidChangeConnectionStatus, nullptr, [this](const ns::Notification& n) {
                // A change from status 1 to status 2 is recorded as "1 -> 2".
                statuses.push_back(std::to_string(n.userInfo->objectForKey("previousStatus").integerValue()) + " -> " +
                                   std::to_string(n.userInfo->objectForKey("newStatus").integerValue()));
            });
    }
    void TearDown() override
    {
        // Removed first: the block captures this, and a status posted while the manager goes away
        // should not be added to statuses.
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        // Both references are dropped here, while the hub, the clock, the entries and the
        // temporary defaults still exist, rather than left to member destruction.
        manager = nullptr;
        hub.setPenManager(nullptr);
        ns::Bundle::setMainBundlePath("");
    }

    // A scripted plug-in behind "createPenPlugin_<tag>"; entries are made in tag order.
    std::shared_ptr<device_testing::ScriptedPenPlugin> addPlugin(const std::string& tag)
    {
        auto plugin = device_testing::ScriptedPenPlugin::create();
        // Differs by tag, so a test with several pens can tell them apart: tag "a" gives
        // "serial-a".
        plugin->serial = "serial-" + tag;
        entries.push_back(std::make_unique<device_testing::ScopedPenPluginEntry>("createPenPlugin_" + tag, plugin));
        return plugin;
    }
    // The same name that pluginNameForEntry() makes from the entry of this tag, so the two
    // prefixes have to stay in step with the factory's.
    static std::string nameOf(const std::string& tag) { return "VoruzaDevicePenVendorPlugin_" + tag; }
    void startManager()
    {
        // Call addPlugin() first, as the manager is made from the entries registered by then. The
        // delegate is registered only after creation, so events does not hold what the manager
        // told its delegates while it was being created.
        manager = VoruzaDevicePenManager::create();
        hub.setPenManager(manager);
        manager->registerPenManagerDelegate(delegate);
    }
    void advance(double seconds) { app.advance(seconds); }
    static void idle() { ns::RunLoop::main().runUntilIdle(); }
    static std::shared_ptr<ns::UserDefaults> userDefaults() { return ns::UserDefaults::standardUserDefaults(); }
    // Gives seconds from the fixture's construction, for example for the time of a light step:
    // with start at 10 s, a step at 10.25 s gives 0.25.
    double sinceStart(ns::Clock::TimePoint at) const { return std::chrono::duration<double>(at - start).count(); }

    // Comes first, so the temporary folder is in place before the other members are built and is
    // removed after they are destroyed.
    device_testing::TemporaryDefaults defaults;
    ui::testing::ApplicationScope app;
    // Must follow app, so that the time is read from the clock the application scope provides, the
    // one advance() moves.
    ns::Clock::TimePoint start = ns::Clock::current()->now();
    device_testing::RecordingDeviceHub hub;
    std::shared_ptr<device_testing::RecordingStraven> straven = std::make_shared<device_testing::RecordingStraven>();
    // Held by pointer because an entry can be neither copied nor moved, which a growing vector
    // would need. The entries stay registered until the fixture is destroyed.
    std::vector<std::unique_ptr<device_testing::ScopedPenPluginEntry>> entries;
    std::shared_ptr<RecordingPenDelegate> delegate = std::make_shared<RecordingPenDelegate>();
    std::vector<std::string> statuses;
    std::shared_ptr<VoruzaDevicePenManager> manager;
};
