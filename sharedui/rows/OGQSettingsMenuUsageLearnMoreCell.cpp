/*
 * Stacks a wrapped paragraph and an action text, both measured by hand. The static height method
 * sizes the row from the same texts and fonts that setText lays out. Accent colour and left inset
 * are read by setText, so set them first.
 */
#include "sharedui/rows/OGQSettingsMenuUsageLearnMoreCell.h"

#include "platform/ui/controls/Label.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

#include <cmath>
#include <limits>

namespace {

double settingsMenuUsageLearnMoreCellWrappedHeight(const cg::AttributedString& text, double width)
{
    // The line fragment option makes the measurement cover wrapped lines; without it the text is
    // measured as a single line. The result may be fractional, and the callers round it up.
    return text
        .boundingRectWithSize({width, std::numeric_limits<double>::max()}, cg::StringDrawingUsesLineFragmentOrigin)
        .height();
}

} // namespace

std::shared_ptr<OGQSettingsMenuUsageLearnMoreCell>
OGQSettingsMenuUsageLearnMoreCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<OGQSettingsMenuUsageLearnMoreCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    const double width = frame.width() - OGQSettingsConstants::aboutTextLeftInset();
    // Provisional frames: setText replaces y and height of both labels.
    cell->descriptionLabel_ = ui::Label::create({0, 15, width, 0});
    cell->learnMoreLabel_ = ui::Label::create({0, 0, width, 0});
    for (const auto& label : {cell->descriptionLabel_, cell->learnMoreLabel_}) {
        label->setNumberOfLines(0);
        label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
        cell->contentView()->addSubview(label);
    }
    return cell;
}

cg::TextAttributes OGQSettingsMenuUsageLearnMoreCell::textAttributes()
{
    cg::ParagraphStyle paragraph;
    paragraph.minimumLineHeight = 20;
    paragraph.maximumLineHeight = 20;
    return {.font = OGQViewConstants::uiLightFontWithSize(14),
            .foregroundColor = OGQUIColorWithHexGray(126, 1),
            .paragraphStyle = paragraph};
}

// Has no paragraph style, unlike the paragraph above it, so the action's lines take the font's own
// height and not a fixed 20.
cg::TextAttributes OGQSettingsMenuUsageLearnMoreCell::actionAttributes(const ui::Color& color)
{
    return {.font = OGQViewConstants::uiLightFontWithSize(14), .foregroundColor = color};
}

double OGQSettingsMenuUsageLearnMoreCell::heightForText(const std::string& text, const std::string& actionText,
                                                        double width)
{
    // The same width that initWithFrame gives the labels, so lines break alike in both.
    const double w = width - OGQSettingsConstants::aboutTextLeftInset();
    const double paragraph =
        settingsMenuUsageLearnMoreCellWrappedHeight(cg::AttributedString(text, textAttributes()), w);
    const double action = settingsMenuUsageLearnMoreCellWrappedHeight(
        cg::AttributedString(actionText, actionAttributes({0, 0, 0, 1})), w);
    // Three lines of paragraph and an action 16.7 high give 60 + 17 + 30 = 107. In setText the
    // labels reach down to 9 + 60 + 17 + 15 = 101, which leaves 6 free. A change to the spacing
    // there has to fit in the 30 here.
    return std::ceil(paragraph) + std::ceil(action) + 30;
}

void OGQSettingsMenuUsageLearnMoreCell::setText(const std::string& text, const std::string& actionText)
{
    cg::AttributedString paragraph(text, textAttributes());
    // Measured at the label's current width, so an inset set earlier is taken into account.
    const double paragraphHeight =
        std::ceil(settingsMenuUsageLearnMoreCellWrappedHeight(paragraph, descriptionLabel_->frame().width()));
    descriptionLabel_->setFrame({leftInset_, 9, descriptionLabel_->frame().width(), paragraphHeight});
    descriptionLabel_->setAttributedText(std::move(paragraph));

    // No accent colour yet draws the action in the label's own colour.
    cg::AttributedString action(actionText,
                                accentColor_ ? actionAttributes(*accentColor_)
                                             : cg::TextAttributes{.font = OGQViewConstants::uiLightFontWithSize(14)});
    const double actionHeight =
        std::ceil(settingsMenuUsageLearnMoreCellWrappedHeight(action, learnMoreLabel_->frame().width()));
    // Starts where the paragraph ends: with a paragraph 60 high, at y = 69. An empty or longer
    // paragraph moves the action with it.
    learnMoreLabel_->setFrame({leftInset_, 9 + paragraphHeight, learnMoreLabel_->frame().width(), actionHeight + 15});
    learnMoreLabel_->setAttributedText(std::move(action));
}

void OGQSettingsMenuUsageLearnMoreCell::setLeftInset(double inset)
{
    leftInset_ = inset;
    // Derived from the bounds, so calling this again does not add up insets. Heights and positions
    // stay as they are until the next setText wraps the texts at the new width.
    const double width = bounds().width() - OGQSettingsConstants::aboutTextLeftInset() - inset;
    for (const auto& label : {descriptionLabel_, learnMoreLabel_}) {
        const ui::Rect f = label->frame();
        label->setFrame({inset, f.minY(), width, f.height()});
    }
}
