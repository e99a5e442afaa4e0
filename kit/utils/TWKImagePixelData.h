#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ui {
class View;
}

namespace twk {

// The largest size with the first size's aspect ratio that fits the bounds (enlarging as well).
cg::Size UIImageFitSize(cg::Size size, cg::Size bounds);
// A new image fitted to the size, aspect ratio kept.
cg::Image UIImageFitImage(const cg::Image& image, cg::Size size);
// A new image drawn at the size, each side rounded up to a whole point, scale 1.
cg::Image UIImageCreateResizedImage(const cg::Image& image, cg::Size size);
// The transform that draws the image's bitmap upright in a y-up context.
cg::AffineTransform UIImageOrientationTransform(const cg::Image& image);

} // namespace twk

// Plain RGBA pixels (premultiplied, rows from the top, unpadded) that colour pickers sample.
class TWKImagePixelData {
public:
    // A snapshot of the view, one pixel a point.
    static cg::Image createSourceImageWithView(ui::View& view);
    // The image at 1/factor of its point size, transparent parts white; none when the size cannot be
    // allocated or the factor is not a positive number.
    static std::shared_ptr<TWKImagePixelData> createFromImage(const cg::Image& image, double reductionFactor);

    TWKImagePixelData(std::vector<std::uint8_t> data, std::uint64_t xsize, std::uint64_t ysize)
        : data_(std::move(data)), xsize_(xsize), ysize_(ysize), ystep_(4 * xsize)
    {
    }

    const std::vector<std::uint8_t>& data() const { return data_; }
    std::uint64_t xsize() const { return xsize_; }
    std::uint64_t ysize() const { return ysize_; }
    std::uint64_t xstep() const { return xstep_; }
    std::uint64_t ystep() const { return ystep_; }

    // Opaque colours at a pixel position (clamped to the pixels, rounded half away from zero) or at (u, v)
    // from 0 to 1. Data without pixels answers black.
    cg::Color pointSampleColorAtXY(cg::Point p) const;
    cg::Color pointSampleColorAtUV(cg::Point uv) const;

private:
    std::vector<std::uint8_t> data_;
    std::uint64_t xsize_;
    std::uint64_t ysize_;
    std::uint64_t xstep_ = 4;
    std::uint64_t ystep_;
};
