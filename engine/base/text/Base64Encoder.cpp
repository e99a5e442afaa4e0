/*
 * Turns bytes into Base64 text, gathered in block_ and passed to the next sink whenever it is
 * full. Input may be split anywhere: one or two bytes that do not complete a group of three wait
 * in pending_ for the next write(). Nothing is padded until flush(), which must come last for the
 * tail to reach the sink.
 */
#include "engine/base/text/Base64Encoder.h"

#include <algorithm>
#include <cstddef>

namespace base {

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

inline void encodeGroup(unsigned v, unsigned char* out)
{
    out[0] = static_cast<unsigned char>(kAlphabet[(v >> 18) & 63]);
    out[1] = static_cast<unsigned char>(kAlphabet[(v >> 12) & 63]);
    out[2] = static_cast<unsigned char>(kAlphabet[(v >> 6) & 63]);
    out[3] = static_cast<unsigned char>(kAlphabet[v & 63]);
}
} // namespace

void Base64Encoder::write(const unsigned char* begin, const unsigned char* end)
{
    // Complete the group left over from the last write.
    while (pendingCount_ > 0 && begin < end) {
        pending_[pendingCount_++] = *begin++;
        if (pendingCount_ == 3) {
            pendingCount_ = 0;
            encodeGroup((pending_[0] << 16) | (pending_[1] << 8) | pending_[2], block_ + blockFill_);
            blockFill_ += 4;
            if (blockFill_ == kBlockSize) {
                // Cleared before the call: if the next sink throws, a later group must not be
                // written past the end of the block.
                blockFill_ = 0;
                next_->write(block_, block_ + kBlockSize);
            }
        }
    }
    // Whole groups go straight into the block, as many as fit at a time.
    while (end - begin >= 3) {
        // blockFill_ is a multiple of 4 and below kBlockSize here, so at least one group fits and
        // each round makes progress.
        const auto groups =
            static_cast<unsigned>(std::min<std::ptrdiff_t>((end - begin) / 3, (kBlockSize - blockFill_) / 4));
        unsigned char* out = block_ + blockFill_;
        for (unsigned g = 0; g < groups; ++g, begin += 3, out += 4)
            encodeGroup((begin[0] << 16) | (begin[1] << 8) | begin[2], out);
        blockFill_ += groups * 4;
        if (blockFill_ == kBlockSize) {
            blockFill_ = 0;
            next_->write(block_, block_ + kBlockSize);
        }
    }
    // At most two bytes are left, and pending_ is empty if there are any, since the first loop
    // stops with a partial group only when the input has run out.
    while (begin < end)
        pending_[pendingCount_++] = *begin++;
}

void Base64Encoder::flush()
{
    if (pendingCount_ > 0) {
        // The missing bytes count as zero: a lone "M" (0x4D) becomes 0x4D0000, symbols 19 and 16,
        // hence "TQ==", and "Ma" becomes "TWE=". Four free places are certain, as a full block has
        // already been sent.
        unsigned v = pending_[0] << 16;
        if (pendingCount_ == 2)
            v |= pending_[1] << 8;
        block_[blockFill_++] = kAlphabet[(v >> 18) & 63];
        block_[blockFill_++] = kAlphabet[(v >> 12) & 63];
        block_[blockFill_++] = pendingCount_ == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        block_[blockFill_++] = '=';
        pendingCount_ = 0;
    }
    if (blockFill_ > 0) {
        unsigned filled = blockFill_;
        blockFill_ = 0;
        next_->write(block_, block_ + filled);
    }
    next_->flush();
}

} // namespace base
