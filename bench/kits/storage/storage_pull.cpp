// A pull of 200 components of 64 KiB into a fresh folder beside the same 200 GETs sent through the storage
// session alone, and a re-pull whose files are all present (a 304 and 200 size and MD5 checks) beside
// platform/security's MD5 of the same bytes on one thread. Reported: wall times and their ratios.
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/transfer/VoruzaDCXCompositeXfer.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/net/Reachability.h"
#include "platform/security/Digest.h"
#include "platform/foundation/testing/FileRoots.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

constexpr int kCount = 200;
// 200 components of 65,536 bytes make 13,107,200 bytes, or 12.5 MiB, per pull.
constexpr std::size_t kSize = 64 * 1024;

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The alphabet repeated from a starting letter set by i: component 0 starts at 'a' and component
// 27 at 'b'. The bytes are the same in every run, and indexes 26 apart give equal contents.
std::string componentBytes(int i)
{
    std::string bytes(kSize, 'a');
    for (std::size_t j = 0; j < bytes.size(); ++j)
        bytes[j] = static_cast<char>('a' + (i + j) % 26);
    return bytes;
}

// The set-up both benchmarks share: a scripted server holding the composite, a session pointed at
// it, and a temporary directory for the local folders. Members are destroyed in reverse order, so
// this object's hold on the session goes before the server.
struct Bench {
    std::string dir;
    voruza::testing::AuthScope auth;
    voruza::testing::ScriptedStorageServer server;
    std::shared_ptr<VoruzaStorageSession> session;
    // Grows with every freshComposite call, so the folders are b1, b2 and so on, and none starts
    // with files from an earlier pull.
    int folders = 0;

    Bench()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::setReachabilityProvider(std::make_shared<ns::SettableReachabilityProvider>());
        // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
        char pattern[] = "/tmp/pelloc-bench-pull-XXXXXX";
        dir = ::mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        auth.signIn("bench@VoruzaID", "token-1");
        server.setRecordsBodies(false);
        server.enableStore();
        server.storeDirectory("/assets/g");
        server.storeDirectory("/assets/g/c");
        nlohmann::json components = nlohmann::json::array();
        for (int i = 0; i < kCount; ++i) {
            const std::string id = "c" + std::to_string(i);
            const std::string bytes = componentBytes(i);
            const auto digest = sec::md5(bytes);
            // The etag given to the server has to equal the one listed in the manifest below; for
            // component 7 both are "ec7".
            server.storeFile("/assets/g/c/" + id, bytes, "e" + id);
            // Length and MD5 describe the very bytes stored above, which the re-pull's checks
            // depend on. The MD5 is the base64 of the 16 raw digest bytes, 24 characters, and not
            // hex.
            components.push_back({{"id", id},
                                  {"path", id + ".bin"},
                                  {"type", "application/octet-stream"},
                                  {"state", "unmodified"},
                                  {"etag", "e" + id},
                                  {"version", "1"},
                                  {"length", kSize},
                                  {"md5", ns::Data(digest.data(), digest.size()).base64EncodedString()}});
        }
        // The id and type are the same as in the local manifest that freshComposite writes, so
        // change them together.
        nlohmann::json manifest = {
            {"manifest-format-version", 5},       {"id", "C-1"},           {"name", "Bench"},
            {"type", "application/vnd.test+dcx"}, {"state", "unmodified"}, {"components", components}};
        server.storeFile("/assets/g/c/manifest", manifest.dump(), "m1");
        auto endpoint = VoruzaCloudEndpoint::create();
        endpoint->setServiceType(4);
        // All four service ids lead to the one scripted server.
        for (const char* id : {"files", "archive", "assets", "libraries"})
            endpoint->addServiceSchemaId(id, ns::URL::URLWithString(server.baseURL()));
        session = VoruzaStorageSession::sessionForCloudEndpoint(endpoint);
    }
    ~Bench()
    {
        // The timer stops while the session still exists: members are destroyed only after this
        // body has run.
        session->stopOngoingConnectionTimer();
        std::filesystem::remove_all(dir);
    }

    // A composite of the directories scheme bound to the server's composite, with nothing pulled yet.
    std::shared_ptr<VoruzaDCXComposite> freshComposite()
    {
        const std::string folder = dir + "/b" + std::to_string(++folders);
        std::filesystem::create_directories(folder + "/current");
        // This manifest lists no components; its compositeHref is what ties it to the server's
        // folder. The temporary stream closes with the statement, before createWithPath runs.
        std::ofstream(folder + "/current/manifest")
            << R"({"manifest-format-version":5,"id":"C-1","name":"Bench","type":"application/vnd.test+dcx",)"
            << R"("state":"unmodified","local":{"compositeHref":"assets/g/c/"}})";
        return VoruzaDCXComposite::createWithPath(folder, VoruzaDCXLocalStorageSchemeDirectories, std::nullopt,
                                                  std::nullopt, nullptr, nullptr);
    }
};

Bench& bench()
{
    // Built on first use and kept until the program exits, so the server is filled once and that
    // cost falls outside the measured intervals.
    static Bench b;
    return b;
}

