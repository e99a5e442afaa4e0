/*
 * Drives the synchronisation of an asset context from both ends: tests change projects locally,
 * and send reports of remote changes by calling downloadProject and deleteProject as a watcher
 * would. The transfers run on the context's operation queue through a double that copies manifests
 * to and from a folder, and their results come back through the main run loop. Tests therefore run
 * that loop until the context's scheduled sets are empty before they look at the outcome. Setting
 * the account token starts the synchronisation, and the manual clock decides when its timer fires.
 * Token renewal is tested with real requests to a scripted storage server.
 */
#include "AssetTestSupport.h"

#include "kit/account/TWKAccountModel.h"
#include "kit/account/TWKAccountService.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKCompositeTransfer.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/storage/dcx/VoruzaDCXPushJournal.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/foundation/urls/URL.h"
#include "platform/net/URLRequest.h"
#include "platform/foundation/testing/ConfigurationFile.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace assettest;
using voruza::testing::StorageAnswer;

namespace {

// Pulls and pushes over a "server" folder of composites: a pull writes the server's manifest into the
// composite's pulled branch, a push records the current branch and writes it to the server and the
// pushed branch. Either can fail per GUID, or hold until the test releases it.
class TransferDouble : public TWKCompositeTransfer {
public:
    explicit TransferDouble(std::string serverRoot) : server(std::move(serverRoot)) {}

    void pullComposite(const CompositePtr& composite, const SessionPtr&, const QueuePtr& onQueue, long,
                       PullCompletion completion) override
    {
        onQueue->addOperationWithBlock([this, composite, completion] {
            auto guid = composite->compositeId().value_or("");
            waitWhileHeld(guid);
            // Counted after the hold but before the failure check: a held pull does not show yet,
            // while a failed one does.
            ++pulls;
            if (auto error = failureFor(guid))
                return completion(nullptr, error);
            auto manifest = VoruzaDCXManifest::manifestWithContentsOfFile(server + "/" + guid + "/manifest");
            // A GUID the server folder does not have answers code 6, the one code that the table
            // of pull errors below expects to queue a deletion for a new project.
            if (!manifest)
                return completion(nullptr, ns::Error::create(VoruzaDCXErrorDomain, 6));
            // Pulls and pushes draw on one counter, so no two transfers hand out the same version:
            // etag-1, etag-2 and so on.
            manifest->setEtag("etag-" + std::to_string(++etags));
            ns::ErrorPtr error;
            // A project new to the device may have no folder yet, and the manifests below need
            // one.
            EXPECT_TRUE(ns::FileManager::defaultManager()->createDirectoryAtPath(*composite->path(), true));
            // Both files are written before the branch takes the manifest, so a failed write ends
            // the pull with the pulled branch in memory as it was.
            if (!manifest->writeToFile(*composite->pulledManifestPath(), true, &error) ||
                !manifest->writeToFile(*composite->pulledManifestBasePath(), false, &error))
                return completion(nullptr, error);
            composite->updatePulledBranchWithManifest(manifest);
            completion(composite->pulled(), nullptr);
        });
    }
    void pushComposite(const CompositePtr& composite, bool, const SessionPtr&, const QueuePtr& onQueue, long priority,
                       PushCompletion completion) override
    {
        EXPECT_EQ(priority, 4);
        auto op = ns::BlockOperation::create([this, composite, completion] {
            auto guid = composite->compositeId().value_or("");
            waitWhileHeld(guid);
            {
                // The GUID is recorded before the failure check, so failed pushes are listed too.
                // The inner block has to end before failureFor, which locks the same mutex;
                // std::mutex cannot be locked twice by one thread.
                std::lock_guard lock(mutex);
                pushed.push_back(guid);
            }
            if (auto error = failureFor(guid))
                return completion(false, error);
            // The new etag goes on a copy, so the current branch's own manifest is not changed by
            // the push.
            auto manifest = composite->current()->manifest()->copy();
            manifest->setEtag("etag-" + std::to_string(++etags));
            ns::ErrorPtr error;
            EXPECT_TRUE(ns::FileManager::defaultManager()->createDirectoryAtPath(server + "/" + guid, true));
            if (!manifest->writeToFile(server + "/" + guid + "/manifest", false, &error) ||
                !manifest->writeToFile(*composite->pushedManifestPath(), false, &error) ||
                !manifest->writeToFile(*composite->pushedManifestBasePath(), false, &error))
                return completion(false, error);
            // What the engine leaves behind a finished push: a complete journal beside the pushed manifest.
            auto journal = VoruzaDCXPushJournal::createWithComposite(composite, std::nullopt,
                                                                     *composite->pushJournalPath(), false, &error);
            if (!journal)
                return completion(false, error);
            journal->setCompositeHref(composite->href());
            journal->recordUploadedManifest(*manifest);
            // The journal gets the href and the uploaded manifest before it is written, since the
            // file is to describe a finished push.
            if (!journal->writeToFileWithError(&error))
                return completion(false, error);
            // Comes last, once the server's copy, the pushed manifests and the journal are on
            // disk; an error before this point leaves the pushed branch in memory as it was.
            composite->updatePushedBranchWithManifest(manifest);
            completion(true, nullptr);
        });
        // A pull is added as a plain block without a priority of its own, so a waiting push is
        // preferred to waiting pulls.
        op->setQueuePriority(ns::OperationQueuePriority::High);
        onQueue->addOperation(op);
    }

