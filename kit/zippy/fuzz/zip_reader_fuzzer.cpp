/*
 * Hands each libFuzzer input to the shared zip reader check.
 */
#include "kit/zippy/fuzz/ZipReaderFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zipfuzz::checkInput(data, size);
    return 0;
}
