/*
 * Runs the keyed archive round-trip check on each fuzz input.
 */
#include "platform/foundation/fuzz/KeyedArchiveFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    archivefuzz::checkArchive(data, size);
    return 0;
}
