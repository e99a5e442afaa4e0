#include "platform/ca/ColumnWarp.h"

#include "platform/ca/Bands.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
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

std::array<int, 4> sourcePixelsRead(const FixedHomography& m, const PixelPlane& source, int x0, int y0, int x1, int y1)
{
    int sx0 = source.width, sy0 = source.height, sx1 = 0, sy1 = 0;
    const std::int64_t x = rowStart(m, 0, 0), w = rowStart(m, 2, 0);
    for (int i = x0; i < x1; ++i) {
        const std::int64_t cw = w + std::int64_t(i) * m[2][0];
        // The two columns across, as `columnsOf` finds them.
        const int column = int((fixedQuotient(x + std::int64_t(i) * m[0][0], cw) - kFixedHalf) >> 16);
        const int from = std::max(0, column), to = std::min(source.width, column + 2);
        if (from >= to)
            continue;
        // Down a column the rows are monotonic: its first and last target rows bound them.
        int top = source.height, bottom = 0;
        for (int line : {y0, y1 - 1}) {
            const std::int64_t num = rowStart(m, 1, line) + std::int64_t(i) * m[1][0];
            if (num < 0) {
                top = 0, bottom = source.height;
                break;
            }
            const int row = int((fixedQuotient(num, cw) - kFixedHalf) >> 16);
            top = std::min(top, std::max(0, row)), bottom = std::max(bottom, std::min(source.height, row + 2));
        }
        if (top >= bottom)
            continue;
        sx0 = std::min(sx0, from), sx1 = std::max(sx1, to), sy0 = std::min(sy0, top), sy1 = std::max(sy1, bottom);
    }
    if (sx0 >= sx1 || sy0 >= sy1)
        return {0, 0, 0, 0};
    return {sx0, sy0, sx1, sy1};
}

// ColumnWarp::Terms holds the columns and the lanes, so their types link as it does: a namespace named after the
// unit rather than an anonymous one.
namespace column_warp {

// Each column's own terms, worked out once: the depth, the source column and its weight, which of the two
// pixels across lie in the source, and the source row's fixed coordinate on the first row as floor(numerator /
// w) plus a remainder, with their step a row.
struct Columns {
    std::unique_ptr<std::int64_t[]> ws, qs, rs, dqs, drs;
    std::unique_ptr<int[]> x1s;
    std::unique_ptr<std::uint32_t[]> dxs;
    // 1: the left pixel lies in the source, 2: the right one.
    std::unique_ptr<std::uint8_t[]> sides;
    // The numerator's step a row, the same for every column.
    std::int64_t step = 0;
};

} // namespace column_warp

namespace {

using column_warp::Columns;

Columns columnsOf(const FixedHomography& m, const PixelPlane& source, std::size_t n)
{
    Columns c{std::make_unique_for_overwrite<std::int64_t[]>(n),  std::make_unique_for_overwrite<std::int64_t[]>(n),
              std::make_unique_for_overwrite<std::int64_t[]>(n),  std::make_unique_for_overwrite<std::int64_t[]>(n),
              std::make_unique_for_overwrite<std::int64_t[]>(n),  std::make_unique_for_overwrite<int[]>(n),
              std::make_unique_for_overwrite<std::uint32_t[]>(n), std::make_unique_for_overwrite<std::uint8_t[]>(n)};
    const std::int64_t x = rowStart(m, 0, 0), w = rowStart(m, 2, 0), y = rowStart(m, 1, 0);
    const std::int64_t step = std::int64_t(m[1][1]) * kFixedOne;
    c.step = step;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t cw = w + std::int64_t(i) * m[2][0];
        c.ws[i] = cw;
        const std::int64_t sx = fixedQuotient(x + std::int64_t(i) * m[0][0], cw) - kFixedHalf;
        c.dxs[i] = weightOf(sx);
        c.x1s[i] = int(sx >> 16);
        c.sides[i] = std::uint8_t((c.x1s[i] >= 0 && c.x1s[i] < source.width ? 1 : 0) |
                                  (c.x1s[i] + 1 >= 0 && c.x1s[i] + 1 < source.width ? 2 : 0));
        const std::int64_t num = (y + std::int64_t(i) * m[1][0]) * kFixedOne;
        std::int64_t q = num / cw, r = num % cw;
        if (r < 0)
            q -= 1, r += cw;
        c.qs[i] = q, c.rs[i] = r;
        std::int64_t dq = step / cw, dr = step % cw;
        if (dr < 0)
            dq -= 1, dr += cw;
        c.dqs[i] = dq, c.drs[i] = dr;
    }
    return c;
}

