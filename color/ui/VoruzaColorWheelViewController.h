/*
 * Declares a view controller that edits a colour theme through a set of cooperating views. The
 * marker, theme and harmony views report to it through the delegate interfaces it implements,
 * while buttons, slider and gestures have handlers of their own. These entry points share one set
 * of private fields: the working theme, the colours, the dirty and save flags and the layout
 * figures. Callers read that state through small inline accessors and change it through the
 * setters. An outside listener is held weakly, so it can vanish while the controller is alive.
 */
#pragma once

#include "color/model/VoruzaColorThemeModel.h"
#include "color/ui/sliders/VoruzaColorBrightnessSlider.h"
#include "color/ui/wheel/VoruzaColorHarmonyViewController.h"
#include "color/ui/wheel/VoruzaColorMarkerView.h"
#include "color/ui/VoruzaColorPickerColorDesigning.h"
#include "color/ui/themes/VoruzaColorThemeView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/kernel/ViewController.h"

#include <cstdint>
#include <memory>

// A forward declaration is enough because the header only holds this type through a unique_ptr and
// returns it by reference. Code that calls members of mHarmony() must include the full definition
// itself.
class VoruzaColorHarmonyEngineAdapter;

// The designer's wheel picker: the artistic wheel with five markers kept in harmony by the theme's rule, a
// brightness slider, the theme strip, the harmony chooser and the save button. In single-colour mode only the
// selected colour's marker shows and the strip folds away.
class VoruzaColorWheelViewController : public ui::ViewController,
                                       public VoruzaColorPickerColorDesigning,
                                       public MarkerViewDelegate,
                                       public ThemeViewDelegate,
                                       public VoruzaColorHarmonyRuleDelegate {
public:
    static constexpr const char* kStoryboardID = "VoruzaColorWheelViewControllerStoryboardID";
    // The constructor is protected, so outside code obtains an instance here and shares its
    // ownership.
    static std::shared_ptr<VoruzaColorWheelViewController> create();
    // Must be defined where VoruzaColorHarmonyEngineAdapter is a complete type, since destroying
    // the unique_ptr member deletes one. Defaulting it inline here would break files that see only
    // the forward declaration.
    ~VoruzaColorWheelViewController() override;
    const char* className() const override { return "VoruzaColorWheelViewController"; }

    // VoruzaColorPickerColorDesigning
    cg::Size contentSize() override;
    void setSaveThemeEnabled(bool enabled) override;
    void setSaveThemeHidden(bool hidden) override;
    void setSwatchIsDirty(bool dirty) override;
    void setCurrentColor(const std::shared_ptr<VoruzaColor>& color) override;
    std::shared_ptr<VoruzaColor> initialColor() const override { return initialColor_; }
    void setInitialColor(const std::shared_ptr<VoruzaColor>& color) override;
    // Locks the weak reference, so the result is null when no delegate was set or it has been
    // destroyed. Test it before use, and hold the returned pointer for as long as the delegate is
    // needed.
    std::shared_ptr<VoruzaColorDesignerDelegate> delegate() const override { return delegate_.lock(); }
    // Storing a weak reference does not keep the delegate alive; its owner must do that.
    void setDelegate(std::weak_ptr<VoruzaColorDesignerDelegate> delegate) override { delegate_ = std::move(delegate); }

    // The designer's further handles.
    std::uint64_t harmonyOptions() const { return harmonyOptions_; }
    void setHarmonyOptions(std::uint64_t options);
    std::uint64_t defaultHarmonyRule() const { return defaultHarmonyRule_; }
    void setDefaultHarmonyRule(std::uint64_t rule);
    void setTheme(const VoruzaColorThemeModelPtr& theme);
    void resetSingleColorMarker();
    void updateFrameOnOrientationChange() { updateFrame(); }
    // Overloads the one-argument override above. The flag has no default value, so a call with one
    // argument always picks the override.
    void setCurrentColor(const std::shared_ptr<VoruzaColor>& color, bool updateThemeIsDirty);

    // State.
    const VoruzaColorThemeModelPtr& mTheme() const { return mTheme_; }
    // Dereferences the owning pointer without a check, so the adapter must exist before this is
    // called. The reference is valid only while the controller keeps that same adapter.
    VoruzaColorHarmonyEngineAdapter& mHarmony() { return *mHarmony_; }
    // Returns a reference to the field itself, so a caller holding the reference sees later
    // replacements. Copy the shared_ptr to keep hold of one particular colour.
    const std::shared_ptr<VoruzaColor>& currentColor() const { return currentColor_; }
    const std::shared_ptr<VoruzaColor>& initialVoruzaColor() const { return initialVoruzaColor_; }
    bool isSingleColorMarker() const { return isSingleColorMarker_; }
    bool themeIsDirty() const { return themeIsDirty_; }
    bool swatchIsDirty() const { return swatchIsDirty_; }
    bool saveThemeEnabled() const { return saveThemeEnabled_; }
    bool saveThemeHidden() const { return saveThemeHidden_; }
    double visibleRadius() const { return visibleRadius_; }
    // Derived on each call, so it follows visibleRadius_ with nothing to keep in step: 150 gives
    // 132.5. While visibleRadius_ is still at its initial 0 the result is -17.5, so use it only
    // once the radius has been set.
    double actualRadius() const { return visibleRadius_ - 17.5; }
    // The current library holds the working theme.
    bool isMyTheme() const;
    // What the layout worked out: the wheel's diameter and the pad under the wheel.
    double colorWheelDiameterFromScreenSize() const;
    double topPad() const { return topPad_; }
    const std::shared_ptr<VoruzaColorHarmonyViewController>& harmonyVC() const { return harmonyVC_; }

    // Outlets of the scene.
    const std::shared_ptr<ui::Button>& saveThemeButton() const { return saveThemeButton_; }
    const std::shared_ptr<ui::Label>& themeSavedLabel() const { return themeSavedLabel_; }
    const std::shared_ptr<ui::View>& colorWheelContainerView() const { return colorWheelContainerView_; }
    const std::shared_ptr<ui::ImageView>& colorWheelImageView() const { return colorWheelImageView_; }
    const std::shared_ptr<VoruzaColorMarkerView>& markerView() const { return markerView_; }
    const std::shared_ptr<ui::Button>& harmonyRuleButton() const { return harmonyRuleButton_; }
    const std::shared_ptr<VoruzaColorBrightnessSlider>& brightnessSlider() const { return brightnessSlider_; }
    const std::shared_ptr<VoruzaColorThemeView>& themeView() const { return themeView_; }
    const ui::LayoutConstraintPtr& colorWheelHeightConstraint() const { return colorWheelHeightConstraint_; }
    const ui::LayoutConstraintPtr& colorWheelWidthConstraint() const { return colorWheelWidthConstraint_; }
    const ui::LayoutConstraintPtr& themeViewHeightConstraint() const { return themeViewHeightConstraint_; }
    const ui::LayoutConstraintPtr& brightnessSliderVerticalOffsetConstraint() const { return sliderOffset_; }
    const ui::LayoutConstraintPtr& colorWheelTopOffsetConstraint() const { return wheelTopOffset_; }

    // MarkerViewDelegate
    ui::Point markerOfIndex(unsigned long index, ui::Point movingToPosition) override;
    ui::Point markerOfIndex(unsigned long index, ui::Point movingToPosition, double snappingDistance);
    void markerColorChanged(unsigned long index) override;
    void markerColorSet() override;
    void setSelectedMarker(unsigned long index) override;
    void updateSliderForMarkerAtIndex(long index) override;
    // VoruzaColorHarmonyRuleDelegate
    void setSelectedHarmonyRule(std::int64_t rule) override;

    // Actions and handlers.
    void harmonyRuleButtonClicked();
    void saveTheme();
    void saveChanges();
    void saveThemeCopy();
    void hideThemeSavedLabel();
    void sliderChanged();
    void sliderTouchUp();
    void sliderTapped(ui::GestureRecognizer& recognizer);
    void colorWheelTapHandle(ui::GestureRecognizer& recognizer);
    void changeHarmonyRule(std::int64_t rule, bool userDriven);
    void setupHarmonyRulesAndOptions();
    void updateTheme();
    void updateThemeSwatch(const std::shared_ptr<VoruzaColor>& color);
    void updateMarkerPositionForColor(const std::shared_ptr<VoruzaColor>& color, unsigned long index);
    void updateMarkerView();
    void setupThemeFromColor();
    void resetThemeParams();
    void updateThemeForHarmony();
    void setThemeButtonState();
    void updateFrame();
    void updateColorWheelImageFrame();
    void updateFramesOnHarmonyRuleChange();
    bool canBecomeFirstResponder() const override { return true; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void viewDidLayoutSubviews() override;

protected:
    // Lets the base class reach the protected constructor, which is otherwise closed to code
    // outside this class and its subclasses.
    friend class ui::ViewController;
    VoruzaColorWheelViewController();

private:
    // A scoped enum makes callers of applySliderMove name the kind of report, since a bare bool or
    // integer will not convert to it.
    enum class SliderReport { Changed, Set };
    void applySliderMove(SliderReport report);
    void updateSliderGradient(VoruzaColor& color);
    void computeVisibleRadius();
    double stripHeight() const;
    // Takes the strip height as an argument and is const, so a height can be worked out for a
    // strip size that is not yet applied.
    double contentHeight(double strip) const;
    void setStripHeight(double height, bool animated);
    void showSavedMessage();
    void reportContentSize();

    std::weak_ptr<VoruzaColorDesignerDelegate> delegate_;
    std::uint64_t harmonyOptions_ = 3;
    std::uint64_t defaultHarmonyRule_ = 0;
    VoruzaColorThemeModelPtr mTheme_;
    // Sole ownership also makes the controller non-copyable.
    std::unique_ptr<VoruzaColorHarmonyEngineAdapter> mHarmony_;
    // The three colour pointers are separate fields but may share one object, in which case a
    // change made in place through one shows through the others.
    std::shared_ptr<VoruzaColor> initialColor_;
    std::shared_ptr<VoruzaColor> currentColor_;
    std::shared_ptr<VoruzaColor> initialVoruzaColor_;
    bool isSingleColorMarker_ = false;
    bool themeIsDirty_ = false;
    bool swatchIsDirty_ = false;
    bool saveThemeEnabled_ = false;
    bool saveThemeHidden_ = false;
    // Has no accessor, unlike the flags above it.
    bool configurationOptionsChanged_ = false;
    double visibleRadius_ = 0;
    double topPad_ = 16;
    bool inLayoutPass_ = false;
    // No real width is negative, so -1 cannot be mistaken for a width that was already laid out.
    double laidOutWidth_ = -1;
    std::shared_ptr<VoruzaColorHarmonyViewController> harmonyVC_;

    std::shared_ptr<ui::Button> saveThemeButton_;
    std::shared_ptr<ui::Label> themeSavedLabel_;
    std::shared_ptr<ui::View> colorWheelContainerView_;
    std::shared_ptr<ui::ImageView> colorWheelImageView_;
    std::shared_ptr<VoruzaColorMarkerView> markerView_;
    std::shared_ptr<ui::Button> harmonyRuleButton_;
    std::shared_ptr<VoruzaColorBrightnessSlider> brightnessSlider_;
    std::shared_ptr<VoruzaColorThemeView> themeView_;
    ui::LayoutConstraintPtr colorWheelHeightConstraint_;
    ui::LayoutConstraintPtr colorWheelWidthConstraint_;
    ui::LayoutConstraintPtr themeViewHeightConstraint_;
    // Exposed under a longer name, brightnessSliderVerticalOffsetConstraint().
    ui::LayoutConstraintPtr sliderOffset_;
    ui::LayoutConstraintPtr wheelTopOffset_;
    // Kept internal: the other constraints have accessors, this one has none.
    ui::LayoutConstraintPtr padConstraint_;
};
