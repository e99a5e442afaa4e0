#include "platform/graphics/AttributedString.h"

#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/graphics/Hyphenation.h"
#include "platform/graphics/TextLayout.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace cg {

TextAttributes TextAttributes::over(const TextAttributes& base) const
{
    TextAttributes out = base;
    if (font)
        out.font = font;
    if (foregroundColor)
        out.foregroundColor = foregroundColor;
    if (kern)
        out.kern = kern;
    if (underlineStyle)
        out.underlineStyle = underlineStyle;
    if (paragraphStyle)
        out.paragraphStyle = paragraphStyle;
    if (link)
        out.link = link;
    if (strikethroughStyle)
        out.strikethroughStyle = strikethroughStyle;
    return out;
}

AttributedString::AttributedString(std::string text, const TextAttributes& attributes)
    : text_(std::move(text)), length_(ns::utf16Length(text_))
{
    runs_.push_back({0, length_, attributes});
}

std::size_t AttributedString::byteOffset(std::size_t index) const
{
    if (index > length_)
        throw ns::RangeException("index " + std::to_string(index) + " beyond the length " + std::to_string(length_));
    auto offset = ns::utf8OffsetFromUTF16(text_, index);
    if (!offset)
        throw ns::RangeException("index " + std::to_string(index) + " splits a surrogate pair");
    return *offset;
}

void AttributedString::checkRange(TextRange range) const
{
    if (range.location > length_ || range.length > length_ - range.location)
        throw ns::RangeException("range {" + std::to_string(range.location) + ", " + std::to_string(range.length) +
                                 "} beyond the length " + std::to_string(length_));
    (void)byteOffset(range.location);
    (void)byteOffset(range.end());
}

const TextAttributes& AttributedString::attributesAtIndex(std::size_t index, TextRange* effectiveRange) const
{
    if (index >= length_ && !(index == 0 && length_ == 0))
        throw ns::RangeException("index " + std::to_string(index) + " beyond the length " + std::to_string(length_));
    for (const auto& run : runs_) {
        if (index < run.start + run.length || run.length == 0) {
            if (effectiveRange)
                *effectiveRange = {run.start, run.length};
            return run.attributes;
        }
    }
    // A string made empty has no runs at all: it has no attributes either.
    static const TextAttributes none;
    if (runs_.empty()) {
        if (effectiveRange)
            *effectiveRange = {0, 0};
        return none;
    }
    return runs_.back().attributes;
}

std::size_t AttributedString::split(std::size_t at)
{
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        Run& run = runs_[i];
        if (run.start == at)
            return i;
        if (at > run.start && at < run.start + run.length) {
            Run tail{at, run.start + run.length - at, run.attributes};
            run.length = at - run.start;
            runs_.insert(runs_.begin() + std::ptrdiff_t(i) + 1, tail);
            return i + 1;
        }
    }
    return runs_.size();
}

void AttributedString::merge()
{
    std::vector<Run> out;
    for (auto& run : runs_) {
        if (run.length == 0 && length_ > 0)
            continue;
        if (!out.empty() && out.back().attributes == run.attributes)
            out.back().length += run.length;
        else
            out.push_back(run);
    }
    if (out.empty())
        out.push_back({0, 0, runs_.empty() ? TextAttributes{} : runs_.front().attributes});
    runs_ = std::move(out);
}

AttributedString AttributedString::attributedSubstringFromRange(TextRange range) const
{
    checkRange(range);
    const std::size_t b0 = byteOffset(range.location), b1 = byteOffset(range.end());
    AttributedString out;
    out.text_ = text_.substr(b0, b1 - b0);
    out.length_ = range.length;
    for (const auto& run : runs_) {
        const std::size_t s = std::max(run.start, range.location), e = std::min(run.start + run.length, range.end());
        if (s < e)
            out.runs_.push_back({s - range.location, e - s, run.attributes});
    }
    if (out.runs_.empty())
        out.runs_.push_back({0, 0, attributesAtIndex(std::min(range.location, length_ ? length_ - 1 : 0))});
    return out;
}

void MutableAttributedString::setAttributes(const TextAttributes& attributes, TextRange range)
{
    checkRange(range);
    if (range.length == 0)
        return;
    split(range.end());
    const std::size_t first = split(range.location);
    for (std::size_t i = first; i < runs_.size() && runs_[i].start < range.end(); ++i)
        runs_[i].attributes = attributes;
    merge();
}

