// The pen model's reader of the preference block kept in the pen. Whatever the pen holds, the writing style
// read from it is one style bit, the fallback for a block that holds none, and a block shorter than the style's
// eight bytes is never read past its end; a style then stored is read back as written.
#include "device/pen/VoruzaDevicePen.h"
#include "device/plugins/VoruzaDeviceSimulatedPenPlugin.h"
#include "platform/foundation/text/Data.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Pen {
    std::shared_ptr<VoruzaDeviceSimulatedPenPlugin> plugin = VoruzaDeviceSimulatedPenPlugin::create();
    std::shared_ptr<VoruzaDevicePen> pen = VoruzaDevicePen::create({});
    Pen() { pen->setConnectedPenPlugin(plugin); }
};

Pen& shared()
{
    static Pen* pen = new Pen; // lives for the run, as the connected pen does
    return *pen;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

unsigned long expectedStyle(const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return VoruzaDevicePen::kFallbackWritingStyle;
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value |= std::uint64_t(data[i]) << (8 * i);
    const bool oneStyle = value == 1 || value == 2 || value == 4 || value == 8 || value == 16 || value == 32;
    return oneStyle ? static_cast<unsigned long>(value) : VoruzaDevicePen::kFallbackWritingStyle;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The simulated pen keeps an empty block as none at all, and the style then lives in the user defaults.
    if (size == 0)
        return 0;
    Pen& p = shared();
    // The block is copied into an allocation of exactly its size, so a read past it is caught.
    ns::Data block(std::vector<std::uint8_t>(data, data + size));
    ns::ErrorPtr error;
    check(p.plugin->writePreferenceDataToPen(block, &error));

    check(p.pen->penWritingStyle() == expectedStyle(data, size));
    p.pen->refreshWritingStyleOnPen();

    bool stored = false;
    p.pen->setWritingStyle(
        VoruzaDeviceSimulatedPenPlugin::kWritingStyle, true, [&] { stored = true; }, nullptr);
    check(stored);
    auto written = p.plugin->readPreferenceDataFromPen(nullptr);
    check(written && written->vector().size() == 8);
    check(p.pen->penWritingStyle() == VoruzaDeviceSimulatedPenPlugin::kWritingStyle);
    return 0;
}
