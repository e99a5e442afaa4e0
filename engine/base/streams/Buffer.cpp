/*
 * Gathers bytes in one block and passes it on when full or on flush(). Between calls fill_ stays
 * below end_. The destructor only frees the block, so flush() must come first.
 */
#include "engine/base/streams/Buffer.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace base {

Buffer::Buffer(Sink* next, unsigned long capacity) : next_(next)
{
    // With no room, write() would copy 0 bytes each round and never end.
    if (capacity == 0)
        throw std::invalid_argument("Buffer::Buffer()");
    start_ = new unsigned char[capacity];
    fill_ = start_;
    end_ = start_ + capacity;
}

Buffer::~Buffer()
{
    delete[] start_;
}

void Buffer::write(const unsigned char* begin, const unsigned char* end)
{
    // With capacity 4, ten bytes go out as 4 and 4, and 2 stay behind.
    while (begin < end) {
        auto n = std::min<std::size_t>(end - begin, end_ - fill_);
        fill_ = std::copy(begin, begin + n, fill_);
        begin += n;
        if (fill_ == end_) {
            // Reset before the call, so a throwing sink leaves the buffer empty, not full.
            fill_ = start_;
            next_->write(start_, end_);
        }
    }
}

void Buffer::flush()
{
    if (fill_ != start_) {
        unsigned char* filled = fill_;
        fill_ = start_;
        next_->write(start_, filled);
    }
    next_->flush();
}

} // namespace base
