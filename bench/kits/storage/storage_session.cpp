// The storage session against its peers, in one run; "ratio" is our time over the peer's.
// - A listing page of 5,000 children read into storage resources (updateFromData) beside nlohmann-json's
//   parse of the same body.
// - 1,000 small GETs through the storage session's send beside the same requests through the bare HTTP
//   service, on the same loopback server, five at a time each.
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/net/Reachability.h"
#include "platform/foundation/testing/FileRoots.h"

#include <cstdlib>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Built on the first call and kept, so both parsers read identical text and no iteration pays for
// generating it.
const std::string& listingPage()
{
    static const std::string body = [] {
        std::string s =
            R"({"id":"d1","name":"voruzapelloc","etag":"\"e\"","modified":"2026-01-01T00:00:00Z","children":[)";
        for (int i = 0; i < 5000; ++i) {
            if (i)
                s += ",";
            // The etag value carries its own quotes, escaped in the JSON: child 2 has the etag
            // "14" with the quotes as part of the string. Both parsers therefore meet escapes in
            // every child.
            s +=
                R"({"id":"urn:c:)" + std::to_string(i) + R"(","name":"Project )" + std::to_string(i) +
                R"(","type":"application/vnd.voruza.dcx+dcx","etag":"\")" + std::to_string(i * 7) +
                R"(\"","created":"2026-01-01T00:00:00Z","modified":"2026-01-02T00:00:00Z","size":12345,"md5":"abc==","width":null,"x-extra":"v"})";
        }
        return s + "]}";
    }();
    return body;
}

// Each iteration times the two parsers back to back on the same page and adds up their times
// separately. Only our time goes to the framework as manual time; the peer shows in the counters.
void BM_ListingPage5000(benchmark::State& state)
{
    const ns::Data data = ns::Data::fromString(listingPage());
    double ours = 0, peer = 0;
    std::size_t children = 0;
    for (auto _ : state) {
        // A new collection for each iteration, created before the clock starts, so every update
        // begins from an empty resource and its construction is not timed.
        auto directory = VoruzaStorageResourceCollection::collectionFromHref("assets/voruzapelloc/");
        auto t0 = Clock::now();
        ns::ErrorPtr error;
        // A page that fails to parse would make the timing meaningless, so the run stops at once.
        if (!directory->updateFromData(data, false, &error))
            std::abort();
        auto t1 = Clock::now();
        auto parsed = nlohmann::json::parse(listingPage());
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(parsed);
        // Read after the last clock reading, so that looking at the children adds to neither side.
        // The counter lets a reader confirm that all 5,000 were taken in.
        children = directory->children() ? directory->children()->size() : 0;
        ours += seconds(t1 - t0);
        peer += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
    }
    state.counters["children"] = double(children);
    // Total peer seconds turned into milliseconds per iteration: 0.4 s over 10 iterations gives 40
    // ms. The ratio below needs no such division, since both totals cover the same iterations.
    state.counters["nlohmann_ms"] = 1e3 * peer / double(state.iterations());
    state.counters["ratio"] = ours / peer;
}
BENCHMARK(BM_ListingPage5000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Lets the benchmark thread sleep until a fixed number of callbacks have reported. It serves one
// batch only: the count is never reset, so each batch makes its own.
class Countdown {
public:
    explicit Countdown(int count) : left_(count) {}
    void done()
    {
        std::lock_guard lock(mutex_);
        // Notifying under the lock matters because the object lives on the waiter's stack: the
        // waiter cannot see zero and go on to destroy it until notify_all has returned.
        if (--left_ == 0)
            cv_.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex_);
        // Returns at once if the count has already run out, or was zero from the start.
        cv_.wait(lock, [&] { return left_ <= 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    int left_;
};

// Sets up one server and sends 1,000 GETs for the same small resource first through the session,
// then through the bare service, in each iteration. Both timed parts include building the requests
// and run until the last callback has reported.
void BM_SmallGETs1000(benchmark::State& state)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    ns::setReachabilityProvider(std::make_shared<ns::SettableReachabilityProvider>());
    // The process id keeps two runs at the same time from sharing, and then deleting, one folder.
    const auto root = std::filesystem::temp_directory_path() / ("pelloc-bench-storage-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    ns::testing::FileRoots::use(root.string());
    voruza::testing::AuthScope auth;
    auth.signIn("bench@VoruzaID", "token");
    voruza::testing::ScriptedStorageServer server;
    voruza::testing::StorageAnswer small;
    small.body = std::string(120, 's');
    small.contentType = "text/plain";
    server.on("GET", "/files/small", small);

    auto endpoint = VoruzaCloudEndpoint::create();
    endpoint->setServiceType(4);
    for (const char* id : {"files", "archive", "assets", "libraries"})
        endpoint->addServiceSchemaId(std::string(id), ns::URL::URLWithString(server.baseURL()));
    auto session = VoruzaStorageSession::sessionForCloudEndpoint(endpoint);
    auto bare = VoruzaNetworkHTTPService::initWithUrl(ns::URL::URLWithString(server.baseURL()), "bench", {});
    // The bare service is given the same token text that the session's account signed in with, so
    // the two sides send equal credentials.
    bare->setAuthToken(std::string("token"));
    auto resource = VoruzaStorageResourceItem::resourceFromHref("files/small");
    constexpr int kCount = 1000;
    double ours = 0, peer = 0;
    int failures = 0;
    std::mutex failureMutex;
    // Counts a missing response or any status but 200. It has its own mutex because it is called
    // from response callbacks, outside the lock of the countdown.
    const auto check = [&](const VoruzaNetworkHTTPService::ResponsePtr& r) {
        if (!r || r->statusCode() != 200) {
            std::lock_guard lock(failureMutex);
            ++failures;
        }
    };
    for (auto _ : state) {
        // Declared inside the iteration and captured by reference, so the wait below must finish
        // before it goes out of scope.
        Countdown viaSession(kCount);
        auto t0 = Clock::now();
        for (int i = 0; i < kCount; ++i) {
            auto request = session->requestFor(*resource, "GET", std::nullopt, false);
            session->getResponseFor(request, std::nullopt, std::nullopt, 0, [&](const auto& r) {
                // The check comes before done(): once the last done() is counted the main thread
                // moves on, and a failure recorded later could be missed.
                check(r);
                viaSession.done();
            });
        }
        viaSession.wait();
        auto t1 = Clock::now();
        Countdown viaService(kCount);
        for (int i = 0; i < kCount; ++i) {
            ns::URLRequest request(*ns::URL::URLWithString(server.baseURL("files/small")));
            bare->getResponseForDataRequest(request, 0, {}, [&](const auto& r) {
                check(r);
                viaService.done();
            });
        }
        viaService.wait();
        auto t2 = Clock::now();
        ours += seconds(t1 - t0);
        peer += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
    }
    // Covers both sides: 3 iterations of 2,000 requests make 6,000 checks. Failures do not stop
    // the run, so a value other than 0 means the times should not be trusted. It is read without
    // the lock because all the callbacks have reported by now.
    state.counters["failures"] = failures;
    state.counters["service_ms"] = 1e3 * peer / double(state.iterations());
    state.counters["ratio"] = ours / peer;
    // The session and the service are let go before their folder is deleted. The server, a local
    // declared earlier, outlives both.
    session->stopOngoingConnectionTimer();
    session.reset();
    bare.reset();
    ns::testing::FileRoots::use("");
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_SmallGETs1000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
