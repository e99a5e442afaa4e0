#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Text.h"

#include <optional>

namespace cg {
class Image;
}
namespace shapes {
class Image;
}

// The interface's shared fonts, colours and metrics.
class ViewConstants {
public:
    // The screen the interface is first laid out for, the longer side as width.
    static cg::Rect appFrame();
    static cg::Font uiNormalFontWithSize(double size);
    static cg::Font uiBoldFontWithSize(double size);
    static cg::Font uiLightFontWithSize(double size);
    static cg::Color panelBorderColor();
    // None when the image is missing or unreadable.
    static std::optional<cg::Image> paperBackgroundImage();
    // The same paper for the drawing's page views, from the same single read; empty when missing or unreadable.
    static shapes::Image paperBackgroundPicture();
    static cg::Color accentColor();
    static cg::Color headerFooterColor();
    static cg::Color dividerColor();
    static double dividerSize() { return 1; }
    static double organizerSettingsButtonHeight() { return 55; }
    static cg::Color tourHeadingColor();
    static cg::Color tourDescriptionColor();
    // One device pixel in points.
    static double onePixel();
};
