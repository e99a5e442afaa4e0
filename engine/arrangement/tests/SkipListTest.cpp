/*
 * Tests basic::skip_list and its random number generator against independently known results. A
 * std::set fed the same random keys is the reference for return values, order and bound lookups.
 * Other tests pin the structural rules: how the level capacity follows the element count, how far
 * node levels may rise, and that an emptied list returns to level 1. The last test swaps in a
 * comparison under which different ints are equal.
 */
#include "engine/arrangement/SkipList.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace {

TEST(SkipListGenerator, IsTheMinimalStandardGenerator)
{
    // The published check value: the 10000th state from seed 1.
    std::int32_t state = 1;
    for (int i = 0; i < 10000; ++i)
        state = basic::minimal_standard_next(state);
    EXPECT_EQ(state, 1043618065);
    EXPECT_EQ(basic::minimal_standard_next(1), 16807);
    EXPECT_EQ(basic::minimal_standard_next(2147483646), 2147466840); // -16807 mod (2^31 - 1)
}

template <class List> std::vector<int> contents(const List& list)
{
    return std::vector<int>(list.begin(), list.end());
}

TEST(SkipList, AgreesWithOrderedSetUnderRandomInsertAndErase)
{
    basic::skip_list<int> list;
    std::set<int> reference;
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> key(0, 499);
    for (int round = 0; round < 40; ++round) {
        // Grow in the early rounds, shrink towards the end, so the level both rises and falls.
        const int inserts = round < 30 ? 120 : 10;
        const int erases = round < 30 ? 60 : 200;
        for (int i = 0; i < inserts; ++i) {
            const int k = key(rng);
            const auto [it, added] = list.insert(k);
            ASSERT_EQ(added, reference.insert(k).second);
            ASSERT_EQ(*it, k);
        }
        for (int i = 0; i < erases; ++i) {
            const int k = key(rng);
            ASSERT_EQ(list.erase(k), reference.erase(k) == 1);
        }
        ASSERT_EQ(list.size(), reference.size());
        ASSERT_EQ(contents(list), std::vector<int>(reference.begin(), reference.end()));
        for (int probe = -1; probe <= 500; probe += 7) {
            auto lower = reference.lower_bound(probe);
            auto upper = reference.upper_bound(probe);
            auto found = reference.find(probe);
            // Both sides map the end position to -1, which no key can equal because keys start at
            // 0. Probes run from -1 to 496, so a position before the smallest possible key is
            // covered too.
            EXPECT_EQ(list._find_lower(probe) == list.end() ? -1 : *list._find_lower(probe),
                      lower == reference.end() ? -1 : *lower);
            EXPECT_EQ(list._find_upper(probe) == list.end() ? -1 : *list._find_upper(probe),
                      upper == reference.end() ? -1 : *upper);
            EXPECT_EQ(list._find(probe) == list.end(), found == reference.end());
        }
        ASSERT_GE(list.level(), 1);
        ASSERT_LE(list.level(), list.level_capacity());
        // A node may reach one level less than the capacity, but at least 1: with capacity 4 that
        // is levels 1 to 3.
        for (auto it = list.begin(); it != list.end(); ++it)
            ASSERT_LE(it.level(), std::max(1, list.level_capacity() - 1));
    }
    // Erasing everything brings the current level back to 1.
    for (int k = 0; k < 500; ++k)
        list.erase(k);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.level(), 1);
    EXPECT_EQ(list.begin(), list.end());
}

TEST(SkipList, LevelCapacityGrowsWithTheCount)
{
    basic::skip_list<int> list;
    // No header exists before the first insertion, so lookup and erase have to work without one.
    EXPECT_FALSE(list.has_header());
    EXPECT_EQ(list._find(1), list.end());
    EXPECT_FALSE(list.erase(1));
    // The capacity doubles before the insertion that finds 2^capacity elements present.
    struct Step {
        int count;
        int capacity;
    } steps[] = {{1, 2}, {4, 2}, {5, 4}, {16, 4}, {17, 8}, {256, 8}, {257, 16}, {3000, 16}};
    int inserted = 0;
    for (const Step& step : steps) {
        // The count carries over between steps, so one list grows through the whole table. The
        // fifth insertion finds 4 = 2^2 elements and raises the capacity from 2 to 4; the
        // seventeenth finds 16 = 2^4 and raises it to 8.
        while (inserted < step.count)
            list.insert(inserted++);
        EXPECT_EQ(list.level_capacity(), step.capacity) << "after " << step.count;
        if (step.capacity == 2) {
            for (auto it = list.begin(); it != list.end(); ++it)
                EXPECT_EQ(it.level(), 1);
            EXPECT_EQ(list.level(), 1);
        }
    }
    EXPECT_GT(list.level(), 2); // thousands of elements do use the upper levels
}

TEST(SkipList, InsertionIsUniqueAndReturnsTheExistingPosition)
{
    basic::skip_list<int> list;
    std::vector<int> keys(100);
    // 37 and 100 share no factor, so this yields each of 0 to 99 exactly once, out of order: 0,
    // 37, 74, 11 and so on.
    for (int i = 0; i < 100; ++i)
        keys[i] = (i * 37) % 100;
    for (int k : keys)
        EXPECT_TRUE(list.insert(k).second);
    std::vector<int> expected(100);
    for (int i = 0; i < 100; ++i)
        expected[i] = i;
    EXPECT_EQ(contents(list), expected);
    const auto [again, added] = list.insert(42);
    EXPECT_FALSE(added);
    EXPECT_EQ(again, list._find(42));
    EXPECT_EQ(list.size(), 100u);

    list._clear();
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.level(), 1);
    EXPECT_EQ(list.begin(), list.end());
    EXPECT_TRUE(list.insert(5).second);
    EXPECT_EQ(contents(list), std::vector<int>{5});
}

TEST(SkipList, UsesItsThreeWayComparison)
{
    // Compare by the tens digit only, descending: 23 and 27 are the same element.
    struct ByTensDescending {
        // A negative result puts a first: for 41 and 23 it is 2 - 4 = -2, so 41 precedes 23.
        int operator()(int a, int b) const { return b / 10 - a / 10; }
    };
    basic::skip_list<int, ByTensDescending> list;
    for (int k : {23, 5, 41, 27, 12})
        list.insert(k);
    // 27 is missing because 23 came first and holds the place of the twenties.
    EXPECT_EQ(contents(list), (std::vector<int>{41, 23, 12, 5}));
    EXPECT_EQ(*list._find(29), 23);
    EXPECT_EQ(*list._find_upper(29), 12);
    EXPECT_TRUE(list.erase(20));
    EXPECT_EQ(contents(list), (std::vector<int>{41, 12, 5}));
}

} // namespace
