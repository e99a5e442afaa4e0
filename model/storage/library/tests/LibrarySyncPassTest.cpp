/*
 * Runs the manager's sync passes against a scripted server and checks what goes up, what comes
 * down and what the delegates hear. A pass is started by a poll, by a commit when the delegate
 * asks for it, or directly with doPushAndPull; it works through queues of libraries to push, pull
 * and delete, and may chain into another pass before the manager is idle. Two table tests call the
 * error handlers directly to fix which failures are retried, reported, treated as conflicts or
 * suspend sync, while the others go through real requests. Since passes run on other threads,
 * tests wait for a state and not for a single message, and clear the delegate's lines before the
 * step they want to observe. The last two tests keep changing libraries on the test's thread while
 * passes run.
 */
#include "ManagerTestSupport.h"

#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/VoruzaStorageResource.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <iterator>

using namespace librarytest;

namespace {

class LibrarySyncPassTest : public SyncingManagerFixture {
protected:
    // Counts the ends of passes heard since the lines were last cleared, so a count taken earlier
    // is comparable only if no clear lies in between.
    std::size_t finished()
    {
        const auto lines = delegate->lines();
        return std::count(lines.begin(), lines.end(), "finished");
    }
    // Counts the PUT requests to any path since the server started. Tests compare two such counts
    // rather than rely on the number itself.
    std::size_t uploads() const
    {
        const auto all = server.requests();
        return std::count_if(all.begin(), all.end(), [](const auto& r) { return r.method == "PUT"; });
    }

    // A chain of passes has ended: the last line is its end and nothing runs or waits.
    bool idleAfter(const std::vector<std::string>& lines)
    {
        return !lines.empty() && lines.back() == "finished" && !manager->getSyncStatus().isSyncing() &&
               !manager->hasActivePushes() && !manager->hasActivePulls();
    }

    // Sync on, each commit asking for a pass, and the monitor stopped after its first poll.
    void startSyncingOnCommitWithoutPolls()
    {
        // A failed ASSERT leaves just this helper, not the test that called it. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(startSyncing());
        delegate->onCommit = true;
        manager->registerDelegate(delegate, {});
        ASSERT_TRUE(delegate->waitForFinished(1));
        // Stopped only after the first poll has ended, so no poll can start a pass later and mix
        // with those the test brings about.
        manager->stopMonitor();
        delegate->clear();
    }
    // Empty while the server has no manifest for the library, so it also serves as the test of
    // whether a push has arrived.
    std::optional<std::string> manifestOf(const std::shared_ptr<VoruzaLibraryComposite>& library) const
    {
        return server.storedFile("/assets/voruza-libraries/" + library->libraryId() + "/manifest");
    }

    // The manager is given this shared pointer but forgets the delegate by its plain address,
    // which is why the tests end with deregisterDelegate(delegate.get()).
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(LibrarySyncPassTest, ACommittedLibraryIsPushedToItsGroupAndAnUnchangedPollUploadsNothing)
{
    ASSERT_TRUE(startSyncing());
    delegate->onCommit = true;
    manager->registerDelegate(delegate, {});
    ASSERT_TRUE(delegate->waitForFinished(1)) << "the first poll finds nothing to do";
    delegate->clear();

    auto library = create("Pushed");
    const std::string id = library->libraryId();
    ASSERT_TRUE(library->addElement(
        VoruzaLibraryMutableElement::elementWithName("Red", VoruzaDesignLibraryColorElementType), nullptr));
    const std::string href = "/assets/voruza-libraries/" + id;
    // The commit asks for its push on the manager's queue: the first poll's chained pass may end, and leave
    // the manager idle, before that push has begun.
    delegate->waitUntil([&](const std::vector<std::string>& lines) {
        // The three conditions cover different moments: the manager is idle, the manifest has
        // reached the server, and the library has taken note of it. Any one alone can hold too
        // early.
        return idleAfter(lines) && server.storedFile(href + "/manifest") && !library->hasUnsyncedChanges();
    });
    ASSERT_TRUE(server.storedFile(href + "/manifest")) << ::testing::PrintToString(delegate->lines());

    // The composite keeps its address without the leading slash that the server's paths have.
    EXPECT_EQ(library->dcxComposite()->href(), "assets/voruza-libraries/" + id);
    EXPECT_FALSE(library->hasUnsyncedChanges()) << "the push was accepted";
    EXPECT_TRUE(manager->workQueues().toPush.empty());
    const auto manifest = server.storedFile(href + "/manifest");
    ASSERT_TRUE(manifest);
    writeFile(root / "manifest.json", *manifest);
    // A separate JSON reader checks the stored manifest, so a fault shared by the program's own
    // writer and reader would not go unseen. The elements are the children of the manifest's first
    // child.
    EXPECT_EQ(python(root, R"(import json, sys
m = json.load(open(sys.argv[1]))
print(m["id"], m["name"], [e["name"] for e in m["children"][0]["children"]])
)",
                     root / "manifest.json"),
              id + " Pushed ['Red']\n")
        << *manifest;
    ASSERT_TRUE(manager->monitor());
    EXPECT_TRUE(manager->monitor()->resourceForComposite(*library->dcxComposite())) << "the monitor knows it";

