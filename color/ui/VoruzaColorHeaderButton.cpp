/*
 * Styles a header tab and keeps its accent bar in step with selection and size. The bar is a layer
 * made in awakeFromNib; until that has run, state changes and layout pass it by.
 */
#include "color/ui/VoruzaColorHeaderButton.h"

#include "color/ui/VoruzaColorConstants.h"
#include "color/ui/VoruzaColorViewConstants.h"
#include "platform/ui/controls/Label.h"

std::shared_ptr<VoruzaColorHeaderButton> VoruzaColorHeaderButton::create(const ui::Rect& frame)
{
    auto button = make<VoruzaColorHeaderButton>();
    button->setFrame(frame);
    return button;
}

void VoruzaColorHeaderButton::awakeFromNib()
{
    ui::Button::awakeFromNib();
    auto colors = VoruzaColorConstants::sharedConstants()->uxColors();
    titleLabel()->setFont(VoruzaColorViewConstants::uiLightFontWithSize(14));
    setTitleColor(colors->darkNeutralTone, ui::ControlStateNormal);
    setTitleColor(colors->lightNeutralTone, ui::ControlStateDisabled);
    setTitleColor(colors->accentColor, ui::ControlStateSelected);
    // Waking a second time would otherwise leave the old bar in the layer tree beside the new one.
    if (selectedBar_) {
        selectedBar_->removeFromSuperlayer();
    }
    selectedBar_ = ca::Layer::create();
    selectedBar_->setBackgroundColor(colors->accentColor);
    selectedBar_->setHidden(!isSelected());
    layer()->addSublayer(selectedBar_);
    setNeedsLayout();
}

void VoruzaColorHeaderButton::stateDidChange()
{
    ui::Button::stateDidChange();
    if (selectedBar_) {
        selectedBar_->setHidden(!isSelected());
    }
}

void VoruzaColorHeaderButton::layoutSubviews()
{
    ui::Button::layoutSubviews();
    if (selectedBar_) {
        const ui::Rect b = bounds();
        // The frame is worked out from the bounds, so it is redone at each layout: a button 44
        // points high puts the bar at y 42.
        selectedBar_->setFrame({0, b.height() - 2, b.width(), 2});
    }
}
