// The real program's launch, headless, on a store of 50 projects, from its start to the interactive window
// (its "Launch finished" line) and on to its GPU targets started (after the launch's next frame), beside the least
// GL ES program that starts the same GL (EGL, the programs the engine's GPU targets link when they start, one draw:
// bench/platform/launch_gl_peer.cpp), beside that peer compiling
// only the programs linked before the line, and beside one read of every file of the same
// store: the disk's ceiling for a launch that must at least look at what it has. All are measured in the
// same run on warm shader and page caches.
// With a display (run it under Xvfb), the same launch in the real window, to the host's first frame on screen
// (its "desktop host: first frame presented" line), beside the peer showing its one frame in a window of the
// host window's size.
#include "app/model/Model.h"
#include "kit/Paths.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/foundation/files/Bundle.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kProjects = 50;

// A home of its own with a store of 50 one-page projects, made once through the model as the program makes it.
// The display the bench was started with; the headless launches run without it.
const std::string& windowDisplay()
{
    static const std::string display = [] {
        const char* given = std::getenv("DISPLAY");
        return std::string(given ? given : "");
    }();
    return display;
}

const fs::path& home()
{
    static const fs::path made = [] {
        windowDisplay();
        fs::path dir = fs::temp_directory_path() / ("pelloc-bench-launch-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "tmp");
        ::setenv("HOME", dir.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("PELLOC_LOG_LEVEL", "debug", 1);
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        TWKInstallAssetKit();
        ns::ErrorPtr error;
        auto model = Model::createWithStoragePath(twk::NSPrivateDocumentsDirectory() + "/ModelStorage", 1, "",
                                                  std::nullopt, nullptr, &error);
        if (!model || model->setupAssetContextForUserId(std::nullopt, nullptr)) {
            std::fprintf(stderr, "no store\n");
            std::exit(1);
        }
        model->assignAssetContext();
        auto context = TWKAssetContextBehind(model->assetContext());
        for (int i = 0; i < kProjects; ++i) {
            auto project = TWKProjectAsset::createProjectWithName("Project " + std::to_string(i),
                                                                  context->rootCollection(), &error);
            if (!project || !project->addDocument() || project->saveAndSyncNow(false)) {
                std::fprintf(stderr, "project %d not made\n", i);
                std::exit(1);
            }
        }
        model->assetContext()->shutdown();
        return dir;
    }();
    return made;
}

// The resident memory of a running process in MiB, from its status file; 0 when it cannot be read.
double residentMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024;
    return 0;
}

// What a process holds once it has settled after its line (the work it leaves for after its first screen done):
// sampled every 100 ms, reading its output meanwhile so it never blocks on the pipe, until a second passes without
// it growing by more than 1 %, or 20 s.
double settledResidentMiB(pid_t pid, int output)
{
    std::vector<double> samples{residentMiB(pid)};
    char buffer[4096];
    for (int turn = 0; turn < 200; ++turn) {
        pollfd watched{output, POLLIN, 0};
        if (::poll(&watched, 1, 100) > 0 && ::read(output, buffer, sizeof buffer) <= 0)
            break;
        samples.push_back(residentMiB(pid));
        if (samples.size() > 10 && samples.back() <= samples[samples.size() - 11] * 1.01)
            break;
    }
    return samples.back();
}

// Starts a program with the bench's home and answers how long it took to say each of `lines` on its error output
// (in any order); then stops it. `preload` is put in front of the program's libraries when not empty; `display`
// is its DISPLAY when not empty. `resident`, when given, is what the program holds once settled after them.
std::vector<double> secondsUntilEach(std::vector<std::string> arguments, const std::vector<std::string>& lines,
                                     const std::string& preload = {}, const std::string& display = {},
                                     double* resident = nullptr)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable)
        variables.emplace_back(*variable);
    if (!preload.empty())
        variables.push_back("LD_PRELOAD=" + preload);
    if (!display.empty())
        variables.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const auto start = Clock::now();
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        std::abort();
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string said;
    char buffer[4096];
    std::vector<double> seconds(lines.size(), -1);
    auto waiting = [&] { return std::count(seconds.begin(), seconds.end(), -1.0) > 0; };
    for (ssize_t n; waiting() && (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<std::size_t>(n));
        const double now = std::chrono::duration<double>(Clock::now() - start).count();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (seconds[i] < 0 && said.find(lines[i]) != std::string::npos)
                seconds[i] = now;
    }
    if (resident)
        *resident = settledResidentMiB(pid, pipeFds[0]);
    ::kill(pid, SIGTERM);
    // Drained so the program never blocks on a full pipe while it quits.
    while (::read(pipeFds[0], buffer, sizeof buffer) > 0) {
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (seconds[i] < 0) {
            std::fprintf(stderr, "%s did not say %s:\n%s\n", argv[0], lines[i].c_str(), said.c_str());
            std::abort();
        }
    return seconds;
}

