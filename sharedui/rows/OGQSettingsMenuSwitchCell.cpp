/*
 * Adds a switch to the label row and passes the user's toggles to a stored action. The menu sets
 * the state through setOn, while a toggle reaches cellToggled and leaves the stored state alone.
 */
#include "sharedui/rows/OGQSettingsMenuSwitchCell.h"

#include "platform/foundation/objects/Selector.h"
#include "platform/ui/controls/Switch.h"
#include "sharedui/base/OGQViewConstants.h"

namespace {

constexpr double kSwitchRightInset = 13;

} // namespace

std::shared_ptr<OGQSettingsMenuSwitchCell> OGQSettingsMenuSwitchCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<OGQSettingsMenuSwitchCell>();
    cell->setUpLabelCell(frame);
    cell->switch_ = ui::Switch::create();
    const ui::Rect size = cell->switch_->frame();
    // Centred vertically, 13 from the right: in a row 320 wide, a switch 51 wide would start at
    // 256.
    cell->switch_->setFrame({frame.width() - size.width() - kSwitchRightInset, (frame.height() - size.height()) / 2,
                             size.width(), size.height()});
    cell->switch_->setTintColorWhileOff(OGQViewConstants::dividerColor());
    cell->switch_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleTopMargin);
    // The cell owns the switch, so a strong target would keep both alive in a cycle.
    cell->switch_->addTarget(ns::Selector::weak(cell, "cellToggled:", &OGQSettingsMenuSwitchCell::cellToggled),
                             ui::ControlEventValueChanged);
    cell->contentView()->addSubview(cell->switch_);
    return cell;
}

double OGQSettingsMenuSwitchCell::heightForText(const std::string& text, double width)
{
    return OGQSettingsMenuLabelCellBase::heightForText(
        text, width - (ui::Switch::kWidth + kSwitchRightInset + OGQSettingsConstants::textMinimumInset()));
}

void OGQSettingsMenuSwitchCell::setOn(bool on)
{
    on_ = on;
    switch_->setOn(on, false);
}

void OGQSettingsMenuSwitchCell::setAction(Action action)
{
    action_ = action ? std::move(action) : Action([](bool) {});
}

void OGQSettingsMenuSwitchCell::setAccentColor(std::optional<ui::Color> color)
{
    if (color == accentColor_)
        return;
    accentColor_ = std::move(color);
    switch_->setOnTintColor(accentColor_);
}

void OGQSettingsMenuSwitchCell::cellToggled()
{
    action_(switch_->isOn());
}

// The accent colour stays, in agreement with the tint still on the switch; setAccentColor relies
// on that when it skips an equal colour.
void OGQSettingsMenuSwitchCell::prepareForReuse()
{
    OGQSettingsMenuLabelCellBase::prepareForReuse();
    setOn(false);
    setAction(nullptr);
}
