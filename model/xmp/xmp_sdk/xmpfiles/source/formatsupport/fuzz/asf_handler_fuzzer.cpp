// The ASF handler over a memory stream: check, open read-only and for update, read, put a title and update in
// place, with a packet that outgrows its object and through the whole-file rewrite, then read the title back.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/AVIASFFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const bool initialized = SXMPMeta::Initialize();
    (void)initialized;
    mediafuzz::CheckASF(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
