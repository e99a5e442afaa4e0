/*
 * Joins a host to the designer, the explore list and the my-themes list: options go in through
 * setters, colours come back through a delegate. One class implements the delegate interfaces of
 * all three children, so their reports meet in a single object that holds the working colour. The
 * children are held by shared pointer and the host's delegate weakly, so the panel keeps its
 * children alive but not its host. The layout's outlets and the child controllers start out null.
 */
#pragma once

#include "color/model/VoruzaColorThemeModel.h"
#include "color/ui/themes/VoruzaColorExploreViewController.h"
#include "color/ui/VoruzaColorMyThemesViewController.h"
#include "color/ui/VoruzaColorPickerColorDesigning.h"
#include "color/ui/VoruzaColorUXConfiguration.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/kernel/ViewController.h"

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Only pointers and references to these types appear here, so declaring them is enough. The panel
// class is named as well because the delegate protocol mentions it before its definition.
class VoruzaCloud;
class VoruzaColor;
class VoruzaColorViewController;
class VoruzaColorDesignerMainViewController;

// The colour panel's host protocol; every member optional. The colour is the committed one, nil when
// nothing was committed.
class VoruzaColorPickerControllerDelegate {
public:
    virtual ~VoruzaColorPickerControllerDelegate() = default;
    // The empty default bodies spare the panel from asking whether a host implements a member; it
    // only has to check that the delegate still exists.
    virtual void colorPickerControllerColorChanged(const std::optional<ui::Color>& /*color*/) {}
    virtual void colorPickerControllerColorSet(const std::optional<ui::Color>& /*color*/) {}
    virtual void dismissColorPickerController(VoruzaColorViewController& /*controller*/) {}
    virtual void colorPickerColorHistoryCleared() {}
};

