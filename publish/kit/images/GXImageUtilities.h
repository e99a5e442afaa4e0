#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"

#include <string>

namespace ui {
class View;
}

// Redraws images: resizing, cropping, making upright, turning, tinting, alpha, transparent borders, grey,
// snapshots and the JPEG and PNG writers. Results have scale 1 and orientation up, as many pixels as the
// source has points, unless said otherwise. A null image gives a null image.
class GXImageUtilities {
public:
    GXImageUtilities() = delete;

    // Stretched into exactly that size.
    [[nodiscard]] static cg::Image resizeImage(const cg::Image& image, const cg::Size& toSize);
    // One factor for both axes: aspect fit (1) or aspect fill (2). Any other mode raises
    // NSInvalidArgumentException "Unsupported content mode: <mode>".
    [[nodiscard]] static cg::Image resizeImage(const cg::Image& image, long withContentMode, const cg::Size& size);
    // The bitmap's pixels inside the rectangle (bitmap pixels), at the image's scale.
    [[nodiscard]] static cg::Image cropFromCenterImage(const cg::Image& image, const cg::Rect& toSize);
    // Exactly that size: aspect fill, then the centre cut out.
    [[nodiscard]] static cg::Image resizeAndCropFromCenterImage(const cg::Image& image, const cg::Size& toSize);
    // The upright image's part inside the rectangle (points), keeping its scale and orientation.
    [[nodiscard]] static cg::Image cropImage(const cg::Image& image, const cg::Rect& rect);
    [[nodiscard]] static cg::Image fixOrientation(const cg::Image& image);
    // The image itself for orientation up.
    [[nodiscard]] static cg::Image fixOrientation(const cg::Image& image, cg::ImageOrientation orientation);
    // The bitmap turned and mirrored as the orientation says; the image itself for orientation up.
    [[nodiscard]] static cg::Image rotateToOrientation(cg::ImageOrientation orientation, const cg::Image& image);
    // The image's shape filled with the colour (colour burn over the picture).
    [[nodiscard]] static cg::Image image(const cg::Image& image, const cg::Color& maskedWithColor);
    [[nodiscard]] static bool imageHasAlpha(const cg::Image& image);
    // The image itself when it has alpha, otherwise a copy with premultiplied alpha.
    [[nodiscard]] static cg::Image imageWithAlpha(const cg::Image& image);
    // A fully transparent frame of `borderSize` pixels around the image.
    [[nodiscard]] static cg::Image transparentBorderImage(const cg::Image& image, unsigned borderSize);
    // An 8-bit grey mask of that size, black on a frame of `border` pixels, white inside.
    [[nodiscard]] static cg::Image newBorderMask(unsigned border, const cg::Size& size);
    // 8-bit grey without alpha.
    [[nodiscard]] static cg::Image convertToGreyscale(const cg::Image& image);
    // The view's layer tree at the size of its bounds.
    [[nodiscard]] static cg::Image imageFromCompositeView(ui::View& view);
    // Written beside the path and renamed over it, so a failure leaves the old file (or none) and no partial
    // one; a read-only target is kept. The error, or null once written.
    [[nodiscard]] static ns::ErrorPtr writeJPEG(const cg::Image& image, const std::string& toPath);
    [[nodiscard]] static ns::ErrorPtr writePNG(const cg::Image& image, const std::string& toPath);
};
