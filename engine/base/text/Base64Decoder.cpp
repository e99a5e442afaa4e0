/*
 * Turns Base64 text into bytes and hands them to the next sink in blocks. The text may be cut
 * anywhere between calls to write(), because pending_ carries up to three symbols of an unfinished
 * group over to the next call. Decoded bytes are not carried over: write() passes on its local
 * block before it returns. flush() decodes the tail, so it has to follow the last write().
 */
#include "engine/base/text/Base64Decoder.h"

#include <array>
#include <cstddef>

namespace base {

namespace {
// Symbol values; 0xff marks bytes outside the alphabet, which are skipped.
constexpr std::array<unsigned char, 256> kValues = [] {
    std::array<unsigned char, 256> values{};
    values.fill(0xff);
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (unsigned i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(alphabet[i])] = static_cast<unsigned char>(i);
    return values;
}();

// A multiple of 3, as emit() adds three bytes at a time and tests for a full block by equality.
constexpr std::size_t kBlockSize = 3 * 1024;
} // namespace

void Base64Decoder::write(const unsigned char* begin, const unsigned char* end)
{
    unsigned char block[kBlockSize];
    std::size_t fill = 0;
    auto emit = [&](unsigned bits) {
        block[fill] = static_cast<unsigned char>(bits >> 16);
        block[fill + 1] = static_cast<unsigned char>(bits >> 8);
        block[fill + 2] = static_cast<unsigned char>(bits);
        fill += 3;
        if (fill == kBlockSize) {
            fill = 0;
            next_->write(block, block + kBlockSize);
        }
    };
    while (begin < end) {
        // Four clean symbols in a row decode at once; anything else takes the careful path.
        if (pendingCount_ == 0 && end - begin >= 4) {
            const unsigned a = kValues[begin[0]], b = kValues[begin[1]], c = kValues[begin[2]], d = kValues[begin[3]];
            // Symbol values stop at 63 while the 0xff marker has its top bit set, so one test on
            // the combined bits covers all four.
            if (((a | b | c | d) & 0x80) == 0) {
                emit((a << 18) | (b << 12) | (c << 6) | d);
                begin += 4;
                continue;
            }
        }
        const unsigned v = kValues[*begin++];
        if (v == 0xff)
            continue;
        pending_[pendingCount_++] = static_cast<unsigned char>(v);
        if (pendingCount_ == 4) {
            pendingCount_ = 0;
            // For example "TWFu" has the values 19, 22, 5 and 46, which join to 0x4D616E, the
            // bytes of "Man".
            emit((pending_[0] << 18) | (pending_[1] << 12) | (pending_[2] << 6) | pending_[3]);
        }
    }
    if (fill > 0)
        next_->write(block, block + fill);
}

void Base64Decoder::flush()
{
    // Two symbols hold 12 bits and give one byte, three hold 18 and give two; the spare low bits
    // are dropped. A single symbol has too few bits for a byte and is discarded.
    if (pendingCount_ >= 2) {
        unsigned bits = (pending_[0] << 18) | (pending_[1] << 12) | (pendingCount_ == 3 ? pending_[2] << 6 : 0);
        unsigned char out[2] = {static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 8)};
        next_->write(out, out + (pendingCount_ - 1));
    }
    pendingCount_ = 0;
    next_->flush();
}

} // namespace base
