#pragma once

#include "platform/foundation/objects/Exception.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Hyphenation.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Shared by the text layout's fuzz target and the suite's short replay. Four bytes choose the width, the
// hyphenation factor, the line break mode and the height; the rest is the text (a title from the network, any
// bytes). The layout answers in the text's own indexes, never on a soft hyphen it added, with finite rectangles,
// and the dictionary's points fall inside their words on character boundaries.
namespace cg::fuzz {

inline void textLayoutFail(const char* what, std::size_t at)
{
    std::fprintf(stderr, "text layout: %s (%zu)\n", what, at);
    std::abort();
}

inline bool textLayoutFinite(const Rect& r)
{
    return std::isfinite(r.minX()) && std::isfinite(r.minY()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

inline void checkTextLayout(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return;
    const double width = 1 + data[0] * 2;
    const double factor = data[1] / 200.0;
    const auto mode = LineBreakMode(data[2] % 6);
    const double height = data[3] / 2.0;
    const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);

    for (const auto& word : detail::hyphenatableWords(text)) {
        if (word.begin >= word.end || word.end > text.size())
            textLayoutFail("a word outside the text", word.begin);
        for (std::size_t p : word.points)
            if (p <= word.begin || p >= word.end || (std::uint8_t(text[p]) & 0xC0) == 0x80)
                textLayoutFail("a point outside its word or inside a character", p);
    }

    MutableAttributedString s(text,
                              {.font = Font::systemFont(13),
                               .paragraphStyle = ParagraphStyle{.lineBreakMode = mode, .hyphenationFactor = factor}});
    // A second run over the middle, so attribute ranges cross the added hyphens.
    if (s.length() > 2) {
        try {
            s.addAttributes({.font = Font::systemFont(17), .foregroundColor = Color{1, 0, 0, 1}}, {1, s.length() / 2});
        } catch (const ns::RangeException&) {
            // The middle splits a surrogate pair: the text keeps one run.
        }
    }
    const Rect bounds = s.boundingRectWithSize({width, height}, StringDrawingUsesLineFragmentOrigin |
                                                                    StringDrawingTruncatesLastVisibleLine);
    if (!textLayoutFinite(bounds) || bounds.width() > width + 0.01)
        textLayoutFail("bounds wider than the width", std::size_t(bounds.width()));
    auto ctx = BitmapContext::create(64, 64, PixelFormat::BGRA8Premultiplied, Origin::TopLeft);
    s.drawInRect(*ctx, {0, 0, width, height > 0 ? height : 64});

    const std::size_t length = s.length();
    const std::size_t step = length / 16 + 1;
    for (std::size_t i = 0; i <= length; i += step) {
        Rect caret;
        try {
            caret = s.caretRectForIndex(i, width);
        } catch (const ns::RangeException&) {
            continue; // inside a surrogate pair: refused as the text's own index
        }
        if (!textLayoutFinite(caret))
            textLayoutFail("a caret not finite", i);
        const std::size_t back = s.indexForPoint({caret.minX() + 0.25, caret.minY() + caret.height() / 2}, width);
        if (back > length)
            textLayoutFail("an index past the end", back);
        try {
            (void)s.attributedSubstringFromRange({0, back});
        } catch (const ns::RangeException&) {
            textLayoutFail("an index inside a character", back);
        }
        try {
            for (const Rect& r : s.selectionRectsForRange({i, std::min(step, length - i)}, width))
                if (!textLayoutFinite(r))
                    textLayoutFail("a selection not finite", i);
        } catch (const ns::RangeException&) {
            // The range ends inside a surrogate pair.
        }
    }
}

} // namespace cg::fuzz