    // The next poll: nothing changed here, nothing goes up, one pass reports its end.
    const auto puts = uploads();
    const auto before = polls();
    const auto ends = finished();
    clock.advance(std::chrono::seconds(60));
    // The lines are not cleared here, so the wait is for one end more than were already heard.
    ASSERT_TRUE(delegate->waitForFinished(ends + 1));
    EXPECT_GT(polls(), before);
    EXPECT_EQ(uploads(), puts);
    manager->deregisterDelegate(delegate.get());
}

TEST_F(LibrarySyncPassTest, APushFailureIsRetriedCountedReportedOrTurnedIntoAConflict)
{
    ASSERT_TRUE(startSyncing());
    manager->registerDelegate(delegate, {});
    // No pass may run meanwhile: a running one keeps a poll from resetting the counters.
    ASSERT_TRUE(delegate->waitForFinished(1));
    manager->stopMonitor();
    auto library = create("Failing");
    const auto error = [](const char* domain, long code) { return ns::Error::create(domain, code); };
    // One failure fed to the push handler several times in a row. The list of retries has one
    // answer per attempt: true means try again, false means stop.
    struct Row {
        const char* name;
        ns::ErrorPtr error;
        int attempts;
        std::vector<bool> retries;
        long reported; // -1: nothing given back
        bool conflicted;
    };
    // A counted failure gets five retries, so the sixth attempt answers false and gives the error
    // back. Failures treated as conflicts, or given back at once, answer false from the first
    // attempt.
    const std::vector<Row> rows = {
        {"network 1 is retried five times, then given back",
         error(VoruzaNetworkErrorDomain, 1),
         6,
         {true, true, true, true, true, false},
         1,
         false},
        {"network 3 is retried five times, then given back as itself",
         error(VoruzaNetworkErrorDomain, 3),
         6,
         {true, true, true, true, true, false},
         3,
         false},
        {"asset 4 is retried five times, then given back as itself",
         error(VoruzaAssetErrorDomain, 4),
         6,
         {true, true, true, true, true, false},
         4,
         false},
        {"asset 3 is retried five times, then given back as itself",
         error(VoruzaAssetErrorDomain, 3),
         6,
         {true, true, true, true, true, false},
         3,
         false},
        {"network 2 gives up with 33",
         error(VoruzaNetworkErrorDomain, 2),
         6,
         {true, true, true, true, true, false},
         VoruzaLibraryErrorTransfer,
         false},
        {"asset 2 is a conflict, uncounted", error(VoruzaAssetErrorDomain, 2), 7, std::vector<bool>(7, false), -1,
         true},
        {"a conflicting composite on the server is merged too", error(VoruzaDCXErrorDomain, 18), 1, {false}, -1, true},
        {"asset 8 is given back at once", error(VoruzaAssetErrorDomain, 8), 1, {false}, 8, false},
        {"asset 10 is given back at once", error(VoruzaAssetErrorDomain, 10), 1, {false}, 10, false},
    };
    for (const auto& row : rows) {
        manager->monitorHasStartedUpdate(nullptr); // every poll counts afresh
        std::vector<bool> retries;
        long reported = -1;
        bool conflicted = false;
        for (int i = 0; i < row.attempts; ++i) {
            bool conflict = false;
            ns::ErrorPtr report;
            // The report is fresh for each attempt, so the number kept is that of the last one
            // given back, while a conflict seen in any attempt is remembered.
            retries.push_back(manager->handlePushErrorForComposite(library, row.error, &conflict, &report));
            conflicted = conflicted || conflict;
            if (report)
                reported = report->code();
        }
        EXPECT_EQ(retries, row.retries) << row.name;
        EXPECT_EQ(reported, row.reported) << row.name;
        EXPECT_EQ(conflicted, row.conflicted) << row.name;
    }

    // Authentication: suspended with 31; from then on every failure waits, uncounted, for sync to return.
    manager->monitorHasStartedUpdate(nullptr);
    bool conflict = false;
    ns::ErrorPtr report;
    EXPECT_FALSE(manager->handlePushErrorForComposite(library, error(VoruzaNetworkErrorDomain, 5), &conflict, &report));
    EXPECT_EQ(code(report), VoruzaLibraryErrorSyncSuspended);
    EXPECT_TRUE(manager->isSyncSuspendedDueToAuthenticationError());
    // Seven attempts are more than the five retries allowed, so one that was counted would have
    // answered false by the end.
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(
            manager->handlePushErrorForComposite(library, error(VoruzaNetworkErrorDomain, 2), &conflict, &report));
        EXPECT_FALSE(report);
    }
    manager->unsuspendSyncDueToNewAuthenticationStatus();
    // The handlers share this counter, which makes it a probe: had the seven failures above been
    // counted, the first call here would already answer false.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(manager->incrementRetryStatusWithComposite(library->libraryId(), std::nullopt))
            << "nothing was counted while suspended";
    EXPECT_FALSE(manager->incrementRetryStatusWithComposite(library->libraryId(), std::nullopt));
    manager->deregisterDelegate(delegate.get());
}

