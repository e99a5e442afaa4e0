/*
 * Declares the controller that stands between the pickers, the history view and the host: it is
 * the delegate of the first two and reports to a delegate of its own. The pickers exist from
 * viewDidLoad on, so the settings live in fields here that carry them until then. Picker choice
 * and picker controller are kept apart, as a number and a pointer, and
 * setupControllerBasedOnCurrentType brings the second into line with the first. The layout is
 * steered by the constants of a few kept height and width constraints.
 */
#pragma once

#include "color/ui/themes/VoruzaColorHistoryView.h"
#include "color/ui/VoruzaColorPickerColorDesigning.h"
#include "color/ui/sliders/VoruzaVerticalSliderCapableScrollView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/kernel/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Forward declarations are enough for the shared pointers below, and users of this header need not
// include the model and picker headers.
class VoruzaColor;
class VoruzaColorThemeModel;
class VoruzaColorSwatch;
class VoruzaColorWheelViewController;
class VoruzaColorRGBSliderViewController;
class VoruzaColorCMYKSliderViewController;

// The picker tab of the colour panel: a tool bar of the offered pickers (wheel, RGB, CMYK) over the picker on
// screen and the colour history, in one vertical scroll view. It passes the pickers' colours on to its host,
// saves a colour as a swatch in the current design library and keeps the history.
class VoruzaColorDesignerMainViewController : public ui::ViewController,
                                              public VoruzaColorDesignerDelegate,
                                              public VoruzaColorHistoryViewDelegate {
public:
    static constexpr const char* kStoryboardID = "VoruzaColorPickerMainViewControllerStoryboardID";
    static std::shared_ptr<VoruzaColorDesignerMainViewController> create();
    ~VoruzaColorDesignerMainViewController() override;
    const char* className() const override { return "VoruzaColorDesignerMainViewController"; }

    // The host's settings.
    std::uint64_t colorPickerTypes() const { return colorPickerTypes_; }
    // This setter and setInitialPickerType take effect at the next
    // configureLayoutBasedOnLaunchOptions, which viewDidAppear calls.
    void setColorPickerTypes(std::uint64_t types);
    std::uint64_t initialPickerType() const { return initialPickerType_; }
    void setInitialPickerType(std::uint64_t type);
    const std::shared_ptr<VoruzaColor>& initialColor() const { return initialColor_; }
    void setInitialColor(const std::shared_ptr<VoruzaColor>& color);
    const std::shared_ptr<VoruzaColor>& currentColor() const { return currentColor_; }
    void setCurrentColor(const std::shared_ptr<VoruzaColor>& color);
    std::uint64_t harmonyOptions() const;
    void setHarmonyOptions(std::uint64_t options);
    std::uint64_t defaultHarmonyRule() const;
    void setDefaultHarmonyRule(std::uint64_t rule);
    bool colorPickerLibrariesSupported() const { return librariesSupported_; }
    void setColorPickerLibrariesSupported(bool supported);
    bool colorPickerLibrariesVisible() const { return librariesVisible_; }
    void setColorPickerLibrariesVisible(bool visible);
    std::uint64_t colorPickerOptions() const { return colorPickerViewOptions_; }
    void setColorPickerOptions(std::uint64_t options);
    // Null when no delegate was set or the host is gone.
    std::shared_ptr<VoruzaColorDesignerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaColorDesignerDelegate> delegate) { delegate_ = std::move(delegate); }

    void appendToColorHistory(const std::vector<ui::Color>& colors);
    void setColorHistory(const std::vector<ui::Color>& colors);
    // Returns a copy, either of the list still waiting for the view or of what the history view
    // reports.
    std::vector<ui::Color> colorHistory() const;
    void setTheme(const std::shared_ptr<VoruzaColorThemeModel>& theme);
    void setSelectedColor(const std::shared_ptr<VoruzaColorSwatch>& swatch);
    void resetDesigners();
    void updateFrameOnOrientationChange();

    // Working state.
    const std::shared_ptr<VoruzaColorWheelViewController>& colorWheelVC() const { return colorWheelVC_; }
    const std::shared_ptr<VoruzaColorRGBSliderViewController>& rgbSliderVC() const { return rgbSliderVC_; }
    const std::shared_ptr<VoruzaColorCMYKSliderViewController>& cmykSliderVC() const { return cmykSliderVC_; }
    // Null until the first picker has been shown, even though the three pickers already exist
    // after viewDidLoad.
    std::shared_ptr<ui::ViewController> currentPickerVC() const;
    std::uint64_t currentPicker() const { return currentPicker_; }
    bool currentSwatchIsDirty() const { return currentSwatchIsDirty_; }

    // Outlets of the scene.
    const std::shared_ptr<VoruzaColorHistoryView>& historyView() const { return historyView_; }
    const std::shared_ptr<ui::View>& pickerContentView() const { return pickerContentView_; }
    const std::shared_ptr<ui::View>& toolbarView() const { return toolbarView_; }
    const std::shared_ptr<ui::Button>& wheelPickerButton() const { return wheelPickerButton_; }
    const std::shared_ptr<ui::Button>& rgbPickerButton() const { return rgbPickerButton_; }
    const std::shared_ptr<ui::Button>& cmykPickerButton() const { return cmykPickerButton_; }
    const std::shared_ptr<ui::Label>& themeSavedLabel() const { return themeSavedLabel_; }
    const std::shared_ptr<VoruzaVerticalSliderCapableScrollView>& contentScrollView() const
    {
        return contentScrollView_;
    }
    const ui::LayoutConstraintPtr& toolbarHeightConstraint() const { return toolbarHeightConstraint_; }
    const ui::LayoutConstraintPtr& pickerContainerHeight() const { return pickerContainerHeight_; }
    const ui::LayoutConstraintPtr& historyViewHeightConstraint() const { return historyViewHeightConstraint_; }
    const ui::LayoutConstraintPtr& contentContainerHeightConstraint() const { return contentContainerHeight_; }

    // Actions of the tool bar.
    void wheelPickerSelected();
    void rgbPickerSelected();
    void cmykPickerSelected();
    // Also moves currentPicker_ to an offered type if the initial one is not offered, so call it
    // before setupControllerBasedOnCurrentType.
    void setupToolbarWithPickerTypes();
    void setupControllerBasedOnCurrentType();
    void resizeTopToolbar();
    void configureLayoutBasedOnLaunchOptions();
    void updateHistoryViewFrame();
    void hideSwatchSavedLabel();

    // VoruzaColorDesignerDelegate
    void designerColorChanged(const std::shared_ptr<VoruzaColor>& color) override;
    void designerColorSet(const std::shared_ptr<VoruzaColor>& color) override;
    void designerClearColorHistory() override;
    // A picker's notice ends here. The host's own colorChosen() is called from
    // historyColorSelected, after a colour was taken from the history.
    void colorChosen() override {}
    void designerContentResized(cg::Size size) override;
    bool implementsDesignerSaveSwatch() const override { return true; }
    void designerSaveSwatch(const std::shared_ptr<VoruzaColor>& color) override;
    // VoruzaColorHistoryViewDelegate
    void historyColorSelected(const ui::Color& color) override;
    void clearColorHistory() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

