/*
 * Encodes bytes as base64: three input bytes gather in pending_, become four symbols in block_,
 * and full blocks go to next_. flush() must end the input, as it pads and sends the rest.
 */
#include "engine/base/Base64Encoder.h"

namespace base {

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

void Base64Encoder::write(const unsigned char* begin, const unsigned char* end)
{
    while (begin < end) {
        pending_[pendingCount_++] = *begin++;
        if (pendingCount_ < 3)
            continue;
        pendingCount_ = 0;
        unsigned v = (pending_[0] << 16) | (pending_[1] << 8) | pending_[2];
        block_[blockFill_++] = kAlphabet[(v >> 18) & 63];
        block_[blockFill_++] = kAlphabet[(v >> 12) & 63];
        block_[blockFill_++] = kAlphabet[(v >> 6) & 63];
        block_[blockFill_++] = kAlphabet[v & 63];
        // The fill grows by four, so this equality is met only if kBlockSize is a multiple of
        // four.
        if (blockFill_ == kBlockSize) {
            blockFill_ = 0;
            next_->write(block_, block_ + kBlockSize);
        }
    }
}

void Base64Encoder::flush()
{
    // One leftover byte gives two symbols and "==", two give three and "=": 0x41 becomes "QQ==".
    if (pendingCount_ > 0) {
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
