/*
 * Appends each written range to the buffer, which grows as needed.
 */
#include "engine/base/streams/MemorySink.h"

#include <stdexcept>

namespace base {

void MemorySink::write(const unsigned char* begin, const unsigned char* end)
{
    unsigned long n = end - begin;
    if (n == 0)
        return;
    // Without this check the sum passed to reserve() could wrap to a small number.
    if (n > ~0ul - buffer_.length())
        throw std::bad_alloc();
    unsigned char* at = buffer_.reserve(buffer_.length() + n);
    std::memcpy(at, begin, n);
    buffer_.setLength(buffer_.length() + n);
}

} // namespace base
