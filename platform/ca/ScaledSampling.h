#pragma once

#include "platform/ca/ColumnWarp.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace ca {

// Where target pixels sample a picture along one axis, in 16.16 fixed point: target pixel `i` (counted from 0)
// samples at `first + i * step`, the point pixman's bilinear filter takes apart into a pixel (the whole part) and
// a weight for the next one (seven bits of the fraction). A scale and a translation map each axis so.
struct SampleAxis {
    std::int64_t first = 0;
    std::int32_t step = 0;
};

// The bilinear samples of `source` (premultiplied 32-bit pixels, its edge pixels repeated beyond it) over a
// `width` x `height` box of target pixels, as pixman's bilinear filter gives them for that scale and translation:
// each column's pixel and weight worked out once, two source rows blended down into 16 bits a channel for each
// target row, and each target pixel blended across from two of those, in bands of rows on helper threads (each
// pixel depends on nothing but its place, so the bands meet seamlessly). Every target pixel of the box is written.
void sampleScaled(const PixelPlane& source, SampleAxis x, SampleAxis y, std::uint32_t* target, int width, int height,
                  std::size_t targetStride);
// The same samples handed over a row at a time instead of stored: `row` is called once for each target row (on helper
// threads too, a band of rows each) with the row's index and its `width` pixels, which last for the call only.
void sampleScaledRows(const PixelPlane& source, SampleAxis x, SampleAxis y, int width, int height,
                      const std::function<void(int row, const std::uint8_t* pixels)>& row);

} // namespace ca
