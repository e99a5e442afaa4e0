// The pen model over the simulated pen's memory, with the clipboard service and sign-in doubled.
#include "device/kit/core/testing/RecordingClipboardDataService.h"
#include "device/kit/core/testing/RecordingDeviceHub.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "device/pen/VoruzaDevicePenVendorPluginFactory.h"
#include "device/pen/testing/TemporaryDefaults.h"
#include "device/plugins/VoruzaDeviceSimulatedPenPlugin.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/Command.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Each test runs against a newly created manager, a plugin registered for that test and doubles
// for sign-in and the clipboard service. Some of this is process-wide state, so what SetUp
// installs TearDown takes out again.
class SimulatedPenModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bundle path, the sign-in double and the observer are in place before the manager is
        // created, so nothing the manager does from its creation on can miss them.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        VoruzaUXAuthManager::setSharedManager(auth);
        // Every owner-match notification adds one entry to matches, so tests can check how often
        // an answer was posted as well as what it was.
        ns::NotificationCenter::defaultCenter().addObserver(
            this, VoruzaDevicePenOwnerMatchCirraneUserStateDidChange, nullptr,
            [this](const ns::Notification& n) { matches.push_back(n.userInfo->objectForKey("Match").boolValue()); });
        // The factory entry has to be registered before installed() is asked for the plugin. If
        // that gives null, the fatal assertion keeps the test body from running with a null
        // plugin.
        VoruzaDeviceSimulatedPenPlugin::registerFactoryEntry();
        manager = VoruzaDevicePenManager::create();
        hub.setPenManager(manager);
        plugin = VoruzaDeviceSimulatedPenPlugin::installed();
        ASSERT_TRUE(plugin);
    }
    void TearDown() override
    {
        // The observer's lambda captures this, so it must go before the fixture is destroyed.
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        manager = nullptr;
        hub.setPenManager(nullptr);
        VoruzaUXAuthManager::setSharedManager(nullptr);
        VoruzaDevicePenVendorPluginFactory::unregisterEntry(VoruzaDeviceSimulatedPenPlugin::kFactoryEntry);
        ns::Bundle::setMainBundlePath("");
    }
    // Advancing by zero seconds leaves the test clock at the moment of connection, so a test that
    // later advances 0.4 seconds is 0.4 seconds after connecting.
    std::shared_ptr<VoruzaDevicePen> connect()
    {
        plugin->connect();
        app.advance(0);
        return manager->connectedPen();
    }
    static ns::Data block(std::vector<std::uint8_t> bytes) { return ns::Data(std::move(bytes)); }

    // Members are built in this order and destroyed in reverse, so the temporary defaults exist
    // before, and outlast, the other members here.
    device_testing::TemporaryDefaults defaults;
    ui::testing::ApplicationScope app;
    device_testing::RecordingDeviceHub hub;
    device_testing::RecordingClipboardDataService service;
    std::shared_ptr<voruza::testing::VoruzaAuthDouble> auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
    std::shared_ptr<VoruzaDevicePenManager> manager;
    std::shared_ptr<VoruzaDeviceSimulatedPenPlugin> plugin;
    std::vector<bool> matches;
};

