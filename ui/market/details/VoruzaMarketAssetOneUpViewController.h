/*
 * Ties together three things for one asset: the large preview, the choice of a design library, and
 * the save into it. The choice comes back from one of two dialogs through a delegate call that
 * carries the library. The spin and the save end independently, so their results are kept in
 * separate fields and the spin is over only when both are in. The asset, the cloud and the filters
 * come in through setters that store the value and do nothing more, so calling one does not by
 * itself refresh the screen.
 */
#pragma once

#include "platform/ca/Animation.h"
#include "platform/foundation/objects/Connection.h"
#include "platform/ui/containers/PopoverView.h"
#include "platform/ui/kernel/InterfaceOrientation.h"
#include "platform/ui/kernel/ViewController.h"
#include "ui/assets/oneup/VoruzaCommonAssetViewController.h"
#include "ui/market/browser/VoruzaMarketDesignLibraryDialogs.h"

#include <memory>
#include <string>
#include <vector>

// Forward declarations are enough because these types appear here only behind shared_ptr; code
// that calls into them needs their own headers.
class VoruzaCloud;
class VoruzaLibraryComposite;
class VoruzaMarketAsset;
class VoruzaMarketAssetSave;
namespace ns {
struct Notification;
} // namespace ns
namespace ui {
class ActivityIndicatorView;
class Button;
class Label;
class TapGestureRecognizer;
} // namespace ui

