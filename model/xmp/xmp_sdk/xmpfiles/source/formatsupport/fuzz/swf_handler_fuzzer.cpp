// The SWF handler over a memory stream: check, open read-only and for update, read, put a label and update,
// then read the label back.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/SWFFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const bool initialized = SXMPMeta::Initialize();
    (void)initialized;
    swffuzz::CheckHandler(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
