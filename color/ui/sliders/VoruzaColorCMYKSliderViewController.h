#pragma once

#include "color/ui/sliders/VoruzaColorChannelPickerViewController.h"
#include "platform/foundation/text/NumberFormatter.h"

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
        percentageFormatter_.setNumberStyle(ns::NumberFormatter::Style::Percent);
    }
    void takeColorFromSliders() override;

private:
    // The labels' percent style in the current locale: 0.5 reads "50%" in English.
    ns::NumberFormatter percentageFormatter_;
};
