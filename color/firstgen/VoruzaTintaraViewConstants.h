#pragma once

#include "platform/graphics/Text.h"

// The browser's fonts, the maker's face in three weights, and its one spacing.
class VoruzaTintaraViewConstants {
public:
    // Registers Regular, Light and Bold, in this order, once per process, whichever thread asks first.
    static void loadVoruzaCustomFonts();
    static cg::Font uiLightFontWithSize(double size);
    static cg::Font uiBoldFontWithSize(double size);
    static cg::Font uiRegularFontWithSize(double size);
    static constexpr double panelBorderPadding() { return 5.0; }
};
