#include "ControllerTestSupport.h"

#include "model/storage/dcx/testing/RecordingDCXController.h"

#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Progress.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <chrono>
#include <thread>

using namespace dcxtest;

namespace {

using Reports = VoruzaDCXControllerReports;

ns::ErrorPtr errorOf(const char* domain, long code)
{
    return ns::Error::create(domain, code);
}

std::shared_ptr<VoruzaStorageResourceItem> resourceAt(const std::string& href)
{
    auto resource = VoruzaStorageResourceItem::create();
    resource->setHref(href);
    return resource;
}

void postNetworkStatus(std::int64_t status)
{
    ns::NotificationCenter::defaultCenter().postNotificationName(
        VoruzaNetworkReachabilityOnlineNotification, nullptr,
        ns::Dictionary::create({{VoruzaNetworkReachabilityStatusKey, status}}));
}

// The controller watches "assets/m/", which the store does not hold: its polls find nothing, so every
// step in these tests comes from the composites and from the events the tests send.
class CompositeControllerTest : public ControllerLoopbackTest {
protected:
    ~CompositeControllerTest() override
    {
        if (controller)
            controller->setMode(VoruzaDCXControllerModeStopped);
        settle();
    }
    void makeController()
    {
        delegate = std::make_shared<ActingControllerDelegate>(shelf, session);
        controller = VoruzaDCXController::controllerForSyncGroup("m", session, delegate, delegateQueue);
    }
    void track(const std::vector<std::string>& ids)
    {
        std::vector<std::shared_ptr<VoruzaDCXComposite>> composites;
        for (const auto& id : ids)
            composites.push_back(shelf.get(id));
        EXPECT_TRUE(controller->scanLocalComposites(composites));
    }
    // Tracked, bound, idle composites and a running controller whose sync cycles, started by the scan and
    // the mode, have run: a late cycle would ask again for a step the test has since answered.
    void runWith(const std::vector<std::string>& ids)
    {
        makeComposites(ids);
        makeController();
        track(ids);
        controller->setMode(VoruzaDCXControllerModeRunning);
        waitForControllerWork();
    }
    // Every block of the controller's own (its cycles, recounts and delegate calls) holds it while queued, and
    // everything else holds it weakly: its work has run once only the test holds it.
    void waitForControllerWork()
    {
        // Real time only bounds a failure.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (controller.use_count() > 1 && std::chrono::steady_clock::now() < limit) {
            quiet();
            std::this_thread::yield();
        }
        EXPECT_EQ(controller.use_count(), 1) << "the controller's queued work never ended";
    }
    std::vector<std::string> linesOnceThere(std::size_t count)
    {
        EXPECT_TRUE(delegate->lines.waitForSize(count)) << testing::PrintToString(delegate->lines.all());
        delegateQueue->waitUntilAllOperationsAreFinished();
        return delegate->lines.all();
    }
    std::size_t polls() const { return sentTo("GET", "/assets/m").size(); }
    VoruzaDCXControllerSyncPhase phaseOf(const std::string& id)
    {
        return controller->currentSyncPhaseForComposite(*shelf.get(id));
    }
    // Steps already asked for have reached the delegate, and transfers it started have reported.
    void quiet()
    {
        delegateQueue->waitUntilAllOperationsAreFinished();
        VoruzaDCXCompositeXfer::transferQueue()->waitUntilAllOperationsAreFinished();
    }

    std::shared_ptr<ActingControllerDelegate> delegate;
    std::shared_ptr<VoruzaDCXController> controller;
};

