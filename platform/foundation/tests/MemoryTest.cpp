#include "platform/foundation/Memory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

// The figures agree with what the kernel reports, grow with touched memory, and yield to the test overrides.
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

    std::uint64_t before = ns::residentMemory();
    std::vector<char> touched(64 << 20, 1);
    EXPECT_GE(ns::residentMemory(), before + (60u << 20));
    EXPECT_EQ(touched[12345], 1);

    ns::setPhysicalMemoryForTesting(4096);
    ns::setResidentMemoryForTesting(1024);
    EXPECT_EQ(ns::physicalMemory(), 4096u);
    EXPECT_EQ(ns::residentMemory(), 1024u);
    ns::setPhysicalMemoryForTesting(std::nullopt);
    ns::setResidentMemoryForTesting(std::nullopt);
    EXPECT_GE(ns::physicalMemory(), kib * 1024);
    EXPECT_NE(ns::residentMemory(), 1024u);
}
