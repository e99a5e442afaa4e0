#pragma once

#include "platform/foundation/objects/Value.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Text.h"

#include <memory>
#include <optional>
#include <string>

// A device face chosen for a text style: the name it was loaded by (the family's for the system font) and the font.
struct VoruzaPublishDeviceFont {
    std::string fontName;
    cg::Font font;
    [[nodiscard]] const std::string& familyName() const { return font.family; }
    bool operator==(const VoruzaPublishDeviceFont&) const = default;
};

// How a CSS block names the family: the web family list as read, or the chosen device face and its family.
enum class VoruzaPublishCSSFontNames { Web, Device };
// Whether a CSS block writes the values a web view would take anyway (the default family, size 12, "normal").
enum class VoruzaPublishCSSDefaults { Omit, Write };

// How one kind of a project's text looks (its title, subtitle, caption, paragraph or link style): read from the
// project's style dictionary, written as a CSS block for the web views that show text modules, and as text
// attributes with a device face for native labels. Device faces come from the program's font-name table; a face
// the table lacks is no face, and the next family of the list is tried.
class VoruzaPublishProjectTextModuleStyle {
public:
    // Black ("000000"), Helvetica at 12 (or the system font), left, line height 1.4 (as a float), "inline".
    VoruzaPublishProjectTextModuleStyle();

    // Grey "8D9597" italic 13 in "arial,helvetica,sans-serif", centred.
    static std::shared_ptr<VoruzaPublishProjectTextModuleStyle> defaultCaptionTextProperties();
    // A new style; a value that is no dictionary leaves the defaults.
    static std::shared_ptr<VoruzaPublishProjectTextModuleStyle> textModuleStyleFromDictionary(const ns::Value& style);

    // The first family of the comma-separated list that gives a device face; the system font of the size when
    // none does (also for no list).
    [[nodiscard]] static VoruzaPublishDeviceFont
    iosFontFromWebFontFamiliesString(const std::optional<std::string>& families, double size,
                                     const std::optional<std::string>& weight, const std::optional<std::string>& style);
    // One family, looked up in lower case exactly as written; none for a family the web table lacks or a face
    // the program does not have.
    [[nodiscard]] static std::optional<VoruzaPublishDeviceFont>
    iosFontFromWebFontFamily(const std::string& family, double size, const std::optional<std::string>& weight,
                             const std::optional<std::string>& style);
    // The face's italic name for style "italic" or "oblique" (whatever the weight), its bold-column name for
    // weight "bold", else the name unchanged.
    [[nodiscard]] static std::string stylediOSFontName(const std::string& face,
                                                       const std::optional<std::string>& weight,
                                                       const std::optional<std::string>& style);
    // "center", "right", "justify"; "left" for anything else.
    [[nodiscard]] static std::string textAlignmentStringFromAlignment(cg::TextAlignment alignment);

    // Keeps the factor and the scaled size and line height; later size changes do not follow.
    void setScaleFactor(double factor);
    // Colour, font and paragraph (line height multiple, alignment); underline and strike-through when set.
    [[nodiscard]] cg::TextAttributes stringAttributes() const;
    // Keeps the colour and, as every colour of the program is device RGB, its hex text; none keeps the hex text.
    void setTextColor(const std::optional<cg::Color>& color);
    [[nodiscard]] bool canProvideHexColorForColor(const cg::Color& color) const;
    // Six upper-case hex digits of the colour's components times 255, each truncated toward zero to its low
    // 8 bits.
    [[nodiscard]] std::optional<std::string> hexColorFromColor(const cg::Color& color) const;
    // `name{...}` and a line feed: colour, display, family, size, style, weight, alignment and decoration.
    [[nodiscard]] std::string cssBlockWithName(const std::string& name, VoruzaPublishCSSFontNames fontNames,
                                               VoruzaPublishCSSDefaults defaults) const;

    [[nodiscard]] const std::optional<cg::Color>& textColor() const { return textColor_; }
    [[nodiscard]] double scaleFactor() const { return scaleFactor_; }
    [[nodiscard]] bool isScaled() const { return scaled_; }
    [[nodiscard]] double fontSizeScaled() const { return fontSizeScaled_; }
    [[nodiscard]] double lineHeightMultipleScaled() const { return lineHeightMultipleScaled_; }

    VoruzaPublishDeviceFont font;
    cg::TextAlignment textAlignment = cg::TextAlignment::Left;
    double lineHeightMultiple = double(1.4f);
    std::optional<std::string> displayString{"inline"};
    bool underlined = false;
    bool strikeThrough = false;
    double fontSize = 12;
    std::optional<std::string> hexColor{"000000"};
    std::optional<std::string> fontWeight;
    std::optional<std::string> fontStyle;
    std::optional<std::string> fontFamilyString{"helvetica"};

private:
    std::optional<cg::Color> textColor_;
    double scaleFactor_ = 0;
    bool scaled_ = false;
    double fontSizeScaled_ = 0;
    double lineHeightMultipleScaled_ = 0;
};
