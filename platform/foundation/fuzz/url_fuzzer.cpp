/*
 * Runs the URL round-trip and path-edit check on each fuzz input.
 */
#include "platform/foundation/fuzz/PropertyListFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ns::fuzz::checkURL(data, size);
    return 0;
}
