/*
 * Exercises the stylus manager as a whole: choosing and connecting a stylus, timing out, backing
 * off before another try, following Bluetooth power, and saving its settings. Most tests hand it a
 * fake brand with a list of fake styli, announce a change for brand 1, and then run the clock or
 * change a stylus's state by hand. In the state numbers used here 0 is disconnected, 2 connecting,
 * 3 connected and 4 started. Press counts per UUID tie the tests together, since they decide which
 * stylus wins and how long a new one waits.
 */
#include "StylusFixture.h"

#include "device/STYFingerStylus.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/testing/Command.h"
#include "platform/ui/kernel/View.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

using Manager = StylusFixture;

namespace {
// The defaults describe a stylus that is in range and pairing. A pairing stylus never waits, so
// tests that aren't about delays get their connection attempt at once.
std::shared_ptr<TestStylus> stylus(const char* uuid, long rssi = -40, bool pairing = true)
{
    return std::make_shared<TestStylus>(uuid, rssi, pairing);
}
} // namespace

TEST_F(Manager, AConnectionStillConnectingAfterSevenSecondsIsGivenUp)
{
    auto a = stylus("A");
    auto brand = startWithBrand({a});
    manager->availableStyliChangedForBrand(1);
    EXPECT_EQ(a->stylusState(), 2);
    EXPECT_EQ(manager->currentPressureStylus(), a);
    runFor(6.9);
    EXPECT_EQ(manager->pressureStylusState(), 2);
    // Brings the total to 7.0 s; the check at 6.9 s shows that the attempt isn't dropped early.
    // Giving up also counts as a cancel, which lengthens later waits, and makes the finger active
    // again.
    runFor(0.1);
    EXPECT_EQ(a->stylusState(), 0);
    EXPECT_EQ(a->connectionCancelCount(), 1);
    EXPECT_EQ(manager->pressureStylusState(), 0);
    EXPECT_EQ(manager->currentPressureStylus(), nullptr);
    EXPECT_EQ(manager->activeStylus(), manager->fingerStylus());
}

TEST_F(Manager, AStartedStylusIsActiveUntilItGoesAndPaysFivePressesForLeaving)
{
    auto a = stylus("A");
    auto brand = startWithBrand({a});
    // Loaded before the stylus is announced. Starting at 12 leaves room to see both changes: one
    // press makes 13, and the disconnection takes 5 off to make 8.
    manager->fromDictionary(ns::Dictionary::create({{"stylusPressCountData", ns::Dictionary::create({{"A", 12}})}}));
    manager->availableStyliChangedForBrand(1);
    a->changeStylusState(3); // the brand completes the connection; the manager starts it
    EXPECT_EQ(a->stylusState(), 4);
    EXPECT_EQ(manager->activeStylus(), a);
    // Longer than the 7 s limit, which must no longer apply once the stylus has started.
    runFor(10); // the time-out was cancelled
    EXPECT_EQ(manager->activeStylus(), a);

    a->changeIsApplyingPressure(true); // a tip press counts
    EXPECT_EQ(manager->getPressCountForUUID("A"), 13);
    a->changeStylusState(0);
    EXPECT_EQ(manager->activeStylus(), manager->fingerStylus());
    EXPECT_EQ(manager->getPressCountForUUID("A"), 8);

    // Suspended, a disconnection costs nothing.
    manager->availableStyliChangedForBrand(1);
    a->changeStylusState(3);
    // Suspending comes before the disconnection; in the other order the count would fall from 8 to
    // 3.
    manager->suspend();
    a->changeStylusState(0);
    EXPECT_EQ(manager->getPressCountForUUID("A"), 8);
}

