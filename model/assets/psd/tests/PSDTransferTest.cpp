/*
 * Drives PSD transfers end to end against two servers on the loopback address: a layered composite
 * is pushed, the image service rebuilds the PSD, and manifests, components, renditions and
 * previews are fetched back. The first fixture sets up servers, sign-in and sessions; the second
 * adds a cloud, stored files and the cache for tests of the asset file and the queued operations.
 * Results are checked from outside where that is possible, by the requests the servers recorded
 * and by other programs reading the files. Work ends on several threads, so tests turn the main
 * loop until a condition holds, and held requests give cancels and progress a known moment.
 */
#include "model/assets/psd/files/VoruzaPSDCompositeXfer.h"
#include "platform/foundation/testing/SharedInstance.h"

#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "platform/foundation/Memory.h"
#include "platform/graphics/ImageIO.h"

#include "model/assets/VoruzaAssetFactoryRegistry.h"
#include "model/assets/psd/files/VoruzaAssetPSDFile.h"
#include "model/assets/psd/files/VoruzaStoragePSDGetRenditionsForLayersOperation.h"
#include "model/assets/psd/files/VoruzaStoragePSDPullMinimalCompositeOperation.h"
#include "model/network/VoruzaAnalyticsSDKReporter.h"
#include "model/network/VoruzaAnalyticsSession.h"

#include "model/assets/psd/imageservice/VoruzaImageSession.h"
#include "model/assets/psd/composites/VoruzaPSDComposite.h"
#include "model/assets/psd/composites/VoruzaPSDCompositeBranch.h"
#include "model/assets/psd/composites/VoruzaPSDCompositeMutableBranch.h"
#include "model/assets/psd/layers/VoruzaPSDLayerNode.h"
#include "model/assets/psd/layers/VoruzaPSDMutableLayerNode.h"
#include "model/assets/psd/files/VoruzaStoragePSDPullComponentsForLayersOperation.h"
#include "model/assets/psd/testing/ImageServiceTestServer.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/objects/Progress.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/MemoryFiguresScope.h"
#include "platform/net/Reachability.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/security/Digest.h"

#include "PSDTestSupport.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <filesystem>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <future>

using namespace psdtest;
using voruza::testing::ImageServiceFault;
using voruza::testing::ImageServiceTestServer;
using voruza::testing::ScriptedStorageServer;
using Xfer = VoruzaPSDCompositeXfer;

