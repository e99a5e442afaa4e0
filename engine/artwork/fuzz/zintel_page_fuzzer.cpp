#include "engine/artwork/fuzz/ArtworkFuzzCheck.h"

#include <cstring>
#include <unistd.h>

// An FXG root element picks the FXG reader, so one corpus feeds both.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string scratch = "/tmp/pelloc_zintel_fuzz_" + std::to_string(::getpid());
    const bool fxg = size > 0 && ::memmem(data, size, "<Graphic", 8) != nullptr;
    artwork::fuzz::checkPage(data, size, scratch + (fxg ? ".fxg" : ".svg"), fxg);
    return 0;
}
