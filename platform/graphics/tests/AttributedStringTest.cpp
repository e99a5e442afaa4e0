/*
 * Checks attributed text in two ways: by comparing its pixels with the same text laid out by Pango
 * and cairo alone, and by asking it for sizes, carets, point indexes and selection rectangles. A
 * drawing test fills a BitmapContext, takes its Image, has drawReference paint a Picture of the
 * same size, and passes both to maxDifference. Ranges given to the attributed string count UTF-16
 * units while Pango's attributes count UTF-8 bytes, so one stretch of text can carry two sets of
 * numbers. Expected sizes come from lineHeight and from measured strings, not from fixed pixel
 * counts.
 */
#include "platform/graphics/AttributedString.h"

#include "platform/foundation/objects/Exception.h"
#include "TestSupport.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

using namespace cg;

namespace {

// Read by both sides: the fixture registers this folder with the code under test, and
// referenceFontMap takes its files from it, so the two draw the same outlines.
const std::string kFonts = std::string(PELLOC_SOURCE_DIR) + "/resources/fonts";

// Registers the fonts once, before the first test of the suite, because the tests ask for fonts by
// name or as the system font and compare them with DejaVu Sans.
class AttributedStringTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerFonts(kFonts); }
};

// A font map of the test's own over the same files: the reference shares nothing with the code under test.
PangoFontMap* referenceFontMap()
{
    // Built on the first call and kept for the rest of the process, so later references share one
    // map and its loaded fonts.
    static PangoFontMap* map = [] {
        // A configuration made this way starts without the system's fonts, so Pango can pick only
        // from the four files added below, whatever the machine has installed.
        FcConfig* config = FcConfigCreate();
        for (const char* file :
             {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-ExtraLight.ttf", "DejaVuSans-Oblique.ttf"})
            FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>((kFonts + "/" + file).c_str()));
        // The FreeType kind is asked for by name because the cast on the next line needs a map
        // that is based on fontconfig.
        PangoFontMap* m = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m), config);
        return m;
    }();
    return map;
}

// Owns a cairo surface for its lifetime. A new image surface starts fully transparent, as the
// comparison with a fresh BitmapContext needs, and its pixels are premultiplied.
struct Picture {
    cairo_surface_t* surface;
    explicit Picture(int w, int h) : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {}
    ~Picture() { cairo_surface_destroy(surface); }
    // Gives one byte of a pixel; on a little-endian machine c runs 0 to 3 as blue, green, red,
    // alpha, the order of BGRA8Premultiplied. With a stride of 1680 for 420 pixels, at(2, 1, 3)
    // reads byte 1680 + 8 + 3 = 1691.
    int at(int x, int y, int c) const
    {
        // Cairo may still hold back drawing, so it has to finish before the bytes are read
        // directly.
        cairo_surface_flush(surface);
        return cairo_image_surface_get_data(surface)[y * cairo_image_surface_get_stride(surface) + 4 * x + c];
    }
};

// Straight PangoCairo: the text in DejaVu Sans at a size, with whatever the case sets on the layout.
void drawReference(Picture& p, const std::string& text, double size, double width,
                   const std::function<void(PangoLayout*, PangoAttrList*)>& setUp)
{
    cairo_t* cr = cairo_create(p.surface);
    PangoContext* ctx = pango_font_map_create_context(referenceFontMap());
    cairo_font_options_t* o = cairo_font_options_create();
    // With hinting off, outlines and advances keep their fractional sizes, and grey antialiasing
    // gives the three colour channels the same coverage. Any of these set otherwise would shift
    // edges by more than the one step the tests allow.
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(ctx, o);
    cairo_font_options_destroy(o);
    // Without this Pango would round glyph positions to whole pixels, and fractional spacing such
    // as the kern of -0.72 would not come out as given.
    pango_context_set_round_glyph_positions(ctx, FALSE);
    PangoLayout* layout = pango_layout_new(ctx);
    PangoFontDescription* desc = pango_font_description_from_string("DejaVu Sans");
    // An absolute size is in device units and not in points, so the resolution plays no part: 14
    // becomes 14 * 1024 = 14336 Pango units.
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text.c_str(), -1);
    // A width of 0 means a layout without a limit, where only newlines start a line; 200 would
    // become 204800 Pango units.
    if (width > 0) {
        pango_layout_set_width(layout, int(width * PANGO_SCALE));
        // Breaks between words and falls back to letters only for a word that does not fit a line.
        // It is set before setUp runs, so a case can replace it.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    // The callback fills the list before the layout gets it. The layout then takes its own
    // reference, which is why the list can be released straight after.
    PangoAttrList* list = pango_attr_list_new();
    setUp(layout, list);
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
    // Text without a foreground colour is expected in black; a colour attribute from the case
    // overrides this source.
    cairo_set_source_rgb(cr, 0, 0, 0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    g_object_unref(ctx);
    cairo_destroy(cr);
}

// Returns the largest difference of any channel of any pixel, 0 when the pictures are equal. The
// loops follow the size of b, so a has to be at least as large.
int maxDifference(const Picture& a, const Image& b)
{
    int worst = 0;
    // Converted once, outside the loops, so that byte c of a pixel means the same channel as in
    // Picture::at.
    const Image bgra = b.converted(PixelFormat::BGRA8Premultiplied);
    for (int y = 0; y < bgra.height(); ++y)
        for (int x = 0; x < bgra.width(); ++x)
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(a.at(x, y, c) - int(bgra.row(y)[4 * x + c])));
    return worst;
}

