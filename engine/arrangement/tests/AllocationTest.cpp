// Counts live heap blocks in this test program, so the tests can show that the structures give back all
// they allocate.

#include "engine/arrangement/Arrangement.h"
#include "engine/arrangement/Painters.h"

#include "ArrangementFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Signed, so a surplus of frees would show as a drop below the starting count.
std::atomic<long> liveBlocks{0};
}

void* operator new(std::size_t size)
{
    // malloc(0) may return null, which would be mistaken for exhausted memory.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void operator delete(void* p) noexcept
{
    // Deleting null frees no block, so it must not lower the count.
    if (p) {
        liveBlocks.fetch_sub(1, std::memory_order_relaxed);
        std::free(p);
    }
}

void operator delete(void* p, std::size_t) noexcept
{
    // Forwards to the unsized form, so a block is counted off once.
    operator delete(p);
}

namespace {

TEST(Allocation, StructuresReleaseEverythingTheyAllocate)
{
    const long before = liveBlocks.load();
    {
        rarrangement::rarrangement arr(1);
        rpainters::rpainters painters(1);
        EXPECT_GT(liveBlocks.load(), before); // the sentinel vertex at least
    }
    EXPECT_EQ(liveBlocks.load(), before);
    {
        basic::skip_list<int> list;
        // 7919 shares no factor with 1000, so the keys are 0 to 999, each once, in scattered
        // order.
        for (int i = 0; i < 1000; ++i)
            list.insert(i * 7919 % 1000);
        // Leaves 500 nodes for the destructor to free.
        for (int i = 0; i < 500; ++i)
            list.erase(i);
    }
    EXPECT_EQ(liveBlocks.load(), before);
    {
        using namespace arrangement_fixture;
        // A square with a spur from (5, 0) to (5, 5), painted 3.
        auto built = build({{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}}, {{{5, 0}, {5, 5}}}}, {{{1, 8}, 3}});
        Recorder r = extractFace(*built->arrangement, built->arrangement->compound_faces.front());
    }
    EXPECT_EQ(liveBlocks.load(), before);
}

} // namespace
