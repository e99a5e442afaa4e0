/*
 * Drives the simulated pen end to end: synthetic touches and button input go in, and the tests
 * watch what the stylus manager, the stroke recogniser and the delegates make of them. The fixture
 * supplies the canvas, the touches, the clock and the plugin, and startStyli comes before any use
 * of the pen. One test rebuilds the pressure filter by hand and compares it with each reported
 * sample. The others cover button routing, brand support and touch classification, mostly by
 * recording events as strings and comparing the whole list, so an extra or misplaced event fails
 * too.
 */
#include "PenFixture.h"

#include "device/STYFingerStylus.h"
#include "device/STYUIStylusStrokeGestureRecognizer.h"
#include "device/STYVoruzaDeviceStylusManager.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenManager.h"

#include <algorithm>
#include <cmath>

namespace {
// Writes each callback down as text with its button number, such as "click 2" or "long 1", in
// order of arrival.
struct Clicks : STYStylusManagerButtonDelegate {
    std::vector<std::string> gestures;
    void stylusHardwareButtonClick(std::int64_t b) override { gestures.push_back("click " + std::to_string(b)); }
    void stylusHardwareButtonDoubleClick(std::int64_t b) override { gestures.push_back("double " + std::to_string(b)); }
    void stylusHardwareButtonLongPress(std::int64_t b) override { gestures.push_back("long " + std::to_string(b)); }
};
} // namespace

using SimulatedPen = PenFixture;

// A touch with force is what connects the pen here; the test never asks the plugin to connect. The
// rest of the drag then checks the filtered pressure sample by sample.
TEST_F(SimulatedPen, AForcefulDragConnectsThePenAndDrawsWithItsPressure)
{
    startStyli(false);
    // Starts with the current state, so the 0 in the expected list is the value before the touch
    // and 2, 3, 4 are the changes it causes.
    std::vector<int> states{manager->pressureStylusState()};
    manager->addObserver(&states, "pressureStylusState",
                         [&](const std::string&, ns::Object&) { states.push_back(manager->pressureStylusState()); });
    std::vector<std::string> models;
    // Observing through the class object with a path that begins at instance follows whichever
    // stylus is active, so switching from the finger to the pen is reported as a change of model
    // name.
    auto cls = ns::ClassObject::named("STYStylusManager");
    cls->addObserver(&models, "instance.activeStylus.modelName", [&](const std::string&, ns::Object&) {
        models.push_back(manager->activeStylus()->modelName().value_or("nil"));
    });

    // The drawing screen's use: began starts a stroke, every report asks for the filtered pressure.
    struct Sample {
        double time, pressure;
    };
    std::vector<Sample> samples;
    // Declared before it is assigned because the callback captures the variable by reference and
    // uses the recogniser that create returns.
    std::shared_ptr<STYUIStylusStrokeGestureRecognizer> stroke;
    stroke = STYUIStylusStrokeGestureRecognizer::create(&samples, "draw", [&](ui::GestureRecognizer&) {
        auto state = stroke->state();
        if (state != ui::GestureRecognizerState::Began && state != ui::GestureRecognizerState::Changed)
            return;
        double t = stroke->currentTouchTimestamp();
        samples.push_back({t, stroke->getFilteredPressure(stroke->locationInView(canvas.get()), t,
                                                          state == ui::GestureRecognizerState::Began, true)});
    });
    stroke->setCancelsTouchesInView(false);
    canvas->addGestureRecognizer(stroke);

    const double maximum = 6.0;
    // Force is given in absolute units, so a raw pressure of 0.2 with a maximum of 6 is a force of
    // 1.2.
    auto details = penAt({50, 50}, 0.2 * maximum);
    details.maximumPossibleForce = maximum;
    int pen = touches->downWith(details);
    EXPECT_EQ(states, (std::vector<int>{0, 2, 3, 4}));
    ASSERT_TRUE(plugin->isConnected());
    auto stylus = std::dynamic_pointer_cast<STYVoruzaDeviceStylus>(manager->activeStylus());
    ASSERT_TRUE(stylus);
    EXPECT_EQ(models.back(), VoruzaDeviceSimulatedPenPlugin::kModelName);
    EXPECT_EQ(stylus->modelID(), VoruzaDeviceSimulatedPenPlugin::kModelID);
    EXPECT_EQ(stylus->writingPreference(), STYStylusWritingPreferenceRight);
    EXPECT_TRUE(stylus->isPressureStylus());

    std::vector<double> raws, times;
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        // The remainder runs 1, 2, 0, which makes the steps 10, 12 and 8 milliseconds.
        advance(0.008 + 0.002 * (i % 3)); // uneven spacing exercises the filter's time step
        // Raw pressure rises by 0.05 per move, from 0.25 on the first to 0.8 on the twelfth.
        double raw = 0.2 + 0.6 * i / steps;
        touches->move(pen, {50 + 8.0 * i, 50 + 3.0 * i}, raw * maximum);
        raws.push_back(raw);
        times.push_back(touches->touch(pen)->timestamp());
    }
    EXPECT_TRUE(stylus->isApplyingPressure());
    touches->up(pen);
    EXPECT_FALSE(stylus->isApplyingPressure()); // the lifted tip reported 0
    EXPECT_EQ(stylus->rawPressure(), 0);

    // The stroke starts on the first move past 10 points (the second move here). Each report normalises
    // the raw pressure of the call before it (the first call after the idle level takes its own), and
    // smooths it over 20 ms steps with RC 0.4.
    ASSERT_EQ(samples.size(), raws.size() - 1);
    double previousRaw = 0, filtered = 0, previousTime = 0;
    for (std::size_t k = 0; k < samples.size(); ++k) {
        // Sample 0 belongs to the second move, hence the offset. The first move covers about 8.5
        // points, under the 10 needed, and the second reaches about 17.
        std::size_t i = k + 1;
        double raw = raws[i];
        // Without this the first sample would be normalised from 0. It uses its own 0.3 instead,
        // and the next sample, whose raw value is 0.35, uses 0.3 again.
        if (k == 0)
            previousRaw = raw;
        // Pressure up to 0.25 counts as none, and the rest is stretched over 0 to 1: 0.3 gives
        // about 0.067.
        double normalised = std::min(std::max(previousRaw - 0.25, 0.0) / 0.75, 1.0);
        previousRaw = raw;
        double value = normalised * 0.999 + 0.001;
        // Time is counted in units of 20 ms and capped at one. The second sample comes 8 ms after
        // the first, so step is 0.4 and its weight is 0.4 / (0.4 + 0.4), or one half. The first
        // sample ignores step and takes its value directly.
        double step = std::min((times[i] - previousTime) * 1000 / 20, 1.0);
        filtered = k == 0 ? value : filtered + step / (0.4 + step) * (value - filtered);
        previousTime = times[i];
        EXPECT_NEAR(samples[k].pressure, filtered, 1e-9) << k;
        EXPECT_DOUBLE_EQ(samples[k].time, times[i]);
    }
    EXPECT_GT(samples.back().pressure, samples.front().pressure);
    // The callback writes to the local models, so it is removed before that goes out of scope.
    cls->removeObserver(&models);
}

