#pragma once

#include "color/ui/VoruzaColorChannelPickerViewController.h"

// The CMYK picker: cyan, magenta, yellow and black sliders with their percentages; each track spans its
// channel with the other three as they stand.
class VoruzaColorCMYKSliderViewController : public VoruzaColorChannelPickerViewController {
public:
    static constexpr const char* kStoryboardID = "VoruzaColorCMYKSliderViewControllerStoryboardID";
    static std::shared_ptr<VoruzaColorCMYKSliderViewController> create();
    const char* className() const override { return "VoruzaColorCMYKSliderViewController"; }

    const std::shared_ptr<VoruzaColorChannelSlider>& blackSlider() const { return sliders_[3]; }
    const ui::LayoutConstraintPtr& slidersHeightConstraint() const { return heightConstraint(); }
    void resetSliders(bool moveThumbs) override;

protected:
    friend class ui::ViewController;
    VoruzaColorCMYKSliderViewController() : VoruzaColorChannelPickerViewController(4, "voruzaColorCMYKPickerViewMain")
    {
    }
    void takeColorFromSliders() override;
};
