#include "platform/ca/ColumnWarp.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ca {

namespace {

constexpr std::int64_t kFixedOne = 1 << 16;
constexpr std::int64_t kFixedHalf = kFixedOne / 2;

bool fitsFixed(std::int64_t v)
{
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

// Row `i` of the map applied to the centre of the first pixel of target row `line`, rounded as pixman rounds
// it (whole and fractional parts of the point multiplied apart).
std::int64_t rowStart(const FixedHomography& m, int i, std::int64_t line)
{
    const std::int64_t whole = std::int64_t(m[i][1]) * line + m[i][2];
    const std::int64_t fraction = std::int64_t(m[i][0]) * kFixedHalf + std::int64_t(m[i][1]) * kFixedHalf;
    return whole + ((fraction + 0x8000) >> 16);
}

// Pixman shifts the coordinate as an unsigned 64-bit number before dividing, and keeps the low 32 bits of the
// quotient: a coordinate left of or above the source lands far away (and samples nothing), as it does there.
std::int64_t fixedQuotient(std::int64_t value, std::int64_t w)
{
    return std::int32_t(std::uint32_t((std::uint64_t(value) << 16) / std::uint64_t(w)));
}

// floor(value * 65536 / w), for a positive w.
std::int64_t floorQuotient(std::int64_t value, std::int64_t w)
{
    const std::int64_t num = value * kFixedOne;
    return num / w - (num % w < 0 ? 1 : 0);
}

// What the row stepping keeps in 32 bits stays below this in size, so that a step and a carry added to it fit.
constexpr std::int64_t kNarrow = std::int64_t(1) << 30;

// The weight pixman's bilinear filter gives the far pixel: seven bits of the fraction, widened to eight.
std::uint32_t weightOf(std::int64_t fixed)
{
    return std::uint32_t((fixed >> 9) & 0x7f) << 1;
}

// Four pixels blended by weights that sum to 65536 (the products of the column's and the row's), each channel
// truncated, as pixman's bilinear interpolation does. Both weights are even: halving the row's keeps the first
// sums in 16 bits and the second in 32, and the quotient exact.
std::uint32_t blend(std::uint32_t tl, std::uint32_t tr, std::uint32_t bl, std::uint32_t br, std::uint32_t dx,
                    std::uint32_t dy)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(_mm_cvtsi64_si128(std::int64_t(tl | std::uint64_t(tr) << 32)), zero);
    const __m128i bottom = _mm_unpacklo_epi8(_mm_cvtsi64_si128(std::int64_t(bl | std::uint64_t(br) << 32)), zero);
    const short half = short(dy >> 1);
    // Down the column: left pixel's channels in lanes 0-3, the right one's in 4-7.
    const __m128i down = _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(short(128 - half))),
                                       _mm_mullo_epi16(bottom, _mm_set1_epi16(half)));
    // Across: each channel's left and right side by side, weighted and summed into 32 bits.
    const __m128i pairs = _mm_unpacklo_epi16(down, _mm_srli_si128(down, 8));
    __m128i sums = _mm_srli_epi32(_mm_madd_epi16(pairs, _mm_set1_epi32(int(dx << 16 | (256 - dx)))), 15);
    sums = _mm_packs_epi32(sums, sums);
    return std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sums, sums)));
#else
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const auto at = [shift](std::uint32_t p) { return (p >> shift) & 0xff; };
        const std::uint32_t sum =
            (at(tl) * (256 - dx) + at(tr) * dx) * (256 - dy) + (at(bl) * (256 - dx) + at(br) * dx) * dy;
        out |= (sum >> 16) << shift;
    }
    return out;
#endif
}

} // namespace

bool warpsByColumns(const FixedHomography& m, int width, int height)
{
    if (width <= 0 || height <= 0 || m[0][1] != 0 || m[2][1] != 0)
        return false;
    // An affine map takes pixman's affine paths, which round otherwise.
    if (m[2][0] == 0 && m[2][2] == kFixedOne)
        return false;
    const std::int64_t last = width - 1;
    for (std::int64_t line : {std::int64_t(0), std::int64_t(height - 1)}) {
        for (int i = 0; i < 3; ++i) {
            const std::int64_t start = rowStart(m, i, line);
            if (!fitsFixed(start) || !fitsFixed(start + last * m[i][0]))
                return false;
        }
    }
    const std::int64_t w0 = rowStart(m, 2, 0);
    for (std::int64_t col : {std::int64_t(0), last}) {
        const std::int64_t w = w0 + col * m[2][0];
        if (w <= 0)
            return false;
        // Pixman keeps the quotients in 32 bits; these are stepped in 64, so they must fit. Along a row and down
        // a column they are monotonic, so the corners bound them.
        for (int i : {0, 1})
            for (std::int64_t line : {std::int64_t(0), std::int64_t(height - 1)})
                if (const std::int64_t v = rowStart(m, i, line) + col * m[i][0];
                    v >= 0 && !fitsFixed(v * kFixedOne / w + kFixedOne))
                    return false;
        // The source row and its step a row are stepped in 32 bits (the depth fits already, as a fixed value).
        const std::int64_t rows[] = {floorQuotient(rowStart(m, 1, 0) + col * m[1][0], w),
                                     floorQuotient(rowStart(m, 1, height - 1) + col * m[1][0], w),
                                     floorQuotient(m[1][1], w)};
        for (std::int64_t v : rows)
            if (v >= kNarrow || v < -kNarrow)
                return false;
    }
    return true;
}