// What a deletion's refused DELETE comes to, by the kind of refusal. The push carries the deletion; the server's
// refusal there is a conflict (asset 2) or a retry (a lost connection), and the pull that takes up a conflict
// finishes the deletion itself, retried as a failed pull until the server lets the library go. Only then does
// the library go here too. A poll whose retries ran out reports error 33 and the next poll pushes the deletion
// again.
TEST_F(LibrarySyncPassTest, ARefusedDeletionEndsAsTheSyncErrorRulesSay)
{
    ASSERT_TRUE(startSyncing());
    delegate->onCommit = true;
    manager->registerDelegate(delegate, {});
    ASSERT_TRUE(delegate->waitForFinished(1));
    using voruza::testing::StorageAnswer;
    // Both are server errors; the second also names a waiting time of one second in its header.
    const StorageAnswer refused{500, {}, R"({"reason":"busy"})"};
    const StorageAnswer unavailable{503, {{"Retry-After", "1"}}, R"({"reason":"later"})"};
    struct Row {
        const char* name;
        std::vector<StorageAnswer> answers; // the DELETE's first answers; the store answers after them
        std::size_t deletes;                // DELETEs the server saw in all
        std::vector<std::string> errors;    // what the delegates heard
        int polls; // the most polls after the deletion's own pass until it is done (its chained passes may end later)
    };
    // In the rows that are refused, the server sees one DELETE more than there are refusals: 3 and
    // 1 make 4, 8 and 1 make 9. Eight refusals are more than one poll's retries, so error 33 is
    // heard once and a later poll carries on. A 404 counts as success, which makes its single
    // DELETE the last.
    const std::vector<Row> rows = {
        {"500 three times", std::vector<StorageAnswer>(3, refused), 4, {}, 1},
        {"503 with retry-after eight times: one poll's retries run out",
         std::vector<StorageAnswer>(8, unavailable),
         9,
         {"error 33"},
         2},
        {"404 is the library already gone", {StorageAnswer{404, {}, R"({"reason":"gone"})"}}, 1, {}, 1},
        {"a dropped connection three times", std::vector<StorageAnswer>(3, StorageAnswer::dropped()), 4, {}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        delegate->clear();
        auto library = create(row.name);
        ASSERT_TRUE(library->addElement(
            VoruzaLibraryMutableElement::elementWithName("Red", VoruzaDesignLibraryColorElementType), nullptr));
        const std::string id = library->libraryId();
        const std::string stored = "/assets/voruza-libraries/" + id;
        // The library must be on the server before it is deleted here, or there would be nothing
        // for a DELETE to remove.
        delegate->waitUntil([&](const std::vector<std::string>& lines) {
            return idleAfter(lines) && manifestOf(library) && !library->hasUnsyncedChanges();
        });
        ASSERT_TRUE(manifestOf(library));
        // One entry is queued for each expected refusal before the deletion starts. The path ends
        // in a slash because that is the address the deletion is sent to.
        for (const auto& answer : row.answers)
            server.failOnce("DELETE", stored + "/", answer);

        delegate->clear();
        ASSERT_TRUE(manager->deleteLibraryWithId(id, nullptr));
        auto lines = delegate->waitUntil([&](const std::vector<std::string>& heard) { return idleAfter(heard); });
        int polls = 0;
        // Goes on polling while the library is still listed. The bound of eight keeps a deletion
        // that never ends from hanging the test; the row's own, smaller limit is checked
        // afterwards.
        for (; polls < 8 && manager->libraryWithId(id); ++polls) {
            // The lines already end in "finished" at this point. Without the count, the wait below
            // would be satisfied at once by the previous pass.
            const auto ends = finished();
            clock.advance(std::chrono::seconds(60));
            lines = delegate->waitUntil([&](const std::vector<std::string>& heard) {
                return std::size_t(std::count(heard.begin(), heard.end(), "finished")) > ends && idleAfter(heard);
            });
        }
        lines.erase(std::remove(lines.begin(), lines.end(), "finished"), lines.end());
        std::vector<std::string> errors;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(errors),
                     [](const std::string& line) { return line.rfind("error", 0) == 0; });
        EXPECT_FALSE(manager->libraryWithId(id)) << ::testing::PrintToString(lines);
        // The message must come exactly once, however many attempts the deletion took.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "deleted " + id), 1) << ::testing::PrintToString(lines);
        EXPECT_EQ(errors, row.errors);
        EXPECT_LE(polls, row.polls);
        const auto sent = server.requestsTo(stored + "/");
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const auto& r) { return r.method == "DELETE"; }),
                  long(row.deletes));
        // In the 404 row the scripted answer took the place of the store's own, so the store never
        // removed the directory and it is still there.
        if (row.answers.front().status != 404) {
            EXPECT_FALSE(server.storedDirectory(stored)) << "the server let it go";
        }
    }
    manager->deregisterDelegate(delegate.get());
}

