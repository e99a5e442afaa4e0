#include "ControllerTestSupport.h"

#include "model/network/VoruzaNetworkReachability.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/net/testing/RecordedRequests.h"

#include <thread>

namespace sync_controller_test {

using namespace dcxtest;
using voruza::testing::RecordedRequest;
using voruza::testing::StorageAnswer;

namespace {

std::vector<std::string> sorted(std::vector<std::string> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// Waits on the main run loop, which every delegate line wakes; 20 s of real time is a liveness bound.
bool eventually(const std::function<bool()>& done)
{
    return ns::RunLoop::main().runUntil(done, std::chrono::seconds(20));
}

// For the one state that changes on the watcher's threads with no line or message after it (the pull list of a
// controller that only watches): looked at every millisecond, 20 s of real time a liveness bound.
bool polled(const std::function<bool()>& done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void postNetworkStatus(std::int64_t status)
{
    ns::NotificationCenter::defaultCenter().postNotificationName(
        status == VoruzaNetworkStatusNone ? VoruzaNetworkReachabilityOfflineNotification
                                          : VoruzaNetworkReachabilityOnlineNotification,
        nullptr, ns::Dictionary::create({{VoruzaNetworkReachabilityStatusKey, status}}));
}

class SyncControllerTest : public ControllerLoopbackTest {
protected:
    ~SyncControllerTest() override
    {
        if (controller)
            controller->setMode(2);
        settle();
    }
    // "g" is the composites' own group; "m" is a group the store lacks, whose polls find nothing.
    void makeController(const std::string& group)
    {
        delegate = std::make_shared<RecordingSyncDelegate>(shelf);
        controller = VoruzaDCXSyncController::controllerForSyncGroup(group, session, delegate, delegateQueue);
    }
    void scan()
    {
        ns::ErrorPtr error;
        ASSERT_TRUE(controller->scanLocalCompositesInPath(shelf.folder(), 0, &error)) << describe(error);
    }
    // The lines once the sync has ended with every listed transfer reported.
    std::vector<std::string> linesAfterSync(const std::vector<std::string>& reports)
    {
        EXPECT_TRUE(eventually([&] {
            auto lines = delegate->lines.all();
            for (const auto& report : reports)
                if (std::find(lines.begin(), lines.end(), report) == lines.end())
                    return false;
            return !lines.empty() && lines.back() == "finished" && !controller->hasActivePushes() &&
                   !controller->hasActivePulls();
        })) << testing::PrintToString(delegate->lines.all());
        delegateQueue->waitUntilAllOperationsAreFinished();
        return delegate->lines.all();
    }
    static std::size_t indexOf(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    }

    std::shared_ptr<RecordingSyncDelegate> delegate;
    std::shared_ptr<VoruzaDCXSyncController> controller;
};

TEST_F(SyncControllerTest, ModeZeroPushesLocalChangesAndPullsServerChangesAndIsInSyncOnceAllAreTakenIn)
{
    const std::vector<std::string> remote = {"c1", "c2", "c3"};
    const std::vector<std::string> local = {"c4", "c5"};
    makeComposites({"c1", "c2", "c3", "c4", "c5"});
    for (const auto& id : remote)
        changeOnServer(id, "s-" + id);
    for (const auto& id : local)
        changeLocally(id);
    makeController("g");
    scan();
    EXPECT_EQ(sorted(controller->compositeIDsToPush()), local);
    EXPECT_TRUE(controller->compositeIDsToPull().empty());

    // Watching first: the first poll finds the server's three before our own pushes could be seen.
    controller->setMode(1);
    ASSERT_TRUE(polled([&] { return controller->compositeIDsToPull().size() == 3; }));
    EXPECT_EQ(sorted(controller->compositeIDsToPull()), remote);
    EXPECT_FALSE(controller->isInSync());
    EXPECT_TRUE(delegate->lines.all().empty());

    controller->setMode(0);
    std::vector<std::string> reports;
    for (const auto& id : local)
        reports.push_back("pushFinished:" + id + ":ok");
    for (const auto& id : remote)
        reports.push_back("pullFinished:" + id + ":branch:ok");
    auto lines = linesAfterSync(reports);
    EXPECT_EQ(ns::testing::firstOf(lines), "started");
    for (const auto& id : local)
        EXPECT_LT(indexOf(lines, "pushStarted:" + id), indexOf(lines, "pushFinished:" + id + ":ok")) << id;
    for (const auto& id : remote)
        EXPECT_LT(indexOf(lines, "pullStarted:" + id), indexOf(lines, "pullFinished:" + id + ":branch:ok")) << id;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("push", 0) == 0; }),
              4);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("pull", 0) == 0; }),
              6);
    EXPECT_EQ(sorted(controller->unresolvedPushedCompositeIDs()), local);
    EXPECT_EQ(sorted(controller->unresolvedPulledCompositeIDs()), remote);

    // Each resolve or accept the client records brings it closer; the last one puts it in sync.
    const std::vector<std::string> order = {"c1", "c4", "c2", "c5", "c3"};
    for (std::size_t i = 0; i < order.size(); ++i) {
        auto composite = shelf.get(order[i]);
        ns::ErrorPtr error;
        bool pulled = std::find(remote.begin(), remote.end(), order[i]) != remote.end();
        ASSERT_TRUE(pulled ? composite->resolvePullWithBranch(nullptr, &error) : composite->acceptPushWithError(&error))
            << describe(error);
        controller->recordCompositeUpdate(*composite);
        EXPECT_EQ(controller->isInSync(), i + 1 == order.size()) << order[i];
    }
    EXPECT_EQ(shelf.get("c2")->current()->name(), "server s-c2");
}

