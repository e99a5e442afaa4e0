/*
 * Drives the pen setup wizard from the notices its view sends. Each step's position in steps_ is
 * the page index in those notices, and the handlers pick their action by the step's type. Leaving
 * a page copies its choice into the selected fields; entering one prepares it. Entering the
 * summary either writes the choices to the pen and then shows the result, or, when editFlag_ is
 * down, only shows what the pen holds. Callbacks that may run later hold the wizard weakly, and
 * those from the pen return to the main queue before touching the interface.
 */
#include "device/setup/VoruzaDevicePenSetupViewController.h"

#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "device/setup/VoruzaDevicePenSetupAuthViewController.h"
#include "device/setup/VoruzaDevicePenSetupButton.h"
#include "device/setup/VoruzaDevicePenSetupColorViewController.h"
#include "device/setup/VoruzaDevicePenSetupNameViewController.h"
#include "device/setup/VoruzaDevicePenSetupPages.h"
#include "device/setup/VoruzaDevicePenSetupSupport.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/containers/AlertView.h"

using Support = VoruzaDevicePenSetupSupport;

// Builds the pages in the order they are shown. A pen with a configured account gets 4 steps, with
// the summary at index 3; any other pen, or no pen at all, gets 5, with the account page at index
// 3 and the summary at 4.
std::shared_ptr<VoruzaDevicePenSetupViewController>
VoruzaDevicePenSetupViewController::initWithTopMostViewController(const std::shared_ptr<ui::ViewController>& topmost)
{
    auto wizard = make<VoruzaDevicePenSetupViewController>();
    // Must come before the first createStepController call, which passes topmost_ on to the new
    // step.
    wizard->topmost_ = topmost;
    wizard->steps_.push_back(wizard->createStepController<VoruzaDevicePenSetupColorViewController>());
    wizard->steps_.push_back(wizard->createStepController<VoruzaDevicePenSetupNameViewController>());
    auto style = wizard->createStepController<VoruzaDevicePenSetupWritingStyleViewController>();
    auto pen = Support::connectedPen();
    // The style page is given its value here, once. The colour and name pages are prepared each
    // time they are about to be shown instead.
    style->setWritingStyle(pen ? pen->penWritingStyle() : 4);
    wizard->steps_.push_back(style);
    if (!(pen && pen->isPenCirraneAccountConfigured()))
        wizard->steps_.push_back(wizard->createStepController<VoruzaDevicePenSetupAuthViewController>());
    wizard->steps_.push_back(wizard->createStepController<VoruzaDevicePenSetupSummaryViewController>());
    wizard->currentPage_ = 0;
    wizard->editFlag_ = false;
    return wizard;
}

// Uses shared_from_this, which needs a shared pointer that already owns the wizard. That is why
// the steps are made in the factory after make and not in the constructor.
template <class Step> std::shared_ptr<Step> VoruzaDevicePenSetupViewController::createStepController()
{
    auto step = Step::create();
    step->setDelegate(std::static_pointer_cast<VoruzaDevicePenSetupViewController>(shared_from_this()));
    step->setTopmostViewController(topmost_);
    return step;
}

// Gives null for a page outside the list, such as -1, or 5 when there are 5 steps. The dynamic
// casts in the callers turn that null into another null, so a notice for such a page does nothing.
std::shared_ptr<VoruzaDevicePenSetupStepViewController>
VoruzaDevicePenSetupViewController::stepAt(std::int64_t page) const
{
    return page >= 0 && page < std::int64_t(steps_.size()) ? steps_[std::size_t(page)] : nullptr;
}

// The unchecked cast relies on loadView, which installs a view of exactly this type.
std::shared_ptr<VoruzaDevicePenSetupView> VoruzaDevicePenSetupViewController::setupView()
{
    return std::static_pointer_cast<VoruzaDevicePenSetupView>(view());
}

void VoruzaDevicePenSetupViewController::loadView()
{
    // The page count is fixed from here on, so steps_ must not grow or shrink after the view is
    // loaded.
    auto view = VoruzaDevicePenSetupView::initWithFrameAndPageCount({0, 0, kSide, kSide}, std::int64_t(steps_.size()));
    view->setCurrentPage(currentPage_);
    view->setDelegate(std::static_pointer_cast<VoruzaDevicePenSetupViewController>(shared_from_this()));
    view->setAutoresizingMask(ui::ViewAutoresizingNone);
    setView(view);
    view->setBackgroundColor(ui::Color{1, 1, 1, 1});
}

