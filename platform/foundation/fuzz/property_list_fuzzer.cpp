/*
 * Runs the property-list and user-defaults check on each fuzz input.
 */
#include "platform/foundation/fuzz/PropertyListFuzzCheck.h"

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The process id keeps fuzzers running side by side off each other's file.
    static const std::string scratch = "/tmp/pelloc_plist_fuzz_" + std::to_string(::getpid()) + ".plist";
    ns::fuzz::checkPropertyList(data, size, scratch);
    return 0;
}