    // A failure stays: later pulls and pushes of the GUID end with it too, until another call for
    // the same GUID replaces it.
    void fail(const std::string& guid, const char* domain, long code)
    {
        std::lock_guard lock(mutex);
        failures[guid] = ns::Error::create(domain, code);
    }
    // Stops transfers of the GUID that have not yet passed waitWhileHeld, so it has to be called
    // before the transfer starts. A held transfer blocks its queue thread, and each hold needs a
    // release before TearDown waits for the queue.
    void hold(const std::string& guid)
    {
        std::lock_guard lock(mutex);
        held.insert(guid);
    }
    void release(const std::string& guid)
    {
        {
            std::lock_guard lock(mutex);
            held.erase(guid);
        }
        // Transfers of different GUIDs wait on one condition variable, so all are woken and each
        // checks its own GUID. The lock is given up first, so a woken thread does not run straight
        // into it.
        changed.notify_all();
    }
    // Returns a copy taken under the lock, because queue threads may append while the test
    // compares.
    std::vector<std::string> pushedGuids()
    {
        std::lock_guard lock(mutex);
        return pushed;
    }

    std::string server;
    // Atomic because queue threads raise it while the test's main loop reads it without the mutex.
    std::atomic<int> pulls{0};

private:
    void waitWhileHeld(const std::string& guid)
    {
        std::unique_lock lock(mutex);
        // The condition is checked before the first wait, so a GUID that is not held, or was
        // released early, passes at once; a spurious wake-up goes back to waiting.
        changed.wait(lock, [&] { return !held.count(guid); });
    }
    ns::ErrorPtr failureFor(const std::string& guid)
    {
        std::lock_guard lock(mutex);
        auto it = failures.find(guid);
        return it == failures.end() ? nullptr : it->second;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::string> held;
    std::map<std::string, ns::ErrorPtr> failures;
    std::vector<std::string> pushed;
    std::atomic<int> etags{0};
};

// Hands out token-1 until a refresh succeeds and token-2 from then on. A refused refresh keeps the
// old token but still counts, so a test can tell that a renewal was tried. The lock covers calls
// from other threads than the test's own.
class TokenDouble : public TWKAccountToken {
public:
    TokenDouble() : TWKAccountToken(nullptr) {}
    std::optional<std::string> getToken() override
    {
        std::lock_guard lock(mutex);
        return token;
    }
    bool refresh(bool) override
    {
        std::lock_guard lock(mutex);
        ++refreshes;
        if (!refreshSucceeds)
            return false;
        token = "token-2";
        return true;
    }
    std::mutex mutex;
    std::string token = "token-1";
    bool refreshSucceeds = true;
    int refreshes = 0;
};

// Has no lock, so its counters hold only as long as the context calls its delegate on the main
// thread, where the tests read them.
class RecordingDelegate : public TWKAssetContextDelegate {
public:
    void TWKAssetContextTokenInvalid(TWKAnyAssetContext&) override { ++tokenInvalid; }
    void TWKAssetContextDownloadedChanges(TWKAnyAssetContext&, const std::shared_ptr<TWKAnyProjectAsset>& p) override
    {
        // Remote deletions are announced through this call as well, not only pulled changes; the
        // test of remote deletions counts both of its projects here.
        downloaded.push_back(TWKProjectAssetBehind(p));
    }
    void TWKAssetContextQuotaExceeded(TWKAnyAssetContext&) override { ++quota; }
    int tokenInvalid = 0;
    int quota = 0;
    std::vector<std::shared_ptr<TWKProjectAsset>> downloaded;
};

StorageAnswer status(int code, std::string body = {})
{
    StorageAnswer answer;
    answer.status = code;
    answer.body = std::move(body);
    return answer;
}

// Builds what a watcher would report. An etag other than the one in the project's row means a
// version the device lacks; the reports of deletions go without one.
std::shared_ptr<VoruzaStorageResourceItem> resource(const std::string& guid, std::optional<std::string> etag = {})
{
    auto r = VoruzaStorageResourceItem::resourceFromHref("assets/voruzapelloc/" + guid);
    r->setEtag(std::move(etag));
    return r;
}

} // namespace

// The store's synchronisation on the manual clock, over the transfer double; the watcher polls a loopback
// storage server that knows nothing, so only the reports a test sends arrive.
class AssetContextSyncTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        auto config =
            ns::Dictionary::create({{ns::AppConfiguration::kStorageServiceProductionURL, storage.baseURL("prod/")},
                                    {ns::AppConfiguration::kStorageServiceStageURL, storage.baseURL("stage/")}});
        std::string plist = (dir / "Configuration.plist").string();
        ASSERT_TRUE(
            ns::PropertyListSerialization::writePropertyList(ns::Value(config), plist, ns::PropertyListFormat::XML));
        // The configuration and the account model have to be in place before the store opens, so
        // that its service is pointed at the scripted server.
        ns::testing::ConfigurationFile::use(plist);
        fs::create_directories(dir / "server");
        transfer = std::make_shared<TransferDouble>((dir / "server").string());
        TWKAccountModel::setInstance(std::make_shared<TWKAccountModel>());
        // State 1 meets the context's initial minimum of 1, so a test has only to set a token for
        // synchronisation to start.
        TWKAccountModel::instance()->setNetworkState(1);
        open();
        // Delegate and transfer double are set while there is no token yet, so no transfer can
        // start without them.
        context->setDelegate(delegate);
        context->setCompositeTransfer(transfer);
        TWKAssetContext::logSyncMessages(true);
    }
    void TearDown() override
    {
        TWKAssetContext::logSyncMessages(false);
        if (context)
            context->shutdown();
        context->dcxOperationQueue()->setSuspended(false);
        // A suspended queue starts none of its operations, so it has to be resumed for this wait
        // to end. A GUID that a test left held would block here for good.
        context->dcxOperationQueue()->waitUntilAllOperationsAreFinished();
        // Results that the last transfers posted are run now, while the account model and the
        // store are still there to receive them.
        ns::RunLoop::main().runUntilIdle();
        TWKAccountModel::setInstance(nullptr);
        ns::testing::ConfigurationFile::use("");
        StoreTest::TearDown();
    }
    // Runs the main loop until `done`, letting the transfer queue's threads post their results.
    void runUntil(const std::function<bool()>& done) { ns::RunLoop::main().runUntil(done); }
    void runUntilTransfersEnd()
    {
        // Looks only at transfers that are scheduled. A report that is merely pending does not
        // keep this waiting, so tests check the pending sets on their own. The idle run afterwards
        // delivers what the last transfer still posted.
        runUntil([&] { return context->dcxScheduledDownloads().empty() && context->dcxScheduledUploads().empty(); });
        ns::RunLoop::main().runUntilIdle();
    }
    void signIn() { context->setAccountToken(token); }
    // A project on the server only: a composite made elsewhere with `pages` pages.
    void serverProject(const std::string& guid, int pages)
    {
        auto composite = VoruzaDCXComposite::createWithName("Remote " + guid, std::string(kProjectType),
                                                            (dir / "server" / guid).string(), 0, guid);
        for (int i = 0; i < pages; ++i)
            composite->current()->addChild(VoruzaDCXMutableManifestNode::createWithId(std::nullopt, std::nullopt),
                                           nullptr, nullptr);
        ns::ErrorPtr error;
        ASSERT_TRUE(composite->commitChangesWithError(&error));
    }
    // A project of the root collection with changes to push; the pass runs once it is listed.
    std::shared_ptr<TWKProjectAsset> rootProject(const std::string& guid)
    {
        auto project = addProject(guid, context->rootCollection());
        context->scheduleUploads();
        return project;
    }

    // One request of the context's own service to the storage host; its answer comes back by the main loop.
    std::shared_ptr<VoruzaNetworkHTTPResponse> sendThroughService(const std::string& path)
    {
        std::shared_ptr<VoruzaNetworkHTTPResponse> answer;
        ns::URLRequest request(*ns::URL::URLWithString(storage.baseURL(path)));
        // The callback captures a local by reference, which holds because this method does not
        // return before the answer is set. The value is written on the main thread, the one that
        // reads it, so it needs no lock.
        context->dcxService()->getResponseForDataRequest(request, 0, {}, [&answer](const auto& response) {
            ns::RunLoop::performOnMainThread([&answer, response] { answer = response; }, false);
        });
        runUntil([&] { return answer != nullptr; });
        return answer;
    }

    // Timers fire only when a test moves this clock, so a run of the loop does not set off a timed
    // pass by itself.
    ns::testing::ManualClockScope clock;
    voruza::testing::ScriptedStorageServer storage;
    std::shared_ptr<TransferDouble> transfer;
    std::shared_ptr<TokenDouble> token = std::make_shared<TokenDouble>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(AssetContextSyncTest, NetworkStateAndTokenStartAndPauseSynchronisation)
{
    // State 2 does not meet the minimum of 1, so the token alone must start nothing.
    TWKAccountModel::instance()->setNetworkState(2);
    signIn();
    EXPECT_FALSE(context->dcxSchedulingTimer());
    EXPECT_TRUE(context->dcxOperationQueue()->isSuspended());
    EXPECT_TRUE(context->dcxService()->isSuspended());

    // The values on either side of 1 and 2 are refused, and the minimum stays at 1.
    for (int ignored : {0, 3}) {
        context->setMinimumNetworkStateForSynchronizing(ignored);
        EXPECT_EQ(context->minimumNetworkStateForSynchronizing(), 1);
        EXPECT_FALSE(context->dcxSchedulingTimer());
    }
    // The minimum now admits the present state 2, and synchronisation starts at once with the
    // token set earlier.
    context->setMinimumNetworkStateForSynchronizing(2);
    auto timer = context->dcxSchedulingTimer();
    ASSERT_TRUE(timer);
    EXPECT_FALSE(context->dcxOperationQueue()->isSuspended());
    EXPECT_TRUE(context->dcxSyncGroupMonitor());
    signIn();
    EXPECT_EQ(context->dcxSchedulingTimer(), timer) << "a second token set starts no second timer";
    EXPECT_EQ(context->dcxService()->authToken(), std::optional<std::string>("token-1"));

    // State 0 pauses whatever the minimum is. The old timer must also be invalid, not just
    // forgotten, or it could still fire.
    TWKAccountModel::instance()->setNetworkState(0);
    EXPECT_FALSE(context->dcxSchedulingTimer());
    EXPECT_FALSE(timer->isValid());
    EXPECT_TRUE(context->dcxOperationQueue()->isSuspended());
}