// The same GETs through the session alone, into a folder of their own.
double sessionDownloads(const std::shared_ptr<VoruzaDCXComposite>& composite)
{
    auto& b = bench();
    ns::ErrorPtr error;
    // Fetched before the clock starts, so the result covers the component GETs alone, whereas the
    // pull's time includes its manifest request.
    auto manifest = std::dynamic_pointer_cast<VoruzaDCXManifest>(b.session->getManifest(nullptr, composite, 0, &error));
    // Elapsed time cannot be negative, so -1 is free to mean failure; the caller tests for a value
    // below zero.
    if (!manifest)
        return -1;
    std::mutex mutex;
    std::condition_variable cv;
    int done = 0, failed = 0;
    const std::string folder = *composite->path() + "/plain";
    std::filesystem::create_directories(folder);
    const auto t0 = std::chrono::steady_clock::now();
    // Starts all the downloads without waiting in between. The callbacks refer to this function's
    // locals, so it must not return before the last of them has reported.
    for (const auto& [id, component] : manifest->allComponents())
        b.session->downloadComponent(component, composite, folder + "/" + id, 0, nullptr,
                                     [&](const auto& result, const ns::ErrorPtr&) {
                                         // The count changes and the notification goes out under
                                         // the lock. The waiter therefore cannot see the last
                                         // count, return and destroy cv while notify_all is still
                                         // running.
                                         std::lock_guard lock(mutex);
                                         // A failed download still counts as done, so the wait
                                         // ends and the failure shows in the return value.
                                         failed += result ? 0 : 1;
                                         ++done;
                                         cv.notify_all();
                                     });
    std::unique_lock lock(mutex);
    // Waits for exactly kCount reports, so the served manifest has to list that many components.
    // Callbacks that finish before the wait begins are covered, since the predicate is tested
    // first.
    cv.wait(lock, [&] { return done == kCount; });
    return failed ? -1 : seconds(std::chrono::steady_clock::now() - t0);
}

// The benchmark's own time spans the whole loop body, comparison downloads included; the pull
// alone is in pull_s. The variables are assigned and not summed, which fits the single iteration
// registered below.
void BM_Pull200x64KiB(benchmark::State& state)
{
    auto& b = bench();
    double pull = 0, plain = 0;
    for (auto _ : state) {
        auto composite = b.freshComposite();
        ns::ErrorPtr error;
        const auto t0 = std::chrono::steady_clock::now();
        auto branch = VoruzaDCXCompositeXfer::pullComposite(composite, b.session, 0, &error);
        pull = seconds(std::chrono::steady_clock::now() - t0);
        if (!branch) {
            state.SkipWithError("pull failed");
            return;
        }
        // Uses a second composite with a folder of its own, so it shares no files with the pull
        // just measured.
        plain = sessionDownloads(b.freshComposite());
        if (plain < 0) {
            state.SkipWithError("downloads failed");
            return;
        }
    }
    state.counters["pull_s"] = pull;
    state.counters["session_s"] = plain;
    // A value of 1.25 means the pull took a quarter longer than the bare downloads.
    state.counters["vs_session"] = pull / plain;
}

void BM_RepullChecksPresentFiles(benchmark::State& state)
{
    auto& b = bench();
    double repull = 0, md5 = 0;
    for (auto _ : state) {
        auto composite = b.freshComposite();
        ns::ErrorPtr error;
        // This first pull only fills the folder and is not part of repull_s.
        if (!VoruzaDCXCompositeXfer::pullComposite(composite, b.session, 0, &error)) {
            state.SkipWithError("pull failed");
            return;
        }
        const auto t0 = std::chrono::steady_clock::now();
        // The same composite again, now with its files in place.
        auto branch = VoruzaDCXCompositeXfer::pullComposite(composite, b.session, 0, &error);
        repull = seconds(std::chrono::steady_clock::now() - t0);
        if (!branch) {
            state.SkipWithError("re-pull failed");
            return;
        }
        const auto t1 = std::chrono::steady_clock::now();
        std::uint8_t sink = 0;
        for (int i = 0; i < kCount; ++i) {
            // Reads back the files the pull left, named by the manifest's paths (c0.bin to
            // c199.bin), so the MD5 time includes reading them from disk or page cache.
            std::ifstream in(*composite->path() + "/pull/c" + std::to_string(i) + ".bin", std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            // One byte of each digest goes into sink, so every hash contributes to a value that is
            // used and the compiler cannot drop the work.
            sink ^= sec::md5(bytes.str())[0];
        }
        md5 = seconds(std::chrono::steady_clock::now() - t1);
        benchmark::DoNotOptimize(sink);
    }
    state.counters["repull_s"] = repull;
    state.counters["md5_s"] = md5;
    state.counters["vs_md5"] = repull / md5;
}

// Wall time is needed here: the thread spends much of a pull waiting, and its CPU time would leave
// that out.
BENCHMARK(BM_Pull200x64KiB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RepullChecksPresentFiles)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
