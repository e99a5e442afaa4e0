// The page-layout document handler over a memory stream: open read-only and for update, read, put a new title and
// update, then read the title back.

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/documents/Pagera_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/PhotoHandlerFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const bool initialized = SXMPMeta::Initialize();
    (void)initialized;
    photofuzz::CheckOne<Pagera_MetaHandler>(std::string(reinterpret_cast<const char*>(data), size), kXMP_PageraFile,
                                            Pagera_CheckFormat);
    return 0;
}
