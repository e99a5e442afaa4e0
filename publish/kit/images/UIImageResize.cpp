/*
 * Redraws an image into a bitmap of a new size. The fit and fill methods work out a ratio and a
 * target rectangle in points and hand them to imageWithImageScaledToSizeInRect, which chooses the
 * pixel scale from the main screen and draws.
 */
#include "publish/kit/images/UIImageResize.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/kernel/Screen.h"

#include <algorithm>
#include <cmath>

cg::Image UIImageResize::imageWithImageScaledToSizeInRect(const cg::Image& image, const cg::Size& size,
                                                          const cg::Rect& inRect)
{
    if (image.isNull())
        return {};
    const bool retina = ui::Screen::mainScreen()->scale() == 2;
    const double scale = retina ? 2 : 1;
    // Part pixels round up, so 10.2 points at scale 2 give 21 pixels. The small subtraction keeps
    // rounding noise just above a whole number from adding a pixel, and the minimum of 1 avoids an
    // empty bitmap.
    const int w = std::max(1, int(std::ceil(size.width * scale - 1e-9)));
    const int h = std::max(1, int(std::ceil(size.height * scale - 1e-9)));
    auto ctx = cg::BitmapContext::create(w, h, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, scale);
    ctx->setInterpolationQuality(cg::InterpolationQuality::High);
    if (retina) {
        // An opaque context starts black and keeps no alpha.
        ctx->setFillColor({0, 0, 0, 1});
        ctx->fillRect({0, 0, size.width, size.height});
    }
    ctx->drawImage(image, inRect);
    cg::Image made = ctx->makeImage();
    if (retina)
        made = made.converted(cg::PixelFormat::RGB8);
    return made.withScale(scale, cg::ImageOrientation::Up);
}

cg::Image UIImageResize::imageWithImageScaledToFitToSize(const cg::Image& image, const cg::Size& size)
{
    const cg::Size s = image.size();
    if (image.isNull() || (size.width > s.width && size.height > s.height))
        return image;
    // The smaller ratio keeps both sides inside: 400 by 200 into 100 by 100 takes 0.25 and gives
    // 100 by 50.
    const double r = std::min(size.width / s.width, size.height / s.height);
    return imageWithImageScaledToSizeInRect(image, {r * s.width, r * s.height}, {0, 0, r * s.width, r * s.height});
}

cg::Image UIImageResize::imageWithImageScaledToFillToSize(const cg::Image& image, const cg::Size& size)
{
    const cg::Size s = image.size();
    if (image.isNull() || (size.width > s.width && size.height > s.height))
        return image;
    cg::Rect rect;
    // The larger ratio leaves no side uncovered: 400 by 200 into 100 by 100 takes 0.5 from the
    // height, and x becomes (100 - 200) / 2 = -50, which cuts 50 points from each side.
    if (size.width / s.width > size.height / s.height) {
        const double r = size.width / s.width;
        rect = {0, (size.height - r * s.height) / 2, r * s.width, r * s.height};
    } else {
        const double r = size.height / s.height;
        rect = {(size.width - r * s.width) / 2, 0, r * s.width, r * s.height};
    }
    return imageWithImageScaledToSizeInRect(image, size, rect);
}
