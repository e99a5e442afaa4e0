/*
 * Passes each libFuzzer input to checkInput, whose failures abort the process.
 */
#include "ui/market/fuzz/MarketAnswersFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    marketfuzz::checkInput(data, size);
    return 0;
}
