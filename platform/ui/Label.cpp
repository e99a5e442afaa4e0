/*
 * Measures and draws a label's text from its stored font, colour, alignment and line count.
 * Setters store a value and ask for a redraw, while sizeThatFits and drawRect both build their
 * text style through style(), so they measure under the same wrapping rule.
 */
#include "platform/ui/Label.h"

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
    setObservedValue("text", text_, std::move(text));
    setNeedsDisplay();
}

void Label::setFont(cg::Font font)
{
    font_ = std::move(font);
    setNeedsDisplay();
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

void Label::setNumberOfLines(long lines)
{
    numberOfLines_ = lines < 0 ? 0 : lines;
    setNeedsDisplay();
}

cg::TextStyle Label::style(double wrapWidth) const
{
    cg::TextStyle s;
    s.font = font_;
    s.color = textColor_;
    s.alignment = alignment_;
    // A one-line label passes 0 whatever width is offered.
    s.wrapWidth = numberOfLines_ == 1 ? 0 : wrapWidth;
    return s;
}

Size Label::sizeThatFits(Size size) const
{
    if (text_.empty()) {
        return {0, 0};
    }
    Size measured = cg::measureText(text_, style(size.width > 0 ? size.width : 0));
    if (numberOfLines_ > 0) {
        double lineHeight = cg::fontMetrics(font_).lineHeight;
        // With a line height of 20 and a limit of 2, text measuring 60 high is reported as 40.
        measured.height = std::min(measured.height, lineHeight * static_cast<double>(numberOfLines_));
    }
    return {std::ceil(measured.width), std::ceil(measured.height)};
}

void Label::drawRect(const Rect&)
{
    auto* context = graphicsGetCurrentContext();
    if (!context || text_.empty()) {
        return;
    }
    Rect b = bounds();
    // One line sits in the middle, as on the platform.
    Size size = cg::measureText(text_, style(b.width()));
    // Text 20 high in bounds 50 high starts 15 down; text taller than the bounds starts at their
    // top edge.
    double top = b.minY() + std::max(0.0, (b.height() - size.height) / 2);
    cg::drawText(*context, text_, Rect(b.minX(), top, b.width(), b.maxY() - top), style(b.width()));
}

} // namespace ui
