/*
 * Runs the free-name check on each input; a broken promise is printed, then aborts so the fuzzer
 * records it.
 */
#include "publish/sharemenu/fuzz/FreeNameFuzz.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string problem = sharemenufuzz::searchFreeName(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