TEST_F(SyncControllerTest, ConflictsArePulledLockedCompositesWaitAndPushedOnesWaitForTheClient)
{
    makeComposites({"c6", "c7"});
    changeOnServer("c6", "s-c6");
    changeLocally("c6");
    changeLocally("c7");
    makeController("m");
    scan();
    EXPECT_EQ(sorted(controller->compositeIDsToPush()), (std::vector<std::string>{"c6", "c7"}));
    auto c7 = shelf.get("c7");
    controller->lockComposite(*c7);
    EXPECT_TRUE(controller->isCompositeLocked(*c7));
    // The watcher's report of the server's change to a composite waiting to be pushed.
    auto changed = VoruzaStorageResourceItem::create();
    changed->setHref("assets/g/c6/");
    controller->monitorAssetWasUpdated(nullptr, changed);
    EXPECT_TRUE(controller->compositeIDsToPull().empty());

    controller->setMode(0);
    // The pull's end kicks again, and a pass runs for the locked composite left in the queue.
    ASSERT_TRUE(delegate->lines.waitFor("finished", 2));
    auto lines = linesAfterSync({"pullFinished:c6:branch:ok"});
    EXPECT_EQ(lines, (std::vector<std::string>{"started", "pullStarted:c6", "pullFinished:c6:branch:ok", "finished",
                                               "started", "finished"}));
    EXPECT_EQ(controller->compositeIDsToPush(), std::vector<std::string>{"c7"});

    // Locked, c7 stays through any pass; unlocked and kicked, it goes.
    delegate->lines.clear();
    controller->kickSync();
    EXPECT_EQ(linesAfterSync({}), (std::vector<std::string>{"started", "finished"}));
    controller->unlockComposite(*c7);
    delegate->lines.clear();
    controller->kickSync();
    EXPECT_EQ(linesAfterSync({"pushFinished:c7:ok"}),
              (std::vector<std::string>{"started", "pushStarted:c7", "pushFinished:c7:ok", "finished"}));

    // Pushed and not yet accepted, it is skipped until the client records its update.
    delegate->lines.clear();
    controller->addCompositeToPushQueue(*c7, 0);
    // (The last push's own kick may make a second pass that skips it too.)
    for (const auto& line : linesAfterSync({"skipped:c7"}))
        EXPECT_TRUE(line == "started" || line == "skipped:c7" || line == "finished") << line;
    ns::ErrorPtr error;
    ASSERT_TRUE(c7->acceptPushWithError(&error)) << describe(error);
    controller->recordCompositeUpdate(*c7);
    EXPECT_TRUE(controller->compositeIDsToPush().empty());
    changeLocally("c7");
    delegate->lines.clear();
    controller->addCompositeToPushQueue(*c7, 0);
    EXPECT_EQ(linesAfterSync({"pushFinished:c7:ok"}),
              (std::vector<std::string>{"started", "pushStarted:c7", "pushFinished:c7:ok", "finished"}));
}

TEST_F(SyncControllerTest, CreatedOnCellularItWaitsForWiFi)
{
    makeComposites({"c4"});
    changeLocally("c4");
    reachability->setFlags(ns::kReachabilityFlagsReachable | ns::kReachabilityFlagsIsWWAN);
    makeController("m");
    EXPECT_FALSE(controller->syncAllowedByNetworkStatus());
    scan();
    controller->setMode(0);
    postNetworkStatus(VoruzaNetworkStatusWiFi);
    auto lines = linesAfterSync({"pushFinished:c4:ok"});
    // No pass pushed while cellular: the one sync pushes after the enable (its start may be told first).
    EXPECT_EQ(sorted(lines),
              sorted({"disabled:4", "enabled:2", "started", "pushStarted:c4", "pushFinished:c4:ok", "finished"}));
    EXPECT_EQ(ns::testing::firstOf(lines), "disabled:4");
    EXPECT_LT(indexOf(lines, "enabled:2"), indexOf(lines, "pushStarted:c4"));

    // The enable asks the watcher at once (a stopped one too).
    controller->setMode(2);
    postNetworkStatus(VoruzaNetworkStatusNone);
    const std::size_t before = server.count();
    postNetworkStatus(VoruzaNetworkStatusWiFi);
    ASSERT_TRUE(server.waitForRequests(before + 1));
    EXPECT_EQ(ns::testing::lastRequestOf(server).path, "/assets/m/");
}

