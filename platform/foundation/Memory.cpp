#include "platform/foundation/Memory.h"

#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace ns {

namespace {

constexpr std::uint64_t kUnreadable = ~std::uint64_t(0);

class MachineMemory final : public MemoryProvider {
public:
    std::uint64_t physicalMemory() const override
    {
        long pages = ::sysconf(_SC_PHYS_PAGES);
        long page = ::sysconf(_SC_PAGESIZE);
        if (pages <= 0 || page <= 0)
            return 0;
        return std::uint64_t(pages) * std::uint64_t(page);
    }

    std::uint64_t residentMemory() const override
    {
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        if (!statm)
            return kUnreadable;
        unsigned long long size = 0, resident = 0;
        int fields = std::fscanf(statm, "%llu %llu", &size, &resident);
        std::fclose(statm);
        long page = ::sysconf(_SC_PAGESIZE);
        if (fields != 2 || page <= 0)
            return kUnreadable;
        return std::uint64_t(resident) * std::uint64_t(page);
    }
};

std::mutex gProviderMutex; // guards gProvider
std::shared_ptr<const MemoryProvider> gProvider;

std::shared_ptr<const MemoryProvider> provider()
{
    static const auto machine = std::make_shared<const MachineMemory>();
    std::lock_guard lock(gProviderMutex);
    return gProvider ? gProvider : machine;
}

} // namespace

std::uint64_t physicalMemory()
{
    return provider()->physicalMemory();
}

std::uint64_t residentMemory()
{
    return provider()->residentMemory();
}

void setMemoryProvider(std::shared_ptr<const MemoryProvider> provider)
{
    std::lock_guard lock(gProviderMutex);
    gProvider = std::move(provider);
}

} // namespace ns
