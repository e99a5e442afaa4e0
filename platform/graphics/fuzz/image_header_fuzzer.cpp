/*
 * Passes the fuzzer's input to the shared header check, which aborts on failure.
 */
#include "platform/graphics/fuzz/ImageHeaderFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    cg::fuzz::checkHeaderReader(data, size);
    return 0;
}
