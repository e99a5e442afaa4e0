/*
 * Checks the digests against published vectors and against the openssl command run on the same
 * input, and the random source for length and variation. The session header is included for its
 * shell helpers; no keyring is started here.
 */
#include "platform/security/Digest.h"
#include "platform/security/Random.h"

#include "platform/security/testing/SecretServiceSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// RFC 1321's own test suite.
TEST(DigestTest, MD5MatchesThePublishedVectorsWholeAndStreamed)
{
    const std::vector<std::pair<std::string, std::string>> table = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // Each input is hashed whole, then one byte at a time. The 80-byte row crosses MD5's 64-byte
    // block boundary, so the streamed form must carry its state from one block to the next; the
    // empty row finishes without an update.
    for (const auto& [input, expected] : table) {
        EXPECT_EQ(sec::hexString(sec::md5(input)), expected) << input;
        sec::MD5 streamed;
        for (char c : input)
            streamed.update(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&c), 1));
        EXPECT_EQ(sec::hexString(streamed.finish()), expected) << input;
    }
}

// openssl is the peer for the other digests.
TEST(DigestTest, SHA256AndHMACMatchOpenSSL)
{
    const std::vector<std::pair<std::string, std::string>> table = {
        {"", "key"},
        {"abc", ""},
        {"6E0C2B7A-1B1C-4F1D-9E0A-2C3D4E5F6A7B_iOS_", "0D1C5A7E-93B2-4C16-8F0E-11A2B3C4D5E6"}};
    for (const auto& [message, key] : table) {
        using ns::testing::shellQuoted;
        // `printf %s` adds no newline that would change the digest. With -r the hex comes first on
        // the line, so the first 64 characters are the 32 bytes.
        const auto digest = ns::testing::runCommand("printf %s " + shellQuoted(message) + " | openssl dgst -sha256 -r");
        EXPECT_EQ(sec::hexString(sec::sha256(message)), digest.output.substr(0, 64)) << message;
        const auto mac = ns::testing::runCommand("printf %s " + shellQuoted(message) +
                                                 " | openssl dgst -sha256 -r -hmac " + shellQuoted(key));
        EXPECT_EQ(sec::hexString(sec::hmacSHA256(key, message)), mac.output.substr(0, 64)) << message << key;
    }
    // RFC 4231, case 2.
    EXPECT_EQ(sec::hexString(sec::hmacSHA256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(DigestTest, RandomBytesHaveTheAskedLengthAndDiffer)
{
    EXPECT_TRUE(sec::randomBytes(0).empty());
    const auto a = sec::randomBytes(32);
    const auto b = sec::randomBytes(32);
    EXPECT_EQ(a.size(), 32u);
    // Two honest 32-byte draws coincide with a chance of 1 in 2^256, so equality means the output
    // is not random.
    EXPECT_NE(a, b);
}

} // namespace
