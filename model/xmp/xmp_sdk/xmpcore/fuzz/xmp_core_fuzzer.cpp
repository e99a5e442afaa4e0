/*
 * Feeds each libFuzzer input to the Unicode and text checks.
 */
#include "model/xmp/xmp_sdk/xmpcore/fuzz/XMPCoreFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    xmpcore::fuzz::checkInput(data, size);
    return 0;
}
