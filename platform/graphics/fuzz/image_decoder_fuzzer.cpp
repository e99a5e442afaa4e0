/*
 * Passes the fuzzer's input to the shared decoder check, which aborts on failure.
 */
#include "platform/graphics/fuzz/ImageDecoderFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    cg::fuzz::checkDecoders(data, size);
    return 0;
}
