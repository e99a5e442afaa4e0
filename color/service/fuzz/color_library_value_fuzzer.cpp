/*
 * Passes each libFuzzer input as JSON text to the library value check, which aborts on a broken
 * rule.
 */
#include "color/service/fuzz/LibraryValueFuzzCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    colorlibraryfuzz::checkValue({reinterpret_cast<const char*>(data), size});
    return 0;
}
