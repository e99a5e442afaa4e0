#include "device/kit/core/VoruzaDeviceHub.h"

#include <atomic>

namespace {
std::atomic<VoruzaDeviceHub*>& slot()
{
    static std::atomic<VoruzaDeviceHub*> hub{nullptr};
    return hub;
}
} // namespace

VoruzaDeviceHub* VoruzaDeviceHub::installed()
{
    return slot().load(std::memory_order_acquire);
}

void VoruzaDeviceHub::install(VoruzaDeviceHub* hub)
{
    slot().store(hub, std::memory_order_release);
}

void VoruzaDeviceHub::uninstall(VoruzaDeviceHub* hub)
{
    VoruzaDeviceHub* expected = hub;
    slot().compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}