TEST_F(LibrarySyncPassTest, PullComponentAndLeaveFailuresTable)
{
    ASSERT_TRUE(startSyncing());
    manager->registerDelegate(delegate, {});
    ASSERT_TRUE(delegate->waitForFinished(1));
    manager->stopMonitor();
    auto library = create("Failing");
    auto composite = library->dcxComposite();
    const auto error = [](const char* domain, long code) { return ns::Error::create(domain, code); };
    // Selects which of the three handlers a row is fed to. The same error can end differently in
    // each of them.
    enum class Handler { Pull, Components, Leave };
    struct Row {
        const char* name;
        Handler handler;
        ns::ErrorPtr error;
        int attempts;
        std::vector<bool> retries;
        long reported; // -1: nothing given back
        bool suspends;
    };
    // Pulls differ from pushes in places: asset 10 is given back at once by a push but retried
    // here. A failed sign-in always suspends, yet a pull or download then stops with the error for
    // suspended sync, while a leave answers retry and reports nothing.
    const std::vector<Row> rows = {
        {"a pull with network 1 is retried five times",
         Handler::Pull,
         error(VoruzaNetworkErrorDomain, 1),
         6,
         {true, true, true, true, true, false},
         1,
         false},
        {"a pull the service dropped (network 6) reconnects and is retried five times",
         Handler::Pull,
         error(VoruzaNetworkErrorDomain, 6),
         6,
         {true, true, true, true, true, false},
         6,
         false},
        {"unusable pulled data is given back as 32",
         Handler::Pull,
         error(VoruzaDCXErrorDomain, 2),
         1,
         {false},
         32,
         false},
        {"a pull with asset 10 is retried five times, then given back as it came",
         Handler::Pull,
         error(VoruzaAssetErrorDomain, 10),
         6,
         {true, true, true, true, true, false},
         10,
         false},
        {"a pull offline as asset 3 is retried five times, then given back as it came",
         Handler::Pull,
         error(VoruzaAssetErrorDomain, 3),
         6,
         {true, true, true, true, true, false},
         3,
         false},
        {"a pull refused as asset 5 suspends",
         Handler::Pull,
         error(VoruzaAssetErrorDomain, 5),
         1,
         {false},
         VoruzaLibraryErrorSyncSuspended,
         true},
        {"a pull refused as asset 9 suspends",
         Handler::Pull,
         error(VoruzaAssetErrorDomain, 9),
         1,
         {false},
         VoruzaLibraryErrorSyncSuspended,
         true},
        {"a pull refused as asset 11 suspends",
         Handler::Pull,
         error(VoruzaAssetErrorDomain, 11),
         1,
         {false},
         VoruzaLibraryErrorSyncSuspended,
         true},
        {"offline during a download is retried like a push",
         Handler::Components,
         error(VoruzaNetworkErrorDomain, 3),
         6,
         {true, true, true, true, true, false},
         3,
         false},
        {"asset 4 during a download is retried five times, then given back as it came",
         Handler::Components,
         error(VoruzaAssetErrorDomain, 4),
         6,
         {true, true, true, true, true, false},
         4,
         false},
        {"a failed sign-in during a download suspends",
         Handler::Components,
         error(VoruzaNetworkErrorDomain, 5),
         1,
         {false},
         VoruzaLibraryErrorSyncSuspended,
         true},
        {"offline during a leave is retried",
         Handler::Leave,
         error(VoruzaNetworkErrorDomain, 3),
         6,
         {true, true, true, true, true, false},
         3,
         false},
        {"a leave failing in the asset domain gives 38",
         Handler::Leave,
         error(VoruzaAssetErrorDomain, 2),
         1,
         {false},
         VoruzaLibraryErrorLeaveFailed,
         false},
        {"a failed sign-in during a leave waits unreported",
         Handler::Leave,
         error(VoruzaNetworkErrorDomain, 5),
         1,
         {true},
         -1,
         true},
    };
    for (const auto& row : rows) {
        manager->monitorHasStartedUpdate(nullptr); // every poll counts afresh
        std::vector<bool> retries;
        long reported = -1;
        for (int i = 0; i < row.attempts; ++i) {
            ns::ErrorPtr report;
            switch (row.handler) {
            case Handler::Pull:
                retries.push_back(manager->handlePullErrorForComposite(composite, row.error, &report));
                break;
            case Handler::Components:
                // This handler takes an element's name as well, since failed downloads are counted
                // for each element apart.
                retries.push_back(manager->handlePullErrorForComponents(row.error, "element", composite, &report));
                break;
            case Handler::Leave:
                retries.push_back(manager->handleLeaveErrorForComposite(row.error, composite, &report));
                break;
            }
            if (report)
                reported = report->code();
        }
        EXPECT_EQ(retries, row.retries) << row.name;
        EXPECT_EQ(reported, row.reported) << row.name;
        EXPECT_EQ(manager->isSyncSuspendedDueToAuthenticationError(), row.suspends) << row.name;
        // Lifted after every row, as a suspension left over from one would change the answers of
        // the next.
        manager->unsuspendSyncDueToNewAuthenticationStatus();
    }

    // Elements count apart from each other and from the library; counters start again at each poll.
    manager->monitorHasStartedUpdate(nullptr);
    const std::string id = library->libraryId();
    // Uses up the five retries of "E". "F" and the library itself can still count after that,
    // while the sixth for "E" is refused until the next poll starts afresh.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(manager->incrementRetryStatusWithComposite(id, std::string("E")));
    EXPECT_TRUE(manager->incrementRetryStatusWithComposite(id, std::string("F")));
    EXPECT_TRUE(manager->incrementRetryStatusWithComposite(id, std::nullopt));
    EXPECT_FALSE(manager->incrementRetryStatusWithComposite(id, std::string("E")));
    manager->monitorHasStartedUpdate(nullptr);
    EXPECT_TRUE(manager->incrementRetryStatusWithComposite(id, std::string("E")));

    // With sync off every handler answers retry and counts nothing.
    manager->setSyncEnabled(false);
    ns::ErrorPtr report;
    // The errors are chosen so that they would otherwise stop, be reported or suspend sync: seven
    // transfer failures, a failed sign-in and a leave refused in the asset domain.
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(manager->handlePullErrorForComposite(composite, error(VoruzaNetworkErrorDomain, 2), &report));
        EXPECT_TRUE(manager->handlePullErrorForComponents(error(VoruzaNetworkErrorDomain, 5), "E", composite, &report));
        EXPECT_TRUE(manager->handleLeaveErrorForComposite(error(VoruzaAssetErrorDomain, 1), composite, &report));
    }
    EXPECT_FALSE(report);
    EXPECT_FALSE(manager->isSyncSuspendedDueToAuthenticationError());
    manager->deregisterDelegate(delegate.get());
}