TEST_F(CompositeControllerTest, SettingsAndModesOfANewController)
{
    makeComposites({"c1"});
    makeController();
    EXPECT_EQ(controller->mode(), VoruzaDCXControllerModeStopped);
    EXPECT_TRUE(controller->isInSync());
    EXPECT_TRUE(controller->permitBackgroundExecution());
    EXPECT_EQ(controller->delayPushBySeconds(), 0u);
    EXPECT_EQ(controller->syncAllowedByNetworkStatusMask(), 2u);
    EXPECT_TRUE(controller->syncAllowedByNetworkStatus());
    EXPECT_EQ(controller->serverPollingFrequency(), 60.0);
    controller->setPermitBackgroundExecution(false);
    EXPECT_TRUE(controller->permitBackgroundExecution());
    EXPECT_THROW(controller->setPermitBackgroundExecution(true), ns::InvalidArgumentException);

    // Mode 0 starts the watcher once: a second start would raise.
    delegate->acts = false;
    track({"c1"});
    controller->setMode(VoruzaDCXControllerModeRunning);
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_NO_THROW(controller->setMode(VoruzaDCXControllerModeRunning));
    EXPECT_EQ(polls(), 1u);

    // 0 to 1 cancels the running push and keeps watching.
    changeLocally("c1");
    EXPECT_EQ(linesOnceThere(2), (std::vector<std::string>{"started", "push:c1"}));
    auto request = VoruzaNetworkCompositeRequest::create(0);
    static_cast<Reports&>(*controller).reportPushStartedForCompositeWithID("c1", request);
    EXPECT_FALSE(request->progress()->isCancelled());
    controller->setMode(VoruzaDCXControllerModePaused);
    EXPECT_TRUE(request->progress()->isCancelled());
    // The next poll is due a minute on (a minute more when the first was still ending as the clock moved).
    clock.advance(std::chrono::seconds(60));
    for (int minute = 0; minute < 3 && !server.waitForRequests(2, std::chrono::seconds(2)); ++minute)
        clock.advance(std::chrono::seconds(60));
    ASSERT_TRUE(server.waitForRequests(2));

    // 1 to 2 stops it, so that 2 to 1 may start it again.
    controller->setMode(VoruzaDCXControllerModeStopped);
    EXPECT_NO_THROW(controller->setMode(VoruzaDCXControllerModePaused));
    ASSERT_TRUE(server.waitForRequests(3));
    EXPECT_EQ(polls(), 3u);
}