namespace {

// Turns the main loop until `queue` holds no operation.
[[nodiscard]] bool settleQueue(ns::OperationQueue& queue)
{
    // Tests with a queue of their own call this last: blocks on the queue's threads refer to
    // locals of the test, so no operation may be left when those go. False means the queue did not
    // empty, hence the nodiscard.
    return ns::testing::runMainUntilDrained({&queue});
}

// Storage and the image service on the loopback address over one store, a signed-in storage session and the
// image session.
class PSDTransferTest : public ::testing::Test {
protected:
    // Global settings come first, then the sign-in and the store, then the storage session for the
    // endpoint. The image session is made last because it needs the address of a service that is
    // already running.
    PSDTransferTest()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::setReachabilityProvider(reachability);
        ns::testing::FileRoots::use(roots.path());
        auth.signIn("user@VoruzaID", "token-1");
        auth.auth().setEndpoint(1);
        storage.enableStore();
        // The folder for composites and the one for PSD files exist from the start, as pushes
        // write into both.
        storage.storeDirectory("/assets/psd");
        storage.storeDirectory("/files");
        endpoint = VoruzaCloudEndpoint::create();
        endpoint->setServiceType(4);
        for (const char* id : {"files", "archive", "assets", "libraries"})
            endpoint->addServiceSchemaId(id, ns::URL::URLWithString(storage.baseURL()));
        storageSession = VoruzaStorageSession::sessionForCloudEndpoint(endpoint);
        // With no delays a 5xx answer is final. A retry would wait on the manual clock, which
        // nobody moves here.
        for (const auto& [id, service] : storageSession->httpServices())
            service->setRetryOn5xxDelays({});
        service.start();
        // Only the production address is real. The others lie in the reserved "invalid" domain and
        // cannot resolve, so using the wrong one fails at once.
        auto config =
            ns::Dictionary::create({{"FallbackImageServiceProductionURL", ns::Value(service.baseURL())},
                                    {"FallbackImageServiceStagingURL", ns::Value("https://stage.invalid/")},
                                    {"FallbackImageServiceExperimentalURL", ns::Value("https://labs.invalid")}});
        EXPECT_TRUE(ns::PropertyListSerialization::writePropertyList(ns::Value(config), roots / "Configuration.plist",
                                                                     ns::PropertyListFormat::XML));
        ns::testing::ConfigurationFile::use(roots / "Configuration.plist");
        // No endpoint is given, so the address has to come from the fallback entries in the
        // configuration, which must be in use by now.
        imageSession = VoruzaImageSession::sessionForCloudEndpoint(nullptr);
    }
    // Shared instances would outlive the test and keep the address of a server that is gone, so
    // they are dropped here: the cloud manager and the image session before their server stops,
    // the cache after the storage session. The overridden roots and providers are put back last.
    ~PSDTransferTest() override
    {
        ns::testing::SharedInstance<VoruzaCloudManager>::drop();
        ns::testing::SharedInstance<VoruzaImageSession>::drop();
        service.stop();
        // The timer is stopped while the fixture still holds the session, and only then is the
        // reference given up.
        storageSession->stopOngoingConnectionTimer();
        storageSession.reset();
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        ns::testing::ConfigurationFile::use("");
        ns::setReachabilityProvider(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }

    // Four layers: a group holding "Inner", the hidden "Hidden" and "Faint" at opacity 40, bound to the PSD.
    VoruzaPSDComposite::Ptr fourLayers(const std::string& psdHref)
    {
        // The composite lives in a fixed folder of the test's directory, so a test calls this
        // once. The canvas of 300 by 200 is larger than every layer, so each one keeps its own
        // size and offset in the file.
        auto composite = VoruzaPSDComposite::compositeWithName("Four.psd", dir / "four", cg::Rect(0, 0, 300, 200));
        auto branch = composite->current();
        ns::ErrorPtr error;
        auto copy = VoruzaPSDFileHandoff::Copy;
        // The group gets no pixels of its own; "Inner" is put into it by passing the group as the
        // parent.
        auto group =
            branch->addLayer(*VoruzaPSDMutableLayerNode::layerNodeWithName("Group", VoruzaPSDLayerTypeGroup), nullptr);
        auto inner = branch->addLayer(*VoruzaPSDMutableLayerNode::layerNodeWithName("Inner", VoruzaPSDLayerTypePixels),
                                      group.get());
        branch->updatePixelsOf(*inner, {10, 20}, writePNG(dir / "inner.png", 40, 30, 200, 30, 30), copy, &error);
        auto hidden = branch->addLayer(
            *VoruzaPSDMutableLayerNode::layerNodeWithName("Hidden", VoruzaPSDLayerTypePixels), nullptr);
        // The node that comes back is the one to go on with: the visibility is set on it and
        // updateLayer then hands the change to the branch.
        hidden =
            branch->updatePixelsOf(*hidden, {100, 50}, writePNG(dir / "hidden.png", 30, 30, 30, 30, 200), copy, &error);
        hidden->setVisible(false);
        branch->updateLayer(*hidden);
        auto faint =
            branch->addLayer(*VoruzaPSDMutableLayerNode::layerNodeWithName("Faint", VoruzaPSDLayerTypePixels), nullptr);
        faint =
            branch->updatePixelsOf(*faint, {150, 100}, writePNG(dir / "faint.png", 50, 20, 30, 200, 30), copy, &error);
        faint->setBlendOpacity(40);
        branch->updateLayer(*faint);
        EXPECT_FALSE(error) << detailsOf(error);
        // Set before the commit, so that the committed state is already bound to the PSD.
        composite->setPsdHref(psdHref);
        EXPECT_TRUE(composite->commitChangesWithError(&error)) << detailsOf(error);
        return composite;
    }

    // `count` pixel layers side by side, "L0" to "L<count-1>", bound to the PSD.
    VoruzaPSDComposite::Ptr manyLayers(const std::string& psdHref, int count)
    {
        // Each layer has a strip of 16 pixels: 23 layers make a canvas 368 wide, and the last one
        // starts at 352.
        auto composite =
            VoruzaPSDComposite::compositeWithName("Many.psd", dir / "many", cg::Rect(0, 0, 16 * count, 16));
        auto branch = composite->current();
        ns::ErrorPtr error;
        for (int i = 0; i < count; ++i) {
            const std::string name = "L" + std::to_string(i);
            auto layer = branch->addLayer(*VoruzaPSDMutableLayerNode::layerNodeWithName(name, VoruzaPSDLayerTypePixels),
                                          nullptr);
            // The red value tells the layers apart. It is 10 times the index, 220 for the last of
            // 23, and fits a byte up to index 25.
            branch->updatePixelsOf(*layer, {double(16 * i), 0},
                                   writePNG(dir / (name + ".png"), 16, 12, std::uint8_t(10 * i), 100, 200),
                                   VoruzaPSDFileHandoff::Copy, &error);
        }
        EXPECT_FALSE(error) << detailsOf(error);
        composite->setPsdHref(psdHref);
        EXPECT_TRUE(composite->commitChangesWithError(&error)) << detailsOf(error);
        return composite;
    }

    // Made first and destroyed last of the members, so the servers and sessions below live wholly
    // under the manual clock.
    ns::testing::ManualClockScope clock;
    voruza::testing::AuthScope auth;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    // The roots hold what the code under test writes for itself, with the configuration; the other
    // directory holds the files a test makes.
    TempDir roots;
    TempDir dir;
    VoruzaCloudEndpointPtr endpoint;
    ScriptedStorageServer storage;
    // Built over the storage member, which is why that one is declared first. Both servers see the
    // same files, so a PSD the service writes can be read from storage.
    ImageServiceTestServer service{storage};
    std::shared_ptr<VoruzaStorageSession> storageSession;
    VoruzaImageSession::Ptr imageSession;
};

// One composite goes the whole way: pushed, accepted, changed and pushed over itself, then pulled
// into a second composite that knows nothing but the path. Each part needs the state the one
// before it left on the servers.
TEST_F(PSDTransferTest, APushRebuildsThePSDAndAPullReadsItBack)
{
    auto composite = fourLayers("/files/four.psd");
    // Read before the push, because the push names the composite's folder by it: the dcx parameter
    // must be that folder with its slashes escaped as %2F.
    const std::string id = *composite->dcxComposite()->compositeId();
    ns::ErrorPtr error;
    ASSERT_TRUE(Xfer::pushPSDComposite(composite, false, imageSession, storageSession, 4, &error)) << detailsOf(error);

    // The components went to storage under the composite, then the manifest to the image service.
    auto puts = service.requestsTo("manifest");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].method, "PUT");
    EXPECT_NE(puts[0].target.find("/api/psd/files/four.psd/manifest?dcx=%2Fassets%2Fpsd%2F" + id), std::string::npos)
        << puts[0].target;
    ASSERT_TRUE(storage.storedFile("/files/four.psd"));
    writeFile(dir / "stored.psd", *storage.storedFile("/files/four.psd"));
    // The first line is the merged picture, with an empty label and the size of the canvas. The
    // group has no frame of its own, so the other three lines are the pixel layers with their
    // offsets.
    EXPECT_EQ(
        ns::testing::run("identify-im6.q16 -format '%[label]|%X|%Y|%w|%h\\n' '" + dir / "stored.psd" + "' 2>/dev/null"),
        "|+0|+0|300|200\nInner|+10|+20|40|30\nHidden|+100|+50|30|30\nFaint|+150|+100|50|20\n");
    // psd-tools also shows what the frames do not: the group, the visibility and the opacity as a
    // byte. The 40 percent of "Faint" becomes 0.40 * 255 = 102.
    EXPECT_EQ(python(dir, R"PY(
import sys
from psd_tools import PSDImage
for layer in PSDImage.open(sys.argv[1]).descendants():
    print(layer.name, layer.kind, layer.visible, layer.opacity)
)PY",
                     "'" + dir / "stored.psd" + "'"),
              "Group group True 255\nInner pixel True 255\nHidden pixel False 255\nFaint pixel True 102\n");
    // Accepting the push takes over the server's state, so the next change and push start from it.
    ASSERT_TRUE(composite->acceptPushWithError(&error)) << detailsOf(error);
    // Overwriting sends If-Match "*".
    auto faint = composite->current()->getLayersOf(nullptr)->at(2)->mutableCopy();
    // Index 2 is "Faint": the list holds the top level only, "Group", "Hidden" and "Faint", with
    // "Inner" inside the group.
    faint->setBlendOpacity(45);
    composite->current()->updateLayer(*faint);
    ASSERT_TRUE(composite->commitChangesWithError(&error)) << detailsOf(error);
    ASSERT_TRUE(Xfer::pushPSDComposite(composite, true, imageSession, storageSession, 4, &error)) << detailsOf(error);
    EXPECT_EQ(service.requestsTo("manifest").back().headers.at("if-match"), "*");
    ASSERT_TRUE(composite->acceptPushWithError(&error)) << detailsOf(error);

    // A composite that knows only the PSD's path takes the service's id and href from its first pull.
    auto pulled = VoruzaPSDComposite::compositeWithPSDHref(std::string("/files/four.psd"), dir / "pulled");
    ASSERT_TRUE(pulled);
    auto branch = Xfer::pullMinimalPSDComposite(pulled, imageSession, storageSession, 4, &error);
    ASSERT_TRUE(branch) << detailsOf(error);
    // The service names a PSD known by its path after the MD5 of that path in hex, leading slash
    // included, so the expected id can be worked out here without asking.
    const std::string serviceId = sec::hexString(sec::md5(std::string_view("/files/four.psd")));
    EXPECT_EQ(pulled->dcxComposite()->compositeId(), serviceId);
    EXPECT_EQ(pulled->dcxComposite()->href(), "assets/psd/" + serviceId);
    // The composite had no id when it asked, so the dcx parameter names the parent folder and
    // stops there. The second search, with a further escaped slash, makes sure that no id follows.
    auto get = service.requestsTo("manifest").back();
    EXPECT_EQ(get.method, "GET");
    EXPECT_NE(get.target.find("?dcx=%2Fassets%2Fpsd"), std::string::npos) << get.target;
    EXPECT_EQ(get.target.find("%2Fassets%2Fpsd%2F"), std::string::npos) << get.target;

    auto layers = branch->getLayersOf(nullptr);
    ASSERT_TRUE(layers);
    std::vector<std::string> names;
    for (const auto& layer : *layers)
        names.push_back(layer->name().value_or(""));
    EXPECT_EQ(names, (std::vector<std::string>{"Group", "Hidden", "Faint"}));

    // Components of two layers, not recursive: only theirs; the group recursively adds its member's.
    storage.clearRequests();
    // Hidden and Faint, without the group. The request log was emptied just before, so what
    // follows counts this pull alone.
    auto two = Xfer::LayerList{(*layers)[1], (*layers)[2]};
    ASSERT_TRUE(Xfer::pullComponentsForLayers(two, false, pulled, storageSession, 4, &error)) << detailsOf(error);
    // Reduces the downloads to the last part of their paths and sorts them, since their order is
    // not fixed. It also empties the log, so each call reports what came after the one before.
    auto fetched = [&] {
        std::vector<std::string> paths;
        for (const auto& request : storage.requests())
            if (request.method == "GET")
                paths.push_back(request.path.substr(request.path.rfind('/') + 1));
        std::sort(paths.begin(), paths.end());
        storage.clearRequests();
        return paths;
    };
    // Storage names a component by its id.
    auto idsOf = [&](std::initializer_list<std::shared_ptr<VoruzaPSDLayerNode>> of) {
        // Sorted as well, so the two lists can be compared directly.
        std::vector<std::string> ids;
        for (const auto& layer : of)
            for (const auto& component : branch->dcxBranch()->getComponentsOf(layer->node()))
                ids.push_back(component->componentId().value_or(""));
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    EXPECT_EQ(fetched(), idsOf({(*layers)[1], (*layers)[2]}));
    // The expected ids are those of the member alone, so the group itself brings no component:
    // what recursion adds is the whole download.
    ASSERT_TRUE(Xfer::pullComponentsForLayers(Xfer::LayerList{(*layers)[0]}, true, pulled, storageSession, 4, &error))
        << detailsOf(error);
    auto inside = branch->getLayersOf((*layers)[0].get());
    ASSERT_TRUE(inside && inside->size() == 1);
    EXPECT_EQ(fetched(), idsOf({(*inside)[0]}));

    // The pulled images are psd-tools' layer images of the stored PSD.
    int status = -1;
    // Writes a picture of each layer into the "peer" folder, made from the PSD that was stored and
    // not from the composite that was pushed.
    tool("psd_describe.py", "'" + dir / "stored.psd" + "' '" + dir / "peer" + "' --href /files/four.psd", &status);
    ASSERT_EQ(status, 0);
    auto path = pulled->dcxComposite()->pulled()->pathForComponent(
        *branch->dcxBranch()->getComponentsOf((*layers)[2]->node()).front(), &error);
    ASSERT_TRUE(path) << detailsOf(error);
    // The reference picture is found by the layer's id, so this line also needs the service and
    // the script to number the layers alike. The pictures are compared byte for byte.
    EXPECT_EQ(readFile(*path),
              readFile(dir / ("peer/layer" + std::to_string((*layers)[2]->layerId().integerValue()) + ".png")));
}

// A short name bound again is the file it was bound to: the composite stays bound, so its next push updates the
// server's copy under the etag it has instead of making another.
TEST_F(PSDTransferTest, BindingAShortNameAgainKeepsTheServerCopy)
{
    // The href is a bare name here, with no folder and no leading slash.
    auto composite = fourLayers("Poster.psd");
    ns::ErrorPtr error;
    ASSERT_TRUE(Xfer::pushPSDComposite(composite, false, imageSession, storageSession, 4, &error)) << detailsOf(error);
    ASSERT_TRUE(composite->acceptPushWithError(&error)) << detailsOf(error);
    // Available once the push is accepted. It identifies the server's copy, and the second push
    // has to send exactly this value.
    const auto etag = composite->dcxComposite()->current()->etag();
    ASSERT_TRUE(etag);

    // The same name as before. If it were taken for another file, the binding and the etag would
    // be gone and the next push would start a new copy.
    composite->setPsdHref("Poster.psd");
    EXPECT_TRUE(composite->dcxComposite()->isBound());
    EXPECT_EQ(composite->dcxComposite()->current()->etag(), etag);
    // A change gives the second push something new to send.
    auto faint = composite->current()->getLayersOf(nullptr)->at(2)->mutableCopy();
    faint->setBlendOpacity(45);
    composite->current()->updateLayer(*faint);
    ASSERT_TRUE(composite->commitChangesWithError(&error)) << detailsOf(error);
    ASSERT_TRUE(Xfer::pushPSDComposite(composite, false, imageSession, storageSession, 4, &error)) << detailsOf(error);

    auto puts = service.requestsTo("manifest");
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[0].headers.count("if-match"), 0u) << "the first push makes the server's copy";
    ASSERT_EQ(puts[1].headers.count("if-match"), 1u) << "the second one updates it";
    EXPECT_EQ(puts[1].headers.at("if-match"), *etag);
    // Equal targets show that both pushes address one file of one composite; a new copy would have
    // another id in the dcx parameter.
    EXPECT_EQ(puts[0].target, puts[1].target);
}

