/*
 * Turns a project's text style dictionary into a device font, a CSS block and native text
 * attributes. Reading fills the plain fields first and then resolves the font from family, size,
 * weight and style together. The font lookup walks the family list, maps a web family to a device
 * face, derives the styled face name and tries to load it, with the system font as the last
 * resort. The font, the scaled values and the hex text are derived copies: a direct write to a
 * source field does not refresh them.
 */
#include "publish/base/parts/VoruzaPublishProjectTextModuleStyle.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "platform/foundation/text/Scanner.h"
#include "publish/kit/base/GXColorUtilities.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

struct WebFamily {
    const char* family;
    const char* face;
};
// Web families (in lower case, as written) to the device faces that show them.
constexpr WebFamily kWebFamilies[] = {
    {"arial", "ArialMT"},         {"arialblack", "ArialMT"},
    {"bookman", "Baskerville"},   {"century", "Baskerville"},
    {"courier", "Courier"},       {"garamond", "Baskerville"},
    {"georgia", "Georgia"},       {"helvetica", "Helvetica"},
    {"tahoma", "Verdana"},        {"timesnewroman", "TimesNewRomanPSMT"},
    {"trebuchet", "TrebuchetMS"}, {"verdana", "Verdana"},
};

// Suffixes that turn a plain face name into a styled one. For "ArialMT" in italic the ending "MT"
// comes off and "-ItalicMT" goes on, giving "Arial-ItalicMT".
struct FaceStyles {
    const char* face;
    const char* ending; // taken off the face name before a suffix
    const char* bold;
    const char* italic;
};
constexpr FaceStyles kFaceStyles[] = {
    {"ArialMT", "MT", "-BoldItalicMT", "-ItalicMT"},
    {"Baskerville", "", "-BoldItalic", "-Italic"},
    {"Georgia", "", "-BoldItalic", "-Italic"},
    {"Helvetica", "", "-BoldItalic", "-Italic"},
    {"Verdana", "", "-BoldItalic", "-Italic"},
    {"Courier", "MT", "-BoldOblique", "-Oblique"},
    {"TimesNewRomanPSMT", "MT", "PS-BoldItalicMT", "PS-ItalicMT"},
    {"TrebuchetMS", "", "-Bold", "-Italic"},
};

// Serves both as the caption style's family list and as the list that cssBlockWithName may leave
// out. It must stay in lower case, because that comparison lowers the style's own list first.
constexpr const char kCaptionFamilies[] = "arial,helvetica,sans-serif";

std::string lower(std::string text)
{
    // The cast matters: std::tolower is undefined for a negative char, which bytes above 127 can
    // be.
    for (char& ch : text)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

std::string upper(std::string text)
{
    for (char& ch : text)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

// Removes every occurrence, searching again from the start after each removal. The piece must not
// be empty: an empty one is found at position 0 each time and the loop would not end.
std::string without(std::string text, const std::string& piece)
{
    for (std::size_t at; (at = text.find(piece)) != std::string::npos;)
        text.erase(at, piece.size());
    return text;
}

bool contains(const std::string& text, const char* piece)
{
    return text.find(piece) != std::string::npos;
}

// The text's number as a single-precision float, as the network's sizes are read.
double floatValue(const std::string& text)
{
    return double(float(ns::stringDoubleValue(text)));
}

// "%f": six decimals, with a point whatever the process locale.
std::string sixDecimals(double value)
{
    // Room for the longest finite double in this form: a sign, 309 digits, the point and six
    // decimals make 317 characters.
    char text[400];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6).ptr;
    return std::string(text, end);
}

int lowByte(double component)
{
    // Truncation, not rounding: 0.5 gives 127.5, then 127, which is "7F" in hex. The clamp below
    // keeps the value inside the 64-bit range, since converting a double beyond it is undefined.
    const double scaled = std::trunc(component * 255.0);
    // Out-of-range components wrap as the platform's integer conversion keeps the low bits.
    const auto whole = std::int64_t(std::clamp(scaled, -9.0e18, 9.0e18));
    // A component of 2.0 scales to 510 and wraps to 254.
    return int(whole & 0xFF);
}

} // namespace