// Runs on every layout pass. Framing the view and placing the pages are repeated each time, while
// adopting the steps, wiring Edit and choosing the mode are each guarded so that they happen once.
void VoruzaDevicePenSetupViewController::viewDidLayoutSubviews()
{
    auto view = setupView();
    view->setFrame({0, 0, kSide, kSide});
    auto self = std::static_pointer_cast<ui::ViewController>(shared_from_this());
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        view->setupPage(std::int64_t(i), *steps_[i]);
        // A step that already has this wizard as its parent is skipped, so later passes do not add
        // it again or repeat its appearance calls.
        if (steps_[i]->parentViewController() != this) {
            addChildViewController(steps_[i]);
            steps_[i]->didMoveToParentViewController(this);
            // A page joining a wizard on screen appears with it (the colour page forces palm rejection on).
            if (view->window()) {
                steps_[i]->beginAppearanceTransition(true, false);
                steps_[i]->endAppearanceTransition();
            }
        }
    }
    if (!editTargetAdded_) {
        // Once: the button keeps every action it is given.
        editTargetAdded_ = true;
        // The view owns the button and the wizard owns the view, so a strong capture in the
        // button's action would keep all three alive for good.
        std::weak_ptr<VoruzaDevicePenSetupViewController> weak =
            std::static_pointer_cast<VoruzaDevicePenSetupViewController>(self);
        view->editButton()->addTarget(ns::Selector(this, "editPenButtonHandler:",
                                                   [weak] {
                                                       if (auto s = weak.lock())
                                                           s->editPenButtonHandler();
                                                   }),
                                      VoruzaDevicePenSetupButton::TouchArea::Frame);
    }
    // The mode is chosen at the first layout only: chosen again at every pass, a later one (a rotation, the
    // keyboard) would throw an edit begun with Edit back to the summary and drop what was picked.
    if (modeChosen_)
        return;
    // Set before the move below, so that a layout pass caused by the jump finds the choice already
    // made.
    modeChosen_ = true;
    auto pen = Support::connectedPen();
    // A factory-fresh pen stays on the first page with the flag up, so its choices are written
    // when the summary comes. In every other case, no pen included, the flag goes down before the
    // jump, because entering the summary with it up would write to the pen.
    if (pen && pen->isFactoryFresh()) {
        editFlag_ = true;
    } else {
        editFlag_ = false;
        view->gotoLastStep(false);
    }
}

void VoruzaDevicePenSetupViewController::viewWillAppear(bool)
{
    if (auto manager = Support::penManager())
        manager->registerPenManagerDelegate(
            std::static_pointer_cast<VoruzaDevicePenSetupViewController>(shared_from_this()));
    // The first page is not reached by a move, so its preparation is asked for here. currentPage_
    // is set to 0 in the factory and does not follow the view's own index, so this prepares the
    // colour page at each appearance.
    willPresentNextPage(currentPage_);
}

// Balances the registration made in viewWillAppear, so the wizard listens for a lost pen only
// between the two calls.
void VoruzaDevicePenSetupViewController::viewWillDisappear(bool)
{
    if (auto manager = Support::penManager())
        manager->unregisterPenManagerDelegate(this);
}

// Picks by type and not by index, because the index of the summary depends on whether the account
// page exists. The choices are only remembered here; nothing is written to the pen.
void VoruzaDevicePenSetupViewController::didFinishCurrentPage(std::int64_t page)
{
    auto step = stepAt(page);
    if (auto colour = std::dynamic_pointer_cast<VoruzaDevicePenSetupColorViewController>(step)) {
        selectedColor_ = colour->selectedColor();
    } else if (auto name = std::dynamic_pointer_cast<VoruzaDevicePenSetupNameViewController>(step)) {
        selectedName_ = name->selectedName();
    } else if (auto style = std::dynamic_pointer_cast<VoruzaDevicePenSetupWritingStyleViewController>(step)) {
        selectedWritingStyle_ = style->writingStyle();
    } else if (auto auth = std::dynamic_pointer_cast<VoruzaDevicePenSetupAuthViewController>(step)) {
        // The account page is stopped before its link state is read. The text chosen from it is
        // provisional: updateSummaryWithPenInfo sets emailLink_ again from the pen.
        auth->stopView();
        emailLink_ = Support::text(auth->isOwnerLinked() ? "IDS_NIBBET_SETUP_EMAIL_LINKED"
                                                         : "IDS_NIBBET_SETUP_EMAIL_NOT_LINKED");
    }
}

