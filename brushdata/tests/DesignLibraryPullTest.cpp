// The brush client over real libraries synced through the scripted store: a brush device B adds reaches
// this device's brushes once its library is pulled.
#include "brushdata/BrushesManager.h"

#include "ManagerTestSupport.h"

#include "model/network/VoruzaCloudEndpoint.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/net/Reachability.h"

#include <atomic>

namespace {

using namespace managertest;

// makeArchive derives the asset GUIDs from this one by replacing its first digit, so the texture
// becomes "A0000000-...-b1" and the thumbnail "B0000000-...-b1".
const std::string kRibbon = "10000000-0000-0000-0000-0000000000b1";

// Counts the passes a manager has ended; each end wakes the main loop.
class PassCounter : public VoruzaLibraryDelegate {
public:
    std::shared_ptr<ns::OperationQueue> libraryQueue() override { return nullptr; }
    std::shared_ptr<std::vector<std::string>> assetDownloadLibraryFilter() override { return nullptr; }
    bool autoSyncDownloadedAssets() override { return true; }
    bool syncOnCommit() override { return false; }
    void syncFinished() override
    {
        // The count goes up before the wake, so a wait that checks its condition on waking already
        // sees this pass.
        ++finished_;
        ns::testing::wakeMain();
    }
    int finished() const { return finished_.load(); }

private:
    // Atomic, so the callback and the test's wait need no lock between them, whichever thread the
    // callback comes on.
    std::atomic<int> finished_{0};
};

// A real manager on a root and a storage session of its own against the one scripted store; the process's
// manager while it is the one acting.
struct Device {
    Device(const fs::path& root, const std::string& baseURL) : root(root)
    {
        auto endpoint = VoruzaCloudEndpoint::create();
        endpoint->setServiceType(4);
        // All four service ids lead to the same base URL, so one scripted server answers for the
        // whole endpoint.
        for (const char* id : {"files", "archive", "assets", "libraries"})
            endpoint->addServiceSchemaId(id, ns::URL::URLWithString(baseURL));
        session = VoruzaStorageSession::sessionForCloudEndpoint(endpoint);
        // The services belong to the session, so their list of 5xx retry delays can be emptied
        // only once the session has been made.
        for (const auto& [id, service] : session->httpServices())
            service->setRetryOn5xxDelays({});
    }
    ~Device()
    {
        // With two devices in one process, the shared instance may be the other device's manager
        // by now. This device puts its own back before shutting down.
        VoruzaLibraryManager::setSharedInstance(manager);
        manager->shutdown();
        session->stopOngoingConnectionTimer();
    }
    // Starts syncing; its first poll ends a first pass.
    void start()
    {
        VoruzaLibraryManager::setSharedInstance(manager);
        manager->setSyncEnabled(true);
        // The ASSERT leaves this void method early on failure, before the delegate is registered.
        // Callers wrap start() in ASSERT_NO_FATAL_FAILURE so that the test stops too.
        ASSERT_TRUE(manager->startWithFolderAndStorageSession(root.string(), session, nullptr));
        manager->registerDelegate(passes, {});
    }

    fs::path root;
    std::shared_ptr<VoruzaStorageSession> session;
    std::shared_ptr<VoruzaLibraryManager> manager = std::make_shared<VoruzaLibraryManager>();
    std::shared_ptr<PassCounter> passes = std::make_shared<PassCounter>();
};

class DesignLibraryPullTest : public ManagerFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first because it makes `root`, where both devices keep their
        // folders. The sign-in and the store's libraries folder must be in place before a device
        // starts syncing.
        ManagerFixture::SetUp();
        ns::setReachabilityProvider(reachability);
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        auth.signIn("user@VoruzaID", "token-1");
        server.enableStore();
        server.storeDirectory("/assets/voruza-libraries");
    }
    void TearDown() override
    {
        // The devices go first: their destructors still use a manager and a session, which need
        // the server and the reachability provider. The common cache is dropped after both, and
        // the base fixture removes the folders last.
        deviceA.reset();
        deviceB.reset();
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        ns::Bundle::setMainBundlePath("");
        ns::setReachabilityProvider(nullptr);
        ManagerFixture::TearDown();
    }

    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    voruza::testing::ScriptedStorageServer server;
    std::unique_ptr<Device> deviceA, deviceB;
};

