/*
 * Ties the drawing screen's controls together in one view that is also the delegate for the
 * marking tools, colour and brush menus, pen menu, eyedropper, comments and alerts. Control comes
 * in as button actions, delegate overrides and reactions to the mode and page, and these meet in
 * shared fields: the parts themselves, the header flag, the previous mode and the unread counts.
 * Instances come from the static factory, since the constructor is protected. Parts are held by
 * shared pointer and exposed through read accessors, so hosts and tests can reach them but cannot
 * swap them.
 */
#pragma once

#include "app/model/AppMode.h"
#include "platform/foundation/objects/Connection.h"
#include "publish/VoruzaPublish.h"
#include "publish/comments/VoruzaPublishCommentPanelButton.h"

#include "app/tools/PellocMarkingToolMenu.h"
#include "color/ui/VoruzaColorViewController.h"
#include "device/kit/core/VoruzaDevicePenContentViewControllerDelegate.h"
#include "device/ruler/VoruzaDeviceTouchStraven.h"
#include "imagepanel/MYREyedropperMenuView.h"
#include "imagepanel/MYREyedropperView.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/kernel/View.h"
#include "ui/assets/VoruzaCommonPopoverController.h"

#include <vector>
#include <cstdint>
#include <memory>

// These types appear here only behind shared_ptr, which does not need the full definition to be
// held or destroyed. Code that calls something on a part returned by an accessor must include that
// part's own header. The base classes differ: they have to be complete, so their headers are
// included above.
class BrushMenuController;
class ColorPanelViewController;
class MYRLibraryPanelViewController;
class GestureEnableButton;
class MarkingToolsNodeViewController;
class HistorySliderView;
class ImageControllerView;
class MYRActivityIndicatorView;
class PellocMarkingToolEditView;
class ShareMenuDelegate;
class VoruzaDevicePenSettingButton;

namespace ui {
class Button;
}

