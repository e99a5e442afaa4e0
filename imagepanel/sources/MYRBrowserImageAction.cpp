#include "imagepanel/sources/MYRBrowserImageAction.h"

#include "imagepanel/sources/MYRImageSourceDelegate.h"
#include "imagepanel/MYRResources.h"
#include "kit/TWKCommandResponder.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/account/TWKAccountModel.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/ui/containers/AlertView.h"

bool MYRBrowserImageAction::mayOpenBrowser()
{
    if (numImages_ != 0) {
        doneStrategy();
        return false;
    }
    auto account = TWKAccountModel::instance();
    if (!account || account->networkState() == 0) {
        ui::AlertView::create(myr::LocalizeZString(noNetworkTitle_), std::string(), {},
                              TWKAlertPresenterStrings::alertPresenterOkButton(), {})
            ->show();
        doneStrategy();
        return false;
    }
    // The browser's own sign-in: the account model, which shows the sign-in screens only for a sign-in the person
    // started, would refuse it, and the entry would end without a word.
    auto auth = VoruzaUXAuthManager::sharedManager();
    if (account->authenticationState() == TWKAuthenticationState::SignedOut && auth && !auth->isAuthenticated())
        account->allowSignInScreensForEntry();
    return true;
}

bool MYRBrowserImageAction::handOver(const Add& add)
{
    auto receiver = imageSourceDelegate();
    if (!receiver)
        return false;
    if (!responder_) {
        auto self = std::static_pointer_cast<MYRBrowserImageAction>(shared_from_this());
        responder_ =
            TWKCommandResponder::withTarget(self, &MYRBrowserImageAction::finish, &MYRBrowserImageAction::finishFault);
    }
    if (numImages_ == 0)
        receiver->showProgressIndicator();
    ++numImages_;
    add(*receiver, responder_);
    return true;
}

void MYRBrowserImageAction::finish(const std::any&)
{
    answered();
}

void MYRBrowserImageAction::finishFault(const ns::ErrorPtr&)
{
    // A picture that failed counts like one that arrived; the receiver says what went wrong.
    answered();
}

void MYRBrowserImageAction::answered()
{
    const std::uint64_t before = numImages_;
    if (numImages_ > 0)
        --numImages_;
    if (before > 1)
        return;
    auto self = shared_from_this();
    if (auto receiver = imageSourceDelegate()) {
        receiver->trackImageAnalytics(analyticsSource_, 1);
        receiver->hideProgressIndicator();
    }
    doneStrategy();
}
