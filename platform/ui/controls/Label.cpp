#include "platform/ui/controls/Label.h"

#include <algorithm>
#include <cmath>

namespace ui {

std::shared_ptr<Label> Label::create(const Rect& frame)
{
    auto label = make<Label>();
    label->setFrame(frame);
    label->setUserInteractionEnabled(false);
    return label;
}

void Label::setText(std::string text)
{
    willChangeValueForKey("text");
    attributedText_.reset();
    text_ = std::move(text);
    didChangeValueForKey("text");
    setNeedsDisplay();
    invalidateIntrinsicContentSize();
}

void Label::setAttributedText(std::optional<cg::AttributedString> text)
{
    willChangeValueForKey("text");
    if (text) {
        text_ = text->string();
    }
    attributedText_ = std::move(text);
    didChangeValueForKey("text");
    setNeedsDisplay();
    invalidateIntrinsicContentSize();
}

void Label::setFont(cg::Font font)
{
    font_ = std::move(font);
    setNeedsDisplay();
    invalidateIntrinsicContentSize();
}

void Label::setTextColor(Color color)
{
    textColor_ = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(cg::TextAlignment alignment)
{
    alignment_ = alignment;
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    lineBreakMode_ = mode;
    setNeedsDisplay();
}

void Label::setNumberOfLines(long lines)
{
    numberOfLines_ = lines < 0 ? 0 : lines;
    setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    adjustsFontSize_ = adjusts;
    setNeedsDisplay();
}

void Label::setMinimumScaleFactor(double factor)
{
    minimumScaleFactor_ = std::clamp(factor, 0.0, 1.0);
    setNeedsDisplay();
}

cg::AttributedString Label::shownText(double scale) const
{
    if (attributedText_) {
        if (scale == 1)
            return *attributedText_;
        // Shrunk to fit: every run's font at the scale.
        cg::MutableAttributedString shrunk(*attributedText_);
        cg::TextRange range;
        for (std::size_t i = 0; i < shrunk.length(); i = range.end()) {
            const cg::Font f = attributedText_->attributesAtIndex(i, &range).font.value_or(font_);
            shrunk.addAttributes({.font = f.fontWithSize(f.size * scale)}, range);
        }
        return shrunk;
    }
    cg::ParagraphStyle paragraph;
    paragraph.alignment = alignment_;
    paragraph.lineBreakMode = lineBreakMode_;
    return cg::AttributedString(
        text_,
        {.font = font_.fontWithSize(font_.size * scale), .foregroundColor = textColor_, .paragraphStyle = paragraph});
}

double Label::fontScaleForWidth(double width) const
{
    if (!adjustsFontSize_ || numberOfLines_ != 1 || text().empty() || width <= 0) {
        return 1;
    }
    const double natural = shownText(1).size().width;
    if (natural <= width) {
        return 1;
    }
    return std::max(minimumScaleFactor_ > 0 ? minimumScaleFactor_ : 0.0, width / natural);
}

Size Label::textSize(const cg::AttributedString& text, double width, double height) const
{
    if (numberOfLines_ == 1) {
        Size s = text.size();
        if (width > 0)
            s.width = std::min(s.width, width);
        return s;
    }
    double limit = height;
    if (numberOfLines_ > 0) {
        const cg::Font f = text.length() ? text.attributesAtIndex(0).font.value_or(font_) : font_;
        const double lines = cg::lineHeight(f) * double(numberOfLines_) + 0.5;
        limit = limit > 0 ? std::min(limit, lines) : lines;
    }
    const unsigned long options =
        cg::StringDrawingUsesLineFragmentOrigin |
        (limit > 0 ? static_cast<unsigned long>(cg::StringDrawingTruncatesLastVisibleLine) : 0UL);
    return text.boundingRectWithSize({width, limit}, options).size;
}

Size Label::sizeThatFits(Size size) const
{
    if (text().empty()) {
        return {0, 0};
    }
    // One line takes its whole width, as on the platform; more wrap in the width offered.
    const double width = numberOfLines_ == 1 ? 0 : (size.width > 0 ? size.width : 0);
    const Size measured = textSize(shownText(1), width, 0);
    return {std::ceil(measured.width), std::ceil(measured.height)};
}

void Label::setShadowColor(std::optional<Color> color)
{
    shadowColor_ = color;
    setNeedsDisplay();
}

void Label::setShadowOffset(Size offset)
{
    shadowOffset_ = offset;
    setNeedsDisplay();
}

void Label::drawRect(const Rect&)
{
    auto* context = graphicsGetCurrentContext();
    if (!context || text().empty()) {
        return;
    }
    const Rect b = bounds();
    const cg::AttributedString shown = shownText(fontScaleForWidth(b.width()));
    const Size size = textSize(shown, b.width(), b.height());
    // The text sits in the middle of the bounds, as on the platform.
    const double top = b.minY() + std::max(0.0, (b.height() - size.height) / 2);
    const auto draw = [&](const cg::AttributedString& text, double dx, double dy) {
        if (numberOfLines_ == 1) {
            // One line: the line break mode cuts it at the width; a wrapping mode clips it.
            cg::MutableAttributedString line(text);
            if (!attributedText_) {
                line.addAttributes(
                    {.paragraphStyle =
                         cg::ParagraphStyle{.alignment = alignment_,
                                            .lineBreakMode = lineBreakMode_ == LineBreakMode::ByWordWrapping ||
                                                                     lineBreakMode_ == LineBreakMode::ByCharWrapping
                                                                 ? LineBreakMode::ByClipping
                                                                 : lineBreakMode_}},
                    {0, line.length()});
            }
            // A little room below the line keeps it whole when the cut is worked out.
            line.drawInRect(*context, Rect(b.minX() + dx, top + dy, b.width(), size.height + 0.5));
            return;
        }
        text.drawInRect(*context,
                        Rect(b.minX() + dx, top + dy, b.width(), std::min(size.height + 0.5, b.maxY() - top)));
    };
    if (shadowColor_) {
        cg::MutableAttributedString shadow(shown);
        cg::TextAttributes shade;
        shade.foregroundColor = *shadowColor_;
        shadow.addAttributes(shade, {0, shadow.length()});
        draw(shadow, shadowOffset_.width, shadowOffset_.height);
    }
    draw(shown, 0, 0);
}

} // namespace ui