// Declared here because the tests above its definition call it; the later unnamed namespace is the
// same one, so both name one function.
void writePng(const Image& image, const std::string& name);

} // namespace

// Each case states one attribute twice, once for the attributed string and once for Pango, and the
// two drawings may differ by at most one step of 255 in any channel.
TEST_F(AttributedStringTest, DrawsAsPangoDoesWithEachAttribute)
{
    // The newline gives line height, spacing and alignment a second line to act on without relying
    // on wrapping.
    const std::string two = "Brushes and colours\nin the cloud";
    // Four UTF-16 units (1 + 2 + 1) but six UTF-8 bytes (1 + 4 + 1), so mixing up the two counts
    // shows.
    const std::string emoji = "A🎨B";
    struct Case {
        const char* name;
        std::string text;
        double size, width;
        std::function<void(MutableAttributedString&)> attributes;
        std::function<void(PangoLayout*, PangoAttrList*)> reference;
    };
    auto paragraph = [](ParagraphStyle p) { return TextAttributes{.paragraphStyle = p}; };
    const Case cases[] = {
        {"kern", "Brush menu", 36, 0,
         [](MutableAttributedString& s) {
             s.addAttributes({.kern = -0.72}, {0, s.length()});
         },
         [](PangoLayout*, PangoAttrList* l) {
             // Pango takes whole units: -0.72 * 1024 = -737.28 is cut to -737, a shift far too
             // small to see.
             pango_attr_list_insert(l, pango_attr_letter_spacing_new(int(-0.72 * PANGO_SCALE)));
         }},
        {"line height multiple", two, 14, 0,
         [&](MutableAttributedString& s) {
             s.addAttributes(paragraph({.lineHeightMultiple = 1.15}), {0, s.length()});
         },
         [](PangoLayout*, PangoAttrList* l) { pango_attr_list_insert(l, pango_attr_line_height_new(1.15)); }},
        {"line spacing", two, 14, 0,
         [&](MutableAttributedString& s) {
             s.addAttributes(paragraph({.lineSpacing = 4}), {0, s.length()});
         },
         [](PangoLayout* layout, PangoAttrList*) { pango_layout_set_spacing(layout, 4 * PANGO_SCALE); }},
        {"centred", two, 14, 200,
         [&](MutableAttributedString& s) {
             // Alignment needs a width to act in, so this case and the next give 200 and are drawn
             // in a rectangle.
             s.addAttributes(paragraph({.alignment = TextAlignment::Center}), {0, s.length()});
         },
         [](PangoLayout* layout, PangoAttrList*) { pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); }},
        {"right", two, 14, 200,
         [&](MutableAttributedString& s) {
             s.addAttributes(paragraph({.alignment = TextAlignment::Right}), {0, s.length()});
         },
         [](PangoLayout* layout, PangoAttrList*) { pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); }},
        {"struck through over a word", "Brushes and colours", 24, 0,
         [](MutableAttributedString& s) {
             // Ranges are a start and a length: {8, 3} is "and", {12, 7} is "colours". The
             // explicit None on the second must draw no line, so the reference strikes only the
             // first.
             s.addAttributes({.strikethroughStyle = UnderlineStyle::Single}, {8, 3});
             s.addAttributes({.strikethroughStyle = UnderlineStyle::None}, {12, 7});
         },
         [](PangoLayout*, PangoAttrList* l) {
             PangoAttribute* a = pango_attr_strikethrough_new(TRUE);
             a->start_index = 8; // "and"
             a->end_index = 11;
             pango_attr_list_insert(l, a);
         }},
        {"colour over a pair and one after", emoji, 20, 0,
         [](MutableAttributedString& s) {
             // Units 1 to 3 are both halves of the pair and the "B"; in bytes that is 1 up to but
             // not including 6, as the reference states it.
             s.addAttributes({.foregroundColor = Color{1, 0, 0, 1}}, {1, 3});
         },
         [](PangoLayout*, PangoAttrList* l) {
             PangoAttribute* a = pango_attr_foreground_new(65535, 0, 0);
             a->start_index = 1; // after "A"
             a->end_index = 6;   // the 4-byte pair and "B"
             pango_attr_list_insert(l, a);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The font covers the whole text first, and the case's attributes are added over it; if
        // adding dropped the font, the size would no longer match the reference.
        MutableAttributedString s(c.text, {.font = Font::systemFont(c.size)});
        c.attributes(s);
        // The top-left origin and this format give the context the row order and byte order of the
        // cairo surface, so pixels can be compared by position.
        auto ctx = BitmapContext::create(420, 100, PixelFormat::BGRA8Premultiplied, Origin::TopLeft);
        // The same test on the width as in drawReference, so both sides either wrap and align or
        // do neither.
        if (c.width > 0)
            s.drawInRect(*ctx, {0, 0, c.width, 100});
        else
            s.drawAtPoint(*ctx, {0, 0});
        Picture reference(420, 100);
        drawReference(reference, c.text, c.size, c.width, c.reference);
        const Image drawn = ctx->makeImage();
        // Written before the check, so the picture is there to look at when the check fails.
        writePng(drawn, std::string("attributed_") + c.name);
        EXPECT_LE(maxDifference(reference, drawn), 1);
    }
    // Ranges are counted in UTF-16 units; one that splits the pair raises.
    MutableAttributedString s(emoji);
    EXPECT_EQ(s.length(), 4u);
    // The pair fills units 1 and 2, so a range that ends at 2 would cut it in half.
    EXPECT_THROW(s.addAttributes({.kern = 1}, {0, 2}), ns::RangeException);
    // This range would run to unit 5 of a text of 4. The index 4 below is refused too: the length
    // itself is no character's index.
    EXPECT_THROW(s.addAttributes({.kern = 1}, {3, 2}), ns::RangeException);
    EXPECT_THROW((void)s.attributesAtIndex(4), ns::RangeException);
}