// Column i's stepped source row and remainder on target row `line`: what stepping from the first row gives, the
// numerator being linear in the row.
std::pair<std::int64_t, std::int64_t> rowAt(const Columns& c, std::size_t i, int line)
{
    if (line == 0)
        return {c.qs[i], c.rs[i]};
    const std::int64_t cw = c.ws[i], num = c.qs[i] * cw + c.rs[i] + std::int64_t(line) * c.step;
    std::int64_t q = num / cw, r = num % cw;
    if (r < 0)
        q -= 1, r += cw;
    return {q, r};
}

// Column i's pixel on target row `line`, whose stepped source row is `q`: pixman's quotient where the stepped
// one is negative (it lands far away there), and transparent beyond the source.
std::uint32_t sample(const FixedHomography& m, const PixelPlane& source, const Columns& c, std::size_t i, int line,
                     std::int32_t q)
{
    const std::int64_t sy =
        (q >= 0
             ? q
             : fixedQuotient(rowStart(m, 1, 0) + std::int64_t(i) * m[1][0] + line * std::int64_t(m[1][1]), c.ws[i])) -
        kFixedHalf;
    const std::uint32_t dy = weightOf(sy);
    const int y1 = int(sy >> 16), x1 = c.x1s[i];
    const auto rowOf = [&](int y) {
        return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(source.pixels) +
                                                      std::size_t(y) * source.stride);
    };
    std::uint32_t tl = 0, tr = 0, bl = 0, br = 0;
    if (c.sides[i] == 3 && y1 >= 0 && y1 + 1 < source.height) {
        const std::uint32_t* top = rowOf(y1) + x1;
        const std::uint32_t* bottom = rowOf(y1 + 1) + x1;
        tl = top[0], tr = top[1], bl = bottom[0], br = bottom[1];
    } else {
        const bool left = c.sides[i] & 1, right = c.sides[i] & 2;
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
    return blend(tl, tr, bl, br, c.dxs[i], dy);
}

// A block of columns at a time down a band's rows, so that the columns' state stays in the nearest cache, in
// 32 bits (what `warpsByColumns` makes sure of).
constexpr std::size_t kBlock = 64;

// The next row's source row of each column. The carry goes either way: taken as a mask, not a branch that
// would be mispredicted half the time.
void stepRows(std::int32_t* q, std::uint32_t* r, const std::int32_t* dq, const std::uint32_t* dr,
              const std::uint32_t* wk, std::size_t from, std::size_t to)
{
    for (std::size_t k = from; k < to; ++k) {
        const std::uint32_t next = r[k] + dr[k];
        const std::uint32_t carry = 0u - std::uint32_t(next >= wk[k]);
        q[k] = std::int32_t(std::uint32_t(q[k]) + std::uint32_t(dq[k]) - carry);
        r[k] = next - (wk[k] & carry);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define PELLOC_COLUMN_WARP_AVX2 1

// How far on the source is fetched early.
constexpr int kRowsAhead = 6;

template <typename T> __attribute__((target("avx2"))) inline __m256i load8(const T* p)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}

// Pixels x and x + 1 at byte offset a, then at b.
__attribute__((target("avx2"))) inline __m128i pairsAt(const std::uint8_t* bytes, int a, int b)
{
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + a)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + b)));
}

__attribute__((target("avx2"))) inline __m256i weightsOf(const std::int16_t* a, const std::int16_t* b)
{
    return _mm256_setr_m128i(_mm_load_si128(reinterpret_cast<const __m128i*>(a)),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(b)));
}

