/*
 * Produces repeatable pseudo-random numbers in two ways. Random steps a stored state, so a result
 * depends on how many calls came before it, and users of generator() draw from one shared
 * sequence. RandomPermutation instead hashes the index with its seed through murmur3, so indices
 * can be asked for in any order.
 */
#include "engine/base/Random.h"

#include <stdexcept>

namespace base {

Random& Random::generator()
{
    static Random random;
    return random;
}

Random::result_type Random::operator()()
{
    // Schrage's method: state * 16807 mod (2^31 - 1) without overflowing 32 bits.
    constexpr std::int32_t q = 127773;
    constexpr std::int32_t r = 2836;
    const std::int32_t s = static_cast<std::int32_t>(state_);
    // The modulus equals 16807 * q + r, which keeps both products within 32 bits. State 1 gives
    // 16807; state 127773 gives 0 - 2836, and adding the modulus makes it 2147480811.
    std::int32_t next = static_cast<std::int32_t>(multiplier) * (s % q) - r * (s / q);
    if (next < 0) {
        next += static_cast<std::int32_t>(modulus);
    }
    state_ = static_cast<result_type>(next);
    return state_;
}

float RandomPermutation::fvalue(unsigned int index) const
{
    // The byte order is fixed here, so an index hashes alike on every host.
    const unsigned char bytes[4] = {static_cast<unsigned char>(index), static_cast<unsigned char>(index >> 8),
                                    static_cast<unsigned char>(index >> 16), static_cast<unsigned char>(index >> 24)};
    // Hashes close to 2^32 round up to it as floats, so exactly 1 is a possible result.
    return static_cast<float>(murmur3(bytes, 4, seed_)) * 0x1p-32f;
}

namespace {

std::uint32_t rotl(std::uint32_t x, int r)
{
    return (x << r) | (x >> (32 - r));
}

} // namespace

std::uint32_t murmur3(const void* data, int length, unsigned int seed)
{
    if (length < 0) {
        throw std::invalid_argument("murmur3: negative length");
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    const int blocks = length / 4;
    constexpr std::uint32_t c1 = 0xcc9e2d51;
    constexpr std::uint32_t c2 = 0x1b873593;
    std::uint32_t h = seed;

    for (int i = 0; i < blocks; ++i) {
        const unsigned char* b = bytes + 4 * i;
        std::uint32_t k =
            std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
        k *= c1;
        k = rotl(k, 15);
        k *= c2;
        h ^= k;
        h = rotl(h, 13);
        h = h * 5 + 0xe6546b64;
    }

    const unsigned char* tail = bytes + 4 * blocks;
    std::uint32_t k = 0;
    // Mixes in the one to three bytes left after the blocks; a length of 7 has one block and
    // enters at case 3. Multiples of four skip this.
    switch (length & 3) {
    case 3:
        k ^= std::uint32_t(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k ^= std::uint32_t(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k ^= tail[0];
        k *= c1;
        k = rotl(k, 15);
        k *= c2;
        h ^= k;
    }

    h ^= static_cast<std::uint32_t>(length);
    h ^= h >> 16;
    h *= 0x85ebca6b;
    h ^= h >> 13;
    h *= 0xc2b2ae35;
    h ^= h >> 16;
    return h;
}

} // namespace base