void warpColumns(const FixedHomography& m, const PixelPlane& source, std::uint32_t* target, int width, int height,
                 std::size_t targetStride)
{
    // Per column, apart so that the row loop streams through them: the depth, the source column and its weight,
    // and the source row's fixed coordinate as floor(numerator / w) plus a remainder, with their step a row.
    const std::size_t n = std::size_t(width);
    auto ws = std::make_unique_for_overwrite<std::int64_t[]>(n), qs = std::make_unique_for_overwrite<std::int64_t[]>(n),
         rs = std::make_unique_for_overwrite<std::int64_t[]>(n),
         dqs = std::make_unique_for_overwrite<std::int64_t[]>(n),
         drs = std::make_unique_for_overwrite<std::int64_t[]>(n);
    auto x1s = std::make_unique_for_overwrite<int[]>(n);
    auto dxs = std::make_unique_for_overwrite<std::uint32_t[]>(n);
    // 1: the left pixel lies in the source, 2: the right one.
    auto sides = std::make_unique_for_overwrite<std::uint8_t[]>(n);
    const std::int64_t x = rowStart(m, 0, 0), w = rowStart(m, 2, 0), y = rowStart(m, 1, 0);
    const std::int64_t step = std::int64_t(m[1][1]) * kFixedOne;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t cw = w + std::int64_t(i) * m[2][0];
        ws[i] = cw;
        const std::int64_t sx = fixedQuotient(x + std::int64_t(i) * m[0][0], cw) - kFixedHalf;
        dxs[i] = weightOf(sx);
        x1s[i] = int(sx >> 16);
        sides[i] = std::uint8_t((x1s[i] >= 0 && x1s[i] < source.width ? 1 : 0) |
                                (x1s[i] + 1 >= 0 && x1s[i] + 1 < source.width ? 2 : 0));
        const std::int64_t num = (y + std::int64_t(i) * m[1][0]) * kFixedOne;
        std::int64_t q = num / cw, r = num % cw;
        if (r < 0)
            q -= 1, r += cw;
        qs[i] = q, rs[i] = r;
        std::int64_t dq = step / cw, dr = step % cw;
        if (dr < 0)
            dq -= 1, dr += cw;
        dqs[i] = dq, drs[i] = dr;
    }
    // A block of columns at a time down all the rows, so that the columns' state stays in the nearest cache, in
    // 32 bits (what `warpsByColumns` makes sure of).
    constexpr std::size_t kBlock = 64;
    std::int32_t q[kBlock], dq[kBlock];
    std::uint32_t r[kBlock], dr[kBlock], wk[kBlock];
    const auto* base = reinterpret_cast<const std::uint8_t*>(source.pixels);
    const std::size_t sourceStride = source.stride;
    const auto rowOf = [&](int y) {
        return reinterpret_cast<const std::uint32_t*>(base + std::size_t(y) * sourceStride);
    };
    // The rows whose next row lies in the source too.
    const unsigned pairedRows = unsigned(std::max(0, source.height - 1));
    for (std::size_t b0 = 0; b0 < n; b0 += kBlock) {
        const std::size_t count = std::min(kBlock, n - b0);
        for (std::size_t k = 0; k < count; ++k) {
            q[k] = std::int32_t(qs[b0 + k]), dq[k] = std::int32_t(dqs[b0 + k]);
            r[k] = std::uint32_t(rs[b0 + k]), dr[k] = std::uint32_t(drs[b0 + k]), wk[k] = std::uint32_t(ws[b0 + k]);
        }
        auto* out = reinterpret_cast<std::uint8_t*>(target) + b0 * 4;
        for (int line = 0; line < height; ++line, out += targetStride) {
            auto* row = reinterpret_cast<std::uint32_t*>(out);
            for (std::size_t k = 0; k < count; ++k) {
                const std::size_t i = b0 + k;
                const std::int32_t qk = q[k];
                const std::int64_t sy =
                    (qk >= 0 ? qk
                             : fixedQuotient(y + std::int64_t(i) * m[1][0] + line * std::int64_t(m[1][1]), ws[i])) -
                    kFixedHalf;
                // The next row's. The carry goes either way: taken as a mask, not a branch that would be
                // mispredicted half the time.
                const std::uint32_t next = r[k] + dr[k];
                const std::uint32_t carry = 0u - std::uint32_t(next >= wk[k]);
                q[k] = std::int32_t(std::uint32_t(qk) + std::uint32_t(dq[k]) - carry);
                r[k] = next - (wk[k] & carry);
                const std::uint32_t dy = weightOf(sy);
                const int y1 = int(sy >> 16), x1 = x1s[i];
                std::uint32_t tl = 0, tr = 0, bl = 0, br = 0;
                if (sides[i] == 3 && unsigned(y1) < pairedRows) {
                    const std::uint32_t* top = rowOf(y1) + x1;
                    const std::uint32_t* bottom = rowOf(y1 + 1) + x1;
                    tl = top[0], tr = top[1], bl = bottom[0], br = bottom[1];
                } else {
                    const bool left = sides[i] & 1, right = sides[i] & 2;
                    if (y1 >= 0 && y1 < source.height) {
                        const std::uint32_t* at = rowOf(y1);
                        tl = left ? at[x1] : 0;
                        tr = right ? at[x1 + 1] : 0;
                    }
                    if (y1 + 1 >= 0 && y1 + 1 < source.height) {
                        const std::uint32_t* at = rowOf(y1 + 1);
                        bl = left ? at[x1] : 0;
                        br = right ? at[x1 + 1] : 0;
                    }
                }
                row[k] = blend(tl, tr, bl, br, dxs[i], dy);
            }
        }
    }
}

} // namespace ca
