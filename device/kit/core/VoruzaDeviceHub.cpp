#include "device/kit/core/VoruzaDeviceHub.h"

void VoruzaDeviceHub::install(VoruzaDeviceHub* hub)
{
    slot_.store(hub, std::memory_order_release);
}

void VoruzaDeviceHub::uninstall(VoruzaDeviceHub* hub)
{
    VoruzaDeviceHub* expected = hub;
    slot_.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}
