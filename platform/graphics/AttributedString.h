#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Text.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace cg {

// A range of UTF-16 code units, as the platform counts text.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    std::size_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

// With the platform's values.
enum class LineBreakMode {
    ByWordWrapping = 0,
    ByCharWrapping = 1,
    ByClipping = 2,
    ByTruncatingHead = 3,
    ByTruncatingTail = 4,
    ByTruncatingMiddle = 5,
};

enum class UnderlineStyle { None = 0, Single = 1, Thick = 2, Double = 9 };

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::ByWordWrapping;
    double lineSpacing = 0;        // added between the lines of a paragraph
    double paragraphSpacing = 0;   // added after each paragraph
    double lineHeightMultiple = 0; // 0: the font's own line height
    double minimumLineHeight = 0;  // 0: no minimum
    double maximumLineHeight = 0;  // 0: no maximum
    // 0 to 1: how empty a line wrapped by words may be before the word after it is broken at a dictionary
    // hyphenation point, with a hyphen drawn (1: whenever a word does not fit; 0: never inside a word).
    double hyphenationFactor = 0;
    bool operator==(const ParagraphStyle&) const = default;
};

// The attributes a run carries; an unset one takes the default (the system font at 12, black, no kern, no
// underline, the default paragraph).
struct TextAttributes {
    std::optional<Font> font{};
    std::optional<Color> foregroundColor{};
    std::optional<double> kern{};
    std::optional<UnderlineStyle> underlineStyle{};
    std::optional<ParagraphStyle> paragraphStyle{};
    // The URL a tap on the run opens (a text view asks its delegate first); drawn like any other run.
    std::optional<std::string> link{};
    // A line through the run's middle (the platform's strike-through style takes the underline's values); any
    // style but None draws one single line.
    std::optional<UnderlineStyle> strikethroughStyle{};
    // This one's set attributes over `base`.
    TextAttributes over(const TextAttributes& base) const;
    bool operator==(const TextAttributes&) const = default;
};

// The options of boundingRectWithSize:options:, with the platform's bits.
enum StringDrawingOptions : unsigned long {
    StringDrawingUsesLineFragmentOrigin = 1 << 0,
    StringDrawingUsesFontLeading = 1 << 1,
    StringDrawingTruncatesLastVisibleLine = 1 << 5,
};

// Text with attributes over runs of UTF-16 ranges. Ranges past the end, and ends that split a surrogate pair,
// raise ns::RangeException.
class AttributedString {
public:
    AttributedString() = default;
    explicit AttributedString(std::string text, const TextAttributes& attributes = {});

    const std::string& string() const { return text_; }
    std::size_t length() const { return length_; }
    // The attributes at a UTF-16 index and the range over which they hold.
    const TextAttributes& attributesAtIndex(std::size_t index, TextRange* effectiveRange = nullptr) const;
    AttributedString attributedSubstringFromRange(TextRange range) const;

    // One line, unwrapped.
    Size size() const;
    // Without the line-fragment origin, one line; with it, wrapped in the width; with truncation too, the lines
    // that fit in the height, the last ending in "…".
    Rect boundingRectWithSize(Size size, unsigned long options) const;

    // Drawn with its first line's top-left at the point, one line per paragraph unwrapped.
    void drawAtPoint(BitmapContext& context, Point point) const;
    // Wrapped in the rectangle's width, truncated by its line break mode, clipped to it.
    void drawInRect(BitmapContext& context, const Rect& rect) const;

    // Layout questions for a text laid out in `width` (0: unwrapped), from the text's top-left.
    Rect caretRectForIndex(std::size_t index, double width) const;
    std::size_t indexForPoint(Point point, double width) const;
    // The rectangles a selected range covers, one a line.
    std::vector<Rect> selectionRectsForRange(TextRange range, double width) const;

    bool operator==(const AttributedString&) const = default;

protected:
    friend class MutableAttributedString;
    struct Run {
        std::size_t start = 0; // UTF-16
        std::size_t length = 0;
        TextAttributes attributes;
        bool operator==(const Run&) const = default;
    };
    // The byte offset of a UTF-16 index; raises when it is past the end or inside a pair.
    std::size_t byteOffset(std::size_t index) const;
    void checkRange(TextRange range) const;
    void merge();
    // Splits runs so that `at` starts one; returns the index of that run.
    std::size_t split(std::size_t at);

    std::string text_;
    std::size_t length_ = 0;
    std::vector<Run> runs_; // cover [0, length) in order; one empty run for an empty text
};

class MutableAttributedString : public AttributedString {
public:
    using AttributedString::AttributedString;
    explicit MutableAttributedString(const AttributedString& other) : AttributedString(other) {}

    void setAttributes(const TextAttributes& attributes, TextRange range);
    // Sets the given ones, keeps the rest.
    void addAttributes(const TextAttributes& attributes, TextRange range);
    // The new text takes the attributes of the first replaced character (or of the one before).
    void replaceCharactersInRange(TextRange range, const std::string& text);
    void replaceCharactersInRange(TextRange range, const AttributedString& text);
    void appendAttributedString(const AttributedString& text);
};

} // namespace cg