// Four pixels' channels in 16 bits, a b | c d, from the two pixels across at each of `offsets` and the two
// below them, weighted across by `across` and down by the lanes from `lane` on of `down`.
__attribute__((target("avx2"), always_inline)) inline __m256i
blendFour(const std::uint8_t* bytes, const int* o, int stride, const std::int16_t (*w)[8], __m256i down, int lane)
{
    const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6,
                                                3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i zero = _mm256_setzero_si256();
    // After unpacking, a and c in the low halves of the lanes, b and d high.
    const __m256i top =
        _mm256_shuffle_epi8(_mm256_setr_m128i(pairsAt(bytes, o[0], o[1]), pairsAt(bytes, o[2], o[3])), interleave);
    const __m256i bottom = _mm256_shuffle_epi8(
        _mm256_setr_m128i(pairsAt(bytes, o[0] + stride, o[1] + stride), pairsAt(bytes, o[2] + stride, o[3] + stride)),
        interleave);
    const __m256i acrossAC = weightsOf(w[0], w[2]), acrossBD = weightsOf(w[1], w[3]);
    // Across: each channel's sum in the low 16 bits of its 32, the row below's put beside it.
    const __m256i ac =
        _mm256_or_si256(_mm256_madd_epi16(_mm256_unpacklo_epi8(top, zero), acrossAC),
                        _mm256_slli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi8(bottom, zero), acrossAC), 16));
    const __m256i bd =
        _mm256_or_si256(_mm256_madd_epi16(_mm256_unpackhi_epi8(top, zero), acrossBD),
                        _mm256_slli_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi8(bottom, zero), acrossBD), 16));
    const int p = lane;
    const __m256i downAC = _mm256_permutevar8x32_epi32(down, _mm256_setr_epi32(p, p, p, p, p + 2, p + 2, p + 2, p + 2));
    const __m256i downBD =
        _mm256_permutevar8x32_epi32(down, _mm256_setr_epi32(p + 1, p + 1, p + 1, p + 1, p + 3, p + 3, p + 3, p + 3));
    return _mm256_packs_epi32(_mm256_srli_epi32(_mm256_madd_epi16(ac, downAC), 14),
                              _mm256_srli_epi32(_mm256_madd_epi16(bd, downBD), 14));
}

} // namespace

namespace column_warp {

// The eight-column path's terms of every column that do not change down the rows, each kind for all the columns
// side by side, so that the source is read along its rows, in eights. Lanes past the last column take part as
// columns that sample nothing.
struct alignas(32) Eight {
    std::int32_t lane[8];
};

struct Lanes {
    std::size_t lanes = 0;
    std::unique_ptr<Eight[]> state;
    std::int32_t *dq, *x4, *inside, *outside;
    std::uint32_t *dr, *wk, *wrapped, *wrapRest;
    // The columns' weights across as the pixels pair up after interleaving: (128 - w, w) for each channel.
    std::int16_t (*across)[8];
};

} // namespace column_warp

