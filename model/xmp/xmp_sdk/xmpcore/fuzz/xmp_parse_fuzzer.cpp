/*
 * Feeds each libFuzzer input to the packet parsing and rewriting check.
 */
#include "model/xmp/xmp_sdk/xmpcore/fuzz/XMPParseFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    xmpcore::parsefuzz::checkPacket(data, size);
    return 0;
}