// Takes the highest alpha byte of the drawing, which a fully covered pixel reaches. For 0.5 that
// is 127.5, rounded to 128; for 0.001 it is 0.255, rounded to 0, so a nearly clear colour drawn as
// opaque would give 255 and fail.
TEST_F(AttributedStringTest, AClearColourDrawsNoInkAndAFaintOneFaintInk)
{
    for (const double alpha : {0.0, 0.001, 0.5, 1.0}) {
        SCOPED_TRACE(alpha);
        const AttributedString s("Pen connected",
                                 {.font = Font::systemFont(24), .foregroundColor = Color{0, 0, 0, alpha}});
        auto ctx = BitmapContext::create(200, 40, PixelFormat::BGRA8Premultiplied, Origin::TopLeft);
        s.drawAtPoint(*ctx, {0, 0});
        const Image drawn = ctx->makeImage();
        int most = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                most = std::max(most, int(drawn.row(y)[4 * x + 3]));
        EXPECT_NEAR(most, std::lround(255 * alpha), 1) << "the inkiest pixel's cover";
    }
}

TEST_F(AttributedStringTest, RunsSplitMergeAndFollowReplacements)
{
    MutableAttributedString s("hello world", {.font = Font::systemFont(12)});
    // Splits the text into two runs, {0, 6} for "hello " and {6, 5} for "world".
    s.addAttributes({.foregroundColor = Color{1, 0, 0, 1}}, {6, 5});
    TextRange r;
    EXPECT_FALSE(s.attributesAtIndex(2, &r).foregroundColor);
    EXPECT_EQ(r, (TextRange{0, 6}));
    // Stores the run found at 7 in r. The next call passes no range, so r still holds this one
    // when it is compared.
    EXPECT_TRUE(s.attributesAtIndex(7, &r).foregroundColor);
    EXPECT_TRUE(s.attributesAtIndex(7).font) << "added attributes keep the others";
    EXPECT_EQ(r, (TextRange{6, 5}));
    // Five letters become two, so everything after them moves back by three and the red run goes
    // from {6, 5} to {3, 5}.
    s.replaceCharactersInRange({0, 5}, "hi");
    EXPECT_EQ(s.string(), "hi world");
    EXPECT_TRUE(s.attributesAtIndex(3, &r).foregroundColor);
    EXPECT_EQ(r, (TextRange{3, 5})) << "the run moved with the text";
    // Setting replaces all attributes where adding would keep the others, so the font and the
    // colour both go and the two runs become alike.
    s.setAttributes({}, {0, s.length()});
    s.attributesAtIndex(0, &r);
    EXPECT_EQ(r, (TextRange{0, 8})) << "equal runs merge";
    // The appended text brings its own attributes and starts at index 8, the old length. The
    // substring {3, 6} below then reaches across both runs.
    s.appendAttributedString(AttributedString("!", {.kern = 2}));
    EXPECT_EQ(s.attributesAtIndex(8).kern, 2);
    EXPECT_EQ(s.attributedSubstringFromRange({3, 6}).string(), "world!");
}

