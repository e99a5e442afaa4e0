/*
 * Feeds each libFuzzer input to the JPEG merge and repackaging check.
 */
#include "model/xmp/xmp_sdk/xmpcore/fuzz/XMPJPEGFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    xmpcore::jpegfuzz::checkSegments(data, size);
    return 0;
}