void VoruzaDevicePenSetupViewController::willPresentNextPage(std::int64_t page)
{
    auto step = stepAt(page);
    if (auto colour = std::dynamic_pointer_cast<VoruzaDevicePenSetupColorViewController>(step)) {
        colour->setupPenColor();
    } else if (auto name = std::dynamic_pointer_cast<VoruzaDevicePenSetupNameViewController>(step)) {
        name->resetView();
    } else if (auto auth = std::dynamic_pointer_cast<VoruzaDevicePenSetupAuthViewController>(step)) {
        auth->resetView();
        // Written whatever the mode, so the link made here registers the pen under its new name.
        if (auto pen = Support::connectedPen()) {
            // An empty choice leaves the pen's own value alone. The writing style is not written
            // at this point; it goes out with the save made on entering the summary.
            if (selectedColor_)
                pen->setIdentityColor(*selectedColor_);
            if (selectedName_)
                pen->setIdentityName(*selectedName_);
        }
    } else if (auto summary = std::dynamic_pointer_cast<VoruzaDevicePenSetupSummaryViewController>(step)) {
        // With the flag up, the summary is refreshed from the save's completion and not straight
        // away, because it reads its values back from the pen and would otherwise show the old
        // ones.
        if (editFlag_) {
            std::weak_ptr<VoruzaDevicePenSetupSummaryViewController> weakSummary = summary;
            std::weak_ptr<VoruzaDevicePenSetupViewController> weak =
                std::static_pointer_cast<VoruzaDevicePenSetupViewController>(shared_from_this());
            // Both the wizard and the summary page may be gone by the time the write completes, so
            // each is held weakly and the update runs only if both are still there.
            const bool saving = savePenInformationWithCompletion([weak, weakSummary] {
                auto s = weak.lock();
                auto sum = weakSummary.lock();
                if (s && sum)
                    s->updateSummaryWithPenInfo(*sum);
            });
            (void)saving; // always YES: the write reports through its completion
        } else {
            updateSummaryWithPenInfo(*summary);
        }
    }
}

// Going back needs less work than going forward: the account page has its owner link configured
// before it is reset, the name page is reset, and the other pages are left as they are.
void VoruzaDevicePenSetupViewController::willPresentPreviousPage(std::int64_t page)
{
    auto step = stepAt(page);
    if (auto name = std::dynamic_pointer_cast<VoruzaDevicePenSetupNameViewController>(step)) {
        name->resetView();
    } else if (auto auth = std::dynamic_pointer_cast<VoruzaDevicePenSetupAuthViewController>(step)) {
        auth->configureOwnerLink();
        auth->resetView();
    }
}

// Always returns a text, so the view's default title is not used with this delegate. The account
// page is optional and therefore offers Skip in place of Next.
std::optional<std::string> VoruzaDevicePenSetupViewController::textForNextButton(std::int64_t page)
{
    const bool signIn = std::dynamic_pointer_cast<VoruzaDevicePenSetupAuthViewController>(stepAt(page)) != nullptr;
    return Support::text(signIn ? "IDS_NIBBET_SETUP_SKIP_BTN" : "IDS_NIBBET_SETUP_NAV_NEXT_BTN");
}

// Raises the flag without moving the pages itself. It is not lowered again after the first layout,
// so each later entry into the summary saves the choices.
void VoruzaDevicePenSetupViewController::editPenButtonHandler()
{
    ns::logDebug("@@@ editPenButtonHandler\n");
    editFlag_ = true;
}

// Cancelling closes the wizard without undoing anything: colour, name or style already written on
// entering the account page or the summary stays on the pen.
void VoruzaDevicePenSetupViewController::cancel()
{
    close();
}

void VoruzaDevicePenSetupViewController::close()
{
    // A disconnection while closing asks again; the wizard closes once.
    if (closing_)
        return;
    closing_ = true;
    std::weak_ptr<VoruzaDevicePenSetupViewController> weak =
        std::static_pointer_cast<VoruzaDevicePenSetupViewController>(shared_from_this());
    // Shared by both ways of closing below, so the delegate hears of the dismissal in either case,
    // provided that it and the wizard still exist.
    auto finish = [weak] {
        if (auto s = weak.lock())
            if (auto d = s->delegate())
                d->dismissed();
    };
    // A wizard that was presented, or that sits in a navigation controller, is dismissed first and
    // reports afterwards. One embedded in some other way has nothing to dismiss, so removing it is
    // left to the delegate.
    if (presentingViewController() || navigationController())
        dismissViewControllerAnimated(false, finish);
    else
        finish();
}

