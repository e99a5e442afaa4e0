#pragma once

#include "color/ui/sliders/VoruzaColorChannelSlider.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/LayoutConstraint.h"

#include <functional>
#include <vector>

// The scene the RGB and CMYK pickers share: a row of channel sliders, each with its value label under it,
// then the initial and current swatches and the save button, placed by constraints.
struct VoruzaColorSliderScene {
    std::shared_ptr<ui::View> view;
    std::vector<std::shared_ptr<VoruzaColorChannelSlider>> sliders;
    std::vector<std::shared_ptr<ui::Label>> labels;
    std::shared_ptr<ui::View> initialDisplay;
    std::shared_ptr<ui::View> currentDisplay;
    std::shared_ptr<ui::Button> saveThemeButton;
    ui::LayoutConstraintPtr slidersHeightConstraint;

    struct Actions {
        std::function<void()> valueChanged;
        std::function<void()> touchUp;
        std::function<void()> save;
    };
    // The view is as wide as the screen and as tall as the content the picker reports for that width. `target` names
    // the actions' target.
    static VoruzaColorSliderScene make(std::size_t channels, const void* target, Actions actions);
};