TEST_F(CompositeControllerTest, AScanTracksWhatTheBranchesOweAndSkipsFilesAndRefusals)
{
    ASSERT_EQ(py(dir, R"PY(
import shutil
def doc(n, state='unmodified', href=True):
    manifest('scan/%s/manifest' % n, cid=n, comps=[comp('K' + n, 'k.bin', 'unmodified', etag='e')],
             storage={'K' + n: 'K' + n + '1'}, etag='m-' + n, href=('assets/g/%s/' % n) if href else None)
    doc_ = json.load(open(os.path.join(D, 'scan/%s/manifest' % n)))
    doc_['state'] = state
    json.dump(doc_, open(os.path.join(D, 'scan/%s/manifest' % n), 'w'))
    data('scan/%s/components/K%s1' % (n, n), size=100)
for n in ['both', 'pulled', 'dirty', 'loose', 'idle', 'refused']:
    doc(n, state='modified' if n in ('dirty', 'loose') else 'unmodified', href=(n != 'loose'))
for n in ['both']:
    shutil.copy(os.path.join(D, 'scan/both/manifest'), os.path.join(D, 'scan/both/push.manifest'))
for n in ['both', 'pulled']:
    shutil.copy(os.path.join(D, 'scan/%s/manifest' % n), os.path.join(D, 'scan/%s/pull.manifest' % n))
data('scan/notes.txt', text='not a composite')
print('ok')
)PY"),
              "ok\n");
    makeController();
    delegate->refused = "refused";
    delegate->acts = false;
    ns::ErrorPtr error;
    ASSERT_TRUE(controller->scanLocalCompositesInPath(dir / "scan", 0, &error)) << describe(error);

    auto open = [&](const std::string& id) {
        return VoruzaDCXComposite::compositeFromPath(dir / ("scan/" + id), nullptr, nullptr);
    };
    const std::vector<std::pair<std::string, VoruzaDCXControllerSyncPhase>> phases = {
        {"both", VoruzaDCXControllerSyncPhaseAcceptPush}, {"pulled", VoruzaDCXControllerSyncPhasePull},
        {"dirty", VoruzaDCXControllerSyncPhasePush},      {"loose", VoruzaDCXControllerSyncPhaseIdle},
        {"idle", VoruzaDCXControllerSyncPhaseIdle},       {"refused", VoruzaDCXControllerSyncPhaseUntracked},
    };
    for (const auto& [id, phase] : phases) {
        auto composite = open(id);
        ASSERT_NE(composite, nullptr) << id;
        EXPECT_EQ(controller->currentSyncPhaseForComposite(*composite), phase) << id;
        EXPECT_FALSE(controller->isSyncPausedForComposite(*composite)) << id;
    }
    EXPECT_FALSE(exists(dir / "scan/both/pull.manifest"));
    EXPECT_TRUE(exists(dir / "scan/pulled/pull.manifest"));
    auto refused = open("refused");
    EXPECT_TRUE(controller->scanLocalComposites({refused}));
    EXPECT_EQ(refused->controller(), nullptr);
    // A composite another controller tracks refuses the whole scan before any of it is taken.
    auto theirs = open("idle");
    auto other = dcxtesting::RecordingDCXController::create();
    theirs->setController(other);
    auto mine = open("loose");
    EXPECT_THROW(controller->scanLocalComposites({mine, theirs}), ns::InvalidArgumentException);
    EXPECT_EQ(theirs->controller(), other);
    EXPECT_EQ(mine->controller(), nullptr);
    // A folder that is no composite ends a scan with its error.
    std::filesystem::create_directories(dir / "scan2/empty");
    EXPECT_FALSE(controller->scanLocalCompositesInPath(dir / "scan2", &error));
    EXPECT_NE(error, nullptr);

    // Running: each owed step is asked. Pausing a push cancels it; pausing an accept only marks the record.
    controller->setMode(VoruzaDCXControllerModeRunning);
    auto lines = linesOnceThere(4);
    std::sort(lines.begin() + 1, lines.end());
    EXPECT_EQ(lines,
              (std::vector<std::string>{"started", "accept:both", "pull:pulled:assets/g/pulled/", "push:dirty"}));
    auto request = VoruzaNetworkCompositeRequest::create(0);
    static_cast<Reports&>(*controller).reportPushStartedForCompositeWithID("dirty", request);
    auto dirty = open("dirty");
    auto both = open("both");
    controller->pauseSyncForComposite(*dirty);
    EXPECT_TRUE(request->progress()->isCancelled());
    controller->pauseSyncForComposite(*both);
    EXPECT_TRUE(controller->isSyncPausedForComposite(*both));
    EXPECT_EQ(controller->currentSyncPhaseForComposite(*both), VoruzaDCXControllerSyncPhaseAcceptPush);
    // Resuming asks for the step again.
    delegate->lines.clear();
    controller->resumeSyncForComposite(*both);
    EXPECT_EQ(linesOnceThere(1), std::vector<std::string>{"accept:both"});
}

// One composite, c1, tracked and running; the row makes the step and its outcome.
struct ReportRow {
    const char* name;
    bool acts;
    ActingControllerDelegate::Resolve resolve;
    std::function<void(CompositeControllerTest&)> act;
    std::vector<std::string> expected;
};

class ControllerReportsTest : public CompositeControllerTest, public testing::WithParamInterface<ReportRow> {
public:
    using CompositeControllerTest::changeLocally;
    using CompositeControllerTest::changeOnServer;
    using CompositeControllerTest::clock;
    using CompositeControllerTest::controller;
    using CompositeControllerTest::quiet;
    using CompositeControllerTest::server;
    using CompositeControllerTest::shelf;
};

