#pragma once

#include <cstddef>

// Number text of the document files, independent of the process locale.
namespace graphics::xml {

// "%.8g"; returns the length written (buffers of 32 characters suffice).
std::size_t formatFloat(char* buffer, std::size_t size, double value);
// strtof in the C locale.
float parseFloat(const char* text, char** end);

} // namespace graphics::xml
