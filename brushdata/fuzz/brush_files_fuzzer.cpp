/*
 * Runs one fuzzer input through the brush file readers' shared check.
 */
#include "brushdata/fuzz/BrushFilesFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    brushdata::fuzz::checkInput(data, size);
    return 0;
}
