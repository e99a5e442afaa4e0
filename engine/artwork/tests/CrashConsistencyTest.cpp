// Every atomic writer, killed with SIGKILL at random moments while it overwrites a good file, leaves the
// complete old file or the complete new one; the next save of that path leaves no temporary of ours behind.
#include "ArtworkTestSupport.h"
#include "engine/artwork/Journal.h"
#include "engine/artwork/Serialization.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/base/jobs/Progress.h"
#include "engine/base/images/ImageDataProvider.h"
#include "engine/base/images/TiledImageDataProvider.h"
#include "platform/foundation/files/FileManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <sched.h>
#include <sstream>
#include <sys/prctl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "platform/foundation/testing/RemoveTree.h"

extern char** environ;

using namespace artwork;
using namespace artwork::test;

namespace {

// In one read: the files are megabytes, read three times a kill.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    std::string bytes(std::size_t(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(std::size_t(in.gcount()));
    return bytes;
}

// A cheap generator of its own: every writer child makes megabytes of it before its first save.
std::vector<unsigned char> pattern(std::size_t size, unsigned seed)
{
    std::vector<unsigned char> bytes(size);
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = static_cast<unsigned char>(state % 7 * 37); // compresses a little, not to nothing
    }
    return bytes;
}

// A page of the application's own kind holding the given number of strokes: its file is many buffers long, so a
// kill can land half-way through writing it.
std::unique_ptr<Artwork> pageOfStrokes(int strokes, const std::string& scratch)
{
    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:pelloc=\"urn:p\" version=\"1.1\" width=\"1000\" "
           "height=\"1000\" viewBox=\"0 0 1000 1000\">\n<g pelloc:type=\"layer\"/>\n<g pelloc:type=\"layer\">\n";
    for (int i = 0; i < strokes; ++i)
        svg << "<path style=\"fill:#" << std::hex << (0x100000 + i * 37) % 0xFFFFFF << std::dec << ";\" d=\"M"
            << i % 997 << ' ' << i / 997 << "L" << i % 991 + 3 << ' ' << i % 13 + 40 << "L" << i % 7 << " 9Z\"/>\n";
    svg << "</g>\n<g pelloc:type=\"layer\"/>\n</svg>\n";
    std::ofstream(scratch, std::ios::binary | std::ios::trunc) << svg.str();
    auto artwork = std::make_unique<Artwork>(ZintelConfiguration());
    ZintelArtworkFactory factory(*artwork, {}, {});
    if (!SVGSerialization(*artwork).load(scratch, factory, base::Progress::defaultProgress()))
        throw std::runtime_error("the page fixture did not load");
    std::filesystem::remove(scratch);
    return artwork;
}

std::unique_ptr<Artwork> pageWithHistory(int strokes)
{
    auto artwork = std::make_unique<Artwork>(threeLayers());
    for (int i = 0; i < strokes; ++i)
        drawStroke(*artwork);
    return artwork;
}

// Saves one version of a writer's file to a path. Everything a save needs is built when the saver is made, so a
// child that saves in a loop spends its time inside saves.
using Saver = std::function<void(const std::string& path)>;
// Makes the saver of version 0 or 1; scratch is a path it may use while it builds.
using Writer = std::function<Saver(int version, const std::string& scratch)>;

