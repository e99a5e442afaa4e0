/*
 * Passes one fuzzer input, unchanged, to the local copy reader.
 */
#include "device/clipboard/fuzz/ClipboardReadersFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    clipboard::fuzz::readLocalCopy(data, size);
    return 0;
}
