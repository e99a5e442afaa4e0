/*
 * Checks how storage folders are named, moved and cleaned on a real temporary directory, how
 * clouds are compared, and how a manager keeps contexts until their uploads end. One level of the
 * storage path comes from the default cloud of the shared account model, so the folder fixture
 * installs a fresh model and clears it afterwards. The manager tests drive time by hand: they
 * advance the clock, then run the main run loop until idle, so its timer fires at known points.
 */
#include "AssetTestSupport.h"

#include "kit/account/TWKAccountModel.h"
#include "kit/assets/TWKAssetContextManager.h"
#include "kit/assets/TWKStorage.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/SharedInstance.h"

#include <chrono>
#include "platform/foundation/testing/RemoveTree.h"

using namespace assettest;

namespace {

// Each call makes a separate object, even for a repeated GUID, which lets tests tell identity from
// equality by GUID.
std::shared_ptr<VoruzaCloud> cloudWithGuid(const std::string& guid, bool isPrivate = false)
{
    auto cloud = VoruzaCloud::create();
    cloud->setGUID(guid);
    cloud->setPrivateCloud(isPrivate);
    return cloud;
}

} // namespace

class StorageFoldersTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        base = (dir / "ModelStorage").string();
        // The model hands its default cloud on to the cloud manager; a bare one keeps it here.
        ns::testing::SharedInstance<VoruzaCloudManager>::set(std::make_shared<VoruzaCloudManager>());
        account = TWKAccountModel::create();
        TWKAccountModel::setInstance(account);
    }
    void TearDown() override
    {
        // Both shared instances outlive the fixture, so without this a later test elsewhere could
        // meet this test's default cloud.
        TWKAccountModel::setInstance(nullptr);
        ns::testing::SharedInstance<VoruzaCloudManager>::set(nullptr);
        StoreTest::TearDown();
    }
    void touch(const std::string& path)
    {
        fs::create_directories(fs::path(path).parent_path());
        EXPECT_TRUE(ns::FileManager::defaultManager()->writeString("x", path));
    }
    // A missing folder gives an empty string, since the error text is thrown away. Each name keeps
    // its newline, which the expected strings include.
    std::string ls(const std::string& path) { return run("ls '" + path + "' 2>/dev/null"); }

    std::string base;
    std::shared_ptr<TWKAccountModel> account;
};

TEST_F(StorageFoldersTest, PathsNameTheUserAndTheDefaultCloud)
{
    auto storage = TWKStorage::storageForAssetContext();
    std::string user = TWKStorage::userFolderName("user@example.com");
    // With no default cloud set, the zero GUID fills the cloud level, so the path keeps the same
    // depth as with "CLOUD-1".
    EXPECT_EQ(storage->storagePathUser(base, "user@example.com"),
              base + "/" + user + "/00000000-0000-0000-0000-000000000000/AssetContext");
    account->setDefaultCloud(cloudWithGuid("CLOUD-1"));
    EXPECT_EQ(TWKStorage::storageForDesignLibraries()->storagePathUser(base, "user@example.com"),
              base + "/" + user + "/CLOUD-1/DesignLibraries");
    // The legacy layout puts the scheme above the user and has no cloud level.
    EXPECT_EQ(storage->legacyStoragePathUser(base, "user@example.com"), base + "/AssetContext/" + user);
    // A slash in the name would add a folder level between the base and the cloud.
    EXPECT_EQ(user.find('/'), std::string::npos);
}

TEST_F(StorageFoldersTest, LegacyFoldersMoveInOrGoAway)
{
    auto storage = TWKStorage::storageForAssetContext();
    std::string legacy = storage->legacyStoragePathUser(base, "u");
    std::string current = storage->storagePathUser(base, "u");
    // The call returns an error pointer, so false means that nothing failed, not that nothing
    // moved.
    EXPECT_FALSE(storage->perhapsMoveStorage(base, "u")); // nothing to move

    touch(legacy + "/rootInfo.json.txt");
    EXPECT_FALSE(storage->perhapsMoveStorage(base, "u"));
    EXPECT_EQ(ls(current), "rootInfo.json.txt\n");
    EXPECT_FALSE(fs::exists(legacy));

    // The current folder exists by now, so the legacy one is dropped rather than merged: old.txt
    // disappears and rootInfo.json.txt stays.
    touch(legacy + "/old.txt");
    EXPECT_FALSE(storage->perhapsMoveStorage(base, "u"));
    EXPECT_EQ(ls(current), "rootInfo.json.txt\n");
    EXPECT_FALSE(fs::exists(legacy));

    // A file where the current path's parent must go fails the move, and says so.
    (void)ns::testing::removeTree(base);
    touch(legacy + "/a");
    touch(base + "/" + TWKStorage::userFolderName("u"));
    EXPECT_TRUE(storage->perhapsMoveStorage(base, "u"));
    // After a failed move the legacy folder holds the only copy of the data, so it must survive.
    EXPECT_TRUE(fs::exists(legacy + "/a"));
}

