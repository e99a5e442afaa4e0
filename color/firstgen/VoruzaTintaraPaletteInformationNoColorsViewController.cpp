/*
 * Builds the notice for an empty palette and hands its button's tap to the palette screen.
 * loadView creates the label and the button, viewDidLoad then sets their localized texts, and a
 * tap ends in buttonRestorDefaultColors. That method finds the palette through the parent link, so
 * no reference to it is stored here.
 */
#include "color/firstgen/VoruzaTintaraPaletteInformationNoColorsViewController.h"

#include "color/firstgen/VoruzaTintara.h"
#include "color/firstgen/VoruzaTintaraPaletteViewController.h"
#include "color/firstgen/VoruzaTintaraViewConstants.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"

std::shared_ptr<VoruzaTintaraPaletteInformationNoColorsViewController>
VoruzaTintaraPaletteInformationNoColorsViewController::create()
{
    return make<VoruzaTintaraPaletteInformationNoColorsViewController>();
}

void VoruzaTintaraPaletteInformationNoColorsViewController::loadView()
{
    auto root = ui::View::create(ui::Screen::mainScreen()->bounds());
    root->setBackgroundColor(cg::Color{1, 1, 1, 1});
    const double w = root->bounds().size.width;
    auto label = ui::Label::create({20, 90, w - 40, 60});
    label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    label->setNumberOfLines(0);
    label->setTextAlignment(cg::TextAlignment::Center);
    label->setFont(VoruzaTintaraViewConstants::uiLightFontWithSize(18));
    label->setTextColor(cg::Color{0.24, 0.24, 0.26, 1});
    root->addSubview(label);
    // The outlet is weak, so the label must already be in the root view, which keeps it alive once
    // this method returns.
    label_ = label;
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({20, 160, w - 40, 44});
    button->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    button->titleLabel()->setFont(VoruzaTintaraViewConstants::uiRegularFontWithSize(16));
    // A long title shrinks to the width rather than losing its end.
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    // The floor for the 16-point font is 12 points; a title still too wide at that size is
    // truncated.
    button->titleLabel()->setMinimumScaleFactor(0.75);
    button->setTitleColor(cg::Color{0.15, 0.47, 0.8, 1}, ui::ControlStateNormal);
    // The controller owns the view, the view the button, and the button its action, so a strong
    // capture here would be a cycle.
    std::weak_ptr<VoruzaTintaraPaletteInformationNoColorsViewController> weak =
        std::static_pointer_cast<VoruzaTintaraPaletteInformationNoColorsViewController>(shared_from_this());
    button->addTarget(ns::Selector(this, "buttonRestorDefaultColors:",
                                   [weak] {
                                       if (auto self = weak.lock())
                                           self->buttonRestorDefaultColors();
                                   }),
                      ui::ControlEventTouchUpInside);
    root->addSubview(button);
    button_ = button;
    setView(root);
}

void VoruzaTintaraPaletteInformationNoColorsViewController::viewDidLoad()
{
    if (auto label = labelYouHaveNoColorsToDrawWith())
        label->setText(tintara::localizedString("IDS_CAPTION_DEFAULTS_COLORS"));
    // The switch is global to all views, so it is turned back on right after the title is set; an
    // early return between the two calls would leave animations off everywhere.
    ui::View::setAnimationsEnabled(false);
    if (auto button = buttonTapHereToRestoreTheDefaults())
        button->setTitle(tintara::localizedString("IDS_BUTTON_DEFAULTS_RESTORE_COLORS"), ui::ControlStateNormal);
    ui::View::setAnimationsEnabled(true);
}

void VoruzaTintaraPaletteInformationNoColorsViewController::buttonRestorDefaultColors()
{
    // Works only while this controller is a child of the palette screen. With no parent, or one of
    // another type, the cast gives null and the tap does nothing.
    if (auto* palette = dynamic_cast<VoruzaTintaraPaletteViewController*>(parentViewController()))
        palette->restoreDefaultsWhenEmpty();
}