void MutableAttributedString::addAttributes(const TextAttributes& attributes, TextRange range)
{
    checkRange(range);
    if (range.length == 0)
        return;
    split(range.end());
    const std::size_t first = split(range.location);
    for (std::size_t i = first; i < runs_.size() && runs_[i].start < range.end(); ++i)
        runs_[i].attributes = attributes.over(runs_[i].attributes);
    merge();
}

void MutableAttributedString::replaceCharactersInRange(TextRange range, const std::string& text)
{
    checkRange(range);
    const TextAttributes& attrs = length_ == 0               ? runs_.front().attributes
                                  : range.location < length_ ? attributesAtIndex(range.location)
                                                             : attributesAtIndex(length_ - 1);
    replaceCharactersInRange(range, AttributedString(text, attrs));
}

void MutableAttributedString::replaceCharactersInRange(TextRange range, const AttributedString& text)
{
    checkRange(range);
    const std::size_t b0 = byteOffset(range.location), b1 = byteOffset(range.end());
    std::vector<Run> out;
    for (const auto& run : runs_) {
        // The part before the range, then the part after it moved by the change of length.
        if (run.start < range.location)
            out.push_back({run.start, std::min(run.length, range.location - run.start), run.attributes});
    }
    for (const auto& run : text.runs_)
        out.push_back({range.location + run.start, run.length, run.attributes});
    for (const auto& run : runs_) {
        const std::size_t end = run.start + run.length;
        if (end > range.end()) {
            const std::size_t s = std::max(run.start, range.end());
            out.push_back({s - range.length + text.length_, end - s, run.attributes});
        }
    }
    text_.replace(b0, b1 - b0, text.text_);
    length_ = length_ - range.length + text.length_;
    runs_ = std::move(out);
    merge();
}

void MutableAttributedString::appendAttributedString(const AttributedString& text)
{
    replaceCharactersInRange({length_, 0}, text);
}

