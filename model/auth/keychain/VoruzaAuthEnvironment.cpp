#include "model/auth/keychain/VoruzaAuthEnvironment.h"

#include <mutex>

namespace {

struct EnvironmentSlot {
    std::mutex mutex;
    std::function<std::int64_t()> provider;
};

EnvironmentSlot& environmentSlot()
{
    static auto* s = new EnvironmentSlot;
    return *s;
}

} // namespace

std::int64_t VoruzaAuthEnvironment::current()
{
    std::function<std::int64_t()> provider;
    {
        std::lock_guard lock(environmentSlot().mutex);
        provider = environmentSlot().provider;
    }
    return provider ? provider() : 0;
}

void VoruzaAuthEnvironment::setProvider(std::function<std::int64_t()> provider)
{
    std::lock_guard lock(environmentSlot().mutex);
    environmentSlot().provider = std::move(provider);
}
