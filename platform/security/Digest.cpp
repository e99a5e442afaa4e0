/*
 * Computes MD5, SHA-256 and HMAC-SHA256 digests through OpenSSL and writes bytes as lowercase hex.
 * MD5 can be fed piece by piece through an object that owns an OpenSSL context, while the other
 * digests take their whole input in one call. Text is hashed as its raw bytes, without a
 * terminating zero.
 */
#include "platform/security/Digest.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace sec {

MD5::MD5() : ctx_(EVP_MD_CTX_new())
{
    if (!ctx_ || EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(ctx_), EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 is not available");
}

MD5::~MD5()
{
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_));
}

void MD5::update(std::span<const std::uint8_t> bytes)
{
    // An empty span may carry a null pointer and would not change the digest, so it is skipped.
    if (!bytes.empty())
        EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), bytes.data(), bytes.size());
}

MD5Digest MD5::finish()
{
    MD5Digest out{};
    unsigned int length = 0;
    auto* ctx = static_cast<EVP_MD_CTX*>(ctx_);
    EVP_DigestFinal_ex(ctx, out.data(), &length);
    // A finalised context takes no more data until it is initialised again, so this readies the
    // object for a new message.
    EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
    return out;
}

MD5Digest md5(std::span<const std::uint8_t> bytes)
{
    MD5 digest;
    digest.update(bytes);
    return digest.finish();
}

MD5Digest md5(std::string_view text)
{
    return md5(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

namespace {

std::span<const std::uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

SHA256Digest sha256(std::span<const std::uint8_t> bytes)
{
    SHA256Digest out{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
    return out;
}

SHA256Digest sha256(std::string_view text)
{
    return sha256(bytesOf(text));
}

SHA256Digest hmacSHA256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message)
{
    SHA256Digest out{};
    unsigned int length = 0;
    // An empty key still needs a valid pointer.
    static const std::uint8_t none = 0;
    if (!HMAC(EVP_sha256(), key.empty() ? &none : key.data(), int(key.size()), message.data(), message.size(),
              out.data(), &length))
        throw std::runtime_error("HMAC-SHA256 is not available");
    return out;
}

SHA256Digest hmacSHA256(std::string_view key, std::string_view message)
{
    return hmacSHA256(bytesOf(key), bytesOf(message));
}

std::string hexString(std::span<const std::uint8_t> bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        // The high half comes first and leading zeros are kept: 0xAF becomes "af" and 0x05 becomes
        // "05".
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

} // namespace sec
