/*
 * Holds the behaviour that project viewers have in common: landscape spacing, the scroll
 * indicator, reporting by mail, signing in and pad popovers. Reports and sign-in go over the
 * topmost controller above the viewer, and do nothing without a viewer. For popovers, the state
 * passed in carries the popover and the view it points at from showing it to placing it again, so
 * both calls need the same state.
 */
#include "publish/viewers/VoruzaPublishViewerDefaults.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/lists/ScrollView.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/kit/GXNavigationController.h"
#include "publish/kit/base/GXAlertUtilities.h"
#include "publish/kit/base/GXViewUtilities.h"
#include "publish/viewers/VoruzaPublishProjectViewerSupport.h"

#include <typeinfo>

namespace viewer_defaults {

double verticalMargin(const ui::View& view)
{
    return isPad() && isLandscape(view) ? kLandscapeMargin : 0;
}

std::shared_ptr<ui::View> tableFooter(const ui::View& view, double margin)
{
    // Portrait has no footer at all. The width is read once from the view's bounds, so a footer
    // made before a change of width keeps the old one.
    if (!isLandscape(view))
        return nullptr;
    auto footer = ui::View::create({0, 0, view.bounds().width(), kLandscapeFooterHeight + margin});
    footer->setBackgroundColor(ui::Color{0, 0, 0, 0});
    return footer;
}

void updateScrollIndicator(ui::ScrollView& scrollView, bool landscape)
{
    const double y = scrollView.contentOffset().y;
    // The indicator hides while the list is pulled past its top and, in landscape, past its
    // bottom. With 2000 points of content, a height of 700 and a bottom inset of 50, the last
    // resting offset is 1350, and 1360 hides it. Content shorter than the view makes that limit
    // negative, so it stays hidden in landscape.
    bool shows = y >= 0;
    if (shows && landscape)
        shows = y <= scrollView.contentSize().height - scrollView.bounds().height() + scrollView.contentInset().bottom;
    scrollView.setShowsVerticalScrollIndicator(shows);
}

std::shared_ptr<ui::ViewController> presenter(const std::shared_ptr<ui::ViewController>& viewer)
{
    auto top = GXViewUtilities::topMostViewControllerFromViewController(viewer);
    return top ? top : viewer;
}

void composeReport(const std::shared_ptr<ui::ViewController>& viewer,
                   std::weak_ptr<ui::MailComposeViewControllerDelegate> mailDelegate, const std::string& subject,
                   const std::optional<ns::URL>& url)
{
    if (!viewer || !ui::MailComposeViewController::canSendMail())
        return;
    auto composer = ui::MailComposeViewController::create();
    // The delegate is held weakly on the way here, so the caller has to keep it alive while the
    // mail is open.
    composer->setMailComposeDelegate(std::move(mailDelegate));
    composer->setToRecipients({ns::AppConfiguration::stringForKey(ns::AppConfiguration::kFolivoReportEmailAddress)});
    composer->setSubject(subject);
    // The blank line separates the address from what the person writes; without an address the
    // body is just the two line breaks.
    composer->setMessageBody((url ? url->absoluteString() : std::string()) + "\n\n", ui::MailBodyFormat::PlainText);
    presenter(viewer)->presentViewController(composer, true);
}

// The completion runs after a successful sign-in whose user fetch brings a result, and also after
// the person closes the sign-in. It therefore proves nothing by itself, and the caller must test
// the sign-in again. Any other error shows an alert and leaves the completion out.
void requestLogin(const std::shared_ptr<ui::ViewController>& viewer, std::function<void()> completion)
{
    auto auth = VoruzaUXAuthManager::sharedManager();
    if (!viewer || !auth)
        return;
    // Chosen before the sign-in appears and held weakly, so a pending sign-in doesn't keep a
    // closed viewer alive through these callbacks.
    std::weak_ptr<ui::ViewController> shownOver = presenter(viewer);
    auth->login(
        shownOver.lock(),
        [completion](const std::shared_ptr<VoruzaAuthUserProfile>&) {
            VoruzaPublishUser::meWithCompletion(
                [completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& reply) {
                    // A fetch without a result shows nothing: the sign-in itself succeeded.
                    if (reply && reply->result && completion)
                        completion();
                });
        },
        [completion, shownOver](const ns::ErrorPtr& error) {
            // A missing error counts as code 0, which passes both tests below and ends in an alert
            // with an empty message.
            const long code = error ? error->code() : 0;
            if (code == 1) {
                // The person closed the sign-in; the caller finds them still signed out.
                if (completion)
                    ns::RunLoop::main().performBlock(completion, ns::RunLoopMode::Common,
                                                     std::chrono::milliseconds(500));
                return;
            }
            // Drops the stored user and signs out, then goes on to the alert as other errors do.
            if (code == 400) {
                VoruzaPublishUser::removeCurrentUser();
                if (auto manager = VoruzaUXAuthManager::sharedManager())
                    manager->logout(nullptr, nullptr);
            }
            if (auto shown = shownOver.lock())
                shown->presentViewController(
                    GXAlertUtilities::okButtonAlertControllerWithTitle(
                        project_viewer::text("IDS_FOLIVOSDK_LOGIN_CANCELLED_PROMPT_TITLE", "Authentication Error"),
                        error ? error->localizedDescription() : std::string(), ui::AlertControllerStyle::Alert),
                    true);
        });
}

void squarePopoverCorners(const std::shared_ptr<ui::ViewController>& content)
{
    if (!content)
        return;
    // Rounds off every view above the content, not the content's own. The content must already be
    // inside the popover, since before that there is nothing above it to climb.
    if (auto view = content->view())
        for (auto* up = view->superview(); up; up = up->superview())
            up->layer()->setCornerRadius(0);
}

ui::Rect anchorInViewer(const ui::View& presenting, ui::View& viewerView)
{
    return presenting.convertRectToView(presenting.bounds(), &viewerView);
}

void showPopover(PopoverState& state, const std::shared_ptr<ui::ViewController>& viewer,
                 std::weak_ptr<ui::PopoverControllerDelegate> delegate,
                 const std::shared_ptr<ui::ViewController>& controller, const std::shared_ptr<ui::View>& presenting)
{
    if (!isPad() || !viewer || !controller || !presenting)
        return;
    auto navigation = GXNavigationController::createWithRootViewController(controller);
    navigation->setPopoverParent(viewer);
    state.presentingView = presenting;
    // The popover is made once per state and then reused with its first delegate. Its content is
    // replaced only when the top controller's dynamic type differs from the new one's, or when
    // there is no top controller; with the same type, the one already there stays.
    if (!state.popover) {
        state.popover = ui::PopoverController::create(navigation);
        state.popover->setDelegate(std::move(delegate));
    } else {
        auto shown = std::dynamic_pointer_cast<ui::NavigationController>(state.popover->contentViewController());
        auto top = shown ? shown->topViewController() : nullptr;
        if (!top || typeid(*top) != typeid(*controller))
            state.popover->setContentViewController(navigation);
    }
    navigation->setPopover(state.popover);
    state.popover->setPopoverContentSize(kPopoverContentSize);
    state.popover->presentPopoverFromRect(anchorInViewer(*presenting, *viewer->view()), viewer->view(),
                                          ui::PopoverArrowDirectionUp, true);
    // Comes after presenting, because the corners are found by climbing from the content to the
    // views around it. The emptiness test guards front().
    if (auto content = state.popover->contentViewController(); content && !content->childViewControllers().empty())
        squarePopoverCorners(content->childViewControllers().front());
}

void repositionPopover(const PopoverState& state, const std::shared_ptr<ui::ViewController>& viewer, ui::Rect& rect,
                       std::shared_ptr<ui::View>& view)
{
    // Leaves both outputs as the caller set them when there is nothing to point at.
    if (!viewer || !state.presentingView)
        return;
    // The rectangle is in the viewer's view, so the popover is placed in it.
    rect = anchorInViewer(*state.presentingView, *viewer->view());
    view = viewer->view();
}

} // namespace viewer_defaults
