/*
 * Reacts to changes of the account, the app mode and the task queue, and turns them into token
 * hand-overs, context switches and merges. A sign-in or cloud change first settles which asset
 * context applies and then gives it the token; if the token has no string, a refresh is marked as
 * needed and runs as soon as there is a network. Two flags carry the refresh state between
 * observers, completions and delayed retries. Downloaded projects are merged at once when the user
 * is idle, otherwise when an observer next finds that to be so. Library callbacks arrive on the
 * main queue and concern the current brush library.
 */
#include "app/sync/SyncManager.h"

#include "app/model/AppData.h"
#include "app/model/AppDataConstants.h"
#include "app/model/AppState.h"
#include "app/model/Model.h"
#include "app/page/PageRenditionManager.h"
#include "app/tools/base/ToolCommands.h"
#include "brushdata/BrushesManager.h"
#include "kit/Localization.h"
#include "kit/TWKModelTaskQueue.h"
#include "kit/account/TWKAccountCommands.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/VoruzaCloudServiceSession.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/Object.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/objects/Selector.h"

#include <chrono>

namespace {

constexpr VoruzaCloudServiceType kStorageService = 4;
constexpr auto kTokenRetryDelay = std::chrono::seconds(60);
constexpr auto kCloudsRetryDelay = std::chrono::seconds(30);
// These names are also the keys for cancelling: a delayed retry is found again only if the
// scheduling and the cancelling call use the same one.
constexpr const char kRefreshTokenSelector[] = "refreshToken";
constexpr const char kRefreshCloudsSelector[] = "refreshClouds";

// addObservers picks these by index, so their order must match the handlers there.
const char* const kAccountPaths[] = {"instance.authenticationState", "instance.networkState", "instance.defaultCloud"};
constexpr const char kAppModePath[] = "instance.appMode";
constexpr const char kUnfinishedPath[] = "mainQueue.unfinishedCount";

std::shared_ptr<SyncManager>& slot()
{
    // Never destroyed: the manager lives as long as the process and must not outlive what it observes.
    static auto* manager = new std::shared_ptr<SyncManager>;
    return *manager;
}

TWKAuthenticationState authenticationState()
{
    // A missing account counts as signed out, which sends updateTokenState down the path that
    // clears the token.
    auto account = TWKAccountModel::instance();
    return account ? account->authenticationState() : TWKAuthenticationState::SignedOut;
}

bool isSignedIn()
{
    return authenticationState() == TWKAuthenticationState::SignedIn;
}

bool hasNetwork()
{
    auto account = TWKAccountModel::instance();
    return account && account->networkState() != 0;
}

std::shared_ptr<TWKAnyAssetContext> assetContext()
{
    auto model = Model::instance();
    return model ? model->assetContext() : nullptr;
}

std::shared_ptr<TWKVoruzaLibraryFacade> libraryFacade()
{
    auto model = Model::instance();
    return model ? model->voruzaLibraryFacade() : nullptr;
}

std::shared_ptr<AppState> appState()
{
    auto model = Model::instance();
    return model && model->appData() ? model->appData()->appState() : nullptr;
}

// The user is on the project list and nothing waits on the task queue.
bool userIsIdle()
{
    auto model = Model::instance();
    return model && model->appMode() == AppMode::Organizer && TWKModelTaskQueue::mainQueue()->unfinishedCount() == 0;
}

void clearRenditions(const std::shared_ptr<TWKAnyProjectAsset>& project)
{
    auto model = Model::instance();
    auto renditions = model ? model->pageRenditions() : nullptr;
    // A project with no record behind it is skipped.
    if (auto record = TWKProjectAssetBehind(project); renditions && record)
        renditions->clearRenditionsForProject(record);
}

} // namespace

std::shared_ptr<SyncManager> SyncManager::instance()
{
    return slot();
}

void SyncManager::setInstance(std::shared_ptr<SyncManager> manager)
{
    slot() = std::move(manager);
}

std::shared_ptr<SyncManager> SyncManager::create()
{
    // Registration waits until make_shared has returned, because weak_from_this() is still empty
    // inside the constructor.
    auto manager = std::make_shared<SyncManager>();
    manager->addLibraryObserver();
    return manager;
}

SyncManager::SyncManager() = default;

