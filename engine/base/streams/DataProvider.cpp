/*
 * Implements byte sources over memory, constant fill and windows of other sources, plus adapters
 * between sequential and random access. Reads are cut to what is left, and sequential positions
 * never pass the end, so the subtractions cannot wrap. SubStreamDataProvider moves its source
 * along with itself, so the source must not be read elsewhere in between;
 * SequentialDataProviderAdapter keeps its own position and leaves the source's alone.
 */
#include "engine/base/streams/DataProvider.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace base {

MemoryDataProvider::MemoryDataProvider(const void* pointer, unsigned long size, bool owned)
    : pointer_(pointer), size_(size), owned_(owned)
{
}

MemoryDataProvider::~MemoryDataProvider()
{
    if (owned_)
        std::free(const_cast<void*>(pointer_));
}

void MemoryDataProvider::retain() const
{
    if (owned_)
        return;
    // Uses malloc because the destructor calls free. An empty block still asks for 1 byte, since
    // malloc(0) may return null and would look like a failure.
    void* copy = std::malloc(size_ ? size_ : 1);
    if (!copy)
        throw std::bad_alloc();
    if (size_)
        std::memcpy(copy, pointer_, size_);
    // Switched only once the copy is complete, so a failed allocation leaves the provider as it
    // was. Pointers handed out earlier still refer to the borrowed memory.
    pointer_ = copy;
    owned_ = true;
}

unsigned long MemoryDataProvider::read(void* destination, unsigned long offset, unsigned long count) const
{
    if (offset >= size_)
        return 0;
    // With size 10, offset 8 and count 5, this copies 2. The test above keeps size_ - offset from
    // wrapping.
    unsigned long n = std::min(count, size_ - offset);
    std::memcpy(destination, static_cast<const unsigned char*>(pointer_) + offset, n);
    return n;
}

unsigned long ConstantDataProvider::read(void* destination, unsigned long count)
{
    unsigned long n = std::min(count, size_ - position_);
    std::memset(destination, value_, n);
    position_ += n;
    return n;
}

unsigned long ConstantDataProvider::advance(unsigned long count)
{
    unsigned long n = std::min(count, size_ - position_);
    position_ += n;
    return n;
}

SubStreamDataProvider::SubStreamDataProvider(std::shared_ptr<SequentialDataProvider> source, unsigned long offset,
                                             unsigned long length)
    : source_(std::move(source)), offset_(offset), length_(length)
{
    // Puts the shared source at the window's start, whatever its position was before.
    rewind();
}

void SubStreamDataProvider::rewind()
{
    source_->rewind();
    source_->advance(offset_);
    position_ = 0;
}

unsigned long SubStreamDataProvider::read(void* destination, unsigned long count)
{
    unsigned long n = std::min(count, length_ - position_);
    source_->read(destination, n);
    position_ += n;
    return n;
}

unsigned long SubStreamDataProvider::advance(unsigned long count)
{
    unsigned long n = std::min(count, length_ - position_);
    source_->advance(n);
    position_ += n;
    return n;
}

const void* SubBlockDataProvider::data() const
{
    // Asks the source each time instead of keeping the pointer, which a retain() may change.
    return static_cast<const unsigned char*>(source_->data()) + offset_;
}

unsigned long SubBlockDataProvider::read(void* destination, unsigned long position, unsigned long count) const
{
    if (position >= size_)
        return 0;
    unsigned long n = std::min(count, size_ - position);
    std::memcpy(destination, static_cast<const unsigned char*>(data()) + position, n);
    return n;
}

unsigned long SequentialDataProviderAdapter::read(void* destination, unsigned long count)
{
    unsigned long n = std::min(count, length_ - position_);
    if (n == 0)
        return 0;
    source_->read(destination, offset_ + position_, n);
    position_ += n;
    return n;
}

unsigned long SequentialDataProviderAdapter::advance(unsigned long count)
{
    unsigned long n = std::min(count, length_ - position_);
    position_ += n;
    return n;
}

RandomAccessDataProviderAdapter::~RandomAccessDataProviderAdapter()
{
    std::free(block_);
}

const void* RandomAccessDataProviderAdapter::data() const
{
    if (block_)
        return block_;
    auto* block = static_cast<unsigned char*>(std::malloc(size_ ? size_ : 1));
    if (!block)
        throw std::bad_alloc();
    source_->rewind();
    unsigned long filled = 0;
    // A read may return fewer bytes than asked for, so this goes on until the block is full; 0
    // means the source has ended.
    while (filled < size_) {
        unsigned long n = source_->read(block + filled, size_ - filled);
        if (n == 0) {
            std::free(block);
            throw std::range_error("Insufficient data");
        }
        filled += n;
    }
    // Kept only when full. After a failure block_ is still null, and the next call rewinds and
    // starts again.
    block_ = block;
    return block_;
}

unsigned long RandomAccessDataProviderAdapter::read(void* destination, unsigned long offset, unsigned long count) const
{
    // Tested before data(), so a read beyond the end does not load the source.
    if (offset >= size_)
        return 0;
    const auto* block = static_cast<const unsigned char*>(data());
    unsigned long n = std::min(count, size_ - offset);
    std::memcpy(destination, block + offset, n);
    return n;
}

} // namespace base
