/*
 * Decodes base64 text that may arrive in pieces of any size: symbols gather in pending_ across
 * writes, four of them yield three bytes for next_, and flush() releases a shorter last group.
 */
#include "engine/base/Base64Decoder.h"

namespace base {

namespace {
int symbolValue(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}
} // namespace

void Base64Decoder::write(const unsigned char* begin, const unsigned char* end)
{
    for (; begin < end; ++begin) {
        int v = symbolValue(*begin);
        // Line breaks and '=' padding are skipped without being counted, so pendingCount_ alone
        // tells how long the last group is.
        if (v < 0)
            continue;
        pending_[pendingCount_++] = static_cast<unsigned char>(v);
        if (pendingCount_ == 4) {
            pendingCount_ = 0;
            unsigned bits = (pending_[0] << 18) | (pending_[1] << 12) | (pending_[2] << 6) | pending_[3];
            unsigned char out[3] = {static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 8),
                                    static_cast<unsigned char>(bits)};
            next_->write(out, out + 3);
        }
    }
}

void Base64Decoder::flush()
{
    // Two symbols give one byte and three give two: "QQ" becomes 0x41. A lone symbol holds just
    // six bits and is dropped.
    if (pendingCount_ >= 2) {
        unsigned bits = (pending_[0] << 18) | (pending_[1] << 12) | (pendingCount_ == 3 ? pending_[2] << 6 : 0);
        unsigned char out[2] = {static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 8)};
        next_->write(out, out + (pendingCount_ - 1));
    }
    pendingCount_ = 0;
    next_->flush();
}

} // namespace base