Reports& reportsOf(CompositeControllerTest& test);

const std::string kComponentPath = "/assets/g/c1/Kc1";

const std::vector<ReportRow> kReportRows = {
    {"PushAcceptIdle",
     true,
     ActingControllerDelegate::Resolve::TakeServer,
     [](CompositeControllerTest& t) { static_cast<ControllerReportsTest&>(t).changeLocally("c1"); },
     {"started", "push:c1", "accept:c1", "finished"}},
    {"ServerMovedOnPullResolvePush",
     true,
     ActingControllerDelegate::Resolve::KeepLocalChange,
     [](CompositeControllerTest& t) {
         auto& test = static_cast<ControllerReportsTest&>(t);
         test.changeOnServer("c1", "srv-2");
         test.changeLocally("c1");
     },
     {"started", "push:c1", "pull:c1:assets/g/c1/", "resolve:c1", "push:c1", "accept:c1", "finished"}},
    {"ServerMovedOnResolvedToUnmodifiedGoesIdle",
     true,
     ActingControllerDelegate::Resolve::TakeServer,
     [](CompositeControllerTest& t) {
         auto& test = static_cast<ControllerReportsTest&>(t);
         test.changeOnServer("c1", "srv-2");
         test.changeLocally("c1");
     },
     {"started", "push:c1", "pull:c1:assets/g/c1/", "resolve:c1", "finished"}},
    {"Conflict409IsAskedAgainAfterTheBackOff",
     true,
     ActingControllerDelegate::Resolve::TakeServer,
     [](CompositeControllerTest& t) {
         auto& test = static_cast<ControllerReportsTest&>(t);
         // The component is tried again once with the other new-component flag: both answer 409.
         test.server.failOnce("PUT", kComponentPath, {409, {}, "{}"});
         test.server.failOnce("PUT", kComponentPath, {409, {}, "{}"});
         test.changeLocally("c1");
         test.quiet();
         test.clock.advance(std::chrono::seconds(1));
     },
     {"started", "push:c1", "push:c1", "accept:c1", "finished"}},
    {"AnotherUnexpectedStatusPausesAndTells",
     true,
     ActingControllerDelegate::Resolve::TakeServer,
     [](CompositeControllerTest& t) {
         auto& test = static_cast<ControllerReportsTest&>(t);
         test.server.failOnce("PUT", kComponentPath, {400, {}, "{}"});
         test.changeLocally("c1");
     },
     {"started", "push:c1", "error:c1:VoruzaAssetErrorDomain/2:1:paused", "finished"}},
    {"Network5PausesEverything",
     false,
     ActingControllerDelegate::Resolve::TakeServer,
     [](CompositeControllerTest& t) {
         auto& test = static_cast<ControllerReportsTest&>(t);
         test.changeLocally("c1");
         reportsOf(t).reportPushFinishedForComposite(test.shelf.get("c1"), errorOf(VoruzaNetworkErrorDomain, 5));
         EXPECT_EQ(test.controller->mode(), VoruzaDCXControllerModePaused);
     },
     {"started", "push:c1", "pausedAll:VoruzaNetworkErrorDomain/5", "finished"}},
    {"Asset10PausesTheRecordAndTellsAll",
     false,
     ActingControllerDelegate::Resolve::TakeServer,
     [](CompositeControllerTest& t) {
         auto& test = static_cast<ControllerReportsTest&>(t);
         test.changeLocally("c1");
         reportsOf(t).reportPushFinishedForComposite(test.shelf.get("c1"), errorOf(VoruzaAssetErrorDomain, 10));
         EXPECT_EQ(test.controller->mode(), VoruzaDCXControllerModeRunning);
         EXPECT_TRUE(test.controller->isSyncPausedForComposite(*test.shelf.get("c1")));
     },
     {"started", "push:c1", "pausedAll:VoruzaAssetErrorDomain/10", "finished"}},
    {"DCX18ReachesTheClientUnpaused",
     false,
     ActingControllerDelegate::Resolve::TakeServer,
     [](CompositeControllerTest& t) {
         auto& test = static_cast<ControllerReportsTest&>(t);
         test.changeLocally("c1");
         reportsOf(t).reportPushFinishedForComposite(test.shelf.get("c1"), errorOf(VoruzaDCXErrorDomain, 18));
     },
     {"started", "push:c1", "error:c1:VoruzaDCXErrorDomain/18:1:running"}},
    {"OtherDCXCodesReachItPaused",
     false,
     ActingControllerDelegate::Resolve::TakeServer,
     [](CompositeControllerTest& t) {
         auto& test = static_cast<ControllerReportsTest&>(t);
         test.changeLocally("c1");
         reportsOf(t).reportPushFinishedForComposite(test.shelf.get("c1"), errorOf(VoruzaDCXErrorDomain, 11));
     },
     {"started", "push:c1", "error:c1:VoruzaDCXErrorDomain/11:1:paused", "finished"}},
    {"AStartedReportForAPausedRecordCancels",
     false,
     ActingControllerDelegate::Resolve::TakeServer,
     [](CompositeControllerTest& t) {
         auto& test = static_cast<ControllerReportsTest&>(t);
         test.changeLocally("c1");
         test.controller->pauseSyncForComposite(*test.shelf.get("c1"));
         auto request = VoruzaNetworkCompositeRequest::create(0);
         reportsOf(t).reportPushStartedForCompositeWithID("c1", request);
         EXPECT_TRUE(request->progress()->isCancelled());
     },
     {"started", "push:c1", "finished"}},
};

