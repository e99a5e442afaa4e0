#include "platform/foundation/Memory.h"
#include "platform/foundation/testing/FreshProcess.h"
#include "platform/foundation/testing/MemoryFiguresScope.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>
#include <fstream>
#include <string>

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

    // Measured while held and after release, in a process whose only thread is this one: the resident size is the
    // whole process's, and a thread an earlier case of the program left behind may touch memory between the two
    // reads. Pages of the machine's own, not the heap's: an allocator may keep freed blocks (the address sanitizer's
    // quarantine).
    ns::testing::inFreshProcess([] {
        const std::size_t length = 64u << 20;
        void* pages = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(pages, MAP_FAILED);
        std::memset(pages, 1, length);
        EXPECT_EQ(static_cast<const char*>(pages)[12345], 1);
        const std::uint64_t held = ns::residentMemory();
        ASSERT_EQ(::munmap(pages, length), 0);
        EXPECT_GE(held, ns::residentMemory() + (60u << 20));
    });

    {
        ns::testing::MemoryFiguresScope figures(4096, 1024);
        EXPECT_EQ(ns::physicalMemory(), 4096u);
        EXPECT_EQ(ns::residentMemory(), 1024u);
    }
    EXPECT_GE(ns::physicalMemory(), kib * 1024);
    EXPECT_NE(ns::residentMemory(), 1024u);
}