TEST_F(Manager, BackOffDelays)
{
    // Counts on both sides of 30, the point from which a stylus is preferred and doesn't wait. A
    // count of 29 waits 0.1 s against 3 s for an unknown stylus, which fits 3 s less 0.1 s for
    // each press.
    manager->fromDictionary(ns::Dictionary::create(
        {{"stylusPressCountData", ns::Dictionary::create({{"c29", 29}, {"c30", 30}, {"c45", 45}})}}));
    struct Case {
        const char* uuid;
        long rssi;
        bool pairing;
        // 0 marks a stylus that hasn't been checked before, and any other value one that has. That
        // choice decides between the 3 s wait for a newcomer and the wait that grows with the
        // cancels.
        double recheck; // before the check
        long cancels;
        bool distant;
        double expected; // after a check at 100
    } cases[] = {
        {"new", -40, false, 0, 0, false, 103.0}, // never seen: 3 s
        {"c29", -40, false, 0, 0, false, 100.1}, // nearly preferred
        {"c30", -40, false, 0, 0, false, 100.0}, // preferred: no wait
        {"c45", -40, false, 0, 0, false, 100.0},
        {"new", -40, false, 50, 1, false, 105.0}, // seen before: 5 s per cancel
        {"new", -40, false, 50, 4, false, 120.0},
        {"new", -40, false, 50, 5, false, 120.0},  // at most 20
        {"new", -80, false, 50, 0, false, 102.0},  // out of range: 2 s
        {"new", -80, false, 50, 0, true, 100.0},   // unless distant styli are welcome
        {"new", -80, true, 0, 3, false, 100.0},    // pairing never waits
        {"new", -40, false, 140, 2, false, 140.0}, // a later recheck stands
    };
    for (const auto& c : cases) {
        auto s = stylus(c.uuid, c.rssi, c.pairing);
        s->setRecheckTimestamp(c.recheck);
        s->setConnectionCancelCount(c.cancels);
        manager->setConnectToDistantStyli(c.distant);
        // The current time is 100, so the wait is the result less 100. Four cancels give 4 * 5 =
        // 20 and so 120; five would give 25 but are held to 20. In the last case two cancels would
        // give 110, which is earlier than the 140 already set, so 140 stays.
        manager->determineRecheckTimestamp(s, 100);
        EXPECT_NEAR(s->recheckTimestamp(), c.expected, 1e-9) << c.uuid << " cancels " << c.cancels;
    }
}

TEST_F(Manager, TheMostPressedStylusInRangeWins)
{
    struct Case {
        std::vector<std::pair<const char*, long>> styli; // uuid, rssi
        std::map<std::string, int> counts;
        std::string chosen;
    } cases[] = {
        {{{"A", -40}, {"B", -40}}, {{"A", 5}, {"B", 5}}, "A"},
        {{{"A", -40}, {"B", -40}}, {{"A", 5}, {"B", 6}}, "B"},
        {{{"A", -40}, {"B", -80}}, {{"A", 0}, {"B", 60}}, "A"}, // out of range never replaces
        {{{"A", -80}, {"B", -40}}, {{"A", 60}, {"B", 0}}, "B"}, // in range beats out of range
    };
    for (const auto& c : cases) {
        // Counts and the current stylus live in the manager, so each case gets a new one. The
        // fixture's pointer has to follow, because the calls below go through it.
        STYStylusManager::setInstance(nullptr);
        manager = STYStylusManager::instance();
        std::vector<std::shared_ptr<STYStylus>> styli;
        for (auto [uuid, rssi] : c.styli)
            styli.push_back(stylus(uuid, rssi));
        auto counts = ns::Dictionary::create();
        for (auto& [uuid, n] : c.counts)
            counts->setObject(n, uuid);
        manager->fromDictionary(ns::Dictionary::create({{"stylusPressCountData", counts}}));
        auto brand = startWithBrand(styli);
        manager->availableStyliChangedForBrand(1);
        ASSERT_TRUE(manager->currentPressureStylus());
        // Range is weighed before presses: with 60 presses at -80, B still loses to A with none at
        // -40.
        EXPECT_EQ(manager->currentPressureStylus()->UUID(), c.chosen);
    }
}

TEST_F(Manager, ANewStylusIsTriedAfterThreeSeconds)
{
    // Not pairing and with no presses, so the full 3 s wait applies.
    auto a = stylus("A", -40, false);
    auto brand = startWithBrand({a});
    manager->availableStyliChangedForBrand(1);
    EXPECT_EQ(a->stylusState(), 0);
    runFor(2.9);
    EXPECT_EQ(a->stylusState(), 0);
    // Reaches 3.0 s. Nobody announces the stylus again, so the manager must have set its own timer
    // for the second look.
    runFor(0.1);
    EXPECT_EQ(a->stylusState(), 2);
}