TEST_F(LibrarySyncPassTest, ServerNamesThatAreNoSingleFolderNameAreRefused)
{
    ASSERT_TRUE(startSyncing());
    delegate->onCommit = true;
    manager->registerDelegate(delegate, {});
    ASSERT_TRUE(delegate->waitForFinished(1));
    delegate->clear();
    // Pushed for the sake of its manifest, which serves below as a well-formed model in which
    // nothing but the id is altered.
    auto model = create("Model");
    const std::string modelManifest = "/assets/voruza-libraries/" + model->libraryId() + "/manifest";
    delegate->waitUntil([&](const std::vector<std::string>& lines) {
        return idleAfter(lines) && server.storedFile(modelManifest) && !model->hasUnsyncedChanges();
    });
    const auto manifest = server.storedFile(modelManifest);
    ASSERT_TRUE(manifest);
    // From here on a poll could queue libraries by itself and disturb the exact list of queued
    // pulls.
    manager->stopMonitor();

    // A library on the server whose manifest names another id, one that would climb out of the folders.
    auto json = nlohmann::json::parse(*manifest);
    json["id"] = "../escaped";
    // The folder's name is acceptable, so the library passes the check of names and is queued.
    // What has to stop it is the id inside its manifest, once that has been fetched.
    server.storeDirectory("/assets/voruza-libraries/L2");
    server.storeFile("/assets/voruza-libraries/L2/manifest", json.dump(), "m-2");

    // The names arrive as the monitor would report new folders. Of these, "L2" alone may reach the
    // pull queue.
    for (const char* name : {"../x", "a/b", "..", "", "L2"}) {
        auto resource = VoruzaStorageResource::create();
        resource->setName(std::string(name));
        manager->monitorAssetWasAdded(nullptr, resource);
    }
    EXPECT_EQ(manager->workQueues().toPull, std::vector<std::string>{"L2"}) << "only a single folder name";
    // The same kind of name by the other way in, straight into the queue and past the monitor's
    // callback.
    manager->queueLibraryForPull("../y");
    delegate->clear();
    manager->doPushAndPull(true, false);
    delegate->waitUntil([&](const std::vector<std::string>& lines) { return idleAfter(lines); });

    // The library must turn up neither under the name of its folder nor under the id its manifest
    // claims.
    EXPECT_FALSE(manager->libraryWithId("L2"));
    EXPECT_FALSE(manager->libraryWithId("../escaped"));
    EXPECT_FALSE(std::filesystem::exists(*manager->rootLibrariesURL() + "/L2")) << "the refused pull leaves nothing";
    // "../x" from the libraries or renditions folder would land beside them: the root holds only its own.
    std::vector<std::string> beside;
    for (const auto& entry : std::filesystem::directory_iterator(root.path()))
        beside.push_back(entry.path().filename().string());
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"clear", "libraries", "renditions"}));
    // A name that slipped through could also show in an address, so the requests are searched as
    // well as the disk.
    for (const auto& request : server.requests())
        EXPECT_EQ(request.path.find(".."), std::string::npos) << request.path;
    manager->deregisterDelegate(delegate.get());
}

