/*
 * Hammers one ResolverCache from four reader threads and one writer thread, and counts each value
 * a reader finds that no writer ever stored. The texts and names of a brush are derived from its
 * GUID, so a reader can work out what it should see without sharing anything with the writer but
 * the cache and a done flag. The main thread fills and refreshes the cache before the threads
 * start, and looks at the counters only after joining them all.
 */
#include "brushdata/ResolverCache.h"
#include "brushdata/RibbonBrush.h"
#include "brushdata/SampledBrush.h"
#include "brushdata/Texture.h"
#include "brushdata/VectorBrush.h"

#include "platform/foundation/archives/JSON.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace brushdata {
namespace {

const char* const kClasses[] = {"sampledBrush", "advancedSampledBrush", "ribbonBrush", "vectorBrush"};

// Builds a preset whose strings carry its GUID: for P3 the name is Name-P3 and the sampled data
// T-P3. A value taken from another brush therefore shows up as a mismatch.
std::string presetText(const std::string& guid, const char* brushClass)
{
    return std::string(R"({"class": "brushPreset", "brush": {"class": ")") + brushClass +
           R"(", "name": {"type": "char", "value": "Name-)" + guid +
           R"("}, "flow": {"type": "unit", "unit": "percent", "value": 42},
               "sampledData": {"type": "char", "value": "T-)" +
           guid + R"("}}, "memberOf": {"type": "char", "value": ""},
               "creationDate": {"type": "char", "value": "2015-06-30T14:05:09Z"},
               "GUID": {"type": "char", "value": ")" +
           guid + R"("}})";
}

// Run under ThreadSanitizer (-DPELLOC_TSAN=ON) this is the check that the one recursive lock covers
// every accessor, and that Class() publishes its text safely to readers that skip the lock.
TEST(ConcurrencyTest, ReadersSeeWholeValuesWhileAWriterMergesRefreshesAndErases)
{
    ResolverCache cache;
    std::vector<std::string> guids;
    for (int i = 0; i < 16; ++i) {
        guids.push_back("P" + std::to_string(i));
        // Sixteen brushes over four classes give four of each class.
        cache.mergeActionDataJSON(presetText(guids.back(), kClasses[i % 4]), true);
        cache.mergeSampleDataJSON(R"({"GUID": "T-)" + guids.back() + R"(", "ColorMode": "gray"})", true);
    }
    cache.refresh();

    const std::set<std::string> classes(std::begin(kClasses), std::end(kClasses));
    std::atomic<bool> done{false};
    std::atomic<int> failures{0}, reads{0};

    auto reader = [&](int seed) {
        // The seeds are 0, 3, 6 and 9, so the readers start on different brushes. Seed 9 goes on
        // until next reaches at least 25, which is one full round of the sixteen GUIDs even if the
        // writer is already done.
        std::size_t next = static_cast<std::size_t>(seed);
        // Each reader finishes its pass after the writer has stopped, so every interleaving ends.
        while (!done.load() || next < static_cast<std::size_t>(seed) + guids.size()) {
            // The index advances before the null check below, so a missing brush cannot stall the
            // loop.
            const std::string& guid = guids[next++ % guids.size()];
            std::shared_ptr<Brush> brush = cache.GetBrushByGUID(guid);
            if (!brush)
                continue;
            const std::string cls = brush->Class();
            const std::string name = brush->name();
            if (!classes.count(cls) || (name != "Name-" + guid && !name.empty()))
                failures++;
            if (auto ribbon = RibbonBrush::Get(&cache, guid)) {
                if (ribbon->Flow() != 42.0f || ribbon->GetTextureGUID() != "T-" + guid)
                    failures++;
                ribbon->FullyLoaded();
            }
            if (auto sampled = BasicSampledBrush::Get(&cache, guid))
                sampled->ShapeDynamicsAngleJitter(true);
            brush->groupMembers();
            if (next % 7 == 0 && !ns::JSONSerialization::JSONObjectWithData(brush->toJSON()))
                failures++;
            // A copy of the set may hold a brush erased since, which has no class to tell.
            for (const auto& any : cache.GetBrushes()) {
                const std::string anyClass = any->Class();
                if (!anyClass.empty() && !classes.count(anyClass))
                    failures++;
            }
            reads++;
        }
    };

    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back(reader, i * 3);
    std::thread writer([&] {
        for (int round = 0; round < 120; ++round) {
            const std::string guid = "W" + std::to_string(round);
            cache.mergeActionDataJSON(presetText(guid, kClasses[round % 4]), false);
            if (auto brush = cache.GetBrushByGUID(guids[round % guids.size()])) {
                brush->addGroupMember("GROUP-" + std::to_string(round));
                // Writes back the name the brush already has, so the readers' expected name stays
                // valid during the write.
                brush->setName("Name-" + brush->GUID());
                brush->removeGroupMember("GROUP-" + std::to_string(round));
            }
            if (round % 10 == 0)
                cache.refresh();
            // Erases only W brushes merged in this round or earlier: round 9 erases W4. The P
            // brushes stay, which the last check relies on.
            if (round % 3 == 0)
                cache.EraseByGUID("W" + std::to_string(round / 2));
        }
        done = true;
    });
    // The writer goes first because the readers run until it has set done.
    writer.join();
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(reads.load(), 0);
    EXPECT_TRUE(cache.GetBrushByGUID("P0"));
}

} // namespace
} // namespace brushdata
