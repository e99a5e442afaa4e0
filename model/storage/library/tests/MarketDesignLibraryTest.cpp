/*
 * Checks how VoruzaMarketDesignLibrary starts, joins, leaves and logs out of the library manager
 * that ManagerFixture installs. The fixture gives it file roots of its own, emptied user defaults
 * and a cloud with a fixed GUID. The tests then look at three things: the stored user hash, the
 * folders on disk and whether the manager is running.
 */
#include "ManagerTestSupport.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloud.h"
#include "model/storage/library/VoruzaMarketDesignLibrary.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/FileRoots.h"

#include <filesystem>

using namespace librarytest;

namespace {

class MarketDesignLibraryTest : public ManagerFixture {
protected:
    MarketDesignLibraryTest()
    {
        // The roots move to the temporary folder first, before anything below touches user
        // defaults or caches.
        ns::testing::FileRoots::use(roots.path());
        ns::UserDefaults::resetStandardUserDefaults();
        // The GUID becomes a folder name: the libraries of this cloud lie in
        // userFolder(account)/cloud-1/libraries.
        cloud->setGUID(std::string("cloud-1"));
        facade->setCloud(cloud);
    }
    ~MarketDesignLibraryTest() override
    {
        // This destructor runs before ManagerFixture's, so the facade leaves while the manager is
        // still up. The defaults are reset before the file roots are put back.
        facade->shutdown();
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
    }
    std::string userFolder(const std::string& account)
    {
        // Builds the expected path on its own: caches folder, bundle identifier, hash of the
        // account, then the fixed last component.
        return ns::path::appendingComponent(
            ns::path::appendingComponent(
                ns::path::appendingComponent(ns::FileManager::defaultManager()->cachesDirectory(),
                                             ns::Bundle::mainBundle()->bundleIdentifier()),
                VoruzaMarketDesignLibrary::hashID(account)),
            "com.voruza.qj.designLibrary");
    }
    std::optional<std::string> storedHash()
    {
        return ns::UserDefaults::standardUserDefaults()->stringForKey(VoruzaMarketDesignLibraryUserDefaultsKey);
    }

    // Members are destroyed in reverse order, so the facade and the cloud go before the signed-in
    // user and the temporary folder.
    TempDir roots;
    voruza::testing::AuthScope auth;
    std::shared_ptr<VoruzaCloud> cloud = VoruzaCloud::create();
    std::shared_ptr<VoruzaMarketDesignLibrary> facade = std::make_shared<VoruzaMarketDesignLibrary>();
};

TEST_F(MarketDesignLibraryTest, TheUserHashIsTheMD5OthersCompute)
{
    // Python computes the same hash independently. The bytes c3 a9 are one accented letter in
    // UTF-8 and show that the text is hashed in that encoding. Python's print ends with a newline,
    // hence the one added below.
    const std::string expected = python(root,
                                        "import hashlib, sys\n"
                                        "print(hashlib.md5(('com.voruza.qj.designLibrary' + sys.argv[1])"
                                        ".encode('utf-8')).hexdigest())\n",
                                        "user@VoruzaID \xc3\xa9");
    EXPECT_EQ(VoruzaMarketDesignLibrary::hashID("user@VoruzaID \xc3\xa9") + "\n", expected);
}

TEST_F(MarketDesignLibraryTest, AUserChangeReplacesTheHashAndWipesTheFolderBeforeTheStart)
{
    auth.signIn("user-b");
    const std::string used = ns::path::appendingComponent(userFolder("user-b"), "cloud-1");
    // Leaves a file in the very folder the new user is about to use, and a hash that is not this
    // user's, so startup sees a change of user.
    writeFile(used + "/libraries/stale/components/left-over", "x");
    ns::UserDefaults::standardUserDefaults()->setObject(ns::Value("someone-else"),
                                                        VoruzaMarketDesignLibraryUserDefaultsKey);

    ASSERT_TRUE(facade->startup());
    EXPECT_TRUE(facade->startedBySDK());
    EXPECT_EQ(storedHash(), VoruzaMarketDesignLibrary::hashID("user-b"));
    EXPECT_EQ(facade->rootFolder(), userFolder("user-b"));
    EXPECT_EQ(manager->rootLibrariesURL(), used + "/libraries");
    EXPECT_FALSE(std::filesystem::exists(used + "/libraries/stale")) << "the other user's files went first";
    EXPECT_TRUE(manager->libraries().empty());
    EXPECT_EQ(manager->startupSettings().elementTypesFilter->size(), 6u);
}

TEST_F(MarketDesignLibraryTest, JoiningAManagerStartedElsewhereCreatesNothingAndOnlyLeaves)
{
    // The manager is already running when the facade starts, so the facade joins it and writes
    // neither folder nor hash.
    auth.signIn("user-a");
    ASSERT_TRUE(start());
    ASSERT_TRUE(facade->startup());
    EXPECT_FALSE(facade->startedBySDK());
    EXPECT_FALSE(std::filesystem::exists(userFolder("user-a")));
    EXPECT_FALSE(storedHash());
    auto keeper = std::make_shared<RecordingDelegate>();
    // A second delegate stays registered, so the manager still has one when the facade leaves.
    manager->registerDelegate(keeper, {});
    facade->shutdown();
    EXPECT_TRUE(manager->isStarted());
    EXPECT_FALSE(manager->isTypeInDelegateElementTypesFilter(std::string(VoruzaDesignLibraryBrushElementType), facade));
    manager->deregisterDelegate(keeper.get());
}

TEST_F(MarketDesignLibraryTest, LogoutStopsTheManagerThenWipesOnlyTheUsedFolder)
{
    auth.signIn("user-a");
    // Lies under another account's hash and has to survive the logout.
    const std::string other = userFolder("user-b") + "/cloud-1/libraries/theirs/components/file";
    writeFile(other, "kept");
    ASSERT_TRUE(facade->startup());
    auto library = facade->createLibraryWithName("Mine", nullptr);
    ASSERT_TRUE(library);
    // Copied now, because the folder is looked for after the logout has removed it.
    const std::string folder = *library->dcxComposite()->path();
    ASSERT_TRUE(std::filesystem::exists(folder));

    int finished = 0;
    // The block holds finished by reference, so the observer is removed before the test ends.
    ns::NotificationCenter::defaultCenter().addObserver(this, VoruzaMarketDesignLibrarySyncFinishedNotification,
                                                        nullptr, [&](const ns::Notification&) { ++finished; });
    facade->syncFinished();
    // The main loop has to run before the count is read.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(facade->librariesLoaded());
    ns::NotificationCenter::defaultCenter().removeObserver(this);

    // The checks follow without running the main loop, so stopping and wiping must both happen
    // within this post.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAuthManagerLoggedOutNotification);
    EXPECT_FALSE(manager->isStarted()) << "the manager stops before its folders go";
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_FALSE(storedHash());
    EXPECT_EQ(readFile(other), "kept");
}

} // namespace
