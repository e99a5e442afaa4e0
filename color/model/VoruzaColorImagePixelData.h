#pragma once

#include "color/model/VoruzaColorValue.h"

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ui {
class View;
}

// An upright RGBA buffer (red first, premultiplied, rows packed) made from an image or a view; owns its bytes.
class VoruzaColorImagePixelData {
public:
    // Reduced by `factor`, orientation applied, on white. nil for a factor that is not positive or a size
    // whose buffer cannot be made.
    static std::unique_ptr<VoruzaColorImagePixelData> createFromImage(const cg::Image& image, double factor);
    // The view's pixels at the screen's scale, given back as an image of scale 1.
    static cg::Image createSourceImageWithView(ui::View& view);
    static cg::AffineTransform UIImageOrientationTransform(const cg::Image& image);

    VoruzaColorImagePixelData(std::vector<std::uint8_t> data, unsigned long xsize, unsigned long ysize)
        : data_(std::move(data)), xsize_(xsize), ysize_(ysize)
    {
    }

    const std::uint8_t* data() const { return data_.data(); }
    unsigned long xsize() const { return xsize_; }
    unsigned long ysize() const { return ysize_; }
    unsigned long xstep() const { return 4; }
    unsigned long ystep() const { return 4 * xsize_; }

    // Clamped to the buffer, rounded to the nearest pixel.
    VoruzaColorValuePtr pointSampleColorAtXY(cg::Point point) const;
    VoruzaColorValuePtr pointSampleColorAtUV(cg::Point point) const;

private:
    std::vector<std::uint8_t> data_;
    unsigned long xsize_ = 0;
    unsigned long ysize_ = 0;
};
