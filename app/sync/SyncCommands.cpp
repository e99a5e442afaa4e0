/*
 * Checks the account or model state before passing each request on to the account commands, the
 * asset context or the library facade, and does nothing when the object it needs is missing or the
 * state does not fit. Both sign-in routes share one start function and one completion, which
 * returns to the main thread, updates the account data and then queues the first-launch check.
 * That check makes the first project if the store is empty and records that it has run.
 */
#include "app/sync/SyncCommands.h"

#include "app/model/AppData.h"
#include "app/model/AppDataConstants.h"
#include "app/model/AppState.h"
#include "app/model/Model.h"
#include "app/page/ProjectOperations.h"
#include "app/tools/base/ToolOperations.h"
#include "kit/TWKCommandError.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/account/TWKAccountCommands.h"
#include "kit/account/TWKAccountModel.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <string>

namespace {

// The text travels inside a command-failed error; with no presenter installed the message is
// dropped.
void presentNoNetwork(const std::string& message)
{
    if (auto presenter = TWKErrorPresenter::instance())
        presenter->presentError(twk::NSCommandFailed(message, nullptr));
}

void signedInFollowUp()
{
    // The completion ignores its flag, so the account's own state decides here whether the sign-in
    // succeeded.
    auto account = TWKAccountModel::instance();
    if (!account || account->authenticationState() != TWKAuthenticationState::SignedIn)
        return;
    TWKAccountCommands::updateAllAccountData();
    // Queued even though this already runs on the main thread, so the check starts only after the
    // current work has returned.
    ns::dispatch::async(ns::dispatch::mainQueue(), [] { SyncCommands::verifyFirstLaunch(); });
}

// The identity flow may end on another thread; the account data and its observers belong to the main one.
void completion(bool)
{
    if (ns::RunLoop::isMainThread())
        signedInFollowUp();
    else
        ns::dispatch::async(ns::dispatch::mainQueue(), [] { signedInFollowUp(); });
}

void startSignIn(bool createID, const std::string& noNetworkMessage)
{
    auto account = TWKAccountModel::instance();
    // Any state other than SignedOut ends the request silently, so a repeated tap cannot start a
    // second flow once the state has changed.
    if (!account || account->authenticationState() != TWKAuthenticationState::SignedOut)
        return;
    if (account->networkState() == 0) {
        presentNoNetwork(noNetworkMessage);
        return;
    }
    if (createID)
        TWKAccountCommands::createIDWithCompletionBlock(completion);
    else
        TWKAccountCommands::signInWithCompletionBlock(completion);
}

} // namespace

void SyncCommands::signIn()
{
    startSignIn(false, "$$$/SyncCommands/SignIn/NoNetworkError/NoNetworkTitle=Signing In Requires an Active Network "
                       "Connection");
}

void SyncCommands::createVoruzaID()
{
    startSignIn(true, "$$$/SyncCommands/SignUp/NoNetworkError/NoNetworkTitle=Signing Up Requires an Active Network "
                      "Connection");
}

void SyncCommands::signOut()
{
    auto account = TWKAccountModel::instance();
    if (!account || account->authenticationState() != TWKAuthenticationState::SignedIn)
        return;
    ToolOperations::setToolDefaults();
    TWKAccountCommands::signOut();
}

void SyncCommands::setMinimumNetworkStateForSynchronizing(std::int32_t state)
{
    auto model = Model::instance();
    auto context = model ? model->assetContext() : nullptr;
    // An unchanged value is not written again.
    if (context && context->minimumNetworkStateForSynchronizing() != state)
        context->setMinimumNetworkStateForSynchronizing(state);
}

void SyncCommands::updateSyncAssets()
{
    auto model = Model::instance();
    if (auto context = model ? model->assetContext() : nullptr)
        context->updateAssets();
}

void SyncCommands::updateDesignLibraries()
{
    auto model = Model::instance();
    if (auto facade = model ? model->voruzaLibraryFacade() : nullptr)
        facade->refreshLibraries();
}

void SyncCommands::verifyFirstLaunch()
{
    auto model = Model::instance();
    auto state = model && model->appData() ? model->appData()->appState() : nullptr;
    // Without an app state nothing is marked, so a later call can still do the work.
    if (!state || state->hasLaunchedApplication())
        return;
    auto root = model->rootCollection();
    if (root && root->assetCount() == 0) {
        if (auto error = ProjectOperations::createProjectWithName(AppDataConstants::pellocBookPrefix(), false))
            ns::log(ns::LogLevel::Error, "SyncCommands: the first project could not be made: " + error->description());
    }
    // Also reached when the store already had projects or the creation failed, so the check is not
    // repeated; save() then writes the mark to the store.
    state->setHasLaunchedApplication(true);
    model->save();
}