// The preference is eight bytes, lowest first. Reading falls back to style 4 for a block that
// gives no accepted style, and writing style 2 must produce the same byte layout.
TEST_F(SimulatedPenModel, TheWritingStyleReadsThePensBlockAndAPersistedStyleIsWrittenLittleEndian)
{
    auto pen = connect();
    ASSERT_TRUE(pen);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        unsigned long style;
    };
    // Of these blocks only 16 comes back as itself. The five-byte block begins with 16 but is too
    // short, and the last one has a 1 in its top byte, so it is a very large number and not 16; a
    // reader that looked at the first byte alone would get both wrong.
    for (const Case& c : {Case{"3", {3, 0, 0, 0, 0, 0, 0, 0}, 4}, Case{"16", {16, 0, 0, 0, 0, 0, 0, 0}, 16},
                          Case{"0", {0, 0, 0, 0, 0, 0, 0, 0}, 4}, Case{"5 bytes", {16, 0, 0, 0, 0}, 4},
                          Case{"high byte", {16, 0, 0, 0, 0, 0, 0, 1}, 4}}) {
        ns::ErrorPtr ignored;
        ASSERT_TRUE(plugin->writePreferenceDataToPen(block(c.bytes), &ignored));
        EXPECT_EQ(pen->penWritingStyle(), c.style) << c.name;
    }

    // The flag is checked straight after the call with no clock advance, so success has to be
    // reported before setWritingStyle returns.
    bool succeeded = false;
    pen->setWritingStyle(
        2, true, [&] { succeeded = true; }, nullptr);
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(plugin->readPreferenceDataFromPen(nullptr), block({2, 0, 0, 0, 0, 0, 0, 0}));
}

// A factory-fresh pen has no preference block to write to, so the style goes into the user
// defaults, in a dictionary keyed by the pen's unique ID. A separate Python process reads the
// property list, which shows that the value reached the disk and not just this process's memory.
TEST_F(SimulatedPenModel, WithoutPreferenceDataTheStyleIsStoredUnderTheUniqueIDForAnIndependentReader)
{
    auto pen = connect();
    ASSERT_TRUE(pen->isFactoryFresh()) << "a fresh pen shows no preference block";
    std::string read;
    // The file is read inside the success callback, so the test also requires the style to be
    // saved before success is reported. If the callback never ran, read would stay empty and the
    // comparison below would fail.
    pen->setWritingStyle(
        2, true,
        [&] {
            read = ns::testing::run(
                ns::testing::python3() + " -c " +
                ns::testing::shellQuoted("import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb'));"
                                         "print(d['VoruzaDevicePenWritingStylePreference'][sys.argv[2]])") +
                " " + ns::testing::shellQuoted(defaults.path()) + " " +
                ns::testing::shellQuoted(*pen->getCrossManufacturerCrossModelUniqueID()));
        },
        nullptr);
    EXPECT_EQ(read, "2\n");
    EXPECT_EQ(pen->penWritingStyle(), 2u);
}

// The third argument is how long the light stays on, in seconds, and the second is the transition,
// which the later switch to black must reuse.
TEST_F(SimulatedPenModel, TheLightShowsAColourAndGoesOffWithTheSameTransition)
{
    auto pen = connect();
    using Light = VoruzaDeviceSimulatedPenPlugin::Light;
    // Copies the plugin's light history into plain pairs, which can be compared and printed as a
    // whole.
    auto shown = [&] {
        std::vector<std::pair<cg::Color, double>> out;
        for (const Light& l : plugin->lights())
            out.emplace_back(l.color, l.transition);
        return out;
    };
    const cg::Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, black{0, 0, 0, 1};
    pen->illuminatePenLEDWithColor(red, 0.25, 3);
    // 2.9 seconds is just short of the 3 asked for, so only red has been shown; the next 0.2
    // passes the mark and adds black with red's 0.25 transition.
    app.advance(2.9);
    EXPECT_EQ(shown().size(), 1u);
    app.advance(0.2);
    EXPECT_EQ(shown(), (std::vector<std::pair<cg::Color, double>>{{red, 0.25}, {black, 0.25}}));

    // Black, or no duration, starts no switch-off; a new colour cancels the pending one.
    pen->illuminatePenLEDWithColor(black, 0.5, 3);
    pen->illuminatePenLEDWithColor(green, 0.5, 0);
    pen->illuminatePenLEDWithColor(red, 0.1, 1);
    pen->illuminatePenLEDWithColor(green, 0.2, 5);
    // Two entries from before plus these four calls make six. Red's one second ran out during
    // these 4 seconds, so a seventh entry would mean its switch-off had survived. Another 1.1
    // seconds passes green's 5 and brings black with green's 0.2.
    app.advance(4);
    EXPECT_EQ(shown().size(), 6u) << "red's switch-off was cancelled";
    app.advance(1.1);
    EXPECT_EQ(shown().back(), (std::pair<cg::Color, double>{black, 0.2}));
}

