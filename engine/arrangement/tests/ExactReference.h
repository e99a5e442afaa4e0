#pragma once

// Exact reference for sums of products of doubles, independent of the code under test: each double is an
// integer mantissa times a power of two, and the sums are formed in 320-bit fixed-width integers.

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace exactref {

struct Wide {
    std::array<std::uint64_t, 5> limb{}; // little-endian

    static Wide from(unsigned __int128 v, int shift)
    {
        Wide w;
        w.limb[0] = static_cast<std::uint64_t>(v);
        w.limb[1] = static_cast<std::uint64_t>(v >> 64);
        for (; shift >= 64; shift -= 64) {
            for (int i = 4; i > 0; --i)
                w.limb[i] = w.limb[i - 1];
            w.limb[0] = 0;
        }
        if (shift > 0) {
            for (int i = 4; i > 0; --i)
                w.limb[i] = (w.limb[i] << shift) | (w.limb[i - 1] >> (64 - shift));
            w.limb[0] <<= shift;
        }
        return w;
    }
    void add(const Wide& o)
    {
        unsigned __int128 carry = 0;
        for (int i = 0; i < 5; ++i) {
            carry += static_cast<unsigned __int128>(limb[i]) + o.limb[i];
            limb[i] = static_cast<std::uint64_t>(carry);
            carry >>= 64;
        }
    }
    friend int compare(const Wide& a, const Wide& b)
    {
        for (int i = 4; i >= 0; --i)
            if (a.limb[i] != b.limb[i])
                return a.limb[i] < b.limb[i] ? -1 : 1;
        return 0;
    }
};

// x = mantissa * 2^exponent with an integer mantissa of at most 53 bits.
inline void decompose(double x, std::int64_t& mantissa, int& exponent)
{
    int e = 0;
    const double f = std::frexp(x, &e);
    mantissa = static_cast<std::int64_t>(std::ldexp(f, 53));
    exponent = e - 53;
}

struct Term {
    double p, q; // contributes p * q
};

// Exact sign of the sum of p*q over the terms. Exponents must stay within about 200 binary places of each
// other, which holds for the finite, moderate values the tests draw.
inline int sign(const std::vector<Term>& terms)
{
    struct Product {
        bool negative;
        unsigned __int128 magnitude;
        int exponent;
    };
    std::vector<Product> products;
    int lowest = 1 << 30;
    for (const Term& t : terms) {
        if (t.p == 0 || t.q == 0)
            continue;
        std::int64_t mp, mq;
        int ep, eq;
        decompose(t.p, mp, ep);
        decompose(t.q, mq, eq);
        const bool negative = (mp < 0) != (mq < 0);
        const unsigned __int128 m =
            static_cast<unsigned __int128>(mp < 0 ? -mp : mp) * static_cast<unsigned __int128>(mq < 0 ? -mq : mq);
        products.push_back({negative, m, ep + eq});
        lowest = std::min(lowest, ep + eq);
    }
    Wide positive, negative;
    for (const Product& pr : products)
        (pr.negative ? negative : positive).add(Wide::from(pr.magnitude, pr.exponent - lowest));
    return compare(positive, negative);
}

inline int signOfDifference(double a, double b, double c, double d)
{
    return sign({{a, b}, {-c, d}});
}

} // namespace exactref