void VoruzaDevicePenSetupViewController::showResetAlert(const std::string& message)
{
    ui::AlertView::create(Support::withShortName("IDS_NIBBET_SETUP_RESET_PEN_TITLE"), message, {},
                          Support::text("IDS_OK_BTN"), {})
        ->show();
}

// Does nothing when no pen is connected. On success the wizard closes and an alert confirms the
// reset; on failure the alert appears over a wizard that stays open, so the reset can be tried
// again.
void VoruzaDevicePenSetupViewController::reset()
{
    auto pen = Support::connectedPen();
    if (!pen)
        return;
    std::weak_ptr<VoruzaDevicePenSetupViewController> weak =
        std::static_pointer_cast<VoruzaDevicePenSetupViewController>(shared_from_this());
    pen->resetToFactoryDefaultsWithCompletion(
        [weak] {
            ns::dispatch::async(ns::dispatch::mainQueue(), [weak] {
                // This strong pointer keeps the wizard alive to the end of the block, even if
                // close() makes its delegate drop the last other reference before the alert is
                // shown.
                auto s = weak.lock();
                if (!s)
                    return;
                const std::string message = Support::withShortName("IDS_NIBBET_SETUP_PEN_RESET_MSG");
                s->close();
                s->showResetAlert(message);
            });
        },
        [weak](const ns::ErrorPtr&) {
            ns::dispatch::async(ns::dispatch::mainQueue(), [weak] {
                if (auto s = weak.lock())
                    s->showResetAlert(Support::withShortName("IDS_NIBBET_SETUP_PEN_RESET_ERROR_MSG", 2));
            });
        });
}

// A step that finishes by itself moves on through the same view call that serves as the wizard's
// step forward, so the page order stays the view's business.
void VoruzaDevicePenSetupViewController::stepCompleted()
{
    setupView()->gotoNextStep();
}

void VoruzaDevicePenSetupViewController::penTouchBegan()
{
    setupView()->disableScrolling();
}

void VoruzaDevicePenSetupViewController::penTouchEnded()
{
    setupView()->enableScrolling();
}

// True means only that the save was asked for. With no pen connected the completion never runs, so
// nothing that must happen in every case should depend on it.
bool VoruzaDevicePenSetupViewController::savePenInformationWithCompletion(std::function<void()> completion)
{
    ns::logDebug("@@@ savePenInformationWithCompletion\n");
    savePenInformationWithCompletionInBackground(std::move(completion), selectedColor_, selectedName_,
                                                 (unsigned long)selectedWritingStyle_);
    return true;
}

// Runs on the caller's thread and issues the identity writes directly; only the completion is
// posted, to the main queue.
void VoruzaDevicePenSetupViewController::savePenInformationWithCompletionInBackground(
    std::function<void()> completion, const std::optional<cg::Color>& withColor,
    const std::optional<std::string>& withName, unsigned long withStyle)
{
    auto pen = Support::connectedPen();
    if (!pen)
        return;
    if (withColor)
        pen->setIdentityColor(*withColor);
    if (withName)
        pen->setIdentityName(*withName);
    // Issued last, because its callback is the one that signals the end of the whole save. The
    // colour and the name have no callback of their own here.
    pen->setWritingStyle(
        withStyle, true,
        [completion] {
            if (completion)
                ns::dispatch::async(ns::dispatch::mainQueue(), completion);
        },
        [](const ns::ErrorPtr&) {
            // The summary keeps what it showed; the pen model has logged the refusal.
        });
}

// Shows what the pen reports and not the selected fields, so the summary reflects what was really
// stored. Without a pen it shows no colour, an empty name, the unlinked text and style 0.
void VoruzaDevicePenSetupViewController::updateSummaryWithPenInfo(VoruzaDevicePenSetupSummaryViewController& summary)
{
    auto pen = Support::connectedPen();
    summary.setPenColor(pen ? std::optional<cg::Color>(pen->identityColor()) : std::nullopt);
    summary.setPenName(pen ? pen->identityNameOrVendorModelName().value_or("") : "");
    emailLink_ = Support::text(pen && pen->isPenCirraneAccountConfigured() ? "IDS_NIBBET_SETUP_EMAIL_LINKED"
                                                                           : "IDS_NIBBET_SETUP_EMAIL_NOT_LINKED");
    summary.setEmailAddress(emailLink_);
    summary.setWritingStyle(pen ? pen->penWritingStyle() : 0);
}
