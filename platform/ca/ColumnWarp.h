#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ca {

// A target-to-source homography in 16.16 fixed point, rows as pixman's transform holds them.
using FixedHomography = std::array<std::array<std::int32_t, 3>, 3>;

// Premultiplied 32-bit pixels, `stride` bytes a row.
struct PixelPlane {
    const std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    std::size_t stride = 0;
};

// Whether `warpColumns` draws `m` over `width` x `height` target pixels: a projective map whose source column
// and depth do not change down a target column (a turn about a vertical axis, seen unskewed), in range.
[[nodiscard]] bool warpsByColumns(const FixedHomography& m, int width, int height);

// The pixels pixman's projective bilinear sampling (transparent outside the source) gives for `m`, computed
// as pixman computes them, but with each column's source column, weight and depth worked out once and the
// source row stepped down it without a division per pixel. Only for a map that `warpsByColumns` accepts.
// Every target pixel is written.
void warpColumns(const FixedHomography& m, const PixelPlane& source, std::uint32_t* target, int width, int height,
                 std::size_t targetStride);

} // namespace ca
