#pragma once

#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/system/MailComposeViewController.h"
#include "publish/VoruzaPublish.h"
#include "publish/kit/images/GXAvatarView.h"
#include "publish/viewers/VoruzaPublishProjectDisplayViewController.h"
#include "publish/viewers/VoruzaPublishViewerDefaults.h"
#include "publish/viewers/header/VoruzaPublishMultipleOwnersControllerDelegate.h"

#include <memory>

// What the project viewer is given when its host shapes nothing: a margin of 40 on a pad in landscape (0
// otherwise), a project at least as high as the viewer less the margin and, in landscape, a clear table footer
// of 60 points plus the margin; the header, pinned to the top while the table scrolls; the footer with "View Info"
// and "Share", whose actions it passes on to the viewer; the owners list; the report of a project by mail to the
// report address; and the sign-in. Made and owned by the viewer, it refers back weakly. As the host delegate it
// answers no notice and opens no link (a subclass that opens links makes avatar taps open profiles).
class VoruzaPublishProjectDisplayViewDefaultDelegate
    : public VoruzaPublishProjectViewDelegate,
      public VoruzaPublishProjectViewCustomizationDelegate,
      public VoruzaPublishProjectDisplayFooterViewDelegate,
      public ui::MailComposeViewControllerDelegate,
      public VoruzaPublishMultipleOwnersControllerDelegate,
      public ui::PopoverControllerDelegate,
      public GXAvatarViewDelegate,
      public std::enable_shared_from_this<VoruzaPublishProjectDisplayViewDefaultDelegate> {
public:
    static constexpr double kLandscapeMargin = viewer_defaults::kLandscapeMargin;
    static constexpr double kLandscapeFooterHeight = viewer_defaults::kLandscapeFooterHeight;

    static std::shared_ptr<VoruzaPublishProjectDisplayViewDefaultDelegate>
    create(const std::shared_ptr<VoruzaPublishProjectDisplayViewController>& viewer);

    std::shared_ptr<VoruzaPublishProjectDisplayViewController> projectViewComponent() const { return viewer_.lock(); }

    bool implementsComponentVerticalMargin() const override { return true; }
    double componentVerticalMargin() override;
    std::optional<double> minimumComponentHeight() override;
    // The project's header at the viewer's width, below the margin, with the host's delegate and this object.
    std::shared_ptr<ui::View>
    projectHeaderView(const std::shared_ptr<VoruzaPublishProject>& project,
                      const std::shared_ptr<VoruzaPublishProjectViewDelegate>& delegate) override;
    bool implementsProjectTableFooterView() const override { return true; }
    std::shared_ptr<ui::View> projectTableFooterView() override;
    // The footer at the viewer's project width, 100 high, with this object as its delegate.
    std::shared_ptr<ui::View> projectFooterView() override;
    void goViewProjectInfo(const std::shared_ptr<ui::View>& sender) override;
    void goShareProject(const std::shared_ptr<ui::View>& sender) override;
    // A composer to the one report address with the report subject; nothing on a device that cannot send mail.
    bool implementsReportProject() const override { return true; }
    void reportProject(const std::shared_ptr<VoruzaPublishProject>& project) override;
    void mailComposeControllerDidFinishWithResult(ui::MailComposeViewController& composer,
                                                  ui::MailComposeResult result) override;

    // The owners list: a popover 240 wide and up to 240 high on a pad, a modal list on a phone.
    void projectMultipleOwnersWasTapped(const std::shared_ptr<VoruzaPublishProject>& project,
                                        const std::shared_ptr<ui::View>& sender,
                                        const std::shared_ptr<VoruzaPublishProjectViewDelegate>& delegate) override;
    // A row's follow press goes to the viewer's header when it is the project header.
    void followPressed(const std::shared_ptr<GXFollowButton>& button,
                       const std::shared_ptr<VoruzaPublishUser>& user) override;
    const std::shared_ptr<ui::PopoverController>& popoverController() const { return popover_.popover; }
    // Signs in over the top-most controller, fetches the network's user, then runs the completion; a closed
    // sign-in (code 1) runs it 0.5 s later; any other failure shows "Authentication Error", and a 400 also drops
    // the stored user and signs out.
    bool implementsRequestLoginWithCompletion() const override { return true; }
    void requestLoginWithCompletion(std::function<void()> completion) override;

    // The viewer's table only: its scroll indicator, and the header kept at the top of the visible area, never
    // above its resting place at the margin.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    // Profiles open only where this object opens links.
    void didTapAvatarView(GXAvatarView& avatar) override;
    void projectUserWasTapped(const std::shared_ptr<VoruzaPublishUser>& user);
    // On a pad, a controller in a 320 x 480 popover pointing up at the presenting view; nothing on a phone.
    void showPopoverWithController(const std::shared_ptr<ui::ViewController>& controller,
                                   const std::shared_ptr<ui::View>& presenting);
    void popoverControllerWillRepositionPopoverToRect(ui::PopoverController&, ui::Rect& rect,
                                                      std::shared_ptr<ui::View>& view) override;

private:
    std::weak_ptr<VoruzaPublishProjectDisplayViewController> viewer_;
    viewer_defaults::PopoverState popover_;
};