namespace {

using column_warp::Eight;
using column_warp::Lanes;

constexpr std::size_t kFixedLaneWords = 12;

Lanes lanesOf(const Columns& c, std::size_t n)
{
    Lanes l;
    l.lanes = (n + 7) / 8 * 8;
    const std::size_t lanes = l.lanes;
    l.state = std::make_unique_for_overwrite<Eight[]>(lanes / 8 * kFixedLaneWords);
    std::int32_t* const at = l.state[0].lane;
    auto* const unsignedAt = reinterpret_cast<std::uint32_t*>(at);
    l.dq = at, l.x4 = at + lanes, l.inside = at + 2 * lanes, l.outside = at + 3 * lanes;
    l.dr = unsignedAt + 4 * lanes, l.wk = unsignedAt + 5 * lanes, l.wrapped = unsignedAt + 6 * lanes;
    l.wrapRest = unsignedAt + 7 * lanes;
    l.across = reinterpret_cast<std::int16_t(*)[8]>(at + 8 * lanes);
    for (std::size_t k = 0; k < lanes; ++k) {
        const bool real = k < n;
        l.dq[k] = real ? std::int32_t(c.dqs[k]) : 0;
        l.dr[k] = real ? std::uint32_t(c.drs[k]) : 0;
        l.wk[k] = real ? std::uint32_t(c.ws[k]) : 1;
        // Pixman divides a negative coordinate as 2^64 plus it: with 2^64 = a w + b, that quotient is
        // a + q, and one more where b + r reaches w. Its low 32 bits are what it samples by.
        const std::uint64_t w = l.wk[k], a = ~std::uint64_t(0) / w, b = ~std::uint64_t(0) % w + 1;
        l.wrapped[k] = std::uint32_t(b == w ? a + 1 : a), l.wrapRest[k] = std::uint32_t(b == w ? 0 : b);
        l.inside[k] = real && c.sides[k] == 3 ? -1 : 0;
        l.outside[k] = real && c.sides[k] == 0 ? -1 : 0;
        l.x4[k] = l.inside[k] ? c.x1s[k] * 4 : 0;
        const std::int16_t dx = std::int16_t(real ? c.dxs[k] >> 1 : 0);
        for (int j = 0; j < 8; j += 2)
            l.across[k][j] = std::int16_t(128 - dx), l.across[k][j + 1] = dx;
    }
    return l;
}

// Eight columns at a time over target rows `fromRow` to `toRow` - 1 (`target` holds the first of them): their rows
// stepped side by side, and where each of the eight either samples four pixels inside the source or none, the
// pixels fetched two by two along the rows and blended across, then down, with the weights and truncation of
// `blend` (its sum is exact, so the order of the two passes changes nothing). The rest, at the source's edges,
// pixel by pixel.
__attribute__((target("avx2"))) void warpRowsAvx2(const FixedHomography& m, const PixelPlane& source, const Columns& c,
                                                  const Lanes& l, std::uint32_t* target, int width, int fromRow,
                                                  int toRow, std::size_t targetStride)
{
    const std::size_t n = std::size_t(width), lanes = l.lanes;
    // The source rows stepped down this band, from its first row on.
    const auto stepped = std::make_unique_for_overwrite<Eight[]>(lanes / 8 * 2);
    std::int32_t* const q = stepped[0].lane;
    std::uint32_t* const r = reinterpret_cast<std::uint32_t*>(q + lanes);
    for (std::size_t k = 0; k < lanes; ++k) {
        const auto [qk, rk] = k < n ? rowAt(c, k, fromRow) : std::pair<std::int64_t, std::int64_t>{0, 0};
        q[k] = std::int32_t(qk), r[k] = std::uint32_t(rk);
    }
    const std::int32_t *const dq = l.dq, *const x4 = l.x4, *const inside = l.inside, *const outside = l.outside;
    const std::uint32_t *const dr = l.dr, *const wk = l.wk, *const wrapped = l.wrapped, *const wrapRest = l.wrapRest;
    const auto* const across = l.across;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(source.pixels);
    const int stride = int(source.stride);
    const __m256i ones = _mm256_set1_epi32(-1);
    const __m256i half = _mm256_set1_epi32(std::int32_t(kFixedHalf)), lowSeven = _mm256_set1_epi32(0x7f);
    const __m256i whole = _mm256_set1_epi32(128), one = _mm256_set1_epi32(1);
    const __m256i lastRow = _mm256_set1_epi32(source.height - 1), rowBytes = _mm256_set1_epi32(stride);
    auto* out = reinterpret_cast<std::uint8_t*>(target);
    for (int line = fromRow; line < toRow; ++line, out += targetStride) {
        auto* row = reinterpret_cast<std::uint32_t*>(out);
        for (std::size_t g = 0; g < n; g += 8) {
            const __m256i qs = load8(q + g), rs = load8(r + g), ws = load8(wk + g);
            // The next row's, as `stepRows` steps them: depths are below 2^31, so a remainder and its step
            // sum below 2^32.
            const __m256i next = _mm256_add_epi32(rs, load8(dr + g));
            const __m256i carry = _mm256_cmpeq_epi32(_mm256_max_epu32(next, ws), next);
            _mm256_store_si256(reinterpret_cast<__m256i*>(q + g),
                               _mm256_sub_epi32(_mm256_add_epi32(qs, load8(dq + g)), carry));
            _mm256_store_si256(reinterpret_cast<__m256i*>(r + g), _mm256_sub_epi32(next, _mm256_and_si256(ws, carry)));

            const __m256i rest = _mm256_add_epi32(rs, load8(wrapRest + g));
            const __m256i wrapCarry = _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_max_epu32(rest, ws), rest), one);
            const __m256i negative = _mm256_srai_epi32(qs, 31);
            const __m256i sampled =
                _mm256_add_epi32(qs, _mm256_and_si256(negative, _mm256_add_epi32(load8(wrapped + g), wrapCarry)));
            // In 32 bits the row of a quotient within 2^15 of the most negative wraps to the most positive:
            // past the source either way.
            const __m256i sy = _mm256_sub_epi32(sampled, half);
            const __m256i y1 = _mm256_srai_epi32(sy, 16);
            // Both rows in the source and both columns: four pixels. Both rows past it or both columns: none.
            const __m256i rowsIn = _mm256_andnot_si256(_mm256_srai_epi32(y1, 31), _mm256_cmpgt_epi32(lastRow, y1));
            const __m256i rowsOut = _mm256_or_si256(_mm256_cmpgt_epi32(y1, lastRow), _mm256_cmpgt_epi32(ones, y1));
            const __m256i four = _mm256_and_si256(rowsIn, load8(inside + g));
            const __m256i none = _mm256_or_si256(rowsOut, load8(outside + g));
            if (g + 8 > n || _mm256_movemask_epi8(_mm256_or_si256(four, none)) != -1) {
                alignas(32) std::int32_t was[8];
                _mm256_store_si256(reinterpret_cast<__m256i*>(was), qs);
                for (std::size_t k = g; k < std::min(g + 8, n); ++k)
                    row[k] = sample(m, source, c, k, line, was[k - g]);
                continue;
            }
            // Eight that sample nothing (above or below the turned picture) are clear.
            if (_mm256_movemask_epi8(none) == -1) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + g), _mm256_setzero_si256());
                continue;
            }
            // Pixels with none read the source's first two, and come out clear.
            alignas(32) std::int32_t offsets[8];
            _mm256_store_si256(
                reinterpret_cast<__m256i*>(offsets),
                _mm256_and_si256(four, _mm256_add_epi32(_mm256_mullo_epi32(y1, rowBytes), load8(x4 + g))));
            // A few rows on, the source is fetched early: the rows are not read in a stride the processor
            // foresees.
            _mm_prefetch(reinterpret_cast<const char*>(bytes + offsets[0] + kRowsAhead * stride), _MM_HINT_T0);
            const __m256i wy = _mm256_and_si256(_mm256_srai_epi32(sy, 9), lowSeven);
            // (128 - w, w) down, for each pixel.
            const __m256i down = _mm256_or_si256(_mm256_sub_epi32(whole, wy), _mm256_slli_epi32(wy, 16));
            const __m256i first = blendFour(bytes, offsets, stride, across + g, down, 0);
            const __m256i second = blendFour(bytes, offsets + 4, stride, across + g + 4, down, 4);
            // Lanes a b e f | c d g h, put in order.
            const __m256i pixels = _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xd8);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + g), _mm256_andnot_si256(none, pixels));
        }
    }
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

} // namespace

