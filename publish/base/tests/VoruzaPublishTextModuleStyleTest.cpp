/*
 * Checks how a text style read from a project's JSON turns into fonts, text attributes, CSS and
 * drawn labels. Styles are built from JSON text or by default, and each test reads one side of the
 * result: the parsed values, the chosen device face, the exact CSS text, or pixels. Which face is
 * chosen depends on the fonts registered with the process, so the suite first registers the
 * bundled fonts and a folder that maps many face names onto one font file. That setup runs once,
 * and the tests share it without changing it.
 */
#include "publish/base/parts/VoruzaPublishProjectTextModuleStyle.h"

#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using Style = VoruzaPublishProjectTextModuleStyle;

const std::string kFonts = std::string(PELLOC_SOURCE_DIR) + "/resources/fonts";

// Text that does not parse records a failure showing the text and gives a null value, so the
// caller still gets a style to compare instead of a crash.
ns::Value styleJson(const std::string& text)
{
    auto value = ns::JSONSerialization::JSONObjectWithData(std::string_view(text));
    EXPECT_TRUE(value) << text;
    return value.value_or(ns::Value());
}

std::shared_ptr<Style> styleFrom(const std::string& text)
{
    return Style::textModuleStyleFromDictionary(styleJson(text));
}

// The device faces of the web table, on the bundled face, in a font folder of the suite's own: every row's
// plain, italic and bold-column face but Baskerville's and Verdana's, which this device lacks.
class VoruzaPublishTextModuleStyleTest : public ::testing::Test {
protected:
    // Runs once for the suite, because font registration is process-wide and the faces are the
    // same for every test.
    static void SetUpTestSuite()
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/pelloc-style-fonts-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        folder() = pattern;
        // The one font file is linked in beside the list of names, so each face name below can
        // resolve to it.
        std::filesystem::create_symlink(kFonts + "/DejaVuSans.ttf", folder() + "/DejaVuSans.ttf");
        std::ofstream names(folder() + "/FontNames.txt");
        // Each pair is a face name and its weight and slant, joined by a tab. The bold entries are
        // italic too, except Trebuchet's, so a test can tell from the traits which column of the
        // table was used.
        const char* faces[][2] = {
            {"Helvetica", "400\tnormal"},
            {"Helvetica-Italic", "400\titalic"},
            {"Helvetica-BoldItalic", "700\titalic"},
            {"ArialMT", "400\tnormal"},
            {"Arial-ItalicMT", "400\titalic"},
            {"Arial-BoldItalicMT", "700\titalic"},
            {"Georgia", "400\tnormal"},
            {"Georgia-Italic", "400\titalic"},
            {"Georgia-BoldItalic", "700\titalic"},
            {"Courier", "400\tnormal"},
            {"Courier-Oblique", "400\toblique"},
            {"Courier-BoldOblique", "700\toblique"},
            {"TimesNewRomanPSMT", "400\tnormal"},
            {"TimesNewRomanPSPS-ItalicMT", "400\titalic"},
            {"TimesNewRomanPSPS-BoldItalicMT", "700\titalic"},
            {"TrebuchetMS", "400\tnormal"},
            {"TrebuchetMS-Italic", "400\titalic"},
            {"TrebuchetMS-Bold", "700\tnormal"},
        };
        // A written line has four tab-separated fields: face, family, weight, slant. For example
        // Georgia-Italic, DejaVu Sans, 400, italic.
        for (const auto& face : faces)
            names << face[0] << "\tDejaVu Sans\t" << face[1] << "\n";
        // Closing flushes the buffered lines to disk; registering the folder before that could
        // read a list that is empty or cut short.
        names.close();
        cg::registerFonts(kFonts);
        cg::registerFonts(folder());
    }
    static void TearDownTestSuite()
    {
        (void)ns::testing::removeTree(folder()); // the faces stay registered; a leftover folder harms nothing
    }
    // A function-local static holds the path between the suite's setup and teardown, which are
    // static and have no fixture object to keep it in.
    static std::string& folder()
    {
        static std::string path;
        return path;
    }
};

