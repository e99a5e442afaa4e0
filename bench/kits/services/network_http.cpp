// The HTTP service against its peers on one loopback server, five transfers at a time each: 1,000 small
// GETs and 100 downloads of 10 MiB through VoruzaNetworkHTTPService, through `curl --parallel
// --parallel-max 5` run from here, and through libcurl's multi interface driven directly. Reported per
// client: wall time, the most requests the server had in flight and the peak RSS of the client. Every client
// sends the same Accept-Encoding (each coding libcurl decodes), so the server answers them alike.
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/net/Reachability.h"
#include "platform/net/testing/TestServer.h"

#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <cstring>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the same batch of requests through three HTTP clients and compares their time, concurrency
// and memory. A single Loopback server lives in this process and counts the requests it is
// handling; each run function clears its peak, sends the batch, waits for the whole of it and
// returns a Result. report() calls the three in turn and turns their results into counters. The
// runs must not overlap, because they share the server's counters, the memory baseline and the
// scratch directory.
constexpr int kSmallCount = 1000;
constexpr int kBigCount = 100;
constexpr std::size_t kBigSize = 10 * 1024 * 1024;

// The server and its counters. The handlers capture this object's address, so it must stay where
// it was built.
struct Loopback {
    // Never stopped: its connections stay pooled, as a real service's would.
    TestServer server{TestServer::Connections::Pooled};
    std::atomic<int> inFlight{0};
    std::atomic<int> peak{0};
    std::string big = std::string(kBigSize, 'b');

    Loopback()
    {
        auto enter = [this] {
            // Raises the peak to the current count without a lock. If the peak is 3 and two
            // threads arrive with 4 and 5, a failed exchange reloads seen: the 5 tries again over
            // a stored 4, while the 4 stops once it sees 5.
            int now = ++inFlight;
            int seen = peak.load();
            while (now > seen && !peak.compare_exchange_weak(seen, now)) {
            }
        };
        server.server.Get("/small", [this, enter](const httplib::Request&, httplib::Response& res) {
            enter();
            res.set_content(std::string(120, 's'), "text/plain");
            --inFlight;
        });
        server.server.Get("/big", [this, enter](const httplib::Request&, httplib::Response& res) {
            enter();
            // The body is sent after this handler returns, so the count drops in the release
            // callback instead. A download therefore counts as in flight for its whole transfer,
            // whereas a small request counts only while its handler runs.
            res.set_content_provider(
                kBigSize, "application/octet-stream",
                [this](size_t offset, size_t length, httplib::DataSink& sink) {
                    // Offers at most 256 KiB a call, and the library asks again from the new
                    // offset. A 10 MiB body takes at least 40 calls.
                    sink.write(big.data() + offset, std::min<size_t>(length, 256 * 1024));
                    return true;
                },
                [this](bool) { --inFlight; });
        });
        server.server.set_tcp_nodelay(true);
        // The library's own choice of coding, brotli included, as this bench's figures were taken with: the
        // test server otherwise leaves brotli out for the suite's time.
        server.server.set_pre_routing_handler(
            [](const httplib::Request&, httplib::Response&) { return httplib::Server::HandlerResponse::Unhandled; });
        server.start();
    }
    // Leaves inFlight alone, so call it only between runs, when no request is active.
    void resetPeak() { peak = 0; }
};

Loopback& loopback()
{
    // Allocated once and never deleted, so no destructor takes the server down at exit.
    static Loopback* l = new Loopback;
    return *l;
}

std::string scratch()
{
    // The directory is made on the first call only. The process id in its name keeps simultaneous
    // runs apart.
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("pelloc-bench-http-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    return dir;
}

// Finds the line that starts with key, colon included, and converts its kB figure to MB. "VmRSS:
// 20480 kB" gives 20, as stod skips the spaces and stops at the unit. A key that is not found
// gives 0.
double statusMB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(std::strlen(key))) / 1024.0;
    return 0;
}

