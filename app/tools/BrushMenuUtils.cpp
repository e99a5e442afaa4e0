/*
 * Prepares brush pictures for tinting and tints them, each time by drawing into a fresh bitmap and
 * returning a new image. The two steps share the isRGB choice: a greyscale picture has its paper
 * cut away first and is then screened with the colour, while an RGB picture is only redrawn and
 * then overlaid. Both return an empty image unchanged.
 */
#include "app/tools/BrushMenuUtils.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ColorMasking.h"
#include "platform/graphics/ImageIO.h"

#include <cmath>

namespace {
// Sizes round up so that a fractional edge still fits, 10.2 by 7 giving 11 by 7 pixels; the floor
// of 1 avoids an empty bitmap.
std::unique_ptr<cg::BitmapContext> canvasFor(const cg::Image& image)
{
    // Scale 1 and not opaque, upright.
    return cg::BitmapContext::create(std::max(1, int(std::ceil(image.size().width))),
                                     std::max(1, int(std::ceil(image.size().height))),
                                     cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 1.0);
}
} // namespace

cg::Image BrushMenuUtils::prepForColorization(const cg::Image& image, bool isRGB)
{
    if (!image)
        return image;
    cg::Image source = image;
    if (!isRGB) {
        try {
            cg::ImageWriteOptions best;
            best.jpegQuality = 1.0;
            source = cg::decodeImage(cg::encodeImage(image, cg::ImageType::JPEG, best));
        } catch (const std::exception& e) {
            // Without the round trip the picture keeps its own transparency; the masking still applies.
            ns::logError(std::string("brush picture not re-encoded: ") + e.what());
        }
        // A pixel turns clear only when all three components are in range: (230, 240, 250) goes,
        // (230, 240, 200) stays.
        source = cg::imageByMaskingColors(source, {{{222, 255}, {222, 255}, {222, 255}}});
    }
    auto context = canvasFor(image);
    context->setBlendMode(cg::BlendMode::Multiply);
    context->drawImage(source, {0, 0, image.size().width, image.size().height});
    return context->makeImage();
}

cg::Image BrushMenuUtils::colorizeBrushImage(const cg::Image& image, const cg::Color& color, bool isRGB)
{
    if (!image)
        return image;
    const cg::Rect all{0, 0, image.size().width, image.size().height};
    auto context = canvasFor(image);
    context->drawImage(image, all);
    // Screen turns black ink into the colour and leaves white white: for a colour component of
    // 0.6, ink 0 gives 0.6 and ink 0.5 gives 1 - 0.5 * 0.4 = 0.8.
    context->setBlendMode(isRGB ? cg::BlendMode::Overlay : cg::BlendMode::Screen);
    context->setFillColor(color);
    context->fillRect(all);
    // The fill also covered the clear parts, so the picture is drawn again purely as an alpha mask
    // to cut them out.
    context->setBlendMode(cg::BlendMode::DestinationIn);
    context->drawImage(image, all);
    return context->makeImage();
}
