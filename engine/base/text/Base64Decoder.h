#pragma once

#include "engine/base/streams/Sink.h"

namespace base {

// Decodes Base64 into the next sink; bytes outside the alphabet (white space, "=", anything else) are skipped.
class Base64Decoder : public Sink {
public:
    explicit Base64Decoder(Sink* next) : next_(next) {}

    void write(const unsigned char* begin, const unsigned char* end) override;
    void flush() override;

private:
    Sink* next_;
    unsigned char pending_[4];
    unsigned pendingCount_ = 0;
};

} // namespace base
