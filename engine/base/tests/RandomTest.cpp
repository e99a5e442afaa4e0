/*
 * Checks the random generator, the murmur3 hash and the permutation built on it against
 * independent results. The generator is compared with fixed draws and with the standard library's
 * minstd_rand0. A second hash implementation is itself checked against known values, then serves
 * as the measure for other lengths and seeds and for the permutation's floats.
 */
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// MurmurHash3_x86_32 written again from the published description, byte by byte, to check the engine's.
std::uint32_t referenceMurmur3(const std::vector<unsigned char>& data, std::uint32_t seed)
{
    auto rotl = [](std::uint32_t x, unsigned r) { return (x << r) | (x >> (32 - r)); };
    auto mixK = [&](std::uint32_t k) { return rotl(k * 0xcc9e2d51u, 15) * 0x1b873593u; };
    std::uint32_t h = seed;
    std::size_t i = 0;
    // Written as i + 4 <= size because size - 4 would wrap around for inputs shorter than four
    // bytes.
    for (; i + 4 <= data.size(); i += 4) {
        std::uint32_t k = 0;
        // Going from the highest byte down builds a little-endian word on any machine: bytes 01 02
        // 03 04 give 0x04030201.
        for (int b = 3; b >= 0; --b) {
            k = (k << 8) | data[i + b];
        }
        h = rotl(h ^ mixK(k), 13) * 5 + 0xe6546b64u;
    }
    std::uint32_t k = 0;
    // Takes the one to three bytes left over, last one first. The test comes before the decrement,
    // so the unsigned counter ends the loop correctly at zero: with five bytes, i is 4 and only
    // data[4] is read.
    for (std::size_t b = data.size() - i; b-- > 0;) {
        k = (k << 8) | data[i + b];
    }
    if (data.size() > i) {
        h ^= mixK(k);
    }
    h ^= static_cast<std::uint32_t>(data.size());
    h = (h ^ (h >> 16)) * 0x85ebca6bu;
    h = (h ^ (h >> 13)) * 0xc2b2ae35u;
    return h ^ (h >> 16);
}

std::vector<unsigned char> bytesOf(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

TEST(RandomTest, DrawsFollowTheMinimalStandardGenerator)
{
    base::Random random;
    EXPECT_EQ(random(), 16807u);
    EXPECT_EQ(random(), 282475249u);
    // The first draws are 16807 and its square; this third product exceeds 2147483647 and shows
    // the reduction by the modulus.
    EXPECT_EQ(random(), 1622650073u);

    base::Random fresh;
    std::minstd_rand0 standard;
    for (int i = 0; i < 100000; ++i) {
        ASSERT_EQ(fresh(), standard()) << "draw " << i;
    }
}

TEST(RandomTest, TheProcessGeneratorIsOneSharedMinimalStandardSequence)
{
    base::Random& generator = base::Random::generator();
    EXPECT_EQ(&generator, &base::Random::generator());
    // Starts from whatever the shared generator gives next, since earlier draws in the process may
    // have moved it on; only the step between draws is checked.
    std::uint64_t previous = generator();
    for (int i = 0; i < 1000; ++i) {
        std::uint64_t next = generator();
        // The 64-bit type matters: the product of a 31-bit value and 16807 needs up to 46 bits.
        ASSERT_EQ(next, previous * 16807 % 2147483647);
        previous = next;
    }
}

TEST(HashTest, Murmur3MatchesThePublishedValues)
{
    struct Case {
        std::string text;
        std::uint32_t seed;
        std::uint32_t hash;
    };
    const Case published[] = {
        {"", 0, 0},
        {"", 1, 0x514E28B7u},
        {"", 0xffffffffu, 0x81F16F39u},
        {std::string(4, '\0'), 0, 0x2362F9DEu},
        {"aaaa", 0x9747b28cu, 0x5A97808Au},
        {"Hello, world!", 0x9747b28cu, 0x24884CBAu},
        {"The quick brown fox jumps over the lazy dog", 0x9747b28cu, 0x2FA826CDu},
    };
    for (const Case& c : published) {
        EXPECT_EQ(base::murmur3(c.text.data(), static_cast<int>(c.text.size()), c.seed), c.hash) << c.text;
        EXPECT_EQ(referenceMurmur3(bytesOf(c.text), c.seed), c.hash) << c.text;
    }

    // Every tail length and a spread of seeds against the independent version.
    std::minstd_rand0 bytes(42);
    for (std::uint32_t seed : {0u, 1u, 0x9747b28cu, 0xdeadbeefu, 0xffffffffu}) {
        std::vector<unsigned char> data;
        // One byte is appended after each comparison, so length and data.size() stay equal.
        // Lengths 0 to 33 cover every remainder modulo four, with and without whole words before
        // it.
        for (int length = 0; length <= 33; ++length) {
            EXPECT_EQ(base::murmur3(data.data(), length, seed), referenceMurmur3(data, seed))
                << "length " << length << " seed " << seed;
            data.push_back(static_cast<unsigned char>(bytes()));
        }
    }
    EXPECT_THROW(base::murmur3("", -1, 0), std::invalid_argument);
}

TEST(HashTest, PermutationValuesAreTheScaledHashOfTheIndex)
{
    const unsigned int seeds[] = {0u, 7u, 0x9747b28cu};
    for (unsigned int seed : seeds) {
        base::RandomPermutation permutation(seed);
        for (unsigned int index : {0u, 1u, 255u, 256u, 65537u, 0x12345678u, 0xffffffffu}) {
            // The index is hashed as four bytes, lowest first, spelled out so that the expectation
            // does not depend on the machine's byte order.
            const std::vector<unsigned char> le = {
                static_cast<unsigned char>(index), static_cast<unsigned char>(index >> 8),
                static_cast<unsigned char>(index >> 16), static_cast<unsigned char>(index >> 24)};
            const float expected = static_cast<float>(referenceMurmur3(le, seed)) * 0x1p-32f;
            const float value = permutation.fvalue(index);
            EXPECT_EQ(value, expected);
            EXPECT_GE(value, 0.0f);
            // One itself is allowed: a hash such as 0xffffffff rounds up to 2^32 when converted to
            // float, and scaling then gives exactly 1.
            EXPECT_LE(value, 1.0f);
            // A new object with the same seed gives the same value, so earlier calls leave no
            // trace in the result.
            EXPECT_EQ(base::RandomPermutation(seed).fvalue(index), value);
        }
    }
    // Seeds give unrelated sequences.
    base::RandomPermutation a(1), b(2);
    int same = 0;
    for (unsigned int i = 0; i < 100; ++i) {
        same += a.fvalue(i) == b.fvalue(i);
    }
    // Two chance matches among a hundred are tolerated, as different hashes can round to one
    // float.
    EXPECT_LT(same, 3);
}

} // namespace