// Bands of rows, each started from its own first row: every row depends on nothing but its place, so the bands
// meet seamlessly. Tall enough that working out the columns' rows at a band's start costs little beside it.
constexpr int kRowsPerBand = 64;

struct ColumnWarp::Terms {
    FixedHomography m;
    PixelPlane source;
    int width = 0, height = 0;
    Columns c;
#if defined(PELLOC_COLUMN_WARP_AVX2)
    // The eight-column path's, when it is taken.
    std::optional<Lanes> lanes;
#endif
};

ColumnWarp::ColumnWarp(const FixedHomography& m, const PixelPlane& source, int width, int height)
    : terms_(std::make_unique<Terms>())
{
    Terms& t = *terms_;
    t.m = m, t.source = source, t.width = width, t.height = height;
    t.c = columnsOf(m, source, std::size_t(width));
#if defined(PELLOC_COLUMN_WARP_AVX2)
    // Byte offsets into the source fit the fetches' 32 bits; a pixel that reads none reads the first two rows.
    if (hasAvx2() && source.width >= 2 && source.height >= 2 &&
        std::uint64_t(source.stride) * std::uint64_t(source.height) < (std::uint64_t(1) << 31))
        terms_->lanes = lanesOf(terms_->c, std::size_t(width));
#endif
}

ColumnWarp::~ColumnWarp() = default;

void ColumnWarp::warpRows(std::uint32_t* target, std::size_t targetStride, int first, int end) const
{
    const Terms& t = *terms_;
    first = std::max(first, 0), end = std::min(end, t.height);
    if (first >= end)
        return;
#if defined(PELLOC_COLUMN_WARP_AVX2)
    if (t.lanes) {
        warpRowsAvx2(t.m, t.source, t.c, *t.lanes, target, t.width, first, end, targetStride);
        return;
    }
#endif
    const std::size_t n = std::size_t(t.width);
    alignas(32) std::int32_t q[kBlock], dq[kBlock];
    alignas(32) std::uint32_t r[kBlock], dr[kBlock], wk[kBlock];
    for (std::size_t b0 = 0; b0 < n; b0 += kBlock) {
        const std::size_t count = std::min(kBlock, n - b0);
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t i = b0 + k;
            const auto [qi, ri] = rowAt(t.c, i, first);
            q[k] = std::int32_t(qi), dq[k] = std::int32_t(t.c.dqs[i]);
            r[k] = std::uint32_t(ri), dr[k] = std::uint32_t(t.c.drs[i]), wk[k] = std::uint32_t(t.c.ws[i]);
        }
        auto* out = reinterpret_cast<std::uint8_t*>(target) + b0 * 4;
        for (int line = first; line < end; ++line, out += targetStride) {
            auto* row = reinterpret_cast<std::uint32_t*>(out);
            for (std::size_t k = 0; k < count; ++k)
                row[k] = sample(t.m, t.source, t.c, b0 + k, line, q[k]);
            stepRows(q, r, dq, dr, wk, 0, count);
        }
    }
}

void warpColumns(const FixedHomography& m, const PixelPlane& source, std::uint32_t* target, int width, int height,
                 std::size_t targetStride)
{
    const ColumnWarp warp(m, source, width, height);
    inBands(height, kRowsPerBand, [&](int first, int end) {
        warp.warpRows(reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(target) +
                                                       std::size_t(first) * targetStride),
                      targetStride, first, end);
    });
}

} // namespace ca
