#include "platform/foundation/Memory.h"
#include "platform/foundation/testing/MemoryFiguresScope.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The figures agree with what the kernel reports, grow with touched memory, and yield to installed figures.
TEST(Memory, ReadsTheMachineAndTakesOverrides)
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0;
    meminfo >> key >> kib;
    ASSERT_EQ(key, "MemTotal:");
    // MemTotal leaves out what the kernel keeps for itself, so it is a little below the page count.
    EXPECT_GE(ns::physicalMemory(), kib * 1024);
    EXPECT_LT(ns::physicalMemory(), kib * 1024 / 10 * 11);

    // Measured while held and after release: other threads of the binary may free memory meanwhile, which only
    // widens the gap, where a figure taken before the allocation could already have dropped below it.
    auto touched = std::make_unique<std::vector<char>>(64 << 20, 1);
    EXPECT_EQ((*touched)[12345], 1);
    const std::uint64_t held = ns::residentMemory();
    touched.reset();
    EXPECT_GE(held, ns::residentMemory() + (60u << 20));

    {
        ns::testing::MemoryFiguresScope figures(4096, 1024);
        EXPECT_EQ(ns::physicalMemory(), 4096u);
        EXPECT_EQ(ns::residentMemory(), 1024u);
    }
    EXPECT_GE(ns::physicalMemory(), kib * 1024);
    EXPECT_NE(ns::residentMemory(), 1024u);
}
