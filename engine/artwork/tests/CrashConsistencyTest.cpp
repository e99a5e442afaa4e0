// Every atomic writer, killed with SIGKILL at random moments while it overwrites a good file, leaves the
// complete old file or the complete new one; the next save of that path leaves no temporary of ours behind.
#include "ArtworkTestSupport.h"
#include "engine/artwork/Journal.h"
#include "engine/artwork/Serialization.h"
#include "engine/base/ImageDataProvider.h"
#include "engine/base/TiledImageDataProvider.h"
#include "platform/foundation/FileManager.h"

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
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace artwork;
using namespace artwork::test;

namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<unsigned char> pattern(std::size_t size, unsigned seed)
{
    std::vector<unsigned char> bytes(size);
    std::mt19937 random(seed);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(random() % 7 * 37); // compresses a little, not to nothing
    return bytes;
}

std::unique_ptr<Artwork> pageOfDots(int dots)
{
    auto artwork = std::make_unique<Artwork>(threeLayers());
    Layer& layer = drawingLayer(*artwork);
    for (int i = 0; i < dots; ++i)
        layer.addChild(*Dot::create(layer.collective(), 5 + i));
    return artwork;
}

std::unique_ptr<Artwork> pageWithHistory(int strokes)
{
    auto artwork = pageOfDots(0);
    for (int i = 0; i < strokes; ++i)
        drawStroke(*artwork);
    return artwork;
}

// Version 0 or 1 of each writer's file, written to path.
using Writer = std::function<void(int version, const std::string& path)>;

const std::map<std::string, Writer>& writers()
{
    static const std::map<std::string, Writer> table = {
        {"file-manager",
         [](int version, const std::string& path) {
             const auto bytes = pattern(version ? 3 << 20 : 2 << 20, unsigned(version));
             if (!ns::FileManager::defaultManager()->writeData(ns::Data(bytes.data(), bytes.size()), path, true))
                 throw std::runtime_error("write failed");
         }},
        {"page",
         [](int version, const std::string& path) {
             auto artwork = pageOfDots(version ? 6000 : 4000);
             SVGSerialization(*artwork).save(path, nullptr);
         }},
        {"history",
         [](int version, const std::string& path) {
             auto artwork = pageWithHistory(version ? 3000 : 2000);
             drawingJournal(*artwork).saveHistoryToFile(path);
         }},
        {"tiled-zip",
         [](int version, const std::string& path) {
             static const auto pixels = std::array{pattern(512 * 512 * 4, 10), pattern(512 * 512 * 4, 11)};
             auto flat = base::ImageDataProvider::create(512, 512, 4, 4, 512 * 4, 8, false,
                                                         pixels[std::size_t(version)].data());
             base::ImageDataProvider::save(path, base::TiledImageDataProviderAdapter::adapt(flat, 64, 64));
         }},
        {"tiff",
         [](int version, const std::string& path) {
             static const auto pixels = std::array{pattern(512 * 512 * 3, 20), pattern(512 * 512 * 3, 21)};
             auto flat = base::ImageDataProvider::create(512, 512, 3, 3, 512 * 3, 8, false,
                                                         pixels[std::size_t(version)].data());
             base::ImageDataProvider::save(path, flat);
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

class CrashConsistency : public ::testing::TestWithParam<std::string> {};

} // namespace

// Run in a child process only: overwrites the target with the two versions in turn until it is killed.
TEST(CrashConsistencyChild, DISABLED_WriteUntilKilled)
{
    const char* writer = std::getenv("PELLOC_CRASH_WRITER");
    const char* target = std::getenv("PELLOC_CRASH_TARGET");
    ASSERT_TRUE(writer && target);
    const Writer& write = writers().at(writer);
    const char* ready = std::getenv("PELLOC_CRASH_READY_FD");
    for (int version = 1;; version ^= 1) {
        write(version, target);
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
    const Writer& write = writers().at(name);
    std::string pattern = (std::filesystem::temp_directory_path() / "pelloc-crash-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    const std::string ext = extensionOf(name);
    const std::string target = (folder / ("target" + ext)).string();
    const std::string versions[] = {(folder / ("old" + ext)).string(), (folder / ("new" + ext)).string()};
    write(0, versions[0]);
    write(1, versions[1]);
    const std::string contents[] = {readAll(versions[0]), readAll(versions[1])};
    ASSERT_NE(contents[0], contents[1]);
    write(0, target);

    const std::string writerEnv = "PELLOC_CRASH_WRITER=" + name, targetEnv = "PELLOC_CRASH_TARGET=" + target;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back(const_cast<char*>(writerEnv.c_str()));
    env.push_back(const_cast<char*>(targetEnv.c_str()));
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
        // A random number of turns of the scheduler: the kill lands anywhere from start-up to many saves in.
        const int turns = int(random() % 20000);
        int status = 0;
        bool exited = false;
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
            << name << ": kill " << kill << " left " << now.size() << " bytes";
        (now == contents[0] ? sawOld : sawNew)++;
        midWrite += !strays(folder, {"target" + ext, "old" + ext, "new" + ext}).empty();
    }
    // Some kills must have caught a save half-way, or the test proved nothing.
    EXPECT_GT(midWrite, 0) << name;
    // The next save sweeps what the killed writers left.
    write(0, target);
    EXPECT_EQ(readAll(target), contents[0]);
    EXPECT_EQ(strays(folder, {"target" + ext, "old" + ext, "new" + ext}), std::vector<std::string>{}) << name;
    std::printf("%s: %d kills left the old file, %d the new one, %d a temporary beside it\n", name.c_str(), sawOld,
                sawNew, midWrite);
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(EachAtomicWriter, CrashConsistency,
                         ::testing::Values("file-manager", "page", "history", "tiled-zip", "tiff"),
                         [](const auto& info) {
                             std::string n = info.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });
