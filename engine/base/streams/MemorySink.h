/*
 * Gathers written bytes in one growing block; a later write() may move it, so a pointer from ptr()
 * holds only until then.
 */
#pragma once

#include "engine/base/streams/MemoryBuffer.h"
#include "engine/base/streams/Sink.h"

namespace base {

// Collects everything written, in memory.
class MemorySink : public Sink {
public:
    void write(const unsigned char* begin, const unsigned char* end) override;
    void flush() override {}

    const unsigned char* ptr() const { return buffer_.ptr(); }
    unsigned long size() const { return buffer_.length(); }

private:
    MemoryBuffer<unsigned char> buffer_;
};

} // namespace base