const std::map<std::string, Writer>& writers()
{
    static const std::map<std::string, Writer> table = {
        {"file-manager",
         [](int version, const std::string&) -> Saver {
             auto bytes =
                 std::make_shared<std::vector<unsigned char>>(pattern(version ? 3 << 20 : 2 << 20, unsigned(version)));
             return [bytes](const std::string& path) {
                 if (!ns::FileManager::defaultManager()->writeData(ns::Data(bytes->data(), bytes->size()), path, true))
                     throw std::runtime_error("write failed");
             };
         }},
        {"page",
         [](int version, const std::string& scratch) -> Saver {
             std::shared_ptr<Artwork> artwork = pageOfStrokes(version ? 3000 : 2000, scratch);
             return [artwork](const std::string& path) { SVGSerialization(*artwork).save(path, nullptr); };
         }},
        {"history",
         [](int version, const std::string&) -> Saver {
             std::shared_ptr<Artwork> artwork = pageWithHistory(version ? 3000 : 2000);
             return [artwork](const std::string& path) { drawingJournal(*artwork).saveHistoryToFile(path); };
         }},
        {"tiled-zip",
         [](int version, const std::string&) -> Saver {
             auto pixels =
                 std::make_shared<std::vector<unsigned char>>(pattern(512 * 512 * 4, 10u + unsigned(version)));
             auto tiled = base::TiledImageDataProviderAdapter::adapt(
                 base::ImageDataProvider::create(512, 512, 4, 4, 512 * 4, 8, false, pixels->data()), 64, 64);
             return [pixels, tiled](const std::string& path) { base::ImageDataProvider::save(path, tiled); };
         }},
        {"tiff",
         [](int version, const std::string&) -> Saver {
             auto pixels =
                 std::make_shared<std::vector<unsigned char>>(pattern(512 * 512 * 3, 20u + unsigned(version)));
             auto flat = base::ImageDataProvider::create(512, 512, 3, 3, 512 * 3, 8, false, pixels->data());
             return [pixels, flat](const std::string& path) { base::ImageDataProvider::save(path, flat); };
         }},
    };
    return table;
}

std::string extensionOf(const std::string& writer)
{
    return writer == "tiled-zip" ? ".zimg" : writer == "tiff" ? ".tiff" : writer == "page" ? ".svg" : ".dat";
}

// Names in the folder other than the given files: a temporary left behind.
std::vector<std::string> strays(const std::filesystem::path& folder, const std::vector<std::string>& keep)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(keep.begin(), keep.end(), name) == keep.end())
            found.push_back(name);
    }
    return found;
}

std::size_t firstDifference(const std::string& a, const std::string& b)
{
    return std::size_t(
        std::mismatch(a.begin(), a.begin() + std::ptrdiff_t(std::min(a.size(), b.size())), b.begin()).first -
        a.begin());
}

class CrashConsistency : public ::testing::TestWithParam<std::string> {};

} // namespace

// Run in a child process only: overwrites the target with the two versions in turn until it is killed.
TEST(CrashConsistencyChild, DISABLED_WriteUntilKilled)
{
    const char* writer = std::getenv("PELLOC_CRASH_WRITER");
    const char* target = std::getenv("PELLOC_CRASH_TARGET");
    ASSERT_TRUE(writer && target);
    // A parent that dies (a timeout, a failed check) takes its writer with it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const char* parent = std::getenv("PELLOC_CRASH_PARENT");
    if (parent && ::getppid() != pid_t(std::atol(parent)))
        return;
    const Writer& make = writers().at(writer);
    const std::string scratch = std::string(target) + ".fixture";
    const Saver savers[] = {make(0, scratch), make(1, scratch)};
    // The versions as this process writes them, for the parent to compare with: a document's ids count the
    // objects its process made, and the parent may have made others before.
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    const std::string ext = extensionOf(writer);
    savers[0]((folder / ("old" + ext)).string());
    savers[1]((folder / ("new" + ext)).string());
    const char* ready = std::getenv("PELLOC_CRASH_READY_FD");
    for (int version = 1;; version ^= 1) {
        savers[version](target);
        // After the first save the parent may kill at any moment: the rest of the run is saves back to back.
        if (ready) {
            const char byte = 1;
            (void)!::write(std::atoi(ready), &byte, 1);
            ready = nullptr;
        }
    }
}