namespace {

using detail::Layout;

guint16 channel(double v)
{
    return guint16(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
}

struct Frame {
    double width = 0;  // 0: unwrapped
    double height = 0; // 0: no limit
    bool truncateLast = false;
};

// The paragraph style of the text: its first character's, as a single paragraph's.
ParagraphStyle paragraphOf(const AttributedString& s)
{
    const auto& attrs = s.attributesAtIndex(0);
    return attrs.paragraphStyle.value_or(ParagraphStyle{});
}

// Whether a cut text stays on one line: without a height, or with room for one line only (Pango cuts nothing
// when a positive height holds a single line).
bool singleLine(const AttributedString& s, const Frame& frame)
{
    const Font defaultFont = Font::systemFont(12);
    const double first =
        fontMetrics(s.length() ? s.attributesAtIndex(0).font.value_or(defaultFont) : defaultFont).lineHeight;
    return frame.height <= 0 || frame.height < 2 * first;
}

// The soft hyphens a hyphenated layout adds to the text, at these byte offsets of the text (sorted): each is a
// break Pango may take and then draws as a hyphen. Offsets map between the text and the layout's copy.
struct SoftHyphens {
    static constexpr std::size_t kBytes = 2; // U+00AD in UTF-8
    std::vector<std::size_t> at;
    // A text offset in the layout's copy; a soft hyphen at the offset comes before it.
    std::size_t toLayout(std::size_t byte) const
    {
        const auto n = std::size_t(std::upper_bound(at.begin(), at.end(), byte) - at.begin());
        return byte + n * kBytes;
    }
    // A layout offset in the text; one on a soft hyphen is the offset it stands at.
    std::size_t toText(std::size_t byte) const
    {
        std::size_t out = byte;
        for (std::size_t i = 0; i < at.size(); ++i) {
            const std::size_t shy = at[i] + i * kBytes;
            if (byte < shy)
                break;
            out = byte >= shy + kBytes ? byte - (i + 1) * kBytes : at[i];
        }
        return out;
    }
    std::string apply(const std::string& text) const
    {
        std::string out;
        out.reserve(text.size() + at.size() * kBytes);
        std::size_t from = 0;
        for (std::size_t p : at) {
            out.append(text, from, p - from);
            out.append("\xC2\xAD");
            from = p;
        }
        out.append(text, from, std::string::npos);
        return out;
    }
};

// A layout and the soft hyphens its text holds.
struct HyphenatedLayout {
    Layout l;
    SoftHyphens soft;
};

// The layout's text: the string with its soft hyphens, or, where it is not UTF-8, a mended copy without its runs;
// whether the string was UTF-8.
bool setAttributedLayoutText(Layout& l, const AttributedString& s, const SoftHyphens& soft)
{
    const bool valid = g_utf8_validate(s.string().data(), gssize(s.string().size()), nullptr);
    if (!valid) {
        // Text that is not UTF-8 shows, without its runs, rather than not at all.
        gchar* fixed = g_utf8_make_valid(s.string().data(), gssize(s.string().size()));
        pango_layout_set_text(l.layout, fixed, -1);
        g_free(fixed);
    } else if (soft.at.empty()) {
        pango_layout_set_text(l.layout, s.string().data(), int(s.string().size()));
    } else {
        const std::string text = soft.apply(s.string());
        pango_layout_set_text(l.layout, text.data(), int(text.size()));
    }
    return valid;
}

// Each word of the layout's text that holds a soft hyphen may break at it, drawing a hyphen.
void insertWordHyphens(PangoAttrList* list, const char* text)
{
    const std::string_view all(text);
    for (std::size_t b = 0; b < all.size();) {
        const std::size_t e = std::min(all.find_first_of(" \t\n", b), all.size());
        if (all.substr(b, e - b).find("\xC2\xAD") != std::string_view::npos) {
            PangoAttribute* hyphens = pango_attr_insert_hyphens_new(TRUE);
            hyphens->start_index = guint(b);
            hyphens->end_index = guint(e);
            pango_attr_list_insert(list, hyphens);
        }
        b = e + 1;
    }
}

// Each run's font, colour, kerning, lines and line height, over the run's bytes in the layout's text.
void insertRunAttributes(PangoAttrList* list, const AttributedString& s, const SoftHyphens& soft,
                         const ParagraphStyle& para, const Font& defaultFont)
{
    TextRange range;
    for (std::size_t i = 0; i < s.length(); i = range.end()) {
        const TextAttributes& a = s.attributesAtIndex(i, &range);
        const guint b0 = guint(soft.toLayout(*ns::utf8OffsetFromUTF16(s.string(), range.location)));
        const guint b1 = guint(soft.toLayout(*ns::utf8OffsetFromUTF16(s.string(), range.end())));
        auto add = [&](PangoAttribute* attr) {
            attr->start_index = b0;
            attr->end_index = b1;
            pango_attr_list_insert(list, attr);
        };
        const Font font = a.font.value_or(defaultFont);
        PangoFontDescription* desc = detail::describe(font);
        add(pango_attr_font_desc_new(desc));
        pango_font_description_free(desc);
        const Color c = a.foregroundColor.value_or(Color{0, 0, 0, 1});
        add(pango_attr_foreground_new(channel(c.red), channel(c.green), channel(c.blue)));
        // Pango takes an alpha of 0 for none given and draws the run opaque: a clear run gets the least alpha,
        // which draws nothing.
        add(pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(c.alpha))));
        if (a.kern && *a.kern != 0)
            add(pango_attr_letter_spacing_new(int(std::lround(*a.kern * PANGO_SCALE))));
        if (a.underlineStyle && *a.underlineStyle != UnderlineStyle::None)
            add(pango_attr_underline_new(*a.underlineStyle == UnderlineStyle::Double  ? PANGO_UNDERLINE_DOUBLE
                                         : *a.underlineStyle == UnderlineStyle::Thick ? PANGO_UNDERLINE_SINGLE
                                                                                      : PANGO_UNDERLINE_SINGLE));
        if (a.strikethroughStyle && *a.strikethroughStyle != UnderlineStyle::None)
            add(pango_attr_strikethrough_new(TRUE));
        const ParagraphStyle& p = a.paragraphStyle ? *a.paragraphStyle : para;
        if (p.minimumLineHeight > 0 || p.maximumLineHeight > 0) {
            // The line's own height, scaled, then held between the limits.
            double h = fontMetrics(font).lineHeight * (p.lineHeightMultiple > 0 ? p.lineHeightMultiple : 1);
            if (p.minimumLineHeight > 0)
                h = std::max(h, p.minimumLineHeight);
            if (p.maximumLineHeight > 0)
                h = std::min(h, p.maximumLineHeight);
            add(pango_attr_line_height_new_absolute(int(std::lround(h * PANGO_SCALE))));
        } else if (p.lineHeightMultiple > 0) {
            add(pango_attr_line_height_new(p.lineHeightMultiple));
        }
    }
}