// Follows button input by two routes, the plugin's own calls and the desktop feed. The gesture
// list is never cleared, so each check also proves that the steps since the last one added nothing
// else.
TEST_F(SimulatedPen, ButtonsReachTheButtonDelegateWhileThePenIsActive)
{
    auto clicks = std::make_shared<Clicks>();
    manager->setButtonDelegate(clicks);
    startStyli(false);

    // Not connected yet: the pen has no buttons to press.
    VoruzaDeviceSimulatedPenFeed feed(plugin);
    feed.input(VoruzaDeviceSimulatedPenFeed::Input::MouseButton3, true);
    feed.input(VoruzaDeviceSimulatedPenFeed::Input::MouseButton3, false);
    EXPECT_TRUE(clicks->gestures.empty());

    ASSERT_TRUE(connectPen());
    plugin->pressButton(2);
    // Has to be asked between press and release, while the button is still down.
    EXPECT_TRUE(VoruzaDevice::sharedInstance()->penManager()->connectedPen()->isButtonDown(2));
    plugin->releaseButton(2);
    EXPECT_EQ(clicks->gestures, std::vector<std::string>{"click 2"});

    // The desktop feed: the right button and our second key are button 2, the middle one and the first
    // key button 1.
    feed.input(VoruzaDeviceSimulatedPenFeed::Input::MouseButton3, true);
    feed.input(VoruzaDeviceSimulatedPenFeed::Input::MouseButton3, false);
    feed.input(VoruzaDeviceSimulatedPenFeed::Input::PenButton2Key, true);
    feed.input(VoruzaDeviceSimulatedPenFeed::Input::PenButton2Key, false);
    // Button 1 is the kit's own (the pen menu) until the kit hands it to the delegates.
    feed.input(VoruzaDeviceSimulatedPenFeed::Input::MouseButton2, true);
    feed.input(VoruzaDeviceSimulatedPenFeed::Input::MouseButton2, false);
    // Gives a late click from button 1 time to show up; the list still holds only the three clicks
    // of button 2.
    advance(1);
    EXPECT_EQ(clicks->gestures, (std::vector<std::string>{"click 2", "click 2", "click 2"}));
    VoruzaDevice::sharedInstance()->penManager()->setAutomaticSDKButtonOneHandling(false);
    feed.input(VoruzaDeviceSimulatedPenFeed::Input::MouseButton2, true);
    feed.input(VoruzaDeviceSimulatedPenFeed::Input::MouseButton2, false);
    feed.input(VoruzaDeviceSimulatedPenFeed::Input::PenButton1Key, true);
    // Holding for 4 seconds makes a long press, and the release after it must not add a click.
    advance(4);
    feed.input(VoruzaDeviceSimulatedPenFeed::Input::PenButton1Key, false);
    EXPECT_EQ(clicks->gestures, (std::vector<std::string>{"click 2", "click 2", "click 2", "click 1", "long 1"}));

    // With the finger active again the pen's buttons make nothing.
    manager->setActiveStylus(manager->fingerStylus());
    feed.input(VoruzaDeviceSimulatedPenFeed::Input::MouseButton3, true);
    feed.input(VoruzaDeviceSimulatedPenFeed::Input::MouseButton3, false);
    EXPECT_EQ(clicks->gestures.size(), 5u);
}

