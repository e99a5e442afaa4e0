/*
 * Pins down how tintara::Color keeps its RGB, HSV and LAB forms: a setter makes one form the
 * source, reading another derives it, and flags() and source() show the result. The later tests
 * cover wrapping and clamping, independent copies, and the parameters that ColorStyle picks for a
 * style number.
 */
#include "app/drawing/tintara/Color.h"

#include <gtest/gtest.h>

namespace {

using tintara::Color;

TEST(TintaraColorTest, FormsAreDerivedFromTheLastSetOne)
{
    Color black(0);
    EXPECT_EQ(black.flags(), 0) << "built from 0, nothing was notified";
    EXPECT_EQ(black.source(), 0);
    EXPECT_EQ(black.rgb().r, 0);
    EXPECT_EQ(black.flags(), Color::kRGB);

    Color white(0xFFFFFF);
    EXPECT_EQ(white.source(), Color::kRGB);
    const auto& hsv = white.hsv();
    EXPECT_EQ(hsv.h, 0);
    EXPECT_EQ(hsv.s, 0);
    EXPECT_EQ(hsv.v, 1);
    Color forLab(0xFFFFFF);
    const auto& lab = forLab.lab();
    EXPECT_NEAR(lab.L, 1, 1e-3);
    // a and b are stored as (value + 128) / 255, so the 0 of a neutral colour becomes about 0.502.
    EXPECT_NEAR(lab.a, 128 / 255.0, 1e-3);
    EXPECT_NEAR(lab.b, 128 / 255.0, 1e-3);
    EXPECT_EQ(forLab.flags(), Color::kLAB) << "the conversion made LAB the source";
    EXPECT_EQ(forLab.source(), Color::kLAB);
    // And back: RGB from LAB through XYZ comes out white again.
    EXPECT_NEAR(forLab.rgb().r, 1, 2e-3);
    EXPECT_NEAR(forLab.rgb().g, 1, 2e-3);
    EXPECT_NEAR(forLab.rgb().b, 1, 2e-3);

    Color blue(0x0000FF);
    EXPECT_NEAR(blue.hsv().h, 2 / 3.0, 1e-12);
    EXPECT_EQ(blue.hsv().s, 1);
    // Black has no hue or saturation of its own; the HSV values read just before must survive the
    // new RGB source.
    blue.set_hex(0);
    EXPECT_NEAR(blue.hsv().h, 2 / 3.0, 1e-12) << "a black keeps its hue";
    EXPECT_EQ(blue.hsv().s, 1) << "and its saturation";
    EXPECT_EQ(blue.hsv().v, 0);

    Color grey(0x808080);
    EXPECT_EQ(grey.hsv().h, 0);
    EXPECT_EQ(grey.hsv().s, 0);
}

TEST(TintaraColorTest, SettersClampWrapAndConvert)
{
    Color c(0);
    // This setter takes degrees and percents; the raw one below takes fractions from 0 to 1.
    c.setHSVValue(360, 100, 100);
    EXPECT_EQ(c.hsv().h, 0) << "a full turn wraps";
    EXPECT_EQ(c.source(), Color::kHSV);
    EXPECT_NEAR(c.rgb().r, 1, 1e-12);
    EXPECT_NEAR(c.rgb().g, 0, 1e-12);

    // Hue wraps while the others clamp: -0.25 becomes 0.75, 2 becomes 1 and -1 becomes 0.
    c.setHSVRawValue(-0.25, 2, -1);
    EXPECT_NEAR(c.hsv().h, 0.75, 1e-12);
    EXPECT_EQ(c.hsv().s, 1);
    EXPECT_EQ(c.hsv().v, 0);

    // Six corners of the hue circle, then a muted colour: with s 0.5 and v 0.8 the lowest channel
    // is 0.8 * (1 - 0.5) = 0.4.
    struct {
        double h, s, v;
        double r, g, b;
    } hsvToRgb[] = {
        {0, 1, 1, 1, 0, 0},       {1 / 6.0, 1, 1, 1, 1, 0}, {2 / 6.0, 1, 1, 0, 1, 0},       {3 / 6.0, 1, 1, 0, 1, 1},
        {4 / 6.0, 1, 1, 0, 0, 1}, {5 / 6.0, 1, 1, 1, 0, 1}, {0.5, 0.5, 0.8, 0.4, 0.8, 0.8},
    };
    for (const auto& t : hsvToRgb) {
        Color x(0);
        x.setHSVRawValue(t.h, t.s, t.v);
        EXPECT_NEAR(x.rgb().r, t.r, 1e-9) << t.h;
        EXPECT_NEAR(x.rgb().g, t.g, 1e-9) << t.h;
        EXPECT_NEAR(x.rgb().b, t.b, 1e-9) << t.h;
    }

    // sRGB red in L*a*b*: (53.24, 80.09, 67.20).
    Color red(0xFF0000);
    const auto& lab = red.lab();
    EXPECT_NEAR(lab.L, 0.5324, 1e-3);
    EXPECT_NEAR(lab.a * 255 - 128, 80.09, 0.2);
    EXPECT_NEAR(lab.b * 255 - 128, 67.20, 0.2);

    tintara::LABColor free;
    // Here a clamps to 0; it does not wrap as a hue would.
    free.setRawValue(2, -1, 0.5);
    EXPECT_EQ(free.L, 1);
    EXPECT_EQ(free.a, 0);
    EXPECT_EQ(free.b, 0.5);
}

TEST(TintaraColorTest, CopiesOwnTheirForms)
{
    Color a(0x336699);
    // Derives HSV before the copy, so that there is a form which the two could share by mistake.
    a.hsv();
    Color b(a);
    EXPECT_EQ(b.flags(), a.flags());
    EXPECT_EQ(b.hsv().h, a.hsv().h);
    b.setHSVRawValue(0.1, 0.2, 0.3);
    EXPECT_NE(a.hsv().h, 0.1) << "the copy's forms are its own";
    EXPECT_EQ(a.source(), Color::kHSV);
    Color c(0xFFFFFF);
    c = a;
    EXPECT_EQ(c.hsv().h, a.hsv().h);
}

TEST(TintaraColorStyleTest, StylesChooseEnhancementAndSuppression)
{
    // Style 9 gets the values of style 0, the fallback for a number without a style of its own.
    struct {
        int style;
        double enhancement, suppression;
    } styles[] = {{0, 0.5, 0}, {1, 0.88, 0.75}, {2, -0.8, -0.8}, {3, -0.8, 0.6}, {4, 0.6, -0.7}, {9, 0.5, 0}};
    for (const auto& s : styles) {
        auto style = tintara::ColorStyle::forStyle(s.style);
        EXPECT_EQ(style.colorfulnessEnhancement, s.enhancement) << s.style;
        EXPECT_EQ(style.shadowHighlightSuppression, s.suppression) << s.style;
        EXPECT_EQ(style.gSS, 0.23);
        EXPECT_EQ(style.hardCoreInteractionRadius, 4.0);
    }
}

} // namespace
