// 100 layer thumbnails of one PSD through ten batches of ten at the loopback image service, as a ratio to 100
// single renders on a cold cache in the same run. Prints each run and the median; the goal is 0.3 or less, with
// exactly ten render requests for the batches.
#include "model/assets/psd/files/VoruzaAssetPSDFile.h"
#include "model/assets/psd/imageservice/VoruzaImageSession.h"
#include "model/assets/psd/composites/VoruzaPSDComposite.h"
#include "model/assets/psd/composites/VoruzaPSDCompositeBranch.h"
#include "model/assets/psd/files/VoruzaPSDCompositeXfer.h"
#include "model/assets/psd/layers/VoruzaPSDLayerNode.h"
#include "model/assets/psd/testing/ImageServiceTestServer.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/testing/KitTestSupport.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/net/Reachability.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Runs the main run loop until the condition holds or five minutes pass. The final call to done()
// decides the result, so work finished just at the deadline still counts. The 1 ms sleep between
// checks means a measured time can run slightly past the real end.
bool settle(const std::function<bool()>& done)
{
    auto giveUp = Clock::now() + std::chrono::minutes(5);
    while (!done() && Clock::now() < giveUp) {
        ns::RunLoop::main().runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// A file that cannot be opened gives an empty string, not an error.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

int main()
{
    // Both directories must last until the end of main: this one holds the file roots and the
    // configuration, the next one the PSD and the composite. As they are declared first, they are
    // destroyed last.
    kittest::TempDir roots;
    kittest::TempDir dir;
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    auto reachability = std::make_shared<ns::SettableReachabilityProvider>();
    ns::setReachabilityProvider(reachability);
    ns::testing::FileRoots::use(roots.path());
    voruza::testing::AuthScope auth;
    auth.signIn("user@VoruzaID", "token-1");
    auth.auth().setEndpoint(1);
    voruza::testing::ScriptedStorageServer storage;
    storage.enableStore();
    storage.storeDirectory("/files");
    // The image service is built on the storage server, so storage is declared before it and
    // outlives it.
    voruza::testing::ImageServiceTestServer service{storage};
    service.start();
    auto endpoint = VoruzaCloudEndpoint::create();
    // The same 4 is the endpoint's slot in the cloud and the service asked for the transfer
    // session below, so the three have to change together.
    endpoint->setServiceType(4);
    for (const char* id : {"files", "archive", "assets", "libraries"})
        endpoint->addServiceSchemaId(id, ns::URL::URLWithString(storage.baseURL()));
    // Only the production address leads to the loopback service. Names under .invalid are reserved
    // and never resolve, so a request sent to either of the other two fails instead of reaching a
    // real host.
    auto config = ns::Dictionary::create({{"FallbackImageServiceProductionURL", ns::Value(service.baseURL())},
                                          {"FallbackImageServiceStagingURL", ns::Value("https://stage.invalid/")},
                                          {"FallbackImageServiceExperimentalURL", ns::Value("https://labs.invalid")}});
    if (!ns::PropertyListSerialization::writePropertyList(ns::Value(config), roots.path() + "/Configuration.plist",
                                                          ns::PropertyListFormat::XML))
        std::abort();
    ns::testing::ConfigurationFile::use(roots.path() + "/Configuration.plist");
    VoruzaStorageSession::registerSessionClass();
    VoruzaImageSession::registerSessionClass();
    auto cloud = VoruzaCloud::create();
    cloud->endpoints()[4] = endpoint;
    auto cache = VoruzaCommonCache::sharedCache();
    // The cache is configured only if it does not exist yet, and a failure ends the run, since the
    // measurement depends on clearing this cache.
    if (!cache->doesCacheExist(VoruzaStorageSessionCacheID) &&
        !cache->configureCache(VoruzaStorageSessionCacheID, 8 << 20, 32 << 20, VoruzaCommonCacheEvictionLRU)) {
        std::fprintf(stderr, "no rendition cache\n");
        return 1;
    }

    // One PSD of 100 small layers, written by ImageMagick.
    std::string command = "convert-im6.q16 -size 400x400 xc:white";
    // Lays the layers out in a 10 by 10 grid with a step of 38 pixels. Layer 57 has red 114, the
    // label L57 and the offset +266+190. A layer is 24 by 18, so neighbours do not overlap, and
    // the last one ends at 366 by 360, inside the 400 by 400 canvas.
    for (int i = 0; i < 100; ++i)
        command += " \\( -size 24x18 xc:'rgb(" + std::to_string(i * 2) + ",80,160)' -set label L" + std::to_string(i) +
                   " -repage +" + std::to_string((i % 10) * 38) + "+" + std::to_string((i / 10) * 38) + " \\)";
    // Starting at -1 makes the check below fail unless the command really reports a status of 0.
    int status = -1;
    ns::testing::run(command + " '" + dir.path() + "/hundred.psd' 2>&1", &status);
    if (status != 0) {
        std::fprintf(stderr, "ImageMagick could not write the PSD\n");
        return 1;
    }
    // The path must match the href given to the resource item and to the composite below, as all
    // three name the same stored file.
    storage.storeFile("/files/hundred.psd", readAll(dir.path() + "/hundred.psd"), "e1");
    auto item = VoruzaStorageResourceItem::resourceFromHref("/files/hundred.psd");
    item->setName("hundred.psd");
    auto file = VoruzaAssetPSDFile::initWithResourceItem(item, nullptr);
    file->setCloud(cloud);
    file->setMd5Hash(std::string("md5-1"));
    // An empty list leaves no delays for retries after 5xx answers, so waiting between attempts
    // does not enter the times compared below.
    for (const auto& [id, http] : file->imageSession()->httpServices())
        http->setRetryOn5xxDelays({});

    auto composite = VoruzaPSDComposite::compositeWithPSDHref(std::string("/files/hundred.psd"), dir.path() + "/c");
    ns::ErrorPtr error;
    // The manifest is pulled before the timed runs because the renditions are asked for by the
    // layer ids it gives.
    auto branch = VoruzaPSDCompositeXfer::pullMinimalPSDComposite(
        composite, file->imageSession(),
        std::dynamic_pointer_cast<VoruzaDCXTransferSessionProtocol>(cloud->sessionForService(4)), 4, &error);
    if (!branch) {
        std::fprintf(stderr, "the PSD's manifest did not pull\n");
        return 1;
    }
    auto layers = *branch->getLayersOf(nullptr);
    // The loops below rely on this exact count: slices of ten would run past the end of a list
    // that is not a multiple of ten, and the waits expect 100 and 10 endings.
    if (layers.size() != 100) {
        std::fprintf(stderr, "%zu layers, not 100\n", layers.size());
        return 1;
    }
    const std::string guid = file->cacheGUID();
    // Counts every render request since the service started, so a run takes the difference of two
    // readings.
    auto renders = [&] { return service.requestsTo("render").size(); };

    std::vector<double> ratios;
    bool exact = true;
    // Three runs make ratios[1] the median after sorting. Each run clears the file's cached set
    // before the singles and again before the batches; otherwise the batches could be served from
    // what the singles had just stored.
    for (int run = 0; run < 3; ++run) {
        ns::ErrorPtr removeError;
        (void)cache->removeSetWithGUID(guid, VoruzaStorageSessionCacheID, &removeError);
        int ended = 0;
        auto start = Clock::now();
        // All the requests are issued first and waited for together. Each of the three callbacks
        // adds to the same counter, so a request that ends in an error also counts as ended and
        // does not hold up the wait.
        for (const auto& layer : layers)
            file->getRenditionForLayer(
                long(layer->layerId().integerValue()), std::nullopt, VoruzaAssetPSDFile::kRenditionPNG,
                cg::Size{185, 0}, 0, nullptr, [&](const std::optional<ns::Data>&, bool) { ++ended; }, [&] { ++ended; },
                [&](const ns::ErrorPtr&) { ++ended; });
        settle([&] { return ended == 100; });
        const double singles = std::chrono::duration<double>(Clock::now() - start).count();

        (void)cache->removeSetWithGUID(guid, VoruzaStorageSessionCacheID, &removeError);
        // Read after the singles have been waited for, so that their requests stay out of the
        // batches' count.
        const auto before = renders();
        int batches = 0;
        start = Clock::now();
        // Each step takes the next ten layers: i = 30 gives layers 30 to 39, and the last slice
        // ends exactly at 100.
        for (std::size_t i = 0; i < layers.size(); i += 10) {
            VoruzaAssetPSDFile::LayerList ten(layers.begin() + long(i), layers.begin() + long(i + 10));
            file->getRenditionForLayers(
                ten, std::nullopt, VoruzaAssetPSDFile::kRenditionPNG, cg::Size{185, 0}, 0, nullptr,
                [&](bool) { ++batches; }, [&] { ++batches; }, [&](const ns::ErrorPtr&) { ++batches; });
        }
        settle([&] { return batches == 10; });
        const double batched = std::chrono::duration<double>(Clock::now() - start).count();
        const auto asked = renders() - before;
        // One run with any other number of requests turns this false for good, whatever the later
        // runs do.
        exact = exact && asked == 10;
        ratios.push_back(batched / singles);
        std::printf("run %d: 100 singles %.3f s, 10 batches %.3f s, ratio %.3f, %zu render requests\n", run, singles,
                    batched, batched / singles, asked);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("median ratio %.3f (goal <= 0.3), ten render requests per batch run: %s\n", ratios[1],
                exact ? "yes" : "no");
    // The service stops before the shared session and cache are dropped, and the process-wide
    // settings are changed back while the temporary directories still exist.
    service.stop();
    ns::testing::SharedInstance<VoruzaImageSession>::drop();
    ns::testing::SharedInstance<VoruzaCommonCache>::drop();
    ns::testing::ConfigurationFile::use("");
    ns::setReachabilityProvider(nullptr);
    ns::testing::FileRoots::use("");
    // The exit status is 0 when the median and the request count both meet the goal, 2 when either
    // misses it, and 1 from the earlier returns when the set-up fails.
    return ratios[1] <= 0.3 && exact ? 0 : 2;
}