// The font member is declared before the size and family fields, so it is initialised before them
// and cannot read them here. The literals repeat those fields' defaults and have to change along
// with them.
VoruzaPublishProjectTextModuleStyle::VoruzaPublishProjectTextModuleStyle()
    : font(iosFontFromWebFontFamiliesString(std::string("helvetica"), 12, std::nullopt, std::nullopt)),
      textColor_(GXColorUtilities::colorFromHexString("000000"))
{
}

std::shared_ptr<VoruzaPublishProjectTextModuleStyle> VoruzaPublishProjectTextModuleStyle::defaultCaptionTextProperties()
{
    auto style = std::make_shared<VoruzaPublishProjectTextModuleStyle>();
    style->hexColor = "8D9597";
    style->setTextColor(GXColorUtilities::colorFromHexString("8D9597"));
    style->fontSize = 13;
    style->fontFamilyString = kCaptionFamilies;
    style->fontStyle = "italic";
    // Resolved only now because it takes the family, size and style set above; "arial" is the
    // first family tried.
    style->font =
        iosFontFromWebFontFamiliesString(style->fontFamilyString, style->fontSize, style->fontWeight, style->fontStyle);
    style->textAlignment = cg::TextAlignment::Center;
    style->lineHeightMultiple = double(1.4f);
    return style;
}

std::shared_ptr<VoruzaPublishProjectTextModuleStyle>
VoruzaPublishProjectTextModuleStyle::textModuleStyleFromDictionary(const ns::Value& dictionary)
{
    auto style = std::make_shared<VoruzaPublishProjectTextModuleStyle>();
    if (!dictionary.dictionary())
        return style;
    // The cleaned text is stored first, and setTextColor then replaces it with the hex computed
    // from the colour. If there is no colour, the upper-case text without "#" stays for the CSS.
    if (auto color = VoruzaPublishStringKeyPathNilIfNull(dictionary, "color")) {
        style->hexColor = upper(without(*color, "#"));
        style->setTextColor(GXColorUtilities::colorFromHexString(*color));
    }
    if (auto display = VoruzaPublishStringKeyPathNilIfNull(dictionary, "display"))
        style->displayString = display;
    // Assigned without a check, unlike the other entries: a dictionary with no family clears the
    // default "helvetica", and the font below becomes the system font.
    style->fontFamilyString = VoruzaPublishStringKeyPathNilIfNull(dictionary, "font_family");
    // The unit is only stripped, not converted: "14px" and "14pt" both give 14. A size with
    // neither unit is ignored and 12 stays.
    if (auto size = VoruzaPublishStringKeyPathNilIfNull(dictionary, "font_size")) {
        if (contains(*size, "px"))
            style->fontSize = floatValue(without(*size, "px"));
        else if (contains(*size, "pt"))
            style->fontSize = floatValue(without(*size, "pt"));
    }
    if (auto fontStyle = VoruzaPublishStringKeyPathNilIfNull(dictionary, "font_style"))
        style->fontStyle = fontStyle;
    if (auto weight = VoruzaPublishStringKeyPathNilIfNull(dictionary, "font_weight"))
        style->fontWeight = weight;
    // Has to follow the reads of family, size, weight and style, as the font is built once from
    // all four.
    style->font =
        iosFontFromWebFontFamiliesString(style->fontFamilyString, style->fontSize, style->fontWeight, style->fontStyle);
    if (auto lineHeight = VoruzaPublishStringKeyPathNilIfNull(dictionary, "text.paragraph.font_size")) {
        // An "em" value is already a multiple. Any other value is taken as a length and divided by
        // the font size, which must therefore be read before this: "21px" at size 14 gives 1.5. A
        // font size of zero or less skips the division and keeps the default multiple.
        if (contains(*lineHeight, "em"))
            style->lineHeightMultiple = floatValue(without(*lineHeight, "em"));
        else if (style->fontSize > 0)
            style->lineHeightMultiple = floatValue(without(*lineHeight, "px")) / style->fontSize;
    }
    // Letter case is ignored here, and an unknown word leaves the text left-aligned.
    if (auto align = VoruzaPublishStringKeyPathNilIfNull(dictionary, "text_align")) {
        const std::string value = lower(*align);
        if (value == "center")
            style->textAlignment = cg::TextAlignment::Center;
        else if (value == "left")
            style->textAlignment = cg::TextAlignment::Left;
        else if (value == "right")
            style->textAlignment = cg::TextAlignment::Right;
        else if (value == "justify")
            style->textAlignment = cg::TextAlignment::Justified;
    }
    // The whole value has to match, so a text that lists several decorations sets neither flag.
    if (auto decoration = VoruzaPublishStringKeyPathNilIfNull(dictionary, "text_decoration")) {
        const std::string value = lower(*decoration);
        if (value == "underline")
            style->underlined = true;
        else if (value == "line-through")
            style->strikeThrough = true;
    }
    return style;
}