double secondsUntil(std::vector<std::string> arguments, const std::string& line, const std::string& preload = {},
                    double* resident = nullptr)
{
    return secondsUntilEach(std::move(arguments), {line}, preload, {}, resident).front();
}

// The program measured, and the build it is compared with when PELLOC_BENCH_BEFORE names one (a copy of an earlier
// build's program in this build's program folder, so that it finds the same resources): each round then launches
// both, side by side.
std::string program()
{
    return PELLOC_PROGRAM;
}

std::string before()
{
    const char* named = std::getenv("PELLOC_BENCH_BEFORE");
    return named ? named : "";
}

double launchSeconds(const std::string& preload = {}, double* resident = nullptr, const std::string& which = program(),
                     double* gpuStarted = nullptr)
{
    const auto seconds = secondsUntilEach(
        {which}, {"[debug] Launch finished\n", "[debug] The drawing media's GPU targets are started\n"}, preload, {},
        resident);
    if (gpuStarted)
        *gpuStarted = seconds[1];
    return seconds[0];
}

// The programs a launch links up to its line, and those the engine's GPU targets link when they start (after the
// launch's next frame), recorded once each through the GL recorder; a peer compiles the same.
fs::path recordPrograms(const std::string& name, const std::vector<std::string>& lines)
{
    fs::path file = home() / name;
    fs::remove(file);
    ::setenv("PELLOC_BENCH_PROGRAMS", file.c_str(), 1);
    secondsUntilEach({program()}, lines, PELLOC_GL_RECORDER); // also fills the shader and page caches
    ::unsetenv("PELLOC_BENCH_PROGRAMS");
    return file;
}

const fs::path& programsFile()
{
    static const fs::path recorded = recordPrograms(
        "started-programs", {"[debug] Launch finished\n", "[debug] The drawing media's GPU targets are started\n"});
    return recorded;
}

const fs::path& launchProgramsFile()
{
    static const fs::path recorded = recordPrograms("launch-programs", {"[debug] Launch finished\n"});
    return recorded;
}

std::size_t programCount(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);)
        count += line.rfind("V ", 0) == 0;
    return count;
}

