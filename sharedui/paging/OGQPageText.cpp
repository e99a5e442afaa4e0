/*
 * Styles and measures page descriptions. The measuring reads what the label holds, so the text is
 * set first.
 */
#include "sharedui/paging/OGQPageText.h"

#include "platform/graphics/AttributedString.h"
#include "platform/ui/controls/Label.h"

#include <algorithm>
#include <cmath>

void OGQSetDescriptionText(ui::Label& label, std::string text, double lineHeightMultiple)
{
    cg::ParagraphStyle paragraph;
    paragraph.lineHeightMultiple = lineHeightMultiple;
    paragraph.alignment = cg::TextAlignment::Center;
    paragraph.lineBreakMode = cg::LineBreakMode::ByWordWrapping;
    cg::TextAttributes attributes;
    // Font and colour are read at this call, so the label needs them beforehand.
    attributes.font = label.font();
    attributes.foregroundColor = label.textColor();
    attributes.paragraphStyle = paragraph;
    label.setAttributedText(cg::AttributedString(std::move(text), attributes));
}

cg::Rect OGQMeasureDescription(const ui::Label& label, double maxWidth, double maxHeight)
{
    // A label without attributed text is measured as an empty string.
    const cg::AttributedString text = label.attributedText().value_or(cg::AttributedString());
    const cg::Rect box = text.boundingRectWithSize({maxWidth, maxHeight}, cg::StringDrawingUsesLineFragmentOrigin);
    // In single precision, as the label's width is taken.
    const float width = std::min(float(box.width()), float(text.size().width));
    // A width of 120.2 becomes 121, so the widest line is not cut short; the height is not rounded
    // here.
    return {0, 0, std::ceil(width), box.height()};
}
