/*
 * Builds cg::Color values, with channels as fractions of 1, from a fixed palette and from outside
 * input. Hex text passes through colorWithHexString to colorWithHex, while component arrays are
 * routed by the name of their colour space. No state is kept, so the calls can come in any order.
 */
#include "device/kit/core/VoruzaDeviceColor.h"

#include <cmath>
#include <cstdint>

namespace {
cg::Color rgb255(int r, int g, int b, double alpha = 1)
{
    return {r / 255.0, g / 255.0, b / 255.0, alpha};
}

// Dereferencing needs no check: colorWithHexString gives nullopt for a missing text alone, and
// unreadable text still gives a colour.
cg::Color hex(const char* text)
{
    return *VoruzaDeviceColor::colorWithHexString(std::string(text));
}

// The platform's hue, saturation, brightness to RGB.
cg::Color fromHSV(double h, double s, double v)
{
    // Keeps the fraction of the hue, so it wraps: 1.25 and -0.75 both become 0.25, and 1 becomes
    // 0.
    h = h - std::floor(h);
    double scaled = h * 6;
    // A tiny negative hue can round to exactly 1 above, which makes scaled 6; the remainder brings
    // that back to sector 0.
    int sector = int(scaled) % 6;
    double f = scaled - std::floor(scaled);
    // For h 0.25, s 1, v 1: scaled is 1.5, sector 1 and f 0.5, so p is 0 and q 0.5, giving {0.5,
    // 1, 0}.
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0:
        return {v, t, p, 1};
    case 1:
        return {q, v, p, 1};
    case 2:
        return {p, v, t, 1};
    case 3:
        return {p, q, v, 1};
    case 4:
        return {t, p, v, 1};
    default:
        return {v, p, q, 1};
    }
}
} // namespace

cg::Color VoruzaDeviceColor::clipboardGridBackground()
{
    return hex("0xEDEDEF");
}
cg::Color VoruzaDeviceColor::setupTintColorLight()
{
    return hex("0xF4F4F4");
}
cg::Color VoruzaDeviceColor::setupTintColorMediumLight()
{
    return hex("0x999999");
}
cg::Color VoruzaDeviceColor::setupTintColorMedium()
{
    return hex("0xC4C4C4");
}
cg::Color VoruzaDeviceColor::setupTintColorDark()
{
    return hex("0x3C3C43");
}
cg::Color VoruzaDeviceColor::setupNavBarBackground()
{
    return hex("0xF1F1F1");
}
cg::Color VoruzaDeviceColor::popupDarkGray()
{
    return rgb255(60, 60, 67);
}
cg::Color VoruzaDeviceColor::popupTitleColor()
{
    return hex("0x3C3C43");
}
cg::Color VoruzaDeviceColor::popupTextColor()
{
    return hex("0x919198");
}
cg::Color VoruzaDeviceColor::popupMediumGray()
{
    return {0.68, 0.68, 0.68, 1};
}
cg::Color VoruzaDeviceColor::popupScrimColor()
{
    return rgb255(55, 56, 60);
}
cg::Color VoruzaDeviceColor::stravenLineColor()
{
    return {0, 0, 0, 0.25};
}
cg::Color VoruzaDeviceColor::stravenBlue()
{
    return rgb255(21, 126, 251);
}
cg::Color VoruzaDeviceColor::defaultAccentColor()
{
    return rgb255(255, 50, 29);
}
cg::Color VoruzaDeviceColor::defaultLightAccentColor()
{
    return rgb255(255, 95, 78);
}

std::optional<cg::Color> VoruzaDeviceColor::colorWithHexString(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    std::string rest;
    for (std::size_t i = 0; i < text->size();) {
        // Matches lower case only: "0XFF" keeps its prefix, and the scan below stops at the X with
        // 0, which is black.
        if (text->compare(i, 2, "0x") == 0) {
            i += 2;
            continue;
        }
        rest += (*text)[i++];
    }
    // As the platform's scanner: leading white space skipped, then as many hex digits as there are,
    // saturating at the largest 32-bit value.
    std::size_t i = 0;
    while (i < rest.size() && std::isspace(static_cast<unsigned char>(rest[i])))
        ++i;
    std::uint64_t v = 0;
    for (; i < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i])); ++i) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(rest[i])));
        v = v * 16 + std::uint64_t(c <= '9' ? c - '0' : c - 'a' + 10);
        // Clamping inside the loop keeps v * 16 within 64 bits however long the text is;
        // "1FFFFFFFF" ends as 0xffffffff, which is white.
        if (v > 0xffffffffu)
            v = 0xffffffffu;
    }
    // Bits above the low 24 are dropped and alpha is fixed at 1, so "80FF0000" is opaque red.
    return colorWithHex(static_cast<unsigned>(v), 1);
}

cg::Color VoruzaDeviceColor::colorWithHex(unsigned value, double alpha)
{
    // Divides in single precision, so a channel can differ in its last bits from the same value
    // made by rgb255; do not compare the two exactly.
    auto channel = [](unsigned bits) { return double(float(bits & 0xff) / 255.0f); };
    return {channel(value >> 16), channel(value >> 8), channel(value), alpha};
}

cg::Color VoruzaDeviceColor::colorWithCyan(double c, double m, double y, double k)
{
    // Black scales what each ink leaves: c 0.2 with k 0.5 gives red 0.8 * 0.5 = 0.4.
    return {(1 - c) * (1 - k), (1 - m) * (1 - k), (1 - y) * (1 - k), 1};
}

std::optional<cg::Color> VoruzaDeviceColor::colorWithComponents(const ns::ArrayPtr& components,
                                                                const std::string& colorSpace)
{
    // Missing components read as 0, as do all of them for a null array: that gives black for "rgb"
    // but white for "cmyk".
    auto at = [&](std::size_t i) {
        return components && i < components->count() ? double(float(components->objectAtIndex(i).doubleValue())) : 0.0;
    };
    if (colorSpace == "rgb")
        return cg::Color{at(0), at(1), at(2), 1};
    if (colorSpace == "hsv")
        return fromHSV(at(0), at(1), at(2));
    if (colorSpace == "cmyk")
        return colorWithCyan(at(0), at(1), at(2), at(3));
    return std::nullopt;
}

double VoruzaDeviceColor::brightnessForUIColor(const cg::Color& color)
{
    // The weights add up to 0.99, so white gives 0.99, not 1. Alpha is ignored.
    return 0.21 * color.red + 0.71 * color.green + 0.07 * color.blue;
}
