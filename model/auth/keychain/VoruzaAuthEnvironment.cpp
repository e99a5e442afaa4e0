#include "model/auth/keychain/VoruzaAuthEnvironment.h"

#include <mutex>

namespace {

struct Slot {
    std::mutex mutex;
    std::function<std::int64_t()> provider;
};

Slot& slot()
{
    static auto* s = new Slot;
    return *s;
}

} // namespace

std::int64_t VoruzaAuthEnvironment::current()
{
    std::function<std::int64_t()> provider;
    {
        std::lock_guard lock(slot().mutex);
        provider = slot().provider;
    }
    return provider ? provider() : 0;
}

void VoruzaAuthEnvironment::setProvider(std::function<std::int64_t()> provider)
{
    std::lock_guard lock(slot().mutex);
    slot().provider = std::move(provider);
}
