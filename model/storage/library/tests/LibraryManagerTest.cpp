#include "ManagerTestSupport.h"

#include "model/network/VoruzaCloud.h"
#include "model/storage/VoruzaStorageResource.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"

#include <algorithm>
#include <filesystem>

using namespace librarytest;

namespace {

class LibraryManagerTest : public ManagerFixture {
protected:
    static std::vector<std::string> ids(const std::vector<std::shared_ptr<VoruzaLibraryComposite>>& libraries)
    {
        std::vector<std::string> out;
        for (const auto& library : libraries)
            out.push_back(library->libraryId());
        return out;
    }
    static int occurrences(const std::vector<std::string>& list, const std::string& id)
    {
        return int(std::count(list.begin(), list.end(), id));
    }
};

TEST_F(LibraryManagerTest, LifecycleFromNotStartedToStartedAndBack)
{
    ns::ErrorPtr error;
    EXPECT_FALSE(manager->librariesIfStarted()) << "nothing is listed before a start";
    EXPECT_FALSE(manager->canSyncWithError(&error));
    EXPECT_EQ(code(error), VoruzaLibraryErrorNotStarted);

    // A root that cannot hold folders: the start fails and leaves nothing started behind.
    writeFile(root / "blocked", "a file, not a folder");
    error.reset();
    EXPECT_FALSE(manager->startWithFolder(root / "blocked", nullptr, &error));
    EXPECT_EQ(code(error), VoruzaLibraryErrorFolderCreation);
    EXPECT_FALSE(manager->isStarted());
    EXPECT_FALSE(manager->rootLibrariesURL());

    // Sync off and no cloud: the start succeeds without a session.
    ASSERT_TRUE(start(&error)) << error->description();
    EXPECT_TRUE(manager->isStarted());
    EXPECT_EQ(manager->librariesIfStarted(), std::vector<std::shared_ptr<VoruzaLibraryComposite>>{});
    EXPECT_FALSE(manager->getStorageSession());
    EXPECT_EQ(manager->rootLibrariesURL(), root / "libraries");
    EXPECT_EQ(manager->rootRenditionsURL(), root / "renditions");
    for (const char* name : {"libraries", "renditions", "clear"})
        EXPECT_TRUE(std::filesystem::exists(root / name)) << name;

    error.reset();
    EXPECT_FALSE(start(&error));
    EXPECT_EQ(code(error), VoruzaLibraryErrorAlreadyStarted);

    // With a delegate registered, only a plain shutdown stops the manager.
    auto delegate = std::make_shared<RecordingDelegate>();
    manager->registerDelegate(delegate, {});
    error.reset();
    EXPECT_FALSE(manager->shutdownWithError(&error));
    EXPECT_EQ(code(error), VoruzaLibraryErrorDelegatesRegistered);
    EXPECT_TRUE(manager->isStarted());

    // Work queued for this user is not left for whoever starts the manager next.
    manager->queueLibraryForPull("pulled");
    manager->queueLibraryForPush("pushed");
    manager->queueLibraryForDelete("deleted");
    manager->queueLibraryForLeave("left");
    const auto generation = manager->sessionId();
    manager->shutdown();
    EXPECT_FALSE(manager->isStarted());
    const auto queues = manager->workQueues();
    for (const auto* queue : {&queues.toPull, &queues.toPush, &queues.toDelete, &queues.toLeave})
        EXPECT_EQ(*queue, std::vector<std::string>{});
    EXPECT_FALSE(manager->librariesIfStarted());
    EXPECT_EQ(manager->sessionId(), generation + 1);
    ASSERT_TRUE(start(&error));
}

// Started on a cloud, the manager syncs through that cloud's storage service and no other.
// A server deletion still being put to the delegates when the user signs out is not the next user's.
TEST_F(LibraryManagerTest, AServerDeletionStillInQuestionIsForgottenAtShutdown)
{
    ASSERT_TRUE(start());
    auto library = create("Asked");
    bind(*library);
    auto held = serialQueue();
    held->setSuspended(true); // the delegate has not answered yet
    auto delegate = std::make_shared<RecordingDelegate>(held);
    delegate->preDeleteAnswer = true;
    manager->registerDelegate(delegate, {});
    auto resource = VoruzaStorageResource::create();
    resource->setName(library->libraryId());
    manager->monitorAssetWasDeleted(nullptr, resource);
    ASSERT_EQ(manager->workQueues().pendingDelete, std::vector<std::string>{library->libraryId()});
    manager->shutdown();
    EXPECT_EQ(manager->workQueues().pendingDelete, std::vector<std::string>{});
    held->setSuspended(false);
    held->waitUntilAllOperationsAreFinished();
}

class LibraryManagerOnACloudTest : public SyncingManagerFixture {};

TEST_F(LibraryManagerOnACloudTest, AStartOnACloudSyncsThroughItsStorageSession)
{
    VoruzaStorageSession::registerSessionClass();
    auto cloud = VoruzaCloud::create();
    auto endpoint = VoruzaCloudEndpoint::create();
    endpoint->setServiceType(4);
    for (const char* id : {"files", "archive", "assets", "libraries"})
        endpoint->addServiceSchemaId(id, ns::URL::URLWithString(server.baseURL()));
    cloud->endpoints()[4] = endpoint;
    manager->setSyncEnabled(true);
    ns::ErrorPtr error;
    ASSERT_TRUE(manager->startWithFolder(root.path(), cloud, &error)) << error->description();
    auto storage = manager->getStorageSession();
    ASSERT_TRUE(storage);
    auto libraries = storage->serviceForSchemaId("libraries");
    ASSERT_TRUE(libraries && libraries->baseURL());
    EXPECT_EQ(libraries->baseURL()->absoluteString(), ns::URL::URLWithString(server.baseURL())->absoluteString());
    EXPECT_TRUE(manager->canSyncWithError(&error)) << error->description();
    manager->shutdown();
    storage->stopOngoingConnectionTimer();
}

TEST_F(LibraryManagerTest, LoadingSortsPendingDeletionsApartAndQueuesEachLibraryOnce)
{
    ASSERT_TRUE(start());
    auto fresh = create("Fresh");     // never pushed: "modified"
    auto settled = create("Settled"); // pushed and unchanged
    auto mine = create("Mine");       // pushed, then deleted here
    auto theirs = create("Theirs");   // shared with the user, then left here
    bind(*settled);
    bind(*mine);
    bind(*theirs, 2);
    ASSERT_TRUE(mine->deleteLibraryWithError(nullptr));
    ASSERT_TRUE(theirs->deleteLibraryWithError(nullptr));
    manager->shutdown();

    ASSERT_TRUE(start());
    auto listed = ids(manager->libraries());
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> live{fresh->libraryId(), settled->libraryId()};
    std::sort(live.begin(), live.end());
    EXPECT_EQ(listed, live);
    ASSERT_TRUE(manager->libraryWithId(mine->libraryId()));
    EXPECT_TRUE(manager->libraryWithId(mine->libraryId())->isPendingDelete());
    ASSERT_TRUE(manager->libraryWithId(theirs->libraryId()));

    for (int load = 0; load < 3; ++load) {
        manager->refreshLibraries();
        auto queues = manager->workQueues();
        EXPECT_EQ(occurrences(queues.toPush, fresh->libraryId()), 1);
        EXPECT_EQ(occurrences(queues.toPush, settled->libraryId()), 0);
        EXPECT_EQ(occurrences(queues.toPush, mine->libraryId()), 1);
        EXPECT_EQ(occurrences(queues.toLeave, theirs->libraryId()), 1);
        EXPECT_EQ(occurrences(queues.toPush, theirs->libraryId()), 0);
        EXPECT_EQ(queues.deletedLibraries.size(), 2u);
    }
}

TEST_F(LibraryManagerTest, DefaultLibraryIsTheEarliestOwnedOneAndTheFirstListedOfEqualTimes)
{
    ASSERT_TRUE(start());
    EXPECT_FALSE(manager->getDefaultLibrary());
    auto a = create("A");
    auto b = create("B"); // the manual clock stands still: equal creation times
    clock.advance(std::chrono::seconds(5));
    auto later = create("Later");
    manager->refreshLibraries();
    auto listed = manager->libraries();
    auto firstOfEqual = std::find_if(listed.begin(), listed.end(), [&](const auto& l) {
        return l->libraryId() == a->libraryId() || l->libraryId() == b->libraryId();
    });
    ASSERT_NE(firstOfEqual, listed.end());
    ASSERT_TRUE(manager->getDefaultLibrary());
    EXPECT_EQ(manager->getDefaultLibrary()->libraryId(), (*firstOfEqual)->libraryId());

    for (auto& library : manager->libraries())
        bind(*library, 2);
    manager->refreshLibraries();
    EXPECT_FALSE(manager->getDefaultLibrary()) << "libraries shared with the user are never the default";
}

TEST_F(LibraryManagerTest, CreateDeleteAndLeaveCheckOwnershipAndClearTheQueues)
{
    ns::ErrorPtr error;
    EXPECT_FALSE(manager->newLibraryWithName("Early", &error));
    EXPECT_EQ(code(error), VoruzaLibraryErrorNotStarted);
    error.reset();
    EXPECT_FALSE(manager->deleteLibraryWithId("x", &error));
    EXPECT_EQ(code(error), VoruzaLibraryErrorNotStarted);

    ASSERT_TRUE(start());
    auto own = create("Own");
    auto shared = create("Shared");
    bind(*shared, 2);
    manager->refreshLibraries();

    struct Case {
        const char* what;
        bool leave;
        std::string id;
        long code;
    } cases[] = {
        {"deleting a shared library", false, shared->libraryId(), VoruzaLibraryErrorDeleteShared},
        {"leaving an own library", true, own->libraryId(), VoruzaLibraryErrorLeaveNotShared},
        {"deleting an unknown library", false, "no-such-id", VoruzaLibraryErrorDeleteShared},
        {"leaving an unknown library", true, "no-such-id", VoruzaLibraryErrorLeaveNotShared},
    };
    for (const auto& c : cases) {
        error.reset();
        bool done =
            c.leave ? manager->leaveSharedLibraryWithId(c.id, &error) : manager->deleteLibraryWithId(c.id, &error);
        EXPECT_FALSE(done) << c.what;
        EXPECT_EQ(code(error), c.code) << c.what;
    }

    // The own library was never pushed: it goes at once, and no queue remembers it.
    ASSERT_TRUE(occurrences(manager->workQueues().toPush, own->libraryId()) == 1);
    manager->queueLibraryForPull(own->libraryId());
    ASSERT_TRUE(manager->deleteLibraryWithId(own->libraryId(), &error)) << error->description();
    auto queues = manager->workQueues();
    for (const auto* queue : {&queues.toPush, &queues.toPull, &queues.toDelete, &queues.pendingDelete,
                              &queues.conflicted, &queues.deletedLibraries})
        EXPECT_EQ(occurrences(*queue, own->libraryId()), 0);
    EXPECT_FALSE(manager->libraryWithId(own->libraryId()));
    EXPECT_FALSE(std::filesystem::exists(root / ("libraries/" + own->libraryId())));

    // Leaving the shared one keeps it until the server hears of it.
    ASSERT_TRUE(manager->leaveSharedLibraryWithId(shared->libraryId(), &error));
    queues = manager->workQueues();
    EXPECT_EQ(occurrences(queues.toLeave, shared->libraryId()), 1);
    EXPECT_EQ(occurrences(queues.deletedLibraries, shared->libraryId()), 1);
    EXPECT_TRUE(manager->libraries().empty());
}

} // namespace

