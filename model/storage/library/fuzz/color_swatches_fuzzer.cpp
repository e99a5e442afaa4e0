/*
 * Feeds libFuzzer's inputs to the swatch checks, which abort on failure.
 */
#include "model/storage/library/fuzz/LibraryFilesFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    libraryfuzz::checkSwatches(data, size);
    return 0;
}