SyncManager::~SyncManager()
{
    // The observers capture a plain this, so they have to go before the object does. The last call
    // names no selector and so covers the token retry and the cloud retry alike.
    removeLibraryObserver();
    removeObservers();
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

void SyncManager::start()
{
    // Observers report changes only, so the present state is handled once by the two calls after
    // this. A second start() adds no observers but repeats those calls.
    addObservers();
    updateTokenState();
    refreshClouds();
}

// MARK: observers

void SyncManager::addObservers()
{
    if (!observers_.empty())
        return;
    auto account = ns::ClassObject::named("TWKAccountModel");
    observers_.push_back(account->addObserver(kAccountPaths[0], [this](auto&&...) { updateUserIDAndTokenState(); }));
    observers_.push_back(account->addObserver(kAccountPaths[1], [this](auto&&...) { updateTokenRefresh(); }));
    observers_.push_back(account->addObserver(kAccountPaths[2], [this](auto&&...) {
        // The cloud comes first: it may replace the asset context, and the token must go to the
        // new one.
        updateCloud();
        updateTokenState();
    }));
    observers_.push_back(
        ns::ClassObject::named("Model")->addObserver(kAppModePath, [this](auto&&...) { mergeIfIdle(); }));
    observers_.push_back(ns::ClassObject::named("TWKModelTaskQueue")->addObserver(kUnfinishedPath, [this](auto&&...) {
        mergeIfIdle();
    }));
}

void SyncManager::removeObservers()
{
    // Dropping the connections ends the observation, and isStarted() becomes false with it.
    observers_.clear();
}

void SyncManager::mergeIfIdle()
{
    // Both the mode and the queue observer end here and both conditions are tested, so whichever
    // is met last sets off the merge.
    if (userIsIdle())
        mergeAllDownloadedProjects();
}

// MARK: user, cloud and token

bool SyncManager::isSameUserAndCloud() const
{
    auto account = TWKAccountModel::instance();
    auto context = assetContext();
    // Without a user id the answer is "different", so the callers consider a context switch.
    if (!account || !context || !account->userId())
        return false;
    return *account->userId() == context->userId() &&
           TWKAccountModel::compareCloud(account->defaultCloud(), context->cloud());
}

void SyncManager::updateUserIDAndTokenState()
{
    if (!isSignedIn()) {
        updateTokenState();
        return;
    }
    if (isSameUserAndCloud()) {
        // The context already fits, so only the library facade receives the account's current
        // cloud object.
        if (auto facade = libraryFacade())
            facade->updateCloud(TWKAccountModel::instance()->defaultCloud());
        updateTokenState();
        return;
    }
    // With several clouds the user picks one first; the default-cloud observer goes on from there.
    if (VoruzaCloudManager::sharedManager()->clouds().size() == 1) {
        // Switched before the token is handed over, so that the token reaches the new context.
        // With no cloud or with two, neither step runs here.
        resetAssetContext();
        updateTokenState();
    }
}

void SyncManager::updateCloud()
{
    if (!isSignedIn())
        return;
    if (isSameUserAndCloud()) {
        if (auto facade = libraryFacade())
            facade->updateCloud(TWKAccountModel::instance()->defaultCloud());
    } else {
        resetAssetContext();
    }
}

void SyncManager::resetAssetContext()
{
    // Both observer calls look the library manager up afresh, so deregistration goes to the one in
    // place before the switch and registration to the one found after it.
    removeLibraryObserver();
    auto account = TWKAccountModel::instance();
    if (auto model = Model::instance(); model && account) {
        // A failed switch is only logged; the steps below still run, so the manager is registered
        // again in either case.
        if (auto error = model->updateAssetContextWithUserId(account->userId(), account->defaultCloud()))
            ns::log(ns::LogLevel::Error,
                    "SyncManager: the asset context could not be switched: " + error->description());
    }
    addLibraryObserver();
    ToolCommands::setCurrentBrushLibrary(nullptr);
    if (auto facade = libraryFacade())
        facade->refreshLibraries();
}

void SyncManager::updateTokenState()
{
    // Signed out clears everything, signed in hands the token over or asks for a refresh, and any
    // other state leaves token and flags as they are.
    const TWKAuthenticationState state = authenticationState();
    if (state == TWKAuthenticationState::SignedOut) {
        // A retry still waiting from the old sign-in must not fire after the token has been
        // dropped.
        ns::RunLoop::main().cancelPreviousPerformRequests(this, kRefreshTokenSelector);
        tokenNeedsRefresh_ = false;
        accountToken_ = nullptr;
        if (auto context = assetContext())
            context->setAccountToken(nullptr);
    } else if (state == TWKAuthenticationState::SignedIn) {
        auto account = TWKAccountModel::instance();
        accountToken_ = account->getAccountToken();
        // The token object can exist without a string. It is kept in accountToken_ even then,
        // since refreshToken uses that object for the refresh.
        auto token = accountToken_ ? accountToken_->getToken() : std::nullopt;
        if (token) {
            setAuthTokenOnStorageSession(*token);
            if (auto context = assetContext())
                context->setAccountToken(accountToken_);
        } else {
            setTokenNeedsRefresh();
        }
    }
}

void SyncManager::setAuthTokenOnStorageSession(const std::string& token)
{
    auto account = TWKAccountModel::instance();
    // Each link of this chain may be missing, in which case the token is simply not set.
    auto cloud = account ? account->defaultCloud() : nullptr;
    auto session = cloud ? cloud->sessionForService(kStorageService) : nullptr;
    auto service = session ? session->serviceForSchemaId(std::nullopt) : nullptr;
    // A service that has a token keeps it: the session refreshes its own.
    if (service && !service->authToken())
        service->setAuthToken(token);
}

void SyncManager::setTokenNeedsRefresh()
{
    if (!isSignedIn())
        return;
    // The mark is set before the network is checked, so that offline it stays and
    // updateTokenRefresh picks it up when the connection returns.
    tokenNeedsRefresh_ = true;
    if (hasNetwork())
        refreshToken();
}

void SyncManager::updateTokenRefresh()
{
    if (!tokenNeedsRefresh_)
        return;
    // Going offline cancels the waiting retry but keeps the mark, so regaining the network starts
    // the refresh at once instead of after the rest of the delay.
    if (!hasNetwork())
        ns::RunLoop::main().cancelPreviousPerformRequests(this, kRefreshTokenSelector);
    else if (isSignedIn())
        refreshToken();
}

void SyncManager::refreshToken()
{
    // Observers, rejected tokens and the delayed retry can all lead here, so every condition is
    // tested again and only one refresh is outstanding at a time.
    if (refreshingToken_ || !tokenNeedsRefresh_ || !isSignedIn() || !hasNetwork())
        return;
    auto token = accountToken_ ? accountToken_ : TWKAccountModel::instance()->getAccountToken();
    // Without a token no completion would ever clear the outstanding mark.
    if (!token)
        return;
    // Set before the request, so that a completion running inside the call would still be the one
    // to clear it.
    refreshingToken_ = true;
    ns::RunLoop::main().cancelPreviousPerformRequests(this, kRefreshTokenSelector);
    std::weak_ptr<SyncManager> weak = weak_from_this();
    // Weak: the token holds this callback, and the account service holds the token until the refresh ends.
    std::weak_ptr<TWKAccountToken> weakToken = token;
    token->refreshAsync(
        [weak, weakToken](bool success) {
            auto self = weak.lock();
            auto refreshed = weakToken.lock();
            if (self && refreshed)
                self->tokenRefreshed(refreshed, success);
        },
        false);
}

void SyncManager::tokenRefreshed(const std::shared_ptr<TWKAccountToken>& token, bool success)
{
    // Cleared before the sign-in check: a sign-out during the refresh would otherwise block every
    // later one.
    refreshingToken_ = false;
    if (!isSignedIn())
        return;
    if (!success) {
        // tokenNeedsRefresh_ stays true on this path; without it the retry would return at once
        // from refreshToken. The weak selector does not keep the manager alive during the wait.
        ns::RunLoop::main().performSelector(
            ns::Selector::weak(shared_from_this(), kRefreshTokenSelector, &SyncManager::refreshToken),
            kTokenRetryDelay);
        return;
    }
    tokenNeedsRefresh_ = false;
    accountToken_ = token;
    if (auto string = token->getToken())
        setAuthTokenOnStorageSession(*string);
    if (auto context = assetContext())
        context->setAccountToken(token);
}

void SyncManager::refreshClouds()
{
    if (!isSignedIn())
        return;
    std::weak_ptr<SyncManager> weak = weak_from_this();
    VoruzaCloudManager::sharedManager()->refreshClouds(
        [weak](const VoruzaCloudManager::Clouds&) {
            if (auto self = weak.lock())
                self->cloudsRefreshed();
        },
        [weak](const ns::ErrorPtr&) {
            auto self = weak.lock();
            // A failure after signing out schedules nothing. While signed in, each failed attempt
            // leads to another after the delay.
            if (self && isSignedIn())
                ns::RunLoop::main().performSelector(
                    ns::Selector::weak(self, kRefreshCloudsSelector, &SyncManager::refreshClouds), kCloudsRetryDelay);
        });
}

void SyncManager::cloudsRefreshed()
{
    if (!isSignedIn())
        return;
    // The manager's default is preferred and the public cloud is the fallback; with neither, the
    // account's access is reported as expired.
    auto cloud = VoruzaCloudManager::sharedManager()->defaultCloud();
    if (!cloud)
        cloud = TWKAccountModel::getPublicCloud();
    if (!cloud) {
        TWKAccountCommands::cloudAccessHasExpired();
        return;
    }
    auto context = assetContext();
    // The cloud is accepted only if it matches the one the asset context uses. A mismatch is
    // reported as expired access, not answered with a context switch.
    if (TWKAccountModel::compareCloud(cloud, context ? context->cloud() : nullptr))
        TWKAccountCommands::setDefaultCloud(cloud);
    else
        TWKAccountCommands::cloudAccessHasExpired();
}

// MARK: merges

void SyncManager::mergeAllDownloadedProjects()
{
    if (auto context = assetContext()) {
        // The callback captures nothing of the manager, so it does not depend on the manager still
        // existing when the merge ends.
        context->mergeAllDownloadedAssets([](const TWKAnyAssetContext::MergedProjects& projects) {
            for (const auto& project : projects)
                clearRenditions(project);
        });
    }
}

void SyncManager::TWKAssetContextTokenInvalid(TWKAnyAssetContext&)
{
    // updateTokenState would hand the same token over again as long as it has a string, so a
    // rejected one goes straight to the refresh.
    setTokenNeedsRefresh();
}

void SyncManager::TWKAssetContextDownloadedChanges(TWKAnyAssetContext&,
                                                   const std::shared_ptr<TWKAnyProjectAsset>& project)
{
    // Otherwise the observers merge once the user is back on the project list.
    if (userIsIdle())
        mergeProject(project);
}

void SyncManager::mergeProject(const std::shared_ptr<TWKAnyProjectAsset>& project)
{
    // The project is known here, so its renditions go before the merge; the bulk merge learns only
    // in its callback which projects were merged.
    clearRenditions(project);
    if (auto context = assetContext())
        context->mergeDownloadedAsset(project);
}

// MARK: design libraries

void SyncManager::addLibraryObserver()
{
    auto manager = VoruzaLibraryManager::sharedInstance();
    if (!manager)
        return;
    VoruzaLibraryDelegateStartupOptions options;
    // Limits the delegate to brush elements.
    options.setElementTypesFilter(std::vector<std::string>{AppDataConstants::brushElementType()});
    manager->registerDelegate(weak_from_this(), options);
}

void SyncManager::removeLibraryObserver()
{
    // Takes the plain pointer, which still works in the destructor, where weak references have
    // already expired.
    if (auto manager = VoruzaLibraryManager::sharedInstance())
        manager->deregisterDelegate(this);
}

std::shared_ptr<ns::OperationQueue> SyncManager::libraryQueue()
{
    // Keeps the library callbacks on the main thread, where the members are used without a lock.
    return ns::OperationQueue::mainQueue();
}

void SyncManager::libraryWasUpdated(const std::shared_ptr<VoruzaLibraryComposite>& library)
{
    auto state = appState();
    // Updates of libraries other than the current brush library are ignored.
    if (!state || !library || library->libraryId() != state->currentBrushesLibraryGUID())
        return;
    if (auto brushes = BrushesManager::instance())
        brushes->updateFromLibrary(state->currentBrushesLibraryGUID());
}

void SyncManager::libraryWasDeleted(const std::string& libraryId)
{
    auto state = appState();
    if (state && libraryId == state->currentBrushesLibraryGUID())
        state->setCurrentBrushesLibraryGUID("");
}

void SyncManager::libraryWasUnshared(const std::string& libraryId, const std::string&)
{
    // The library is no longer available to this user, so losing the share is handled like a
    // deletion.
    libraryWasDeleted(libraryId);
}

void SyncManager::syncFinished()
{
    auto state = appState();
    // A brush library already chosen is left alone; a default is looked for only when none is set
    // and the user is signed in.
    if (!state || !state->currentBrushesLibraryGUID().empty() || !isSignedIn())
        return;
    auto manager = VoruzaLibraryManager::sharedInstance();
    if (!manager)
        return;
    auto library = manager->getDefaultLibrary();
    if (!library) {
        // syncOnCommit() returns false, so a newly made library needs the explicit sync that
        // follows.
        library = manager->newLibraryWithName(
            twk::LocalizeZString("$$$/SyncManager/DefaultLibrary/MyLibrary=My Library"), nullptr);
        manager->sync();
    }
    ToolCommands::setCurrentBrushLibrary(library);
}