namespace {

TEST_F(LibraryManagerTest, WorkQueueRulesTable)
{
    using Queues = VoruzaLibraryManager::WorkQueues;
    using Step = std::function<void(VoruzaLibraryManager&)>;
    auto push = [](const char* id) { return Step([id](VoruzaLibraryManager& m) { m.queueLibraryForPush(id); }); };
    auto pull = [](const char* id) { return Step([id](VoruzaLibraryManager& m) { m.queueLibraryForPull(id); }); };
    auto leave = [](const char* id) { return Step([id](VoruzaLibraryManager& m) { m.queueLibraryForLeave(id); }); };
    auto remove = [](const char* id) { return Step([id](VoruzaLibraryManager& m) { m.queueLibraryForDelete(id); }); };
    auto pulling = [](const char* id) {
        return Step([id](VoruzaLibraryManager& m) {
            m.addActiveRequest(VoruzaLibraryManager::ActiveRequests::Pull, id, nullptr);
        });
    };
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        std::vector<Step> steps;
        V toPush, toPull, toDelete, toLeave;
    } cases[] = {
        {"a queued push moves to the front", {push("a"), push("b"), push("a")}, {"a", "b"}, {}, {}, {}},
        {"no push while queued for pull", {pull("a"), push("a")}, {}, {"a"}, {}, {}},
        {"no push or second pull while pulling", {pulling("a"), push("a"), pull("a")}, {}, {}, {}, {}},
        {"leaving clears every other queue", {push("a"), pull("b"), remove("a"), leave("a")}, {}, {"b"}, {}, {"a"}},
        {"no push, pull or delete while leaving", {leave("a"), push("a"), pull("a"), remove("a")}, {}, {}, {}, {"a"}},
        {"a deletion takes the id out of push and pull",
         {push("a"), pull("b"), remove("a"), remove("b")},
         {},
         {},
         {"a", "b"},
         {}},
    };
    for (const auto& c : cases) {
        auto m = std::make_shared<VoruzaLibraryManager>();
        for (const auto& step : c.steps)
            step(*m);
        Queues q = m->workQueues();
        EXPECT_EQ(q.toPush, c.toPush) << c.what;
        EXPECT_EQ(q.toPull, c.toPull) << c.what;
        EXPECT_EQ(q.toDelete, c.toDelete) << c.what;
        EXPECT_EQ(q.toLeave, c.toLeave) << c.what;
    }
}

} // namespace