// The peer draws into a framebuffer of the headless screen's pixels: 1024 x 768 points at scale 2.
double peerSeconds(double* resident = nullptr, const fs::path& programs = programsFile())
{
    return secondsUntil({PELLOC_GL_PEER, programs.string(), "2048", "1536"}, "Drawn ", {}, resident);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Every file of the program's data folder read once.
double readStoreSeconds(std::size_t* bytes)
{
    const auto start = Clock::now();
    std::size_t total = 0;
    std::vector<char> buffer(1 << 16);
    for (const auto& entry : fs::recursive_directory_iterator(home() / "data")) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
            total += static_cast<std::size_t>(in.gcount());
    }
    if (bytes)
        *bytes = total;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Launch and peer alternate, so both meet the same load; the ratios are of medians. Each one's resident memory is
// taken once it has settled after its line: the program's with the organizer of 50 projects laid out (under the
// tour while signed out), the peer's after its draw.
void BM_LaunchOnFiftyProjects(benchmark::State& state)
{
    home();
    programsFile();
    launchProgramsFile();
    peerSeconds();
    std::vector<double> launches, peers, launchPeers, reads, residents, peerResidents, befores, beforeResidents,
        gpuStarts, beforeGpuStarts;
    for (auto _ : state) {
        double resident = 0, peerResident = 0, gpuStarted = 0;
        const double seconds = launchSeconds({}, &resident, program(), &gpuStarted);
        gpuStarts.push_back(gpuStarted);
        state.SetIterationTime(seconds);
        launches.push_back(seconds);
        peers.push_back(peerSeconds(&peerResident));
        launchPeers.push_back(peerSeconds(nullptr, launchProgramsFile()));
        reads.push_back(readStoreSeconds(nullptr));
        residents.push_back(resident);
        peerResidents.push_back(peerResident);
        if (!before().empty()) {
            double beforeResident = 0, beforeGpuStarted = 0;
            befores.push_back(launchSeconds({}, &beforeResident, before(), &beforeGpuStarted));
            beforeResidents.push_back(beforeResident);
            beforeGpuStarts.push_back(beforeGpuStarted);
        }
    }
    if (!befores.empty()) {
        state.counters["before_launch_ms"] = median(befores) * 1e3;
        state.counters["before_ratio_to_gl_peer"] = median(befores) / median(peers);
        state.counters["before_rss_mib"] = median(beforeResidents);
        state.counters["before_rss_ratio_to_gl_peer"] =
            median(peerResidents) > 0 ? median(beforeResidents) / median(peerResidents) : 0;
        state.counters["before_gpu_started_ratio_to_gl_peer"] = median(beforeGpuStarts) / median(peers);
    }
    // To the engine's GPU targets started (after the launch's next frame), against the peer that starts the same.
    state.counters["gpu_started_ms"] = median(gpuStarts) * 1e3;
    state.counters["gpu_started_ratio_to_gl_peer"] = median(gpuStarts) / median(peers);
    state.counters["launch_ms"] = median(launches) * 1e3;
    state.counters["gl_peer_ms"] = median(peers) * 1e3;
    state.counters["ratio_to_gl_peer"] = median(launches) / median(peers);
    state.counters["gl_peer_programs"] = static_cast<double>(programCount(programsFile()));
    state.counters["launch_programs"] = static_cast<double>(programCount(launchProgramsFile()));
    state.counters["launch_programs_peer_ms"] = median(launchPeers) * 1e3;
    state.counters["ratio_to_launch_programs_peer"] = median(launches) / median(launchPeers);
    state.counters["ratio_to_store_read"] = median(launches) / median(reads);
    state.counters["rss_mib"] = median(residents);
    state.counters["gl_peer_rss_mib"] = median(peerResidents);
    state.counters["rss_ratio_to_gl_peer"] = median(peerResidents) > 0 ? median(residents) / median(peerResidents) : 0;
}
BENCHMARK(BM_LaunchOnFiftyProjects)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// The same launch in the real window, to its first frame on screen and to its end, beside the peer's frame in a
// window of the host window's size (1024 x 768 at the display's scale of 1).
void BM_FirstFrameInWindow(benchmark::State& state)
{
    if (windowDisplay().empty()) {
        state.SkipWithError("no DISPLAY: run the bench under Xvfb");
        return;
    }
    home();
    const std::vector<std::string> lines = {"[debug] desktop host: first frame presented\n",
                                            "[debug] Launch finished\n"};
    auto peer = [] {
        return secondsUntilEach({PELLOC_GL_PEER, programsFile().string(), "1024", "768", "window"}, {"Drawn "}, {},
                                windowDisplay())
            .front();
    };
    secondsUntilEach({program()}, lines, {}, windowDisplay());
    peer();
    std::vector<double> frames, ends, peers, beforeFrames;
    for (auto _ : state) {
        const auto seconds = secondsUntilEach({program()}, lines, {}, windowDisplay());
        state.SetIterationTime(seconds[0]);
        frames.push_back(seconds[0]);
        ends.push_back(seconds[1]);
        peers.push_back(peer());
        if (!before().empty())
            beforeFrames.push_back(secondsUntilEach({before()}, lines, {}, windowDisplay())[0]);
    }
    if (!beforeFrames.empty()) {
        state.counters["before_first_frame_ms"] = median(beforeFrames) * 1e3;
        state.counters["before_ratio_to_gl_peer"] = median(beforeFrames) / median(peers);
    }
    state.counters["first_frame_ms"] = median(frames) * 1e3;
    state.counters["launch_ms"] = median(ends) * 1e3;
    state.counters["gl_peer_window_ms"] = median(peers) * 1e3;
    state.counters["ratio_to_gl_peer"] = median(frames) / median(peers);
}
BENCHMARK(BM_FirstFrameInWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

void BM_ReadStoreCeiling(benchmark::State& state)
{
    home();
    std::size_t bytes = 0;
    for (auto _ : state)
        state.SetIterationTime(readStoreSeconds(&bytes));
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ReadStoreCeiling)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