// Follows one link through reading, matching, sign-out and a second sign-in. The service double
// holds each request open until the test calls succeed or fail, so the requests can be counted
// separately from the answers.
TEST_F(SimulatedPenModel, TheOwnerLinkIsReadHalfASecondOnAndMatchedOncePerSignIn)
{
    ns::ErrorPtr ignored;
    ASSERT_TRUE(plugin->writeOwnerLinkToPen("device-link-1", &ignored));
    auth->signIn();
    auto pen = connect();
    // At 0.4 seconds neither the link nor a request may exist; at 0.6 the half second has passed,
    // and both the link and a single match request are there.
    app.advance(0.4);
    EXPECT_FALSE(pen->cirraneOwnerLink());
    EXPECT_TRUE(service.calls().empty());
    app.advance(0.2);
    EXPECT_EQ(pen->cirraneOwnerLink(), std::optional<std::string>("device-link-1"));
    EXPECT_EQ(service.calls(), (std::vector<std::string>{"match"}));
    service.succeed(true);
    EXPECT_TRUE(pen->isPenOwnerMatchCirraneUser());

    // Answered: the stored answer, without a request.
    pen->executePenOwnerMatchWithQJUser();
    EXPECT_EQ(service.calls().size(), 1u);
    // The first true comes from the service's answer, the second from the explicit call, which
    // posts the stored answer again.
    EXPECT_EQ(matches, (std::vector<bool>{true, true}));

    // A sign-out says NO; the next sign-in asks again, and a failure says NO and logs.
    auth->signOut();
    auth->postLoggedOut();
    auth->signIn();
    auth->postLoggedIn();
    EXPECT_EQ(service.calls().size(), 2u);
    std::vector<std::string> lines;
    {
        // Capture is limited to this block, so the expected single line can only come from
        // handling the failure.
        ns::LogCapture capture([&](ns::LogLevel, std::string_view line) { lines.emplace_back(line); });
        service.fail(ns::Error::create("Clipboard", 7,
                                       ns::Dictionary::create({{ns::kLocalizedDescriptionKey, "no such device"}})));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"@@@ ERROR - no such device"}));
    // The third entry is the sign-out and the fourth is the failed request.
    EXPECT_EQ(matches, (std::vector<bool>{true, true, false, false}));
    EXPECT_FALSE(pen->isPenOwnerMatchCirraneUser());
}

// Matching has to wait for registration: the list holds only the register call until the service
// succeeds, and then match follows without the test asking for it.
TEST_F(SimulatedPenModel, RegisteringTheOwnerPassesTheModelNameForAnEmptyNameThenMatches)
{
    auth->signIn();
    auto pen = connect();
    bool done = false;
    pen->createPenOwnerLinkWithName(
        "", [&] { done = true; }, nullptr);
    EXPECT_EQ(service.calls(), (std::vector<std::string>{"register Pelloc Simulated Pen"}));
    service.succeed();
    EXPECT_TRUE(done);
    EXPECT_EQ(service.calls().back(), "match");

    // A given name is passed on unchanged, and both callbacks may be null.
    pen->createPenOwnerLinkWithName("Ada's pen", nullptr, nullptr);
    EXPECT_EQ(service.calls().back(), "register Ada's pen");
}

