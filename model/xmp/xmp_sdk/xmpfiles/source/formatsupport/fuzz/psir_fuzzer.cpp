/*
 * Puts each input through the PSIR round trips, in memory and by file walk.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/FormatSupportFuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    // Static, so setup runs only on the first input.
    static const bool initialized = SXMPMeta::Initialize();
    (void)initialized;
    formatfuzz::CheckPSIRInput(data, size);
    return 0;
}