// Each row is one style text and all the values expected from it, so a row also pins the defaults
// for the keys it leaves out.
TEST_F(VoruzaPublishTextModuleStyleTest, DictionariesGiveTheirValues)
{
    const struct {
        const char* style;
        // The unit is not converted for px and pt: "14pt" gives 14. An em size is not taken here,
        // so "1.2em" leaves the default of 12, while "0px" is taken as a real 0.
        double fontSize;
        // The stored text has no "#", is in upper case, and has three digits doubled: "#f80"
        // becomes FF8800.
        const char* hex;    // "-": none
        // The hex text and the colour can differ: "#ff88" is kept as FF88, but four digits make no
        // colour, so the text attributes get none either.
        bool colour;        // a text colour was read
        // A dictionary without a family has none, while a value that is no dictionary at all, such
        // as the array in the last row, leaves the style's own default of helvetica.
        const char* family; // "-": none
        // Matching ignores case, and a word outside the known ones, such as "start", falls back to
        // left.
        cg::TextAlignment alignment;
        // The paragraph size sets the multiple. An em value is the multiple itself: "1.5em" gives
        // 1.5. A pixel value is divided by the font size: 21 / 14 = 1.5 and 1 / 0.5 = 2. A font
        // size of 0 cannot divide, so the default stays. That default is the float 1.4 widened to
        // double, which is not equal to the double 1.4.
        double lineHeight;
        bool underlined, struck;
    } rows[] = {
        {R"({"font_size":"18px"})", 18, "000000", true, "-", cg::TextAlignment::Left, double(1.4f), false, false},
        {R"({"font_size":"14pt","font_family":"Georgia"})", 14, "000000", true, "Georgia", cg::TextAlignment::Left,
         double(1.4f), false, false},
        {R"({"font_size":"1.2em"})", 12, "000000", true, "-", cg::TextAlignment::Left, double(1.4f), false, false},
        {R"({"color":"#ff8800"})", 12, "FF8800", true, "-", cg::TextAlignment::Left, double(1.4f), false, false},
        {R"({"color":"#f80"})", 12, "FF8800", true, "-", cg::TextAlignment::Left, double(1.4f), false, false},
        {R"({"color":"#ff88"})", 12, "FF88", false, "-", cg::TextAlignment::Left, double(1.4f), false, false},
        {R"({"text_align":"CENTER"})", 12, "000000", true, "-", cg::TextAlignment::Center, double(1.4f), false, false},
        {R"({"text_align":"start"})", 12, "000000", true, "-", cg::TextAlignment::Left, double(1.4f), false, false},
        {R"({"text_align":"Justify","text_decoration":"UNDERLINE"})", 12, "000000", true, "-",
         cg::TextAlignment::Justified, double(1.4f), true, false},
        {R"({"text":{"paragraph":{"font_size":"1.5em"}},"text_decoration":"line-through"})", 12, "000000", true, "-",
         cg::TextAlignment::Left, 1.5, false, true},
        {R"({"font_size":"14px","text":{"paragraph":{"font_size":"21px"}},"text_align":"right"})", 14, "000000", true,
         "-", cg::TextAlignment::Right, 1.5, false, false},
        {R"({"font_size":"0.5px","text":{"paragraph":{"font_size":"1px"}}})", 0.5, "000000", true, "-",
         cg::TextAlignment::Left, 2, false, false},
        {R"({"font_size":"0px","text":{"paragraph":{"font_size":"21px"}}})", 0, "000000", true, "-",
         cg::TextAlignment::Left, double(1.4f), false, false},
        // The line height is a key path into the style; a key holding the dots is no path.
        {R"({"text.paragraph.font_size":"2em"})", 12, "000000", true, "-", cg::TextAlignment::Left, double(1.4f), false,
         false},
        {R"(["not","a","style"])", 12, "000000", true, "helvetica", cg::TextAlignment::Left, double(1.4f), false,
         false},
    };
    for (const auto& row : rows) {
        auto style = styleFrom(row.style);
        EXPECT_DOUBLE_EQ(style->fontSize, row.fontSize) << row.style;
        EXPECT_EQ(style->hexColor.value_or("-"), row.hex) << row.style;
        EXPECT_EQ(style->textColor().has_value(), row.colour) << row.style;
        EXPECT_EQ(style->stringAttributes().foregroundColor.has_value(), row.colour) << row.style;
        EXPECT_EQ(style->fontFamilyString.value_or("-"), row.family) << row.style;
        EXPECT_EQ(style->textAlignment, row.alignment) << row.style;
        EXPECT_DOUBLE_EQ(style->lineHeightMultiple, row.lineHeight) << row.style;
        EXPECT_EQ(style->underlined, row.underlined) << row.style;
        EXPECT_EQ(style->strikeThrough, row.struck) << row.style;
    }
    auto orange = styleFrom(R"({"color":"#ff8800","display":"block","font_style":"italic","font_weight":"bold"})");
    ASSERT_TRUE(orange->textColor());
    // Each pair of digits is divided by 255: FF gives 1, 88 is 136 and gives 136 / 255, 00 gives
    // 0, with full opacity.
    EXPECT_EQ(*orange->textColor(), (cg::Color{1, 136 / 255.0, 0, 1}));
    EXPECT_EQ(orange->displayString.value_or("-"), "block");
    // No family: the system font of the size.
    EXPECT_EQ(styleFrom(R"({"font_size":"18px"})")->font.font, cg::Font::systemFont(18));
}

// The rows depend on which faces are registered: a family the table knows still loses if its face
// is not on the device, and the search moves on to the next name.
TEST_F(VoruzaPublishTextModuleStyleTest, FamiliesBecomeDeviceFaces)
{
    const auto face = [](const char* families, const char* weight, const char* style) {
        // Null becomes an absent value, so a row can tell a missing family, weight or style from
        // an empty one.
        const auto text = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
        return Style::iosFontFromWebFontFamiliesString(text(families), 16, text(weight), text(style)).fontName;
    };
    // The name expected when no family in the list can be used.
    const std::string system = cg::kDefaultFontFamily;
    // The list is split at commas and spaces are kept: in "serif, Georgia" the second name starts
    // with a space and matches nothing, while "serif,Georgia" finds Georgia. Family names ignore
    // case, but weight and style do not, so "Bold" and "Italic" give the plain face. When both
    // "bold" and "italic" are given the italic face is chosen, and "bold" alone takes the bold
    // column.
    const struct {
        const char* families;
        const char* weight;
        const char* style;
        std::string face;
    } rows[] = {
        {"Georgia, serif", nullptr, nullptr, "Georgia"},
        {"serif, Georgia", nullptr, nullptr, system},
        {"serif,Georgia", nullptr, nullptr, "Georgia"},
        {"Helvetica", "bold", "italic", "Helvetica-Italic"},
        {"helvetica", "bold", nullptr, "Helvetica-BoldItalic"},
        {"HELVETICA", "Bold", "Italic", "Helvetica"},
        {"trebuchet", "bold", nullptr, "TrebuchetMS-Bold"},
        {"arial", nullptr, "oblique", "Arial-ItalicMT"},
        {"arialblack", "bold", nullptr, "Arial-BoldItalicMT"},
        {"courier", "bold", nullptr, "Courier-BoldOblique"},
        {"courier", nullptr, "italic", "Courier-Oblique"},
        {"timesnewroman", nullptr, "italic", "TimesNewRomanPSPS-ItalicMT"},
        {"timesnewroman", "bold", "normal", "TimesNewRomanPSPS-BoldItalicMT"},
        {"times new roman,arial", nullptr, nullptr, "ArialMT"},
        // The table's Baskerville and Verdana faces are not on this device: the next family, else the system font.
        {"garamond,georgia", nullptr, nullptr, "Georgia"},
        {"tahoma", nullptr, nullptr, system},
        {"", nullptr, nullptr, system},
        {nullptr, nullptr, nullptr, system},
    };
    for (const auto& row : rows)
        EXPECT_EQ(face(row.families, row.weight, row.style), row.face)
            << (row.families ? row.families : "none") << " " << (row.weight ? row.weight : "-") << " "
            << (row.style ? row.style : "-");

    // The chosen face is the table's face at the size.
    auto georgia = Style::iosFontFromWebFontFamily("Georgia", 20, std::string("bold"), std::nullopt);
    ASSERT_TRUE(georgia);
    EXPECT_EQ(georgia->fontName, "Georgia-BoldItalic");
    EXPECT_EQ(georgia->font.size, 20);
    // The traits come from the registered entry for Georgia-BoldItalic, 700 and italic, although
    // only a bold weight was asked for.
    EXPECT_TRUE(georgia->font.bold);
    EXPECT_TRUE(georgia->font.italic);
    // The lookup of a single family reports a miss with no value; falling back to the system font
    // is left to the function that takes a whole list.
    EXPECT_FALSE(Style::iosFontFromWebFontFamily("bookman", 20, std::nullopt, std::nullopt));
    // This step works on names alone and does not ask whether the face is installed, so
    // Baskerville gets its bold name here although this device lacks it. A name outside the table
    // comes back unchanged.
    EXPECT_EQ(Style::stylediOSFontName("Baskerville", std::string("bold"), std::nullopt), "Baskerville-BoldItalic");
    EXPECT_EQ(Style::stylediOSFontName("Unlisted", std::string("bold"), std::nullopt), "Unlisted");
}

// The whole text is compared, so the order of the declarations, the six decimals of sizes and the
// closing newline are all part of what must not change.
TEST_F(VoruzaPublishTextModuleStyleTest, CSSBlocksAreWrittenByteForByte)
{
    using Names = VoruzaPublishCSSFontNames;
    using Defaults = VoruzaPublishCSSDefaults;
    // A style built without a dictionary has the helvetica family, size 12 and black text, unlike
    // one read from a dictionary that names no family.
    const Style plain;
    EXPECT_EQ(plain.cssBlockWithName("p", Names::Web, Defaults::Omit),
              "p{color:#000000;display:inline;font-family:helvetica;text-decoration:none;}\n");
    // The two blocks differ in the font size alone: 12 is the default, so Omit drops it and Write
    // spells it out.
    EXPECT_EQ(plain.cssBlockWithName("p", Names::Web, Defaults::Write),
              "p{color:#000000;display:inline;font-family:helvetica;font-size:12.000000px;text-decoration:none;}\n");
    // Device names write the quoted face first and then the family it is registered under, here
    // DejaVu Sans because the list of names says so.
    EXPECT_EQ(plain.cssBlockWithName("p", Names::Device, Defaults::Omit),
              "p{color:#000000;display:inline;font-family:\"Helvetica\", DejaVu Sans;text-decoration:none;}\n");

    EXPECT_EQ(plain.font.font, *cg::Font::fontWithName("Helvetica", 12));
    EXPECT_EQ(plain.textColor(), (cg::Color{0, 0, 0, 1}));

    auto caption = Style::defaultCaptionTextProperties();
    EXPECT_EQ(caption->textColor(), (cg::Color{0x8D / 255.0, 0x95 / 255.0, 0x97 / 255.0, 1}));
    EXPECT_EQ(caption->font.font, *cg::Font::fontWithName("Arial-ItalicMT", 13));
    // The web block of the caption has no font-family declaration; the device block below names
    // the face that was actually chosen.
    EXPECT_EQ(caption->cssBlockWithName(".caption", Names::Web, Defaults::Omit),
              ".caption{color:#8D9597;display:inline;font-size:13.000000px;font-style:italic;text-align:center;"
              "text-decoration:none;}\n");
    EXPECT_EQ(caption->cssBlockWithName(".caption", Names::Device, Defaults::Write),
              ".caption{color:#8D9597;display:inline;font-family:\"Arial-ItalicMT\", DejaVu Sans;"
              "font-size:13.000000px;font-style:italic;text-align:center;text-decoration:none;}\n");

    // Normal weight and style are defaults, so they appear under Write and not under Omit. The
    // weight is written with the capital letter it came with, while the colour's digits are raised
    // to upper case.
    auto title = styleFrom(R"({"color":"#1a2b3c","font_family":"Georgia","font_size":"18.5px","font_weight":"Normal",
        "font_style":"normal","text_align":"justify","text_decoration":"underline"})");
    EXPECT_EQ(title->cssBlockWithName("h1", Names::Web, Defaults::Omit),
              "h1{color:#1A2B3C;display:inline;font-family:Georgia;font-size:18.500000px;text-align:justify;"
              "text-decoration:underline;}\n");
    EXPECT_EQ(title->cssBlockWithName("h1", Names::Web, Defaults::Write),
              "h1{color:#1A2B3C;display:inline;font-family:Georgia;font-size:18.500000px;font-style:normal;"
              "font-weight:Normal;text-align:justify;text-decoration:underline;}\n");
    // The scaled size is fixed at this call: 18.5 * 2 = 37. Setting the size to 30 afterwards
    // leaves the scaled value, and the CSS that uses it, at 37.
    title->setScaleFactor(2);
    title->fontSize = 30;
    EXPECT_TRUE(title->isScaled());
    EXPECT_DOUBLE_EQ(title->fontSizeScaled(), 37);
    EXPECT_DOUBLE_EQ(title->lineHeightMultipleScaled(), 2 * double(1.4f));
    EXPECT_NE(title->cssBlockWithName("h1", Names::Web, Defaults::Omit).find("font-size:37.000000px;"),
              std::string::npos)
        << "the scaled size, as it was when scaled";

    // No family writes the declaration empty; strike-through is never written; sizes within a float's
    // epsilon of 12 are the default.
    auto struck = styleFrom(R"({"text_decoration":"line-through","font_size":"12.0000001px","display":"block"})");
    EXPECT_EQ(struck->cssBlockWithName("s", Names::Web, Defaults::Omit),
              "s{color:#000000;display:block;font-family:;text-decoration:none;}\n");
    // Without a hex text or a display value, their declarations are left out altogether rather
    // than written empty as the family is.
    struck->hexColor.reset();
    struck->displayString.reset();
    EXPECT_EQ(struck->cssBlockWithName("s", Names::Web, Defaults::Omit), "s{font-family:;text-decoration:none;}\n");
}

TEST_F(VoruzaPublishTextModuleStyleTest, TextAttributesAndHexColours)
{
    auto style = styleFrom(R"({"color":"#336699","font_family":"Georgia","font_size":"20px","text_align":"center",
        "text":{"paragraph":{"font_size":"1.5em"}},"text_decoration":"underline"})");
    const cg::TextAttributes attributes = style->stringAttributes();
    ASSERT_TRUE(attributes.foregroundColor);
    // 33, 66 and 99 are 51, 102 and 153, and divided by 255 they give 0.2, 0.4 and 0.6.
    EXPECT_EQ(*attributes.foregroundColor, (cg::Color{0.2, 0.4, 0.6, 1}));
    ASSERT_TRUE(attributes.font);
    EXPECT_EQ(*attributes.font, *cg::Font::fontWithName("Georgia", 20));
    ASSERT_TRUE(attributes.paragraphStyle);
    EXPECT_DOUBLE_EQ(attributes.paragraphStyle->lineHeightMultiple, 1.5);
    EXPECT_EQ(attributes.paragraphStyle->alignment, cg::TextAlignment::Center);
    EXPECT_EQ(attributes.underlineStyle, cg::UnderlineStyle::Single);
    // Underline and strike-through are separate optional attributes; the one not asked for has no
    // value, rather than a style meaning none.
    EXPECT_FALSE(attributes.strikethroughStyle);
    // The decoration's name is matched without regard to case.
    auto struck = styleFrom(R"({"text_decoration":"Line-Through"})")->stringAttributes();
    EXPECT_EQ(struck.strikethroughStyle, cg::UnderlineStyle::Single);
    EXPECT_FALSE(struck.underlineStyle);

    // Each channel is multiplied by 255, truncated and cut to 8 bits. 0.5 gives 127.5, so 127 or
    // 7F. 1.5 gives 382, and 382 - 256 = 126 or 7E. -0.5 gives -127, and 256 - 127 = 129 or 81.
    // The alpha has no part in the text, as the rows with 0.3 and 0 show.
    const struct {
        cg::Color color;
        const char* hex;
    } colours[] = {
        {{0.5, 0.5, 0.5, 1}, "7F7F7F"},     // a white level of 0.5
        {{0.999, 0.004, 1, 1}, "FE01FF"},   // truncated toward zero
        {{1.5, -0.5, 0.25, 0.3}, "7E813F"}, // out of range: the low 8 bits of the truncated value
        {{0.788, 0, 0, 1}, "C80000"},       // 200.94: no rounding up
        {{0, 0, 0, 0}, "000000"},
    };
    Style plain;
    for (const auto& row : colours) {
        EXPECT_TRUE(plain.canProvideHexColorForColor(row.color));
        EXPECT_EQ(plain.hexColorFromColor(row.color).value_or("-"), row.hex);
    }
    // Setting a colour rewrites the hex text as well, which keeps the CSS and the drawn text in
    // step.
    plain.setTextColor(cg::Color{0.5, 0.5, 0.5, 1});
    EXPECT_EQ(plain.hexColor.value_or("-"), "7F7F7F");
    // Clearing the colour goes one way: the drawn text loses its colour while the hex text keeps
    // the last one.
    plain.setTextColor(std::nullopt);
    EXPECT_EQ(plain.hexColor.value_or("-"), "7F7F7F") << "no colour keeps the hex text";
    EXPECT_FALSE(plain.stringAttributes().foregroundColor);
}

TEST_F(VoruzaPublishTextModuleStyleTest, AProjectsStylesDrawTheirLabels)
{
    // A project's five styles as the network writes them, and the default caption.
    const char* styles[][2] = {
        {"title", R"({"color":"#1A1A1A","font_family":"Georgia,serif","font_size":"28px","font_weight":"bold"})"},
        {"subtitle", R"({"color":"#555555","font_family":"helvetica","font_size":"20px","font_style":"italic"})"},
        {"caption", R"({"color":"#8D9597","font_size":"13px","text_align":"center","font_style":"italic"})"},
        {"paragraph", R"({"color":"#222222","font_family":"Trebuchet","font_size":"15px",
            "text_decoration":"line-through"})"},
        {"link", R"({"color":"#0066CC","font_family":"arial","font_size":"15px","text_decoration":"underline"})"},
    };
    // Six rows in all: the five styles above and the default caption below them.
    const int width = 480, rowHeight = 48;
    auto context =
        cg::BitmapContext::create(width, rowHeight * 6, cg::PixelFormat::RGBA8Premultiplied, cg::Origin::TopLeft);
    // The white ground is needed by the pixel check, which looks for the darkest pixel in a row.
    context->setFillColor({1, 1, 1, 1});
    context->fillRect({0, 0, double(width), double(rowHeight * 6)});
    int row = 0;
    // Each call draws one row and moves the shared counter on, so the order of the calls fixes
    // which row number belongs to which style.
    const auto draw = [&](const std::string& label, const Style& style) {
        cg::AttributedString text(label + ": Sketches of the harbour", style.stringAttributes());
        text.drawInRect(*context, {8, double(row * rowHeight + 8), double(width - 16), double(rowHeight - 8)});
        ++row;
    };
    for (const auto& [name, json] : styles)
        draw(name, *styleFrom(json));
    draw("default caption", *Style::defaultCaptionTextProperties());
    const cg::Image image = context->makeImage();

    // Each label shows in its own colour: the darkest pixel of its row has the style's hue.
    const auto darkest = [&](int r) {
        // Starting from white, any inked pixel replaces it; a row with nothing drawn would come
        // back white and fail the checks below.
        cg::Color best{1, 1, 1, 1};
        // Converting first guarantees four bytes per pixel with red, green and blue in front,
        // which the pointer arithmetic below relies on.
        const cg::Image rgba = image.converted(cg::PixelFormat::RGBA8Premultiplied);
        for (int y = r * rowHeight; y < (r + 1) * rowHeight; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = rgba.row(y) + 4 * x;
                // The bytes add up to between 0 and 765, so the stored fractions are scaled by 255
                // before the sums are compared.
                if (p[0] + p[1] + p[2] < (best.red + best.green + best.blue) * 255)
                    best = {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, 1};
            }
        return best;
    };
    // Rows are counted from 0 in the order of the styles, so 4 is the link and 2 is the caption.
    const cg::Color link = darkest(4);
    EXPECT_GT(link.blue, link.red + 0.3) << "the link's blue";
    const cg::Color caption = darkest(2);
    // Thin strokes are blended with the white ground and may not reach the full colour, hence the
    // tolerance.
    EXPECT_NEAR(caption.red, 0x8D / 255.0, 0.08) << "the caption's grey";

    // The picture is written for viewing when the variable names a folder. It comes after the
    // checks and affects none of them.
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR")) {
        const auto bytes = cg::encodeImage(image, cg::ImageType::PNG);
        std::ofstream(std::string(dir) + "/publish_text_module_styles.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
}

} // namespace
