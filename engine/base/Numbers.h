#pragma once

namespace base {

// Reads a float exactly as strtof does in the C locale (leading white space, sign, decimal, hexadecimal,
// inf and nan forms), whatever the process locale. Returns the end of the number, or the start when
// there is none (the value is then 0).
// The text ends at `end` and needs no terminator.
const char* parseFloat(const char* begin, const char* end, float& value);
// The text ends at its terminating NUL.
const char* parseFloat(const char* text, float& value);

} // namespace base
