/*
 * Passes each libFuzzer input as a theme service answer to the answer check, which aborts on a
 * broken rule.
 */
#include "color/service/fuzz/ThemeAnswerFuzzCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    colorservicefuzz::checkAnswer({reinterpret_cast<const char*>(data), size});
    return 0;
}