// Support is asked for twice, first with the model name the fixture set up and then with the
// machine's own.
TEST_F(SimulatedPen, TheDesktopModelSupportsTheMakersBrand)
{
    EXPECT_TRUE(STYVoruzaDeviceStylusManager::isSupported());
    startStyli(false);
    EXPECT_TRUE(manager->isBrandSupportedAndAllowed(STYStylusBrandVoruzaDevice));
    EXPECT_TRUE(manager->stylusManagerForBrand(STYStylusBrandVoruzaDevice));

    // Headless runs keep the machine's own name, which the rule refuses on a PC.
    ns::Device::reset();
    // Checked only on a PC identifier, since the test cannot know what other machines would
    // answer.
    if (ns::Device::modelIdentifier() == "x86_64" || ns::Device::modelIdentifier() == "i386") {
        EXPECT_FALSE(STYVoruzaDeviceStylusManager::isSupported());
    }
}

// One finger and one pen are down together, so types and pressures must be kept per touch. The
// listener joins after the connection, and its list starts with the pen's first pressure.
TEST_F(SimulatedPen, ClassifiesTouchesAndReportsTheirChanges)
{
    startStyli(true);
    ASSERT_TRUE(connectPen());
    struct Listener : VoruzaDevicePenManagerDelegate {
        std::vector<std::string> events;
        void penTouchTypeChangedForTouch(const ui::Touch*, unsigned long from, unsigned long to) override
        {
            events.push_back(std::to_string(from) + "->" + std::to_string(to));
        }
        // Cuts the six decimals of to_string to two, so 0.25 is recorded as "p 0.25".
        void penPressureChanged(double p) override { events.push_back("p " + std::to_string(p).substr(0, 4)); }
    };
    auto listener = std::make_shared<Listener>();
    VoruzaDevice::sharedInstance()->penManager()->registerPenManagerDelegate(listener);
    EXPECT_TRUE(plugin->palmRejection());

    int finger = touches->down({10, 10});
    int pen = touches->downWith(penAt({100, 100}, 0.25));
    unsigned long type = 0;
    ASSERT_TRUE(plugin->touchTypeForTouch(*touches->touch(finger), type));
    EXPECT_EQ(type, 2u);
    ASSERT_TRUE(plugin->touchTypeForTouch(*touches->touch(pen), type));
    EXPECT_EQ(type, 4u);
    double pressure = -1;
    // A finger has no pressure to report, which is told by the return value and not by a pressure
    // of zero.
    EXPECT_FALSE(plugin->pressureForTouch(*touches->touch(finger), pressure));
    plugin->setPressureForTouch(*touches->touch(pen), 0.6);
    touches->move(pen, {110, 100});
    // The finger is type 2, so the first call reports 2->3; the second changes nothing and must
    // stay silent.
    plugin->classifyTouch(*touches->touch(finger), 3);
    plugin->classifyTouch(*touches->touch(finger), 3);
    touches->up({finger, pen});
    EXPECT_EQ(listener->events, (std::vector<std::string>{"p 0.25", "p 0.60", "2->3", "p 0.00"}));
    EXPECT_FALSE(plugin->touchTypeForTouch(*touches->touch(pen), type)); // gone with its touch

    // Once the disconnect has been worked through, the finger stylus is active again and the
    // connection status is back to 0.
    plugin->disconnect();
    idle();
    EXPECT_EQ(manager->activeStylus(), manager->fingerStylus());
    EXPECT_EQ(VoruzaDevice::sharedInstance()->penManager()->connectionStatus(), 0);
}
