#pragma once

#include "engine/base/streams/Sink.h"

namespace base {

// Writes to an open output stream (a file descriptor, not owned); stream errors are faults.
class NSOutputStreamSink : public Sink {
public:
    explicit NSOutputStreamSink(int stream) : stream_(stream) {}

    // Writes every byte; a failed or short write (a full disk) throws a Fault with the stream's error.
    void write(const unsigned char* begin, const unsigned char* end) override;
    void flush() override {}

protected:
    NSOutputStreamSink() = default;
    int stream_ = -1;
};

} // namespace base
