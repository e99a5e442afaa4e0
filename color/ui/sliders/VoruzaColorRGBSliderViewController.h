#pragma once

#include "color/ui/sliders/VoruzaColorChannelPickerViewController.h"

// The RGB picker: red, green and blue sliders with their values from 0 to 255; each track spans its channel
// with the other two as they stand.
class VoruzaColorRGBSliderViewController : public VoruzaColorChannelPickerViewController {
public:
    static constexpr const char* kStoryboardID = "VoruzaColorRGBSliderViewControllerStoryboardID";
    static std::shared_ptr<VoruzaColorRGBSliderViewController> create();
    const char* className() const override { return "VoruzaColorRGBSliderViewController"; }

    const std::shared_ptr<VoruzaColorChannelSlider>& redSlider() const { return sliders_[0]; }
    const ui::LayoutConstraintPtr& sliderHeightConstraints() const { return heightConstraint(); }
    void resetSliders(bool moveThumbs) override;

protected:
    friend class ui::ViewController;
    VoruzaColorRGBSliderViewController() : VoruzaColorChannelPickerViewController(3, "voruzaColorRGBPickerViewMain") {}
    void takeColorFromSliders() override;
};
