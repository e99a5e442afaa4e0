#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Geometry.h"

#include <optional>
#include <string>
#include <vector>

typedef struct _PangoFontMap PangoFontMap;

namespace cg {

// The face the program draws with; it comes from the bundled fonts.
constexpr const char* kDefaultFontFamily = "DejaVu Sans";

struct Font {
    std::string family = kDefaultFontFamily;
    double size = 12; // user-space units (points)
    bool bold = false;
    bool italic = false;
    int weight = 0; // Pango's scale (200 extra light, 400 normal, 700 bold); 0 leaves it to `bold`

    static Font systemFont(double size) { return {kDefaultFontFamily, size, false, false}; }
    static Font boldSystemFont(double size) { return {kDefaultFontFamily, size, true, false}; }
    // The program's named fonts ("VoruzaClean-Regular"…), by the table of the registered fonts folder
    // (FontNames.txt); nothing for a name it does not list.
    static std::optional<Font> fontWithName(const std::string& name, double size);
    // The same face at another size.
    Font fontWithSize(double newSize) const
    {
        Font f = *this;
        f.size = newSize;
        return f;
    }
    bool operator==(const Font&) const = default;
};

// With the platform's values.
enum class TextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };

struct TextStyle {
    Font font;
    Color color{0, 0, 0, 1};
    TextAlignment alignment = TextAlignment::Left;
    double wrapWidth = 0; // wrap words at this width; 0 keeps each line whole
};

struct FontMetrics {
    double ascent = 0;
    double descent = 0;
    double lineHeight = 0;
};

// A font's metrics as the platform names them.
inline double lineHeight(const Font& font);
inline double ascender(const Font& font);
inline double descender(const Font& font); // negative: below the baseline

// Text is laid out with only the fonts registered here, so that metrics are the same everywhere. Adds every font file
// of the folder (the program's resources/fonts); throws std::runtime_error when the folder holds none. Without a
// call, the first use looks in resources/fonts beside the executable, and behind those faces falls back to the
// machine's for the scripts they lack (registerFallbackFaces).
void registerFonts(const std::string& directory);
// Adds, behind the registered faces, the machine's preferred sans-serif face (through fontconfig) of each of Chinese,
// Japanese and Korean that no registered face covers, so names in those scripts draw with their glyphs, not as boxes;
// text the registered faces cover keeps their metrics. The number of faces added (0 where the machine has none).
[[nodiscard]] int registerFallbackFaces();
// Adds one font file to the same set; false when it is missing or no font fontconfig can read.
[[nodiscard]] bool registerFontFile(const std::string& path);
// Adds several at once, with one change of the set for all of them (each change waits for Pango to take the new
// set): whether each was added, in the order given.
[[nodiscard]] std::vector<bool> registerFontFiles(const std::vector<std::string>& paths);
// The font map the text of this library uses, for other Pango users of the program. Owned by the library.
PangoFontMap* sharedFontMap();

Size measureText(const std::string& utf8, const TextStyle& style);
FontMetrics fontMetrics(const Font& font);
// The family name of the face that the font resolves to.
std::string resolvedFontFamily(const Font& font);

// Draws text with its first line's top-left corner at the point, upright in either origin; lines run down the
// page (towards smaller y in a bottom-left context).
void drawText(BitmapContext& context, const std::string& utf8, const Point& topLeft, const TextStyle& style);
// Draws text wrapped to the box's width, aligned in it and clipped to it.
void drawText(BitmapContext& context, const std::string& utf8, const Rect& box, const TextStyle& style);

inline double lineHeight(const Font& font)
{
    return fontMetrics(font).lineHeight;
}
inline double ascender(const Font& font)
{
    return fontMetrics(font).ascent;
}
inline double descender(const Font& font)
{
    return -fontMetrics(font).descent;
}

} // namespace cg
