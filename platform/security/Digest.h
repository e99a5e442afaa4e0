#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sec {

using MD5Digest = std::array<std::uint8_t, 16>;
using SHA256Digest = std::array<std::uint8_t, 32>;

// MD5 is kept only where a peer or a stored format names it (content checksums, cache keys); it is
// no protection against a chosen collision.
MD5Digest md5(std::span<const std::uint8_t> bytes);
MD5Digest md5(std::string_view text);

SHA256Digest sha256(std::span<const std::uint8_t> bytes);
SHA256Digest sha256(std::string_view text);

// HMAC-SHA256 of `message` under `key`.
SHA256Digest hmacSHA256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message);
SHA256Digest hmacSHA256(std::string_view key, std::string_view message);

// Lower-case hexadecimal, two digits a byte.
std::string hexString(std::span<const std::uint8_t> bytes);

// Streaming form for content too large to hold at once.
class MD5 {
public:
    MD5();
    ~MD5();
    MD5(const MD5&) = delete;
    MD5& operator=(const MD5&) = delete;
    void update(std::span<const std::uint8_t> bytes);
    // Ends the digest; later updates start a new one.
    MD5Digest finish();

private:
    void* ctx_;
};

} // namespace sec
