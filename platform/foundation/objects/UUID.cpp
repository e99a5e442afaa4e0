/*
 * Makes, parses and prints 16-byte identifiers held in text order, so bytes_[0] gives the first
 * two hex digits. Parsing accepts any version, and fromString() reads what UUIDString() writes
 * back to the same bytes.
 */
#include "platform/foundation/objects/UUID.h"

#include <random>

#include <sys/random.h>

namespace ns {

UUID UUID::create()
{
    UUID u;
    std::size_t got = 0;
    while (got < u.bytes_.size()) {
        ssize_t n = ::getrandom(u.bytes_.data() + got, u.bytes_.size() - got, 0);
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    // Still short only when getrandom gave up; all 16 bytes are then drawn afresh, not just the
    // rest.
    if (got < u.bytes_.size()) {
        std::random_device rd;
        for (auto& b : u.bytes_)
            b = std::uint8_t(rd());
    }
    // Version and variant bits: 0xAB in byte 6 becomes 0x4B, 0xFF in byte 8 becomes 0xBF.
    u.bytes_[6] = std::uint8_t((u.bytes_[6] & 0x0F) | 0x40);
    u.bytes_[8] = std::uint8_t((u.bytes_[8] & 0x3F) | 0x80);
    return u;
}

std::optional<UUID> UUID::fromString(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    UUID u;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        // The length check and the even group sizes keep a pair from running past the end; the 32
        // digits fill exactly 16 bytes.
        int v[2];
        for (int k = 0; k < 2; ++k) {
            char c = text[i + std::size_t(k)];
            if (c >= '0' && c <= '9')
                v[k] = c - '0';
            else if (c >= 'a' && c <= 'f')
                v[k] = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v[k] = c - 'A' + 10;
            else
                return std::nullopt;
        }
        u.bytes_[byte++] = std::uint8_t(v[0] << 4 | v[1]);
        i += 2;
    }
    return u;
}

std::string UUID::UUIDString() const
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += hex[bytes_[i] >> 4];
        out += hex[bytes_[i] & 15];
    }
    return out;
}

} // namespace ns
