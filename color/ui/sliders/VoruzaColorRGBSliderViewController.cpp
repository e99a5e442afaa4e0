/*
 * Carries a colour to and from three slider values: resetSliders redraws tracks and labels from
 * the current colour, and takeColorFromSliders replaces that colour with an opaque one built from
 * the sliders.
 */
#include "color/ui/sliders/VoruzaColorRGBSliderViewController.h"

#include "color/model/VoruzaColor.h"

#include <cmath>

std::shared_ptr<VoruzaColorRGBSliderViewController> VoruzaColorRGBSliderViewController::create()
{
    return make<VoruzaColorRGBSliderViewController>();
}

void VoruzaColorRGBSliderViewController::resetSliders(bool moveThumbs)
{
    // The fixed indexes below need all three sliders, so without them or a colour nothing changes.
    if (!currentColor_ || sliders_.size() != 3) {
        return;
    }
    const auto& rgb = currentColor_->rgb();
    const double r = rgb->rawR(), g = rgb->rawG(), b = rgb->rawB();
    sliders_[0]->setGradientWithColors({{0, g, b, 1}, {1, g, b, 1}});
    sliders_[1]->setGradientWithColors({{r, 0, b, 1}, {r, 1, b, 1}});
    sliders_[2]->setGradientWithColors({{r, g, 0, 1}, {r, g, 1, 1}});
    const double components[3] = {r, g, b};
    // A component of 0.5 gives 127.5 and shows 128. With moveThumbs false the thumbs keep their
    // places while tracks and labels still refresh.
    for (std::size_t i = 0; i < 3; ++i) {
        // In single precision, halves away from zero.
        showText(*labels_[i], std::to_string(std::lround(static_cast<float>(components[i]) * 255.0f)));
        if (moveThumbs) {
            sliders_[i]->setValue(components[i]);
        }
    }
}

void VoruzaColorRGBSliderViewController::takeColorFromSliders()
{
    currentColor_ =
        VoruzaColor::initWithColor(cg::Color{sliders_[0]->value(), sliders_[1]->value(), sliders_[2]->value(), 1});
}
