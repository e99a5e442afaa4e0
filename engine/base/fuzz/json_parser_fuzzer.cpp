/*
 * Passes each fuzzer input to checkInput, which aborts on a broken invariant.
 */
#include "engine/base/fuzz/JSONParserFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    base::JSON::fuzz::checkInput(data, size);
    return 0;
}
