#pragma once

#include "engine/base/streams/Sink.h"

namespace base {

// Base64 (standard alphabet, "=" padding, no line breaks) into the next sink, in blocks of 4096 symbols.
class Base64Encoder : public Sink {
public:
    explicit Base64Encoder(Sink* next) : next_(next) {}

    void write(const unsigned char* begin, const unsigned char* end) override;
    // Pads the last group, passes on what is left and resets, so the encoder can be used again.
    void flush() override;

private:
    static constexpr unsigned kBlockSize = 4096;

    Sink* next_;
    unsigned char pending_[3];
    unsigned pendingCount_ = 0;
    unsigned char block_[kBlockSize];
    unsigned blockFill_ = 0;
};

} // namespace base
