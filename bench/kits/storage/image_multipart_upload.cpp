// One image operation carrying two 100 MB files through the image session (the multipart body written to its
// body file, then streamed to a loopback server), beside `curl --data-binary @file` of the same body bytes to the
// same server in the same run. Reported: the median wall time of each over the runs, their ratio (goal at most
// 1.5), and the session's peak resident memory above what the process held before it (goal under 64 MiB).
#include "model/assets/psd/imageservice/VoruzaImageSession.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/net/Reachability.h"
#include "platform/net/testing/TestServer.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// 100 << 20 is 104,857,600 bytes, so the two inputs come to 209,715,200 before any multipart
// framing.
constexpr std::size_t kFileSize = 100u << 20;
constexpr int kRuns = 3;

// Finds the line that starts with the key and reads the number after it; stod skips the padding
// and stops at the unit. The kernel gives kB, so "VmRSS: 204800 kB" returns 200. A key that is not
// there gives 0.
double statusMB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(std::strlen(key))) / 1024.0;
    return 0;
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Needs at least one value, since it indexes without a check; the benchmark tests for an empty
// list before calling it.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Holds what both clients share: the signed-in account, the loopback server and the two input
// files. The constructor puts the server's address into the configuration before any session is
// made, so the session's request and curl's reach the same handler.
struct Bench {
    std::string dir;
    voruza::testing::AuthScope auth;
    TestServer server;
    // Written by the server's handler and read by the benchmark's thread, hence atomic.
    std::atomic<std::size_t> received{0};

    Bench()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::setReachabilityProvider(std::make_shared<ns::SettableReachabilityProvider>());
        char pattern[] = "/tmp/pelloc-bench-multipart-XXXXXX";
        dir = ::mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        // The server counts the body as it comes and keeps none of it, so the process's memory is the client's.
        server.server.Post("/api/autotone", [this](const httplib::Request&, httplib::Response& res,
                                                   const httplib::ContentReader& reader) {
            // Counted in a local and stored once at the end, so received holds the size of the
            // latest body and not a running sum. The exact comparison after curl depends on that.
            std::size_t count = 0;
            reader([&](const char*, std::size_t length) {
                count += length;
                return true;
            });
            // Stored before the reply is filled in, so a client that has its answer finds the full
            // count here.
            received = count;
            res.set_content("{}", "application/vnd.voruza.image-operation+json");
        });
        server.start();
        auto config = ns::Dictionary::create({{"FallbackImageServiceProductionURL", ns::Value(server.url("/api/"))}});
        if (!ns::PropertyListSerialization::writePropertyList(ns::Value(config), dir + "/Configuration.plist",
                                                              ns::PropertyListFormat::XML))
            std::abort();
        ns::testing::ConfigurationFile::use(dir + "/Configuration.plist");
        auth.signIn("bench@VoruzaID", "token-1");
        auth.auth().setEndpoint(1);
        // One 1 MiB block is written 100 times to each file. kFileSize is a multiple of the block,
        // so the files come out at exactly that size.
        const std::string chunk(1 << 20, 'p');
        for (const char* name : {"/a.png", "/b.png"}) {
            std::ofstream out(dir + name, std::ios::binary);
            for (std::size_t written = 0; written < kFileSize; written += chunk.size())
                out << chunk;
        }
    }
    ~Bench()
    {
        // The handler captures this object, so the server stops before anything it uses goes away;
        // the overrides are cleared before their folder is deleted.
        server.stop();
        ns::testing::ConfigurationFile::use("");
        ns::testing::FileRoots::use("");
        std::filesystem::remove_all(dir);
    }
};

// Builds a new operation on each call, with inputs that name files on disk. The session's run and
// the body made for curl both come from here, so they describe the same two parts.
VoruzaImageOperation operationOf(const Bench& bench)
{
    VoruzaImageOperation operation;
    for (const char* input : {"image", "mask"}) {
        auto item = VoruzaStorageResourceItem::create();
        item->setPath(bench.dir + (std::strcmp(input, "image") == 0 ? "/a.png" : "/b.png"));
        item->setType(std::string("image/png"));
        operation.inputs[input] = item;
    }
    auto output = VoruzaImageOutputParameters::create();
    output->disposition = 1;
    output->mediaRange = "image/png";
    operation.outputDispositions["image"] = output;
    return operation;
}

