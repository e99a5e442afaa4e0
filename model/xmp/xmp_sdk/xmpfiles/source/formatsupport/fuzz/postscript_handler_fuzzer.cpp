// The PostScript and EPS handler over a memory stream: check as either kind, open read-only and for update,
// read, put a new title and update, then read the title back.

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/documents/PostScript_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/PhotoHandlerFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const bool initialized = SXMPMeta::Initialize();
    (void)initialized;
    const std::string input(reinterpret_cast<const char*>(data), size);
    photofuzz::CheckOne<PostScript_MetaHandler>(input, kXMP_EPSFile, PostScript_CheckFormat);
    photofuzz::CheckOne<PostScript_MetaHandler>(input, kXMP_PostScriptFile, PostScript_CheckFormat);
    return 0;
}
