#pragma once

#include "ScriptedPen.h"

#include "device/STYStylus.h"
#include "device/STYStylusBrandManager.h"
#include "device/STYStylusManager.h"
#include "device/STYStylusManagerDelegate.h"
#include "platform/bluetooth/testing/BluetoothScope.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/SharedInstance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

struct Host : STYStylusManagerDelegate {
    bool allowPens = true;
    bool allowStylusBrand(std::int32_t brand) override { return brand == 0 || (brand == 1 && allowPens); }
};

// A stylus of a scripted brand: identity, signal and pairing as the test sets them; start moves 3 to 4.
struct TestStylus : STYStylus {
    bool pairing = false;
    TestStylus(std::string uuid, long rssi, bool pairs)
    {
        setBrand(1);
        setUUID(std::move(uuid));
        setRSSI(rssi);
        pairing = pairs;
        setSupportsPalmRejection(true);
    }
    bool isConnectedOrPairing() const override { return pairing; }
    void start() override
    {
        if (stylusState() == 3)
            changeStylusState(4);
    }
};

// A brand manager that offers the test's styli and logs what the stylus manager asks of it; a
// connection stays in state 2 until the test moves it.
struct TestBrand : STYStylusBrandManager {
    std::vector<std::shared_ptr<STYStylus>> styli;
    std::vector<std::string> log;
    std::weak_ptr<STYStylusBrandManagerDelegate> delegate_;

    std::int32_t brand() const override { return 1; }
    long availableStyliCount() const override { return long(styli.size()); }
    std::shared_ptr<STYStylus> availableStylusAtIndex(long i) const override
    {
        return i >= 0 && i < long(styli.size()) ? styli[std::size_t(i)] : nullptr;
    }
    void startScanningForAvailableStyli() override { log.push_back("scan"); }
    void stopScanningForAvailableStyli() override { log.push_back("stop scan"); }
    void startConnectingToAvailableStylus(const std::shared_ptr<STYStylus>& s,
                                          const std::shared_ptr<STYStylusDelegate>& d) override
    {
        log.push_back("connect " + s->UUID().value_or("?"));
        s->setDelegate(d);
        s->changeStylusState(2);
    }
    void disconnectBrandStylus(const std::shared_ptr<STYStylus>& s) override
    {
        log.push_back("disconnect " + s->UUID().value_or("?"));
        s->changeStylusState(0);
    }
    std::shared_ptr<STYStylusBrandManagerDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<STYStylusBrandManagerDelegate> d) override { delegate_ = std::move(d); }
    void enableStylusSupport() override { log.push_back("enable"); }
    void registerView() override { log.push_back("register"); }
    void unregisterView() override { log.push_back("unregister"); }
    void disableStylusSupport() override { log.push_back("disable"); }
};

class StylusFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Device::setModelIdentifier("iPad6,7");
        ns::testing::SharedInstance<VoruzaDevice>::drop();
        STYStylusManager::setInstance(nullptr);
        manager = STYStylusManager::instance();
    }
    void TearDown() override
    {
        manager = nullptr;
        STYStylusManager::setInstance(nullptr);
        ns::testing::SharedInstance<VoruzaDevice>::drop();
        ns::Device::reset();
    }

    // One turn of the main loop, without moving the clock.
    static void turn() { ns::RunLoop::main().runMode(ns::RunLoopMode::Default, ns::Clock::current()->now()); }
    static void idle() { ns::RunLoop::main().runUntilIdle(); }
    static void runFor(double seconds)
    {
        ns::RunLoop::main().runFor(
            std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(seconds)));
    }

    // The scripted brand as the manager's brand 1, auto-connect on, initiated.
    std::shared_ptr<TestBrand> startWithBrand(std::vector<std::shared_ptr<STYStylus>> styli)
    {
        auto brand = std::make_shared<TestBrand>();
        brand->styli = std::move(styli);
        brand->setDelegate(manager);
        manager->setStylusManager(brand, 1);
        manager->setShouldConnectToFirstAvailableStylus(true);
        idle();
        manager->initiateWithDelegate(host);
        return brand;
    }

    ns::testing::ManualClockScope clock;
    bt::testing::BluetoothScope bluetooth{bt::CentralManagerStatePoweredOn};
    std::shared_ptr<Host> host = std::make_shared<Host>();
    std::shared_ptr<STYStylusManager> manager;
};
