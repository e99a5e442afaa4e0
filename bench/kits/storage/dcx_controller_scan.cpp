// The scans of the two sync controllers (the sync-group controller's scanLocalCompositesInPath and the
// composite controller's) over 500 composites on disk, each against its floor in the same loop: listing the
// folder and opening every composite with compositeFromPath alone. Each scan runs on a new controller; the
// "ratio" counters are the scans' medians over the floor's (target <= 1.2).

#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXController.h"
#include "model/storage/dcx/sync/VoruzaDCXSyncController.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/FileRoots.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kComposites = 500;

// Sorts its own copy, so the caller's samples keep their order. With 15 samples it returns index
// 7, the middle one; with an even count it returns the upper of the two middle values, and with
// none it returns 0.
double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

void write(const std::string& path, const std::string& text)
{
    // An output stream does not create missing folders, so the parents are made first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        std::abort();
}

// Bound, pushed composites of one component each, as a client's folder holds them after a sync.
void makeComposites(const std::string& folder)
{
    for (int i = 0; i < kComposites; ++i) {
        // The names follow the index: for i = 7 the folder is C-7, the component is K7 and its
        // stored file is K71.
        const std::string id = "C-" + std::to_string(i);
        const std::string component = "K" + std::to_string(i);
        // The storageIds entry maps the component's id to the name of its file on disk, for
        // example K7 to K71. That name must agree with the file written below, as must the stated
        // length of 64.
        write(folder + "/" + id + "/manifest",
              R"({"manifest-format-version":5,"id":")" + id +
                  R"(","name":"Doc","type":"application/vnd.test+dcx","state":"unmodified","components":[{"id":")" +
                  component + R"(","path":"k.bin","type":"image/png","state":"unmodified","etag":"e1","length":64}],)" +
                  R"("local":{"copyOnWrite#storageIds":{")" + component + R"(":")" + component +
                  R"(1"},"manifestEtag":"m1","compositeHref":"assets/g/)" + id + R"(/"}})");
        // The trailing 1 completes the storage id given in the manifest, and the 64 bytes match
        // its "length".
        write(folder + "/" + id + "/components/" + component + "1", std::string(64, 'x'));
    }
}

// Has no composite to offer and ignores the notifications, so a timed scan carries next to no
// delegate cost.
class NoSyncDelegate : public VoruzaDCXSyncControllerDelegate {
public:
    CompositePtr compositeForCompositeID(const std::string&) override { return nullptr; }
    CompositePtr newCompositeWithID(const std::string&, const std::optional<std::string>&) override { return nullptr; }
    void controllerHasStartedPush(VoruzaDCXSyncController&, const CompositePtr&, const RequestPtr&) override {}
    void controllerHasFinishedPush(VoruzaDCXSyncController&, const CompositePtr&, bool, const ns::ErrorPtr&) override {}
    void controllerHasStartedPull(VoruzaDCXSyncController&, const CompositePtr&, const ns::DictionaryPtr&,
                                  const RequestPtr&) override
    {
    }
    void controllerHasFinishedPull(VoruzaDCXSyncController&, const CompositePtr&, const BranchPtr&,
                                   const ns::DictionaryPtr&, const ns::ErrorPtr&) override
    {
    }
    void compositeWasDeletedWithID(const std::string&) override {}
};

// Takes the controller's requests for steps and does nothing with them, so no push, pull or delete
// is carried out from here and the timing keeps to the scan itself.
class NoStepsDelegate : public VoruzaDCXControllerDelegate {
public:
    void controllerRequestsPushOfCompositeWithID(VoruzaDCXController&, const std::string&) override {}
    void controllerRequestsPullOfCompositeWithIDWithHref(VoruzaDCXController&, const std::string&,
                                                         const std::optional<std::string>&) override
    {
    }
    void controllerRequestsAcceptOfCompositeWithID(VoruzaDCXController&, const std::string&) override {}
    void controllerRequestsResolveOfCompositeWithID(VoruzaDCXController&, const std::string&) override {}
    void controllerRequestsDeleteOfCompositeWithID(VoruzaDCXController&, const std::string&) override {}
    void controllerRequestsClientHandleError(VoruzaDCXController&, const ns::ErrorPtr&, const std::string&,
                                             VoruzaDCXControllerSyncPhase, bool) override
    {
    }
    void controllerHasPausedSyncForAllCompositesDueToError(VoruzaDCXController&, const ns::ErrorPtr&) override {}
    std::uint64_t controllerRequestsBytesConsumedByCompositeWithID(VoruzaDCXController&, const std::string&) override
    {
        return 0;
    }
};

