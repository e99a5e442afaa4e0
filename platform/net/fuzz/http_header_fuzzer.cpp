/*
 * Runs the shared header check on each input libFuzzer supplies; reaching the return means that
 * its invariants held.
 */
#include "platform/net/fuzz/HTTPHeaderFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    netfuzz::checkInput(data, size);
    return 0;
}
