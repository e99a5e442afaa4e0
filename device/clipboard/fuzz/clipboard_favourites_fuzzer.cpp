/*
 * Passes one fuzzer input, unchanged, to the favourites reader.
 */
#include "device/clipboard/fuzz/ClipboardReadersFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    clipboard::fuzz::readFavourites(data, size);
    return 0;
}