// The colour panel a host creates, sets up and presents: behind a header of up to three tabs it shows the
// designer (in a navigation controller), the explore list and the my-themes list, and reports the chosen
// colour to its delegate. On a tablet (the desktop too) every change reaches the host at once and the view
// loads as the panel is made; on a phone only OK commits.
class VoruzaColorViewController : public ui::ViewController,
                                  public VoruzaColorDesignerDelegate,
                                  public VoruzaColorExploreDelegate,
                                  public VoruzaColorMyThemesDelegate {
public:
    static constexpr const char* kLayoutName = "VoruzaColorViewController";
    // init
    static std::shared_ptr<VoruzaColorViewController> create();
    // A copy of a given palette becomes the palette of every colour screen first.
    static std::shared_ptr<VoruzaColorViewController>
    initWithUXConfiguration(const std::shared_ptr<VoruzaColorUXConfiguration>& configuration);
    ~VoruzaColorViewController() override;
    const char* className() const override { return "VoruzaColorViewController"; }
    // The layout resource "VoruzaColorViewController" of the colour bundle, registered once.
    static void registerLayout();

    // Host options.
    std::shared_ptr<VoruzaColorPickerControllerDelegate> delegate() const { return delegate_.lock(); }
    // Held weakly, so the host must keep the delegate alive itself. Once it is gone delegate()
    // returns null, which a caller has to test before use.
    void setDelegate(std::weak_ptr<VoruzaColorPickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    // VoruzaColorTheme or VoruzaColorAppTheme objects (as shared pointers); anything else is skipped.
    const std::vector<std::any>& appThemes() const { return appThemes_; }
    // Replaces the whole list and merges nothing. std::any matches exact types only, so a shared
    // pointer to a derived class does not count as one to its base.
    void setAppThemes(std::vector<std::any> themes) { appThemes_ = std::move(themes); }
    std::uint64_t colorPickerViewOptions() const { return colorPickerViewOptions_; }
    void setColorPickerViewOptions(std::uint64_t options);
    std::uint64_t initialColorPickerView() const { return initialColorPickerView_; }
    void setInitialColorPickerView(std::uint64_t view);
    std::uint64_t colorPickerTypes() const;
    void setColorPickerTypes(std::uint64_t types);
    std::uint64_t initialPickerType() const;
    void setInitialPickerType(std::uint64_t type);
    std::uint64_t harmonyRuleOptions() const;
    void setHarmonyRuleOptions(std::uint64_t options);
    std::uint64_t initialHarmonyRule() const;
    void setInitialHarmonyRule(std::uint64_t rule);
    ui::Color initialColor() const;
    void setInitialColor(const ui::Color& color);
    const std::shared_ptr<VoruzaColor>& initialVoruzaColor() const { return initialVoruzaColor_; }
    void setInitialVoruzaColor(const std::shared_ptr<VoruzaColor>& color);
    const std::shared_ptr<VoruzaColor>& currentVoruzaColor() const { return currentVoruzaColor_; }
    // An empty optional means no colour, which a caller can thus tell apart from black.
    std::optional<ui::Color> currentColor() const;
    const std::optional<std::string>& defaultLibraryId() const { return defaultLibraryId_; }
    void setDefaultLibraryId(std::optional<std::string> libraryId) { defaultLibraryId_ = std::move(libraryId); }
    bool dismissWhenColorChosen() const { return internalDismissWhenColorChosen_; }
    // Kept in internalDismissWhenColorChosen_; false until the host asks for it.
    void setDismissWhenColorChosen(bool dismiss) { internalDismissWhenColorChosen_ = dismiss; }
    bool showHeaderOnIpad() const { return showHeaderOnIpad_; }
    // Sets the flag that showHeaderOnIpad() reads, although the two names differ. The header is on
    // by default.
    void setShowTitleHeaderInPopover(bool show) { showHeaderOnIpad_ = show; }
    std::shared_ptr<VoruzaCloud> cloud() const;
    void setCloud(std::shared_ptr<VoruzaCloud> cloud);
    void setColorHistory(const std::vector<ui::Color>& colors);
    void appendToColorHistory(const std::vector<ui::Color>& colors);
    std::optional<std::vector<ui::Color>> colorHistory() const;
    // Tests bits, not equality: with options 5 (binary 101), option 4 gives true and option 2
    // gives false. A mask of several bits is available as soon as one of them is set, and option 0
    // never is.
    bool isColorPickerOptionAvailable(std::uint64_t option) const { return (colorPickerViewOptions_ & option) != 0; }

    // Working state.
    const std::shared_ptr<VoruzaColor>& selectedVoruzaColor() const { return selectedVoruzaColor_; }
    // The getters below return references to the pointers themselves, so a caller shares the
    // panel's objects and may find null.
    const std::shared_ptr<VoruzaColorDesignerMainViewController>& colorPickerVC() const { return colorPickerVC_; }
    const std::shared_ptr<ui::NavigationController>& pickerNavVC() const { return pickerNavVC_; }
    const std::shared_ptr<VoruzaColorExploreViewController>& exploreVC() const { return exploreVC_; }
    const std::shared_ptr<VoruzaColorMyThemesViewController>& myThemesVC() const { return myThemesVC_; }
    const std::shared_ptr<ui::ViewController>& currentVC() const { return currentVC_; }
    const std::vector<std::shared_ptr<ui::Button>>& headerButtons() const { return headerButtons_; }
    bool disableHeader() const { return disableHeader_; }

    // Outlets of the layout.
    std::shared_ptr<ui::View> placeholderView, headerView, topHeaderView, currentColorView, exitButton;
    std::shared_ptr<ui::Button> colorWheelButton, exploreButton, myThemesButton, okButton;
    std::shared_ptr<ui::Label> colorLabel;
    ui::LayoutConstraintPtr topToolbarTopConstraint, subHeaderHeightConstraint, topHeaderViewHeightConstraint,
        colorLabelCenterXConstraint;
    const std::shared_ptr<ui::View>& headerViewDividerMid() const { return headerViewDividerMid_; }
    const std::shared_ptr<ui::View>& headerViewDividerBottom() const { return headerViewDividerBottom_; }

    // Actions of the layout.
    void viewControlAction(ui::Button& sender);
    void pickerColorChanged();
    void exitView();

    void configureLayoutBasedOnLaunchOptions();
    void initializeButtonsBasedOnViewOptions();
    void updateButtonsFrame();
    // The result is marked nodiscard: a caller that ignores it gets a compiler warning.
    [[nodiscard]] bool enableDesignLibrariesBasedOnCloud();
    void handleLibraryNameChange();
    void setVoruzaColorClientInfo();
    void addChild(const std::shared_ptr<ui::ViewController>& child,
                  const std::shared_ptr<ui::ViewController>& withChildToRemove);
    // Only raises a flag and touches no view, so it can be called before the view is loaded.
    void deviceOrientationDidChange() { isDeviceOrientationChanged_ = true; }

    // VoruzaColorDesignerDelegate, with the lists' shared members.
    void designerColorChanged(const std::shared_ptr<VoruzaColor>& color) override;
    void designerColorSet(const std::shared_ptr<VoruzaColor>& color) override;
    void designerClearColorHistory() override;
    void colorChosen() override;
    // Lists.
    void editTheme(const VoruzaColorThemeModelPtr& theme);
    // Both lists lead to the same editTheme, so a theme is opened for editing alike from either of
    // them.
    void editExploreTheme(const VoruzaColorThemeModelPtr& theme) override { editTheme(theme); }
    void editMyTheme(const VoruzaColorThemeModelPtr& theme) override { editTheme(theme); }
    void setColorTheme(const VoruzaColorThemeModelPtr& theme) override;
    void setColorSwatch(const std::shared_ptr<VoruzaColorSwatch>& swatch) override;
    void libraryChanged(const std::string& name) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    unsigned long supportedInterfaceOrientations() const override;

protected:
    // The constructor is protected, so a host cannot build a panel directly and has to use the
    // static factories; the base class needs friendship to construct one for them.
    friend class ui::ViewController;
    VoruzaColorViewController() = default;
    void commonInit();

private:
    void rebuildAppThemes();
    void tellColorChanged();
    void tellColorSet();
    void tellDismiss();
    void paintCurrentColor(const std::shared_ptr<VoruzaColor>& color);
    // After the current call returns, on the main queue.
    void paintCurrentColorSoon(const std::shared_ptr<VoruzaColor>& color);

    std::weak_ptr<VoruzaColorPickerControllerDelegate> delegate_;
    std::vector<std::any> appThemes_;
    // With no bit set, isColorPickerOptionAvailable answers false for every option until the host
    // sets some.
    std::uint64_t colorPickerViewOptions_ = 0;
    std::uint64_t initialColorPickerView_ = 0;
    // This colour and the two after it are separate pointers, each null until set, so one can be
    // replaced without touching the others.
    std::shared_ptr<VoruzaColor> initialVoruzaColor_;
    std::shared_ptr<VoruzaColor> currentVoruzaColor_;
    std::shared_ptr<VoruzaColor> selectedVoruzaColor_;
    std::optional<std::string> defaultLibraryId_;
    bool internalDismissWhenColorChosen_ = false;
    bool showHeaderOnIpad_ = true;
    std::shared_ptr<VoruzaColorDesignerMainViewController> colorPickerVC_;
    std::shared_ptr<ui::NavigationController> pickerNavVC_;
    std::shared_ptr<VoruzaColorExploreViewController> exploreVC_;
    std::shared_ptr<VoruzaColorMyThemesViewController> myThemesVC_;
    std::shared_ptr<ui::ViewController> currentVC_;
    std::shared_ptr<ui::ViewController> currentSelectedVC_;
    std::vector<std::shared_ptr<ui::Button>> headerButtons_;
    std::shared_ptr<ui::View> headerViewDividerMid_;
    std::shared_ptr<ui::View> headerViewDividerBottom_;
    bool disableHeader_ = false;
    bool configurationOptionsChanged_ = false;
    // Raised by deviceOrientationDidChange, which never lowers it.
    bool isDeviceOrientationChanged_ = false;
};
