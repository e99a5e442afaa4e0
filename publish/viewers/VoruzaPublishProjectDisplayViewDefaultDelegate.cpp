/*
 * Works out the project viewer's stock layout and handles its taps by locking a weak viewer
 * reference when a call needs it, so frames come from the live view and a vanished viewer yields
 * null, zero or no action. The header, the footer and the owners list are handed this object as a
 * delegate, which brings their taps back here to be passed to the viewer, its header or the
 * viewer_defaults helpers. The owners list, showPopoverWithController() and the reposition
 * callback share one popover state, popover_.
 */
#include "publish/viewers/VoruzaPublishProjectDisplayViewDefaultDelegate.h"

#include "platform/foundation/AppConfiguration.h"
#include "platform/ui/kernel/View.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/base/GXViewUtilities.h"
#include "publish/viewers/VoruzaPublishProjectDisplayFooterView.h"
#include "publish/viewers/VoruzaPublishProjectViewerSupport.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/kit/base/GXAlertUtilities.h"
#include "publish/kit/GXNavigationController.h"
#include "publish/viewers/header/VoruzaPublishMultipleOwnersController.h"
#include "publish/viewers/header/VoruzaPublishProjectDisplayHeaderView.h"

#include <algorithm>

// Uses make_shared because the header, footer and owners list are later given shared_from_this(),
// which throws on an object that no shared_ptr owns.
std::shared_ptr<VoruzaPublishProjectDisplayViewDefaultDelegate> VoruzaPublishProjectDisplayViewDefaultDelegate::create(
    const std::shared_ptr<VoruzaPublishProjectDisplayViewController>& viewer)
{
    auto made = std::make_shared<VoruzaPublishProjectDisplayViewDefaultDelegate>();
    made->viewer_ = viewer;
    return made;
}

double VoruzaPublishProjectDisplayViewDefaultDelegate::componentVerticalMargin()
{
    auto viewer = viewer_.lock();
    return viewer ? viewer_defaults::verticalMargin(*viewer->view()) : 0;
}

std::optional<double> VoruzaPublishProjectDisplayViewDefaultDelegate::minimumComponentHeight()
{
    auto viewer = viewer_.lock();
    if (!viewer)
        return std::nullopt;
    // A view 768 high with a margin of 40 gives 728. Without a viewer the answer is nullopt, so
    // the layout applies no minimum at all.
    return viewer->view()->bounds().height() - componentVerticalMargin();
}

std::shared_ptr<ui::View> VoruzaPublishProjectDisplayViewDefaultDelegate::projectHeaderView(
    const std::shared_ptr<VoruzaPublishProject>& project,
    const std::shared_ptr<VoruzaPublishProjectViewDelegate>& delegate)
{
    auto viewer = viewer_.lock();
    if (!viewer)
        return nullptr;
    // The height of 0 is a placeholder. sizeToFit() comes last, once the project and both
    // delegates are set, so that it measures the filled header.
    auto header = VoruzaPublishProjectDisplayHeaderView::create(
        {0, componentVerticalMargin(), viewer->view()->bounds().width(), 0});
    header->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    header->setDelegate(delegate);
    header->setCustomizationDelegate(shared_from_this());
    header->setProject(project);
    header->sizeToFit();
    return header;
}

std::shared_ptr<ui::View> VoruzaPublishProjectDisplayViewDefaultDelegate::projectTableFooterView()
{
    auto viewer = viewer_.lock();
    return viewer ? viewer_defaults::tableFooter(*viewer->view(), componentVerticalMargin()) : nullptr;
}

std::shared_ptr<ui::View> VoruzaPublishProjectDisplayViewDefaultDelegate::projectFooterView()
{
    auto viewer = viewer_.lock();
    if (!viewer)
        return nullptr;
    // projectWidth() is set early in the viewer's rebuild, and the footer is asked for only when
    // the modules are laid out, so the width belongs to the current build. The y of 0 is replaced
    // by the viewer.
    auto footer = VoruzaPublishProjectDisplayFooterView::create({0, 0, viewer->projectWidth(), 0});
    footer->sizeToFit();
    footer->setDelegate(shared_from_this());
    return footer;
}

void VoruzaPublishProjectDisplayViewDefaultDelegate::goViewProjectInfo(const std::shared_ptr<ui::View>& sender)
{
    if (auto viewer = viewer_.lock())
        viewer->goViewProjectInfo(sender);
}

void VoruzaPublishProjectDisplayViewDefaultDelegate::goShareProject(const std::shared_ptr<ui::View>& sender)
{
    if (auto viewer = viewer_.lock())
        viewer->goShareProject(sender);
}

void VoruzaPublishProjectDisplayViewDefaultDelegate::reportProject(const std::shared_ptr<VoruzaPublishProject>& project)
{
    // A null project is passed on as a missing URL instead of being dereferenced.
    viewer_defaults::composeReport(
        viewer_.lock(), weak_from_this(),
        project_viewer::text("IDS_FOLIVOSDK_PROJECT_REPORT_PROJECT_EMAIL_SUBJECT", "Report a Project (app)"),
        project ? project->url : std::nullopt);
}

