// A push of a composite of N new components of 16 KiB (N = 50, 300, 1,000) to the loopback store, beside the same
// N PUTs of the same files sent through the storage session alone. Rounds alternate the two, each on fresh
// folders (more rounds for the smaller pushes); reported are the medians and their ratio, whose growth with N shows
// what the push adds per component (its journal records above all).
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/transfer/VoruzaDCXCompositeXfer.h"
#include "model/storage/testing/RecordingDCXDoubles.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/net/Reachability.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The payload of one component file. With 1,000 components a folder holds 16,000 KiB, and each
// round writes two such folders, one for the push and one for the plain uploads.
constexpr std::size_t kSize = 16 * 1024;

// Small pushes take tens of milliseconds, where a shared machine's noise is a large part: they run more rounds.
int roundsFor(int count)
{
    // The counts are odd, so median() has a true middle sample to pick: index 10 of 21, 4 of 9 or
    // 2 of 5. Keep them odd if the table changes.
    return count <= 50 ? 21 : count <= 300 ? 9 : 5;
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Takes its samples by value, so the sort leaves the caller's vector in the order it was measured.
// It needs at least one sample, since an empty vector has no middle element to read.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The fixture behind every round: one signed-in session, one loopback server and one temporary
// folder. push() and uploads() each build their input through freshComposite() before starting
// their clock, and both return seconds, or -1 on failure. The session is declared after the
// server, so its pointer is released before the server is destroyed.
struct PushBench {
    std::string dir;
    voruza::testing::AuthScope auth;
    voruza::testing::ScriptedStorageServer server;
    std::shared_ptr<VoruzaStorageSession> session;
    // Counts the composites made by both methods. It supplies their names and the random seed, so
    // it must be raised before freshComposite() is called.
    int folders = 0;

    PushBench()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::setReachabilityProvider(std::make_shared<ns::SettableReachabilityProvider>());
        // A writable array, not a pointer to a literal, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/pelloc-bench-push-XXXXXX";
        dir = ::mkdtemp(pattern);
        // The file roots lie inside the temporary folder, so the single remove_all in the
        // destructor clears them along with the composites.
        ns::testing::FileRoots::use(dir + "/roots");
        auth.signIn("bench@VoruzaID", "token-1");
        server.setRecordsBodies(false);
        server.enableStore();
        server.storeDirectory("/assets/g");
        auto endpoint = VoruzaCloudEndpoint::create();
        endpoint->setServiceType(4);
        // All four service ids lead to the same loopback server, whichever of them a request is
        // resolved against.
        for (const char* id : {"files", "archive", "assets", "libraries"})
            endpoint->addServiceSchemaId(id, ns::URL::URLWithString(server.baseURL()));
        session = VoruzaStorageSession::sessionForCloudEndpoint(endpoint);
    }
    ~PushBench()
    {
        session->stopOngoingConnectionTimer();
        std::filesystem::remove_all(dir);
    }

    // A copy-on-write composite of `count` modified components, none of them on the server yet.
    std::string freshComposite(int count, const std::string& name)
    {
        const std::string folder = dir + "/" + name;
        std::filesystem::create_directories(folder + "/components");
        // The seed is the folder number, so the bytes differ from one composite to the next yet
        // repeat from run to run.
        std::mt19937 random{unsigned(folders)};
        std::string components, storage;
        for (int i = 0; i < count; ++i) {
            const std::string id = "K" + std::to_string(i);
            std::string bytes(kSize, '\0');
            for (auto& b : bytes)
                b = char(random());
            // The stream is a temporary: it is flushed and closed at the end of this statement, so
            // the file is complete before anything reads it.
            std::ofstream(folder + "/components/" + id + "-1", std::ios::binary) << bytes;
            components += std::string(i ? "," : "") + R"({"id":")" + id + R"(","path":")" + id +
                          R"(.bin","type":"application/octet-stream","state":"modified"})";
            // Maps a component id to the name of its file under components/. For i = 0 this adds
            // "K0":"K0-1", which matches the file written above; the two must change together, and
            // uploads() builds the same file name by hand.
            storage += std::string(i ? "," : "") + "\"" + id + "\":\"" + id + "-1\"";
        }
        // For the name p1 the manifest gets the id C-p1 and the href assets/g/p1/, a child of the
        // directory the constructor stores on the server.
        std::ofstream(folder + "/manifest")
            << R"({"manifest-format-version":5,"id":"C-)" << name
            << R"(","name":"Bench","type":"application/vnd.test+dcx","state":"modified","components":[)" << components
            << R"(],"local":{"copyOnWrite#storageIds":{)" << storage << R"(},"compositeHref":"assets/g/)" << name
            << R"(/"}})";
        return folder;
    }

    double push(int count)
    {
        // The counter is shared with uploads(), so alternating rounds give p1, s2, p3, s4 and no
        // folder or server path is used twice.
        const std::string name = "p" + std::to_string(++folders);
        auto composite = VoruzaDCXComposite::createWithPath(freshComposite(count, name), nullptr, nullptr);
        ns::ErrorPtr error;
        // The clock starts once the files are written and the composite is loaded, which leaves
        // only the transfer in the figure.
        const auto t0 = std::chrono::steady_clock::now();
        // A composite that failed to load is null and short-circuits to the -1 result without a
        // push being tried.
        bool pushed = composite && VoruzaDCXCompositeXfer::pushComposite(composite, false, session, 0, &error);
        return pushed ? seconds(std::chrono::steady_clock::now() - t0) : -1;
    }

    // The same uploads as new components of a directory the server has, through the session alone.
    double uploads(int count)
    {
        const std::string name = "s" + std::to_string(++folders);
        const std::string folder = freshComposite(count, name);
        // The session uploads into an existing directory, so it is stored on the server first,
        // outside the timed part.
        server.storeDirectory("/assets/g/" + name);
        auto composite = std::make_shared<voruza::testing::RecordingComposite>(
            "assets/g/" + name, std::make_shared<voruza::testing::RecordingManifest>());
        std::mutex mutex;
        std::condition_variable cv;
        int done = 0, failed = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            const std::string id = "K" + std::to_string(i);
            // The callback captures the locals of this function by reference, so uploads() must
            // not return before all the callbacks have run. The mutex is not held while requests
            // are started, so callbacks may already finish during this loop.
            session->uploadComponent(std::make_shared<voruza::testing::RecordingComponent>(id), composite,
                                     folder + "/components/" + id + "-1", true, 0, nullptr,
                                     [&](const VoruzaStorageSession::ComponentPtr& component, const ns::ErrorPtr&) {
                                         std::lock_guard lock(mutex);
                                         // A null component marks a failed upload. It still counts
                                         // as done; otherwise the wait below would never end.
                                         failed += component ? 0 : 1;
                                         ++done;
                                         cv.notify_all();
                                     });
        }
        std::unique_lock lock(mutex);
        // The predicate is tested before sleeping, so uploads that all finished earlier do not
        // leave it waiting for a lost notification.
        cv.wait(lock, [&] { return done == count; });
        return failed ? -1 : seconds(std::chrono::steady_clock::now() - t0);
    }
};

