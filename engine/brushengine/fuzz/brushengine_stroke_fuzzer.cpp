/*
 * Passes each fuzzer input to the shared check, which aborts on a broken invariant.
 */
#include "engine/brushengine/fuzz/StrokeFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    BrushEngine::fuzz::checkInput(data, size);
    return 0;
}