TEST_F(AssetContextSyncTest, TheTimerPushesChangedProjectsEveryMinute)
{
    signIn();
    auto project = rootProject("P-1");
    runUntilTransfersEnd();
    EXPECT_EQ(transfer->pushedGuids(), std::vector<std::string>{"P-1"});
    EXPECT_FALSE(project->requiresUploadToCloud());
    EXPECT_TRUE(fs::exists(dir / "server" / "P-1" / "manifest"));

    project->addDocument();
    // With false this only saves: the count stays at 1 until the timer's pass.
    EXPECT_EQ(project->saveAndSyncNow(false), nullptr);
    EXPECT_EQ(transfer->pushedGuids().size(), 1u);
    // One full interval on the manual clock fires the timer, whose pass finds the changed project
    // and pushes it a second time.
    ns::RunLoop::main().runFor(std::chrono::seconds(60));
    runUntilTransfersEnd();
    EXPECT_EQ(transfer->pushedGuids().size(), 2u);
}

TEST_F(AssetContextSyncTest, WatcherReportsOfChangesAndTheirBookkeeping)
{
    signIn();
    auto project = rootProject("P-1");
    runUntilTransfersEnd();
    // The row's etag comes from the push just finished, so a report carrying it describes what the
    // device already has.
    auto etag = context->fetchAssetManagedObject("P-1")->valueForKey(TWKAssetContext::ETAG_ATTRIBUTE()).string();
    ASSERT_TRUE(etag);

    // The version the device has: nothing to pull.
    context->downloadProject(resource("P-1", *etag));
    EXPECT_TRUE(context->dcxPendingDownloads().empty());
    EXPECT_TRUE(context->dcxScheduledDownloads().empty());

    // During a push the pull waits, and starts once the push is over.
    project->addDocument();
    // The hold has to precede the save: save() schedules the push at once, and the push must still
    // be running when the report arrives.
    transfer->hold("P-1");
    EXPECT_EQ(project->save(), nullptr);
    ASSERT_TRUE(context->dcxScheduledUploads().count("P-1"));
    context->downloadProject(resource("P-1", "newer"));
    EXPECT_TRUE(context->dcxPendingDownloads().count("P-1"));
    EXPECT_EQ(transfer->pulls, 0);
    transfer->release("P-1");
    // No further report is sent. The end of the push alone has to start the waiting pull.
    runUntil([&] { return transfer->pulls == 1; });
    runUntilTransfersEnd();
    EXPECT_TRUE(context->dcxPendingDownloads().empty());
    // A finished pull does not touch the project's current branch; it marks the project for
    // merging and tells the delegate once.
    ASSERT_TRUE(project->requiresMergeFromCloud());
    ASSERT_EQ(delegate->downloaded.size(), 1u);

    // Waiting for its merge, a further report stays pending until the merge.
    context->downloadProject(resource("P-1", "newest"));
    EXPECT_TRUE(context->dcxPendingDownloads().count("P-1"));
    context->mergeDownloadedAsset(project);
    EXPECT_FALSE(project->requiresMergeFromCloud());
    // Runs a pass by hand instead of moving the clock. With the merge done, the pending report
    // leaves its set and becomes the second pull.
    context->handleTimer(nullptr);
    EXPECT_FALSE(context->dcxPendingDownloads().count("P-1"));
    runUntilTransfersEnd();
    EXPECT_EQ(transfer->pulls, 2);
}

