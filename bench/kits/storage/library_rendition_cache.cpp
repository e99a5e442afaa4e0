// The rendition cache of a library of 1000 elements, each with a cached 128-pixel picture.
// A hit for (element, size) against two std::unordered_map lookups of the same keys: the target is at most
// three times those. Writing library.plist with 100 and 1000 entries against writing the same bytes with
// the same safe write: the target is at most one and a half times that.
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/testing/VoruzaLibraryDouble.h"
#include "platform/foundation/files/FileManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Fixture with the same rendition entries in three forms: in the library's cache, in plain hash
// maps, and as the archived bytes of library.plist.
struct Cache {
    // The count sets only how many elements have a cached picture; the library itself has 1000
    // elements in either case.
    explicit Cache(int entries)
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/rendition-bench-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        scope.manager().setRootFolder(root);
        library = VoruzaLibraryComposite::libraryWithName("Bench", nullptr);
        if (!library || library->renditionsPath().empty())
            std::abort();
        library->beginChanges();
        VoruzaLibraryComposite::RenditionMap cached;
        for (int i = 0; i < 1000; ++i) {
            auto element = library->addElement(VoruzaLibraryMutableElement::elementWithName(
                                                   "Swatch " + std::to_string(i), VoruzaDesignLibraryColorElementType),
                                               nullptr);
            if (!element)
                std::abort();
            ids.push_back(element->elementId());
            // Only the first elements get an entry. With 100 entries, ids[0] to ids[99] have a
            // path for size "128" and the other 900 ids are absent from the map.
            if (i < entries)
                cached[ids.back()]["128"] = ids.back() + "/128.png";
        }
        if (!library->endChangesWithError(nullptr))
            std::abort();
        for (const auto& [id, sizes] : cached)
            plain[id] = std::unordered_map<std::string, std::string>(sizes.begin(), sizes.end());
        // The bytes come from the library's own archiver, so the baseline write handles the same
        // kind of content as writeLibraryPlist.
        auto archived = VoruzaLibraryComposite::archiveLibraryPlist(cached);
        if (!archived)
            std::abort();
        bytes = *archived;
        plist = ns::path::appendingComponent(library->renditionsPath(), "library.plist");
        // The file is written first and then read back, so the library's cache is filled by its
        // own reader and not set from outside.
        if (!ns::FileManager::defaultManager()->writeData(bytes, plist, true, nullptr))
            std::abort();
        library->readLibraryPlist();
        // Guards against timing an empty or partly loaded cache, where lookups would be misses.
        if (library->renditions().size() != std::size_t(entries))
            std::abort();
    }
    ~Cache() { std::filesystem::remove_all(root); }

    std::string root;
    voruza::testing::LibraryManagerScope scope;
    std::shared_ptr<VoruzaLibraryComposite> library;
    std::vector<std::string> ids;
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> plain;
    ns::Data bytes;
    std::string plist;
};

// The first call builds both fixtures, whichever size is asked for. Any argument other than 100
// selects the one with 1000 entries.
Cache& cacheOf(int entries)
{
    static Cache hundred(100);
    static Cache thousand(1000);
    return entries == 100 ? hundred : thousand;
}

void BM_RenditionCacheHit(benchmark::State& state)
{
    auto& cache = cacheOf(1000);
    std::size_t next = 0;
    for (auto _ : state) {
        // Walks the ids in turn and wraps at the end. In the fixture with 1000 entries every id
        // has a picture, so each lookup is a hit.
        const auto& id = cache.ids[next++ % cache.ids.size()];
        benchmark::DoNotOptimize(cache.library->getRenditionPathFromCache(id, 128, false, nullptr));
    }
}

void BM_TwoUnorderedMapLookups(benchmark::State& state)
{
    auto& cache = cacheOf(1000);
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& id = cache.ids[next++ % cache.ids.size()];
        // The iterator is used without a check, which holds because the map contains every id of
        // this fixture. With the fixture of 100 entries it would fail at the 101st id.
        const auto sizes = cache.plain.find(id);
        // The size is turned into its text key inside the loop, so the cost of that conversion
        // counts in the baseline.
        benchmark::DoNotOptimize(sizes->second.find(std::to_string(128)));
    }
}

// The benchmark argument picks the fixture, so 100 and 1000 entries are timed as two separate
// series.
void BM_LibraryPlistWrite(benchmark::State& state)
{
    auto& cache = cacheOf(int(state.range(0)));
    for (auto _ : state)
        if (!cache.library->writeLibraryPlist())
            state.SkipWithError("library.plist was not written");
}

// Writes to the very path the library uses, with the archive prepared in the fixture, so building
// the archive is not part of this time.
void BM_SameBytesWrite(benchmark::State& state)
{
    auto& cache = cacheOf(int(state.range(0)));
    for (auto _ : state)
        if (!ns::FileManager::defaultManager()->writeData(cache.bytes, cache.plist, true, nullptr))
            state.SkipWithError("the bytes were not written");
}

} // namespace

BENCHMARK(BM_RenditionCacheHit)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_TwoUnorderedMapLookups)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LibraryPlistWrite)->Arg(100)->Arg(1000)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SameBytesWrite)->Arg(100)->Arg(1000)->Repetitions(9)->ReportAggregatesOnly(true);
