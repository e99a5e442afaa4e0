#include "engine/graphics/XMLNumbers.h"

#include <charconv>

namespace graphics::xml {

std::size_t formatFloat(char* buffer, std::size_t size, double value)
{
    // to_chars with a precision formats as printf does in the C locale.
    const auto result = std::to_chars(buffer, buffer + size - 1, value, std::chars_format::general, 8);
    *result.ptr = '\0';
    return std::size_t(result.ptr - buffer);
}

} // namespace graphics::xml