TEST_F(AttributedStringTest, MeasuresAsThePlatformDoes)
{
    // A string made empty, with no attributes at all, measures as nothing.
    const AttributedString nothing;
    EXPECT_EQ(nothing.boundingRectWithSize({300, 80}, StringDrawingUsesLineFragmentOrigin).width(), 0);
    EXPECT_EQ(nothing.size().width, 0);

    const Font font = Font::systemFont(14);
    // The unit of every height below, so the expectations hold whatever the font's own metrics
    // are.
    const double line = lineHeight(font);
    const std::string words = "one two three four five six seven eight nine ten eleven twelve";
    const AttributedString text(words, {.font = font});
    const double oneLineWidth = text.size().width;
    struct Case {
        const char* name;
        std::string text;
        double width, height;
        unsigned long options;
        std::function<void(const Rect&)> check;
    };
    const Case cases[] = {
        {"one line", words, 100, 0, 0,
         [&](const Rect& r) {
             // Without the line fragment option the given width of 100 is ignored and the text is
             // measured as a single line.
             EXPECT_DOUBLE_EQ(r.width(), oneLineWidth);
             EXPECT_NEAR(r.height(), line, 0.01);
             EXPECT_LT(r.minY(), 0) << "the origin is the baseline";
         }},
        {"wrapped", words, 100, 0, StringDrawingUsesLineFragmentOrigin,
         [&](const Rect& r) {
             EXPECT_LE(r.width(), 100);
             // The number of lines is recovered from the height, and the height must then be that
             // whole number of lines within 0.01. The height of 0 passed in sets no limit, or the
             // text could not reach four lines.
             const double lines = std::round(r.height() / line);
             EXPECT_GE(lines, 4);
             EXPECT_NEAR(r.height(), lines * line, 0.01);
         }},
        {"last line cut", words, 100, 2.5 * line,
         StringDrawingUsesLineFragmentOrigin | StringDrawingTruncatesLastVisibleLine,
         [&](const Rect& r) {
             EXPECT_LE(r.width(), 100);
             // There is room for 2.5 lines, but only whole lines count, so the measure is two.
             EXPECT_NEAR(r.height(), 2 * line, 0.01);
         }},
        {"empty", "", 100, 0, StringDrawingUsesLineFragmentOrigin,
         [&](const Rect& r) {
             EXPECT_EQ(r.width(), 0);
             // An empty text that has a font is still one line high, though it has no width.
             EXPECT_NEAR(r.height(), line, 0.01);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(AttributedString(c.text, {.font = font}).boundingRectWithSize({c.width, c.height}, c.options));
    }
    // Line spacing adds between lines, not after the last.
    ParagraphStyle spaced{.lineSpacing = 4};
    const Rect two =
        AttributedString("a\nb", {.font = font, .paragraphStyle = spaced}).boundingRectWithSize({100, 0}, 1);
    // Two lines have one gap, so 4 is added once; counting it after the last line too would give
    // 8.
    EXPECT_NEAR(two.height(), 2 * line + 4, 0.01);

    // The cut line ends in the ellipsis: its drawing stops short of the full text's.
    auto ctx = BitmapContext::create(100, 100, PixelFormat::BGRA8Premultiplied, Origin::TopLeft);
    MutableAttributedString cut(words, {.font = font});
    cut.addAttributes({.paragraphStyle = ParagraphStyle{.lineBreakMode = LineBreakMode::ByTruncatingTail}},
                      {0, cut.length()});
    cut.drawInRect(*ctx, {0, 0, 100, 2.5 * line});
    writePng(ctx->makeImage(), "attributed_truncated");

    // The caret and the index at a point agree.
    const AttributedString hello("hello", {.font = font});
    const Rect caret = hello.caretRectForIndex(2, 0);
    EXPECT_NEAR(caret.height(), line, 0.01);
    // One unit right of the caret's edge is still in the near part of the third letter, so the
    // caret's own index comes back. A point far past the end gives the length, 5.
    EXPECT_EQ(hello.indexForPoint({caret.minX() + 1, caret.minY() + 2}, 0), 2u);
    EXPECT_EQ(hello.indexForPoint({500, 2}, 0), 5u);
    EXPECT_EQ(hello.selectionRectsForRange({1, 3}, 0).size(), 1u);
    // A range that starts a wrapped line covers that line only, not the room after the line above.
    const AttributedString wrapped("one two three four five six", {.font = font});
    // "one two " is eight characters, so "three" starts at index 8.
    const std::size_t three = 8;
    // Narrows the width step by step until "three" begins a line below the first, seen by its
    // caret at x 0 and y above 0. This finds a fitting width without knowing the font's advances.
    for (double width = 200; width > 20; width -= 2) {
        if (wrapped.caretRectForIndex(three, width).minX() == 0 && wrapped.caretRectForIndex(three, width).minY() > 0) {
            const auto rects = wrapped.selectionRectsForRange({three, 5}, width);
            // Stops the test on a wrong count, since the first rectangle is read next.
            ASSERT_EQ(rects.size(), 1u) << width;
            EXPECT_EQ(rects[0].minX(), 0);
            EXPECT_EQ(rects[0].minY(), wrapped.caretRectForIndex(three, width).minY());
            break;
        }
    }
}

// Checks that a font name gives the expected family, weight and slant, and then that the weights
// also differ in what is drawn.
TEST_F(AttributedStringTest, NamedFontsResolveToTheirFaces)
{
    struct Case {
        const char* name;
        const char* family;
        int weight;
        bool italic;
    };
    for (const auto& c :
         {Case{"VoruzaClean-Regular", "DejaVu Sans", 400, false}, Case{"VoruzaClean-Light", "DejaVu Sans", 200, false},
          Case{"VoruzaClean-Bold", "DejaVu Sans", 700, false}, Case{"VoruzaClean-LightIt", "DejaVu Sans", 400, true}}) {
        SCOPED_TRACE(c.name);
        auto font = Font::fontWithName(c.name, 20);
        // Has to stop the case here, because the font is dereferenced below.
        ASSERT_TRUE(font);
        EXPECT_EQ(resolvedFontFamily(*font), c.family);
        EXPECT_EQ(font->weight, c.weight);
        EXPECT_EQ(font->italic, c.italic);
        EXPECT_EQ(font->size, 20);
    }
    // A name that is not known gives no font at all, not a substitute.
    EXPECT_FALSE(Font::fontWithName("Helvetica", 12));
    // Light lays down less ink than Regular for the same text.
    auto ink = [](const Font& font) {
        // Sums the alpha of all pixels. The context starts clear, so the total is the ink of the
        // text alone.
        auto ctx = BitmapContext::create(300, 40, PixelFormat::BGRA8Premultiplied, Origin::TopLeft);
        AttributedString("Ink and light", {.font = font}).drawAtPoint(*ctx, {0, 0});
        const Image image = ctx->makeImage();
        long total = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                total += image.row(y)[4 * x + 3];
        return total;
    };
    // The factor asks for a clear gap: if Regular lays down 1000, Light must stay under 800, which
    // small differences at the edges would not reach.
    EXPECT_LT(ink(*Font::fontWithName("VoruzaClean-Light", 24)),
              ink(*Font::fontWithName("VoruzaClean-Regular", 24)) * 0.8);
    EXPECT_GT(ink(*Font::fontWithName("VoruzaClean-Bold", 24)), ink(*Font::fontWithName("VoruzaClean-Regular", 24)));
}

namespace {
void writePng(const Image& image, const std::string& name)
{
    // Pictures are kept only when this variable names a folder; an ordinary run returns here.
    const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
    if (!dir)
        return;
    // The surface below uses these bytes in place and does not copy them, so the converted image
    // must stay alive until the surface is destroyed. The const_cast only meets cairo's signature,
    // as writing a PNG just reads the pixels.
    const Image bgra = image.converted(PixelFormat::BGRA8Premultiplied);
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(bgra.data()), CAIRO_FORMAT_ARGB32, bgra.width(),
                                            bgra.height(), int(bgra.bytesPerRow()));
    // The name becomes part of the file's name, so a case's name must not contain a slash.
    cairo_surface_write_to_png(surface, (std::string(dir) + "/" + name + ".png").c_str());
    cairo_surface_destroy(surface);
}
} // namespace

namespace {

// The text's lines in a width, told apart by the carets' heights: ASCII only, so UTF-16 indexes are bytes.
std::vector<std::string> hyphenLinesOf(const AttributedString& s, double width)
{
    // Starts with one line already there, so an empty text gives a single empty line.
    std::vector<std::string> lines{""};
    double y = s.caretRectForIndex(0, width).minY();
    for (std::size_t i = 0; i < s.length(); ++i) {
        const double at = s.caretRectForIndex(i, width).minY();
        // Carets of one line share their top edge; the half unit keeps rounding from being taken
        // for a new line.
        if (at > y + 0.5) {
            lines.emplace_back();
            y = at;
        }
        // Collects the text's own characters, so a drawn hyphen does not appear: a break inside
        // the word shows as "in Photogra" and "pher". A space before a break stays with the line
        // above, as in "in ".
        lines.back() += s.string()[i];
    }
    return lines;
}

} // namespace

// Each case is checked up to four ways: the lines told by carets, the pixels against Pango with
// soft hyphens put in by hand, the pixels against the same text without a factor where no break is
// expected inside a word, and the measured height.
TEST_F(AttributedStringTest, WrappedWordsBreakAtTheDictionarysPointsWithAHyphenAsTheFactorAllows)
{
    const double size = 16;
    const Font font = Font::systemFont(size);
    // The cases state their widths as the measured width of some text plus a little slack, so that
    // rounding does not push out the last letter and the expected breaks follow the font.
    auto widthOf = [&](const std::string& text) { return AttributedString(text, {.font = font}).size().width; };
    const std::string shy = "\u00AD";
    struct Case {
        const char* name;
        std::string text;
        double factor;
        double width;
        LineBreakMode mode;
        std::vector<std::string> lines; // empty: not told by carets (not ASCII)
        // The same text with a soft hyphen at each of the dictionary's points, laid out by Pango alone (empty:
        // the fonts of the reference do not cover the script).
        std::string reference;
        // The full height of the context, so nothing is cut; only the truncation case sets its
        // own, just over one line.
        double height = 120;
    };
    const std::string russian = "Электрификация всей страны";
    const std::string japanese = "ハイフネーションのない日本語の長い題名";
    // The width of "photographer " plus 2 holds the word alone but not after "in ", which forces a
    // choice between moving and breaking it. The two "illustration photographer" cases share one
    // width and differ in the factor: at 0.5 the first word already fills enough of the line and
    // the next moves whole, at 0.9 it does not and the next breaks after "photog".
    const Case cases[] = {
        {"a word that fits stays whole",
         "an illustration",
         1,
         widthOf("an illustration") + 2,
         LineBreakMode::ByWordWrapping,
         {"an illustration"},
         "an illustration"},
        {"a long word breaks at the last point that fits",
         "in Photographer",
         1,
         widthOf("Photographer ") + 2,
         LineBreakMode::ByWordWrapping,
         {"in Photogra", "pher"},
         "in Pho" + shy + "tog" + shy + "ra" + shy + "pher"},
        {"factor 0 moves the word whole",
         "in photographer",
         0,
         widthOf("photographer ") + 2,
         LineBreakMode::ByWordWrapping,
         {"in ", "photographer"},
         "in photographer"},
        {"a word longer than the line breaks at its points, not anywhere",
         "supercalifragilisticexpialidocious",
         1,
         widthOf("supercalifrag") + 2,
         LineBreakMode::ByWordWrapping,
         {"supercal", "ifragilisticex", "pialidocious"},
         "su" + shy + "per" + shy + "cal" + shy + "ifrag" + shy + "ilis" + shy + "tic" + shy + "ex" + shy + "pi" + shy +
             "ali" + shy + "do" + shy + "cious"},
        {"factor 0 breaks a word longer than the line between letters, with no hyphen",
         "supercalifragilistic",
         0,
         widthOf("supercalifrag") + 2,
         LineBreakMode::ByWordWrapping,
         {},
         "supercalifragilistic"},
        {"wrapping by characters never hyphenates",
         "in photographer",
         1,
         widthOf("photographer ") + 2,
         LineBreakMode::ByCharWrapping,
         {},
         "in photographer"},
        {"a capital is looked up as its small letter",
         "Extraordinary",
         1,
         widthOf("Extra-") + 1,
         LineBreakMode::ByWordWrapping,
         {"Extra", "ordi", "nary"},
         "Ex" + shy + "tra" + shy + "or" + shy + "di" + shy + "nary"},
        {"a full enough line keeps the next word whole",
         "illustration photographer",
         0.5,
         widthOf("illustration photog-") + 1,
         LineBreakMode::ByWordWrapping,
         {"illustration ", "photographer"},
         "illustration photographer"},
        {"an emptier line than the factor breaks it",
         "illustration photographer",
         0.9,
         widthOf("illustration photog-") + 1,
         LineBreakMode::ByWordWrapping,
         {"illustration photog", "rapher"},
         "illustration pho" + shy + "tog" + shy + "ra" + shy + "pher"},
        {"digits joined to letters stay whole",
         "in 2photographer",
         1,
         widthOf("2photographer ") + 2,
         LineBreakMode::ByWordWrapping,
         {"in ", "2photographer"},
         "in 2photographer"},
        {"and after them too",
         "in photographer2",
         1,
         widthOf("photographer2 ") + 2,
         LineBreakMode::ByWordWrapping,
         {"in ", "photographer2"},
         "in photographer2"},
        {"a word longer than the line breaks at its points whatever the factor",
         "supercalifragilistic",
         0.1,
         widthOf("supercalifrag") + 2,
         LineBreakMode::ByWordWrapping,
         {"supercal", "ifragilistic"},
         "su" + shy + "per" + shy + "cal" + shy + "ifrag" + shy + "ilis" + shy + "tic"},
        {"one cut line has no breaks at all",
         "Hyphenation in a title cut at its tail",
         1,
         widthOf("Hyphenation in a"),
         LineBreakMode::ByTruncatingTail,
         {},
         "Hyphenation in a title cut at its tail",
         lineHeight(font) + 0.5},
        {"Cyrillic is not looked up",
         russian,
         1,
         widthOf("Электрификация"),
         LineBreakMode::ByWordWrapping,
         {},
         russian},
        {"Japanese is not looked up", japanese, 1, widthOf("ハイフネーション"), LineBreakMode::ByWordWrapping, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AttributedString s(
            c.text,
            {.font = font, .paragraphStyle = ParagraphStyle{.lineBreakMode = c.mode, .hyphenationFactor = c.factor}});
        if (!c.lines.empty())
            EXPECT_EQ(hyphenLinesOf(s, c.width), c.lines);
        // The hyphens are drawn where Pango draws them for soft hyphens at the dictionary's points, and nowhere else.
        auto draw = [&](const AttributedString& text) {
            // The same size and format for each drawing, so the result can be compared with both
            // the reference and the plain text.
            auto ctx = BitmapContext::create(420, 120, PixelFormat::BGRA8Premultiplied, Origin::TopLeft);
            text.drawInRect(*ctx, {0, 0, c.width, c.height});
            return ctx->makeImage();
        };
        const Image drawn = draw(s);
        writePng(drawn, std::string("attributed_hyphenated_") + c.name);
        if (!c.reference.empty()) {
            Picture reference(420, 120);
            drawReference(reference, c.reference, size, c.width, [&](PangoLayout* layout, PangoAttrList* attrs) {
                // Only the dictionary's soft hyphens draw one; a break between letters shows none.
                if (c.reference.find(shy) == std::string::npos)
                    pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));
                // With no height set on the layout, ellipsizing keeps a paragraph to one line,
                // which matches the case's height of one line and a half unit.
                if (c.mode == LineBreakMode::ByTruncatingTail)
                    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
                // Replaces the word wrapping that drawReference set before it called this.
                if (c.mode == LineBreakMode::ByCharWrapping)
                    pango_layout_set_wrap(layout, PANGO_WRAP_CHAR);
            });
            EXPECT_LE(maxDifference(reference, drawn), 1);
        }
        if (c.reference.find(shy) == std::string::npos) {
            // Nothing broken inside a word: the very pixels of the text without a factor.
            const Image plain = draw(
                AttributedString(c.text, {.font = font, .paragraphStyle = ParagraphStyle{.lineBreakMode = c.mode}}));
            // Equal to the byte, with no tolerance: both pictures come from the same code, so a
            // factor that breaks no word must change nothing.
            EXPECT_EQ(cgtest::pixelBytes(drawn), cgtest::pixelBytes(plain));
        }
        // The measure agrees with the drawing.
        const Rect measured = s.boundingRectWithSize({c.width, 0}, StringDrawingUsesLineFragmentOrigin);
        const double line = lineHeight(font);
        // Each expected line adds one line height, so "in Photogra" and "pher" must measure two.
        if (!c.lines.empty())
            EXPECT_NEAR(measured.height(), double(c.lines.size()) * line, 0.01);
    }
}