PushBench& pushBench()
{
    // Built when the first benchmark asks for it and destroyed at exit, so the three sizes share
    // one server and one folder counter. When all three run once, the 42 composites of N = 50 come
    // first, and the first push of N = 300 is p43.
    static PushBench b;
    return b;
}

void BM_PushNewComponents16KiB(benchmark::State& state)
{
    auto& b = pushBench();
    const int count = int(state.range(0));
    std::vector<double> pushes, plain;
    for (auto _ : state) {
        for (int r = 0; r < roundsFor(count); ++r) {
            pushes.push_back(b.push(count));
            plain.push_back(b.uploads(count));
            // One failure ends the benchmark, since a -1 among the samples would distort the
            // median and the ratio.
            if (pushes.back() < 0 || plain.back() < 0) {
                state.SkipWithError("transfers failed");
                return;
            }
        }
    }
    state.counters["push_ms"] = median(pushes) * 1000;
    state.counters["session_ms"] = median(plain) * 1000;
    // A ratio of medians, not a median of ratios: medians of 60 ms and 40 ms give 1.5.
    state.counters["vs_session"] = median(pushes) / median(plain);
}
// One iteration is enough because the rounds repeat inside it. The framework's own time also
// covers writing the folders, so the counters are the figures to read.
BENCHMARK(BM_PushNewComponents16KiB)
    ->Arg(50)
    ->Arg(300)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
