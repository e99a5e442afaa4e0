#pragma once

#include "platform/foundation/objects/Value.h"
#include "platform/graphics/BitmapContext.h"

#include <optional>
#include <string>

// The kit's palette and colour constructors.
struct VoruzaDeviceColor {
    static cg::Color clipboardGridBackground();
    static cg::Color setupTintColorLight();
    static cg::Color setupTintColorMediumLight();
    static cg::Color setupTintColorMedium();
    static cg::Color setupTintColorDark();
    static cg::Color setupNavBarBackground();
    static cg::Color popupDarkGray();
    static cg::Color popupTitleColor();
    static cg::Color popupTextColor();
    static cg::Color popupMediumGray();
    static cg::Color popupScrimColor();
    static cg::Color stravenLineColor();
    static cg::Color stravenBlue();
    static cg::Color defaultAccentColor();
    static cg::Color defaultLightAccentColor();

    // Every "0x" removed, the rest read as a hexadecimal number (0 when it does not read); nil for nil.
    static std::optional<cg::Color> colorWithHexString(const std::optional<std::string>& hex);
    static cg::Color colorWithHex(unsigned value, double alpha);
    static cg::Color colorWithCyan(double cyan, double magenta, double yellow, double black);
    // "rgb", "hsv" or "cmyk"; any other space gives nil.
    static std::optional<cg::Color> colorWithComponents(const ns::ArrayPtr& components, const std::string& colorSpace);
    static double brightnessForUIColor(const cg::Color& color);
};
