// 200 component uploads and 200 downloads of 1 MiB through the storage session, and the same files through
// `curl --parallel --parallel-max 5` (-T and -o) run from here, on one scripted storage server. Reported:
// wall time of each, their ratio, and the most requests the server had in flight.
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/testing/RecordingDCXDoubles.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/net/Reachability.h"
#include "platform/foundation/testing/FileRoots.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using voruza::testing::RecordingComponent;
using voruza::testing::RecordingComposite;
using voruza::testing::RecordingManifest;

constexpr int kCount = 200;
constexpr std::size_t kSize = 1024 * 1024;

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Result of one transfer run. The session counts failed components one by one; curl yields 0 or 1
// from its exit status, or kCount if it could not be started. The caller therefore tests only for
// nonzero.
struct Phase {
    double wall = 0;
    std::size_t inFlight = 0;
    int failed = 0;
};

// Setup shared by both directions: a temporary folder, a signed-in test account and the 200 files
// to upload.
struct Bench {
    std::string dir;
    voruza::testing::AuthScope auth;

    Bench()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // A settable provider takes the place of the machine's real network state, so the run does
        // not depend on it.
        ns::setReachabilityProvider(std::make_shared<ns::SettableReachabilityProvider>());
        char pattern[] = "/tmp/pelloc-bench-components-XXXXXX";
        dir = ::mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        auth.signIn("bench@VoruzaID", "token-1");
        const std::string bytes(kSize, 'c');
        // The upload files are written once, ahead of any timing, and both the session and curl
        // send these same files.
        for (int i = 0; i < kCount; ++i)
            std::ofstream(file(i), std::ios::binary) << bytes;
    }
    ~Bench() { std::filesystem::remove_all(dir); }
    std::string file(int i) const { return dir + "/up" + std::to_string(i); }
};

// Each call gets its own server, so the stored files and the peak of requests in flight start
// afresh and belong to this run alone.
Phase runSession(Bench& bench, bool download)
{
    voruza::testing::ScriptedStorageServer server;
    server.setRecordsBodies(false);
    server.enableStore();
    server.storeDirectory("/assets/g/c");
    // Downloads need their files on the server first; this happens before the clock starts. The
    // names c0 to c199 match the components requested below.
    if (download) {
        const std::string bytes(kSize, 'd');
        for (int i = 0; i < kCount; ++i)
            server.storeFile("/assets/g/c/c" + std::to_string(i), bytes, "e");
    }
    auto endpoint = VoruzaCloudEndpoint::create();
    endpoint->setServiceType(4);
    // All four schema ids lead to the one scripted server, so requests reach it whichever of these
    // the session uses.
    for (const char* id : {"files", "archive", "assets", "libraries"})
        endpoint->addServiceSchemaId(id, ns::URL::URLWithString(server.baseURL()));
    auto session = VoruzaStorageSession::sessionForCloudEndpoint(endpoint);
    auto composite = std::make_shared<RecordingComposite>("assets/g/c", std::make_shared<RecordingManifest>());

    std::mutex mutex;
    std::condition_variable cv;
    int done = 0, failed = 0;
    // A null component counts as a failure, but done goes up in either case, so the wait below
    // ends even when transfers fail. The locals captured by reference stay valid because the
    // function leaves only after all 200 completions. Notifying under the lock keeps the waiter
    // from moving on before the call is finished.
    auto completion = [&](const VoruzaStorageSession::ComponentPtr& component, const ns::ErrorPtr&) {
        std::lock_guard lock(mutex);
        failed += component ? 0 : 1;
        ++done;
        cv.notify_all();
    };
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kCount; ++i) {
        auto component = std::make_shared<RecordingComponent>("c" + std::to_string(i));
        if (download) {
            // Only a download sets version and length beforehand; an upload starts from a
            // component with just its name.
            component->setVersion("1");
            component->setLength(ns::Value(std::int64_t(kSize)));
            session->downloadComponent(component, composite, bench.dir + "/down" + std::to_string(i), 0, nullptr,
                                       completion);
        } else {
            session->uploadComponent(component, composite, bench.file(i), true, 0, nullptr, completion);
        }
    }
    {
        std::unique_lock lock(mutex);
        // The condition covers both spurious wake-ups and the case where all completions arrived
        // before the wait began.
        cv.wait(lock, [&] { return done == kCount; });
    }
    // Braced values are evaluated from left to right, so the clock is read before the server is
    // asked for its peak.
    Phase phase{seconds(std::chrono::steady_clock::now() - t0), server.maxInFlight(), failed};
    session->stopOngoingConnectionTimer();
    return phase;
}

