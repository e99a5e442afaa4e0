/*
 * Shows a title and a list of paragraphs as one attributed string in a single label.
 * stringForTitle builds that string for both setTitle and heightForTitle, so the text measured is
 * the text shown. initWithFrame creates the label, which setTitle and setLeftInset need.
 */
#include "sharedui/rows/OGQSettingsMenuDescriptionCell.h"

#include "platform/ui/controls/Label.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

#include <cmath>
#include <limits>

namespace {

// A line height of 0 leaves the paragraph style unset, as for the title; a positive one sets both
// limits, so that each line is exactly that high.
cg::TextAttributes greyText(const cg::Font& font, double lineHeight)
{
    cg::TextAttributes attributes{.font = font, .foregroundColor = OGQUIColorWithHexGray(51, 1)};
    if (lineHeight > 0) {
        cg::ParagraphStyle paragraph;
        paragraph.minimumLineHeight = lineHeight;
        paragraph.maximumLineHeight = lineHeight;
        attributes.paragraphStyle = paragraph;
    }
    return attributes;
}

} // namespace

std::shared_ptr<OGQSettingsMenuDescriptionCell> OGQSettingsMenuDescriptionCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<OGQSettingsMenuDescriptionCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    // Leaves 20 free above and below and on the right: a cell of 300 by 200 gets a label of 280 by
    // 160.
    cell->textBox_ = ui::Label::create({0, 20, frame.width() - 20, frame.height() - 40});
    cell->textBox_->setNumberOfLines(0);
    cell->textBox_->setLineBreakMode(ui::LineBreakMode::ByWordWrapping);
    // The label grows and shrinks with the cell, so these margins stay the same.
    cell->textBox_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    cell->contentView()->addSubview(cell->textBox_);
    return cell;
}

cg::TextAttributes OGQSettingsMenuDescriptionCell::headerAttributes()
{
    return greyText(OGQViewConstants::uiLightFontWithSize(17), 0);
}

cg::TextAttributes OGQSettingsMenuDescriptionCell::subHeaderAttributes()
{
    return greyText(OGQViewConstants::uiBoldFontWithSize(14), 25);
}

cg::TextAttributes OGQSettingsMenuDescriptionCell::bodyAttributes()
{
    return greyText(OGQViewConstants::uiLightFontWithSize(14), 25);
}

cg::AttributedString OGQSettingsMenuDescriptionCell::stringForTitle(const std::string& title,
                                                                    const ParagraphList& paragraphList)
{
    cg::MutableAttributedString text;
    // The second line break makes the empty line under the title.
    text.appendAttributedString(cg::AttributedString(title + "\n\n", headerAttributes()));
    for (const auto& paragraph : paragraphList) {
        // Used for both parts when the paragraph pointer is null, so such an entry adds no text.
        const ns::Value none;
        const ns::Value& subHeader = paragraph ? paragraph->objectForKey(kOGQSettingsMenuDescriptionSubHeader) : none;
        const ns::Value& body = paragraph ? paragraph->objectForKey(kOGQSettingsMenuDescriptionBody) : none;
        // A sub-header ends in a single break and sits right above its body. A missing one adds an
        // empty string, so the body then starts the paragraph.
        text.appendAttributedString(cg::AttributedString(
            subHeader.string() ? *subHeader.string() + "\n" : std::string(), subHeaderAttributes()));
        // Title T with one paragraph of sub-header S and body B reads T, an empty line, S, B and
        // an empty line, which sets the next paragraph apart.
        if (body.string())
            text.appendAttributedString(cg::AttributedString(*body.string() + "\n\n", bodyAttributes()));
    }
    return text;
}

double OGQSettingsMenuDescriptionCell::heightForTitle(const std::string& title, const ParagraphList& paragraphList,
                                                      double width)
{
    // The result is the height of the text alone, with no limit on the number of lines.
    return OGQSizeForAttributedString(
               stringForTitle(title, paragraphList),
               {width - OGQSettingsConstants::textMinimumInset(), std::numeric_limits<double>::max()})
        .height;
}

void OGQSettingsMenuDescriptionCell::setTitle(const std::string& title, const ParagraphList& paragraphList)
{
    // Replaces the whole text and leaves the label's frame as it is.
    textBox_->setAttributedText(stringForTitle(title, paragraphList));
}

void OGQSettingsMenuDescriptionCell::setLeftInset(double inset)
{
    leftInset_ = inset;
    const ui::Rect f = textBox_->frame();
    // The right edge does not depend on the inset: with bounds 400 wide and an
    // aboutTextLeftInset() of 20, an inset of 15 gives a width of 365, which ends at 380.
    textBox_->setFrame(
        {inset, f.minY(), bounds().width() - OGQSettingsConstants::aboutTextLeftInset() - inset, f.height()});
}