TEST_F(LibrarySyncPassTest, APushWaitsForAQueuedPullAndAFailedPushGoesUpInTheChainedPass)
{
    ASSERT_TRUE(startSyncing());
    // The delegate's onCommit is left as it is and the monitor is stopped next, so the test starts
    // each pass itself and the edits below wait until then.
    manager->registerDelegate(delegate, {});
    ASSERT_TRUE(delegate->waitForFinished(1)) << "the first poll finds nothing to do";
    manager->stopMonitor();

    // On the server, edited here and changed there (queued for both): the server's version is pulled first
    // and nothing goes up.
    auto both = create("Both");
    delegate->clear();
    // Puts the library on the server first. Without this there would be no server version to pull
    // and the edit below would simply go up.
    manager->doPushAndPull(true, false);
    delegate->waitUntil([&](const std::vector<std::string>& lines) { return idleAfter(lines); });
    const std::string bothManifest = "/assets/voruza-libraries/" + both->libraryId() + "/manifest";
    ASSERT_TRUE(server.storedFile(bothManifest));
    ASSERT_TRUE(both->addElement(
        VoruzaLibraryMutableElement::elementWithName("Red", VoruzaDesignLibraryColorElementType), nullptr));
    // The edit has made the library one to push, and this makes it one to pull as well, so that
    // the next pass has to choose.
    manager->queueLibraryForPull(both->libraryId());
    const auto method = [](const std::vector<voruza::testing::RecordedRequest>& requests, const char* name) {
        return std::count_if(requests.begin(), requests.end(), [name](const auto& r) { return r.method == name; });
    };
    // Taken before the pass under test, because the first push has already sent requests to this
    // address.
    const auto bothPuts = method(server.requestsTo(bothManifest), "PUT");
    const auto bothGets = method(server.requestsTo(bothManifest), "GET");
    // A push cut off once: retried, and the pass the completion chains into pushes it again.
    auto cut = create("Cut");
    const std::string manifest = "/assets/voruza-libraries/" + cut->libraryId() + "/manifest";
    server.failOnce("PUT", manifest, voruza::testing::StorageAnswer::dropped());
    delegate->clear();
    // One call handles both libraries. Waiting for idle and not for the first "finished" lets the
    // chained pass with the second push end too.
    manager->doPushAndPull(true, false);
    delegate->waitUntil([&](const std::vector<std::string>& lines) { return idleAfter(lines); });
    ASSERT_TRUE(server.storedFile(manifest));
    EXPECT_FALSE(cut->hasUnsyncedChanges());

    const auto queues = manager->workQueues();
    EXPECT_TRUE(queues.conflicted.empty()) << "pulled as conflicted in the same pass";
    EXPECT_TRUE(queues.toPull.empty());
    EXPECT_TRUE(queues.toPush.empty());
    EXPECT_EQ(method(server.requestsTo(bothManifest), "PUT"), bothPuts) << "not pushed over the server's version";
    EXPECT_GT(method(server.requestsTo(bothManifest), "GET"), bothGets);
    // The edit made here is still waiting, so the pull has not thrown it away.
    EXPECT_TRUE(both->hasUnsyncedChanges());
    // Two in all: the one that was cut off and the one that succeeded.
    EXPECT_EQ(method(server.requestsTo(manifest), "PUT"), 2);
    const auto lines = delegate->lines();
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("error", 0) == 0; }))
        << "a retry is not reported";
    manager->deregisterDelegate(delegate.get());
}

