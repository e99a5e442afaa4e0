/*
 * Hands each fuzzer input to the kit's shared reader checks.
 */
#include "model/network/fuzz/KitReadersFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kitfuzz::checkInput(data, size);
    return 0;
}
