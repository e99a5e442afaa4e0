#pragma once

#include "engine/base/text/Numbers.h"

#include <cstddef>

// Number text of the document files, independent of the process locale.
namespace graphics::xml {

// "%.8g"; returns the length written (buffers of 32 characters suffice).
std::size_t formatFloat(char* buffer, std::size_t size, double value);
// The same into a buffer of 32 characters.
std::size_t formatFloat(char* buffer, float value);
// strtof in the C locale.
inline float parseFloat(const char* text, char** end)
{
    float value = 0;
    const char* stop = base::parseFloat(text, value);
    if (end)
        *end = const_cast<char*>(stop);
    return value;
}

} // namespace graphics::xml