// The drawing screen's tool bar, over the whole screen above the page: the header bar with its buttons and
// the marking-tool menu, the options panel that drops from under it, the history indicator, the image-mode
// bar, the palm-rejection button and the eyedropper's bar and loupe. Touches that meet none of its controls
// reach the page below. It follows the application mode and the open page by key path. Main thread.
class PellocToolsView : public ui::View,
                        public PellocMarkingToolViewDelegate,
                        public BrushMenuDelegate,
                        public ColorPanelDelegate,
                        public VoruzaColorPickerControllerDelegate,
                        public VoruzaCommonPopoverControllerDelegate,
                        public VoruzaDevicePenMenuViewControllerDelegate,
                        public VoruzaDeviceTouchStravenDelegate,
                        public MYREyedropperDelegate,
                        public MYREyedropperMenuDelegate,
                        public VoruzaPublishUnreadCommentsDelegate,
                        public VoruzaPublishWIPViewDelegate,
                        public ui::AlertViewDelegate {
public:
    // The button sizes differ, so buttons placed in a row by equal origins would not line up.
    // Their half sizes are 22, 25 and 23 for 44, 50 and 46, so place them by centre.
    static constexpr double kToolButtonSize = 44;
    static constexpr double kVoruzaDeviceButtonSize = 50;
    static constexpr double kTouchStravenButtonSize = 46;
    static constexpr double kHeaderDuration = 0.3;
    // Shorter than the header's duration: if both animations start together, the panel settles at
    // 0.25 while the bar is still moving until 0.3.
    static constexpr double kPanelDuration = 0.25;
    static constexpr std::int64_t kEraseHistoryRedoSteps = 40;
    // The colour popover hangs this far below its button.
    static constexpr double kColorPopoverDrop = 6;

    // The way in for outside code: with a protected constructor, a direct make_shared of this
    // class does not compile. The result is shared, so the view lives until its last owner lets
    // go.
    static std::shared_ptr<PellocToolsView> initWithFrame(const ui::Rect& frame,
                                                          std::shared_ptr<ShareMenuDelegate> shareMenuDelegate);
    ~PellocToolsView() override;
    const char* className() const override { return "PellocToolsView"; }
    const std::shared_ptr<ShareMenuDelegate>& shareMenuDelegate() const { return shareMenuDelegate_; }

    void enterPellocMode();
    void exitPellocMode();
    void toggleFullScreenAnimated(bool animated);
    void showEditMarkingToolView(bool show, bool animated);
    void showEyedropperMenuView(bool show);
    // The two flags are independent: one picks the transition, the other decides whether the pen
    // tip menu is closed along with the rest.
    void dismissAllPopoversAnimated(bool animated, bool includingPenTip);
    // Reports the stored flag, not where the bar is on screen, so the two can disagree while the
    // bar is sliding.
    bool isHeaderBarOpen() const { return isHeaderBarOpen_; }
    // Like the other part accessors, this returns a reference to the member itself. It is null
    // until the part is created and follows any later replacement, so copy the shared_ptr to keep
    // hold of one particular object.
    const std::shared_ptr<HistorySliderView>& historySliderView() const { return historySliderView_; }
    const std::shared_ptr<MYREyedropperView>& eyedropperView() const { return eyedropperView_; }
    // It lies over the whole drawing screen: a touch that meets none of its controls reaches the page below.
    std::shared_ptr<ui::View> hitTest(ui::Point point, ui::Event* event) override;

    // Button actions.
    void closePellocModeButtonTapped();
    void shareButtonTapped();
    void commentButtonTapped();
    // The open page's work in progress: the comment badge tracks it while there is one.
    void updateComments();
    void updateCommentButton();
    const std::shared_ptr<VoruzaPublishCommentPanelButton>& commentButton() const { return commentButton_; }
    const std::shared_ptr<ui::AlertView>& noNetworkAlert() const { return noNetworkAlert_; }

    // The badge and the work-in-progress viewer.
    void publishedAssetDeleted(const ns::Value& contentId) override;
    ns::Value unreadCommentCount() const override { return unreadCommentCount_; }
    // Stores the value and nothing more. The badge is not redrawn from here, so a caller that
    // needs it to change at once also has to go through updateCommentButton().
    void setUnreadCommentCount(const ns::Value& count) override { unreadCommentCount_ = count; }
    // Kept apart from the overall count: setting one leaves the other as it was, so whoever
    // changes both must make two calls.
    ns::Value unreadCommentCountForCurrentRevision() const override { return unreadCommentCountForCurrentRevision_; }
    void setUnreadCommentCountForCurrentRevision(const ns::Value& count) override
    {
        unreadCommentCountForCurrentRevision_ = count;
    }
    std::int64_t commentsMarkedAsRead() const override { return commentsMarkedAsRead_; }
    // Replaces the total instead of adding to it: after 2, passing 3 leaves 3, not 5. To
    // accumulate, read the current value first and pass the sum.
    void setCommentsMarkedAsRead(std::int64_t marked) override { commentsMarkedAsRead_ = marked; }
    void componentDidClose() override;
    void wipCommentPostSucceeded(const ns::Value& wipId) override;
    void wipLoadDidFail(const ns::ErrorPtr& error) override;
    // Goes together with openAppURL below. C++ cannot ask at run time whether an optional delegate
    // method is overridden, so this answer stands in for that question and has to stay true while
    // the override exists.
    bool implementsOpenAppURL() const override { return true; }
    // Either address may be empty, independently of the other, so test each one before reading it.
    void openAppURL(const std::optional<ns::URL>& appURL, const std::optional<ns::URL>& webURL) override;
    void imageButtonTapped();
    void toggleToolMenuButtonTapped() { toggleFullScreenAnimated(true); }
    void openPenMenu();
    // Passes false for includingPenTip so that the menu whose toggling led here is left out of the
    // dismissal; true would include it.
    void penTipMenuToggled() { dismissAllPopoversAnimated(true, false); }
    void penMenuWillDisappear();
    bool shouldPresentNibbetMenu() override;
    std::shared_ptr<ui::ViewController> willPresentInViewController() override;

    // The marking tools, the colour panel and the brush menu.
    void markingToolReselected(std::int32_t markingType) override;
    void startEditingMarkingTool(std::int32_t markingType, bool animate) override;
    void endEditingMarkingToolAnimate(bool animate) override;
    // The brush menu.
    void openBrushMenuFromView(const std::shared_ptr<ui::View>& view) override;
    void closeBrushMenu() override;
    bool shouldShowBrushesCoachingView() const;
    void showBrushPopoverFromView(const std::shared_ptr<ui::View>& view);
    void updateCurrentLibrary();
    const std::shared_ptr<BrushMenuController>& brushMenuController() const { return brushMenuController_; }
    const std::shared_ptr<MYRLibraryPanelViewController>& brushPanel() const { return brushPanel_; }
    const std::shared_ptr<VoruzaCommonPopoverController>& brushPopover() const { return brushPopover_; }
    // The view holds two popovers of this type, one for brushes and one for colour. The argument
    // tells which was dismissed: compare its address with the two members before clearing any
    // state.
    void popoverControllerDidDismissPopover(VoruzaCommonPopoverController& popover) override;

    // The colour panel.
    void openColorPanelFromView(const std::shared_ptr<ui::View>& view) override;
    // The colour can be empty here, unlike in eyedropperDidSampleColor, which is always handed
    // one. Check it before use.
    void colorPickerControllerColorChanged(const std::optional<ui::Color>& color) override;
    void dismissColorPickerController(VoruzaColorViewController& controller) override;
    void colorPickerColorHistoryCleared() override;
    void colorPanelDismissed();
    void maybeShowEyedropperTooltip();
    const std::shared_ptr<ColorPanelViewController>& colorPanel() const { return colorPanel_; }
    const std::shared_ptr<VoruzaCommonPopoverController>& colorPopover() const { return colorPopover_; }
    const std::shared_ptr<MarkingToolsNodeViewController>& penMenuToolNode() const { return penMenuToolNode_; }
    void touchStravenDidTurnOn(VoruzaDeviceTouchStraven&) override;

    // The eyedropper.
    void eyedropperDidSampleColor(const ui::Color& color) override;
    void finishEyedropper() override;
    void cancelEyedropper() override;
    cg::Image createSourceImage() const;

    // The view keeps two alerts, for the missing network and for erasing history, and the same
    // index can mean different things in each. Identify the alert first, then read the index.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, long index) override;
    const std::shared_ptr<ui::AlertView>& eraseHistoryAlert() const { return eraseHistoryAlert_; }

    // The parts, for the screen's tests and its hosts.
    const std::shared_ptr<ui::View>& headerBar() const { return headerBar_; }
    const std::shared_ptr<ui::Button>& closePellocButton() const { return closePellocButton_; }
    const std::shared_ptr<ui::Button>& shareButton() const { return shareButton_; }
    const std::shared_ptr<ui::Button>& imageButton() const { return imageButton_; }
    const std::shared_ptr<MYRActivityIndicatorView>& activityIndicatorView() const { return activityIndicatorView_; }
    const std::shared_ptr<VoruzaDevicePenSettingButton>& voruzaDeviceSettingsButton() const
    {
        return voruzaDeviceSettingsButton_;
    }
    const std::shared_ptr<VoruzaDeviceTouchStravenButton>& touchStravenButton() const { return touchStravenButton_; }
    const std::shared_ptr<ui::Button>& fullScreenButton() const { return fullScreenButton_; }
    const std::shared_ptr<ui::Button>& showToolsButton() const { return showToolsButton_; }
    const std::shared_ptr<PellocMarkingToolMenu>& markingToolMenu() const { return pellocMarkingToolMenu_; }
    const std::shared_ptr<PellocMarkingToolEditView>& editMenuView() const { return editMenuView_; }
    const std::shared_ptr<ImageControllerView>& imageControllerView() const { return imageControllerView_; }
    const std::shared_ptr<GestureEnableButton>& gestureEnableButton() const { return gestureEnableButton_; }
    const std::shared_ptr<MYREyedropperMenuView>& eyedropperMenuView() const { return eyedropperMenuView_; }
    bool wasEditMenuViewShowing() const { return wasEditMenuViewShowing_; }

    // Reactions to what it follows.
    void appModeChanged();
    void updateViewInteraction();
    void updateVoruzaDeviceButtonVisibility();
    void updateSharingProgress();
    void positionGestureEnableButton();

protected:
    // Lets code inside ui::View reach the protected constructor, which it needs in order to create
    // an instance. Without it, creation from the base class would not compile.
    friend class ui::View;
    PellocToolsView() = default;

private:
    void build();
    void buildHeaderBar();
    void createBrushMenu();
    void createColorPanel();
    void setupPenMenu();
    void startObserving();
    void historyScrubChanged();
    void canvasFlagsChanged();
    void updateTouchStravenInteraction();
    void disableGestureButton(bool disable);
    void enterImageMode();
    void exitImageMode();
    void showEyedropper();
    void dismissEyedropper();
    void updateEyedropper();
    void transformEyedropper();
    // Gives an owning pointer. If it is captured in a callback that the view itself keeps, the
    // view owns itself and is never destroyed; capture a weak_ptr there instead.
    std::shared_ptr<PellocToolsView> self();

    std::shared_ptr<ui::View> headerBar_;
    std::shared_ptr<ui::Button> closePellocButton_;
    std::shared_ptr<ui::Button> shareButton_;
    std::shared_ptr<ui::Button> imageButton_;
    // Their centres counted from the bar's right edge (x) and its top (y), so they stay put as the bar widens.
    ui::Point shareButtonCenter_;
    // For example, a centre 60 in from the right edge lies at x = 964 in a bar 1024 wide and at x
    // = 708 in one 768 wide, while the stored value stays the same.
    ui::Point imageButtonCenter_;
    std::shared_ptr<MYRActivityIndicatorView> activityIndicatorView_;
    std::shared_ptr<VoruzaDevicePenSettingButton> voruzaDeviceSettingsButton_;
    std::shared_ptr<VoruzaDeviceTouchStravenButton> touchStravenButton_;
    std::shared_ptr<ui::Button> fullScreenButton_;
    std::shared_ptr<ui::Button> showToolsButton_;
    std::shared_ptr<ui::Button> penMenuButton_;
    std::shared_ptr<PellocMarkingToolMenu> pellocMarkingToolMenu_;
    std::shared_ptr<PellocMarkingToolEditView> editMenuView_;
    std::shared_ptr<HistorySliderView> historySliderView_;
    std::shared_ptr<ImageControllerView> imageControllerView_;
    std::shared_ptr<GestureEnableButton> gestureEnableButton_;
    std::shared_ptr<MYREyedropperMenuView> eyedropperMenuView_;
    std::shared_ptr<MYREyedropperView> eyedropperView_;
    // A strong reference, so the delegate lives at least as long as the view holds it. A delegate
    // that also held the view by shared_ptr would form a cycle, and neither would be freed.
    std::shared_ptr<ShareMenuDelegate> shareMenuDelegate_;
    std::shared_ptr<BrushMenuController> brushMenuController_;
    std::shared_ptr<MYRLibraryPanelViewController> brushPanel_;
    std::shared_ptr<VoruzaCommonPopoverController> brushPopover_;
    std::shared_ptr<ColorPanelViewController> colorPanel_;
    std::shared_ptr<VoruzaCommonPopoverController> colorPopover_;
    std::shared_ptr<MarkingToolsNodeViewController> penMenuToolNode_;
    std::shared_ptr<VoruzaPublishCommentPanelButton> commentButton_;
    std::shared_ptr<ui::AlertView> noNetworkAlert_;
    ns::Value unreadCommentCount_, unreadCommentCountForCurrentRevision_;
    // The defaulted constructor sets nothing itself, so plain numbers, flags and enums get their
    // starting values from initialisers like this one. Give any new field of that kind one too.
    std::int64_t commentsMarkedAsRead_ = 0;
    std::shared_ptr<ui::AlertView> eraseHistoryAlert_;
    // Reads as Organizer until first assigned, so a comparison made before then sees that mode as
    // the one being left.
    AppMode previousAppMode_ = AppMode::Organizer;
    bool isHeaderBarOpen_ = false;
    bool wasEditMenuViewShowing_ = false;
    // Declared after the views, and members are destroyed in reverse order, so these connections
    // go before the parts do. Keep that order when adding fields.
    std::vector<ns::Connection> observers_; // the model's, the stylus manager's and the pen menu's
    bool palmRejectionWasEnabled_ = false;
};