protected:
    // create() builds the object through make, inherited from the base class, which needs access
    // to the protected constructor. Objects must come from there, since shared_from_this() works
    // only on one owned by a shared pointer.
    friend class ui::ViewController;
    VoruzaColorDesignerMainViewController();

private:
    VoruzaColorPickerColorDesigning* designing(const std::shared_ptr<ui::ViewController>& picker) const;
    void pickerSelected(std::uint64_t picker);
    // Changes the number alone; the picker on screen stays until setupControllerBasedOnCurrentType
    // runs.
    void setCurrentPicker(std::uint64_t picker) { currentPicker_ = picker; }
    void styleButton(ui::Button& button, const char* titleKey, const char* identifier);
    void applyContentHeight(double height);

    // A bit mask: 1 wheel, 2 RGB, 4 CMYK. The default 7 offers all three.
    std::uint64_t colorPickerTypes_ = 7;
    // A number, not a bit: 0 wheel, 1 RGB, 2 CMYK. It corresponds to the mask bit 1 << number.
    std::uint64_t initialPickerType_ = 0;
    std::shared_ptr<VoruzaColor> initialColor_;
    std::shared_ptr<VoruzaColor> currentColor_;
    std::uint64_t harmonyOptions_ = 3;
    std::uint64_t defaultHarmonyRule_ = 0;
    bool librariesSupported_ = false;
    bool librariesVisible_ = false;
    std::uint64_t colorPickerViewOptions_ = 0;
    // Weak, so that a host which owns this controller does not form a cycle with it.
    std::weak_ptr<VoruzaColorDesignerDelegate> delegate_;

    std::shared_ptr<VoruzaColorWheelViewController> colorWheelVC_;
    std::shared_ptr<VoruzaColorRGBSliderViewController> rgbSliderVC_;
    std::shared_ptr<VoruzaColorCMYKSliderViewController> cmykSliderVC_;
    // The picker on screen, and during a fade the incoming one. It shares ownership with one of
    // the three pointers above.
    std::shared_ptr<ui::ViewController> currentPickerVC_;
    std::uint64_t currentPicker_ = 0;
    // The history waiting for the view. Having a value means it has not been handed over yet, even
    // if the list is empty; viewDidLoad clears it.
    std::optional<std::vector<ui::Color>> history_;
    // Tells viewDidLoad whether to add history_ to the history view or to replace its content; it
    // has no meaning once history_ is cleared.
    bool appendToHistory_ = false;
    // Set by the setters of the types and by viewDidLoad, and cleared when
    // configureLayoutBasedOnLaunchOptions has rebuilt the bar and picker.
    bool configurationOptionsChanged_ = false;
    // True while the current colour has not been saved as a swatch: set when a picker sets a
    // colour, cleared by a successful save.
    bool currentSwatchIsDirty_ = false;
    double rgbOriginalCenterValue_ = 0;

    std::shared_ptr<VoruzaColorHistoryView> historyView_;
    std::shared_ptr<ui::View> pickerContentView_;
    std::shared_ptr<ui::View> toolbarView_;
    std::shared_ptr<ui::Button> wheelPickerButton_;
    std::shared_ptr<ui::Button> rgbPickerButton_;
    std::shared_ptr<ui::Button> cmykPickerButton_;
    std::shared_ptr<ui::Label> themeSavedLabel_;
    std::shared_ptr<VoruzaVerticalSliderCapableScrollView> contentScrollView_;
    std::shared_ptr<ui::View> contentContainer_;
    ui::LayoutConstraintPtr toolbarHeightConstraint_;
    ui::LayoutConstraintPtr toolbarViewWidthConstraint_;
    ui::LayoutConstraintPtr pickerContainerHeight_;
    ui::LayoutConstraintPtr historyViewHeightConstraint_;
    // Equals the picker height plus the history height after applyContentHeight, and also serves
    // as the scroll view's content height.
    ui::LayoutConstraintPtr contentContainerHeight_;
    ui::LayoutConstraintPtr rgbCenterConstraint_;
    // The tool bar's button constraints of the last build, dropped with the buttons at the next.
    std::vector<ui::LayoutConstraintPtr> buttonConstraints_;
};
