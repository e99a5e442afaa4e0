// The cloud clipboard's upload of a 4 MiB PNG to the loopback clipboard server (a favourite: the PUT of a
// clipping without the pen's link step), beside the same PUT (same path form, headers and bytes) sent straight
// through platform/net in the same run. "ratio" is the client's time over the plain PUT's, per repetition;
// read its median.
#include "device/clipboard/VoruzaCloudClipboardDataService.h"
#include "device/clipboard/testing/ClipboardTestServer.h"
#include "device/kit/core/VoruzaDevicePenPasteboardItem.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/testing/KitTestSupport.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/objects/UUID.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/net/SynchronousRequest.h"
#include "platform/foundation/testing/ConfigurationFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace {

constexpr int kUploads = 10;

// 4 MiB of PNG-like bytes: the server stores them as they come, so no decoder is involved on either side.
ns::Data picture()
{
    std::vector<std::uint8_t> bytes(std::size_t(4) << 20);
    std::mt19937 random(7);
    for (auto& b : bytes)
        b = std::uint8_t(random());
    const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::copy(std::begin(signature), std::end(signature), bytes.begin());
    return ns::Data(std::move(bytes));
}

void BM_ClipboardUploadAgainstPlainPUT(benchmark::State& state)
{
    // The service's user agent names the kit's version from the resources.
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    clipboard_testing::ClipboardTestServer server;
    server.start();
    kittest::TempDir dir;
    auto config =
        ns::Dictionary::create({{ns::AppConfiguration::kStorageServiceProductionURL, ns::Value(server.url("/"))}});
    if (!ns::PropertyListSerialization::writePropertyList(ns::Value(config), dir / "Configuration.plist",
                                                          ns::PropertyListFormat::XML))
        state.SkipWithError("no settings file");
    ns::testing::ConfigurationFile::use(dir / "Configuration.plist");
    voruza::testing::AuthScope auth;
    auth.signIn("U1@VoruzaID", "token-1");
    auto item = VoruzaDevicePenPasteboardItem::initWithContent(picture(), "image/png");

    for (auto _ : state) {
        auto service = VoruzaCloudClipboardDataService::create();
        auto start = std::chrono::steady_clock::now();
        int done = 0;
        bool failed = false;
        for (int n = 0; n < kUploads; ++n) {
            service->savePermanentItem(
                item, [&] { ++done; },
                [&](const ns::ErrorPtr&) {
                    failed = true;
                    ++done;
                });
            if (!ns::testing::runMainUntil([&] { return done > n; }, std::chrono::seconds(120)))
                state.SkipWithError("an upload did not finish");
        }
        const double client = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        auto begin = std::chrono::steady_clock::now();
        for (int n = 0; n < kUploads; ++n) {
            ns::URLRequest request(*ns::URL::URLWithString(server.url("/clipboard/plainuploada.png")));
            request.setHTTPMethod("PUT");
            request.setValue("image/png", "content-type");
            request.setValue(std::to_string(item->content().length()), "content-length");
            request.setValue("true", "x-pinned");
            request.setValue("Bearer token-1", "Authorization");
            request.setValue("PellocTestClient", "x-api-key");
            request.setValue(ns::UUID::create().UUIDString(), "X-Request-Id");
            request.setHTTPBody(item->content());
            auto answer = ns::sendSynchronousRequest(request);
            failed |= !answer.response || answer.response->statusCode() != 201;
        }
        const double plain = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (failed)
            state.SkipWithError("an upload failed");
        state.SetIterationTime(client);
        state.counters["client_s"] = client;
        state.counters["plain_s"] = plain;
        state.counters["ratio"] = client / plain;
    }
    ns::testing::ConfigurationFile::use("");
    ns::Bundle::setMainBundlePath("");
}

BENCHMARK(BM_ClipboardUploadAgainstPlainPUT)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->Unit(benchmark::kMillisecond);

} // namespace