// The components operation's table. Its handler runs on the main queue, which the test spins.
class Told : public VoruzaStoragePSDPullComponentsForLayersOperationDelegate {
public:
    // Just the count matters to the test. The composite's accessors are there because the
    // interface asks for them.
    void pullComponentsForLayersDidFinish(const std::shared_ptr<VoruzaPSDComposite>&) override { ++finished; }
    std::shared_ptr<VoruzaPSDComposite> psdComposite() override { return composite; }
    void setPsdComposite(std::shared_ptr<VoruzaPSDComposite> c) override { composite = std::move(c); }
    std::atomic<int> finished{0};
    std::shared_ptr<VoruzaPSDComposite> composite;
};

// The cases share one composite, one queue and one delegate, so the delegate's count runs on: it
// stays 0 through the quiet cases, becomes 1 with the failed download and must still be 1 after
// both cancelled ones.
TEST_F(PSDTransferTest, ComponentsOperationsFinishWhateverHappens)
{
    int status = -1;
    // Another program makes this PSD, so the manifest has to come from reading the file and not
    // from anything this code pushed. The labels become the layer names and the -repage offsets
    // their places.
    ns::testing::run("convert-im6.q16 -size 200x100 xc:white \\( -size 40x30 xc:red -set label Red -repage +10+20 \\) "
                     "\\( -size 30x30 xc:blue -set label Blue -repage +120+50 \\) '" +
                         dir / "im.psd" + "' 2>&1",
                     &status);
    ASSERT_EQ(status, 0);
    // Put straight into the store under the etag "e1", so that the service finds a file it has no
    // composite for.
    storage.storeFile("/files/im.psd", readFile(dir / "im.psd"), "e1");
    auto composite = VoruzaPSDComposite::compositeWithPSDHref(std::string("/files/im.psd"), dir / "im");
    ns::ErrorPtr error;
    auto branch = Xfer::pullMinimalPSDComposite(composite, imageSession, storageSession, 4, &error);
    ASSERT_TRUE(branch) << detailsOf(error);
    auto layers = *branch->getLayersOf(nullptr);
    // Red and Blue. The white background gives no third layer.
    ASSERT_EQ(layers.size(), 2u);
    auto cloud = VoruzaCloud::create();
    cloud->endpoints()[4] = endpoint;
    VoruzaStorageSession::registerSessionClass();
    // The path of Red's component in storage: the composite's href, then the component's id.
    // Failing or holding this path touches that one download and nothing else.
    const std::string redPath = "/" + *composite->dcxComposite()->href() + "/" +
                                *branch->dcxBranch()->getComponentsOf(layers[0]->node()).front()->componentId();

    auto queue = ns::OperationQueue::create();
    // Operations finish on the queue's threads, which post nothing to main: each wakes the main loop once done.
    auto settle = [](const std::function<bool()>& done) { return ns::testing::runMainUntil(done); };
    // Adds the comparison as 0 or 1, so it counts the GET requests since the log was last emptied.
    auto gets = [&] {
        std::size_t n = 0;
        for (const auto& request : storage.requests())
            n += request.method == "GET";
        return n;
    };
    auto told = std::make_shared<Told>();
    using Op = VoruzaStoragePSDPullComponentsForLayersOperation;

    // The flags say which arguments are given; each row leaves out one of the three. Without
    // layers, composite or delegate there is nothing to do, yet the operation must still finish,
    // or whatever depends on it would wait for ever.
    struct Quiet {
        const char* name;
        bool composite, layers, delegate;
    };
    for (const Quiet& c : {Quiet{"no layers", true, false, true}, Quiet{"no composite", false, true, true},
                           Quiet{"no delegate", true, true, false}}) {
        SCOPED_TRACE(c.name);
        storage.clearRequests();
        auto op = Op::initWithComposite(c.composite ? composite : nullptr, c.layers ? layers : Op::LayerList{}, cloud,
                                        c.delegate ? std::weak_ptr<Told>(told) : std::weak_ptr<Told>());
        // The operation is watched only after it is on the queue, and the wait below is woken by
        // that watch.
        queue->addOperation(op);
        ns::testing::wakeMainWhenFinished(*queue, op);
        EXPECT_TRUE(settle([&] { return op->isFinished(); }));
        EXPECT_EQ(gets(), 0u);
        EXPECT_EQ(told->finished.load(), 0);
    }

    // A failed download still tells the delegate and finishes, and keeps the failure.
    storage.clearRequests();
    // One answer of 404 for Red's component. Nothing of Red is stored by it, which the held case
    // further down relies on.
    storage.failOnce("GET", redPath, {404, {}, R"({"error":"gone"})"});
    auto failing = Op::initWithComposite(composite, {layers[0]}, cloud, told);
    queue->addOperation(failing);
    ns::testing::wakeMainWhenFinished(*queue, failing);
    EXPECT_TRUE(settle([&] { return failing->isFinished(); }));
    EXPECT_EQ(told->finished.load(), 1);
    EXPECT_TRUE(failing->error());
    // A lower bound, because how often a failing download is tried is left open here.
    EXPECT_GE(gets(), 1u);
    // After it finished a cancel changes nothing.
    failing->cancel();
    // The end came first, so the operation keeps its result and does not turn into a cancelled
    // one.
    EXPECT_FALSE(failing->isCancelled());

    // Cancelled before it starts: finished, no request, and its dependants run.
    storage.clearRequests();
    // Blue has not been downloaded yet, so the absence of a request comes from the cancel and not
    // from a component that is already there.
    auto early = Op::initWithComposite(composite, {layers[1]}, cloud, told);
    std::atomic<bool> dependantRan{false};
    auto dependant = ns::BlockOperation::create([&] { dependantRan = true; });
    dependant->addDependency(early);
    // Cancelled before the queue has it, so the queue has to take an operation that is already
    // cancelled and still bring it to an end.
    early->cancel();
    queue->addOperation(early);
    ns::testing::wakeMainWhenFinished(*queue, early);
    queue->addOperation(dependant);
    ns::testing::wakeMainWhenFinished(*queue, dependant);
    EXPECT_TRUE(settle([&] { return early->isFinished() && dependantRan.load(); }));
    EXPECT_EQ(gets(), 0u);
    EXPECT_EQ(told->finished.load(), 1);

    // Cancelled while the server holds the download: done when it reports, and the delegate hears nothing. The
    // server owns the hold, so its handler may still be on its way out after the operation ended, and an early
    // return still lets the hold go.
    storage.holdRequests("GET", redPath);
    // Once released the request is answered with an error, so no data arrives for the cancelled
    // operation and its end does not depend on a good download.
    storage.failOnce("GET", redPath, {404, {}, "{}"});
    auto held = Op::initWithComposite(composite, {layers[0]}, cloud, told);
    queue->addOperation(held);
    ns::testing::wakeMainWhenFinished(*queue, held);
    // The cancel must wait for this: sent earlier it could meet an operation that has not started,
    // which is the case tested above.
    ASSERT_TRUE(storage.waitForHeld(1)) << "the download reaches the server";
    held->cancel();
    EXPECT_TRUE(held->isCancelled());
    // A cancel is a wish, not an end: the operation is marked at once but finishes only when its
    // download has reported, after the hold is released.
    EXPECT_FALSE(held->isFinished());
    storage.releaseHeld();
    EXPECT_TRUE(settle([&] { return held->isFinished(); }));
    EXPECT_EQ(told->finished.load(), 1);
    EXPECT_TRUE(settleQueue(*queue));
}