// Hyphens are drawn but are not part of the text, so ranges, carets and point indexes must keep
// counting the 15 characters that were given.
TEST_F(AttributedStringTest, AHyphenatedLayoutAnswersInTheTextsOwnIndexes)
{
    const double size = 16;
    const Font font = Font::systemFont(size);
    MutableAttributedString s("in photographer",
                              {.font = font, .paragraphStyle = ParagraphStyle{.hyphenationFactor = 1}});
    // Holds "photographer" alone but not "in photographer", so the word breaks into "in photogra"
    // and "pher".
    const double width = AttributedString("photographer ", {.font = font}).size().width + 2;
    // A run over the letters around the break keeps to them: "raphe" is red, the hyphen between them too.
    s.addAttributes({.foregroundColor = Color{1, 0, 0, 1}}, {9, 5});
    auto ctx = BitmapContext::create(200, 60, PixelFormat::BGRA8Premultiplied, Origin::TopLeft);
    s.drawInRect(*ctx, {0, 0, width, 60});
    Picture reference(200, 60);
    const std::string shy = "\u00AD";
    drawReference(reference, "in pho" + shy + "tog" + shy + "ra" + shy + "pher", size, width,
                  [](PangoLayout*, PangoAttrList* l) {
                      PangoAttribute* a = pango_attr_foreground_new(65535, 0, 0);
                      // Each soft hyphen is two bytes: "r" at index 9 has two before it, 9 + 4 =
                      // 13, and the end at 14 has three, 14 + 6 = 20.
                      a->start_index = 13; // "r" after two soft hyphens
                      a->end_index = 20;   // through "phe" after the third
                      pango_attr_list_insert(l, a);
                  });
    const Image drawn = ctx->makeImage();
    writePng(drawn, "attributed_hyphenated_run");
    EXPECT_LE(maxDifference(reference, drawn), 1);

    // "pher" (index 11) starts the second line; the caret, the index at a point and the selection agree on it.
    const Rect second = s.caretRectForIndex(11, width);
    EXPECT_EQ(second.minX(), 0);
    EXPECT_GT(second.minY(), 0);
    // Half the height down keeps the point well inside the second line. Far to the right on that
    // line, the next check gets the end of the text, 15.
    EXPECT_EQ(s.indexForPoint({second.minX() + 0.5, second.minY() + second.height() / 2}, width), 11u);
    EXPECT_EQ(s.indexForPoint({500, second.minY() + second.height() / 2}, width), 15u);
    const Rect end = s.caretRectForIndex(10, width);
    EXPECT_EQ(end.minY(), 0) << "the letter before the break stays on the first line";
    // Either half of the drawn hyphen is the break itself.
    const double hyphen = AttributedString("in photogra", {.font = font}).size().width;
    // The hyphen begins where "in photogra" ends. Points near its left and its right side must
    // both give 11, the first letter after the break, since the hyphen has no index of its own.
    EXPECT_EQ(s.indexForPoint({hyphen + 0.5, end.minY() + end.height() / 2}, width), 11u);
    EXPECT_EQ(s.indexForPoint({hyphen + 4.5, end.minY() + end.height() / 2}, width), 11u);
    // The range {9, 4} is "ra" at the end of the first line and "ph" at the start of the second,
    // so it needs one rectangle on each. The second may be no wider than "ph" itself, give or take
    // half a unit.
    const auto rects = s.selectionRectsForRange({9, 4}, width);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[1].minX(), 0);
    EXPECT_LT(rects[1].width(), AttributedString("ph", {.font = font}).size().width + 0.5);
}
