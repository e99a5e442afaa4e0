/*
 * Supplies the viewer's standard header, footers, measurements and reactions, and sends info and
 * share taps back to the viewer. It reaches the viewer through a link locked anew in each call, so
 * a call that arrives after the viewer is gone yields 0, null, an empty optional or no action.
 * Work shared with other viewers sits in the viewer_defaults helpers. The object hands itself out
 * as a delegate, so it must be owned by a shared_ptr.
 */
#include "publish/viewers/wip/VoruzaPublishWIPDisplayViewDefaultDelegate.h"

#include "platform/ui/kernel/View.h"
#include "platform/ui/lists/ScrollView.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/viewers/VoruzaPublishProjectViewerSupport.h"
#include "publish/viewers/VoruzaPublishWIPDisplayHeaderView.h"
#include "publish/viewers/header/VoruzaPublishProjectDisplayHeaderView.h"
#include "publish/viewers/wip/VoruzaPublishWIPDisplayViewController.h"

// The link is set after construction, so an instance made without this factory has no viewer and
// gives only its fallback answers.
std::shared_ptr<VoruzaPublishWIPDisplayViewDefaultDelegate>
VoruzaPublishWIPDisplayViewDefaultDelegate::create(const std::shared_ptr<VoruzaPublishWIPDisplayViewController>& viewer)
{
    auto made = std::make_shared<VoruzaPublishWIPDisplayViewDefaultDelegate>();
    made->viewer_ = viewer;
    return made;
}

double VoruzaPublishWIPDisplayViewDefaultDelegate::componentVerticalMargin()
{
    auto viewer = viewer_.lock();
    return viewer ? viewer_defaults::verticalMargin(*viewer->view()) : 0;
}

std::shared_ptr<ui::View>
VoruzaPublishWIPDisplayViewDefaultDelegate::wipHeaderView(const std::shared_ptr<VoruzaPublishWorkInProgress>& wip,
                                                          const std::shared_ptr<VoruzaPublishWIPViewDelegate>& delegate)
{
    auto header = VoruzaPublishWIPDisplayHeaderView::create();
    // Only the width follows the parent; the height stays as sizeToFit() leaves it.
    header->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    header->setDelegate(delegate);
    // shared_from_this() shares the existing ownership, and the cast only selects the interface.
    // Header events go to the delegate passed in, while questions of appearance come back to this
    // object.
    header->setCustomizationDelegate(
        std::static_pointer_cast<VoruzaPublishWIPViewCustomizationDelegate>(shared_from_this()));
    header->setWIP(wip);
    // Comes last because the height depends on the work and the customization set above.
    header->sizeToFit();
    return header;
}

std::shared_ptr<ui::View> VoruzaPublishWIPDisplayViewDefaultDelegate::wipFooterView()
{
    auto footer = VoruzaPublishWIPDisplayFooterView::create();
    footer->setDelegate(std::static_pointer_cast<VoruzaPublishWIPDisplayFooterViewDelegate>(shared_from_this()));
    return footer;
}

std::shared_ptr<ui::View> VoruzaPublishWIPDisplayViewDefaultDelegate::wipTableFooterView()
{
    // Holding the lock here also keeps the viewer alive through componentVerticalMargin(), which
    // locks it again, so the margin cannot fall back to 0 halfway.
    auto viewer = viewer_.lock();
    return viewer ? viewer_defaults::tableFooter(*viewer->view(), componentVerticalMargin()) : nullptr;
}

std::optional<double> VoruzaPublishWIPDisplayViewDefaultDelegate::minimumComponentHeight()
{
    auto viewer = viewer_.lock();
    // An empty optional says that there is no minimum to give, which differs from a minimum of 0.
    // With a viewer, a view 1000 high and a margin of 40 give 960.
    if (!viewer)
        return std::nullopt;
    return viewer->view()->bounds().height() - componentVerticalMargin();
}

std::optional<ui::Size> VoruzaPublishWIPDisplayViewDefaultDelegate::wipImageSizeWithMultipleRevisions(bool multiple)
{
    // On a phone, several revisions take 21 points off the width, 285 instead of 306, which leaves
    // room for the neighbours to show. The viewer is not needed for this answer.
    if (!isPad())
        return multiple ? ui::Size{285, 306} : ui::Size{306, 306};
    auto viewer = viewer_.lock();
    // On a pad the number of revisions plays no part, only the orientation. Without a viewer the
    // test is false, and the portrait size of 693 by 520 is returned.
    const bool landscape = viewer && isLandscape(*viewer->view());
    return landscape ? ui::Size{581, 438} : ui::Size{693, 520};
}

