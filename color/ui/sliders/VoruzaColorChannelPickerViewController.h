#pragma once

#include "color/ui/sliders/VoruzaColorChannelSlider.h"
#include "color/ui/VoruzaColorPickerColorDesigning.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/kernel/ViewController.h"

#include <vector>

// What the RGB and CMYK pickers share: a row of channel sliders with their value labels, the initial and the
// edited colour, and a save button enabled only while saving is allowed and the swatch is dirty. The edited
// colour is the picker's own copy; the delegate hears of a move at once and the swatch, tracks and labels
// follow one turn of the main queue later.
class VoruzaColorChannelPickerViewController : public ui::ViewController, public VoruzaColorPickerColorDesigning {
public:
    // VoruzaColorPickerColorDesigning
    // The view's width; 478 points high from 375 points wide, else 400.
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

    // Outlets of the scene, set when the view loads.
    const std::vector<std::shared_ptr<VoruzaColorChannelSlider>>& sliders() const { return sliders_; }
    const std::vector<std::shared_ptr<ui::Label>>& labels() const { return labels_; }
    const std::shared_ptr<ui::View>& initialDisplay() const { return initialDisplay_; }
    const std::shared_ptr<ui::View>& currentDisplay() const { return currentDisplay_; }
    const std::shared_ptr<ui::Button>& saveThemeButton() const { return saveThemeButton_; }

    void loadView() override;
    void viewDidLoad() override;
    // Actions of the scene.
    void sliderValueChanged();
    void sliderTouchUp();
    void saveThemeButtonSelected();
    // Tracks and labels from the colour; with `moveThumbs` the slider values too. Nothing without a colour.
    virtual void resetSliders(bool moveThumbs) = 0;

protected:
    VoruzaColorChannelPickerViewController(std::size_t channels, const char* accessibilityIdentifier)
        : channels_(channels), accessibilityIdentifier_(accessibilityIdentifier)
    {
    }
    // The edited colour after the sliders moved.
    virtual void takeColorFromSliders() = 0;
    const ui::LayoutConstraintPtr& heightConstraint() const { return heightConstraint_; }
    // A drag step changes one label; the others keep their text and are not laid out and drawn again.
    static void showText(ui::Label& label, std::string text);

    std::shared_ptr<VoruzaColor> initialColor_;
    std::shared_ptr<VoruzaColor> currentColor_;
    std::vector<std::shared_ptr<VoruzaColorChannelSlider>> sliders_;
    std::vector<std::shared_ptr<ui::Label>> labels_;

private:
    void updateSaveButton();

    std::size_t channels_;
    const char* accessibilityIdentifier_;
    std::weak_ptr<VoruzaColorDesignerDelegate> delegate_;
    bool saveThemeHidden_ = false;
    bool saveThemeEnabled_ = false;
    bool swatchIsDirty_ = false;
    std::shared_ptr<ui::View> initialDisplay_;
    std::shared_ptr<ui::View> currentDisplay_;
    std::shared_ptr<ui::Button> saveThemeButton_;
    ui::LayoutConstraintPtr heightConstraint_;
};
