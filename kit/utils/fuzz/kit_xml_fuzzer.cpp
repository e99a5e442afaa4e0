/*
 * Passes each fuzzer input to the shared check, which aborts on a broken rule.
 */
#include "kit/utils/fuzz/KitXMLFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kitxmlfuzz::checkInput(data, size);
    return 0;
}