Reports& reportsOf(CompositeControllerTest& test)
{
    return *static_cast<ControllerReportsTest&>(test).controller;
}

TEST_P(ControllerReportsTest, StepsAndErrors)
{
    const ReportRow& row = GetParam();
    runWith({"c1"});
    delegate->acts = row.acts;
    delegate->resolve = row.resolve;
    row.act(*this);
    EXPECT_EQ(linesOnceThere(row.expected.size()), row.expected);
    quiet();
    EXPECT_EQ(delegate->lines.all(), row.expected) << testing::PrintToString(sent());
}

INSTANTIATE_TEST_SUITE_P(Table, ControllerReportsTest, testing::ValuesIn(kReportRows),
                         [](const testing::TestParamInfo<ReportRow>& info) { return info.param.name; });

TEST_F(CompositeControllerTest, AServerThatKeepsAnswering409IsAskedOnABackOffThatASuccessResets)
{
    runWith({"c1"});
    std::vector<ns::Clock::TimePoint> asked;
    auto pushesAsked = [&] { return delegate->lines.count("push:c1"); };
    // Every push meets 409 twice (the second try inverts the new-component flag).
    const std::vector<int> gaps = {1, 2, 4, 8, 16, 32, 60, 60};
    for (std::size_t i = 0; i < 2 * (gaps.size() + 1); ++i)
        server.failOnce("PUT", kComponentPath, {409, {}, "{}"});
    const auto start = clock.clock().now();
    changeLocally("c1");
    for (std::size_t i = 0; i <= gaps.size(); ++i) {
        ASSERT_TRUE(delegate->lines.waitFor("push:c1", i + 1)) << i;
        quiet();
        asked.push_back(clock.clock().now());
        if (i < gaps.size()) {
            EXPECT_EQ(pushesAsked(), i + 1) << "asked again before its back-off";
            clock.advance(std::chrono::seconds(gaps[i]));
        }
    }
    for (std::size_t i = 0; i < gaps.size(); ++i)
        EXPECT_EQ(asked[i + 1] - asked[i], std::chrono::seconds(gaps[i])) << i;
    EXPECT_EQ(asked.front(), start);

    // The next push gets through, then a new change meets 409 again and waits a second, not a minute.
    clock.advance(std::chrono::seconds(60));
    ASSERT_TRUE(delegate->lines.waitFor("accept:c1"));
    quiet();
    server.failOnce("PUT", kComponentPath, {409, {}, "{}"});
    server.failOnce("PUT", kComponentPath, {409, {}, "{}"});
    const std::size_t before = pushesAsked();
    changeLocally("c1");
    ASSERT_TRUE(delegate->lines.waitFor("push:c1", before + 1));
    quiet();
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(delegate->lines.waitFor("push:c1", before + 2));
    EXPECT_TRUE(delegate->lines.waitFor("accept:c1", 2));
}