// Returns wall seconds, or -1 if curl cannot be started or does not exit with 0.
double runCurl(const Bench& bench, const std::string& body, const std::string& type)
{
    std::string header = "Content-Type: " + type;
    std::string data = "@" + body;
    std::string url = bench.server.url("/api/autotone");
    // --fail turns an HTTP error status into a nonzero exit, and --data-binary sends the file's
    // bytes unaltered.
    std::vector<std::string> args = {"curl", "--silent", "--fail",        "-o", "/dev/null",
                                     "-H",   header,     "--data-binary", data, url};
    // The pointers lead into the strings of args, so args must not change or go away before the
    // spawn. The null entry marks the end of the list.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Starting the process and waiting for its exit are both inside curl's time.
    const auto t0 = std::chrono::steady_clock::now();
    pid_t child = 0;
    int status = -1;
    if (posix_spawnp(&child, "curl", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    waitpid(child, &status, 0);
    return status == 0 ? seconds(std::chrono::steady_clock::now() - t0) : -1;
}

void BM_TwoFileOperation200MB(benchmark::State& state)
{
    // Built on first entry, before the session is created, and kept until the process ends, so the
    // server outlives the session.
    static Bench bench;
    auto session = VoruzaImageSession::sessionForCloudEndpoint(nullptr);
    std::vector<double> sessionTimes, curlTimes, peaks;
    // Without a session the run loop is skipped and the benchmark ends in the error below.
    bool failed = !session;
    for (auto _ : state) {
        for (int run = 0; run < kRuns && !failed; ++run) {
            // Writing 5 here makes Linux reset the peak resident size to the present one;
            // otherwise a later run would report an earlier run's peak. The temporary stream
            // closes at the end of the statement, so the reset is done before the baseline is
            // read.
            std::ofstream("/proc/self/clear_refs") << "5";
            const double baseline = statusMB("VmRSS:");
            // The callback refers to this local, and get() below holds the scope open until it has
            // fired. As this thread blocks there, the callback has to come on another one.
            std::promise<bool> done;
            const auto t0 = std::chrono::steady_clock::now();
            session->performImageOperation("autotone", operationOf(bench), 4, nullptr,
                                           [&done](const VoruzaImageOperation::Ptr& result, const ns::ErrorPtr&) {
                                               done.set_value(bool(result));
                                           });
            // get() is evaluated first, so the count is read only once the operation has ended.
            // The body must hold at least both files; its framing makes it somewhat longer.
            failed = !done.get_future().get() || bench.received < 2 * kFileSize;
            sessionTimes.push_back(seconds(std::chrono::steady_clock::now() - t0));
            // Taken before the second body is built, so that work does not raise the session's
            // peak.
            peaks.push_back(statusMB("VmHWM:") - baseline);

            // curl sends the same bytes: the body the operation writes, made once more outside the timing.
            std::shared_ptr<VoruzaImageServiceBodyStreamFactory> factory;
            auto request = operationOf(bench).createImageServiceRequestWithURLString(
                "autotone", *ns::URL::URLWithString(bench.server.url("/api/")), &factory, bench.dir + "/body", 300,
                nullptr);
            failed = failed || !request;
            if (failed)
                break;
            // The content type of a multipart body names the boundary that separates its parts, so
            // curl sends the header belonging to this very body.
            double curl =
                runCurl(bench, bench.dir + "/body", request->valueForHTTPHeaderField("content-type").value_or(""));
            // Here the exact length is known from the factory, so the server must have counted
            // precisely that many bytes. A failed run stores -1, but the error return below keeps
            // it out of the medians.
            failed = curl < 0 || bench.received != std::size_t(factory->getContentLength());
            curlTimes.push_back(curl);
            std::filesystem::remove(bench.dir + "/body");
        }
    }
    if (failed || sessionTimes.empty()) {
        state.SkipWithError("the operation or curl failed");
        return;
    }
    state.counters["session_s"] = median(sessionTimes);
    state.counters["curl_s"] = median(curlTimes);
    state.counters["vs_curl"] = median(sessionTimes) / median(curlTimes);
    state.counters["peak_rss_MiB"] = *std::max_element(peaks.begin(), peaks.end());
    session->stopOngoingConnectionTimer();
}

// One iteration, because the three runs are looped inside it. Real time is used since much of the
// work happens on other threads and in the curl process, which this thread's CPU time would miss.
BENCHMARK(BM_TwoFileOperation200MB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
