#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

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
// Bands of rows are warped by helper threads as well as the caller while the machine has cores to spare (see
// inBands). Every target pixel is written.
void warpColumns(const FixedHomography& m, const PixelPlane& source, std::uint32_t* target, int width, int height,
                 std::size_t targetStride);

// The source pixels, x0 y0 x1 y1 half-open, that `warpColumns` reads for the target pixels from (`x0`, `y0`) up to
// (`x1`, `y1`) of a map it takes: all of them, and the source's whole height in columns whose rows reach above
// the picture, where pixman's wrapped quotient may land anywhere. Empty where none are read.
[[nodiscard]] std::array<int, 4> sourcePixelsRead(const FixedHomography& m, const PixelPlane& source, int x0, int y0,
                                                  int x1, int y1);

// The same warp a band of target rows at a time, in any order: the columns' terms are worked out once, and each
// band's source rows from its own first row. Bands may be warped by several threads at once.
class ColumnWarp {
public:
    ColumnWarp(const FixedHomography& m, const PixelPlane& source, int width, int height);
    ~ColumnWarp();
    ColumnWarp(const ColumnWarp&) = delete;
    ColumnWarp& operator=(const ColumnWarp&) = delete;

    // Target rows `first` to `end` - 1 (within the height) into `target`, which holds the first of them.
    void warpRows(std::uint32_t* target, std::size_t targetStride, int first, int end) const;

private:
    struct Terms;
    std::unique_ptr<Terms> terms_;
};

} // namespace ca
