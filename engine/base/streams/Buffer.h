#pragma once

#include "engine/base/streams/Sink.h"

namespace base {

// Collects bytes and passes them on to the next sink in full blocks.
class Buffer : public Sink {
public:
    Buffer(Sink* next, unsigned long capacity);
    ~Buffer() override;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    void write(const unsigned char* begin, const unsigned char* end) override;
    void flush() override;

private:
    Sink* next_;
    unsigned char* start_;
    unsigned char* fill_;
    unsigned char* end_;
};

} // namespace base
