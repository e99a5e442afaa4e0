#include "platform/ca/ScaledSampling.h"

#include "platform/ca/Bands.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ca {

namespace {

// The whole part of a sample point and the weight of the pixel after it, out of 128, as pixman takes them apart
// (arithmetic shifts: a point before the first pixel has a negative whole part).
struct Tap {
    std::int64_t whole = 0;
    std::uint32_t weight = 0;
};

Tap tapAt(SampleAxis axis, int i)
{
    const std::int64_t at = axis.first + std::int64_t(i) * axis.step;
    return {at >> 16, std::uint32_t((at >> 9) & 0x7f)};
}

// Target rows sampled one at a time. Each blends two source rows down at the source's width first, into 16 bits a
// channel (each channel times 128), with one pixel more at either end repeating the edge; each target pixel then
// blends two neighbours of that row across. The products of the two weights sum to 16384, so each channel's sum
// shifted by 14 is pixman's truncated blend of the four pixels, whichever way round it is summed.
class RowSampler {
public:
    RowSampler(const PixelPlane& source, SampleAxis x, SampleAxis y, int width)
        : source_(source), y_(y), width_(width), down_(std::size_t(source.width + 2) * 4 + 8),
          offsets_(static_cast<std::size_t>(width)), weights_(static_cast<std::size_t>(width))
    {
        for (int i = 0; i < width; ++i) {
            const Tap t = tapAt(x, i);
            // Clamped to the repeated pixel before the row: there, and past its end, both neighbours are the edge.
            offsets_[std::size_t(i)] = std::int32_t(std::clamp<std::int64_t>(t.whole, -1, source.width - 1) + 1) * 4;
            weights_[std::size_t(i)] = std::int32_t(t.weight << 16 | (128u - t.weight));
        }
        // Only the source pixels some column blends are blended down: a picture shown in part is mostly not.
        first_ = std::max(0, offsets_.front() / 4 - 1);
        last_ = std::min(source.width - 1, offsets_.back() / 4);
    }

    // Target row `j` of the box into `out`, 4 bytes a pixel.
    void sample(int j, std::uint8_t* out)
    {
        const Tap r = tapAt(y_, j);
        const std::uint8_t* top = rowOf(r.whole);
        const std::uint8_t* bottom = rowOf(r.whole + 1);
        const std::uint32_t wb = r.weight, wt = 128u - r.weight;
        std::uint16_t* blended = down_.data() + 4 + std::size_t(first_) * 4;
        top += std::size_t(first_) * 4, bottom += std::size_t(first_) * 4;
        const std::size_t lanes = std::size_t(last_ - first_ + 1) * 4;
        std::size_t k = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i topWeight = _mm_set1_epi16(short(wt)), bottomWeight = _mm_set1_epi16(short(wb));
        for (; k + 16 <= lanes; k += 16) {
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + k));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + k));
            const auto half = [&](__m128i t16, __m128i b16) {
                return _mm_add_epi16(_mm_mullo_epi16(t16, topWeight), _mm_mullo_epi16(b16, bottomWeight));
            };
            _mm_storeu_si128(reinterpret_cast<__m128i*>(blended + k),
                             half(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(blended + k + 8),
                             half(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero)));
        }
#endif
        for (; k < lanes; ++k)
            blended[k] = std::uint16_t(top[k] * wt + bottom[k] * wb);
        // The edge pixels repeated, where a column reaches past them.
        if (first_ == 0)
            std::copy_n(blended, 4, down_.data());
        if (last_ == source_.width - 1)
            std::copy_n(blended + lanes - 4, 4, blended + lanes);
        int i = 0;
#if defined(__SSE2__)
        const auto across = [&](int column) {
            const __m128i pair =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(down_.data() + offsets_[std::size_t(column)]));
            // Each channel of the near pixel beside the same channel of the far one.
            const __m128i sides = _mm_unpacklo_epi16(pair, _mm_srli_si128(pair, 8));
            return _mm_srli_epi32(_mm_madd_epi16(sides, _mm_set1_epi32(weights_[std::size_t(column)])), 14);
        };
        for (; i + 2 <= width_; i += 2) {
            const __m128i two = _mm_packs_epi32(across(i), across(i + 1));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + std::size_t(i) * 4), _mm_packus_epi16(two, two));
        }
#endif
        for (; i < width_; ++i) {
            const std::uint16_t* near = down_.data() + offsets_[std::size_t(i)];
            const std::uint32_t w = std::uint32_t(weights_[std::size_t(i)]) >> 16;
            for (int c = 0; c < 4; ++c)
                out[std::size_t(i) * 4 + std::size_t(c)] = std::uint8_t((near[c] * (128u - w) + near[c + 4] * w) >> 14);
        }
    }

private:
    const std::uint8_t* rowOf(std::int64_t index) const
    {
        const std::int64_t row = std::clamp<std::int64_t>(index, 0, source_.height - 1);
        return reinterpret_cast<const std::uint8_t*>(source_.pixels) + std::size_t(row) * source_.stride;
    }

    const PixelPlane& source_;
    SampleAxis y_;
    int width_;
    std::vector<std::uint16_t> down_;
    std::vector<std::int32_t> offsets_, weights_;
    int first_ = 0, last_ = 0; // the source pixels blended down
};

} // namespace

void sampleScaled(const PixelPlane& source, SampleAxis x, SampleAxis y, std::uint32_t* target, int width, int height,
                  std::size_t targetStride)
{
    if (width <= 0 || height <= 0 || !source.pixels || source.width <= 0 || source.height <= 0)
        return;
    // Each pixel depends on nothing but its place, so bands of rows meet seamlessly.
    inBands(height, 32, [&](int first, int end) {
        RowSampler rows(source, x, y, width);
        for (int j = first; j < end; ++j)
            rows.sample(j, reinterpret_cast<std::uint8_t*>(target) + std::size_t(j) * targetStride);
    });
}

void sampleScaledRows(const PixelPlane& source, SampleAxis x, SampleAxis y, int width, int height,
                      const std::function<void(int row, const std::uint8_t* pixels)>& row)
{
    if (width <= 0 || height <= 0 || !source.pixels || source.width <= 0 || source.height <= 0)
        return;
    inBands(height, 32, [&](int first, int end) {
        RowSampler rows(source, x, y, width);
        // One row at a time, so that it is still in the cache when it is handed over.
        std::vector<std::uint8_t> sampled(std::size_t(width) * 4);
        for (int j = first; j < end; ++j) {
            rows.sample(j, sampled.data());
            row(j, sampled.data());
        }
    });
}

} // namespace ca