// Sets a link and the prompt flag first, so the checks after the reset prove a change and not just
// the initial state.
TEST_F(SimulatedPenModel, AResetEmptiesTheLinkAndClearsThePromptFlag)
{
    auto pen = connect();
    bool linked = false;
    pen->writeCirraneOwnerLink(
        "device-link-2", [&] { linked = true; }, nullptr);
    EXPECT_TRUE(linked);
    EXPECT_TRUE(pen->isPenCirraneAccountConfigured());
    pen->setResetLinkTessomPromptFlag();
    EXPECT_TRUE(pen->isResetLinkTessomPromptFlag());

    bool reset = false;
    // FAIL() returns from the function it is in, so it needs a callback that returns void, as this
    // one does.
    pen->resetToFactoryDefaultsWithCompletion([&] { reset = true; }, [](const ns::ErrorPtr&) { FAIL(); });
    EXPECT_TRUE(reset);
    EXPECT_FALSE(pen->isPenCirraneAccountConfigured());
    EXPECT_FALSE(pen->isResetLinkTessomPromptFlag());
    // The link reads back as an empty string, not as a missing value; the same goes for the flag
    // stored under the serial number below.
    EXPECT_EQ(plugin->readOwnerLinkFromPen(nullptr), std::optional<std::string>(""));
    device_testing::TemporaryDefaults::reopen();
    EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->stringForKey(std::string("PEN_LINK_FLAG_") +
                                                                     VoruzaDeviceSimulatedPenPlugin::kSerialNumber),
              std::optional<std::string>(""));
}

// Twenty-one saves leave twenty links with clip-21 on top, so an older one had to make room.
TEST_F(SimulatedPenModel, ThePenKeepsTwentyClipboardLinksNewestFirstAndTheWalkStopsAtTheFlag)
{
    auto pen = connect();
    for (int i = 1; i <= 21; ++i)
        pen->saveClippingURL("clip-" + std::to_string(i), nullptr, nullptr);
    EXPECT_EQ(pen->numCirraneClipboardLinks(), 20u);
    EXPECT_EQ(pen->topCirraneClipboardLink(), std::optional<std::string>("clip-21"));
    std::vector<std::string> seen;
    pen->enumerateCirraneClipboardLinks(
        [&](const std::string& link, unsigned long index, bool& stop) {
            seen.push_back(std::to_string(index) + " " + link);
            // Setting the flag ends the walk after the current link, so index 2 is still delivered
            // and three entries are seen.
            stop = index == 2;
        },
        nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"0 clip-21", "1 clip-20", "2 clip-19"}));
    std::string latest;
    pen->retrieveLatestClippingURLWithCompletion([&](const std::string& link) { latest = link; }, nullptr);
    EXPECT_EQ(latest, "clip-21");

    // With the plugin cleared there is no pen memory to write to, and the save must report that
    // through its failure callback.
    pen->clearConnectedPenPlugin();
    ns::ErrorPtr failure;
    pen->saveClippingURL("clip-22", nullptr, [&](const ns::ErrorPtr& e) { failure = e; });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), 1);
}

// One thread walks the links while this one keeps detaching and reattaching the plugin. A round
// may find the pen with or without its plugin, so no total can be expected; the test passes by
// finishing.
TEST_F(SimulatedPenModel, ABackgroundWalkWhileMainDisconnectsIsSafe)
{
    auto pen = connect();
    for (int i = 0; i < 5; ++i)
        pen->saveClippingURL("clip-" + std::to_string(i), nullptr, nullptr);
    // Both values are touched by the worker thread, so they are atomic; this thread polls done to
    // stop early once the walks are over.
    std::atomic<bool> done{false};
    std::atomic<unsigned long> walked{0};
    std::thread browser([&] {
        for (int round = 0; round < 200; ++round) {
            walked += pen->numCirraneClipboardLinks();
            // Errors are ignored because a walk that meets the detached plugin may fail.
            pen->enumerateCirraneClipboardLinks([&](const std::string&, unsigned long, bool&) { ++walked; },
                                                [](const ns::ErrorPtr&) {});
        }
        done = true;
    });
    for (int round = 0; !done && round < 200; ++round) {
        pen->clearConnectedPenPlugin();
        pen->setConnectedPenPlugin(plugin);
    }
    // The worker uses this function's locals by reference, and destroying a thread that is still
    // joinable ends the process, so it is joined before they go out of scope.
    browser.join();
    SUCCEED() << walked.load();
}

} // namespace