void VoruzaPublishWIPDisplayViewDefaultDelegate::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    auto viewer = viewer_.lock();
    // Compares addresses, so scrolling in any view but the viewer's table is ignored and cannot
    // move the header.
    if (!viewer || viewer->tableView().get() != &scrollView)
        return;
    viewer_defaults::updateScrollIndicator(scrollView, isLandscape(*viewer->view()));
    if (const auto& header = viewer->wipHeaderView()) {
        const double y = scrollView.contentOffset().y;
        const double margin = componentVerticalMargin();
        auto frame = header->frame();
        // The header scrolls with the content until the margin is used up, then moves down as fast
        // as the content moves up and so stands still on screen. With a margin of 40, an offset of
        // 30 gives 0 and one of 100 gives 60; a pull beyond the top is negative and also gives 0.
        frame.origin.y = y > margin ? y - margin : 0;
        header->setFrame(frame);
    }
}

void VoruzaPublishWIPDisplayViewDefaultDelegate::goViewWIPInfo(const std::shared_ptr<ui::View>& sender)
{
    if (auto viewer = viewer_.lock())
        viewer->goViewWIPInfo(sender);
}

void VoruzaPublishWIPDisplayViewDefaultDelegate::goShareWIP(const std::shared_ptr<ui::View>& sender)
{
    if (auto viewer = viewer_.lock())
        viewer->goShareWIP(sender);
}

// A null work still opens a report, only without a link. This object is passed weakly as the mail
// composer's delegate.
void VoruzaPublishWIPDisplayViewDefaultDelegate::reportWIP(const std::shared_ptr<VoruzaPublishWorkInProgress>& wip)
{
    viewer_defaults::composeReport(
        viewer_.lock(), weak_from_this(),
        project_viewer::text("IDS_FOLIVOSDK_WIP_REPORT_WIP_EMAIL_SUBJECT", "Report a Work in Progress (app)"),
        wip ? wip->url : std::nullopt);
}

// The result is ignored: sent, saved, cancelled or failed, the composer is closed.
void VoruzaPublishWIPDisplayViewDefaultDelegate::mailComposeControllerDidFinishWithResult(
    ui::MailComposeViewController& composer, ui::MailComposeResult)
{
    composer.dismissViewControllerAnimated(true);
}

void VoruzaPublishWIPDisplayViewDefaultDelegate::requestLoginWithCompletion(std::function<void()> completion)
{
    viewer_defaults::requestLogin(viewer_.lock(), std::move(completion));
}

// A header of another type, such as a host's own, makes the cast below yield null, and the press
// then has no effect.
void VoruzaPublishWIPDisplayViewDefaultDelegate::followPressed(const std::shared_ptr<GXFollowButton>& button,
                                                               const std::shared_ptr<VoruzaPublishUser>& user)
{
    auto viewer = viewer_.lock();
    if (!viewer)
        return;
    // The viewer holds the delegate's header inside its own pinned strip.
    if (auto header = std::dynamic_pointer_cast<VoruzaPublishProjectDisplayHeaderView>(viewer->wipHeaderViewContent()))
        header->followPressed(button, user);
}

void VoruzaPublishWIPDisplayViewDefaultDelegate::didTapAvatarView(GXAvatarView& avatar)
{
    // The profile is tested first because its url is read next.
    if (avatar.profile() && implementsOpenAppURL())
        openAppURL(std::nullopt, avatar.profile()->url);
}

void VoruzaPublishWIPDisplayViewDefaultDelegate::showPopoverWithController(
    const std::shared_ptr<ui::ViewController>& controller, const std::shared_ptr<ui::View>& presenting)
{
    // The helper receives popover_ itself, so the popover it stores there is the one that the
    // reposition callback below finds again.
    viewer_defaults::showPopover(popover_, viewer_.lock(), weak_from_this(), controller, presenting);
}

void VoruzaPublishWIPDisplayViewDefaultDelegate::popoverControllerWillRepositionPopoverToRect(
    ui::PopoverController&, ui::Rect& rect, std::shared_ptr<ui::View>& view)
{
    // The rectangle and view are references, so the new anchor is passed back to the popover
    // through them.
    viewer_defaults::repositionPopover(popover_, viewer_.lock(), rect, view);
}
