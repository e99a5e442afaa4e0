/*
 * Drives TWKLibraryFacade first against a recording double of the library manager, then against a
 * real VoruzaLibraryManager working in a temporary folder. The fixture installs the double as the
 * process-wide shared instance, the facade calls it, and the double turns those calls into short
 * strings that the tests compare in order. The double's flags also steer the facade: started and
 * refuseStart decide whether a start succeeds, and suspended decides whether there is a suspension
 * to lift. Since a shared instance outlives a single test, each test body or fixture puts back
 * null or the previous manager at the end.
 */
#include "kit/assets/TWKLibraryFacade.h"

#include "model/network/VoruzaCloud.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/testing/VoruzaLibraryDouble.h"

#include "platform/foundation/runloop/OperationQueue.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>
#include <string>
#include <vector>
#include "platform/foundation/testing/RemoveTree.h"

namespace {

// The design-library manager with only what the facade calls, recording each call.
class LibraryManagerDouble : public VoruzaLibraryManager {
public:
    bool isStarted() override { return started; }
    std::vector<std::shared_ptr<VoruzaLibraryComposite>> libraries() override { return {}; }
    std::shared_ptr<VoruzaLibraryComposite> libraryWithId(const std::string&) override { return nullptr; }
    std::shared_ptr<VoruzaLibraryComposite> getDefaultLibrary() override { return nullptr; }
    std::shared_ptr<VoruzaLibraryComposite> newLibraryWithName(const std::string&, ns::ErrorPtr*) override
    {
        return nullptr;
    }
    bool sync() override
    {
        calls.push_back("sync");
        // Sync succeeds just while the manager is started, so a call after shutdown is still
        // recorded but returns false.
        return started;
    }
    void shutdown() override
    {
        calls.push_back("shutdown");
        started = false;
    }
    void reportElementUsed(const std::shared_ptr<VoruzaLibraryComposite>&, const std::shared_ptr<VoruzaLibraryElement>&,
                           const std::shared_ptr<VoruzaLibraryRepresentation>&, const std::string&) override
    {
    }
    void setSyncEnabled(bool enabled) override { calls.push_back(enabled ? "sync on" : "sync off"); }
    bool startWithFolder(const std::string& folder, const std::shared_ptr<VoruzaCloud>& cloud, ns::ErrorPtr*) override
    {
        // The call is recorded before the refusal check, so a refused start shows up in the list
        // too. A null cloud and a cloud without a GUID both read as "none"; cloud C1 in /libs
        // gives "start /libs C1".
        calls.push_back("start " + folder + " " + (cloud && cloud->GUID() ? *cloud->GUID() : "none"));
        if (started || refuseStart)
            return false;
        started = true;
        return true;
    }
    void registerDelegate(const std::weak_ptr<VoruzaLibraryDelegate>& delegate,
                          const VoruzaLibraryDelegateStartupOptions& options) override
    {
        // An absent type filter is counted as an empty one, so "register 0" covers both.
        calls.push_back("register " +
                        std::to_string(options.elementTypesFilter().value_or(std::vector<std::string>{}).size()));
        // Held weakly, as the real interface passes it: a test can lock the entry only while it
        // keeps the facade alive itself.
        delegates.push_back(delegate);
    }
    bool isSyncSuspendedDueToAuthenticationError() override { return suspended; }
    void unsuspendSyncDueToNewAuthenticationStatus() override
    {
        calls.push_back("unsuspend");
        suspended = false;
    }

