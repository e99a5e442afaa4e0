/*
 * Hands each fuzzer input to readPhotoAnswers() and aborts on a non-empty problem text, which
 * libFuzzer reports as a crash.
 */
#include "model/assets/fuzz/PhotoAnswersFuzz.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string problem = photoanswers::fuzz::readPhotoAnswers(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
