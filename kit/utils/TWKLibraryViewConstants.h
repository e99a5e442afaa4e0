#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Text.h"

// The fonts, colours and metrics the interface libraries share; each library's constants class adds its own.
class TWKLibraryViewConstants {
public:
    // The bundled faces, registered first; the system font stands in for one that is not installed.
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