// The in-process clients share the process with the server: their figure is the peak RSS above what
// the process held when they began.
double baselineMB = 0;
void resetPeakRSS()
{
    // On Linux, writing 5 here resets the process's peak RSS to its present size. The temporary
    // stream closes at the end of the statement, so the reset is done before the baseline is read.
    std::ofstream("/proc/self/clear_refs") << "5";
    baselineMB = statusMB("VmRSS:");
}
// Means something only after resetPeakRSS(). A peak of 150 MB over a baseline of 110 MB is
// reported as 40.
double peakRSS()
{
    return statusMB("VmHWM:") - baselineMB;
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// One client's run: wall in seconds, rss in MB, peak in requests. It stays all zero when curl
// cannot be started.
struct Result {
    double wall = 0, rss = 0;
    int peak = 0;
};

// Queues the whole batch at once and leaves the pacing to the service, then sleeps until each
// request has reported back.
Result runService(bool big)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    ns::setReachabilityProvider(std::make_shared<ns::SettableReachabilityProvider>());
    auto& l = loopback();
    l.resetPeak();
    resetPeakRSS();
    auto service = VoruzaNetworkHTTPService::initWithUrl(ns::URL::URLWithString(l.server.url("/")), "bench", {});
    std::mutex mutex;
    std::condition_variable cv;
    int done = 0, failed = 0;
    const int count = big ? kBigCount : kSmallCount;
    // Captures locals by reference, which holds because the function does not return until done
    // reaches count. Failures count as done too, so a failed request cannot leave the wait
    // hanging. Notifying under the lock means the waiter cannot go on and destroy cv while it is
    // still being signalled.
    auto completion = [&](const VoruzaNetworkHTTPService::ResponsePtr& response) {
        std::lock_guard lock(mutex);
        if (!response || response->statusCode() != 200)
            ++failed;
        ++done;
        cv.notify_all();
    };
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        ns::URLRequest request(*ns::URL::URLWithString(l.server.url(big ? "/big" : "/small")));
        if (big)
            service->getResponseForDownloadRequest(request, scratch() + "/s" + std::to_string(i), 0, {}, completion);
        else
            service->getResponseForDataRequest(request, 0, {}, completion);
    }
    {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return done == count; });
    }
    // Braced initialisers run left to right, so the clock is read before the slower /proc lookup.
    // Shutting the service down falls outside the timing.
    Result r{seconds(std::chrono::steady_clock::now() - t0), peakRSS(), l.peak};
    if (failed)
        std::fprintf(stderr, "service: %d failed\n", failed);
    service.reset();
    return r;
}

