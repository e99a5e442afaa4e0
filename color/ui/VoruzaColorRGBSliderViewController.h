#pragma once

#include "color/ui/VoruzaColorChannelSlider.h"
#include "color/ui/VoruzaColorPickerColorDesigning.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ViewController.h"

#include <array>

// The RGB picker: three channel sliders with their values from 0 to 255, the initial and the edited colour,
// and a button that saves the edited colour as a swatch. It edits its own copy of the colour it is given.
class VoruzaColorRGBSliderViewController : public ui::ViewController, public VoruzaColorPickerColorDesigning {
public:
    static constexpr const char* kStoryboardID = "VoruzaColorRGBSliderViewControllerStoryboardID";
    static std::shared_ptr<VoruzaColorRGBSliderViewController> create();
    const char* className() const override { return "VoruzaColorRGBSliderViewController"; }

    // VoruzaColorPickerColorDesigning
    cg::Size contentSize() override;
    void setSaveThemeEnabled(bool enabled) override;
    void setSaveThemeHidden(bool hidden) override;
    void setSwatchIsDirty(bool dirty) override;
    void setCurrentColor(const std::shared_ptr<VoruzaColor>& color) override;
    std::shared_ptr<VoruzaColor> initialColor() const override { return initialColor_; }
    void setInitialColor(const std::shared_ptr<VoruzaColor>& color) override;
    std::shared_ptr<VoruzaColorDesignerDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaColorDesignerDelegate> delegate) override { delegate_ = std::move(delegate); }

    const std::shared_ptr<VoruzaColor>& currentColor() const { return currentColor_; }
    bool swatchIsDirty() const { return swatchIsDirty_; }
    bool saveThemeEnabled() const { return saveThemeEnabled_; }
    bool saveThemeHidden() const { return saveThemeHidden_; }

    // Outlets of the scene, set when the view loads: red, green, blue.
    const std::array<std::shared_ptr<VoruzaColorChannelSlider>, 3>& sliders() const { return sliders_; }
    const std::array<std::shared_ptr<ui::Label>, 3>& labels() const { return labels_; }
    const std::shared_ptr<VoruzaColorChannelSlider>& redSlider() const { return sliders_[0]; }
    const std::shared_ptr<ui::View>& initialDisplay() const { return initialDisplay_; }
    const std::shared_ptr<ui::View>& currentDisplay() const { return currentDisplay_; }
    const std::shared_ptr<ui::Button>& saveThemeButton() const { return saveThemeButton_; }
    const ui::LayoutConstraintPtr& sliderHeightConstraints() const { return sliderHeightConstraints_; }

    void loadView() override;
    void viewDidLoad() override;
    // Actions of the scene.
    void sliderValueChanged();
    void sliderTouchUp();
    void saveThemeButtonSelected();
    // Tracks and labels from the colour; with `moveThumbs` the slider values too.
    void resetSliders(bool moveThumbs);

protected:
    friend class ui::ViewController;
    VoruzaColorRGBSliderViewController() = default;

private:
    void updateSaveButton();

    std::weak_ptr<VoruzaColorDesignerDelegate> delegate_;
    std::shared_ptr<VoruzaColor> initialColor_;
    std::shared_ptr<VoruzaColor> currentColor_;
    bool saveThemeHidden_ = false;
    bool saveThemeEnabled_ = false;
    bool swatchIsDirty_ = false;
    std::array<std::shared_ptr<VoruzaColorChannelSlider>, 3> sliders_;
    std::array<std::shared_ptr<ui::Label>, 3> labels_;
    std::shared_ptr<ui::View> initialDisplay_;
    std::shared_ptr<ui::View> currentDisplay_;
    std::shared_ptr<ui::Button> saveThemeButton_;
    ui::LayoutConstraintPtr sliderHeightConstraints_;
};
