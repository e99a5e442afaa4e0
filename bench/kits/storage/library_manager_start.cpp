// A root holding 100 libraries: starting the manager there (every library opened, its version and state
// read, the queues filled) and shutting it down, against opening the same 100 composites alone in the same
// run. The start adds the library records and library.plist reads on top; the target is at most 1.3 times.
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "platform/foundation/files/FileManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Fixture for both benchmarks: it fills a temporary root through the manager, then keeps the
// manager stopped and the list of library folders ready.
struct Root {
    Root()
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/library-start-bench-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        VoruzaLibraryManager::setSharedInstance(manager);
        if (!manager->startWithFolder(root, nullptr, nullptr))
            std::abort();
        // Each library gets five elements between beginChanges and endChangesWithError. A failed
        // end aborts, since timings over a partly filled root would mean nothing.
        for (int i = 0; i < 100; ++i) {
            auto library = manager->newLibraryWithName("Library " + std::to_string(i), nullptr);
            library->beginChanges();
            for (int e = 0; e < 5; ++e)
                library->addElement(VoruzaLibraryMutableElement::elementWithName("Swatch " + std::to_string(e),
                                                                                 VoruzaDesignLibraryColorElementType),
                                    nullptr);
            if (!library->endChangesWithError(nullptr))
                std::abort();
        }
        // The manager is stopped after the fill, so the first timed start begins from the same
        // state as the later ones.
        manager->shutdown();
        // The baseline opens these paths directly, without the manager. The iterator's order is
        // unspecified, which doesn't matter because every folder is opened in each round.
        for (const auto& entry : std::filesystem::directory_iterator(root + "/libraries"))
            folders.push_back(entry.path().string());
    }
    ~Root()
    {
        // Shut down before the folder goes, so the manager is not running on a root that is being
        // deleted.
        manager->shutdown();
        std::filesystem::remove_all(root);
    }

    std::string root;
    std::shared_ptr<VoruzaLibraryManager> manager = std::make_shared<VoruzaLibraryManager>();
    std::vector<std::string> folders;
};

Root& shared()
{
    // Built on first use and shared by all repetitions of both benchmarks, so the 100 libraries
    // are created once.
    static Root root;
    return root;
}

void BM_ManagerStart(benchmark::State& state)
{
    // Fetched before the loop, which keeps building the fixture out of the timing.
    auto& fixture = shared();
    for (auto _ : state) {
        if (!fixture.manager->startWithFolder(fixture.root, nullptr, nullptr))
            std::abort();
        benchmark::DoNotOptimize(fixture.manager->libraries());
        // The shutdown is part of the measured work and also leaves the manager ready for the next
        // round's start.
        fixture.manager->shutdown();
    }
}

void BM_OpenCompositesAlone(benchmark::State& state)
{
    auto& fixture = shared();
    for (auto _ : state)
        for (const auto& folder : fixture.folders)
            benchmark::DoNotOptimize(VoruzaDCXComposite::compositeFromPath(folder, nullptr, nullptr));
}

} // namespace

BENCHMARK(BM_ManagerStart)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenCompositesAlone)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
