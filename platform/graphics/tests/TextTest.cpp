#include "platform/graphics/Text.h"

#include "platform/foundation/testing/FreshProcess.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>

namespace text_test {

using namespace cg;

namespace {

const std::string kFonts = std::string(PELLOC_SOURCE_DIR) + "/resources/fonts";

class Text : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerFonts(kFonts); }
};

// Unhinted advance of a string in the bundled face, straight from FreeType, without kerning.
double freetypeAdvance(const std::string& ascii, double size)
{
    FT_Library lib;
    EXPECT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face;
    EXPECT_EQ(FT_New_Face(lib, (kFonts + "/DejaVuSans.ttf").c_str(), 0, &face), 0);
    double total = 0;
    for (char ch : ascii) {
        FT_Load_Char(face, FT_ULong(ch), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
        total += double(face->glyph->metrics.horiAdvance) / face->units_per_EM * size;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return total;
}

// Rows of memory (top first) that hold ink, and the columns.
struct Ink {
    int top = -1, bottom = -1, left = -1, right = -1;
    std::vector<int> rowCounts;
};

Ink inkOf(const Image& image)
{
    Ink ink;
    ink.rowCounts.assign(image.height(), 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.row(y)[x * 4 + 3] > 100) {
                ++ink.rowCounts[y];
                if (ink.top < 0)
                    ink.top = y;
                ink.bottom = y;
                ink.left = ink.left < 0 ? x : std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
    return ink;
}

} // namespace

TEST_F(Text, MeasuresWithTheBundledFaceOnly)
{
    EXPECT_EQ(resolvedFontFamily(Font::systemFont(12)), "DejaVu Sans");
    // The machine's own fonts are never used, whatever family is asked for.
    EXPECT_EQ(resolvedFontFamily(Font{"DejaVu Serif", 12}), "DejaVu Sans");

    TextStyle style{Font::systemFont(20)};
    Size size = measureText("Hxl0", style);
    EXPECT_NEAR(size.width, freetypeAdvance("Hxl0", 20), 0.05);
    FontMetrics metrics = fontMetrics(style.font);
    EXPECT_NEAR(size.height, metrics.lineHeight, 0.5);
    // DejaVu Sans: ascender 1901 and descender 483 of 2048 units.
    EXPECT_NEAR(metrics.ascent, 20 * 1901 / 2048.0, 0.2);
    EXPECT_NEAR(metrics.descent, 20 * 483 / 2048.0, 0.2);

    // Unhinted metrics scale exactly with the size.
    EXPECT_NEAR(measureText("Hxl0", TextStyle{Font::systemFont(40)}).width, 2 * size.width, 0.05);
    EXPECT_GT(measureText("Hxl0", TextStyle{Font::boldSystemFont(20)}).width, size.width);
    EXPECT_EQ(measureText("", style).width, 0);
    // Broken UTF-8 is measured with replacement characters, not dropped.
    EXPECT_GT(measureText("ab\xff\xfe", style).width, measureText("ab", style).width);
}

TEST_F(Text, WrapsAndAligns)
{
    TextStyle style{Font::systemFont(10)};
    double line = measureText("word", style).height;
    style.wrapWidth = measureText("word word", style).width - 1;
    Size wrapped = measureText("word word", style);
    EXPECT_NEAR(wrapped.height, 2 * line, 0.5);
    EXPECT_LE(wrapped.width, style.wrapWidth);

    // Centred text sits in the middle of a box, right-aligned text at its end.
    double wordWidth = measureText("I", style).width;
    for (TextAlignment alignment : {TextAlignment::Left, TextAlignment::Center, TextAlignment::Right}) {
        auto ctx = BitmapContext::create(60, 20, PixelFormat::BGRA8Premultiplied, Origin::TopLeft);
        TextStyle aligned{Font::systemFont(14), {0, 0, 0, 1}, alignment};
        ctx->setFillColor({1, 0, 0, 1}); // text uses its own colour, not the fill colour
        drawText(*ctx, "I", Rect(0, 0, 60, 20), aligned);
        Image image = ctx->makeImage();
        Ink ink = inkOf(image);
        ASSERT_GE(ink.left, 0);
        double centre = (ink.left + ink.right) / 2.0;
        double expected = alignment == TextAlignment::Left     ? wordWidth / 2
                          : alignment == TextAlignment::Center ? 30
                                                               : 60 - wordWidth / 2;
        EXPECT_NEAR(centre, expected, 3) << int(alignment);
        EXPECT_EQ(image.row(ink.top)[ink.left * 4 + 2], 0); // black, not red
    }
}

TEST_F(Text, DrawsUprightInEitherOrigin)
{
    // A "T": its bar is the widest row of ink and must be at the top of the picture in both origins.
    TextStyle style{Font::systemFont(30)};
    Size size = measureText("T", style);
    for (Origin origin : {Origin::TopLeft, Origin::BottomLeft}) {
        auto ctx = BitmapContext::create(40, 40, PixelFormat::BGRA8Premultiplied, origin);
        // The first line's top-left corner, 2 units in from the picture's top-left.
        Point topLeft{2, origin == Origin::TopLeft ? 2.0 : 38.0};
        drawText(*ctx, "T", topLeft, style);
        Ink ink = inkOf(ctx->makeImage());
        ASSERT_GE(ink.top, 0);
        int widest = int(std::max_element(ink.rowCounts.begin(), ink.rowCounts.end()) - ink.rowCounts.begin());
        EXPECT_LE(widest - ink.top, 3) << "origin " << int(origin);
        EXPECT_GT(ink.bottom - ink.top, 15);
        // The ink lies inside the measured box below the given corner.
        EXPECT_GE(ink.top, 2);
        EXPECT_LE(ink.bottom, 2 + size.height);
        EXPECT_GE(ink.left, 2);
        EXPECT_LE(ink.right, 2 + size.width + 1);
    }
    // A box clips what does not fit.
    auto ctx = BitmapContext::create(40, 40, PixelFormat::BGRA8Premultiplied, Origin::TopLeft);
    drawText(*ctx, "T", Rect(0, 0, 40, 10), style);
    EXPECT_LE(inkOf(ctx->makeImage()).bottom, 10);
}

TEST_F(Text, SeveralFontFilesJoinTheSetAtOnceAndEachSaysWhetherItWasAdded)
{
    const double before = measureText("Pelloc", TextStyle{Font::systemFont(20)}).width;
    EXPECT_EQ(registerFontFiles({kFonts + "/DejaVuSans-Bold.ttf", "/nonexistent/face.otf", kFonts + "/FontNames.txt"}),
              (std::vector<bool>{true, false, false}));
    EXPECT_EQ(registerFontFiles({"/nonexistent/face.otf"}), std::vector<bool>{false});
    EXPECT_TRUE(registerFontFiles({}).empty());
    EXPECT_EQ(measureText("Pelloc", TextStyle{Font::systemFont(20)}).width, before) << "the set still measures";
}

// Glyphs no face of the set has: Pango draws each as a box.
int unknownGlyphs(const std::string& utf8)
{
    PangoContext* context = pango_font_map_create_context(sharedFontMap());
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* desc = pango_font_description_from_string("DejaVu Sans 20px");
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_text(layout, utf8.c_str(), -1);
    const int unknown = pango_layout_get_unknown_glyphs_count(layout);
    pango_font_description_free(desc);
    g_object_unref(layout);
    g_object_unref(context);
    return unknown;
}

void fallsBackToTheMachinesFaceForChineseAndJapaneseOnly()
{
    registerFonts(kFonts);
    const std::string names[] = {"山田 花子", "王小明", "さくら カタカナ"};
    for (const auto& name : names)
        EXPECT_GT(unknownGlyphs(name), 0) << name << ": the bundled faces alone draw boxes";
    const double latin = measureText("Hxl0 Ελ", TextStyle{Font::systemFont(20)}).width;

    // The package list installs a face for them (fonts-wqy-microhei).
    EXPECT_GT(registerFallbackFaces(), 0);
    for (const auto& name : names)
        EXPECT_EQ(unknownGlyphs(name), 0) << name;
    EXPECT_EQ(registerFallbackFaces(), 0) << "covered now: nothing more to add";
    // Behind the bundled faces: what they cover keeps their metrics, and any family asked for is still theirs.
    EXPECT_EQ(measureText("Hxl0 Ελ", TextStyle{Font::systemFont(20)}).width, latin);
    EXPECT_EQ(resolvedFontFamily(Font::systemFont(12)), "DejaVu Sans");
    EXPECT_EQ(resolvedFontFamily(Font{"DejaVu Serif", 12}), "DejaVu Sans");
    EXPECT_EQ(resolvedFontFamily(Font{"Helvetica", 12, true}), "DejaVu Sans");
}

// In a process of its own, so the other tests measure with the bundled faces alone.
TEST(TextFonts, NamesInChineseAndJapaneseFallBackToTheMachinesFaceBehindTheBundledOnes)
{
    ns::testing::inFreshProcess(fallsBackToTheMachinesFaceForChineseAndJapaneseOnly);
}

TEST(TextFonts, AFolderWithoutFontsIsAnError)
{
    EXPECT_THROW(registerFonts("/nonexistent/fonts"), std::runtime_error);
}

} // namespace text_test
