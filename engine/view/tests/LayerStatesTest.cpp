/*
 * Covers the bookkeeping behind a layer's stored states, without any drawing. FixedSchedule
 * decides which positions are kept as a journal grows, LayerStates maps an index to a shared
 * state, and Drop records describe a later change to such a map. LayerJournal wraps a current map
 * in nested groups that commit or abort, and Layers holds the list of layers with their traits.
 * The states here sit on empty in-memory stores, so what is tested is the maps and flags and not
 * pixels.
 */
#include "engine/view/Layer.h"
#include "engine/view/LayerStates.h"

#include "engine/renderer/ContentDescriptor.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

namespace {

using view::LayerStates;

LayerStates::StatePtr state(bool defined)
{
    return std::make_shared<LayerStates::State>(std::make_shared<base::MemoryKeyValueStore>(), defined, false);
}

// Asks the schedule about each position below its size, so the result is the complete list of
// survivors in ascending order.
std::vector<std::uint64_t> kept(std::uint64_t n)
{
    LayerStates::FixedSchedule schedule(10, 20, n);
    std::vector<std::uint64_t> result;
    for (std::uint64_t i = 0; i < schedule.size(); ++i)
        if (schedule.keep(i))
            result.push_back(i);
    return result;
}

// The end is exclusive: range(28, 89, 4) runs from 28 to 88.
std::vector<std::uint64_t> range(std::uint64_t from, std::uint64_t to, std::uint64_t step = 1)
{
    std::vector<std::uint64_t> result;
    for (std::uint64_t i = from; i < to; i += step)
        result.push_back(i);
    return result;
}

std::vector<std::uint64_t> join(std::vector<std::uint64_t> a, const std::vector<std::uint64_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(FixedScheduleTest, KeepsTheNewestAndThinsOlderPositionsByPowersOfTwo)
{
    struct Case {
        std::uint64_t n;
        std::vector<std::uint64_t> expected;
    };
    // For 100 positions the spacing is 8 up to 24, then 4 from 28 to 88, and the last ten, 90 to
    // 99, are all kept.
    std::vector<std::uint64_t> hundred = {0, 8, 16, 24};
    hundred = join(join(hundred, range(28, 89, 4)), range(90, 100));
    // Below 734 every 64th; from 734 to 989 every 32nd (the multiples of 64 among them).
    std::vector<std::uint64_t> thousand = join(join(range(0, 734, 64), range(736, 990, 32)), range(990, 1000));
    const Case cases[] = {
        {25, range(0, 25)},
        {30, range(0, 30)},
        {31, join({0}, range(2, 31))},
        {35, join({0, 2, 4, 6, 8, 10}, range(11, 35))},
        {100, hundred},
        {1000, thousand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(kept(c.n), c.expected);
    }
    LayerStates::FixedSchedule small(10, 20, 5);
    EXPECT_EQ(small.threshold(), 0u);
    EXPECT_EQ(kept(5), range(0, 5));
    // With 31 positions the dense part starts at 3 and the spacing below it is 2. Positions 0 and
    // 2 survive there, so 1 is the single position dropped.
    LayerStates::FixedSchedule s31(10, 20, 31);
    EXPECT_EQ(s31.spacing(), 2u);
    EXPECT_EQ(s31.denseStart(), 3u);
}

TEST(LayerStatesTest, MapOperations)
{
    LayerStates map;
    auto s0 = state(true), s5 = state(false), s9 = state(true);
    // A state that is still being defined does not count as defined, so the search from 8 below
    // passes over 5 and ends at 0.
    s5->setDefining();
    map.put(0, s0);
    map.put(5, s5);
    map.put(9, s9);

    struct IndexCase {
        std::uint64_t index;
        std::size_t rank;
    };
    // The rank is the number of entries at or below the index, whether or not the index itself is
    // present: 7 gives 2, for entries 0 and 5.
    for (IndexCase c : {IndexCase{5, 2}, {7, 2}, {9, 3}, {100, 3}, {0, 1}})
        EXPECT_EQ(map.index_of(c.index), c.rank) << c.index;

    EXPECT_EQ(map.find_last_defined(8), std::make_pair(std::uint64_t(0), s0));
    EXPECT_EQ(map.find_last_defined(9), std::make_pair(std::uint64_t(9), s9));
    LayerStates undefinedOnly;
    undefinedOnly.put(3, state(false));
    // A failed search also returns index 0, so a caller must test the pointer to tell it from a
    // hit at index 0.
    EXPECT_EQ(undefinedOnly.find_last_defined(8), std::make_pair(std::uint64_t(0), LayerStates::StatePtr()));

    LayerStates cleared = map;
    // Clearing removes the given index and all later ones, so clear(5) leaves 0 and clear(0)
    // empties the map.
    cleared.clear(5);
    EXPECT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared.get(0), s0);
    cleared.clear(0);
    EXPECT_TRUE(cleared.empty());
    EXPECT_EQ(map.size(), 3u) << "clearing a copy leaves the original";

    EXPECT_TRUE(map.erase(5));
    EXPECT_FALSE(map.erase(5));
    auto made = map.put(4, std::make_shared<base::MemoryKeyValueStore>(), true, true);
    EXPECT_TRUE(made->defined());
    EXPECT_TRUE(made->sparse());
    EXPECT_EQ(map.get(4), made);
}

TEST(LayerStatesTest, CopiesShareStatesButNotEntries)
{
    LayerStates first;
    auto shared = state(false);
    first.put(1, shared);
    LayerStates second = first;
    EXPECT_TRUE(second.sharesMapWith(first));
    // The first change to the copy separates the two maps, but both still point to the same state
    // object. That is why setDefined below shows through both.
    second.put(3, state(true));
    EXPECT_FALSE(second.sharesMapWith(first));
    EXPECT_EQ(first.get(3), nullptr);
    shared->setDefined();
    EXPECT_TRUE(first.get(1)->defined());
    EXPECT_TRUE(second.get(1)->defined());
}

TEST(LayerStatesTest, DropRecordsApply)
{
    auto s = state(true);
    LayerStates map;
    map.put(3, state(true));
    map.put(7, state(true));
    // This form erases 3 and puts s at 7 in place of the state already there. The form with one
    // index further down only erases.
    LayerStates::Drop(s, 3, 7).apply(map);
    EXPECT_EQ(map.get(3), nullptr);
    EXPECT_EQ(map.get(7), s);

    map.put(3, state(true));
    LayerStates::Drop(3).apply(map);
    EXPECT_EQ(map.get(3), nullptr);
    EXPECT_EQ(map.get(7), s);

    map.put(0, state(true));
    LayerStates::Drop::unchanged().apply(map);
    EXPECT_NE(map.get(0), nullptr) << "no change must not erase index 0";
    EXPECT_EQ(map.size(), 2u);
}

TEST(LayerStatesTest, StateCacheHoldsOneState)
{
    LayerStates::StateCache cache;
    auto a = state(true), b = state(true);
    auto aCache = cache.put(a);
    ASSERT_NE(aCache, nullptr);
    EXPECT_EQ(cache.get(a), aCache);
    // Putting b evicts a, both from the cache and from the state's own reference to its images.
    auto bCache = cache.put(b);
    EXPECT_EQ(cache.get(a), nullptr);
    EXPECT_EQ(a->getCache(false), nullptr) << "A's images are released";
    EXPECT_EQ(cache.get(b), bCache);
    b.reset();
    EXPECT_EQ(cache.put(nullptr), nullptr);
}

TEST(LayerJournalTest, GroupsCommitAndAbort)
{
    view::LayerJournal journal;
    journal.current().put(1, state(true));
    journal.beginGroup();
    journal.current().put(4, state(true));
    journal.abortGroup();
    EXPECT_EQ(journal.current().get(4), nullptr);
    EXPECT_NE(journal.current().get(1), nullptr);

    journal.beginGroup();
    journal.beginGroup();
    journal.current().put(4, state(true));
    journal.endGroup();
    EXPECT_NE(journal.current().get(4), nullptr);
    // One of the two groups is already closed, so this abort closes the outer one. No group is
    // open afterwards, and both calls below must throw.
    journal.abortGroup();
    EXPECT_EQ(journal.current().get(4), nullptr) << "the outer abort drops the inner commit";
    EXPECT_THROW(journal.endGroup(), std::logic_error);
    EXPECT_THROW(journal.abortGroup(), std::logic_error);
}

TEST(LayersTest, LayersAndTraits)
{
    view::Layers layers;
    layers.push_back(renderer::kVectorContent);
    layers.push_back(renderer::kTexturedContent, {0, 100, 0, 50}, 2);
    ASSERT_EQ(layers.size(), 2);
    const view::Layer& bottom = layers.at(0);
    EXPECT_TRUE(bottom.visible());
    EXPECT_TRUE(bottom.extent().isEmpty());
    EXPECT_EQ(bottom.traits().scale, 0);
    EXPECT_EQ(layers.at(1).traits().descriptor, renderer::kTexturedContent);
    EXPECT_FALSE(bottom.traits().sameGroup(layers.at(1).traits()));
    // Visibility is not part of the comparison, so hiding a layer keeps it in the same group. The
    // two layers compared before differ in descriptor, extent and scale.
    view::Layer::Traits hidden = layers.at(1).traits();
    hidden.visible = false;
    EXPECT_TRUE(hidden.sameGroup(layers.at(1).traits()));
    EXPECT_THROW(layers.at(-1), std::out_of_range);
    EXPECT_THROW(layers.at(2), std::out_of_range);
    layers.clear();
    EXPECT_EQ(layers.size(), 0);
}

} // namespace