TEST_F(Manager, BluetoothPowerDecidesWhetherPensAreWanted)
{
    // Set before the start, so the manager's first reading of the state is "off"; it shows up as 4
    // in the check below.
    bluetooth.setState(bt::CentralManagerStatePoweredOff);
    auto brand = startWithBrand({});
    EXPECT_EQ(bluetooth.managersMade(), 1);
    EXPECT_EQ(manager->bluetoothState(), 4);
    EXPECT_EQ(manager->desiredStylusState(), 0);
    // Asking for started pens while the power is off is refused, and the wanted state stays 0.
    manager->changeDesiredStylusState(4);
    EXPECT_EQ(manager->desiredStylusState(), 0);
    EXPECT_FALSE(manager->isScanningForAvailableStyli());

    bluetooth.setState(bt::CentralManagerStatePoweredOn);
    // The power change reaches the manager only when pending work runs, so checks made before this
    // would still see the old state.
    idle();
    EXPECT_EQ(manager->desiredStylusState(), 4);
    EXPECT_TRUE(manager->isScanningForAvailableStyli());
    bluetooth.setState(bt::CentralManagerStatePoweredOff);
    idle();
    EXPECT_EQ(manager->desiredStylusState(), 0);
    // One full round. Pens are enabled before scanning starts, scanning stops before they are
    // disabled, and nothing was sent to the brand while the power was off at the start.
    EXPECT_EQ(brand->log, (std::vector<std::string>{"enable", "scan", "stop scan", "disable"}));

    // Auto-connect off drops the central manager; setting it again, even unchanged, makes one.
    manager->setShouldConnectToFirstAvailableStylus(false);
    EXPECT_FALSE(manager->bluetoothManager());
    manager->setShouldConnectToFirstAvailableStylus(true);
    manager->setShouldConnectToFirstAvailableStylus(true);
    EXPECT_TRUE(manager->bluetoothManager());
    // One from the start and one from the two calls above together: the repeated call keeps the
    // manager that is already there.
    EXPECT_EQ(bluetooth.managersMade(), 2);
}

TEST_F(Manager, AutoConnectBeforeInitiationMakesTheCentralButDoesNotScan)
{
    ScriptedPen pen;
    manager->setShouldConnectToFirstAvailableStylus(true);
    idle();
    EXPECT_TRUE(manager->bluetoothManager());
    // Turning auto-connect on is not enough to scan, since brand managers are made only when the
    // host hands itself over. Initiation then adds one and starts the scan without a further call.
    EXPECT_FALSE(manager->isScanningForAvailableStyli());
    EXPECT_TRUE(manager->brandManagersInOrder().empty());
    manager->initiateWithDelegate(host);
    EXPECT_EQ(manager->brandManagersInOrder().size(), 1u);
    EXPECT_TRUE(manager->isScanningForAvailableStyli());
}

TEST_F(Manager, PressCountsStayBetweenZeroAndSixty)
{
    manager->fromDictionary(ns::Dictionary::create(
        {{"stylusPressCountData",
          ns::Dictionary::create(
              {{"full", 60}, {"big", 900}, {"neg", -4}, {"text", "7"}, {"real", 5.0}, {"low", 3}})}}));
    // Loading clamps whole numbers into 0 to 60, so 900 becomes 60 and -4 becomes 0. Values of
    // another type count as 0 instead of being converted, even the text "7" and the real 5.0.
    EXPECT_EQ(manager->getPressCountForUUID("big"), 60);
    EXPECT_EQ(manager->getPressCountForUUID("neg"), 0);
    EXPECT_EQ(manager->getPressCountForUUID("text"), 0);
    EXPECT_EQ(manager->getPressCountForUUID("real"), 0);
    EXPECT_EQ(manager->getPressCountForUUID(std::nullopt), 0);
    // A key that is not UTF-8 cannot be a UUID and would stop the state from being written.
    auto counts = ns::Dictionary::create({{"ok", 2}});
    counts->setObject(9, std::string("\x8f\xff"));
    manager->fromDictionary(ns::Dictionary::create({{"stylusPressCountData", counts}}));
    EXPECT_EQ(manager->stylusPressCountData()->allKeys(), std::vector<std::string>{"ok"});
    EXPECT_TRUE(ns::PropertyListSerialization::dataWithPropertyList(ns::Value(manager->toDictionary()),
                                                                    ns::PropertyListFormat::Binary));
    // Loaded again because the dictionary before it replaced the whole table, leaving only "ok".
    manager->fromDictionary(ns::Dictionary::create(
        {{"stylusPressCountData",
          ns::Dictionary::create(
              {{"full", 60}, {"big", 900}, {"neg", -4}, {"text", "7"}, {"real", 5.0}, {"low", 3}})}}));
    manager->didPressDownWithStylus(stylus("full"));
    EXPECT_EQ(manager->getPressCountForUUID("full"), 60);
    // 3 less the 5 for a disconnection would be -2; the count stops at 0. The press above is held
    // at 60 in the same way.
    manager->decreasePressCountForDisconnection(stylus("low"));
    EXPECT_EQ(manager->getPressCountForUUID("low"), 0);
    manager->didPressDownWithStylus(stylus("fresh"));
    EXPECT_EQ(manager->getPressCountForUUID("fresh"), 1);
    // The name is missing and prints as (null). The count is looked up by UUID, so this newly made
    // stylus shows the 0 left by the one before.
    EXPECT_EQ(manager->getStylusString(stylus("low", -40)), "<(null) UUID:low RSSI:-40 pressCount:0>");
}

