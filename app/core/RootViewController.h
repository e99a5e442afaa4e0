#pragma once

#include "platform/foundation/objects/Connection.h"
#include "app/core/base/RootViewHost.h"
#include "app/drawing/DrawingScreenHost.h"
#include "platform/ui/system/MailComposeViewController.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/kernel/ViewController.h"

#include <vector>
#include <functional>
#include <memory>

class HUDView;
class OGQSettingsViewController;
class OrganizerView;
class OrganizerViewDelegate;
class PellocContainerView;
class PellocToolsView;
class ProgressIndicator;
class RootViewControllerScope;
class SettingsData;
class SettingsDelegate;
class ShareMenuDelegate;

// The root of the view hierarchy, made once: the organizer and the heads-up display, with the page container
// (hidden until a page shows), the tool bar, the settings panel, the modal overlay and the progress indicator
// on demand. Main thread.
class RootViewController : public ui::ViewController,
                           public DrawingScreenHost,
                           public RootViewHost,
                           public ui::MailComposeViewControllerDelegate {
public:
    // Made on first use; a test starts from a fresh one with RootViewControllerScope (app/core/testing).
    static std::shared_ptr<RootViewController> instance();
    ~RootViewController() override;
    const char* className() const override { return "RootViewController"; }
    bool prefersStatusBarHidden() const override { return true; }
    void loadView() override;

    std::shared_ptr<ui::View> rootView() const override;
    std::shared_ptr<OrganizerViewDelegate> organizerViewDelegate() const override;
    // Tests of the launch hear the organizer's calls through their own delegate.
    void setOrganizerViewDelegate(std::shared_ptr<OrganizerViewDelegate> organizer)
    {
        organizerDelegate_ = std::move(organizer);
    }
    const std::shared_ptr<OrganizerView>& organizerView() const { return organizerView_; }
    // Made on first ask, over the organizer: the organizer's open of a page asks before the page opens.
    std::shared_ptr<PellocContainerView> pellocContainerView() const override;
    std::shared_ptr<HUDView> hudView() const;
    std::shared_ptr<PellocToolsView> pellocToolsView();
    void releasePellocToolsView() override;
    void enterDrawingScreen() override;
    // The canvas gestures reach the tool bar's history indicator and eyedropper loupe through here.
    void showHistorySlider(bool show, bool animate) override;
    void showPanHUDCenteredAt(cg::Point point) override;
    void showUndoHUD() override;
    void showRedoHUD() override;
    void beginMoveEyedropperToPosition(cg::Point point) override;
    void continueMoveEyedropperToPosition(cg::Point point) override;
    void endMoveEyedropperToPosition(cg::Point point) override;
    void cancelMoveEyedropper() override;
    std::shared_ptr<ui::ViewController> presentingViewController() override;

    bool isSettingsOpen() const override { return isSettingsOpen_; }
    void openSettingsAnimated(bool animated) override;
    void closeSettingsAnimated(bool animated) override;
    void resetTooltips() override;
    void showSaveToQJFinishedHUD() override;
    void showSendToDesktopFinishedHUD() override;
    const std::shared_ptr<OGQSettingsViewController>& settingsViewController() const { return settingsViewController_; }

    void showProgressIndicator() override;
    void hideProgressIndicator() override;
    const std::shared_ptr<ProgressIndicator>& progressIndicatorView() const { return progressIndicatorView_; }

    void sendEmail() override;
    void setAnalyticsOptIn(bool optIn) override;
    const std::shared_ptr<ui::MailComposeViewController>& mailComposer() const { return mailComposer_; }
    void mailComposeControllerDidFinishWithResult(ui::MailComposeViewController&, ui::MailComposeResult) override;

    static constexpr double kOverlayDuration = 0.25;
    static constexpr double kOverlayDrop = 60;
    void showModalView(const std::shared_ptr<ui::View>& view, bool animated, std::function<void()> onClose) override;
    void hideModalViewAnimated(bool animated, std::function<void()> completion) override;
    const std::shared_ptr<ui::View>& overlayView() const { return overlayView_; }
    const std::shared_ptr<ui::View>& overlayBlackoutView() const { return overlayBlackoutView_; }

    // Logs for crash diagnosis a presentation that cannot work, then presents.
    void presentViewController(const std::shared_ptr<ui::ViewController>& controller, bool animated,
                               std::function<void()> completion = nullptr);

protected:
    friend class ui::ViewController;
    RootViewController();

private:
    friend class RootViewControllerScope;
    static std::shared_ptr<RootViewController> instance_;

    void installObservers();
    void removeObservers();
    void authenticationStateChanged();
    void settingsDataChanged();
    void createOrganizerView(const ui::Rect& frame);
    void createPellocContainerView();
    void createHUDView(const ui::Rect& frame);
    void createOverlayBlackoutView(bool animated);
    void closeModalView(std::function<void()> completion);

    std::shared_ptr<OrganizerView> organizerView_;
    std::shared_ptr<OrganizerViewDelegate> organizerDelegate_;
    std::shared_ptr<PellocContainerView> pellocContainerView_;
    std::shared_ptr<HUDView> hudView_;
    std::shared_ptr<PellocToolsView> pellocToolsView_;
    std::shared_ptr<ShareMenuDelegate> shareMenuDelegate_;
    bool isSettingsOpen_ = false;
    bool shouldResetTooltips_ = false;
    std::shared_ptr<OGQSettingsViewController> settingsViewController_;
    std::shared_ptr<SettingsData> settingsData_;
    std::shared_ptr<SettingsDelegate> settingsDelegate_;
    std::shared_ptr<ProgressIndicator> progressIndicatorView_;
    std::shared_ptr<ui::MailComposeViewController> mailComposer_;
    std::shared_ptr<ui::View> overlayBlackoutView_;
    std::shared_ptr<ui::View> overlayView_;
    ui::Rect overlayTarget_;
    std::function<void()> onCloseCompletion_;
    std::vector<ns::Connection> observers_; // the account's settings and sign-in state, the model's context
};

// The window's root view controller: the navigation stack over the root view controller, landscape only,
// without a status bar.
class ZintelNavigationController : public ui::NavigationController {
public:
    static std::shared_ptr<ZintelNavigationController>
    createWithRootViewController(const std::shared_ptr<ui::ViewController>& root);
    const char* className() const override { return "ZintelNavigationController"; }
    bool prefersStatusBarHidden() const override { return true; }
    std::shared_ptr<ui::ViewController> childViewControllerForStatusBarHidden() const { return nullptr; }
    bool shouldAutorotate() const override { return true; }
    unsigned long supportedInterfaceOrientations() const override;
    // A shake, while the user asked for it in the settings, leaves a line in the crash log; nothing more.
    void motionShakeEnded();

protected:
    friend class ui::ViewController;
    ZintelNavigationController() = default;
};