TEST_F(AssetContextSyncTest, PullErrorsQueueTheProjectWhereTheirRowSays)
{
    struct Row {
        const char* domain;
        long code;
        const char* set; // "downloads", "deletions" or nothing
    };
    // Each row gives an error and the set in which a project new to the device must end up. Rows
    // with an empty set drop the report altogether, among them an unknown domain, although it uses
    // code 1, which is retried in two other domains.
    const Row rows[] = {
        {VoruzaNetworkErrorDomain, 1, "downloads"},
        {VoruzaNetworkErrorDomain, 3, "downloads"},
        {VoruzaNetworkErrorDomain, 4, "downloads"},
        {VoruzaNetworkErrorDomain, 5, "downloads"},
        {VoruzaNetworkErrorDomain, 6, "downloads"},
        {VoruzaAssetErrorDomain, 2, "downloads"},
        {VoruzaAssetErrorDomain, 9, "downloads"},
        {VoruzaAssetErrorDomain, 11, "downloads"},
        {VoruzaDCXErrorDomain, 1, "downloads"},
        {VoruzaDCXErrorDomain, 2, "downloads"},
        {VoruzaDCXErrorDomain, 8, "downloads"},
        {VoruzaDCXErrorDomain, 9, "downloads"},
        {VoruzaDCXErrorDomain, 15, "downloads"},
        {VoruzaDCXErrorDomain, 6, "deletions"},
        {VoruzaDCXErrorDomain, 3, ""},
        {VoruzaNetworkErrorDomain, 7, ""},
        {VoruzaAssetErrorDomain, 7, ""},
        {"SomeOtherDomain", 1, ""},
    };
    signIn();
    for (auto& row : rows) {
        SCOPED_TRACE(std::string(row.domain) + " " + std::to_string(row.code));
        transfer->fail("N-1", row.domain, row.code);
        context->downloadProject(resource("N-1", "e"));
        runUntilTransfersEnd();
        // Made a string so that the comparisons below compare the text and not the pointers.
        std::string set = row.set;
        EXPECT_EQ(context->dcxPendingDownloads().count("N-1"), set == "downloads" ? 1u : 0u);
        EXPECT_EQ(context->dcxPendingDeletions().count("N-1"), set == "deletions" ? 1u : 0u);
        EXPECT_FALSE(fs::exists(fs::path(root) / "projects" / "N-1")) << "a failed new pull leaves no folder";
        // Start the next row from nothing pending.
        context->processDeletion("N-1");
        // The accessors return const references, so the cast reaches the context's own sets.
        // Without clearing them, a row that queues nothing would find the entry of the row before.
        const_cast<std::set<std::string>&>(context->dcxPendingDownloads()).clear();
        const_cast<std::set<std::string>&>(context->dcxPendingDeletions()).clear();
    }
}

