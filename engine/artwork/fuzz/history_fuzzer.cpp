/*
 * Hands each input to the history check; the process id in the name keeps parallel runs apart.
 */
#include "engine/artwork/fuzz/ArtworkFuzzCheck.h"

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string scratch = "/tmp/pelloc_history_fuzz_" + std::to_string(::getpid()) + ".txt";
    artwork::fuzz::checkHistory(data, size, scratch);
    return 0;
}