TEST_F(SyncControllerTest, GoingOfflineMidSyncEndsTheTransfersBeforeTheSync)
{
    makeComposites({"c4", "c5"});
    changeLocally("c4");
    changeLocally("c5");
    // The component uploads hang until the test lets them go; the gate outlives the handlers that wait on it.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        int waiting = 0;
        bool open = false;
        void release()
        {
            std::lock_guard lock(mutex);
            open = true;
            changed.notify_all();
        }
    };
    auto gate = std::make_shared<Gate>();
    for (const char* id : {"c4", "c5"})
        server.route("PUT", std::string("/assets/g/") + id + "/K" + id, [gate](const RecordedRequest&) {
            std::unique_lock lock(gate->mutex);
            ++gate->waiting;
            gate->changed.notify_all();
            gate->changed.wait(lock, [&] { return gate->open; });
            return StorageAnswer{500, {}, "{}"};
        });
    struct Release {
        std::shared_ptr<Gate> gate;
        ~Release() { gate->release(); }
    } release{gate};
    makeController("m");
    scan();
    controller->setMode(0);
    {
        std::unique_lock lock(gate->mutex);
        ASSERT_TRUE(gate->changed.wait_for(lock, std::chrono::seconds(20), [&] { return gate->waiting == 2; }));
    }
    EXPECT_TRUE(controller->hasActivePushes());
    postNetworkStatus(VoruzaNetworkStatusNone);
    auto lines =
        linesAfterSync({"pushFinished:c4:VoruzaNetworkErrorDomain/4", "pushFinished:c5:VoruzaNetworkErrorDomain/4"});
    EXPECT_GT(indexOf(lines, "finished"), indexOf(lines, "pushFinished:c4:VoruzaNetworkErrorDomain/4"));
    EXPECT_GT(indexOf(lines, "finished"), indexOf(lines, "pushFinished:c5:VoruzaNetworkErrorDomain/4"));
    EXPECT_EQ(delegate->lines.count("finished"), 1u);
    EXPECT_LT(indexOf(lines, "disabled:1"), indexOf(lines, "finished"));
    // Failed, they are neither queued nor unresolved.
    EXPECT_TRUE(controller->compositeIDsToPush().empty());
    EXPECT_TRUE(controller->unresolvedPushedCompositeIDs().empty());
}

TEST_F(SyncControllerTest, DeclaredOperationsThatAreNotBuiltRefuse)
{
    makeComposites({"c1"});
    makeController("m");
    auto c1 = shelf.get("c1");
    const std::vector<std::pair<std::string, std::function<void()>>> rows = {
        {"setMaxLocalStorageSizeInMB is not implemented yet.", [&] { controller->setMaxLocalStorageSizeInMB(5); }},
        {"currentLocalStorageSizeInMB is not implemented yet.",
         [&] { (void)controller->currentLocalStorageSizeInMB(); }},
        {"pullManifestOnly is not implemented yet.", [&] { controller->addCompositeToPullQueue(*c1, 0, false, true); }},
        {"addComponentsForPartialPull is not implemented yet.",
         [&] { controller->addCompositeForPartialPull(*c1, {"K"}, 0); }},
        {"forceManagedStorageUpdate is not implemented yet.", [&] { controller->forceManagedStorageUpdate(); }},
        {"restoreTrackedCollection is not implemented yet.",
         [&] { controller->restoreTrackedCollection(nullptr, "m"); }},
        {"getTrackedCollection not implemented yet.", [&] { (void)controller->getTrackedCollectionForSyncGroup("m"); }},
    };
    for (const auto& [reason, call] : rows) {
        try {
            call();
            ADD_FAILURE() << "no refusal: " << reason;
        } catch (const ns::NamedException& e) {
            EXPECT_EQ(e.name(), "This method or property has not yet been implemented.");
            EXPECT_EQ(e.reason(), reason);
        }
    }
    EXPECT_TRUE(controller->compositeIDsToPull().empty());
    controller->setPermitBackgroundExecution(false);
    EXPECT_TRUE(controller->permitBackgroundExecution());
    EXPECT_THROW(controller->setPermitBackgroundExecution(true), ns::InvalidArgumentException);
    EXPECT_EQ(controller->mode(), 2);
    EXPECT_EQ(controller->syncAllowedByNetworkStatusMask(), 2u);
    EXPECT_TRUE(controller->isInSync());
}

} // namespace

} // namespace sync_controller_test