// Checks two helpers without any server. The table goes through what the service may answer to a
// pushed manifest and which manifest, etag and href the composite is left with.
TEST(PSDTransferRules, HrefsAndTheManifestKeptAfterAPush)
{
    EXPECT_EQ(Xfer::ensureLeadingSlash("assets/psd/123"), "/assets/psd/123");
    EXPECT_EQ(Xfer::ensureLeadingSlash("/assets/psd/123"), "/assets/psd/123");
    // An empty path becomes the root, not an empty string.
    EXPECT_EQ(Xfer::ensureLeadingSlash(""), "/");

    // The href here is the one to fall back on: it should appear in the result when the pushed
    // manifest had none of its own.
    auto composite = VoruzaDCXComposite::createWithHref(std::string("assets/psd/77"), std::string("77"), 0);
    ASSERT_TRUE(composite);
    // The two manifests differ in the source link alone, so a different outcome must come from it.
    const std::string withSource = R"({"manifest-format-version":5,"id":"m1","name":"Four.psd",)"
                                   R"("type":"application/vnd.voruza.psd+dcx","state":"unmodified",)"
                                   R"("_links":{"source":{"href":"/files/four.psd"}},"children":[]})";
    const std::string without = R"({"manifest-format-version":5,"id":"m1","name":"Four.psd",)"
                                R"("type":"application/vnd.voruza.psd+dcx","state":"unmodified","children":[]})";
    // The first two members are the input: the href the pushed manifest already had, and the body
    // the service answered with. The rest is what must come back.
    struct Case {
        const char* name;
        std::optional<std::string> pushedHref;
        std::optional<std::string> answer; // none: no data
        bool kept;
        bool sourceLink;
        std::optional<std::string> href;
        bool error;
    };
    // With a source link the result gets an href, the pushed one before the composite's. Without
    // the link it gets none, although the composite has one to give. No data at all gives no
    // manifest and no error. A body that cannot be parsed gives a manifest and an error together.
    const Case cases[] = {
        {"source, no href", std::nullopt, withSource, true, true, "assets/psd/77", false},
        {"source, own href", std::string("assets/psd/own"), withSource, true, true, "assets/psd/own", false},
        {"no source", std::nullopt, without, true, false, std::nullopt, false},
        {"no data", std::nullopt, std::nullopt, false, false, std::nullopt, false},
        {"not a manifest", std::nullopt, std::string("[1"), true, false, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pushed =
            VoruzaDCXManifest::manifestWithName(std::string("Four.psd"), std::string("application/vnd.voruza.psd+dcx"));
        // The old etag differs from the "e9" of the answer, so the result shows which of the two
        // was taken.
        pushed->setEtag(std::string("old"));
        pushed->setCompositeHref(c.pushedHref);
        auto returned = VoruzaStorageResourceItem::create();
        if (c.answer)
            returned->setData(ns::Data::fromString(*c.answer));
        returned->setEtag(std::string("e9"));
        ns::ErrorPtr error;
        auto kept = Xfer::createUpdatedManifestFromPushedManifest(pushed, *composite, returned, &error);
        EXPECT_EQ(bool(error), c.error);
        ASSERT_EQ(bool(kept), c.kept);
        if (!kept)
            continue;
        // After an unreadable answer the manifest keeps the etag it was pushed with, since nothing
        // in the answer could be trusted to describe the new state.
        EXPECT_EQ(kept->etag(), c.error ? std::optional<std::string>("old") : std::optional<std::string>("e9"));
        auto links = kept->links();
        // There may be no links at all; the null value then stands for the missing link, so both
        // cases go through one check.
        const ns::Value source = links ? links->objectForKey(VoruzaPSDCompositeSourceLinkKey) : ns::Value();
        EXPECT_EQ(source.isNull(), !c.sourceLink);
        if (c.sourceLink) {
            EXPECT_EQ(source.dictionary()->objectForKey("href"), ns::Value("/files/four.psd"));
        }
        EXPECT_EQ(kept->compositeHref(), c.href);
    }
}

// Counts the kit's sharing events.
class RecordedEvents : public VoruzaAnalyticsSessionDelegate {
public:
    void trackState(const std::string&, const ns::DictionaryPtr&) override {}
    void trackAction(const std::string& action, const ns::DictionaryPtr& data) override
    {
        // Other actions are dropped here, so the size of the list is the number of saves reported.
        if (action == "Sharing Action")
            saves.push_back(data);
    }
    void trackTimedActionStart(const std::string&, const ns::DictionaryPtr&) override {}
    void trackTimedActionUpdate(const std::string&, const ns::DictionaryPtr&) override {}
    void trackTimedActionEnd(const std::string&, VoruzaAnalyticsTimedActionEndLogic) override {}
    std::vector<ns::DictionaryPtr> saves;
};

class MinimalTold : public VoruzaStoragePSDCompositeOperationDelegate {
public:
    // Keeps the latest composite and does not clear it, so after the first pull a set pointer no
    // longer says that a later one has arrived. Failures are collected by name instead, so they
    // can be counted.
    void pullMinimalCompositeDidFinish(const std::shared_ptr<VoruzaPSDComposite>& c) override { composite = c; }
    void pullMinimalCompositeDidFail(const std::string& name) override { failed.push_back(name); }
    std::shared_ptr<VoruzaPSDComposite> composite;
    std::vector<std::string> failed;
};

// Runs the main queue until `done` holds; operations on the test's queues wake it once they finish.
bool settleMain(const std::function<bool()>& done)
{
    return ns::testing::runMainUntil(done);
}

class PSDFileTest : public PSDTransferTest {
protected:
    // The base fixture has made the endpoint by now. A file reaches its sessions through its
    // cloud, so the cloud gets the endpoint and both session classes are registered before a test
    // makes a file.
    PSDFileTest()
    {
        cloud->endpoints()[4] = endpoint;
        VoruzaStorageSession::registerSessionClass();
        VoruzaImageSession::registerSessionClass();
    }
    // Lists what minimal pulls leave under the caches. The file roots are new for each test, so
    // the count starts from none, and a folder not made yet gives an empty list instead of an
    // exception from the iterator.
    std::vector<std::string> manifestFolders()
    {
        std::vector<std::string> names;
        const std::string root =
            ns::FileManager::defaultManager()->cachesDirectory() + "/com.voruza.qj.storage/psd-manifest-files";
        if (std::filesystem::exists(root))
            for (const auto& entry : std::filesystem::directory_iterator(root))
                names.push_back(entry.path().filename().string());
        return names;
    }
    // Has an href, a name and a cloud, but no etag and no MD5. Tests that need those set them
    // themselves.
    VoruzaAssetPSDFile::Ptr fileAt(const std::string& href, const std::string& name)
    {
        auto item = VoruzaStorageResourceItem::resourceFromHref(href);
        item->setName(name);
        auto file = VoruzaAssetPSDFile::initWithResourceItem(item, nullptr);
        file->setCloud(cloud);
        return file;
    }
    // The composite stored at its PSD href, with the storage cache as the signed-in storage session configures
    // it: the file (MD5 "md5-1") and the top layers of its minimal pull.
    VoruzaAssetPSDFile::Ptr storedFile(const VoruzaPSDComposite::Ptr& composite, const std::string& name,
                                       VoruzaAssetPSDFile::LayerList& layers,
                                       std::shared_ptr<VoruzaPSDCompositeBranch>* pulledBranch = nullptr)
    {
        // The composite must be bound to a PSD already, as the href is read without a check.
        const std::string href = *composite->psdHref();
        ns::ErrorPtr error;
        EXPECT_TRUE(Xfer::pushPSDComposite(composite, false, imageSession, storageSession, 4, &error))
            << detailsOf(error);
        // The cache is shared, so it is set up only when nothing has done so yet. The fixture's
        // destructor drops it, and each test starts with an empty one.
        if (!VoruzaCommonCache::sharedCache()->doesCacheExist(VoruzaStorageSessionCacheID)) {
            EXPECT_TRUE(VoruzaCommonCache::sharedCache()->configureCache(VoruzaStorageSessionCacheID, 1 << 20, 1 << 22,
                                                                         VoruzaCommonCacheEvictionLRU));
        }
        // Pulled back instead of using the pushed composite, so that the layers carry the ids the
        // service will be asked to render by.
        auto pulled = VoruzaPSDComposite::compositeWithPSDHref(href, dir / "pulled");
        auto branch = Xfer::pullMinimalPSDComposite(pulled, imageSession, storageSession, 4, &error);
        EXPECT_TRUE(branch) << detailsOf(error);
        if (!branch)
            return nullptr;
        layers = *branch->getLayersOf(nullptr);
        // Callers that need the members of a group ask for the branch; the list of layers holds
        // the top level alone.
        if (pulledBranch)
            *pulledBranch = branch;
        auto file = fileAt(href, name);
        // Renditions in the cache hold for one MD5, so the file needs one before anything is
        // cached.
        file->setMd5Hash(std::string("md5-1"));
        // A 5xx answer ends the call at once instead of waiting for retries on the manual clock.
        for (const auto& [id, http] : file->imageSession()->httpServices())
            http->setRetryOn5xxDelays({});
        return file;
    }
    // The four-layer PSD stored and its pixel layers (the group's member, "Hidden", "Faint").
    VoruzaAssetPSDFile::Ptr storedFileWithLayers(VoruzaAssetPSDFile::LayerList& layers)
    {
        std::shared_ptr<VoruzaPSDCompositeBranch> branch;
        auto file = storedFile(fourLayers("/files/four.psd"), "four.psd", layers, &branch);
        // The group's place is taken by its first member, which leaves three layers with pixels.
        if (file)
            layers[0] = branch->getLayersOf(layers[0].get())->front();
        return file;
    }
    // One batch of thumbnails, waited for: whether a request was made, and what the completion said.
    std::pair<bool, bool> batch(VoruzaAssetPSDFile& file, const VoruzaAssetPSDFile::LayerList& of)
    {
        // Shared with the callbacks, so one that runs after the wait has given up still has
        // something valid to write to.
        auto done = std::make_shared<std::optional<bool>>();
        // The call gives no request when every layer is in the cache already, and the completion
        // still runs. The pair returned below keeps the two apart: {true, true} was fetched,
        // {false, true} came from the cache.
        auto request = file.getRenditionForLayers(
            of, std::nullopt, VoruzaAssetPSDFile::kRenditionPNG, cg::Size{185, 0}, 0, nullptr,
            [done](bool d) { *done = d; }, [done] { *done = false; },
            [done](const ns::ErrorPtr& e) {
                ADD_FAILURE() << detailsOf(e);
                *done = false;
            });
        EXPECT_TRUE(settleMain([&] { return done->has_value(); }));
        return {request != nullptr, done->value_or(false)};
    }
    std::shared_ptr<VoruzaCloud> cloud = VoruzaCloud::create();
};

// Made without a cloud, the file takes the default cloud.
TEST_F(PSDFileTest, ACompositeBecomesAPSDFileAndTheSaveIsCountedOnce)
{
    // The list is read from the main loop's condition, so the wait can end on the event itself.
    auto events = std::make_shared<RecordedEvents>();
    VoruzaAnalyticsSession::sharedSession()->registerDelegate(events, nullptr);
    // The creation below is given no cloud and so has to find this one. The manager is dropped in
    // the fixture's destructor, and the default does not reach the next test.
    VoruzaCloudManager::sharedManager()->setDefaultCloud(cloud);
    auto composite = fourLayers("/files/four.psd");
    std::atomic<bool> ended{false};
    VoruzaAssetPSDFile::Ptr given;
    ns::ErrorPtr failure;
    // The endings come from the upload's worker, which posts nothing to main after them: each wakes the wait.
    auto asset = VoruzaAssetPSDFile::createWithPSDComposite(
        composite, false, nullptr,
        [&](const VoruzaAssetPSDFile::Ptr& a) {
            // The result is written before the atomic flag. The main thread reads the result after
            // it has seen the flag, so this order is what makes the read valid.
            given = a;
            ended = true;
            ns::testing::wakeMain();
        },
        [&] {
            ended = true;
            ns::testing::wakeMain();
        },
        [&](const ns::ErrorPtr& e) {
            failure = e;
            ended = true;
            ns::testing::wakeMain();
        });
    // The upload's end and the counted save arrive separately, so the wait is for both. After a
    // failure no save comes; the wait then runs out and the message shows the failure.
    ASSERT_TRUE(settleMain([&] { return ended.load() && !events->saves.empty(); })) << detailsOf(failure);
    ASSERT_FALSE(failure) << detailsOf(failure);
    // The record handed out at once and the one given to the completion are the same object.
    EXPECT_EQ(given, asset);
    EXPECT_EQ(asset->cloud(), cloud);
    EXPECT_EQ(asset->type(), kVoruzaMimeTypeTamsor);
    EXPECT_EQ(asset->name(), "four.psd");
    EXPECT_TRUE(asset->creationDate());
    EXPECT_TRUE(storage.storedFile("/files/four.psd"));
    // Empties the loop before counting, so that a second report of the same save would be in the
    // list by now.
    ns::RunLoop::main().runUntilIdle();
    ASSERT_EQ(events->saves.size(), 1u);
    EXPECT_NE(events->saves[0]->objectForKey(VoruzaAnalyticsKeyRVQ_EventAction).string(), nullptr);
    EXPECT_EQ(*events->saves[0]->objectForKey(VoruzaAnalyticsKeyRVQ_EventAction).string(),
              VoruzaAnalyticsShareTypeProductSaves);
    // The session is shared by the process and would otherwise go on reporting to this test's
    // delegate.
    VoruzaAnalyticsSession::sharedSession()->unregisterDelegate(events);

    // Listings make PSD files by MIME type once the factory is registered.
    VoruzaAssetPSDFile::registerAssetFactory();
    auto listed = VoruzaAssetFactoryRegistry::assetForType(
        kVoruzaMimeTypeTamsor, VoruzaStorageResourceItem::resourceFromHref("/files/x.psd"), nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<VoruzaAssetPSDFile>(listed));
    EXPECT_FALSE(VoruzaAssetFactoryRegistry::assetForType("image/png", nullptr, nullptr));
    // The registry is global too, so the factory is taken out again.
    VoruzaAssetFactoryRegistry::unregisterFactory(kVoruzaMimeTypeTamsor);
}

// The stages share one queue and one delegate, and the number of manifest folders runs through
// them: 1 after the first pull, 2 after the second, and still 2 after a failure and a cancel.
TEST_F(PSDFileTest, MinimalCompositeOperationsFinishWhateverHappens)
{
    auto composite = fourLayers("/files/four.psd");
    ns::ErrorPtr error;
    ASSERT_TRUE(Xfer::pushPSDComposite(composite, false, imageSession, storageSession, 4, &error)) << detailsOf(error);
    auto queue = ns::OperationQueue::create();
    using Op = VoruzaStoragePSDPullMinimalCompositeOperation;

    // Pulled: the delegate gets the composite over a fresh folder under the caches.
    auto file = fileAt("/files/four.psd", "four.psd");
    auto told = std::make_shared<MinimalTold>();
    auto first = Op::initWithPSDFile(file, told);
    queue->addOperation(first);
    ns::testing::wakeMainWhenFinished(*queue, first);
    // Finishing and the call to the delegate are two events, so both are waited for.
    ASSERT_TRUE(settleMain([&] { return first->isFinished() && told->composite; }));
    auto layers = told->composite->current()->getLayersOf(nullptr);
    ASSERT_TRUE(layers);
    EXPECT_EQ(layers->size(), 3u);
    EXPECT_EQ(manifestFolders().size(), 1u);
    auto second = Op::initWithPSDFile(file, told);
    queue->addOperation(second);
    ns::testing::wakeMainWhenFinished(*queue, second);
    // Waits for the end alone, as the delegate still holds the first pull's composite.
    ASSERT_TRUE(settleMain([&] { return second->isFinished(); }));
    // The same file pulled again gets a folder of its own, so the first composite's files are left
    // as they are.
    EXPECT_EQ(manifestFolders().size(), 2u);
    // A cancel after the end changes nothing.
    second->cancel();
    EXPECT_FALSE(second->isCancelled());

    // A missing PSD: the delegate hears the file's name, the operation finishes and no folder is left.
    auto missing = fileAt("/files/gone.psd", "gone.psd");
    auto failed = Op::initWithPSDFile(missing, told);
    queue->addOperation(failed);
    ns::testing::wakeMainWhenFinished(*queue, failed);
    ASSERT_TRUE(settleMain([&] { return failed->isFinished() && !told->failed.empty(); }));
    EXPECT_EQ(told->failed, std::vector<std::string>{"gone.psd"});
    // The failed pull has taken its folder away again; the two left belong to the pulls that
    // worked.
    EXPECT_EQ(manifestFolders().size(), 2u);

    // Cancelled before it starts: finished without a request, and its dependant runs.
    const auto manifestsBefore = service.requestsTo("manifest").size();
    auto cancelled = Op::initWithPSDFile(file, told);
    // Cancelled before it is queued. The dependant is tied to it before either goes on the queue,
    // so it cannot run ahead.
    cancelled->cancel();
    std::atomic<bool> dependantRan{false};
    auto dependant = ns::BlockOperation::create([&] { dependantRan = true; });
    dependant->addDependency(cancelled);
    queue->addOperation(cancelled);
    ns::testing::wakeMainWhenFinished(*queue, cancelled);
    queue->addOperation(dependant);
    ns::testing::wakeMainWhenFinished(*queue, dependant);
    ASSERT_TRUE(settleMain([&] { return cancelled->isFinished() && dependantRan.load(); }));
    // Compared with the count before, since the push and the earlier pulls have asked for
    // manifests too.
    EXPECT_EQ(service.requestsTo("manifest").size(), manifestsBefore);
    EXPECT_EQ(manifestFolders().size(), 2u);
    EXPECT_TRUE(settleQueue(*queue));
}

// A key is layer, comp, type and size joined by underscores. The size is in pixels at the screen
// scale, which is 2 in these numbers: 185 points give 370, and 92.7 give 185.4, kept as 185. A
// missing layer reads "none", a missing comp "default", and a side of 0 stays 0.
TEST(PSDFileKeys, RenditionKeysAreWholePixelsAtTheScreenScale)
{
    using File = VoruzaAssetPSDFile;
    struct Key {
        std::optional<long> layer, comp;
        int type;
        cg::Size points;
        const char* key;
    };
    for (const Key& c : {Key{12, std::nullopt, 1, cg::Size{185, 0}, "12_default_1_370-0"},
                         Key{12, std::nullopt, 1, cg::Size{92.7, 0}, "12_default_1_185-0"},
                         Key{std::nullopt, std::nullopt, 0, cg::Size{10, 20}, "none_default_0_20-40"},
                         Key{3, 7, 4, cg::Size{0, 105}, "3_7_4_0-210"}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(File::cacheKeyForLayer(c.layer, c.comp, c.type, File::scaledDimensions(c.points)), c.key);
    }
    EXPECT_EQ(File::mediaTypeForRenditionType(2), "image/png");
    EXPECT_EQ(File::extensionForRenditionType(0), "jpeg");
}

// Two previews run together, one fails and one is cancelled, and after each stage the temporary
// folder must hold nothing of theirs.
TEST_F(PSDFileTest, PreviewsRunSideBySideAndLeaveNoFolder)
{
    auto composite = fourLayers("/files/four.psd");
    ns::ErrorPtr error;
    ASSERT_TRUE(Xfer::pushPSDComposite(composite, false, imageSession, storageSession, 4, &error)) << detailsOf(error);
    writeFile(dir / "stored.psd", *storage.storedFile("/files/four.psd"));
    int status = -1;
    tool("psd_describe.py", "'" + dir / "stored.psd" + "' '" + dir / "peer" + "' --href /files/four.psd", &status);
    ASSERT_EQ(status, 0);
    // The reference preview comes from a separate script that read the same stored PSD, and is
    // loaded through the same class so that the layers' dictionaries can be compared.
    auto peer = VoruzaPSDPreview::psdPreviewFromFile(dir / "peer/preview.json", "four.psd", &error);
    ASSERT_TRUE(peer && peer->layerNodes()) << detailsOf(error);

    // Counts the entries whose names begin with "psd"; rfind with position 0 can match at the very
    // start and nowhere else.
    auto previewFolders = [] {
        std::size_t n = 0;
        for (const auto& entry :
             std::filesystem::directory_iterator(ns::FileManager::defaultManager()->temporaryDirectory()))
            n += entry.path().filename().string().rfind("psd", 0) == 0;
        return n;
    };
    auto file = fileAt("/files/four.psd", "four.psd");
    std::vector<std::shared_ptr<VoruzaPSDPreview>> previews;
    std::vector<ns::ErrorPtr> failures;
    // Both are started before the loop turns, so they are under way at the same time. If they
    // shared a folder, the one that ended first would take the other's files away.
    for (int i = 0; i < 2; ++i)
        file->getPreviewWithAppliedLayerCompId(
            std::nullopt, nullptr, [&](const std::shared_ptr<VoruzaPSDPreview>& p) { previews.push_back(p); }, nullptr,
            [&](const ns::ErrorPtr& e) { failures.push_back(e); });
    // Counts successes and failures together, so a failed preview ends the wait instead of letting
    // it run out.
    ASSERT_TRUE(settleMain([&] { return previews.size() + failures.size() == 2; }));
    ASSERT_TRUE(failures.empty()) << detailsOf(failures[0]);
    for (const auto& preview : previews) {
        EXPECT_EQ(preview->name(), "four.psd");
        ASSERT_TRUE(preview->layerNodes());
        ASSERT_EQ(preview->layerNodes()->size(), peer->layerNodes()->size());
        for (std::size_t i = 0; i < peer->layerNodes()->size(); ++i)
            EXPECT_EQ(*(*preview->layerNodes())[i]->dictionary(), *(*peer->layerNodes())[i]->dictionary());
    }
    EXPECT_EQ(previewFolders(), 0u);

    // A failed preview leaves none either.
    auto missing = fileAt("/files/gone.psd", "gone.psd");
    bool failed = false;
    // The handlers a caller has no use for may be null, here everything but the error handler.
    missing->getPreviewWithAppliedLayerCompId(std::nullopt, nullptr, nullptr, nullptr,
                                              [&](const ns::ErrorPtr&) { failed = true; });
    ASSERT_TRUE(settleMain([&] { return failed; }));
    EXPECT_EQ(previewFolders(), 0u);

    // Nor does a cancelled one, cancelled while the service holds it: only the cancellation handler runs.
    ImageServiceFault held;
    held.held = true;
    service.failNext("introspect", held);
    int cancelled = 0, other = 0;
    file->getPreviewWithAppliedLayerCompId(
        std::nullopt, nullptr, [&](const std::shared_ptr<VoruzaPSDPreview>&) { ++other; }, [&] { ++cancelled; },
        [&](const ns::ErrorPtr&) { ++other; });
    EXPECT_TRUE(service.waitUntilHeld());
    // One folder exists while the preview is held, which shows that the counter does see them and
    // that the zeros elsewhere mean something.
    EXPECT_EQ(previewFolders(), 1u);
    auto request = file->previewPSDCompositeRequest();
    ASSERT_TRUE(request && request->progress());
    request->progress()->cancel();
    // The result is kept and asserted after the release, because a failed assertion leaves the
    // test at once and the service would go on holding the request.
    const bool ended = settleMain([&] { return cancelled + other > 0; });
    service.release();
    ASSERT_TRUE(ended);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(previewFolders(), 0u);
    // The file lets go of the request after a cancel too, so a caller that finds one can take it
    // for a preview still running.
    EXPECT_FALSE(file->previewPSDCompositeRequest());
}

// The stages depend on what the cache holds from those before: one layer at width 40, then the
// same under a new MD5, then batches at the thumbnail width, and last a refusal for lack of
// memory.
TEST_F(PSDFileTest, RenditionsComeFromTheCacheWhileTheFileIsUnchanged)
{
    // The pixel layers: the group's member, "Hidden" and "Faint".
    VoruzaAssetPSDFile::LayerList layers;
    auto file = storedFileWithLayers(layers);
    ASSERT_TRUE(file);
    ASSERT_EQ(layers.size(), 3u);
    // Counts the render requests that reached the service, so an answer from the cache leaves it
    // unchanged.
    auto renders = [&] { return service.requestsTo("render").size(); };

    struct Got {
        bool ended = false, fromCache = false;
        std::optional<ns::Data> data;
        ns::ErrorPtr error;
    };
    // Fetches one layer at width 40 and waits. The answer and the flag that says where it came
    // from are kept together, so a test can compare the two sources.
    auto one = [&](long layer) {
        auto got = std::make_shared<Got>();
        file->getRenditionForLayer(
            layer, std::nullopt, VoruzaAssetPSDFile::kRenditionPNG, cg::Size{40, 0}, 0, nullptr,
            [got](const std::optional<ns::Data>& d, bool cached) {
                got->data = d;
                got->fromCache = cached;
                got->ended = true;
            },
            [got] { got->ended = true; },
            [got](const ns::ErrorPtr& e) {
                got->error = e;
                got->ended = true;
            });
        EXPECT_TRUE(settleMain([&] { return got->ended; }));
        return got;
    };
    const long faint = layers[2]->layerId().integerValue();
    auto first = one(faint);
    ASSERT_FALSE(first->error) << detailsOf(first->error);
    ASSERT_TRUE(first->data);
    EXPECT_FALSE(first->fromCache);
    EXPECT_EQ(renders(), 1u);
    auto again = one(faint);
    EXPECT_TRUE(again->fromCache);
    // The cache must give back the same bytes, not just some picture.
    EXPECT_EQ(again->data, first->data);
    EXPECT_EQ(renders(), 1u);
    // A rewritten file (a new MD5) drops its renditions and fetches again.
    file->setMd5Hash(std::string("md5-2"));
    auto rewritten = one(faint);
    EXPECT_FALSE(rewritten->fromCache);
    EXPECT_EQ(renders(), 2u);

    // A batch asks only for the layers not cached at the thumbnail size; all cached asks for nothing.
    EXPECT_EQ(batch(*file, {layers[0]}), std::make_pair(true, true));
    EXPECT_EQ(batch(*file, layers), std::make_pair(true, true));
    // The first layer was fetched by the batch before, so it is left out. "Faint" is asked for
    // although it is cached at width 40, because the size is part of the key and 185 is another
    // size.
    EXPECT_EQ(service.renderedLayers().back(), (std::vector<long>{layers[1]->layerId().integerValue(), faint}));
    const auto before = renders();
    // No request and yet complete: everything came from the cache.
    EXPECT_EQ(batch(*file, layers), std::make_pair(false, true));
    EXPECT_EQ(renders(), before);
    EXPECT_TRUE(file->isCachedForKey(VoruzaAssetPSDFile::batchKeyForLayer(*layers[1], std::nullopt, 1)));

    // Under memory pressure: code 9 before the call returns, and no request.
    ns::ErrorPtr pressure;
    ns::ErrorPtr batchPressure;
    {
        // The figures hold for this block only, so the rest of the test runs with the normal ones.
        // Comp 5 has not been rendered before, so the cache cannot answer in place of the refusal.
        ns::testing::MemoryFiguresScope figures(std::uint64_t(4) << 30, std::uint64_t(1) << 30);
        file->getRenditionForLayer(faint, 5, 1, cg::Size{40, 0}, 0, nullptr, nullptr, nullptr,
                                   [&](const ns::ErrorPtr& e) { pressure = e; });
        EXPECT_FALSE(file->getRenditionForLayers(layers, 5, 1, cg::Size{185, 0}, 0, nullptr, nullptr, nullptr,
                                                 [&](const ns::ErrorPtr& e) { batchPressure = e; }));
    }
    // Both errors are looked at without turning the main loop, so they must have been delivered
    // inside the calls.
    for (const auto& e : {pressure, batchPressure}) {
        ASSERT_TRUE(e);
        EXPECT_EQ(e->domain(), VoruzaAssetErrorDomain);
        EXPECT_EQ(e->code(), 9);
    }
    EXPECT_EQ(renders(), before);
}

// Each stage gives the operation a dependant. The dependant runs only if the queue has learned of
// the end, so it tests more than the operation's own finished flag.
TEST_F(PSDFileTest, BatchOperationsFinishWhateverHappens)
{
    VoruzaAssetPSDFile::LayerList layers;
    auto file = storedFileWithLayers(layers);
    ASSERT_TRUE(file);
    using Op = VoruzaStoragePSDGetRenditionsForLayersOperation;
    auto renders = [&] { return service.requestsTo("render").size(); };
    auto queue = ns::OperationQueue::create();
    // The dependency is set before either is queued, or the dependant could start first. Its flag
    // is shared, so it stays valid even if the dependant runs after the test has given up.
    auto withDependant = [&](const std::shared_ptr<Op>& op) {
        auto ran = std::make_shared<std::atomic<bool>>(false);
        auto dependant = ns::BlockOperation::create([ran] { *ran = true; });
        dependant->addDependency(op);
        queue->addOperation(op);
        ns::testing::wakeMainWhenFinished(*queue, op);
        queue->addOperation(dependant);
        ns::testing::wakeMainWhenFinished(*queue, dependant);
        return ran;
    };

    // Cancelled before start: finished, no request, and the dependant runs.
    auto early = Op::initWithPSDFile(file, std::nullopt, layers);
    early->cancel();
    auto earlyRan = withDependant(early);
    ASSERT_TRUE(settleMain([&] { return early->isFinished() && earlyRan->load(); }));
    EXPECT_EQ(renders(), 0u);

    // A 500 still finishes, and the dependant runs.
    service.failNext("render", ImageServiceFault{500});
    auto failing = Op::initWithPSDFile(file, std::nullopt, layers);
    auto failingRan = withDependant(failing);
    ASSERT_TRUE(settleMain([&] { return failing->isFinished() && failingRan->load(); }));
    // One request, not several: the file's services were given no retry delays.
    EXPECT_EQ(renders(), 1u);

    // A cancel while the service holds the request ends it.
    ImageServiceFault held;
    held.held = true;
    service.failNext("render", held);
    auto holding = Op::initWithPSDFile(file, std::nullopt, layers);
    auto holdingRan = withDependant(holding);
    EXPECT_TRUE(service.waitUntilHeld());
    // The server can have the request before the operation has stored its own reference to it. The
    // wait makes sure that the cancel finds a request to end.
    ASSERT_TRUE(settleMain([&] { return holding->getRenditionsForLayersRequest() != nullptr; }));
    const auto cancelledAt = std::chrono::steady_clock::now();
    holding->cancel();
    // Kept instead of asserted, so that the service is released on every way out.
    const bool ended = settleMain([&] { return holding->isFinished() && holdingRan->load(); });
    const auto took = std::chrono::steady_clock::now() - cancelledAt;
    service.release();
    ASSERT_TRUE(ended);
    // Ended while the service still held it, so by the cancel; 10 s is a liveness bound, far above the moment it
    // takes and far below any time-out of the request that could end it instead.
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_TRUE(holding->isCancelled());

    // Fetched, then all cached: the second finishes inside start, with no request; a later cancel changes nothing.
    auto fetching = Op::initWithPSDFile(file, std::nullopt, layers);
    queue->addOperation(fetching);
    ns::testing::wakeMainWhenFinished(*queue, fetching);
    ASSERT_TRUE(settleMain([&] { return fetching->isFinished(); }));
    for (const auto& layer : layers)
        EXPECT_TRUE(file->isCachedForKey(VoruzaAssetPSDFile::batchKeyForLayer(*layer, std::nullopt, 1)));
    const auto before = renders();
    auto cached = Op::initWithPSDFile(file, std::nullopt, layers);
    // Started by hand without a queue. The check on the next line allows no time in between, so
    // with every layer cached the operation has to end within the call.
    cached->start();
    EXPECT_TRUE(cached->isFinished());
    cached->cancel();
    EXPECT_FALSE(cached->isCancelled());
    EXPECT_EQ(renders(), before);
    EXPECT_TRUE(settleQueue(*queue));
}

// Many batches on a queue, cancelled at random points (queued, running, or not at all), while the cache is
// emptied now and then so that some of them really ask the service: every one finishes. Run under
// ThreadSanitizer as well.
TEST_F(PSDFileTest, QueuedBatchesCancelledAtRandomAllFinish)
{
    // What each operation fetched is not checked, since that depends on timing. The test asks that
    // every one ends, whichever moment its cancel hits.
    VoruzaAssetPSDFile::LayerList layers;
    auto file = storedFileWithLayers(layers);
    ASSERT_TRUE(file);
    using Op = VoruzaStoragePSDGetRenditionsForLayersOperation;
    auto queue = ns::OperationQueue::create();
    // Five at a time, so that operations overlap while others still wait in the queue.
    queue->setMaxConcurrentOperationCount(5);
    // A fixed seed repeats the same choices in every run; the timing of the threads still varies.
    std::mt19937 random(110);
    // The cache files a PSD's renditions as one set under the MD5 of its href, so that removing
    // this set forgets the whole file.
    const std::string guid = *VoruzaStorageUtils::MD5HashOfString("/files/four.psd", true);
    std::vector<std::shared_ptr<Op>> ops;
    for (int i = 0; i < 200; ++i) {
        // Happens at 0, 25 and so on up to 175, eight times in 200. Without it the first batch
        // that got through would leave everything cached and later ones would have nothing to
        // cancel.
        if (i % 25 == 0) {
            ns::ErrorPtr error;
            EXPECT_TRUE(VoruzaCommonCache::sharedCache()->removeSetWithGUID(guid, VoruzaStorageSessionCacheID, &error));
        }
        auto op = Op::initWithPSDFile(file, std::nullopt, layers);
        // 0 cancels before the operation is queued, 1 cancels after it was queued and the main
        // loop has turned, 2 leaves it alone.
        const unsigned when = random() % 3;
        if (when == 0)
            op->cancel();
        queue->addOperation(op);
        ns::testing::wakeMainWhenFinished(*queue, op);
        if (when == 1) {
            ns::RunLoop::main().runUntilIdle();
            op->cancel();
        }
        ops.push_back(op);
    }
    EXPECT_TRUE(settleMain(
        [&] { return std::all_of(ops.begin(), ops.end(), [](const auto& op) { return op->isFinished(); }); }));
    EXPECT_TRUE(settleQueue(*queue));
}

// Single-layer calls with a progress handler are tracked by their key, so they can be cancelled; one without
// is not, and runs to its end.
TEST_F(PSDFileTest, TrackedRenditionsCancelByKey)
{
    // The two rounds do the same things, with and without a progress handler, and expect opposite
    // ends: the tracked call is cancelled while held, the other one ignores the cancel and
    // completes after the release.
    VoruzaAssetPSDFile::LayerList layers;
    auto file = storedFileWithLayers(layers);
    ASSERT_TRUE(file);
    const long faint = layers[2]->layerId().integerValue();
    struct Ended {
        int completed = 0, cancelled = 0, failed = 0;
        int total() const { return completed + cancelled + failed; }
    };
    // Gives back the key the file uses for the call, which is what priority changes and cancels
    // take.
    auto ask = [&](const std::shared_ptr<Ended>& ended, VoruzaAssetPSDFile::Progress progress, double width) {
        return file->getRenditionForLayer(
            faint, std::nullopt, 1, cg::Size{width, 0}, 0, std::move(progress),
            [ended](const std::optional<ns::Data>&, bool) { ++ended->completed; }, [ended] { ++ended->cancelled; },
            [ended](const ns::ErrorPtr& e) {
                ADD_FAILURE() << detailsOf(e) << " " << (e ? e->domain() + " " + std::to_string(e->code()) : "");
                ++ended->failed;
            });
    };
    for (bool withProgress : {true, false}) {
        SCOPED_TRACE(withProgress ? "with progress" : "without");
        ImageServiceFault held;
        held.held = true;
        service.failNext("render", held);
        auto ended = std::make_shared<Ended>();
        const std::size_t renders = service.requestsTo("render").size();
        // The widths 30 and 31 make two different keys, so the second round cannot find anything
        // of the first in the cache.
        const std::string key =
            ask(ended, withProgress ? VoruzaAssetPSDFile::Progress([](double) {}) : nullptr, withProgress ? 30 : 31);
        // Waits for a request beyond those counted before, as the first round's is still in the
        // log.
        ASSERT_TRUE(settleMain([&] { return service.requestsTo("render").size() > renders; }));
        EXPECT_TRUE(service.waitUntilHeld());
        // A new priority reaches the operation that carries a tracked call.
        file->changeLayerRenditionRequestPriority(key, 4);
        // Taken after the priority was changed: one entry for the tracked call, none for the
        // other, for which the change had nothing to act on.
        const auto tracked = file->layerRenditionRequests();
        EXPECT_EQ(tracked.size(), withProgress ? 1u : 0u);
        if (withProgress) {
            ASSERT_TRUE(tracked.count(key));
            EXPECT_EQ(tracked.at(key)->priority(), 4);
        }
        file->cancelLayerRenditionRequest(key);
        // The service still holds the request here, so an end can only come from the cancel.
        if (withProgress) {
            EXPECT_TRUE(settleMain([&] { return ended->total() == 1; }));
        }
        service.release();
        ASSERT_TRUE(settleMain([&] { return ended->total() == 1; }));
        EXPECT_EQ(ended->cancelled, withProgress ? 1 : 0);
        EXPECT_EQ(ended->completed, withProgress ? 0 : 1);
        // A call is forgotten once it has ended, or the file would keep requests that nobody can
        // use.
        EXPECT_TRUE(file->layerRenditionRequests().empty());
    }
}

// The progress of each tracked call reaches that call's own handler, on the main queue, until the call ends; a
// progress that belongs to no call reaches none.
TEST_F(PSDFileTest, ProgressReachesTheHandlerOfItsOwnCall)
{
    VoruzaAssetPSDFile::LayerList layers;
    auto file = storedFileWithLayers(layers);
    ASSERT_TRUE(file);
    struct Heard {
        std::vector<double> fractions;
        bool offMain = false;
    };
    // Also notes whether a call ever came from another thread; once set, the mark stays.
    auto listen = [](const std::shared_ptr<Heard>& heard) {
        return [heard](double fraction) {
            heard->fractions.push_back(fraction);
            heard->offMain = heard->offMain || !ns::RunLoop::isMainThread();
        };
    };
    // Both requests are held so that the calls stay open while the test moves their progress by
    // hand. Without the hold they could end first.
    ImageServiceFault held;
    held.held = true;
    service.failNext("introspect", held);
    service.failNext("render", held);
    auto previewHeard = std::make_shared<Heard>();
    auto renditionHeard = std::make_shared<Heard>();
    bool previewEnded = false, renditionEnded = false;
    file->getPreviewWithAppliedLayerCompId(
        std::nullopt, listen(previewHeard), [&](const std::shared_ptr<VoruzaPSDPreview>&) { previewEnded = true; },
        [&] { previewEnded = true; },
        [&](const ns::ErrorPtr& e) {
            ADD_FAILURE() << detailsOf(e);
            previewEnded = true;
        });
    const std::string key = file->getRenditionForLayer(
        layers[2]->layerId().integerValue(), std::nullopt, 1, cg::Size{40, 0}, 0, listen(renditionHeard),
        [&](const std::optional<ns::Data>&, bool) { renditionEnded = true; }, [&] { renditionEnded = true; },
        [&](const ns::ErrorPtr& e) {
            ADD_FAILURE() << detailsOf(e);
            renditionEnded = true;
        });
    ASSERT_TRUE(
        settleMain([&] { return !service.requestsTo("introspect").empty() && !service.requestsTo("render").empty(); }));
    EXPECT_TRUE(service.waitUntilHeld(2));
    // The request can be at the server before the file lists it, so the entry is waited for before
    // it is read.
    ASSERT_TRUE(settleMain([&] { return file->layerRenditionRequests().count(key) == 1; }));
    auto preview = file->previewPSDCompositeRequest();
    auto rendition = file->layerRenditionRequests().at(key);
    ASSERT_TRUE(preview && preview->progress() && rendition && rendition->progress());

    // The file watches this progress as it does those of its own calls, but no call owns it, so
    // its 0.75 must reach no handler.
    auto stranger = ns::Progress::create(4);
    file->addObserver(file.get(), stranger);
    // The total goes first: the fraction is completed over total, so 1 of 2 is 0.5 only when the 2
    // is already in place.
    const auto move = [](const std::shared_ptr<ns::Progress>& progress, std::int64_t done, std::int64_t of) {
        progress->setTotalUnitCount(of);
        progress->setCompletedUnitCount(done);
    };
    // Moved from another thread on purpose. If the file called the handlers directly, they would
    // run there and be marked as off the main thread.
    std::thread worker([&] {
        move(preview->progress(), 1, 2);
        move(rendition->progress(), 1, 4);
        move(stranger, 3, 4);
    });
    worker.join();
    // 0.5 and 0.25 are exact in binary, so comparing with == is sound. Other fractions may be
    // heard as well, so the test looks for these and not for a complete list.
    ASSERT_TRUE(settleMain([&] {
        const auto heardOf = [](const Heard& h, double f) {
            return std::find(h.fractions.begin(), h.fractions.end(), f) != h.fractions.end();
        };
        return heardOf(*previewHeard, 0.5) && heardOf(*renditionHeard, 0.25);
    }));
    // What is still on its way is delivered before the test looks for values that must not be
    // there.
    ns::RunLoop::main().runUntilIdle();
    for (const auto* heard : {previewHeard.get(), renditionHeard.get()}) {
        EXPECT_FALSE(heard->offMain);
        EXPECT_EQ(std::count(heard->fractions.begin(), heard->fractions.end(), 0.75), 0);
    }
    // Each handler is searched for the other call's value, which would be there if progress were
    // passed to every open call.
    EXPECT_EQ(std::count(previewHeard->fractions.begin(), previewHeard->fractions.end(), 0.25), 0);
    EXPECT_EQ(std::count(renditionHeard->fractions.begin(), renditionHeard->fractions.end(), 0.5), 0);
    // Taken off while the progress still exists, so the file is not left watching something that
    // has gone.
    file->removeObserver(file.get(), stranger);

    // Ended calls are forgotten and heard no more.
    service.release();
    ASSERT_TRUE(settleMain([&] { return previewEnded && renditionEnded; }));
    EXPECT_FALSE(file->previewPSDCompositeRequest());
    EXPECT_TRUE(file->layerRenditionRequests().empty());
    const auto previewBefore = previewHeard->fractions.size();
    const auto renditionBefore = renditionHeard->fractions.size();
    // The test still holds both progress objects, so they can move after the calls have ended.
    // Moving to 7 of 8 must not add anything to either list.
    move(preview->progress(), 7, 8);
    move(rendition->progress(), 7, 8);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(previewHeard->fractions.size(), previewBefore);
    EXPECT_EQ(renditionHeard->fractions.size(), renditionBefore);
}

// A batch of 23 layers with 5 of them cached asks the service for the other 18 only, in list order.
TEST_F(PSDFileTest, ABatchAsksOnlyForTheLayersNotCached)
{
    VoruzaAssetPSDFile::LayerList layers;
    auto file = storedFile(manyLayers("/files/many.psd", 23), "many.psd", layers);
    ASSERT_TRUE(file);
    ASSERT_EQ(layers.size(), 23u);
    // Five scattered layers first.
    VoruzaAssetPSDFile::LayerList cached;
    // The first, the last and three in between, so the layers left to fetch do not form one run
    // and the gaps have to be handled.
    for (std::size_t i : {0u, 4u, 9u, 15u, 22u})
        cached.push_back(layers[i]);
    ASSERT_EQ(batch(*file, cached), std::make_pair(true, true));
    const auto rendersBefore = service.requestsTo("render").size();
    ASSERT_EQ(batch(*file, layers), std::make_pair(true, true));
    // The 18 missing layers go out in one request, not one for each.
    EXPECT_EQ(service.requestsTo("render").size(), rendersBefore + 1);
    std::vector<long> expected;
    // Built in list order, because the comparison with what the service rendered is exact about
    // order.
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (std::find(cached.begin(), cached.end(), layers[i]) == cached.end())
            expected.push_back(layers[i]->layerId().integerValue());
    ASSERT_EQ(expected.size(), 18u);
    EXPECT_EQ(service.renderedLayers().back(), expected);
    for (const auto& layer : layers)
        EXPECT_TRUE(file->isCachedForKey(VoruzaAssetPSDFile::batchKeyForLayer(*layer, std::nullopt, 1)));
}

// An archived PSD file comes back with the base archive's fields and its cloud, and works: it reads its preview.
TEST_F(PSDFileTest, AnArchivedPSDFileComesBackAndWorks)
{
    // The file's class and the cloud's are both registered, as the archive holds a cloud inside
    // the file.
    VoruzaAssetPSDFile::registerAssetFactory();
    VoruzaCloud::registerArchiveClasses();
    auto composite = fourLayers("/files/four.psd");
    ns::ErrorPtr error;
    ASSERT_TRUE(Xfer::pushPSDComposite(composite, false, imageSession, storageSession, 4, &error)) << detailsOf(error);
    auto file = fileAt("/files/four.psd", "four.psd");
    file->setEtag(std::string("etag-1"));
    file->setMd5Hash(std::string("md5-1"));
    using namespace std::chrono;
    file->setModificationDate(VoruzaAssetFile::Date(seconds(1700000000)));
    // A quarter of a second beyond the whole, to show that dates keep their fraction; 0.25 is
    // exact in binary, so it prints and compares without rounding.
    file->setCreationDate(VoruzaAssetFile::Date(milliseconds(1600000000250)));
    cloud->setGUID(std::string("cloud-guid"));

    auto data = ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(file), &error);
    ASSERT_TRUE(data) << detailsOf(error);
    const std::string path = dir.write("file.archive", data->toString());
    // Reads the archive with plistlib, so the names of the fields are checked apart from the code
    // that will decode them. plistlib gives dates without a zone, so the epoch they are taken from
    // has none either.
    const std::string read = python(dir, R"(
import datetime, plistlib, sys
top = plistlib.load(open(sys.argv[1], 'rb'))['$top']
fields = top['$fields']
epoch = datetime.datetime(1970, 1, 1)
print(top['$class'], fields['name'], fields['href'], fields['etag'], fields['md5'], fields['type'],
      (fields['modified'] - epoch).total_seconds(), (fields['created'] - epoch).total_seconds(),
      fields['cloud']['$class'], fields['cloud']['$fields']['guid'])
)",
                                    "'" + path + "'");
    EXPECT_EQ(read, "VoruzaAssetPSDFile four.psd /files/four.psd etag-1 md5-1 image/vnd.voruza.tamsor 1700000000.0 "
                    "1600000000.25 VoruzaCloud cloud-guid\n");

    auto decoded = ns::KeyedUnarchiver::unarchiveObjectWithData(*data);
    ASSERT_TRUE(decoded);
    // The archive hands out a pointer to const, but asking for a preview changes the file's state,
    // so the const is cast away on this object of the test's own.
    auto back = std::const_pointer_cast<VoruzaAssetPSDFile>(decoded->objectAs<VoruzaAssetPSDFile>());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name(), "four.psd");
    EXPECT_EQ(back->href(), file->href());
    EXPECT_EQ(back->etag(), file->etag());
    EXPECT_EQ(back->md5Hash(), file->md5Hash());
    EXPECT_EQ(back->modificationDate(), file->modificationDate());
    EXPECT_EQ(back->creationDate(), file->creationDate());
    EXPECT_EQ(back->type(), kVoruzaMimeTypeTamsor);
    ASSERT_TRUE(back->cloud());
    // The decoded cloud is an object of its own, so it is compared by isEqual and not by its
    // address.
    EXPECT_TRUE(back->cloud()->isEqual(*cloud));
    std::shared_ptr<VoruzaPSDPreview> preview;
    bool ended = false;
    // The real test of the decoded file: to read its preview it has to reach the image service
    // through what came out of the archive.
    back->getPreviewWithAppliedLayerCompId(
        std::nullopt, nullptr,
        [&](const std::shared_ptr<VoruzaPSDPreview>& p) {
            preview = p;
            ended = true;
        },
        [&] { ended = true; },
        [&](const ns::ErrorPtr& e) {
            ADD_FAILURE() << detailsOf(e);
            ended = true;
        });
    ASSERT_TRUE(settleMain([&] { return ended; }));
    ASSERT_TRUE(preview && preview->layerNodes());
    EXPECT_EQ(preview->name(), "four.psd");
    // The top level of the stored PSD; the group's member is not counted.
    EXPECT_EQ(preview->layerNodes()->size(), 3u);
    VoruzaAssetFactoryRegistry::unregisterFactory(kVoruzaMimeTypeTamsor);
}

} // namespace

