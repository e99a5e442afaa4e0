#include "platform/foundation/Memory.h"

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace ns {

namespace {

// All ones means no override.
constexpr std::uint64_t kNone = ~std::uint64_t(0);
std::atomic<std::uint64_t> gPhysical{kNone};
std::atomic<std::uint64_t> gResident{kNone};

} // namespace

std::uint64_t physicalMemory()
{
    if (std::uint64_t bytes = gPhysical.load(); bytes != kNone)
        return bytes;
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long page = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0)
        return 0;
    return std::uint64_t(pages) * std::uint64_t(page);
}

std::uint64_t residentMemory()
{
    if (std::uint64_t bytes = gResident.load(); bytes != kNone)
        return bytes;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return kNone;
    unsigned long long size = 0, resident = 0;
    int fields = std::fscanf(statm, "%llu %llu", &size, &resident);
    std::fclose(statm);
    long page = ::sysconf(_SC_PAGESIZE);
    if (fields != 2 || page <= 0)
        return kNone;
    return std::uint64_t(resident) * std::uint64_t(page);
}

void setPhysicalMemoryForTesting(std::optional<std::uint64_t> bytes)
{
    gPhysical = bytes.value_or(kNone);
}

void setResidentMemoryForTesting(std::optional<std::uint64_t> bytes)
{
    gResident = bytes.value_or(kNone);
}

} // namespace ns