TEST_F(AssetContextSyncTest, AMissingCompositeQueuesADeletionOnlyForAChangedProject)
{
    signIn();
    auto project = rootProject("P-1");
    runUntilTransfersEnd();
    auto& pendingDeletions = const_cast<std::set<std::string>&>(context->dcxPendingDeletions());
    // The unchanged round has to come first: once edited, the project keeps its unsent change,
    // since no later transfer of it succeeds.
    for (bool changed : {false, true}) {
        for (long code : {3, 5, 10}) {
            SCOPED_TRACE(std::to_string(code) + (changed ? " changed" : " unchanged"));
            pendingDeletions.clear();
            transfer->fail("P-1", VoruzaDCXErrorDomain, code);
            // Keeps the pull among the scheduled downloads, so that the edit below falls in the
            // middle of it.
            transfer->hold("P-1");
            // The etag differs for each code and is never the one in the row, so no report is
            // passed over as already known.
            context->downloadProject(resource("P-1", "newer-" + std::to_string(code)));
            ASSERT_TRUE(context->dcxScheduledDownloads().count("P-1"));
            if (changed) {
                // Edited while the pull runs: the push waits for the pull to end.
                project->addDocument();
                EXPECT_EQ(project->save(), nullptr);
            }
            ASSERT_EQ(project->requiresUploadToCloud(), changed);
            transfer->release("P-1");
            runUntil([&] { return context->dcxScheduledDownloads().empty(); });
            // Without local changes the error leaves nothing queued. With them a deletion is
            // queued, and neither a new pull nor the push that was waiting may start.
            EXPECT_EQ(pendingDeletions.count("P-1"), changed ? 1u : 0u);
            EXPECT_FALSE(context->dcxPendingDownloads().count("P-1"));
            EXPECT_TRUE(context->dcxScheduledUploads().empty());
        }
    }
}

TEST_F(AssetContextSyncTest, PushConflictsPullAndQuotaReachesTheDelegate)
{
    std::vector<std::string> lines;
    ns::LogCapture capture([&](ns::LogLevel, std::string_view line) { lines.emplace_back(line); });
    rootProject("P-1");
    rootProject("P-2");
    // Code 7 stands for a conflict in this test and code 10 for an exceeded quota. Both are set
    // before the token, so the first pushes already fail.
    transfer->fail("P-1", VoruzaAssetErrorDomain, 7);
    transfer->fail("P-2", VoruzaAssetErrorDomain, 10);
    transfer->hold("P-1"); // the conflict's pull must not start before the test looks
    signIn();
    // The push of P-2 ends with its quota error while P-1 is still held, which leaves exactly one
    // upload scheduled.
    runUntil([&] { return context->dcxScheduledUploads().size() == 1; });
    EXPECT_EQ(delegate->quota, 1);
    transfer->release("P-1");
    runUntil([&] { return context->dcxScheduledUploads().empty(); });
    bool logged = false;
    for (auto& line : lines)
        logged |= line.rfind("Conflicting changes with the pellocbook named", 0) == 0 && line.find("P-1") != line.npos;
    EXPECT_TRUE(logged);
    // Both outcomes are right: the pull that follows the conflict may still be pending or may
    // already have run, depending on the queue's threads.
    EXPECT_TRUE(context->dcxPendingDownloads().count("P-1") || transfer->pulls > 0);
}

