/*
 * Passes the fuzzer's bytes and length straight to the shared multipart check.
 */
#include "model/network/fuzz/MultipartFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    multipartfuzz::checkInput(data, size);
    return 0;
}
