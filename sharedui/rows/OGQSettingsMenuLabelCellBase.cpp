/*
 * Lays out a wrapping text label and a divider, and measures the height such a row needs. The
 * setters store a value and pass it straight to the views, so they depend on setUpLabelCell having
 * created them. Changes to the inset or to the divider's use of it both end in updateLayout, which
 * places the two views.
 */
#include "sharedui/rows/OGQSettingsMenuLabelCellBase.h"

#include "platform/graphics/AttributedString.h"
#include "platform/ui/controls/Label.h"
#include "sharedui/base/OGQViewConstants.h"

#include <cmath>
#include <limits>

std::shared_ptr<OGQSettingsMenuLabelCellBase> OGQSettingsMenuLabelCellBase::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<OGQSettingsMenuLabelCellBase>();
    cell->setUpLabelCell(frame);
    return cell;
}

void OGQSettingsMenuLabelCellBase::setUpLabelCell(const ui::Rect& frame)
{
    setUpCell();
    setFrame(frame);
    // Reset before labelFrame reads it on the next line.
    leftInset_ = 0;
    cellLabel_ = ui::Label::create(labelFrame(frame));
    cellLabel_->setFont(OGQViewConstants::uiLightFontWithSize(OGQSettingsConstants::labelFontSize()));
    cellLabel_->setTextColor(textColor_);
    cellLabel_->setLineBreakMode(ui::LineBreakMode::ByWordWrapping);
    // Zero means no limit on the number of lines, so the label can wrap as far as heightForText
    // allowed for.
    cellLabel_->setNumberOfLines(0);
    cellLabel_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    contentView()->addSubview(cellLabel_);

    const double x = cellLabel_->frame().minX();
    bottomDivider_ = ui::View::create({x, frame.height(), frame.width() - x, OGQViewConstants::dividerSize()});
    bottomDivider_->setBackgroundColor(OGQViewConstants::dividerColor());
    // The flexible top margin lets the divider move with the row's lower edge when the height
    // changes.
    bottomDivider_->setAutoresizingMask(ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleWidth);
    contentView()->addSubview(bottomDivider_);
}

// Has to use the font that setUpLabelCell gives the label, or rows would be sized for different
// text. Text 33.6 high with an inset of 10 gives 33.6 + 20 = 53.6, rounded up to 54.
double OGQSettingsMenuLabelCellBase::heightForText(const std::string& text, double width)
{
    const cg::Font font = OGQViewConstants::uiLightFontWithSize(OGQSettingsConstants::labelFontSize());
    const double height =
        cg::AttributedString(text, {.font = font})
            .boundingRectWithSize({width, std::numeric_limits<double>::max()}, cg::StringDrawingUsesLineFragmentOrigin)
            .height();
    // Summed in single precision, as the row heights of the menus are.
    return std::ceil(float(height) + float(2 * OGQSettingsConstants::textVerticalInset()));
}

void OGQSettingsMenuLabelCellBase::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    setBackgroundColor(ui::Color{0, 0, 0, 0});
    // Written directly, without a layout, because setLeftInset on the next line runs updateLayout
    // for both values. That call is virtual, so rows with more views reset theirs as well.
    dividerIgnoresInset_ = false;
    setLeftInset(0);
    setText("");
    setTextColor(OGQSettingsConstants::textColor());
    setDividerHidden(false);
}

void OGQSettingsMenuLabelCellBase::setText(std::string text)
{
    text_ = std::move(text);
    cellLabel_->setText(text_);
}

void OGQSettingsMenuLabelCellBase::setTextColor(ui::Color color)
{
    textColor_ = color;
    cellLabel_->setTextColor(color);
}

void OGQSettingsMenuLabelCellBase::setLeftInset(double inset)
{
    leftInset_ = inset;
    updateLayout();
}

void OGQSettingsMenuLabelCellBase::setDividerHidden(bool hidden)
{
    dividerHidden_ = hidden;
    bottomDivider_->setHidden(hidden);
}

void OGQSettingsMenuLabelCellBase::setDividerIgnoresInset(bool ignores)
{
    dividerIgnoresInset_ = ignores;
    updateLayout();
}

// Changes only the x positions; y, width and height stay as the frames have them. With an inset of
// 24 the label moves to 24, and the divider to 24 or, when it ignores the inset, to 0.
void OGQSettingsMenuLabelCellBase::updateLayout()
{
    ui::Rect label = cellLabel_->frame();
    cellLabel_->setFrame({leftInset_, label.minY(), label.width(), label.height()});
    ui::Rect divider = bottomDivider_->frame();
    bottomDivider_->setFrame(
        {dividerIgnoresInset_ ? 0 : leftInset_, divider.minY(), divider.width(), divider.height()});
}