    bool started = false;
    bool refuseStart = false;
    bool suspended = false;
    std::vector<std::string> calls;
    std::vector<std::weak_ptr<VoruzaLibraryDelegate>> delegates;
};

// Builds a cloud record; passing no etag gives what the tests below call a synthesized record.
std::shared_ptr<VoruzaCloud> cloud(const std::string& guid, std::optional<std::string> etag)
{
    auto c = VoruzaCloud::create();
    c->setGUID(guid);
    c->setETag(std::move(etag));
    return c;
}

class LibraryFacadeTest : public ::testing::Test {
protected:
    void SetUp() override { VoruzaLibraryManager::setSharedInstance(manager); }
    void TearDown() override { VoruzaLibraryManager::setSharedInstance(nullptr); }
    // Created with the fixture object, hence before SetUp installs it, and new for each test, so
    // the flags and the call list start out fresh.
    std::shared_ptr<LibraryManagerDouble> manager = std::make_shared<LibraryManagerDouble>();
};

using Calls = std::vector<std::string>;

// Each row starts a facade with one cloud and then hands it another through updateCloud. A restart
// is expected just when the GUID is unchanged and the new record carries a different etag; the
// same object, a record without an etag, another GUID, null, and a facade begun without a cloud
// all leave the manager alone.
TEST_F(LibraryFacadeTest, StartsInTheRootAndRestartsOnlyForAFreshRecordOfItsCloud)
{
    const auto current = cloud("C1", "etag-1");
    struct Case {
        const char* name;
        std::shared_ptr<VoruzaCloud> start;
        std::shared_ptr<VoruzaCloud> update;
        // The calls made by updateCloud alone, since the list is emptied after the start has been
        // checked.
        Calls after;
    };
    const std::vector<Case> cases = {
        {"the same record", current, current, {}},
        {"a synthesized record of the same cloud", current, cloud("C1", std::nullopt), {}},
        {"a fresh record of the same cloud",
         current,
         cloud("C1", "etag-2"),
         {"shutdown", "sync on", "start /libs C1", "register 0"}},
        {"another cloud", current, cloud("C2", "etag-1"), {}},
        {"none", current, nullptr, {}},
        {"a real cloud on a facade without one", nullptr, cloud("C1", "etag-1"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The double refuses to start while it is started, so the flag must be lowered before the
        // next facade is created.
        manager->started = false;
        manager->calls.clear();
        auto facade = TWKLibraryFacade::createFacadeAtRoot("/libs", c.start);
        ASSERT_TRUE(facade);
        const std::string startedIn = c.start ? "C1" : "none";
        // Order matters here: sync is switched on or off before the start, and the delegate is
        // registered after it.
        EXPECT_EQ(manager->calls, (Calls{c.start ? "sync on" : "sync off", "start /libs " + startedIn, "register 0"}));
        // The delegate list is not emptied between rows, so the newest entry is the one to look
        // at. The cast gives the facade's address as a delegate, which is what the manager holds.
        ASSERT_EQ(manager->delegates.back().lock().get(), static_cast<VoruzaLibraryDelegate*>(facade.get()));
        manager->calls.clear();
        facade->updateCloud(c.update);
        EXPECT_EQ(manager->calls, c.after);
    }

    // A synthesized cloud starts with sync off too; a refused start gives no facade.
    manager->started = false;
    manager->calls.clear();
    EXPECT_TRUE(TWKLibraryFacade::createFacadeAtRoot("/libs", cloud("C1", std::nullopt)));
    // The facade above was a temporary and is already gone, so just the first recorded call is
    // checked.
    EXPECT_EQ(manager->calls.front(), "sync off");
    manager->refuseStart = true;
    // Lowered again so that refuseStart is the sole reason for the refusal.
    manager->started = false;
    EXPECT_FALSE(TWKLibraryFacade::createFacadeAtRoot("/libs", current));
}

TEST_F(LibraryFacadeTest, SyncNoticesAndErrors)
{
    auto facade = TWKLibraryFacade::createFacadeAtRoot("/libs", cloud("C1", "etag-1"));
    ASSERT_TRUE(facade);
    EXPECT_EQ(facade->libraryQueue(), ns::OperationQueue::mainQueue());
    EXPECT_EQ(facade->assetDownloadLibraryFilter(), nullptr);
    EXPECT_TRUE(facade->autoSyncDownloadedAssets());
    EXPECT_FALSE(facade->syncOnCommit());

    int notices = 0;
    // One notice is expected when the flag goes up and one when it comes down, which makes two.
    facade->addObserver(this, "isSynchronizing", [&](auto&&...) { ++notices; });
    facade->syncStarted();
    EXPECT_TRUE(facade->isSynchronizing());
    facade->syncFinished();
    EXPECT_FALSE(facade->isSynchronizing());
    EXPECT_EQ(notices, 2);
    facade->removeObserver(this);

    struct Case {
        const char* name;
        const char* domain;
        long code;
        bool suspended;
        // True where the facade is expected to lift the suspension: domain, code and an existing
        // suspension must all match, and the other rows each break one of the three.
        bool lifted;
    };
    const std::vector<Case> cases = {
        {"suspended for authentication", VoruzaLibraryErrorDomain, 31, true, true},
        {"error 31 without the suspension", VoruzaLibraryErrorDomain, 31, false, false},
        {"another code", VoruzaLibraryErrorDomain, 29, true, false},
        {"another domain", "VoruzaAssetErrorDomain", 31, true, false},
    };
    // The library the error names is a real one on disk.
    std::string folder = std::filesystem::temp_directory_path().string() + "/facade-XXXXXX";
    // mkdtemp replaces the X's in place and creates the folder, so it needs the string's own
    // writable buffer.
    ASSERT_TRUE(mkdtemp(folder.data()));
    std::shared_ptr<VoruzaLibraryComposite> library;
    {
        // This scope ends with the block, while the library is declared outside it and lives on
        // for the loop below.
        voruza::testing::LibraryManagerScope onDisk;
        onDisk.manager().setRootFolder(folder);
        library = VoruzaLibraryComposite::libraryWithName("Synced", nullptr);
    }
    ASSERT_TRUE(library);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->suspended = c.suspended;
        manager->calls.clear();
        facade->library(library, ns::Error::create(c.domain, c.code));
        // For code 29 with a suspension this expects true, as nothing was lifted; for the row
        // without a suspension it expects false from start to end.
        EXPECT_EQ(manager->suspended, c.suspended && !c.lifted);
        EXPECT_FALSE(facade->isSynchronizing());
    }

    // Drops what the error rows recorded, so the comparison below sees exactly the two forwarded
    // calls.
    manager->calls.clear();
    facade->refreshLibraries();
    facade->shutdown();
    EXPECT_EQ(manager->calls, (Calls{"sync", "shutdown"}));
    (void)ns::testing::removeTree(folder);
}

} // namespace

namespace {

TEST(LibraryFacadeRealManagerTest, StartsTheProcessManagerInItsRootSignedOut)
{
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("pelloc-facade-" + std::to_string(::getpid()));
    (void)ns::testing::removeTree(root);
    // Kept so the shared instance can be put back after the facade has gone out of scope.
    auto previous = VoruzaLibraryManager::sharedInstance();
    auto manager = std::make_shared<VoruzaLibraryManager>();
    VoruzaLibraryManager::setSharedInstance(manager);
    {
        // No cloud: sync stays off and the libraries are local only.
        auto facade = TWKLibraryFacade::createFacadeAtRoot(root.string(), nullptr);
        ASSERT_TRUE(facade);
        EXPECT_TRUE(manager->isStarted());
        EXPECT_FALSE(manager->isSyncEnabled());
        EXPECT_TRUE(std::filesystem::is_directory(root / "libraries"));
        EXPECT_TRUE(std::filesystem::is_directory(root / "renditions"));
        // An arbitrary type name passes, so the facade's registration places no limit on element
        // types.
        EXPECT_TRUE(manager->isTypeInDelegateElementTypesFilter(std::string("any/type"), facade));
        EXPECT_TRUE(manager->newLibraryWithName("Local", nullptr));
        // Unlike the double, the real manager returns false here although it is started, because
        // sync is off.
        EXPECT_FALSE(manager->sync());
        facade->shutdown();
        EXPECT_FALSE(manager->isStarted());
    }
    VoruzaLibraryManager::setSharedInstance(previous);
    (void)ns::testing::removeTree(root);
}

} // namespace
