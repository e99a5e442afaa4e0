/*
 * Hands each libFuzzer input to the shared settings checks, which abort on failure.
 */
#include "device/fuzz/StylusSettingsFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    device::fuzz::checkInput(data, size);
    return 0;
}
