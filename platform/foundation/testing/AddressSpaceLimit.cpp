/*
 * Reads the process's mapped page count from /proc/self/statm and sets that size plus the allowed
 * growth as RLIMIT_AS.
 */
#include "platform/foundation/testing/AddressSpaceLimit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace ns::testing {

bool limitAddressSpaceGrowth(std::uint64_t bytes)
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) {
        return false;
    }
    unsigned long long pages = 0;
    const int fields = std::fscanf(statm, "%llu", &pages);
    std::fclose(statm);
    const long page = ::sysconf(_SC_PAGESIZE);
    if (fields != 1 || page <= 0) {
        return false;
    }
    // With 1000 pages of 4096 bytes and 1048576 bytes of growth, the cap is 5144576.
    const rlim_t cap = rlim_t(pages) * rlim_t(page) + rlim_t(bytes);
    const rlimit limit{cap, cap};
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

} // namespace ns::testing