namespace {

// A PSD file is a file record: its own renditions come from storage and then from the cache.
TEST_F(PSDFileTest, APSDFileHasTheFileRenditionsOfStorage)
{
    // A picture as wide as the longest side asked: a rendition that is a picture is handed on only once it decoded.
    storage.serveRenditions([](std::uint64_t longest, const std::string&) {
        // One pixel high, so it is cheap to make, while its width tells which size the server was
        // asked for.
        const auto png = cg::encodeImage(cg::Image::create(int(longest), 1, cg::PixelFormat::RGBA8Premultiplied),
                                         cg::ImageType::PNG);
        return std::string(png.begin(), png.end());
    });
    // The file holds a signature and nothing more. Storage answers from the block above, so the
    // content is never read as a PSD.
    storage.storeFile("/files/flat.psd", "8BPS", "e1");
    if (!VoruzaCommonCache::sharedCache()->doesCacheExist(VoruzaStorageSessionCacheID))
        ASSERT_TRUE(VoruzaCommonCache::sharedCache()->configureCache(VoruzaStorageSessionCacheID, 1 << 20, 1 << 22,
                                                                     VoruzaCommonCacheEvictionLRU));
    auto file = fileAt("/files/flat.psd", "flat.psd");
    file->setMd5Hash(std::string("md5-1"));
    std::vector<std::pair<std::string, bool>> answers;
    // The same request twice, the second after the first has ended: the first must come from
    // storage and the second from the cache.
    for (int i = 0; i < 2; ++i) {
        bool ended = false;
        file->getRenditionWithType(
            VoruzaAssetFileRenditionTypePNG, {64, 32}, 0, nullptr,
            [&](const std::optional<ns::Data>& data, bool fromCache) {
                // The width of the decoded picture stands for the answer, so both rounds show that
                // the data is whole and of the right size.
                answers.emplace_back(
                    data ? std::to_string(cg::decodeImage(data->bytes(), data->length()).width()) : "nil", fromCache);
                ended = true;
            },
            [&] { ended = true; }, [&](const ns::ErrorPtr&) { ended = true; });
        ASSERT_TRUE(settleMain([&] { return ended; }));
    }
    // The size is asked in points, and storage is asked for the longest side in pixels: 64 by 32
    // points at a scale of 2 make 128.
    const double scale = ui::Screen::mainScreen()->scale();
    const std::string expected = std::to_string(std::uint64_t(64 * scale));
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{{expected, false}, {expected, true}}));
    // One request for two answers, seen from the server's side too.
    EXPECT_EQ(storage.renditionRequests().size(), 1u);
}

} // namespace
