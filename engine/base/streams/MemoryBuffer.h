#pragma once

#include <cstdlib>
#include <cstring>
#include <new>

namespace base {

// A growable array of trivially copyable elements.
template <typename T> class MemoryBuffer {
public:
    MemoryBuffer() : ptr_(static_cast<T*>(std::malloc(128 * sizeof(T)))), capacity_(128)
    {
        if (!ptr_)
            throw std::bad_alloc();
    }
    ~MemoryBuffer() { std::free(ptr_); }
    MemoryBuffer(const MemoryBuffer&) = delete;
    MemoryBuffer& operator=(const MemoryBuffer&) = delete;

    // Grows the capacity to at least n (by doubling); returns the address just past the length.
    T* reserve(unsigned long n)
    {
        if (capacity_ < n) {
            unsigned long capacity = capacity_;
            while (capacity < n) {
                if (capacity > (~0ul / sizeof(T)) / 2)
                    throw std::bad_alloc();
                capacity *= 2;
            }
            // realloc grows a large block in place or moves its pages, where a new block would be copied into
            // and every page of it touched afresh.
            T* block = static_cast<T*>(std::realloc(ptr_, capacity * sizeof(T)));
            if (!block)
                throw std::bad_alloc();
            ptr_ = block;
            capacity_ = capacity;
        }
        return ptr_ + length_;
    }

    T* ptr() const { return ptr_; }
    unsigned long length() const { return length_; }
    unsigned long capacity() const { return capacity_; }
    void setLength(unsigned long length) { length_ = length; }

private:
    T* ptr_;
    unsigned long length_ = 0;
    unsigned long capacity_;
};

} // namespace base