TEST_F(AssetContextSyncTest, AProjectOutsideEveryCollectionIsPushedOnlyWhenDeleted)
{
    writeComposite("L-1", 0);
    auto loose = context->createProject("L-1");
    // The project becomes known to the store here without being added to a collection, and a plain
    // save must then not lead to a push.
    context->assetAcquired(loose);
    EXPECT_EQ(loose->save(), nullptr);
    signIn();
    runUntilTransfersEnd();
    EXPECT_TRUE(transfer->pushedGuids().empty());
    // The state has to be committed as well, so that the pass started below finds a deletion to
    // send.
    loose->dcxComposite()->current()->setCompositeState(std::string(VoruzaDCXAssetStatePendingDelete));
    ns::ErrorPtr error;
    ASSERT_TRUE(loose->dcxComposite()->commitChangesWithError(&error));
    context->scheduleUploads();
    runUntilTransfersEnd();
    EXPECT_EQ(transfer->pushedGuids(), std::vector<std::string>{"L-1"});
}

TEST_F(AssetContextSyncTest, ResourceNamesThatLeaveTheStoreAreIgnored)
{
    signIn();
    // The first name is the parent folder, the second decodes to a/../../x, and the empty string
    // stands for a resource whose name is blank.
    for (auto* href : {"assets/voruzapelloc/..", "assets/voruzapelloc/a%2F..%2F..%2Fx", ""}) {
        SCOPED_TRACE(href);
        // The blank case starts from a valid address and has its name emptied afterwards, so that
        // only the name is at fault.
        auto r = VoruzaStorageResourceItem::resourceFromHref(*href ? href : "assets/voruzapelloc/x");
        if (!*href)
            r->setName(std::string());
        // The name has to be present, or the report could be ignored for lacking one and the case
        // would show nothing.
        ASSERT_TRUE(r->name());
        context->downloadProject(r);
        context->deleteProject(r);
        EXPECT_TRUE(context->dcxPendingDownloads().empty());
        EXPECT_TRUE(context->dcxScheduledDownloads().empty());
        EXPECT_TRUE(context->dcxPendingDeletions().empty());
    }
    runUntilTransfersEnd();
    // Lists what lies outside the store and is newer than the store's information file, apart from
    // the configuration. An empty result shows that no report wrote beside the store.
    EXPECT_EQ(run("find '" + dir.string() + "' -newer '" + root + "/rootInfo.json.txt' -not -path '" + root +
                  "*' -not -name 'Configuration.plist'"),
              "");
    EXPECT_EQ(transfer->pulls, 0);
}

TEST_F(AssetContextSyncTest, AFailedRenewalDropsTheTokenAndPauses)
{
    signIn();
    // While the refresh succeeds, the answer is true and the service already has token-2 when the
    // call returns.
    EXPECT_TRUE(context->HTTPServiceAuthenticationDidFail(*context->dcxService()));
    EXPECT_EQ(context->dcxService()->authToken(), std::optional<std::string>("token-2"));

    token->refreshSucceeds = false;
    // Starts as true, so the false expected below can only come from the call.
    std::atomic<bool> answered{false}, answer{true};
    // The call is made from a second thread because the context drops its token on the main loop,
    // which has to be free to run meanwhile.
    std::thread worker([&] {
        answer = context->HTTPServiceAuthenticationDidFail(*context->dcxService());
        answered = true;
        ns::RunLoop::performOnMainThread([] {}, false); // wakes the loop to look
    });
    // Waits for both the answer and the dropped token, since they come from different threads and
    // in no fixed order.
    runUntil([&] { return answered && !context->accountToken(); });
    worker.join();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(answer);
    EXPECT_FALSE(context->accountToken());
    EXPECT_FALSE(context->dcxSchedulingTimer());
    EXPECT_TRUE(context->dcxService()->isSuspended());
    EXPECT_TRUE(context->dcxOperationQueue()->isSuspended());
    EXPECT_EQ(delegate->tokenInvalid, 1);
}