TEST_F(CompositeControllerTest, APushDelayCoalescesChangesAndAnUntrackedChangeMakesARecordWithoutHref)
{
    runWith({"c1"});
    delegate->acts = false;
    controller->setDelayPushBySeconds(5);
    for (int i = 0; i < 3; ++i) {
        if (i)
            clock.advance(std::chrono::seconds(2));
        static_cast<Reports&>(*controller).reportChangeToCompositeWithID("c1");
    }
    clock.advance(std::chrono::milliseconds(4900));
    quiet();
    EXPECT_TRUE(delegate->lines.all().empty());
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(linesOnceThere(2), (std::vector<std::string>{"started", "push:c1"}));

    // A change of a composite the controller never saw: a push of a record without href, whose conflict
    // turns into a pull of no href.
    controller->setDelayPushBySeconds(0);
    static_cast<Reports&>(*controller).reportChangeToCompositeWithID("new1");
    ASSERT_TRUE(delegate->lines.waitFor("push:new1"));
    auto fresh = VoruzaDCXComposite::createWithHref(std::nullopt, "new1", nullptr);
    static_cast<Reports&>(*controller).reportPushFinishedForComposite(fresh, errorOf(VoruzaAssetErrorDomain, 7));
    EXPECT_TRUE(delegate->lines.waitFor("pull:new1:(none)"));
}

TEST_F(CompositeControllerTest, MonitorEventsKeepWhatARecordOwes)
{
    runWith({"c1", "c2", "c3"});
    delegate->acts = false;
    Reports& reports = *controller;
    auto c1 = shelf.get("c1");

    // An update while components are being pulled asks nothing and owes a pull for later.
    reports.reportDownloadComponentsStartedForCompositeWithID("c1", VoruzaNetworkCompositeRequest::create(0));
    controller->monitorAssetWasUpdated(nullptr, resourceAt("assets/g/c1/"));
    reports.reportDownloadComponentsFinishedForCompositeWithID("c1", nullptr);
    quiet();
    EXPECT_TRUE(delegate->lines.all().empty());
    reports.reportChangeToCompositeWithID("c1");
    reports.reportPushFinishedForComposite(c1, nullptr);
    EXPECT_EQ(linesOnceThere(3), (std::vector<std::string>{"started", "push:c1", "pull:c1:assets/g/c1/"}));

    // A server delete during a push cancels it and asks for the delete, which removes the record.
    delegate->lines.clear();
    reports.reportChangeToCompositeWithID("c2");
    ASSERT_TRUE(delegate->lines.waitFor("push:c2"));
    auto pushing = VoruzaNetworkCompositeRequest::create(0);
    reports.reportPushStartedForCompositeWithID("c2", pushing);
    delegate->acts = true;
    controller->monitorAssetWasDeleted(nullptr, resourceAt("assets/g/c2/"));
    EXPECT_TRUE(pushing->progress()->isCancelled());
    ASSERT_TRUE(delegate->lines.waitFor("delete:c2"));
    quiet();
    EXPECT_EQ(phaseOf("c2"), VoruzaDCXControllerSyncPhaseUntracked);

    // "Added" for a tracked composite keeps its owed push and phase, and owes the pull too: pull, then push.
    delegate->lines.clear();
    delegate->acts = false;
    reports.reportChangeToCompositeWithID("c3");
    reports.reportChangeToCompositeWithID("c3");
    controller->monitorAssetWasAdded(nullptr, resourceAt("assets/g/c3/"));
    EXPECT_EQ(phaseOf("c3"), VoruzaDCXControllerSyncPhasePush);
    reports.reportPushFinishedForComposite(shelf.get("c3"), nullptr);
    reports.reportPullStartedForCompositeWithID("c3", VoruzaNetworkCompositeRequest::create(0));
    reports.reportPullFinishedForComposite(shelf.get("c3"), nullptr);
    EXPECT_EQ(linesOnceThere(3), (std::vector<std::string>{"push:c3", "pull:c3:assets/g/c3/", "push:c3"}));

    // An untracked "added" makes a record to pull; the id is the last piece of the href.
    delegate->lines.clear();
    controller->monitorAssetWasAdded(nullptr, resourceAt("assets/g/x7//"));
    EXPECT_EQ(linesOnceThere(1), std::vector<std::string>{"pull:x7:assets/g/x7//"});
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> ids = {
        {"assets/g/c1/", "c1"},      {"assets/g/c1", "c1"},          {"c1", "c1"},
        {"///", std::nullopt},       {"assets/g/../", std::nullopt}, {"assets/g/./", std::nullopt},
        {std::nullopt, std::nullopt}};
    for (const auto& [href, id] : ids)
        EXPECT_EQ(VoruzaDCXController::compositeIDFromHref(href), id) << href.value_or("(none)");
}

