#include "engine/graphics/XMLNumbers.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace graphics::xml {

std::size_t formatFloat(char* buffer, std::size_t size, double value)
{
    // to_chars with a precision formats as printf does in the C locale.
    const auto result = std::to_chars(buffer, buffer + size - 1, value, std::chars_format::general, 8);
    *result.ptr = '\0';
    return std::size_t(result.ptr - buffer);
}

float parseFloat(const char* text, char** end)
{
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return strtof_l(text, end, cLocale);
}

} // namespace graphics::xml