TEST_F(LibrarySyncPassTest, ALibraryDeletedOnTheServerGoesOrIsKeptWithItsUnpushedEdits)
{
    ASSERT_TRUE(startSyncing());
    delegate->onCommit = true;
    manager->registerDelegate(delegate, {});
    ASSERT_TRUE(delegate->waitForFinished(1));
    delegate->clear();
    auto own = create("Own");
    ASSERT_TRUE(own->addElement(
        VoruzaLibraryMutableElement::elementWithName("Red", VoruzaDesignLibraryColorElementType), nullptr));
    const std::string manifest = "/assets/voruza-libraries/" + own->libraryId() + "/manifest";
    delegate->waitUntil([&](const std::vector<std::string>& lines) {
        return idleAfter(lines) && server.storedFile(manifest) && !own->hasUnsyncedChanges();
    });
    ASSERT_TRUE(server.storedFile(manifest));
    manager->stopMonitor();
    // Commits from here on no longer start passes, so the queues can be looked at between the
    // steps.
    delegate->onCommit = false;
    // Builds what the monitor hands over for a deleted library: a resource whose name is the
    // library's id.
    const auto gone = [](const std::string& id) {
        auto resource = VoruzaStorageResource::create();
        resource->setName(id);
        return resource;
    };

    // Edited here, deleted on the server, and no delegate takes part in the question: kept and pushed anew.
    ASSERT_TRUE(own->addElement(
        VoruzaLibraryMutableElement::elementWithName("Blue", VoruzaDesignLibraryColorElementType), nullptr));
    // The directory really goes, so the manifest found at the end can only come from a new push.
    server.removeStoredDirectory("/assets/voruza-libraries/" + own->libraryId());
    delegate->clear();
    manager->monitorAssetWasDeleted(nullptr, gone(own->libraryId()));
    // The question went round the delegates' queues; the library was rebound on the last one.
    delegate->drained();
    ASSERT_EQ(manager->workQueues().toPush, std::vector<std::string>{own->libraryId()}) << "rebound";
    // With its old address gone, the library counts as not yet on the server, and the next push
    // sends all of it and not just the last edit.
    EXPECT_FALSE(own->dcxComposite()->href());
    manager->doPushAndPull(true, false);
    delegate->waitUntil([&](const std::vector<std::string>& lines) {
        return idleAfter(lines) && server.storedFile(manifest) && !own->hasUnsyncedChanges();
    });
    ASSERT_TRUE(server.storedFile(manifest));
    writeFile(root / "manifest.json", *server.storedFile(manifest));
    // The names are sorted, so the check is about both elements having arrived and not about their
    // order.
    EXPECT_EQ(python(root, R"(import json, sys
m = json.load(open(sys.argv[1]))
print(sorted(e["name"] for e in m["children"][0]["children"]))
)",
                     root / "manifest.json"),
              "['Blue', 'Red']\n");
    EXPECT_TRUE(manager->libraryWithId(own->libraryId()));

    // Shared with the user: goes at once, with its name, and a second report is not put to anyone.
    auto shared = create("Shared");
    shared->dcxComposite()->setCollaborationType(2);
    // Committed after the collaboration type is set, so that the library is saved as a shared one
    // before the deletion is reported.
    ASSERT_TRUE(shared->commitWithError(nullptr));
    manager->monitorAssetWasDeleted(nullptr, gone(shared->libraryId()));
    // The repeated report must not add a second entry to the queue.
    manager->monitorAssetWasDeleted(nullptr, gone(shared->libraryId()));
    EXPECT_EQ(manager->workQueues().toDelete, std::vector<std::string>{shared->libraryId()});

    // An explicit yes gives up even unpushed edits.
    auto agreed = create("Agreed");
    // Set just before the third library is reported, so the first was kept without any answer.
    // This library was never pushed, which means that all it holds is given up.
    delegate->preDeleteAnswer = true;
    manager->monitorAssetWasDeleted(nullptr, gone(agreed->libraryId()));
    delegate->drained();
    // The shared library and this one; nothing has run yet to empty the queue.
    ASSERT_EQ(manager->workQueues().toDelete.size(), 2u);
    delegate->clear();
    manager->doPushAndPull(true, false);
    // The two kinds of message differ: a library shared with the user is named, as it can no
    // longer be looked up afterwards, while the other is told by its id alone.
    EXPECT_EQ(delegate->waitFor(3), (std::vector<std::string>{"unshared " + shared->libraryId() + " Shared",
                                                              "deleted " + agreed->libraryId(), "finished"}));
    EXPECT_FALSE(manager->libraryWithId(shared->libraryId()));
    EXPECT_FALSE(manager->libraryWithId(agreed->libraryId()));
    manager->deregisterDelegate(delegate.get());
}

TEST_F(LibrarySyncPassTest, LibrariesDeletedOnTheServerWhileCommittedHereGoAndThePassEnds)
{
    ASSERT_NO_FATAL_FAILURE(startSyncingOnCommitWithoutPolls());
    constexpr int kLibraries = 8;
    constexpr int kShared = 2; // the first ones: shared with the user, they go without a question
    std::vector<std::shared_ptr<VoruzaLibraryComposite>> libraries;
    for (int i = 0; i < kLibraries; ++i) {
        auto library = create("Doomed " + std::to_string(i));
        ASSERT_TRUE(library);
        // Set before the element is added, so the commit made by that call already carries it.
        if (i < kShared)
            library->dcxComposite()->setCollaborationType(2);
        ASSERT_TRUE(library->addElement(
            VoruzaLibraryMutableElement::elementWithName("Red", VoruzaDesignLibraryColorElementType), nullptr));
        libraries.push_back(library);
    }
    delegate->waitUntil([&](const std::vector<std::string>& lines) {
        return idleAfter(lines) && std::all_of(libraries.begin(), libraries.end(), [&](const auto& library) {
                   return manifestOf(library) && !library->hasUnsyncedChanges();
               });
    });
    // Passes those commits asked for may still wait on the manager's serial queue; this one ends after them.
    delegate->clear();
    manager->doPushAndPull(true, false);
    delegate->waitUntil([&](const std::vector<std::string>& lines) { return idleAfter(lines); });

    // Gone from the server, and an explicit yes gives up what is edited here meanwhile.
    delegate->preDeleteAnswer = true;
    // Removed from the server first and reported after, as a poll would find it. No pass runs yet,
    // since the monitor is stopped, so all eight must be queued by the time they are counted.
    for (const auto& library : libraries) {
        server.removeStoredDirectory("/assets/voruza-libraries/" + library->libraryId());
        auto resource = VoruzaStorageResource::create();
        resource->setName(library->libraryId());
        manager->monitorAssetWasDeleted(nullptr, resource);
    }
    delegate->drained();
    ASSERT_EQ(manager->workQueues().toDelete.size(), std::size_t(kLibraries));
    // Noted while the libraries are still whole, as the folder of a deleted one is checked by this
    // path at the end.
    std::vector<std::string> folders;
    for (const auto& library : libraries)
        folders.push_back(library->dcxComposite()->path().value_or(""));
    delegate->clear();

    // The pass deletes them on its queue while this thread goes on changing and committing each; a commit
    // holds the library's lock and then asks the manager for a pass.
    manager->doPushAndPull(true, false);
    const auto listed = [&](const std::shared_ptr<VoruzaLibraryComposite>& library) {
        return manager->libraryWithId(library->libraryId()) != nullptr;
    };
    // Ends as soon as all libraries have left the list, or after 50 rounds. A library can go
    // between the check and the edit, so the result of the edit is ignored.
    for (int round = 0; round < 50 && std::any_of(libraries.begin(), libraries.end(), listed); ++round)
        for (const auto& library : libraries)
            if (listed(library))
                // Refused once the library is gone; that is the point.
                (void)library->addElement(VoruzaLibraryMutableElement::elementWithName(
                                              "Edit " + std::to_string(round), VoruzaDesignLibraryColorElementType),
                                          nullptr);
    // Errors are let through on purpose: one error would make the list differ from the expected
    // one and fail the comparison.
    const auto isTold = [](const std::string& line) {
        return line.rfind("deleted ", 0) == 0 || line.rfind("unshared ", 0) == 0 || line.rfind("error", 0) == 0;
    };
    // A library leaves the list before its message is sent, so the messages are waited for too.
    delegate->waitUntil([&](const std::vector<std::string>& heard) {
        return idleAfter(heard) && std::count_if(heard.begin(), heard.end(), isTold) >= kLibraries;
    });
    // Lets messages still under way arrive before the comparison, so that one sent twice would be
    // seen.
    const auto lines = delegate->drained();
    std::vector<std::string> told;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(told), isTold);
    std::sort(told.begin(), told.end());
    std::vector<std::string> expected;
    // The first two, shared ones are told with their names, which contain the number they were
    // created with. Both lists are sorted because the order of deletion is left open.
    for (int i = 0; i < kLibraries; ++i)
        expected.push_back(i < kShared ? "unshared " + libraries[i]->libraryId() + " Doomed " + std::to_string(i)
                                       : "deleted " + libraries[i]->libraryId());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(told, expected) << "each once, with no error";
    for (int i = 0; i < kLibraries; ++i) {
        EXPECT_FALSE(listed(libraries[i]));
        // An edit committed during the deletion must not have brought the library back to the
        // server.
        EXPECT_FALSE(manifestOf(libraries[i])) << "not pushed anew: " << libraries[i]->libraryId();
        ASSERT_FALSE(folders[i].empty());
        EXPECT_FALSE(std::filesystem::exists(folders[i])) << folders[i];
    }
    EXPECT_TRUE(idleAfter(lines)) << ::testing::PrintToString(lines);
    manager->deregisterDelegate(delegate.get());
}