// Wrapped to the frame's width by the paragraph's line break mode, cut or clipped where it says.
void setAttributedLayoutWrapping(Layout& l, const AttributedString& s, const Frame& frame, const ParagraphStyle& para)
{
    pango_layout_set_width(l.layout, int(frame.width * PANGO_SCALE));
    const bool clip = para.lineBreakMode == LineBreakMode::ByClipping;
    pango_layout_set_wrap(l.layout,
                          para.lineBreakMode == LineBreakMode::ByCharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    PangoEllipsizeMode ellipsis = PANGO_ELLIPSIZE_NONE;
    switch (para.lineBreakMode) {
    case LineBreakMode::ByTruncatingHead:
        ellipsis = PANGO_ELLIPSIZE_START;
        break;
    case LineBreakMode::ByTruncatingMiddle:
        ellipsis = PANGO_ELLIPSIZE_MIDDLE;
        break;
    case LineBreakMode::ByTruncatingTail:
        ellipsis = PANGO_ELLIPSIZE_END;
        break;
    default:
        break;
    }
    if (frame.truncateLast && ellipsis == PANGO_ELLIPSIZE_NONE)
        ellipsis = PANGO_ELLIPSIZE_END;
    if (clip) {
        // One line a paragraph, cut at the edge by the drawing's clip.
        pango_layout_set_width(l.layout, -1);
    } else if (ellipsis != PANGO_ELLIPSIZE_NONE) {
        pango_layout_set_ellipsize(l.layout, ellipsis);
        // The lines that fit the height, the last one cut; without a height, or room for one line only,
        // one line (Pango cuts nothing when a positive height holds a single line).
        pango_layout_set_height(l.layout, singleLine(s, frame) ? -1 : int(frame.height * PANGO_SCALE));
    }
}

void build(Layout& l, const AttributedString& s, const Frame& frame, cairo_t* cr, const SoftHyphens& soft)
{
    if (!l.context) {
        l.context = pango_font_map_create_context(detail::fontMap());
        detail::setFontOptions(l.context);
        if (cr)
            pango_cairo_update_context(cr, l.context);
    }
    if (l.layout)
        g_object_unref(l.layout);
    l.layout = pango_layout_new(l.context);
    const Font defaultFont = Font::systemFont(12);
    PangoFontDescription* base = detail::describe(s.length() ? s.attributesAtIndex(0).font.value_or(defaultFont)
                                                             : s.attributesAtIndex(0).font.value_or(defaultFont));
    pango_layout_set_font_description(l.layout, base);
    pango_font_description_free(base);
    const bool valid = setAttributedLayoutText(l, s, soft);
    const ParagraphStyle para = paragraphOf(s);
    PangoAttrList* list = pango_attr_list_new();
    // A word broken between letters shows no hyphen of Pango's own (an address broken so reads wrong); only a
    // word given the dictionary's points, as soft hyphens, draws one where it breaks.
    pango_attr_list_insert(list, pango_attr_insert_hyphens_new(FALSE));
    if (valid && !soft.at.empty())
        insertWordHyphens(list, pango_layout_get_text(l.layout));
    if (valid)
        insertRunAttributes(list, s, soft, para, defaultFont);
    pango_layout_set_attributes(l.layout, list);
    pango_attr_list_unref(list);
    pango_layout_set_spacing(l.layout, int(std::lround(para.lineSpacing * PANGO_SCALE)));
    pango_layout_set_alignment(l.layout, para.alignment == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                                         : para.alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                                  : PANGO_ALIGN_LEFT);
    pango_layout_set_justify(l.layout, para.alignment == TextAlignment::Justified);
    if (frame.width > 0)
        setAttributedLayoutWrapping(l, s, frame, para);
}

// Whether the text breaks into lines between words in the frame, where a hyphenation factor has its say.
bool wrapsByWord(const AttributedString& s, const ParagraphStyle& para, const Frame& frame)
{
    if (frame.width <= 0)
        return false;
    switch (para.lineBreakMode) {
    case LineBreakMode::ByWordWrapping:
        return !frame.truncateLast || !singleLine(s, frame);
    case LineBreakMode::ByCharWrapping:
    case LineBreakMode::ByClipping:
        return false;
    case LineBreakMode::ByTruncatingHead:
    case LineBreakMode::ByTruncatingTail:
    case LineBreakMode::ByTruncatingMiddle:
        return !singleLine(s, frame);
    }
    return false;
}

// The first word not yet hyphenated that a line break falls inside (a word wider than the line, cut anywhere), or
// that starts the line after one, not the last of its paragraph, filling less of the width than the factor; that
// word's index, or none.
std::optional<std::size_t> wordAfterShortLine(const HyphenatedLayout& h,
                                              const std::vector<detail::HyphenatableWord>& words,
                                              const std::vector<bool>& taken, double width, double factor)
{
    GSList* lines = pango_layout_get_lines_readonly(h.l.layout);
    for (GSList* it = lines; it && it->next; it = it->next) {
        auto* line = static_cast<PangoLayoutLine*>(it->data);
        auto* next = static_cast<PangoLayoutLine*>(it->next->data);
        if (next->is_paragraph_start)
            continue;
        const std::size_t start = h.soft.toText(std::size_t(next->start_index));
        std::size_t w = 0;
        while (w < words.size() && !(words[w].begin <= start && start < words[w].end))
            ++w;
        if (w == words.size() || taken[w])
            continue;
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        if (words[w].begin < start || double(logical.width) / PANGO_SCALE < factor * width)
            return w;
    }
    return std::nullopt;
}

// The layout of the text in the frame. With a hyphenation factor and word wrapping, a line that fills less of
// the width than the factor lets the word after it break at the dictionary's points; a factor of 1 or more lets
// every word break. Without one the layout is the text's own.
void layOut(HyphenatedLayout& h, const AttributedString& s, const Frame& frame, cairo_t* cr)
{
    build(h.l, s, frame, cr, h.soft);
    const ParagraphStyle para = paragraphOf(s);
    if (!(para.hyphenationFactor > 0) || !wrapsByWord(s, para, frame) ||
        !g_utf8_validate(s.string().data(), gssize(s.string().size()), nullptr))
        return;
    const std::vector<detail::HyphenatableWord> words = detail::hyphenatableWords(s.string());
    if (words.empty())
        return;
    if (para.hyphenationFactor >= 1) {
        for (const auto& word : words)
            h.soft.at.insert(h.soft.at.end(), word.points.begin(), word.points.end());
        build(h.l, s, frame, cr, h.soft);
        return;
    }
    // One word at a time, from the top: each break changes only the lines after it.
    std::vector<bool> taken(words.size(), false);
    while (auto w = wordAfterShortLine(h, words, taken, frame.width, para.hyphenationFactor)) {
        taken[*w] = true;
        h.soft.at.insert(h.soft.at.end(), words[*w].points.begin(), words[*w].points.end());
        std::sort(h.soft.at.begin(), h.soft.at.end());
        build(h.l, s, frame, cr, h.soft);
    }
}

Size extentsOf(const Layout& l)
{
    PangoRectangle logical;
    pango_layout_get_extents(l.layout, nullptr, &logical);
    return {double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE};
}

void show(BitmapContext& ctx, const AttributedString& s, Point topLeft, const Frame& frame, const Rect* clip)
{
    std::lock_guard lock(detail::textMutex());
    if (ctx.isDegenerate() || !std::isfinite(topLeft.x) || !std::isfinite(topLeft.y))
        return;
    cairo_t* cr = ctx.cairo();
    ctx.saveGState();
    if (clip)
        ctx.clipToRect(*clip);
    cairo_translate(cr, topLeft.x, topLeft.y);
    cairo_scale(cr, 1, ctx.yDown());
    HyphenatedLayout h;
    layOut(h, s, frame, cr);
    // The runs carry their colours; the context's alpha fades them all.
    cairo_push_group(cr);
    cairo_new_path(cr);
    pango_cairo_show_layout(cr, h.l.layout);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, ctx.alpha());
    ctx.restoreGState();
}