// One market asset large: its title and creator over the preview, the download-or-open button under it. The
// button saves the asset into a design library the user picks (the chooser, or the first-use dialog while the
// user has none), by the market's shared save road; it spins at least its two seconds and opens only when the
// save succeeded; a failure shows one alert and the download look again. A tap on the preview hides or shows the
// chrome. Main thread.
class VoruzaMarketAssetOneUpViewController : public ui::ViewController,
                                             public ca::AnimationDelegate,
                                             public VoruzaMarketDesignLibraryFirstUseDelegate,
                                             public VoruzaMarketDesignLibraryPickerDelegate,
                                             public ui::PopoverViewDelegate,
                                             public VoruzaCommonAssetViewPageNumberDelegate {
public:
    static constexpr const char* kSceneIdentifier = "VoruzaMarketAssetOneUpViewController";
    // Segue names are matched as strings at run time, so a change here must also be made wherever
    // the segue is defined; the compiler will not catch a mismatch.
    static constexpr const char* kLibraryPopoverSegue = "DesignLibraryPopoverSegueID";
    static constexpr const char* kFirstUseSegue = "showDesignLibraryFirstTimeDialog";
    static constexpr const char* kProfileSegue = "VoruzaMarketAssetProfileSegueID";
    static constexpr const char* kSpinKey = "rotationAnimation";
    static constexpr double kTopBarHeight = 70;
    static constexpr double kPadBottomBarHeight = 70;
    // With both bars showing, a phone gives 70 + 135 = 205 of its height to them and a pad 70 + 70
    // = 140.
    static constexpr double kPhoneBottomBarHeight = 135;
    static constexpr double kPortraitMargin = 20;
    static constexpr double kPhoneMargin = 70;

    // The constructor is protected, so callers get an instance from here, already owned by a
    // shared_ptr.
    static std::shared_ptr<VoruzaMarketAssetOneUpViewController> create();
    static void registerScenes();
    const char* className() const override { return "VoruzaMarketAssetOneUpViewController"; }

    // Returns a reference to the field, not a copy. A caller that must keep this asset across a
    // later setAsset has to copy the shared_ptr, or its reference will show the new one.
    const std::shared_ptr<VoruzaMarketAsset>& asset() const { return asset_; }
    void setAsset(std::shared_ptr<VoruzaMarketAsset> asset) { asset_ = std::move(asset); }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    void setCloud(std::shared_ptr<VoruzaCloud> cloud) { cloud_ = std::move(cloud); }
    bool filterInclusive() const { return filterInclusive_; }
    void setFilterInclusive(bool inclusive) { filterInclusive_ = inclusive; }
    const std::vector<std::string>& categoryFilter() const { return categoryFilter_; }
    void setCategoryFilter(std::vector<std::string> filter) { categoryFilter_ = std::move(filter); }

    bool isDownloaded() const { return downloaded_; }
    void setDownloaded(bool downloaded);
    bool isShowingAlert() const { return showingAlert_; }
    bool isSpinning() const { return spinning_; }
    // The last save, kept until the next one.
    const std::shared_ptr<VoruzaMarketAssetSave>& save() const { return save_; }
    bool shouldHideStatusBar() const { return shouldHideStatusBar_; }
    // Reads the same flag as shouldHideStatusBar, so the two cannot disagree.
    bool prefersStatusBarHidden() const override { return shouldHideStatusBar_; }

    const std::shared_ptr<VoruzaCommonAssetViewController>& assetViewController() const { return assetView_; }
    const std::shared_ptr<VoruzaMarketDesignLibraryPopoverViewController>& designLibController() const
    {
        return designLibController_;
    }
    const std::shared_ptr<ui::PopoverView>& designLibPopoverView() const { return designLibPopoverView_; }
    const std::shared_ptr<ui::PopoverView>& designLibFirstUsePopoverView() const { return firstUsePopoverView_; }
    const std::shared_ptr<VoruzaMarketDesignLibraryFirstUseViewController>& firstUseViewController() const
    {
        return firstUse_;
    }
    // Typed as the plain base controller and stored apart from designLibController, so setting or
    // clearing one leaves the other as it was.
    const std::shared_ptr<ui::ViewController>& designLibraryPopoverController() const { return heldPopover_; }
    const std::shared_ptr<ui::View>& translucentBackgroundView() const { return translucentBackgroundView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    bool shouldPerformSegueWithIdentifier(const std::string& identifier, ns::Object* sender) override;
    void prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender) override;

    void downloadButtonPressed();
    void toggleChrome();
    void adjustMarginsForInterfaceOrientation(ui::InterfaceOrientation orientation);
    void showDesignLibraryPopover(const ns::Notification& notification);
    void showDesignLibraryFirstUseDialog(const ns::Notification& notification);
    void handleDownloadError(const ns::ErrorPtr& error);
    void showTranslucentBackgroundView(bool show, bool animated);
    void layoutTranslucentBackgroundView();
    // The held tablet popover went away by itself.
    void popoverDidDismiss();

    // The picker's answer arrives here, the first-use dialog's in firstUseDialogAccepted. No field
    // of this class keeps the chosen library by itself, so later steps must be given it from this
    // argument.
    void compositeSelected(const std::shared_ptr<VoruzaLibraryComposite>& library) override;
    void firstUseDialogAccepted(const std::shared_ptr<VoruzaLibraryComposite>& library) override;
    void firstUseDialogCancelled() override;
    // Being an override, it can be called through the delegate interface, so a dialog can switch
    // the spinner without knowing this class.
    void showSpinner(bool show) override;
    // Two popover views are held, one for the chooser and one for the first-use dialog; the
    // argument tells which one is closing.
    void popoverViewWillDismiss(ui::PopoverView& popover) override;
    void popoverViewDidDismiss(ui::PopoverView& popover) override;
    // As in Core Animation, finished is false when the animation was removed before its end, so a
    // stop alone does not prove that the full time ran.
    void animationDidStop(ca::Animation& animation, bool finished) override;

    // Outlets.
    std::shared_ptr<ui::View> topView;
    std::shared_ptr<ui::View> bottomView;
    std::shared_ptr<ui::View> assetContainerView;
    std::shared_ptr<ui::Label> assetTitleLabel;
    std::shared_ptr<ui::Button> avatarImageButton;
    std::shared_ptr<ui::Button> creatorNameButton;
    std::shared_ptr<ui::Button> downloadButton;
    std::shared_ptr<ui::TapGestureRecognizer> tapGestureRecognizer;
    std::shared_ptr<ui::ActivityIndicatorView> assetSpinner;
    ui::LayoutConstraintPtr topViewHeightConstraint;
    ui::LayoutConstraintPtr bottomViewHeightConstraint;
    ui::LayoutConstraintPtr topViewLeadingConstraint;
    ui::LayoutConstraintPtr topViewTrailingConstraint;
    ui::LayoutConstraintPtr topViewTopConstraint;

protected:
    // The base class's make template constructs the object and needs friendship to reach the
    // protected constructor.
    friend class ui::ViewController;
    VoruzaMarketAssetOneUpViewController() = default;

private:
    std::shared_ptr<VoruzaMarketAssetOneUpViewController> self();
    std::shared_ptr<ui::View> hostView();
    void buildViews();
    void downloadAsset();
    void settle();
    void closeChooser();
    void replaceSpinner();
    // The top bar starts under the navigation bar while that shows.
    void placeUnderNavigationBar();

    std::shared_ptr<VoruzaMarketAsset> asset_;
    std::shared_ptr<VoruzaCloud> cloud_;
    bool filterInclusive_ = true;
    std::vector<std::string> categoryFilter_;
    bool downloaded_ = false;
    bool showingAlert_ = false;
    bool shouldHideStatusBar_ = false;
    bool statusBarInitiallyHidden_ = false;
    // The spin: it runs at least its two seconds and ends once the save's outcome is in as well.
    bool spinning_ = false;
    // Half of the end condition. A save done after 0.5 s still waits for this until 2 s; one that
    // takes 5 s finds it already true, and the spin ends at 5 s.
    bool spinRan_ = false;
    // Three states: empty while no outcome is in, true for success, false for failure. A bare if
    // (saveResult_) asks whether there is an outcome, not whether it was good; that needs
    // *saveResult_. A value left from an earlier save would count as the next one's outcome, so a
    // new save must start with this empty.
    std::optional<bool> saveResult_;
    std::shared_ptr<VoruzaMarketAssetSave> save_;
    std::shared_ptr<VoruzaCommonAssetViewController> assetView_;
    std::shared_ptr<VoruzaMarketDesignLibraryPopoverViewController> designLibController_;
    std::shared_ptr<ui::PopoverView> designLibPopoverView_;
    std::shared_ptr<ui::ViewController> heldPopover_;
    std::shared_ptr<VoruzaMarketDesignLibraryFirstUseViewController> firstUse_;
    std::shared_ptr<ui::PopoverView> firstUsePopoverView_;
    std::shared_ptr<ui::View> translucentBackgroundView_;
    std::vector<ui::LayoutConstraintPtr> spinnerPlacement_;
    // As the last member it is destroyed first, before the views and controllers above it; a field
    // added below would change that order.
    std::vector<ns::Connection> notices_;
};
