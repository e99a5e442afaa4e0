// The zip-package handler over a memory stream: open read-only and for update, read, put a new title and update,
// then read the title back.

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/documents/UCF_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/PhotoHandlerFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const bool initialized = SXMPMeta::Initialize();
    (void)initialized;
    const std::string input(reinterpret_cast<const char*>(data), size);
    try {
        xmpfiles::testing::MemoryIO probe(input);
        (void)UCF_CheckFormat(kXMP_UCFFile, "", &probe, nullptr);
    } catch (const XMP_Error&) {
        return 0; // the format check refuses a damaged "mimetype" with an error rather than no match
    }
    photofuzz::CheckOne<UCF_MetaHandler>(input, kXMP_UCFFile, UCF_CheckFormat);
    return 0;
}