std::size_t utf16Of(const std::string& text, std::size_t byte)
{
    return ns::utf16OffsetFromUTF8(text, std::min(byte, text.size())).value_or(ns::utf16Length(text));
}

} // namespace

Size AttributedString::size() const
{
    std::lock_guard lock(detail::textMutex());
    HyphenatedLayout h;
    layOut(h, *this, {}, nullptr);
    return extentsOf(h.l);
}

Rect AttributedString::boundingRectWithSize(Size size, unsigned long options) const
{
    std::lock_guard lock(detail::textMutex());
    HyphenatedLayout h;
    const Layout& l = h.l;
    Frame frame;
    if (options & StringDrawingUsesLineFragmentOrigin) {
        frame.width = size.width > 0 ? size.width : 0;
        frame.height = (options & StringDrawingTruncatesLastVisibleLine) && size.height > 0 ? size.height : 0;
        frame.truncateLast = frame.height > 0;
    }
    layOut(h, *this, frame, nullptr);
    Size s = extentsOf(l);
    if (frame.width > 0)
        s.width = std::min(s.width, frame.width);
    if (options & StringDrawingUsesLineFragmentOrigin)
        return {0, 0, s.width, s.height};
    // Without the line-fragment origin the origin is the first baseline.
    const double baseline = double(pango_layout_get_baseline(l.layout)) / PANGO_SCALE;
    return {0, -baseline, s.width, s.height};
}