// Repeats the session's server setup with a new server, so both sides meet the same stored files
// and neither inherits the other's peak.
Phase runCurl(Bench& bench, bool download)
{
    voruza::testing::ScriptedStorageServer server;
    server.setRecordsBodies(false);
    server.enableStore();
    server.storeDirectory("/assets/g/c");
    if (download) {
        const std::string bytes(kSize, 'd');
        for (int i = 0; i < kCount; ++i)
            server.storeFile("/assets/g/c/c" + std::to_string(i), bytes, "e");
    }
    // One file describes all transfers, and curl pairs each url with the entries that follow it.
    // For upload 3 these are the url of c3, the file up3 and /dev/null for the reply.
    const std::string config = bench.dir + "/curl.cfg";
    {
        std::ofstream out(config);
        for (int i = 0; i < kCount; ++i) {
            out << "url = \"" << server.baseURL("assets/g/c/c" + std::to_string(i)) << "\"\n";
            if (download)
                out << "output = \"" << bench.dir << "/curl" << i << "\"\n";
            else
                out << "upload-file = \"" << bench.file(i) << "\"\noutput = \"/dev/null\"\n";
        }
    }
    // One curl process handles all 200 transfers, at most five at a time. With --fail an HTTP
    // error shows in the exit status instead of passing as a finished download.
    std::vector<std::string> args = {
        "curl", "--silent", "--no-progress-meter", "--fail", "--parallel", "--parallel-max", "5", "-K", config};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t child = 0;
    int status = -1;
    // Unlike posix_spawn, this call searches PATH for curl. If it can't be started, all transfers
    // are reported as failed.
    if (posix_spawnp(&child, "curl", nullptr, nullptr, argv.data(), environ) != 0)
        return {0, 0, kCount};
    waitpid(child, &status, 0);
    // A raw status of 0 means the process exited normally with code 0; an error code or a signal
    // gives 1.
    return {seconds(std::chrono::steady_clock::now() - t0), server.maxInFlight(), status == 0 ? 0 : 1};
}

void report(benchmark::State& state, bool download)
{
    // Static, so uploads and downloads share one folder and the files are written only once.
    static Bench bench;
    Phase session, curl;
    for (auto _ : state) {
        session = runSession(bench, download);
        curl = runCurl(bench, download);
    }
    if (session.failed || curl.failed)
        state.SkipWithError("transfers failed");
    state.counters["session_s"] = session.wall;
    state.counters["curl_s"] = curl.wall;
    // A value above 1 means the session took longer than curl.
    state.counters["vs_curl"] = session.wall / curl.wall;
    state.counters["session_inflight"] = double(session.inFlight);
    state.counters["curl_inflight"] = double(curl.inFlight);
}

void BM_ComponentUploads1MiB(benchmark::State& state)
{
    report(state, false);
}
void BM_ComponentDownloads1MiB(benchmark::State& state)
{
    report(state, true);
}

// One iteration already moves 200 MiB through each client. The benchmark's own time spans both
// clients and their server setup, so the figures to compare are the counters.
BENCHMARK(BM_ComponentUploads1MiB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComponentDownloads1MiB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
