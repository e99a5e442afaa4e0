#pragma once

#include "platform/graphics/Text.h"

// The panel's fonts, the maker's face in three weights, and its one spacing.
class VoruzaColorViewConstants {
public:
    // Registers the three faces once per process, through the common interface's font loader.
    static void loadVoruzaCustomFonts();
    static cg::Font uiLightFontWithSize(double size);
    static cg::Font uiRegularFontWithSize(double size);
    static cg::Font uiBoldFontWithSize(double size);
    static constexpr double panelBorderPadding() { return 5; }
};
