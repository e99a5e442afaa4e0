// A library of 1000 elements on disk: allElementsWithFilter with a name-or-type filter (matchAny), against
// allElements of the same library in the same run. The filter builds the same records and adds two
// case-insensitive searches per element; the target is at most twice the plain listing.
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/testing/VoruzaLibraryDouble.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Library {
    Library()
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/library-bench-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        scope.manager().setRootFolder(root);
        library = VoruzaLibraryComposite::libraryWithName("Bench", nullptr);
        library->beginChanges();
        for (int i = 0; i < 1000; ++i) {
            const char* type = i % 3 == 0 ? VoruzaDesignLibraryBrushElementType : VoruzaDesignLibraryColorElementType;
            library->addElement(VoruzaLibraryMutableElement::elementWithName("Swatch " + std::to_string(i), type),
                                nullptr);
        }
        if (!library->endChangesWithError(nullptr))
            std::abort();
        filter.name = "swatch 99";
        filter.type = "brush";
        filter.matchAny = true;
    }
    ~Library() { std::filesystem::remove_all(root); }

    std::string root;
    voruza::testing::LibraryManagerScope scope;
    std::shared_ptr<VoruzaLibraryComposite> library;
    VoruzaLibraryElementFilter filter;
};

Library& shared()
{
    static Library library;
    return library;
}

void BM_AllElements(benchmark::State& state)
{
    auto& fixture = shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.library->allElements());
}

void BM_AllElementsWithFilter(benchmark::State& state)
{
    auto& fixture = shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.library->allElementsWithFilter(&fixture.filter));
}

} // namespace

BENCHMARK(BM_AllElements)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_AllElementsWithFilter)->Repetitions(9)->ReportAggregatesOnly(true);