// Runs the work once on the calling thread and times it with a clock that does not jump. Work
// handed to another thread counts only if the callable waits for it.
double microsecondsOf(const std::function<void()>& work)
{
    auto started = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count();
}

void BM_ControllerScans(benchmark::State& state)
{
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/pelloc-controller-scan-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    // The roots and the composites get sibling folders, so nothing written under the roots shows
    // up in the listing that is scanned.
    ns::testing::FileRoots::use(dir + "/roots");
    const std::string folder = dir + "/composites";
    makeComposites(folder);
    auto syncDelegate = std::make_shared<NoSyncDelegate>();
    auto stepsDelegate = std::make_shared<NoStepsDelegate>();
    auto fileManager = ns::FileManager::defaultManager();

    std::vector<double> syncScans, controllerScans, floors;
    for (auto _ : state) {
        // Both controllers are made anew in each iteration and before the timers start, so a scan
        // cannot gain from what an earlier one left in its controller, and construction stays out
        // of the samples.
        auto sync = VoruzaDCXSyncController::controllerForSyncGroup("g", nullptr, syncDelegate, nullptr);
        auto controller = VoruzaDCXController::controllerForSyncGroup("g", nullptr, stepsDelegate, nullptr);
        ns::ErrorPtr error;
        // The two scans and the floor take turns within one iteration, so a slow spell of the
        // machine tends to touch all three instead of skewing one side of the ratio.
        syncScans.push_back(microsecondsOf([&] {
            if (!sync->scanLocalCompositesInPath(folder, 0, &error))
                std::abort();
        }));
        controllerScans.push_back(microsecondsOf([&] {
            if (!controller->scanLocalCompositesInPath(folder, &error))
                std::abort();
        }));
        // The vector lives inside the timed callable, so releasing the 500 composites is part of
        // the floor along with listing and opening them.
        floors.push_back(microsecondsOf([&] {
            std::vector<std::shared_ptr<VoruzaDCXComposite>> opened;
            const auto entries = fileManager->contentsOfDirectoryAtPath(folder);
            for (const auto& entry : entries.value()) {
                // fileExistsAtPath fills this in; entries that are not folders are passed over and
                // would leave the count below 500.
                bool isDirectory = false;
                const std::string path = folder + "/" + entry;
                if (fileManager->fileExistsAtPath(path, &isDirectory) && isDirectory)
                    opened.push_back(VoruzaDCXComposite::compositeFromPath(path, nullptr, &error));
            }
            // A short listing or a null last composite ends the process, so a partial pass does
            // not enter the medians as a fast floor.
            if (opened.size() != kComposites || !opened.back())
                std::abort();
            // Marks the result as used, so the optimiser cannot treat the opening as dead work.
            benchmark::DoNotOptimize(opened);
        }));
    }
    state.counters["sync_scan_median_us"] = median(syncScans);
    state.counters["controller_scan_median_us"] = median(controllerScans);
    state.counters["open_median_us"] = median(floors);
    // For example, a scan median of 12,000 us over a floor of 10,000 us gives 1.2, the most the
    // target allows.
    state.counters["sync_ratio"] = median(syncScans) / median(floors);
    state.counters["controller_ratio"] = median(controllerScans) / median(floors);
    // The roots lie inside the folder removed next, so they are let go first.
    ns::testing::FileRoots::use("");
    std::filesystem::remove_all(dir);
}

} // namespace

// The fixed count gives 15 samples to each median. The time the library reports covers both scans,
// the floor and the controllers' construction together, so the counters are the figures to read.
BENCHMARK(BM_ControllerScans)->Iterations(15)->Unit(benchmark::kMillisecond);
