/*
 * Resizes images, turns them upright and reads single colours out of their pixels.
 * createSourceImageWithView renders a view into an image, createFromImage draws an image over
 * white into a byte buffer it then hands to a new TWKImagePixelData, and the two sampling methods
 * index into that buffer. The resizing functions stand apart from this path and share one scale
 * factor. Sizes are checked before memory is taken, and an unusable one gives an empty image or
 * null.
 */
#include "kit/utils/TWKImagePixelData.h"

#include "platform/ca/Compositor.h"
#include "platform/ca/Layer.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace twk {

namespace {

// The smaller ratio wins, so both sides fit: 400 x 200 into 100 x 100 gives 0.25 and 0.5, hence
// 0.25 and a result of 100 x 50. Both sides of the size must be nonzero, as they are divisors.
double fitFactor(cg::Size size, cg::Size bounds)
{
    double sx = bounds.width / size.width, sy = bounds.height / size.height;
    return sx < sy ? sx : sy;
}

} // namespace

cg::Size UIImageFitSize(cg::Size size, cg::Size bounds)
{
    double s = fitFactor(size, bounds);
    return {size.width * s, size.height * s};
}

// The rounding up happens in the resize: 800 x 300 into 100 x 100 scales to 100 x 37.5 and becomes
// 100 x 38.
cg::Image UIImageFitImage(const cg::Image& image, cg::Size size)
{
    cg::Size points = image.size();
    double s = fitFactor(points, size);
    return UIImageCreateResizedImage(image, {points.width * s, points.height * s});
}

cg::Image UIImageCreateResizedImage(const cg::Image& image, cg::Size size)
{
    int w = int(std::ceil(size.width)), h = int(std::ceil(size.height));
    if (w <= 0 || h <= 0)
        return {};
    auto context = cg::BitmapContext::create(w, h, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 1.0);
    // The image is stretched over the whole rounded rectangle, leaving no partly covered edge.
    // Without an image the bitmap stays undrawn.
    if (image)
        context->drawImage(image, cg::Rect(0, 0, w, h));
    return context->makeImage();
}

// Here w and h are the bitmap's sides before turning. Each case moves the result back to the
// origin: for Right with a 4 x 2 bitmap, (0, 0) goes to (0, 4) and (4, 2) to (2, 0), filling a box
// 2 wide and 4 high.
cg::AffineTransform UIImageOrientationTransform(const cg::Image& image)
{
    double w = image.width(), h = image.height();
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
    return {};
}

} // namespace twk

cg::Image TWKImagePixelData::createSourceImageWithView(ui::View& view)
{
    cg::Rect bounds = view.bounds();
    double scale = ui::Screen::mainScreen()->scale();
    int w = int(std::ceil(bounds.width() * scale)), h = int(std::ceil(bounds.height() * scale));
    if (w <= 0 || h <= 0)
        return {};
    auto context = cg::BitmapContext::create(w, h, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, scale);
    ca::Compositor::renderInContext(*view.layer(), *context);
    cg::Image image = context->makeImage();
    // One point of the snapshot is one pixel.
    return image.scale() != 1.0 ? image.withScale(1.0, image.orientation()) : image;
}

std::shared_ptr<TWKImagePixelData> TWKImagePixelData::createFromImage(const cg::Image& image, double f)
{
    // A factor that is not a positive number, or a size that overflows, answers none like a failed allocation.
    if (!image || !(f > 0) || !std::isfinite(f))
        return nullptr;
    cg::Size points = image.size();
    double wd = std::ceil(points.width / f), hd = std::ceil(points.height / f);
    // The negated comparison also catches NaN. The limits come before the casts, because
    // converting a double out of range to an integer is undefined. A 101 x 50 image at factor 2
    // passes as 51 x 25, or 5100 bytes.
    if (!(wd >= 0 && hd >= 0) || wd > double(cg::kMaxImageSide) || hd > double(cg::kMaxImageSide))
        return nullptr;
    auto width = std::uint64_t(wd), height = std::uint64_t(hd);
    if (width * height > cg::kMaxImagePixels)
        return nullptr;
    std::vector<std::uint8_t> buffer;
    try {
        buffer.resize(width * height * 4);
    } catch (const std::bad_alloc&) {
        // No memory for the pixels is no pixel data: the caller gets null, as for an image too large.
        return nullptr;
    }
    // An image with an empty side skips the drawing, and with it the divisions by its size, and
    // gives data without pixels.
    if (width > 0 && height > 0) {
        auto context = cg::BitmapContext::create(buffer.data(), int(width), int(height), width * 4,
                                                 cg::PixelFormat::RGBA8Premultiplied, cg::Origin::BottomLeft, 1.0);
        cg::Rect all(0, 0, double(width), double(height));
        context->clearRect(all);
        context->setFillColor({1, 1, 1, 1});
        context->fillRect(all);
        // Scaling is set before the orientation, so drawn points are turned first and then scaled
        // to fill the rounded-up buffer.
        context->scaleCTM(double(width) / points.width, double(height) / points.height);
        context->concatCTM(twk::UIImageOrientationTransform(image));
        // The bitmap as stored: the transform above turns it upright.
        context->drawImage(image.withScale(1.0, cg::ImageOrientation::Up),
                           cg::Rect(0, 0, image.width(), image.height()));
        context->flush();
    }
    return std::make_shared<TWKImagePixelData>(std::move(buffer), width, height);
}

cg::Color TWKImagePixelData::pointSampleColorAtXY(cg::Point p) const
{
    if (xsize_ == 0 || ysize_ == 0 || data_.empty())
        return {0, 0, 0, 1};
    auto index = [](double v, std::uint64_t size) {
        // NaN is replaced first, as clamping would not remove it. Clamping precedes rounding, so
        // the index stays within size - 1: for size 10, 2.5 gives 3 and 12 gives 9.
        if (std::isnan(v))
            v = 0;
        v = std::min(v, double(size - 1));
        v = std::max(v, 0.0);
        return std::uint64_t(std::round(v));
    };
    std::uint64_t offset = index(p.x, xsize_) * xstep_ + index(p.y, ysize_) * ystep_;
    return {data_[offset] / 255.0, data_[offset + 1] / 255.0, data_[offset + 2] / 255.0, 1.0};
}

cg::Color TWKImagePixelData::pointSampleColorAtUV(cg::Point uv) const
{
    // A coordinate of 1 lands one past the last pixel and is clamped back to it.
    return pointSampleColorAtXY({uv.x * double(xsize_), uv.y * double(ysize_)});
}
