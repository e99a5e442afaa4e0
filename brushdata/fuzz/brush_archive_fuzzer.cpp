/*
 * Hands one fuzzer input to the archive check, which aborts on failure.
 */
#include "brushdata/fuzz/BrushArchiveFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    brushdata::fuzz::checkArchive(data, size);
    return 0;
}