TEST_F(DesignLibraryPullTest, ABrushAddedOnAnotherDeviceIsImportedAfterThisDevicesPull)
{
    // B makes a library with one ribbon brush and pushes it.
    deviceB = std::make_unique<Device>(root / "device-b", server.baseURL());
    ASSERT_NO_FATAL_FAILURE(deviceB->start());
    // Waiting out the first pass here makes the later wait for a count of 2 stand for a pass that
    // ended after this point.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return deviceB->passes->finished() >= 1; }));
    auto library = deviceB->manager->newLibraryWithName("Brushes from B", nullptr);
    ASSERT_TRUE(library);
    auto element = library->addElement(
        VoruzaLibraryMutableElement::elementWithName("Ribbon from B", VoruzaDesignLibraryBrushElementType), nullptr);
    ASSERT_TRUE(element);
    // The lambda is called on the spot to fill in the spec. The rest of it keeps the defaults,
    // among them the name "Stored name".
    const fs::path archive = makeArchive(root, [] {
        BrushSpec ribbon;
        ribbon.guid = kRibbon;
        ribbon.cls = "ribbonBrush";
        return ribbon;
    }());
    auto component = VoruzaDCXMutableComponent::createWithId(std::nullopt, std::string("ribbon.brush"), std::nullopt,
                                                             kGeneric, nullptr, std::string("modified"));
    component->setRelationship(std::string("primary"));
    ASSERT_TRUE(
        library->dcxComposite()->current()->addComponent(component, element->node(), archive.string(), true, nullptr));
    // The order matters: the component is committed to the library, then the library is queued,
    // and then the push runs over what is queued.
    ASSERT_TRUE(library->commitWithError(nullptr));
    deviceB->manager->queueLibraryForPush(library->libraryId());
    deviceB->manager->doPushAndPull(false, false);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return deviceB->passes->finished() >= 2; }));
    // Checked before A exists, so a push that failed is reported here and not as a pull that found
    // nothing.
    ASSERT_TRUE(server.storedFile("/assets/voruza-libraries/" + library->libraryId() + "/manifest"));
    deviceB->manager->stopMonitor();

    // A starts: its first poll pulls B's library (the manifest only; the brush's file comes when asked).
    deviceA = std::make_unique<Device>(root / "device-a", server.baseURL());
    ASSERT_NO_FATAL_FAILURE(deviceA->start());
    // Both conditions are needed: an ended pass does not by itself show that the library came with
    // it.
    ASSERT_TRUE(ns::testing::runMainUntil(
        [&] { return deviceA->passes->finished() >= 1 && deviceA->manager->libraryWithId(library->libraryId()); }));
    auto pulled = deviceA->manager->libraryWithId(library->libraryId());
    // This compares pointers, so the default library must be the very object found by id.
    ASSERT_EQ(deviceA->manager->getDefaultLibrary(), pulled);

    // The brushes manager is made after the pull, so the library is already there when monitoring
    // starts. It works in data(), apart from both devices' folders.
    makeManager();
    manager->startMonitor();
    // The lookup uses the GUID stored inside the archive's preset, which is not the library
    // element's id.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return brush(kRibbon) != nullptr; }))
        << "the pulled library's brush is imported";
    auto info = manager->getBrushInfo(kRibbon);
    EXPECT_EQ(info->objectForKey("elementId").stringOr(), element->elementId());
    EXPECT_EQ(info->objectForKey("libraryId").stringOr(), library->libraryId());
    // The title is the element's name. The archive's own preset says "Stored name", so this also
    // shows which of the two wins.
    EXPECT_EQ(info->objectForKey("title").stringOr(), "Ribbon from B");
}

} // namespace
