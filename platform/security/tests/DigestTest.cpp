#include "platform/security/Digest.h"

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
    for (const auto& [input, expected] : table) {
        EXPECT_EQ(sec::hexString(sec::md5(input)), expected) << input;
        sec::MD5 streamed;
        for (char c : input)
            streamed.update(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&c), 1));
        EXPECT_EQ(sec::hexString(streamed.finish()), expected) << input;
    }
}

} // namespace