TEST_F(LibrarySyncPassTest, EditsCommittedWhileAPassBindsAndPushesTheirLibraryAreAllPushed)
{
    ASSERT_NO_FATAL_FAILURE(startSyncingOnCommitWithoutPolls());

    // A new library's first commit asks for a pass on the manager's queue, which binds it to the server
    // (a commit) and pushes it, while this thread goes on changing and committing the same library.
    constexpr int kLibraries = 16;
    constexpr int kEdits = 6;
    std::vector<std::shared_ptr<VoruzaLibraryComposite>> libraries;
    std::vector<std::string> names;
    for (int k = 0; k < kEdits; ++k)
        names.push_back("E" + std::to_string(k));
    // No waiting between the edits or the libraries: sixteen libraries with six commits each give
    // the passes many chances to fall in the middle of a change.
    for (int i = 0; i < kLibraries; ++i) {
        auto library = create("Busy " + std::to_string(i));
        ASSERT_TRUE(library);
        for (const auto& name : names) {
            ns::ErrorPtr error;
            // Both the result and the error are checked, since each edit has to be accepted even
            // while a pass commits the same library.
            ASSERT_TRUE(library->addElement(
                VoruzaLibraryMutableElement::elementWithName(name, VoruzaDesignLibraryColorElementType), &error));
            ASSERT_FALSE(error) << error->description();
        }
        libraries.push_back(library);
    }
    const auto settled = [&] {
        return std::all_of(libraries.begin(), libraries.end(),
                           [&](const auto& library) { return manifestOf(library) && !library->hasUnsyncedChanges(); });
    };
    // A library can count as settled between two of its pushes, so the manager must be idle as
    // well.
    delegate->waitUntil([&](const std::vector<std::string>& lines) { return idleAfter(lines) && settled(); });
    ASSERT_TRUE(settled()) << ::testing::PrintToString(delegate->lines());
    for (const auto& library : libraries) {
        const auto json = nlohmann::json::parse(*manifestOf(library));
        std::vector<std::string> pushed;
        for (const auto& element : json["children"][0]["children"])
            pushed.push_back(element["name"].get<std::string>());
        // Compared in order, not merely as a set: E0 to E5 must arrive once each and in the order
        // they were added.
        EXPECT_EQ(pushed, names) << "no edit lost: " << library->libraryId();
        EXPECT_EQ(library->dcxComposite()->href(), "assets/voruza-libraries/" + library->libraryId());
    }
    const auto lines = delegate->lines();
    // The overlap of edits and pushes has to be settled without an error reaching the delegate.
    EXPECT_TRUE(
        std::none_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("error", 0) == 0; }));
    manager->deregisterDelegate(delegate.get());
}

} // namespace
