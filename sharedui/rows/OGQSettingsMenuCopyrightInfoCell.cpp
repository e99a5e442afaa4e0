/*
 * Shows one wrapped paragraph and works out the row height it needs. heightForText and setText
 * measure with the same attributes and the same helper, so the row's height fits the text when
 * both start from the same cell width.
 */
#include "sharedui/rows/OGQSettingsMenuCopyrightInfoCell.h"

#include "platform/ui/controls/Label.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/rows/OGQSettingsMenuUsageLearnMoreCell.h"

#include <cmath>
#include <limits>

namespace {

// Wrapped at the width, in whole points.
double wrappedHeight(const cg::AttributedString& text, double width)
{
    // The height is left unlimited, so that only the width decides where lines break.
    return OGQSizeForAttributedString(text, {width, std::numeric_limits<double>::max()}).height;
}

} // namespace

std::shared_ptr<OGQSettingsMenuCopyrightInfoCell> OGQSettingsMenuCopyrightInfoCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<OGQSettingsMenuCopyrightInfoCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    // The top of 15 and the height of 0 last until setText, which gives the label its real frame.
    cell->descriptionLabel_ = ui::Label::create({0, 15, frame.width() - OGQSettingsConstants::aboutTextLeftInset(), 0});
    cell->descriptionLabel_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    cell->descriptionLabel_->setNumberOfLines(0);
    cell->contentView()->addSubview(cell->descriptionLabel_);
    return cell;
}

cg::TextAttributes OGQSettingsMenuCopyrightInfoCell::textAttributes()
{
    // The about menu's small grey text, as under the usage switch.
    return OGQSettingsMenuUsageLearnMoreCell::textAttributes();
}

double OGQSettingsMenuCopyrightInfoCell::heightForText(const std::string& text, double width)
{
    // Text 40 high needs a row of 70: setText places it from 9 to 49, which leaves 21 below.
    return wrappedHeight(cg::AttributedString(text, textAttributes()),
                         width - OGQSettingsConstants::aboutTextLeftInset()) +
           30;
}

void OGQSettingsMenuCopyrightInfoCell::setText(const std::string& text)
{
    cg::AttributedString shown(text, textAttributes());
    // The label's present width, which follows the cell's through the autoresizing mask.
    const double width = descriptionLabel_->frame().width();
    // Measured here, before the text is moved into the label.
    descriptionLabel_->setFrame({0, 9, width, wrappedHeight(shown, width)});
    descriptionLabel_->setAttributedText(std::move(shown));
}