VoruzaPublishDeviceFont VoruzaPublishProjectTextModuleStyle::iosFontFromWebFontFamiliesString(
    const std::optional<std::string>& families, double size, const std::optional<std::string>& weight,
    const std::optional<std::string>& style)
{
    if (families) {
        std::size_t start = 0;
        // Takes the list one comma-separated piece at a time. For "foo,georgia" the first piece
        // "foo" has no table row, start moves to 4, and "georgia" is the last piece because no
        // further comma is found. Pieces are passed on with any spaces they contain.
        while (true) {
            const std::size_t comma = families->find(',', start);
            const std::string part =
                families->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (auto font = iosFontFromWebFontFamily(part, size, weight, style))
                return *font;
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    const cg::Font system = cg::Font::systemFont(size);
    return {system.family, system};
}

std::optional<VoruzaPublishDeviceFont>
VoruzaPublishProjectTextModuleStyle::iosFontFromWebFontFamily(const std::string& family, double size,
                                                              const std::optional<std::string>& weight,
                                                              const std::optional<std::string>& style)
{
    const std::string key = lower(family);
    for (const auto& row : kWebFamilies) {
        if (key != row.family)
            continue;
        const std::string name = stylediOSFontName(row.face, weight, style);
        if (auto font = cg::Font::fontWithName(name, size))
            return VoruzaPublishDeviceFont{name, *font};
        // The family was found but its face did not load. The search ends here, since a family has
        // a single row, and the caller goes on to the next family in its list.
        return std::nullopt;
    }
    return std::nullopt;
}

std::string VoruzaPublishProjectTextModuleStyle::stylediOSFontName(const std::string& face,
                                                                   const std::optional<std::string>& weight,
                                                                   const std::optional<std::string>& style)
{
    // An absent optional equals no text, so a missing style or weight counts as plain. The
    // comparisons are case-sensitive.
    const bool italic = style == "italic" || style == "oblique";
    const bool bold = !italic && weight == "bold";
    if (!italic && !bold)
        return face;
    // The ending comes off only when the face name really has it: "Courier" does not end in "MT",
    // so italic simply appends and gives "Courier-Oblique". A face without a row here keeps its
    // plain name even when a style was asked for.
    for (const auto& row : kFaceStyles) {
        if (face != row.face)
            continue;
        std::string base = face;
        const std::string ending = row.ending;
        if (!ending.empty() && base.size() >= ending.size() &&
            base.compare(base.size() - ending.size(), ending.size(), ending) == 0)
            base.erase(base.size() - ending.size());
        return base + (italic ? row.italic : row.bold);
    }
    return face;
}

std::string VoruzaPublishProjectTextModuleStyle::textAlignmentStringFromAlignment(cg::TextAlignment alignment)
{
    switch (alignment) {
    case cg::TextAlignment::Center:
        return "center";
    case cg::TextAlignment::Right:
        return "right";
    case cg::TextAlignment::Justified:
        return "justify";
    default:
        return "left";
    }
}

// Takes a snapshot from the current size and line height: 13 with a factor of 2 stores 26. From
// then on cssBlockWithName writes the scaled size, while stringAttributes and the font keep the
// unscaled values. Call it after the size is final, and again after any change.
void VoruzaPublishProjectTextModuleStyle::setScaleFactor(double factor)
{
    scaleFactor_ = factor;
    scaled_ = true;
    fontSizeScaled_ = fontSize * factor;
    lineHeightMultipleScaled_ = lineHeightMultiple * factor;
}

// Uses the font resolved earlier, so a new fontSize, weight or family shows here only once the
// font member is rebuilt too. The line height multiple and alignment are read at the time of the
// call.
cg::TextAttributes VoruzaPublishProjectTextModuleStyle::stringAttributes() const
{
    cg::TextAttributes attributes;
    attributes.foregroundColor = textColor_;
    attributes.font = font.font;
    cg::ParagraphStyle paragraph;
    paragraph.lineHeightMultiple = lineHeightMultiple;
    paragraph.alignment = textAlignment;
    attributes.paragraphStyle = paragraph;
    if (underlined)
        attributes.underlineStyle = cg::UnderlineStyle::Single;
    if (strikeThrough)
        attributes.strikethroughStyle = cg::UnderlineStyle::Single;
    return attributes;
}

// Keeps two forms of one colour in step: stringAttributes uses the colour itself, cssBlockWithName
// the hex text. Writing hexColor directly changes only the CSS.
void VoruzaPublishProjectTextModuleStyle::setTextColor(const std::optional<cg::Color>& color)
{
    textColor_ = color;
    if (color && canProvideHexColorForColor(*color))
        if (auto hex = hexColorFromColor(*color))
            hexColor = hex;
}

bool VoruzaPublishProjectTextModuleStyle::canProvideHexColorForColor(const cg::Color&) const
{
    // Every colour of the program is device RGB.
    return true;
}

std::optional<std::string> VoruzaPublishProjectTextModuleStyle::hexColorFromColor(const cg::Color& color) const
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (double component : {color.red, color.green, color.blue}) {
        const int byte = lowByte(component);
        // High half first: 141 is 8 * 16 + 13 and becomes "8D".
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

// Writes the declarations in a fixed order. A newly constructed style named "p", with web names
// and defaults omitted, gives
// "p{color:#000000;display:inline;font-family:helvetica;text-decoration:none;}" and a line feed.
// Its family is written because the omitted default is the caption list, not "helvetica".
std::string VoruzaPublishProjectTextModuleStyle::cssBlockWithName(const std::string& name,
                                                                  VoruzaPublishCSSFontNames fontNames,
                                                                  VoruzaPublishCSSDefaults defaults) const
{
    const bool allowDefaults = defaults == VoruzaPublishCSSDefaults::Write;
    std::string css = name + "{";
    if (hexColor)
        css += "color:#" + *hexColor + ";";
    if (displayString)
        css += "display:" + *displayString + ";";
    if (allowDefaults || lower(fontFamilyString.value_or("")) != kCaptionFamilies) {
        // A style without a family still writes the declaration, empty, which a web view ignores.
        if (fontNames == VoruzaPublishCSSFontNames::Device)
            css += "font-family:\"" + font.fontName + "\", " + font.familyName() + ";";
        else
            css += "font-family:" + fontFamilyString.value_or("") + ";";
    }
    // Sizes get six decimals, so 13 scaled by 1.5 is written as "19.500000px".
    if (allowDefaults || std::abs(fontSize - 12) >= double(std::numeric_limits<float>::epsilon()))
        css += "font-size:" + sixDecimals(scaled_ ? fontSizeScaled_ : fontSize) + "px;";
    // Writing defaults cannot invent a value: an absent style or weight stays out in both modes,
    // and only an explicit "normal" depends on the mode.
    if (fontStyle && (allowDefaults || lower(*fontStyle) != "normal"))
        css += "font-style:" + *fontStyle + ";";
    if (fontWeight && (allowDefaults || lower(*fontWeight) != "normal"))
        css += "font-weight:" + *fontWeight + ";";
    // Left is left out in both modes.
    if (textAlignment != cg::TextAlignment::Left)
        css += "text-align:" + textAlignmentStringFromAlignment(textAlignment) + ";";
    css += std::string("text-decoration:") + (underlined ? "underline" : "none") + ";";
    return css + "}\n";
}
