#include "publish/viewers/VoruzaPublishProjectDisplayViewDefaultDelegate.h"

#include "platform/foundation/AppConfiguration.h"
#include "platform/ui/kernel/View.h"
#include "publish/base/VoruzaPublishFunctions.h"
#include "publish/kit/base/GXViewUtilities.h"
#include "publish/viewers/VoruzaPublishProjectDisplayFooterView.h"
#include "publish/viewers/VoruzaPublishProjectViewerSupport.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/foundation/RunLoop.h"
#include "publish/base/VoruzaPublishContent.h"
#include "publish/base/VoruzaPublishUser.h"
#include "publish/kit/base/GXAlertUtilities.h"
#include "publish/kit/GXNavigationController.h"
#include "publish/viewers/header/VoruzaPublishMultipleOwnersController.h"
#include "publish/viewers/header/VoruzaPublishProjectDisplayHeaderView.h"

#include <algorithm>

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
    if (!viewer || !isPad())
        return 0;
    return isLandscape(*viewer->view()) ? kLandscapeMargin : 0;
}

std::optional<double> VoruzaPublishProjectDisplayViewDefaultDelegate::minimumComponentHeight()
{
    auto viewer = viewer_.lock();
    if (!viewer)
        return std::nullopt;
    return viewer->view()->bounds().height() - componentVerticalMargin();
}

std::shared_ptr<ui::View> VoruzaPublishProjectDisplayViewDefaultDelegate::projectHeaderView(
    const std::shared_ptr<VoruzaPublishProject>& project,
    const std::shared_ptr<VoruzaPublishProjectViewDelegate>& delegate)
{
    auto viewer = viewer_.lock();
    if (!viewer)
        return nullptr;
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
    if (!viewer || !isLandscape(*viewer->view()))
        return nullptr;
    auto footer =
        ui::View::create({0, 0, viewer->view()->bounds().width(), kLandscapeFooterHeight + componentVerticalMargin()});
    footer->setBackgroundColor(ui::Color{0, 0, 0, 0});
    return footer;
}

std::shared_ptr<ui::View> VoruzaPublishProjectDisplayViewDefaultDelegate::projectFooterView()
{
    auto viewer = viewer_.lock();
    if (!viewer)
        return nullptr;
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

void VoruzaPublishProjectDisplayViewDefaultDelegate::reportProject(const std::shared_ptr<VoruzaPublishProject>&)
{
    auto viewer = viewer_.lock();
    if (!viewer || !ui::MailComposeViewController::canSendMail())
        return;
    auto composer = ui::MailComposeViewController::create();
    composer->setMailComposeDelegate(shared_from_this());
    composer->setToRecipients({ns::AppConfiguration::stringForKey(ns::AppConfiguration::kFolivoReportEmailAddress)});
    composer->setSubject(
        project_viewer::text("IDS_FOLIVOSDK_PROJECT_REPORT_PROJECT_EMAIL_SUBJECT", "Report a Project (app)"));
    auto top = GXViewUtilities::topMostViewControllerFromViewController(viewer);
    (top ? top : std::static_pointer_cast<ui::ViewController>(viewer))->presentViewController(composer, true);
}

void VoruzaPublishProjectDisplayViewDefaultDelegate::mailComposeControllerDidFinishWithResult(
    ui::MailComposeViewController& composer, ui::MailComposeResult)
{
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
        auto top = GXViewUtilities::topMostViewControllerFromViewController(viewer);
        (top ? top : std::static_pointer_cast<ui::ViewController>(viewer))->presentViewController(navigation, true);
        return;
    }
    navigation->setNavigationBarHidden(true, false);
    popover_ = ui::PopoverController::create(navigation);
    const double rows = double(project->owners.size()) * VoruzaPublishMultipleOwnersTableViewCell::kRowHeight;
    popover_->setPopoverContentSize({240, std::min(240.0, rows)});
    const auto& header = viewer->projectHeaderView();
    ui::Rect anchor = sender ? sender->frame() : ui::Rect{};
    if (header)
        anchor = header->convertRectToView(anchor, viewer->view().get());
    presentingView_ = sender;
    popover_->presentPopoverFromRect(anchor, viewer->view(), ui::PopoverArrowDirectionAny, true);
    // Square corners on the popover's frame.
    if (auto content = list->view())
        for (auto* up = content->superview(); up; up = up->superview())
            up->layer()->setCornerRadius(0);
}

void VoruzaPublishProjectDisplayViewDefaultDelegate::followPressed(const std::shared_ptr<GXFollowButton>& button,
                                                                   const std::shared_ptr<VoruzaPublishUser>& user)
{
    auto viewer = viewer_.lock();
    if (!viewer)
        return;
    if (auto header = std::dynamic_pointer_cast<VoruzaPublishProjectDisplayHeaderView>(viewer->projectHeaderView()))
        header->followPressed(button, user);
}

void VoruzaPublishProjectDisplayViewDefaultDelegate::requestLoginWithCompletion(std::function<void()> completion)
{
    auto viewer = viewer_.lock();
    auto auth = VoruzaUXAuthManager::sharedManager();
    if (!viewer || !auth)
        return;
    auto top = GXViewUtilities::topMostViewControllerFromViewController(viewer);
    std::weak_ptr<ui::ViewController> presenter = top ? top : std::static_pointer_cast<ui::ViewController>(viewer);
    auth->login(
        presenter.lock(),
        [completion](const std::shared_ptr<VoruzaAuthUserProfile>&) {
            VoruzaPublishUser::meWithCompletion(
                [completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& reply) {
                    if (reply && reply->result && completion)
                        completion();
                });
        },
        [completion, presenter](const ns::ErrorPtr& error) {
            const long code = error ? error->code() : 0;
            if (code == 1) {
                // The person closed the sign-in.
                if (completion)
                    ns::RunLoop::main().performBlock(completion, ns::RunLoopMode::Common,
                                                     std::chrono::milliseconds(500));
                return;
            }
            if (code == 400) {
                VoruzaPublishUser::removeCurrentUser();
                if (auto manager = VoruzaUXAuthManager::sharedManager())
                    manager->logout(nullptr, nullptr);
            }
            if (auto shown = presenter.lock())
                shown->presentViewController(
                    GXAlertUtilities::okButtonAlertControllerWithTitle(
                        project_viewer::text("IDS_FOLIVOSDK_LOGIN_CANCELLED_PROMPT_TITLE", "Authentication Error"),
                        error ? error->localizedDescription() : std::string(), ui::AlertControllerStyle::Alert),
                    true);
        });
}
