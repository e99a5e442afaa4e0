// The copy-on-write clean-up over a composite folder of 10,000 component files and 4 branch manifests
// that name half of them, against the floor of any such pass: listing the folder and stat-ing every
// entry. "ratio" is the clean-up's time over the floor's, in the same run; nothing is removed (every
// unnamed file is younger than the manifests), so each iteration does the same work.
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "platform/foundation/files/FileManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <dirent.h>
#include <sys/stat.h>

namespace {

using Clock = std::chrono::steady_clock;

// Counts in fractional seconds, so intervals under a second survive: 1.5 ms comes back as 0.0015.
double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

constexpr int kFiles = 10000;
constexpr int kManifests = 4;
// 10,000 / 2 / 4 = 1,250. The divisions are integral, so kFiles has to stay a multiple of 8, or
// some files of the lower half would be named by no manifest.
constexpr int kNamedPerManifest = kFiles / 2 / kManifests;

std::string makeFolder()
{
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable string; afterwards
    // it holds the real folder path.
    std::string pattern = std::filesystem::temp_directory_path().string() + "/cleanup-bench-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        std::abort();
    std::string folder = pattern;
    std::filesystem::create_directories(folder + "/components");
    const char* names[kManifests] = {"manifest", "manifest.base", "pull.manifest", "push.manifest"};
    for (int m = 0; m < kManifests; ++m) {
        auto manifest = VoruzaDCXManifest::manifestWithName(std::string("Bench"), std::string("application/x-bench"));
        manifest->setCompositeId("BENCH");
        auto components = ns::Array::create();
        auto map = ns::Dictionary::create();
        for (int c = 0; c < kNamedPerManifest; ++c) {
            // Numbering runs on from one manifest to the next, so no component is named twice:
            // manifest 1 starts at C1250 and manifest 3 ends at C4999.
            std::string id = "C" + std::to_string(m * kNamedPerManifest + c);
            components->addObject(ns::Dictionary::create(
                {{"id", id}, {"path", id + ".png"}, {"type", "image/png"}, {"state", "unmodified"}}));
            // The value comes first and the key second: this maps the id "C7" to the file name
            // "C7.png".
            map->setObject(id + ".png", id);
        }
        manifest->rootNode()->dict()->setObject(components, "components");
        manifest->dictionary()->setObject(ns::Dictionary::create({{"copyOnWrite#storageIds", map}}), "local");
        auto reread = VoruzaDCXManifest::createWithData(manifest->localData());
        if (!reread || !reread->writeToFile(folder + "/" + names[m], false))
            std::abort();
        // Backdates the manifest to 2001, while the component files below get the current time.
        // This has to follow writeToFile, since writing would renew the date.
        if (!ns::FileManager::defaultManager()->setModificationDate(folder + "/" + names[m],
                                                                    ns::Date::dateWithTimeIntervalSince1970(1.0e9)))
            std::abort();
    }
    for (int f = 0; f < kFiles; ++f) {
        // The first 5,000 names match the manifests' storage ids (C0.png to C4999.png); U5000.png
        // to U9999.png appear in none of them.
        std::string name = f < kFiles / 2 ? "C" + std::to_string(f) + ".png" : "U" + std::to_string(f) + ".png";
        if (!ns::FileManager::defaultManager()->writeData(ns::Data::fromString("x"), folder + "/components/" + name,
                                                          false))
            std::abort();
    }
    return folder;
}

std::size_t listAndStat(const std::string& folder)
{
    std::size_t bytes = 0;
    DIR* dir = ::opendir(folder.c_str());
    while (dirent* entry = ::readdir(dir)) {
        struct stat st;
        std::string path = folder + "/" + entry->d_name;
        // The dot test drops "." and "..", and lstat describes a symbolic link itself and not its
        // target. With one-byte files the sum comes to 10,000.
        if (entry->d_name[0] != '.' && ::lstat(path.c_str(), &st) == 0)
            bytes += std::size_t(st.st_size);
    }
    ::closedir(dir);
    return bytes;
}

void removeUnusedLocalFiles(benchmark::State& state)
{
    std::string folder = makeFolder();
    auto composite = VoruzaDCXComposite::createWithPath(folder, nullptr, nullptr);
    double ours = 0, peer = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(listAndStat(folder + "/components"));
        auto t1 = Clock::now();
        auto freed = composite->removeUnusedLocalFilesWithError(nullptr);
        auto t2 = Clock::now();
        // An empty result means failure and a non-zero one means files went away, which would
        // leave later iterations with less work than the first.
        if (!freed || *freed != 0)
            state.SkipWithError("the clean-up removed something or failed");
        peer += seconds(t1 - t0);
        ours += seconds(t2 - t1);
        state.SetIterationTime(seconds(t2 - t1));
    }
    state.counters["files"] = kFiles;
    state.counters["list_stat_ms"] = 1e3 * peer / double(state.iterations());
    // A ratio of the summed times, so one slow iteration counts by its length and not as a ratio
    // of its own.
    state.counters["ratio"] = ours / peer;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(removeUnusedLocalFiles)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