TEST_F(AssetContextSyncTest, AnUnauthorisedRequestRenewsTheTokenAndGoesAgain)
{
    signIn();
    // The answers are used in turn: the first request is refused, and the repeated one succeeds.
    storage.on("GET", "/prod/renewed", {status(401), status(200, "{}")});
    auto response = sendThroughService("prod/renewed");
    EXPECT_EQ(response->statusCode(), 200);
    EXPECT_FALSE(response->error());
    auto seen = storage.requestsTo("/prod/renewed");
    ASSERT_EQ(seen.size(), 2u);
    // The two headers show that the request was sent again with the new token and not merely
    // repeated.
    EXPECT_EQ(seen[0].header("authorization"), std::optional<std::string>("Bearer token-1"));
    EXPECT_EQ(seen[1].header("authorization"), std::optional<std::string>("Bearer token-2"));
    EXPECT_EQ(token->refreshes, 1);
    EXPECT_FALSE(context->dcxService()->isSuspended());
    EXPECT_TRUE(context->dcxSchedulingTimer());
    EXPECT_EQ(delegate->tokenInvalid, 0);

    // The renewed token is refused too and no newer one comes: the context lets go of it and pauses. The
    // token is dropped on the main loop before the request's answer is posted there.
    token->refreshSucceeds = false;
    storage.on("GET", "/prod/refused", status(401));
    response = sendThroughService("prod/refused");
    EXPECT_EQ(response->statusCode(), 401);
    ASSERT_TRUE(response->error());
    EXPECT_EQ(response->error()->code(), VoruzaNetworkErrorAuthenticationFailed);
    // Without a newer token there is no point in a second attempt, so the server sees a single
    // request. The refused refresh still counts, which brings the total to 2.
    EXPECT_EQ(storage.requestsTo("/prod/refused").size(), 1u);
    EXPECT_EQ(token->refreshes, 2);
    EXPECT_FALSE(context->accountToken());
    EXPECT_FALSE(context->dcxSchedulingTimer());
    EXPECT_TRUE(context->dcxService()->isSuspended());
    EXPECT_TRUE(context->dcxOperationQueue()->isSuspended());
    EXPECT_EQ(delegate->tokenInvalid, 1);
}

TEST_F(AssetContextSyncTest, UnavailableOrDroppedAnswersNeverRenewTheToken)
{
    struct Row {
        const char* name;
        StorageAnswer answer;
        std::size_t requests;
    };
    // Retries wait on the process clock, which only the test moves: without delays they go at once.
    const std::vector<double> delays{0, 0};
    // A 503 is asked three times, the first request and one for each of the two delays. A dropped
    // connection is not tried again.
    const Row rows[] = {
        {"503", status(503, "{}"), 1 + delays.size()},
        {"dropped", StorageAnswer::dropped(), 1},
    };
    signIn();
    context->dcxService()->setRetryOn5xxDelays(delays);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = std::string("/prod/") + row.name;
        storage.on("GET", path, row.answer);
        // The path is registered with a leading slash but appended to a base URL without one, so
        // /prod/503 becomes prod/503.
        auto response = sendThroughService(path.substr(1));
        EXPECT_EQ(storage.requestsTo(path).size(), row.requests);
        // A 503 may come with or without an error object. What matters is that an error, if there
        // is one, is not an authentication failure, as that would cost the user the token.
        EXPECT_TRUE(response->statusCode() == 503 || response->error());
        if (auto error = response->error()) {
            EXPECT_NE(error->code(), VoruzaNetworkErrorAuthenticationFailed);
        }
        for (auto& request : storage.requestsTo(path))
            EXPECT_EQ(request.header("authorization"), std::optional<std::string>("Bearer token-1"));
    }
    EXPECT_EQ(token->refreshes, 0);
    EXPECT_EQ(delegate->tokenInvalid, 0);
    EXPECT_TRUE(context->accountToken());
    EXPECT_FALSE(context->dcxService()->isSuspended());
    EXPECT_TRUE(context->dcxSchedulingTimer());
}

TEST_F(AssetContextSyncTest, PulledChangesMergeWithLocalOnesAndGoBackToTheServer)
{
    signIn();
    auto project = rootProject("P-1");
    runUntilTransfersEnd();
    // Taken before either side edits, as the common starting point for the counts below.
    auto pages = project->documentCount();
    // Another device adds a page on the server; this one adds one locally.
    {
        auto manifest = VoruzaDCXManifest::manifestWithContentsOfFile((dir / "server" / "P-1" / "manifest").string());
        ASSERT_TRUE(manifest);
        // The remote edit is made in a folder of its own, so neither the device's composite nor
        // its files are touched; only the finished manifest goes back to the server.
        auto composite = VoruzaDCXComposite::compositeFromManifest(manifest, (dir / "remote").string(), 0);
        composite->current()->addChild(
            VoruzaDCXMutableManifestNode::createWithId(std::string("REMOTE-PAGE"), std::nullopt), nullptr, nullptr);
        ASSERT_TRUE(
            composite->current()->manifest()->writeToFile((dir / "server" / "P-1" / "manifest").string(), true));
    }
    project->addDocument();
    // Saved without a push, because the double's push replaces the server's manifest and the
    // remote page would be gone before the pull.
    EXPECT_EQ(project->saveAndSyncNow(false), nullptr);
    context->downloadProject(resource("P-1", "changed"));
    runUntilTransfersEnd();
    ASSERT_TRUE(project->requiresMergeFromCloud());
    context->mergeDownloadedAsset(project);
    // The merge has to keep both additions: a project that had 1 page now has 3, one from each
    // side beside the old one.
    EXPECT_EQ(project->documentCount(), pages + 2);
    EXPECT_TRUE(project->documentWithGuid("REMOTE-PAGE"));
    // Nothing is asked for here: the merge itself has to schedule the push that takes the combined
    // pages to the server.
    runUntilTransfersEnd();
    auto server = VoruzaDCXManifest::manifestWithContentsOfFile((dir / "server" / "P-1" / "manifest").string());
    ASSERT_TRUE(server);
    EXPECT_EQ(server->children().size(), std::size_t(pages + 2));
    EXPECT_TRUE(server->findNodeById("REMOTE-PAGE")) << "the server holds both pages";
}

TEST_F(AssetContextSyncTest, RemoteDeletions)
{
    signIn();
    auto unchanged = rootProject("P-1");
    auto changed = rootProject("P-2");
    runUntilTransfersEnd();
    fs::remove_all(dir / "server" / "P-1");
    fs::remove_all(dir / "server" / "P-2");

    changed->addDocument();
    // P-2 now has a change the server never got, which is what sets it apart from P-1 when both
    // are reported deleted.
    EXPECT_EQ(changed->saveAndSyncNow(false), nullptr);
    // With both GUIDs held, no transfer of them can finish while the deletions are being handled.
    transfer->hold("P-2");
    transfer->hold("P-1");
    context->deleteProject(resource("P-1"));
    context->deleteProject(resource("P-2"));
    ns::RunLoop::main().runUntilIdle();
    // The reports alone change no project on disk yet; they are announced to the delegate and
    // carried out by the merge below.
    ASSERT_EQ(delegate->downloaded.size(), 2u);
    std::vector<std::shared_ptr<TWKProjectAsset>> listed;
    int calls = 0;
    context->mergeAllDownloadedAssets([&](auto& projects) {
        ++calls;
        listed = projects;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(listed.size(), 2u);

    // The unchanged project goes completely, with its folder and its row.
    EXPECT_FALSE(fs::exists(fs::path(root) / "projects" / "P-1"));
    EXPECT_EQ(sql("select count(*) from TWKAssetManagedObject where guid='P-1';"), "0\n");
    // The changed project lives on as a new one: it gets a fresh GUID and a folder of that name,
    // loses its tie to the deleted composite, stays in the root collection and is scheduled for
    // upload. Looking it up as P-2 after the merge would fail.
    EXPECT_NE(changed->guid(), "P-2");
    EXPECT_TRUE(fs::exists(fs::path(root) / "projects" / changed->guid()));
    EXPECT_FALSE(changed->dcxComposite()->isBound());
    EXPECT_EQ(context->rootCollection()->indexOfAsset(changed), 0);
    EXPECT_TRUE(context->dcxScheduledUploads().count(changed->guid()));
    transfer->release("P-1");
    transfer->release("P-2");

    calls = 0;
    // With nothing left to merge the callback must still come, once and with an empty list, so
    // that a caller waiting for it goes on.
    context->mergeAllDownloadedAssets([&](auto& projects) {
        ++calls;
        EXPECT_TRUE(projects.empty());
    });
    EXPECT_EQ(calls, 1);
}

TEST_F(AssetContextSyncTest, DeleteReportsWithoutARowOrDuringAPush)
{
    // The store has no row for this GUID, so there is nothing to delete and nothing to remember.
    context->deleteProject(resource("NO-ROW"));
    EXPECT_TRUE(context->dcxPendingDeletions().empty());

    signIn();
    auto project = rootProject("P-1");
    runUntilTransfersEnd();
    project->addDocument();
    // Keeps the push running, so that both reports below can only be queued.
    transfer->hold("P-1");
    EXPECT_EQ(project->save(), nullptr);
    ASSERT_TRUE(context->dcxScheduledUploads().count("P-1"));
    context->downloadProject(resource("P-1", "newer"));
    // The deletion takes the place of the waiting download: a GUID must not stay in both sets, or
    // the project would be pulled again after it was deleted.
    context->deleteProject(resource("P-1"));
    EXPECT_TRUE(context->dcxPendingDeletions().count("P-1"));
    EXPECT_FALSE(context->dcxPendingDownloads().count("P-1"));
    transfer->release("P-1");
    runUntilTransfersEnd();
}

TEST_F(AssetContextSyncTest, AServerChangeBringsBackAProjectDeletedOnTheDevice)
{
    signIn();
    // Gives the collection a second member, so that the last position differs from the first when
    // P-1 returns.
    rootProject("OTHER");
    auto project = rootProject("P-1");
    runUntilTransfersEnd();
    // Without a token the removal below is not pushed, and the project stays marked as deleted on
    // the device.
    context->setAccountToken(nullptr);
    ASSERT_FALSE(context->rootCollection()->removeAsset(project));
    ASSERT_TRUE(context->isProjectDeleted(project));
    // The report is only remembered for now; the pull has to wait for the next sign-in.
    context->downloadProject(resource("P-1", "changed-elsewhere"));
    EXPECT_TRUE(context->dcxPendingDownloads().count("P-1"));

    signIn();
    runUntilTransfersEnd();
    EXPECT_EQ(transfer->pulls, 1);
    auto root = context->rootCollection();
    // The project comes back at the end of the collection, not at its old place: with OTHER at 0
    // it is found at 1.
    EXPECT_EQ(root->indexOfAsset(project), root->assetCount() - 1);
    EXPECT_FALSE(context->isProjectDeleted(project));
    EXPECT_TRUE(fs::exists(fs::path(root->context()->projectsPath()) / "P-1"));
}
