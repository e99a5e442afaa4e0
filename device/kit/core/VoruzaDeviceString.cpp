/*
 * Measures optional text, passing on a text style whose font is replaced only when one is given.
 */
#include "device/kit/core/VoruzaDeviceString.h"

cg::Size VoruzaDeviceString::sizeUsingFont(const std::optional<std::string>& text, const std::optional<cg::Font>& font)
{
    if (!text)
        return {0, 0};
    cg::TextStyle style;
    if (font)
        style.font = *font;
    return cg::measureText(*text, style);
}