TEST_P(CrashConsistency, AKilledSaveLeavesTheOldOrTheNewFileAndNoTemporaryAfterTheNextSave)
{
    const std::string name = GetParam();
    const Writer& make = writers().at(name);
    std::string pattern = (std::filesystem::temp_directory_path() / "pelloc-crash-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    const std::string ext = extensionOf(name);
    const std::string target = (folder / ("target" + ext)).string();
    const std::string versions[] = {(folder / ("old" + ext)).string(), (folder / ("new" + ext)).string()};
    const std::string scratch = (folder / "fixture").string();
    const Saver savers[] = {make(0, scratch), make(1, scratch)};
    savers[0](versions[0]);
    savers[1](versions[1]);
    std::string contents[] = {readAll(versions[0]), readAll(versions[1])};
    ASSERT_NE(contents[0], contents[1]);
    // Each version takes many writes, so a kill can tear it.
    ASSERT_GT(std::min(contents[0].size(), contents[1].size()), std::size_t(16 << 10)) << name;
    savers[0](target);
    const std::vector<std::string> ours = {"target" + ext, "old" + ext, "new" + ext};

    const std::string writerEnv = "PELLOC_CRASH_WRITER=" + name, targetEnv = "PELLOC_CRASH_TARGET=" + target,
                      parentEnv = "PELLOC_CRASH_PARENT=" + std::to_string(::getpid());
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back(const_cast<char*>(writerEnv.c_str()));
    env.push_back(const_cast<char*>(targetEnv.c_str()));
    env.push_back(const_cast<char*>(parentEnv.c_str()));
    env.push_back(nullptr);
    char filter[] = "--gtest_filter=CrashConsistencyChild.DISABLED_WriteUntilKilled";
    char disabled[] = "--gtest_also_run_disabled_tests";
    char self[] = "/proc/self/exe";
    char* argv[] = {self, filter, disabled, nullptr};

    std::mt19937 random(std::random_device{}());
    int sawOld = 0, sawNew = 0, midWrite = 0;
    constexpr int kKills = 50;
    for (int kill = 0; kill < kKills; ++kill) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const std::string readyEnv = "PELLOC_CRASH_READY_FD=" + std::to_string(ready[1]);
        env[env.size() - 1] = const_cast<char*>(readyEnv.c_str());
        env.push_back(nullptr);
        pid_t child = 0;
        ASSERT_EQ(::posix_spawn(&child, self, nullptr, nullptr, argv, env.data()), 0);
        env.pop_back();
        env.back() = nullptr;
        ::close(ready[1]);
        // Until the child's first save is done; then the kill lands among saves.
        char byte = 0;
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        ASSERT_TRUE(started) << "the writer ended before its first save";
        contents[0] = readAll(versions[0]);
        contents[1] = readAll(versions[1]);
        int status = 0;
        bool exited = false;
        // Until a save is under way (its temporary is there), however slow the machine; then a random number of
        // turns of the scheduler: every other kill lands within that save, the rest anywhere up to a few saves on.
        while (!exited && strays(folder, ours).empty()) {
            exited = ::waitpid(child, &status, WNOHANG) == child;
            ::sched_yield();
        }
        const int turns = int(random() % (kill % 2 ? 20000 : 2000));
        for (int t = 0; t < turns && !exited; ++t) {
            exited = ::waitpid(child, &status, WNOHANG) == child;
            ::sched_yield();
        }
        ASSERT_FALSE(exited) << "the writer stopped by itself: " << status;
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string now = readAll(target);
        ASSERT_TRUE(now == contents[0] || now == contents[1])
            << name << ": kill " << kill << " left " << now.size() << " bytes (" << contents[0].size() << " old, "
            << contents[1].size() << " new), first unlike the old at " << firstDifference(now, contents[0])
            << ", the new at " << firstDifference(now, contents[1]) << "; kept in " << folder;
        (now == contents[0] ? sawOld : sawNew)++;
        midWrite += !strays(folder, ours).empty();
    }
    // Some kills must have caught a save half-way, or the test proved nothing.
    EXPECT_GT(midWrite, 0) << name;
    // The next save sweeps what the killed writers left. It is this process's save, compared with this process's
    // own version: a page lists the media its process knows, and tests that ran before here may have added some
    // that a fresh writer does not know.
    savers[0](versions[0]);
    const std::string saved = readAll(versions[0]);
    savers[0](target);
    EXPECT_EQ(readAll(target), saved);
    EXPECT_EQ(strays(folder, ours), std::vector<std::string>{}) << name;
    std::printf("%s (%zu and %zu bytes): %d kills left the old file, %d the new one, %d a temporary beside it\n",
                name.c_str(), contents[0].size(), contents[1].size(), sawOld, sawNew, midWrite);
    (void)ns::testing::removeTree(folder);
}

INSTANTIATE_TEST_SUITE_P(EachAtomicWriter, CrashConsistency,
                         ::testing::Values("file-manager", "page", "history", "tiled-zip", "tiff"),
                         [](const auto& info) {
                             std::string n = info.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });
