#include "device/STYStylus.h"
#include "device/STYStylusDelegate.h"
#include "device/STYStylusStateVendorHUD.h"
#include "device/ui/VoruzaDeviceConnectionHUD.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {
struct RadioStylus : STYStylus {
    void setSignal(std::optional<long> rssi) { setRSSI(rssi); }
};

struct RecordingDelegate : STYStylusDelegate {
    std::vector<std::string> calls;
    void stylusStateChanged(std::int32_t s) override { calls.push_back("state " + std::to_string(s)); }
    void stylusButton(std::int64_t b, bool p) override
    {
        calls.push_back("button " + std::to_string(b) + (p ? " down" : " up"));
    }
    void stylusTipPressed(bool p) override { calls.push_back(p ? "tip down" : "tip up"); }
};

struct Texts : STYStylusStateVendorHUDDelegate {
    std::string connected, disconnected;
    Texts(std::string c, std::string d) : connected(std::move(c)), disconnected(std::move(d)) {}
    std::string stylusStateVendorHUDConnectedString() override { return connected; }
    std::string stylusStateVendorHUDDisonnectedString() override { return disconnected; }
};
} // namespace

TEST(STYStylusTest, InRangeUnlessTheSignalIsWeakerThanMinus65)
{
    struct Case {
        std::optional<long> rssi;
        bool inRange;
    } cases[] = {{std::nullopt, true}, {0, true}, {-65, true}, {-66, false}, {-90, false}, {-20, true}};
    auto stylus = std::make_shared<RadioStylus>();
    for (const auto& c : cases) {
        stylus->setSignal(c.rssi);
        EXPECT_EQ(stylus->isInRange(), c.inRange) << c.rssi.value_or(999);
    }
}

TEST(STYStylusTest, ChangeOperationsNotifyEvenWhenEqualAndThenTellTheDelegate)
{
    auto stylus = STYStylus::create();
    auto delegate = std::make_shared<RecordingDelegate>();
    stylus->setDelegate(delegate);
    std::vector<std::string> notices;
    for (const char* key : {"isApplyingPressure", "isButton1Pressed", "isButton2Pressed", "stylusState"})
        stylus->addObserver(&notices, key,
                            [&](const std::string& k, ns::Object&) { delegate->calls.push_back("notice " + k); });

    stylus->changeIsApplyingPressure(false); // the value it already has
    stylus->changeStylusButton(3, true);     // anything but 1 is the second button
    stylus->changeStylusButton(1, true);
    stylus->changeStylusState(2);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{
                                   "notice isApplyingPressure", "tip up", "notice isButton2Pressed", "button 3 down",
                                   "notice isButton1Pressed", "button 1 down", "notice stylusState", "state 2"}));
    EXPECT_TRUE(stylus->isButton2Pressed());
    EXPECT_TRUE(stylus->isButton1Pressed());
    EXPECT_EQ(stylus->stylusState(), 2);
}

TEST(STYStylusTest, PlainSettersNotifyOnEverySet)
{
    auto stylus = STYStylus::create();
    int notices = 0;
    stylus->addObserver(&notices, "rawPressure", [&](const std::string&, ns::Object&) { ++notices; });
    stylus->setRawPressure(0);
    stylus->setRawPressure(0);
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(stylus->batteryLevel(), -1);
    EXPECT_DOUBLE_EQ(stylus->lowPassFilterLevel(), 0.4);
    EXPECT_DOUBLE_EQ(stylus->getFilteredPressure({1, 2}, 5.0, true, true), 1.0);
}

TEST(STYStylusTest, TheConnectionDisplayTakesTheFirstDelegatesTextsOnce)
{
    ui::testing::ApplicationScope app;
    ui::AppearanceRecorder::shared().reset();
    ns::testing::SharedInstance<STYStylusStateVendorHUD>::drop();
    // A panel made first records the defaults; the texts recorded after it win when it enters a window.
    auto display = VoruzaDeviceConnectionHUD::create();
    auto first = std::make_shared<Texts>("Connected", "Disconnected");
    auto hud = STYStylusStateVendorHUD::createWithDelegate(first);
    auto again = STYStylusStateVendorHUD::createWithDelegate(std::make_shared<Texts>("On", "Off"));
    EXPECT_EQ(hud, again);
    EXPECT_EQ(hud->delegate(), first);
    auto window = ui::Window::create({0, 0, 200, 200});
    window->addSubview(display);
    EXPECT_EQ(display->connectedLabel(), "Connected");
    EXPECT_EQ(display->disconnectedLabel(), "Disconnected");
    ns::testing::SharedInstance<STYStylusStateVendorHUD>::drop();
    ui::AppearanceRecorder::shared().reset();
}
