/*
 * Registers the bundled fonts on the first input, then passes every input to the shared text
 * layout check.
 */
#include "platform/graphics/fuzz/TextLayoutFuzzCheck.h"

#include "platform/graphics/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool fonts = [] {
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        return true;
    }();
    (void)fonts; // registered once, before the first layout
    cg::fuzz::checkTextLayout(data, size);
    return 0;
}
