#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Text.h"

// The image panel's fonts, colours and metrics.
class MYRViewConstants {
public:
    // The main screen's bounds, the longer side across on a pad and the shorter on a phone.
    static cg::Rect appFrame();
    static cg::Font uiNormalFontWithSize(double size);
    static cg::Font uiBoldFontWithSize(double size);
    static cg::Font uiLightFontWithSize(double size);
    static cg::Color panelBorderColor();
    static cg::Color headerFooterColor();
    static cg::Color dividerColor();
    static double dividerSize() { return 1.0; }
    static cg::Color translucentBackgroundColor();
    static double translucentBackgroundAlpha() { return 0.6; }
    static double onePixel();
    static cg::Color gridSelectedCellBackgroundColor();
};