TEST_F(CompositeControllerTest, TheNetworkGatesSync)
{
    runWith({"c1", "c2"});
    ASSERT_TRUE(server.waitForRequests(1));
    delegate->acts = false;
    Reports& reports = *controller;

    // Mask 2: cellular disables once, cancels the transfer and tells once.
    reports.reportChangeToCompositeWithID("c1");
    ASSERT_TRUE(delegate->lines.waitFor("push:c1"));
    auto request = VoruzaNetworkCompositeRequest::create(0);
    reports.reportPushStartedForCompositeWithID("c1", request);
    // A paused idle composite leaves the sync running while c1 owes its push and sync is allowed.
    controller->pauseSyncForComposite(*shelf.get("c2"));
    quiet();
    EXPECT_EQ(delegate->lines.count("finished"), 0u);
    postNetworkStatus(4);
    postNetworkStatus(4);
    EXPECT_TRUE(request->progress()->isCancelled());
    EXPECT_FALSE(controller->syncAllowedByNetworkStatus());
    // Not allowed: the sync ends although c1 still owes its push, and nothing says it is in sync.
    EXPECT_EQ(linesOnceThere(4), (std::vector<std::string>{"started", "push:c1", "disabled:4", "finished"}));
    EXPECT_FALSE(controller->isInSync());

    // Re-enabling polls at once (a watcher stopped in mode 2 still polls when asked) and asks again.
    controller->setMode(VoruzaDCXControllerModeStopped);
    const std::size_t before = server.count();
    postNetworkStatus(2);
    ASSERT_TRUE(server.waitForRequests(before + 1));
    EXPECT_EQ(polls(), 2u) << testing::PrintToString(sent());
    EXPECT_TRUE(delegate->lines.waitFor("enabled:2"));
    controller->setMode(VoruzaDCXControllerModeRunning);
    EXPECT_TRUE(delegate->lines.waitFor("push:c1", 2));

    // Mask 6: cellular after Wi-Fi changes nothing and tells nothing.
    delegate->lines.clear();
    controller->setSyncAllowedByNetworkStatusMask(6);
    postNetworkStatus(4);
    quiet();
    EXPECT_TRUE(controller->syncAllowedByNetworkStatus());
    EXPECT_EQ(delegate->lines.count("disabled:4"), 0u);
    EXPECT_EQ(delegate->lines.count("enabled:4"), 0u);
}