TEST_F(Manager, BluetoothLEDevicesByModel)
{
    // Support begins at iPad2,5, and only for iPads. Both numbers have to be compared as numbers:
    // as text "iPad13,4" would sort before "iPad2,5" and be turned down.
    struct Case {
        const char* model;
        bool supported;
    } cases[] = {{"iPad2,5", true},    {"iPad2,4", false}, {"iPad2,1", false}, {"iPad1,1", false},
                 {"iPhone7,2", false}, {"iPod5,1", false}, {"i386", false},    {"x86_64", false},
                 {"iPad6,7", true},    {"iPad13,4", true}, {"iPad1,2", false}};
    for (const auto& c : cases) {
        ns::Device::setModelIdentifier(c.model);
        EXPECT_EQ(STYStylusManager::isBluetoothLEiPad(), c.supported) << c.model;
    }
    ns::Device::reset();
    // After the reset the model is that of the machine running the test, so the check applies only
    // where that is known to be x86_64.
    if (ns::Device::modelIdentifier() == "x86_64") {
        EXPECT_FALSE(STYStylusManager::isBluetoothLEiPad());
    }

    // A host that refuses pens: nothing supported, nothing created.
    ns::Device::setModelIdentifier("iPad6,7");
    host->allowPens = false;
    manager->setShouldConnectToFirstAvailableStylus(true);
    manager->initiateWithDelegate(host);
    EXPECT_FALSE(manager->areActiveStyliSupported());
    EXPECT_TRUE(manager->brandManagersInOrder().empty());
}

TEST_F(Manager, SettingsRoundTripThroughAPropertyList)
{
    manager->setEnablePalmRejectionIfSupported(true);
    manager->didPressDownWithStylus(stylus("3F2A"));
    manager->didPressDownWithStylus(stylus("3F2A"));
    auto state = ns::Dictionary::create({{"stylusManagerData", manager->toDictionary()}});
    // A writable array, because mkdtemp puts the chosen name in place of the X characters.
    char dir[] = "/tmp/stylus-settings-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string path = std::string(dir) + "/state.plist";
    ASSERT_TRUE(ns::PropertyListSerialization::writePropertyList(state, path, ns::PropertyListFormat::Binary));
    // A separate plist reader looks at the file, so the check doesn't depend on this library
    // reading its own output. It prints types because a switch saved as the number 1 would still
    // compare equal to true. For the auto-connect switch only the type is printed.
    std::string script =
        "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb'))['stylusManagerData']; "
        "print(type(d['enablePalmRejectionIfSupported']).__name__, d['enablePalmRejectionIfSupported'], "
        "type(d['shouldConnectToFirstAvailableStylus']).__name__, "
        "type(d['stylusPressCountData']['3F2A']).__name__, d['stylusPressCountData']['3F2A'])\" " +
        path;
    EXPECT_EQ(ns::testing::run(script), "bool True bool int 2\n");
    std::remove(path.c_str());
    // rmdir removes only an empty folder, so the file has to go first.
    rmdir(dir);

    // Reading back: {} changes nothing; counts alone keep both switches.
    manager->setShouldConnectToFirstAvailableStylus(true);
    manager->fromDictionary(ns::Dictionary::create());
    EXPECT_TRUE(manager->enablePalmRejectionIfSupported());
    EXPECT_TRUE(manager->shouldConnectToFirstAvailableStylus());
    EXPECT_EQ(manager->getPressCountForUUID("3F2A"), 2);
    // A key that is present replaces its whole value: the new table has only B, so the 2 presses
    // of 3F2A are gone. The two switches are absent and keep their values.
    manager->fromDictionary(ns::Dictionary::create({{"stylusPressCountData", ns::Dictionary::create({{"B", 4}})}}));
    EXPECT_TRUE(manager->enablePalmRejectionIfSupported());
    EXPECT_TRUE(manager->shouldConnectToFirstAvailableStylus());
    EXPECT_EQ(manager->getPressCountForUUID("3F2A"), 0);
    EXPECT_EQ(manager->getPressCountForUUID("B"), 4);
    // An explicit false has to be told apart from a missing key, which would have left both
    // switches on.
    manager->fromDictionary(ns::Dictionary::create(
        {{"enablePalmRejectionIfSupported", false}, {"shouldConnectToFirstAvailableStylus", false}}));
    EXPECT_FALSE(manager->enablePalmRejectionIfSupported());
    EXPECT_FALSE(manager->shouldConnectToFirstAvailableStylus());
}

