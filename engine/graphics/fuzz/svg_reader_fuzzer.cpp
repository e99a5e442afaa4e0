/*
 * Gives each input from libFuzzer to the SVG reader check.
 */
#include "engine/graphics/fuzz/DocumentReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    graphics::fuzz::readSVG(data, size);
    return 0;
}