TEST_F(CompositeControllerTest, SyncEndsWithPausedWorkLeftOrOutsideModeZeroWithoutClaimingToBeInSync)
{
    makeComposites({"c1", "c2"});
    makeController();
    delegate->acts = false;
    track({"c1"});
    controller->setMode(VoruzaDCXControllerModeRunning);
    // Only idle records and one paused record owing a pull: the sync ends, not in sync.
    controller->monitorAssetWasUpdated(nullptr, resourceAt("assets/g/c1/"));
    ASSERT_TRUE(delegate->lines.waitFor("pull:c1:assets/g/c1/"));
    controller->pauseSyncForComposite(*shelf.get("c1"));
    EXPECT_EQ(linesOnceThere(3), (std::vector<std::string>{"started", "pull:c1:assets/g/c1/", "finished"}));
    EXPECT_FALSE(controller->isInSync());

    // A new controller scanning a modified composite owes a push, and nothing has cleared its flag: mode 1
    // ends that sync and leaves the flag as it was.
    controller->setMode(VoruzaDCXControllerModeStopped);
    settle();
    auto c2 = shelf.get("c2");
    c2->current()->setName("edited before the scan");
    ns::ErrorPtr error;
    ASSERT_TRUE(c2->commitChangesWithError(&error)) << describe(error);
    makeController();
    delegate->acts = false;
    track({"c2"});
    EXPECT_TRUE(controller->isInSync());
    controller->setMode(VoruzaDCXControllerModeRunning);
    ASSERT_TRUE(delegate->lines.waitFor("push:c2"));
    controller->setMode(VoruzaDCXControllerModePaused);
    ASSERT_TRUE(delegate->lines.waitFor("finished"));
    EXPECT_TRUE(controller->isInSync());
}

TEST_F(CompositeControllerTest, ARecountFromInsideAReportAsksOnlyUncountedComposites)
{
    runWith({"c1", "c2", "c3"});
    changeLocally("c1");
    ASSERT_TRUE(delegate->lines.waitFor("finished"));
    // The accept ran on the delegate queue and ended the sync there; the recount waits on the same queue.
    ASSERT_TRUE(delegate->totals.waitForSize(1, std::chrono::seconds(2))) << "the recount is stuck";
    EXPECT_EQ(delegate->sizesAsked.all(), std::vector<std::string>{"c1"});
    const std::uint64_t c2 = shelf.get("c2")->localStorageBytesConsumed();
    const std::uint64_t c3 = shelf.get("c3")->localStorageBytesConsumed();
    EXPECT_GT(c2, 0u);
    EXPECT_EQ(delegate->totals.all(), std::vector<std::string>{std::to_string(1000 + c2 + c3)});
    EXPECT_EQ(controller->localStorageBytesConsumed(), 1000 + c2 + c3);
}

TEST_F(CompositeControllerTest, TheBackgroundTaskLastsAsLongAsTheSync)
{
    runWith({"c1"});
    auto app = ui::Application::sharedApplication();
    app->enterBackground();
    EXPECT_EQ(app->runningBackgroundTaskCount(), 0u);
    app->enterForeground();

    delegate->acts = false;
    static_cast<Reports&>(*controller).reportChangeToCompositeWithID("c1");
    ASSERT_TRUE(delegate->lines.waitFor("push:c1"));
    app->enterBackground();
    EXPECT_EQ(app->runningBackgroundTaskCount(), 1u);
    // The push goes on while in the background; its end on a transfer thread ends the task.
    delegate->acts = true;
    controller->resumeSyncForComposite(*shelf.get("c1"));
    ASSERT_TRUE(delegate->lines.waitFor("finished"));
    ns::RunLoop::main().runUntil([&] { return app->runningBackgroundTaskCount() == 0; });
    EXPECT_EQ(app->runningBackgroundTaskCount(), 0u);
}

} // namespace