TEST_F(Manager, ReplacingTheInstanceRebindsObserversAndTerminateDropsIt)
{
    int notices = 0;
    auto cls = ns::ClassObject::named("STYStylusManager");
    // The key path goes through the class's instance, so the observer has to be moved to the new
    // manager when the instance is replaced. The address of the counter identifies the observer
    // when it is removed.
    cls->addObserver(&notices, "instance.palmRejectionEnabled", [&](const std::string&, ns::Object&) { ++notices; });
    manager->setEnablePalmRejectionIfSupported(false); // notifies even unchanged
    EXPECT_EQ(notices, 1);
    manager->initiateWithDelegate(host);
    manager->terminate();
    auto next = STYStylusManager::instance();
    // The old manager is still held by the fixture, so the new one can't have been given the same
    // address and the comparison means something.
    EXPECT_NE(next, manager);
    // Taken anew because replacing the instance may itself have sent notices; only those after the
    // next setter matter.
    int before = notices;
    next->setEnablePalmRejectionIfSupported(false);
    EXPECT_GT(notices, before);
    manager = next;
    // The callback holds a reference to the local counter, so it must not outlive this test.
    cls->removeObserver(&notices);
}

TEST_F(Manager, FingerSettingsViewsAndTouchSize)
{
    manager->updateVelocityStylus(2, 0.6, 0, 3.5);
    auto finger = manager->velocityStylus();
    EXPECT_EQ(finger->velocityType(), 2);
    EXPECT_EQ(finger->maxVelocity(), 3.5);
    // The finger counts as started without any connection, which lets it stand in whenever no pen
    // is active.
    EXPECT_EQ(finger->stylusState(), 4);
    EXPECT_EQ(finger->name(), "Finger");

    auto touch = ui::Touch::create();
    // A missing touch is accepted and has size 0. The two checks after it use a real touch on an
    // old and a newer system version.
    EXPECT_EQ(manager->touchSize(nullptr), 0);
    ns::Device::setSystemVersion("7.1");
    EXPECT_EQ(manager->touchSize(touch.get()), 0);
    ns::Device::setSystemVersion("17.2");
    EXPECT_EQ(manager->touchSize(touch.get()), 0); // no pen plug-in: radius 0

    // Registering the same view twice does nothing; a new one unregisters the old first.
    auto a = std::make_shared<TestBrand>();
    manager->setStylusManager(a, 1);
    auto v1 = ui::View::create();
    auto v2 = ui::View::create();
    manager->registerViewForStylus(v1);
    manager->registerViewForStylus(v1);
    manager->registerViewForStylus(v2);
    EXPECT_EQ(manager->registeredView(), v2);
    // Three entries for three calls: the second v1 adds none, while v2 adds two, with the old view
    // released before the new one is registered.
    EXPECT_EQ(a->log, (std::vector<std::string>{"register", "unregister", "register"}));
    // The index equal to the count is one past the end and gives null.
    EXPECT_EQ(manager->availableStylusAtIndex(manager->availableStyliCount()), nullptr);
}

TEST_F(Manager, SuspendStopsScanningAndResumeMovesOn)
{
    auto brand = startWithBrand({});
    EXPECT_TRUE(manager->isScanningForAvailableStyli());
    manager->suspend();
    EXPECT_FALSE(manager->isScanningForAvailableStyli());
    // Moves the wanted state away and back, because asking for the 4 that is already wanted would
    // change nothing and so prove nothing.
    manager->changeDesiredStylusState(0);
    manager->changeDesiredStylusState(4); // nothing moves towards 4 while suspended
    EXPECT_FALSE(manager->isScanningForAvailableStyli());
    manager->resume();
    EXPECT_TRUE(manager->isScanningForAvailableStyli());
    // The second enable and scan belong to resume(), which picks up the wanted state of 4 that was
    // set while suspended.
    EXPECT_EQ(brand->log, (std::vector<std::string>{"enable", "scan", "stop scan", "disable", "enable", "scan"}));
}
