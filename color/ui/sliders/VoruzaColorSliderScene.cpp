/*
 * Builds the view tree for a picker with a given number of channels and hands back its parts in
 * one struct. The sliders fill an area whose height hangs on a single constraint, each label hangs
 * under that area, and the swatches and save button hang under the labels. Touches come back
 * through the three callbacks in Actions, which are registered here with the caller's target. The
 * parts are built from top to bottom because each row is pinned to the one before it.
 */
#include "color/ui/sliders/VoruzaColorSliderScene.h"

#include "color/model/VoruzaColorAppModel.h"
#include "color/ui/VoruzaColorConstants.h"
#include "color/ui/VoruzaColorSceneLayout.h"
#include "color/ui/VoruzaColorViewConstants.h"
#include "platform/ui/kernel/Screen.h"

namespace {

using ui::LayoutAttribute;
using voruzacolor::pin;
using voruzacolor::pinSize;

constexpr double kSliderWidth = 44;
constexpr double kTopMargin = 8;
constexpr double kLabelHeight = 18;
constexpr double kColorSliderSceneSwatchSize = 44;

} // namespace

VoruzaColorSliderScene VoruzaColorSliderScene::make(std::size_t channels, const void* target, Actions actions)
{
    VoruzaColorSliderScene scene;
    const double width = ui::Screen::mainScreen()->bounds().width();
    // On a 320 point screen the height is 400. The rows add up to 8 + 296 + 4 + 18 + 12 + 44 =
    // 382, which leaves 18 below the swatches.
    scene.view = ui::View::create({0, 0, width, width < 375 ? 400.0 : 478.0});
    scene.view->setBackgroundColor(ui::Color{1, 1, 1, 1});

    auto area = ui::View::create();
    scene.view->addSubview(area);
    pin(area, LayoutAttribute::Top, scene.view, LayoutAttribute::Top, kTopMargin);
    pin(area, LayoutAttribute::Leading, scene.view, LayoutAttribute::Leading);
    pin(area, LayoutAttribute::Trailing, scene.view, LayoutAttribute::Trailing);
    // The sliders are pinned to the area's top and bottom, so changing this one constant resizes
    // them all and moves the rows below. At 374 the rows end at 460, again 18 short of the taller
    // 478 view.
    scene.slidersHeightConstraint = pinSize(area, LayoutAttribute::Height, 296);

    // Held as a double so that the division below keeps its fraction. Three channels give
    // multipliers 1/6, 1/2 and 5/6, which in a 320 wide area put the centres near 53, 160 and 267.
    const double count = static_cast<double>(channels);
    for (std::size_t i = 0; i < channels; ++i) {
        auto slider = VoruzaColorChannelSlider::create({0, 0, kSliderWidth, 296});
        slider->setAccessibilityLabel("ChannelSlider" + std::to_string(i));
        // The callbacks take no argument and every slider gets the same ones, so the receiver has
        // to read all the sliders rather than ask which one moved.
        slider->addTarget(ns::Selector(target, "sliderValueChanged:", actions.valueChanged),
                          ui::ControlEventValueChanged);
        // A finger may leave the narrow slider during a drag, so lifting it outside counts as the
        // end of the touch too.
        slider->addTarget(ns::Selector(target, "sliderTouchUp:", actions.touchUp),
                          ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside);
        area->addSubview(slider);
        // Spread evenly: the centres sit at the middles of equal columns.
        pin(slider, LayoutAttribute::CenterX, area, LayoutAttribute::Trailing, 0,
            (2.0 * static_cast<double>(i) + 1) / (2 * count));
        pin(slider, LayoutAttribute::Top, area, LayoutAttribute::Top);
        pin(slider, LayoutAttribute::Bottom, area, LayoutAttribute::Bottom);
        pinSize(slider, LayoutAttribute::Width, kSliderWidth);

        auto label = ui::Label::create();
        label->setFont(VoruzaColorViewConstants::uiLightFontWithSize(13));
        label->setTextAlignment(cg::TextAlignment::Center);
        scene.view->addSubview(label);
        pin(label, LayoutAttribute::Top, area, LayoutAttribute::Bottom, 4);
        pin(label, LayoutAttribute::CenterX, slider, LayoutAttribute::CenterX);
        pinSize(label, LayoutAttribute::Width, 60);
        pinSize(label, LayoutAttribute::Height, kLabelHeight);
        scene.sliders.push_back(slider);
        scene.labels.push_back(label);
    }

    scene.initialDisplay = ui::View::create();
    scene.currentDisplay = ui::View::create();
    for (const auto& swatch : {scene.initialDisplay, scene.currentDisplay}) {
        swatch->layer()->setBorderWidth(1);
        swatch->layer()->setBorderColor(VoruzaColorConstants::sharedConstants()->uxColors()->superLightNeutralTone);
        scene.view->addSubview(swatch);
        // The swatches hang from the first label, so channels must be at least 1.
        pin(swatch, LayoutAttribute::Top, scene.labels.front(), LayoutAttribute::Bottom, 12);
        pinSize(swatch, LayoutAttribute::Width, 60);
        pinSize(swatch, LayoutAttribute::Height, kColorSliderSceneSwatchSize);
    }
    scene.initialDisplay->setAccessibilityLabel("initialDisplay");
    scene.currentDisplay->setAccessibilityLabel("currentDisplay");
    pin(scene.initialDisplay, LayoutAttribute::Leading, scene.view, LayoutAttribute::Leading, 16);
    // With no gap between them the swatches touch: the initial one spans 16 to 76 and the current
    // one 76 to 136, so the two colours can be compared edge to edge.
    pin(scene.currentDisplay, LayoutAttribute::Leading, scene.initialDisplay, LayoutAttribute::Trailing);

    scene.saveThemeButton = ui::Button::buttonWithType(ui::ButtonType::System);
    scene.saveThemeButton->setTitle(VoruzaColorAppModel::localizedString("PICKER_SAVE_SWATCH"), ui::ControlStateNormal);
    scene.saveThemeButton->titleLabel()->setFont(VoruzaColorViewConstants::uiRegularFontWithSize(14));
    scene.saveThemeButton->setAccessibilityLabel("saveSwatch");
    scene.saveThemeButton->addTarget(ns::Selector(target, "saveThemeButtonSelected:", actions.save),
                                     ui::ControlEventTouchUpInside);
    scene.view->addSubview(scene.saveThemeButton);
    pin(scene.saveThemeButton, LayoutAttribute::Trailing, scene.view, LayoutAttribute::Trailing, -16);
    pin(scene.saveThemeButton, LayoutAttribute::CenterY, scene.currentDisplay, LayoutAttribute::CenterY);
    pinSize(scene.saveThemeButton, LayoutAttribute::Height, kColorSliderSceneSwatchSize);
    pinSize(scene.saveThemeButton, LayoutAttribute::Width, 120);
    return scene;
}
