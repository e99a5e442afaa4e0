#pragma once

#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/system/MailComposeViewController.h"
#include "publish/VoruzaPublish.h"
#include "publish/kit/images/GXAvatarView.h"
#include "publish/viewers/VoruzaPublishViewerDefaults.h"
#include "publish/viewers/VoruzaPublishWIPDisplayFooterView.h"
#include "publish/viewers/VoruzaPublishWIPViewCustomizationDelegate.h"
#include "publish/viewers/header/VoruzaPublishMultipleOwnersControllerDelegate.h"

#include <memory>

class VoruzaPublishWIPDisplayViewController;

// What the work-in-progress viewer is shaped by when its host gives nothing: a margin of 40 on a pad in landscape
// (0 otherwise), the kit's header (kept at the top while the table scrolls) and footer, whose buttons it passes
// back to the viewer; revision images of the device's sizes 7 points apart; in landscape a clear table footer of
// 60 points plus the margin; the report by mail to the report address; and the sign-in. Made and owned by the
// viewer, it refers back weakly. As the host delegate it answers no notice and opens no link.
class VoruzaPublishWIPDisplayViewDefaultDelegate
    : public VoruzaPublishWIPViewDelegate,
      public VoruzaPublishWIPViewCustomizationDelegate,
      public VoruzaPublishWIPDisplayFooterViewDelegate,
      public VoruzaPublishMultipleOwnersControllerDelegate,
      public ui::MailComposeViewControllerDelegate,
      public ui::PopoverControllerDelegate,
      public GXAvatarViewDelegate,
      public std::enable_shared_from_this<VoruzaPublishWIPDisplayViewDefaultDelegate> {
public:
    static constexpr double kRevisionImageSpacing = 7;

    static std::shared_ptr<VoruzaPublishWIPDisplayViewDefaultDelegate>
    create(const std::shared_ptr<VoruzaPublishWIPDisplayViewController>& viewer);

    std::shared_ptr<VoruzaPublishWIPDisplayViewController> wipViewComponent() const { return viewer_.lock(); }

    bool implementsComponentVerticalMargin() const override { return true; }
    double componentVerticalMargin() override;
    std::shared_ptr<ui::View> wipHeaderView(const std::shared_ptr<VoruzaPublishWorkInProgress>& wip,
                                            const std::shared_ptr<VoruzaPublishWIPViewDelegate>& delegate) override;
    std::shared_ptr<ui::View> wipFooterView() override;
    bool implementsWIPTableFooterView() const override { return true; }
    std::shared_ptr<ui::View> wipTableFooterView() override;
    std::optional<double> minimumComponentHeight() override;
    // Phone 306 x 306 (285 x 306 among several); pad 581 x 438 in landscape, 693 x 520 in portrait.
    std::optional<ui::Size> wipImageSizeWithMultipleRevisions(bool multiple) override;
    std::optional<double> wipRevisionImageSpacing() override { return kRevisionImageSpacing; }
    // The viewer's table only: its scroll indicator, and the header held at the top once the offset passes the
    // margin.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void goViewWIPInfo(const std::shared_ptr<ui::View>& sender) override;
    void goShareWIP(const std::shared_ptr<ui::View>& sender) override;
    // A composer to the report address with the work's subject and address; nothing where no mail can be sent.
    bool implementsReportWIP() const override { return true; }
    void reportWIP(const std::shared_ptr<VoruzaPublishWorkInProgress>& wip) override;
    void mailComposeControllerDidFinishWithResult(ui::MailComposeViewController& composer,
                                                  ui::MailComposeResult result) override;
    bool implementsRequestLoginWithCompletion() const override { return true; }
    void requestLoginWithCompletion(std::function<void()> completion) override;
    // Passed on only when the viewer's header is the project header, the one that follows.
    void followPressed(const std::shared_ptr<GXFollowButton>& button,
                       const std::shared_ptr<VoruzaPublishUser>& user) override;
    // Profiles open only where this object opens links.
    void didTapAvatarView(GXAvatarView& avatar) override;
    // On a pad, a controller in a 320 x 480 popover pointing up at the presenting view; nothing on a phone.
    void showPopoverWithController(const std::shared_ptr<ui::ViewController>& controller,
                                   const std::shared_ptr<ui::View>& presenting);
    void popoverControllerWillRepositionPopoverToRect(ui::PopoverController&, ui::Rect& rect,
                                                      std::shared_ptr<ui::View>& view) override;
    const std::shared_ptr<ui::PopoverController>& popoverController() const { return popover_.popover; }

private:
    std::weak_ptr<VoruzaPublishWIPDisplayViewController> viewer_;
    viewer_defaults::PopoverState popover_;
};
