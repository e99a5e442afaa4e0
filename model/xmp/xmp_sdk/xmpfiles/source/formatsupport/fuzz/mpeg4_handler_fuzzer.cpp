// The movie handler over a memory stream: check, open read-only, for update and for update with repair, read,
// put a title and update (also with the layout optimised), then read the title back.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/MPEG4FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const bool initialized = SXMPMeta::Initialize();
    (void)initialized;
    moviefuzz::CheckHandler(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
