#pragma once

#include "color/ui/VoruzaColorChannelSlider.h"
#include "color/ui/VoruzaColorPickerColorDesigning.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ViewController.h"

#include <array>

// The CMYK picker: four channel sliders with their percentages, the initial and the edited colour, and a
// button that saves the edited colour as a swatch. It edits its own copy of the colour it is given.
class VoruzaColorCMYKSliderViewController : public ui::ViewController, public VoruzaColorPickerColorDesigning {
public:
    static constexpr const char* kStoryboardID = "VoruzaColorCMYKSliderViewControllerStoryboardID";
    static std::shared_ptr<VoruzaColorCMYKSliderViewController> create();
    const char* className() const override { return "VoruzaColorCMYKSliderViewController"; }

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

    // Outlets of the scene, set when the view loads: cyan, magenta, yellow, black.
    const std::array<std::shared_ptr<VoruzaColorChannelSlider>, 4>& sliders() const { return sliders_; }
    const std::array<std::shared_ptr<ui::Label>, 4>& labels() const { return labels_; }
    const std::shared_ptr<VoruzaColorChannelSlider>& blackSlider() const { return sliders_[3]; }
    const std::shared_ptr<ui::View>& initialDisplay() const { return initialDisplay_; }
    const std::shared_ptr<ui::View>& currentDisplay() const { return currentDisplay_; }
    const std::shared_ptr<ui::Button>& saveThemeButton() const { return saveThemeButton_; }
    const ui::LayoutConstraintPtr& slidersHeightConstraint() const { return slidersHeightConstraint_; }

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
    VoruzaColorCMYKSliderViewController() = default;

private:
    void updateSaveButton();

    std::weak_ptr<VoruzaColorDesignerDelegate> delegate_;
    std::shared_ptr<VoruzaColor> initialColor_;
    std::shared_ptr<VoruzaColor> currentColor_;
    bool saveThemeHidden_ = false;
    bool saveThemeEnabled_ = false;
    bool swatchIsDirty_ = false;
    std::array<std::shared_ptr<VoruzaColorChannelSlider>, 4> sliders_;
    std::array<std::shared_ptr<ui::Label>, 4> labels_;
    std::shared_ptr<ui::View> initialDisplay_;
    std::shared_ptr<ui::View> currentDisplay_;
    std::shared_ptr<ui::Button> saveThemeButton_;
    ui::LayoutConstraintPtr slidersHeightConstraint_;
};
