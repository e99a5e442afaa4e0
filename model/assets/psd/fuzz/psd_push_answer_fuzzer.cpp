/*
 * Hands each libFuzzer input to readPushAnswer, which aborts on a broken promise.
 */
#include "model/assets/psd/fuzz/PSDReadersFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    voruzapsd::fuzz::readPushAnswer(data, size);
    return 0;
}
