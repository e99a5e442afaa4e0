/*
 * Draws an image, turned upright and reduced, into a packed RGBA byte buffer and reads single
 * colours back out of it. createFromImage checks the sizes, allocates the buffer, paints it white
 * and draws through the orientation transform. Sampling by fraction goes through sampling by
 * pixel, which clamps the position and divides the bytes by 255.
 */
#include "color/model/VoruzaColorImagePixelData.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/BitmapContext.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

// Larger buffers are refused rather than attempted.
constexpr double kMaxSide = 1 << 15;

} // namespace

cg::AffineTransform VoruzaColorImagePixelData::UIImageOrientationTransform(const cg::Image& image)
{
    // These are the raw sides, before turning. For Right, a raw point (x, y) lands on (y, w - x),
    // so the raw corner (w, 0) becomes the origin.
    const double w = image.width(), h = image.height();
    switch (image.orientation()) {
    case cg::ImageOrientation::Up:
        return {1, 0, 0, 1, 0, 0};
    case cg::ImageOrientation::Down:
        return {-1, 0, 0, -1, w, h};
    case cg::ImageOrientation::Left:
        return {0, 1, -1, 0, h, 0};
    case cg::ImageOrientation::Right:
        return {0, -1, 1, 0, 0, w};
    case cg::ImageOrientation::UpMirrored:
        return {-1, 0, 0, 1, w, 0};
    case cg::ImageOrientation::DownMirrored:
        return {1, 0, 0, -1, 0, h};
    case cg::ImageOrientation::LeftMirrored:
        return {0, -1, -1, 0, h, w};
    case cg::ImageOrientation::RightMirrored:
        return {0, 1, 1, 0, 0, 0};
    }
    return cg::AffineTransform::identity();
}

std::unique_ptr<VoruzaColorImagePixelData> VoruzaColorImagePixelData::createFromImage(const cg::Image& image,
                                                                                      double factor)
{
    // Written as a negation so that NaN is refused too.
    if (!(factor > 0)) {
        return nullptr;
    }
    const cg::Size size = image.size();
    const float w = float(size.width), h = float(size.height);
    // Rounding up keeps a partial last pixel: 101 wide at factor 2 gives 51.
    const double cw = std::ceil(w / factor), ch = std::ceil(h / factor);
    if (!(cw >= 0 && ch >= 0 && cw <= kMaxSide && ch <= kMaxSide)) {
        return nullptr;
    }
    const auto width = static_cast<unsigned long>(cw), height = static_cast<unsigned long>(ch);
    std::vector<std::uint8_t> buffer;
    try {
        buffer.resize(width * height * 4);
    } catch (const std::bad_alloc&) {
        ns::log(ns::LogLevel::Warning, "No room for an image pixel buffer");
        return nullptr;
    }
    if (width > 0 && height > 0 && w > 0 && h > 0) {
        auto context = cg::BitmapContext::create(buffer.data(), int(width), int(height), width * 4,
                                                 cg::PixelFormat::RGBA8Premultiplied);
        const cg::Rect all(0, 0, cw, ch);
        context->clearRect(all);
        context->setFillColor(cg::Color{1, 1, 1, 1});
        context->fillRect(all);
        // The scale comes from the rounded size, 51 / 101 in that case and not 1 / 2, so the
        // picture reaches the last column. Points pass through the orientation first and this
        // scale second.
        context->scaleCTM(cw / w, ch / h);
        context->concatCTM(UIImageOrientationTransform(image));
        // The raw pixels: the transform does the turning.
        context->drawImage(image.withScale(1, cg::ImageOrientation::Up),
                           cg::Rect(0, 0, double(image.width()), double(image.height())));
        context.reset();
    }
    return std::make_unique<VoruzaColorImagePixelData>(std::move(buffer), width, height);
}

VoruzaColorValuePtr VoruzaColorImagePixelData::pointSampleColorAtXY(cg::Point point) const
{
    // An empty buffer has no pixel to give, and xsize_ - 1 would wrap round on an unsigned zero.
    if (xsize_ == 0 || ysize_ == 0) {
        return nullptr;
    }
    const double x = std::round(std::clamp(point.x, 0.0, double(xsize_ - 1)));
    const double y = std::round(std::clamp(point.y, 0.0, double(ysize_ - 1)));
    const std::uint8_t* p = data_.data() + std::size_t(x) * xstep() + std::size_t(y) * ystep();
    return VoruzaColorValue::colorWithRed(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f);
}

VoruzaColorValuePtr VoruzaColorImagePixelData::pointSampleColorAtUV(cg::Point point) const
{
    // With 200 columns, 0.5 samples column 100, while 1.0 gives 200 and is clamped to 199.
    return pointSampleColorAtXY(cg::Point{point.x * double(xsize_), point.y * double(ysize_)});
}