TEST_F(StorageFoldersTest, CleaningLeavesOnlyTheUsersFolder)
{
    auto storage = TWKStorage::storageForAssetContext();
    std::string mine = storage->storagePathUser(base, "me");
    touch(mine + "/keep");
    // This file is then marked immutable, with the outcome ignored; cleaning for "me" must remove
    // it whether or not the flag took hold.
    touch(storage->storagePathUser(base, "other") + "/locked");
    (void)ns::FileManager::defaultManager()->setImmutable(storage->storagePathUser(base, "other") + "/locked", true);
    touch(storage->legacyStoragePathUser(base, "third") + "/file");

    // An empty id would match no folder, so nothing at all is removed.
    storage->cleanCurrentStorage(base, "");
    // The three entries are the folders of "me" and "other", plus the legacy "AssetContext" folder
    // that holds "third".
    EXPECT_EQ(run("ls '" + base + "' | wc -l"), "3\n");
    EXPECT_TRUE(fs::exists(storage->storagePathUser(base, "other") + "/locked"));

    storage->cleanStorage(base, "me");
    EXPECT_EQ(ls(base), TWKStorage::userFolderName("me") + "\n");
    EXPECT_TRUE(fs::exists(mine + "/keep"));
    // A base folder that does not exist must be tolerated; there is no result to check, only that
    // the call returns.
    storage->cleanCurrentStorage((dir / "missing").string(), "me");
}

TEST(CloudComparisonTest, SameCloudByIdentityOrGuidAndNoneIsPublic)
{
    auto a = cloudWithGuid("A"), a2 = cloudWithGuid("A"), b = cloudWithGuid("B"), p = cloudWithGuid("P", true);
    struct Case {
        std::shared_ptr<VoruzaCloud> x, y;
        // Null counts as a public cloud: it matches A and another null, but not the private P,
        // whichever side it is on.
        bool same;
    } cases[] = {{a, a, true},        {a, a2, true},       {a, b, false},           {a, nullptr, true},
                 {nullptr, p, false}, {p, nullptr, false}, {nullptr, nullptr, true}};
    for (auto& c : cases)
        EXPECT_EQ(TWKAccountModel::compareCloud(c.x, c.y), c.same);
}

class ContextManagerTest : public StoreTest {
protected:
    std::shared_ptr<TWKAssetContext> openWithUpload(bool pending, std::shared_ptr<VoruzaCloud> cloud = nullptr)
    {
        // A folder of its own for each context lets one test hold several; the first is "store-1".
        root = (dir / ("store-" + std::to_string(++stores))).string();
        auto c = TWKAssetContext::createContextAtPath(root, "user", 1, cloud, "client", kProjectType, "metadata",
                                                      "voruzapelloc", "pelloc", {}, nullptr);
        // The fixture's context is set only while the project is recorded, then cleared, so the
        // fixture keeps no reference to a context that the test hands to the manager.
        context = c;
        auto project = recordProject("P", 1);
        EXPECT_FALSE(c->rootCollection()->addAsset(project, 0));
        setPending(*c, pending);
        context = nullptr;
        return c;
    }
    void setPending(TWKAssetContext& c, bool pending)
    {
        c.fetchAssetManagedObject("P")->setValue(pending, TWKAssetContext::REQUIRES_UPLOAD_ATTRIBUTE());
        EXPECT_FALSE(c.saveCache());
    }
    void tick()
    {
        clock.advance(std::chrono::seconds(5));
        // Moving the clock does not run callbacks by itself; the loop has to turn for a due timer
        // to fire.
        ns::RunLoop::main().runUntilIdle();
    }

    int stores = 0;
    TWKAssetContextManager manager;
};

TEST_F(ContextManagerTest, KeptContextsAreShutDownAtTheTickAfterTheirUploads)
{
    auto idle = openWithUpload(false);
    manager.trackAssetContext(idle);
    EXPECT_FALSE(idle->dcxService()); // shut down at once
    EXPECT_FALSE(manager.hasPendingUploads());
    EXPECT_FALSE(manager.hasTimer());

    auto busy = openWithUpload(true, cloudWithGuid("CLOUD-1"));
    manager.trackAssetContext(busy);
    EXPECT_TRUE(manager.hasPendingUploads());
    EXPECT_TRUE(manager.hasTimer());
    tick();
    // A context that is still uploading survives the tick; its service, which is null after
    // shutdown, shows that it is live.
    EXPECT_TRUE(busy->dcxService());
    EXPECT_TRUE(manager.hasTimer());

    setPending(*busy, false);
    // Four seconds fall one short of the 5-second tick, so the context stays live although its
    // upload is done. The next second completes the interval and shuts it down.
    clock.advance(std::chrono::seconds(4));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(busy->dcxService());
    clock.advance(std::chrono::seconds(1));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(busy->dcxService());
    EXPECT_FALSE(manager.hasPendingUploads());
    EXPECT_FALSE(manager.hasTimer());
}

TEST_F(ContextManagerTest, AKeptContextComesBackForItsUserAndCloudOnly)
{
    auto kept = openWithUpload(true, cloudWithGuid("CLOUD-1"));
    manager.trackAssetContext(kept);
    // A lookup that misses must leave the context in place, as the third one still has to find it.
    // That one passes a new cloud object, so the match is by GUID.
    EXPECT_EQ(manager.fetchAssetContextForUserID("user", cloudWithGuid("CLOUD-2")), nullptr);
    EXPECT_EQ(manager.fetchAssetContextForUserID("someone", cloudWithGuid("CLOUD-1")), nullptr);
    EXPECT_EQ(manager.fetchAssetContextForUserID("user", cloudWithGuid("CLOUD-1")), kept);
    // Fetching takes the context out of the manager without shutting it down, so its pending
    // upload no longer counts here.
    EXPECT_FALSE(manager.hasPendingUploads());
    EXPECT_TRUE(kept->dcxService());
    // The timer runs on and stops at its next tick.
    EXPECT_TRUE(manager.hasTimer());
    tick();
    EXPECT_FALSE(manager.hasTimer());
}