Result runCurlTool(bool big)
{
    auto& l = loopback();
    l.resetPeak();
    const int count = big ? kBigCount : kSmallCount;
    std::string config = scratch() + "/curl.cfg";
    {
        // The inner scope closes the file, which puts every line on disk before curl reads it.
        // Each request is a url line followed by its own output line.
        std::ofstream out(config);
        for (int i = 0; i < count; ++i) {
            out << "url = \"" << l.server.url(big ? "/big" : "/small") << "\"\n";
            out << "output = \"" << (big ? scratch() + "/c" + std::to_string(i) : std::string("/dev/null")) << "\"\n";
        }
    }
    // Started before the spawn, so curl's figure includes its process start-up.
    auto t0 = std::chrono::steady_clock::now();
    // Spawned without a shell, so the child's peak RSS is curl's own and not a copy of this process.
    std::string file = "curl";
    // --compressed asks for every coding curl decodes, as the service's own Accept-Encoding does.
    std::vector<std::string> args = {"curl",           "--silent", "--fail", "--compressed", "--parallel",
                                     "--parallel-max", "5",        "-K",     config};
    std::vector<char*> argv;
    // argv borrows the strings' own buffers, so args must not change until the spawn has been
    // made.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    int status = -1;
    if (posix_spawnp(&child, "curl", nullptr, nullptr, argv.data(), environ) == 0) {
        // The kernel's own figure for a spawned child includes this process's memory from before the
        // exec, so curl's high-water mark is read from /proc while it runs.
        double hwm = 0;
        const std::string proc = "/proc/" + std::to_string(child) + "/status";
        // With WNOHANG, waitpid returns 0 while the child is still running, and collects it once
        // it has exited. The memory figure is the highest of the samples taken, and the 2 ms sleep
        // can add about that much to the wall time.
        while (waitpid(child, &status, WNOHANG) == 0) {
            std::ifstream in(proc);
            std::string line;
            while (std::getline(in, line))
                if (line.rfind("VmHWM:", 0) == 0)
                    hwm = std::max(hwm, std::stod(line.substr(6)) / 1024.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Result r{seconds(std::chrono::steady_clock::now() - t0), hwm, l.peak};
        if (status != 0)
            std::fprintf(stderr, "curl exited with %d\n", status);
        return r;
    }
    std::fprintf(stderr, "curl could not be started\n");
    return {};
}

// Claims every byte as consumed; a smaller number would make libcurl abort the transfer.
std::size_t discard(char*, std::size_t size, std::size_t count, void*)
{
    return size * count;
}
std::size_t toFile(char* data, std::size_t size, std::size_t count, void* file)
{
    // fwrite counts items, so the product is in bytes. A short write returns less than was
    // offered, and libcurl then fails that transfer.
    return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

// Drives up to five transfers from this one thread. Each one that finishes frees its handle and
// starts the next, until count have been started.
Result runMulti(bool big)
{
    auto& l = loopback();
    l.resetPeak();
    resetPeakRSS();
    const int count = big ? kBigCount : kSmallCount;
    const std::string url = l.server.url(big ? "/big" : "/small");
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, 5L);
    // Sized in full at the start, one slot per request. Small requests leave theirs null, so there
    // is nothing to close for them later.
    std::vector<FILE*> files(count, nullptr);
    int started = 0, finished = 0, running = 0;
    auto add = [&] {
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        if (big) {
            files[started] = std::fopen((scratch() + "/m" + std::to_string(started)).c_str(), "wb");
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, toFile);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, files[started]);
        } else {
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
        }
        // The request's index travels inside the pointer value itself, and is turned back into a
        // number on completion to find the file.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, reinterpret_cast<void*>(std::intptr_t(started)));
        curl_multi_add_handle(multi, easy);
        ++started;
        ++running;
    };
    auto t0 = std::chrono::steady_clock::now();
    while (started < count && running < 5)
        add();
    while (finished < count) {
        int still = 0;
        curl_multi_perform(multi, &still);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            // Copied out because the message is no longer valid once its handle has been removed
            // from the multi.
            CURL* easy = message->easy_handle;
            char* index = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &index);
            if (FILE* f = files[std::intptr_t(index)])
                std::fclose(f);
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            ++finished;
            --running;
            if (started < count)
                add();
        }
        // Waits for socket activity for up to 100 ms instead of spinning on perform.
        curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    Result r{seconds(std::chrono::steady_clock::now() - t0), peakRSS(), l.peak};
    curl_multi_cleanup(multi);
    return r;
}

// The benchmark's own time covers all three clients together, so the counters carry the
// comparison. A ratio below 1 means the service was faster: 2 s against 4 s gives 0.5.
void report(benchmark::State& state, bool big)
{
    Result service, tool, multi;
    for (auto _ : state) {
        service = runService(big);
        tool = runCurlTool(big);
        multi = runMulti(big);
    }
    state.counters["service_s"] = service.wall;
    state.counters["curl_s"] = tool.wall;
    state.counters["multi_s"] = multi.wall;
    state.counters["vs_curl"] = service.wall / tool.wall;
    state.counters["vs_multi"] = service.wall / multi.wall;
    state.counters["service_inflight"] = service.peak;
    state.counters["curl_inflight"] = tool.peak;
    state.counters["multi_inflight"] = multi.peak;
    state.counters["service_rss_MB"] = service.rss;
    state.counters["curl_rss_MB"] = tool.rss;
    state.counters["multi_rss_MB"] = multi.rss;
    std::filesystem::remove_all(scratch());
    // Put back at once, because scratch() creates the directory only on its first call and the
    // next benchmark writes to the same path.
    std::filesystem::create_directories(scratch());
}

void BM_SmallGETs(benchmark::State& state)
{
    report(state, false);
}
void BM_Downloads10MiB(benchmark::State& state)
{
    report(state, true);
}

// One iteration already sends the full batch through each client. Real time is used because much
// of the work happens on other threads and in the curl process.
BENCHMARK(BM_SmallGETs)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Downloads10MiB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