void AttributedString::drawAtPoint(BitmapContext& context, Point point) const
{
    show(context, *this, point, {}, nullptr);
}

void AttributedString::drawInRect(BitmapContext& context, const Rect& rect) const
{
    Point topLeft{rect.minX(), context.yDown() < 0 ? rect.maxY() : rect.minY()};
    show(context, *this, topLeft, {rect.width(), rect.height(), false}, &rect);
}

Rect AttributedString::caretRectForIndex(std::size_t index, double width) const
{
    const std::size_t byte = byteOffset(std::min(index, length_));
    std::lock_guard lock(detail::textMutex());
    HyphenatedLayout h;
    layOut(h, *this, {width, 0, false}, nullptr);
    PangoRectangle strong;
    pango_layout_get_cursor_pos(h.l.layout, int(h.soft.toLayout(byte)), &strong, nullptr);
    return {double(strong.x) / PANGO_SCALE, double(strong.y) / PANGO_SCALE, 2, double(strong.height) / PANGO_SCALE};
}

std::size_t AttributedString::indexForPoint(Point point, double width) const
{
    std::lock_guard lock(detail::textMutex());
    HyphenatedLayout h;
    layOut(h, *this, {width, 0, false}, nullptr);
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(h.l.layout, int(point.x * PANGO_SCALE), int(point.y * PANGO_SCALE), &index, &trailing);
    const char* text = pango_layout_get_text(h.l.layout);
    const char* at = text + index;
    for (int i = 0; i < trailing && *at; ++i)
        at = g_utf8_next_char(at);
    return utf16Of(string(), h.soft.toText(std::size_t(at - text)));
}

std::vector<Rect> AttributedString::selectionRectsForRange(TextRange range, double width) const
{
    checkRange(range);
    std::lock_guard lock(detail::textMutex());
    HyphenatedLayout h;
    const Layout& l = h.l;
    layOut(h, *this, {width, 0, false}, nullptr);
    const int b0 = int(h.soft.toLayout(byteOffset(range.location)));
    const int b1 = int(h.soft.toLayout(byteOffset(range.end())));
    std::vector<Rect> out;
    if (b0 == b1)
        return out;
    PangoLayoutIter* it = pango_layout_get_iter(l.layout);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        // Only lines that hold part of the range: Pango answers the space after a line's end for a range that
        // starts on a later line.
        if (b0 >= line->start_index + line->length || b1 <= line->start_index)
            continue;
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(it, &y0, &y1);
        int* ranges = nullptr;
        int n = 0;
        pango_layout_line_get_x_ranges(line, b0, b1, &ranges, &n);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        const std::size_t lineStart = out.size();
        for (int i = 0; i < n; ++i) {
            const double x0 = double(ranges[2 * i]) / PANGO_SCALE, x1 = double(ranges[2 * i + 1]) / PANGO_SCALE;
            if (x1 <= x0)
                continue;
            // Pango splits a line's range where its runs meet; touching pieces are one rectangle.
            if (out.size() > lineStart && out.back().maxX() == x0) {
                out.back().size.width = x1 - out.back().minX();
                continue;
            }
            out.push_back({x0, double(y0) / PANGO_SCALE, x1 - x0, double(y1 - y0) / PANGO_SCALE});
        }
        g_free(ranges);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return out;
}

} // namespace cg
