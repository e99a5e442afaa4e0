/*
 * Passes one fuzzer input to the PNG check, which aborts on failure.
 */
#include "brushdata/fuzz/PngFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    brushdata::fuzz::checkPNG(data, size);
    return 0;
}