void VoruzaPublishProjectDisplayViewDefaultDelegate::mailComposeControllerDidFinishWithResult(
    ui::MailComposeViewController& composer, ui::MailComposeResult)
{
    // The result is ignored: sent, saved, cancelled and failed mail all simply close the composer.
    composer.dismissViewControllerAnimated(true);
}

void VoruzaPublishProjectDisplayViewDefaultDelegate::projectMultipleOwnersWasTapped(
    const std::shared_ptr<VoruzaPublishProject>& project, const std::shared_ptr<ui::View>& sender,
    const std::shared_ptr<VoruzaPublishProjectViewDelegate>& delegate)
{
    auto viewer = viewer_.lock();
    if (!viewer || !project)
        return;
    auto list = VoruzaPublishMultipleOwnersController::createWithUsers(project->owners);
    list->setDelegate(delegate);
    list->setCustomizationDelegate(shared_from_this());
    auto navigation = GXNavigationController::createWithRootViewController(list);
    if (!isPad()) {
        viewer_defaults::presenter(viewer)->presentViewController(navigation, true);
        return;
    }
    navigation->setNavigationBarHidden(true, false);
    // Kept in popover_, so the reposition callback and popoverController() work on this same
    // popover.
    popover_.popover = ui::PopoverController::create(navigation);
    popover_.popover->setDelegate(weak_from_this());
    // The height follows the number of owners up to 240. If a row were 44 points, 3 owners would
    // give 132, while 6 would give 264 and be cut to 240, leaving the rest to scrolling.
    const double rows = double(project->owners.size()) * VoruzaPublishMultipleOwnersTableViewCell::kRowHeight;
    popover_.popover->setPopoverContentSize({240, std::min(240.0, rows)});
    const auto& header = viewer->projectHeaderView();
    // Without a sender the anchor is an empty rectangle, still converted from the header's
    // coordinates to those of the viewer's view.
    ui::Rect anchor = sender ? sender->frame() : ui::Rect{};
    if (header)
        anchor = header->convertRectToView(anchor, viewer->view().get());
    // Recorded before presenting, so popover_ already names the presenting view if a reposition is
    // asked for.
    popover_.presentingView = sender;
    popover_.popover->presentPopoverFromRect(anchor, viewer->view(), ui::PopoverArrowDirectionAny, true);
    viewer_defaults::squarePopoverCorners(list);
}

void VoruzaPublishProjectDisplayViewDefaultDelegate::followPressed(const std::shared_ptr<GXFollowButton>& button,
                                                                   const std::shared_ptr<VoruzaPublishUser>& user)
{
    auto viewer = viewer_.lock();
    if (!viewer)
        return;
    // A host may supply its own header type. The cast then gives null and the press is dropped.
    if (auto header = std::dynamic_pointer_cast<VoruzaPublishProjectDisplayHeaderView>(viewer->projectHeaderView()))
        header->followPressed(button, user);
}

void VoruzaPublishProjectDisplayViewDefaultDelegate::requestLoginWithCompletion(std::function<void()> completion)
{
    viewer_defaults::requestLogin(viewer_.lock(), std::move(completion));
}

void VoruzaPublishProjectDisplayViewDefaultDelegate::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    auto viewer = viewer_.lock();
    // Compared by address, so scrolling in some other scroll view moves neither the indicator nor
    // the header.
    if (!viewer || viewer->tableView().get() != &scrollView)
        return;
    viewer_defaults::updateScrollIndicator(scrollView, isLandscape(*viewer->view()));
    if (const auto& header = viewer->projectHeaderView()) {
        auto frame = header->frame();
        // The header is a subview of the table, so a y equal to the offset holds it still on
        // screen. With a margin of 40, an offset of 100 gives y 100, while 0 or a pull down to -30
        // gives 40.
        frame.origin.y = std::max(scrollView.contentOffset().y, componentVerticalMargin());
        header->setFrame(frame);
    }
}

void VoruzaPublishProjectDisplayViewDefaultDelegate::didTapAvatarView(GXAvatarView& avatar)
{
    // A profile that is not a VoruzaPublishUser becomes null here, which projectUserWasTapped()
    // ignores.
    projectUserWasTapped(std::dynamic_pointer_cast<VoruzaPublishUser>(avatar.profile()));
}

void VoruzaPublishProjectDisplayViewDefaultDelegate::projectUserWasTapped(
    const std::shared_ptr<VoruzaPublishUser>& user)
{
    if (user && implementsOpenAppURL())
        openAppURL(std::nullopt, user->url);
}

void VoruzaPublishProjectDisplayViewDefaultDelegate::showPopoverWithController(
    const std::shared_ptr<ui::ViewController>& controller, const std::shared_ptr<ui::View>& presenting)
{
    viewer_defaults::showPopover(popover_, viewer_.lock(), weak_from_this(), controller, presenting);
}

void VoruzaPublishProjectDisplayViewDefaultDelegate::popoverControllerWillRepositionPopoverToRect(
    ui::PopoverController&, ui::Rect& rect, std::shared_ptr<ui::View>& view)
{
    // rect and view are passed by reference, so the helper can change in place where the popover
    // will point.
    viewer_defaults::repositionPopover(popover_, viewer_.lock(), rect, view);
}
