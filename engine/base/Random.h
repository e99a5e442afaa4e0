#pragma once

#include <cstdint>

namespace base {

// The minimal standard generator of Park and Miller (the same sequence as std::minstd_rand0).
class Random {
public:
    using result_type = std::uint32_t;
    static constexpr result_type multiplier = 16807;
    static constexpr result_type modulus = 2147483647;

    // The one process-wide generator; main thread only, its state is not locked.
    static Random& generator();

    Random() = default;

    static constexpr result_type min() { return 1; }
    static constexpr result_type max() { return modulus - 1; }
    result_type operator()();

private:
    result_type state_ = 1;
};

// A stable pseudo-random value in [0, 1] for each index, from a seed.
class RandomPermutation {
public:
    explicit RandomPermutation(unsigned int seed) : seed_(seed) {}

    float fvalue(unsigned int index) const;

private:
    std::uint32_t seed_;
};

// MurmurHash3_x86_32.
std::uint32_t murmur3(const void* data, int length, unsigned int seed);

} // namespace base
