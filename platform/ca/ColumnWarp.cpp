#include "platform/ca/ColumnWarp.h"

#include <cstdint>
#include <limits>
#include <memory>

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

// The weight pixman's bilinear filter gives the far pixel: seven bits of the fraction, widened to eight.
std::uint32_t weightOf(std::int64_t fixed)
{
    return std::uint32_t((fixed >> 9) & 0x7f) << 1;
}

// Channels 0 and 2, and 1 and 3, of four pixels blended by weights that sum to 65536, truncated, as pixman's
// 64-bit bilinear interpolation does.
std::uint32_t blend(std::uint32_t tl, std::uint32_t tr, std::uint32_t bl, std::uint32_t br, std::uint32_t dx,
                    std::uint32_t dy)
{
    const std::uint64_t wtl = (256 - dx) * (256 - dy), wtr = dx * (256 - dy), wbl = (256 - dx) * dy, wbr = dx * dy;
    const auto even = [](std::uint32_t p) { return std::uint64_t(p & 0xff) | (std::uint64_t(p & 0x00ff0000) << 16); };
    const auto odd = [&even](std::uint32_t p) { return even(p >> 8); };
    const std::uint64_t e = even(tl) * wtl + even(tr) * wtr + even(bl) * wbl + even(br) * wbr;
    const std::uint64_t o = odd(tl) * wtl + odd(tr) * wtr + odd(bl) * wbl + odd(br) * wbr;
    const auto pack = [](std::uint64_t f) {
        return std::uint32_t((f >> 16) & 0xff) | (std::uint32_t((f >> 48) & 0xff) << 16);
    };
    return pack(e) | (pack(o) << 8);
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
    }
    return true;
}

void warpColumns(const FixedHomography& m, const PixelPlane& source, std::uint32_t* target, int width, int height,
                 std::size_t targetStride)
{
    struct Column {
        std::int64_t w = 0;
        int x1 = 0;
        std::uint32_t dx = 0;
        bool left = false, right = false;
        // The source row's fixed coordinate as floor(numerator / w) plus a remainder, and its step a row.
        std::int64_t q = 0, r = 0, dq = 0, dr = 0;
    };
    auto columns = std::make_unique_for_overwrite<Column[]>(std::size_t(width));
    const std::int64_t x = rowStart(m, 0, 0), w = rowStart(m, 2, 0), y = rowStart(m, 1, 0);
    const std::int64_t step = std::int64_t(m[1][1]) * kFixedOne;
    for (int i = 0; i < width; ++i) {
        Column& c = columns[std::size_t(i)];
        c.w = w + std::int64_t(i) * m[2][0];
        const std::int64_t sx = fixedQuotient(x + std::int64_t(i) * m[0][0], c.w) - kFixedHalf;
        c.dx = weightOf(sx);
        c.x1 = int(sx >> 16);
        c.left = c.x1 >= 0 && c.x1 < source.width;
        c.right = c.x1 + 1 >= 0 && c.x1 + 1 < source.width;
        const std::int64_t num = (y + std::int64_t(i) * m[1][0]) * kFixedOne;
        c.q = num / c.w, c.r = num % c.w;
        if (c.r < 0)
            c.q -= 1, c.r += c.w;
        c.dq = step / c.w, c.dr = step % c.w;
        if (c.dr < 0)
            c.dq -= 1, c.dr += c.w;
    }
    const auto* base = reinterpret_cast<const std::uint8_t*>(source.pixels);
    const auto rowOf = [&](int y) {
        return reinterpret_cast<const std::uint32_t*>(base + std::size_t(y) * source.stride);
    };
    for (int line = 0; line < height; ++line) {
        auto* out = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(target) + line * targetStride);
        for (int i = 0; i < width; ++i) {
            Column& c = columns[std::size_t(i)];
            if (line > 0) {
                c.q += c.dq, c.r += c.dr;
                if (c.r >= c.w)
                    c.q += 1, c.r -= c.w;
            }
            const std::int64_t sy =
                (c.q >= 0 ? c.q : fixedQuotient(y + std::int64_t(i) * m[1][0] + line * std::int64_t(m[1][1]), c.w)) -
                kFixedHalf;
            const std::uint32_t dy = weightOf(sy);
            const int y1 = int(sy >> 16);
            const bool top = y1 >= 0 && y1 < source.height, bottom = y1 + 1 >= 0 && y1 + 1 < source.height;
            std::uint32_t tl = 0, tr = 0, bl = 0, br = 0;
            if (top) {
                const std::uint32_t* row = rowOf(y1);
                tl = c.left ? row[c.x1] : 0;
                tr = c.right ? row[c.x1 + 1] : 0;
            }
            if (bottom) {
                const std::uint32_t* row = rowOf(y1 + 1);
                bl = c.left ? row[c.x1] : 0;
                br = c.right ? row[c.x1 + 1] : 0;
            }
            out[i] = (tl | tr | bl | br) == 0 ? 0 : blend(tl, tr, bl, br, c.dx, dy);
        }
    }
}

} // namespace ca
