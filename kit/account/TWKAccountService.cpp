/*
 * Runs token refreshes, interactive sign-ins and sign-outs through the authentication manager and
 * reports each outcome to the delegate, the registered tokens and the waiting workers.
 * accountState_, guarded by refreshLock_, is the gate: a request that finds it idle or failed
 * starts a run, and one that finds a run in progress joins it. A run first tries a silent refresh
 * and goes on to the sign-in screens if that fails and they were asked for. Its end, like that of
 * a sign-out, passes through imsTaskCompletionHandlerForToken, which settles the state, and a
 * sign-out requested during a run waits for that point.
 */
#include "kit/account/TWKAccountService.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/VoruzaStorageSession.h"
#include "publish/base/content/VoruzaPublishUser.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Window.h"

#include <algorithm>

namespace {

// Values of accountState_. Idle also stands for a last run that succeeded; a new run may start
// from idle or failed.
constexpr std::int64_t kIdle = 0;
constexpr std::int64_t kRefreshing = 1;
constexpr std::int64_t kFailed = 2;
constexpr std::int64_t kLoggingOut = 3;
// Not a state: the service number under which the quota request looks up the cloud's session.
constexpr std::int64_t kStorageService = 4;

std::shared_ptr<ui::ViewController> rootViewController()
{
    auto application = ui::Application::sharedApplicationIfMade();
    auto window = application ? application->keyWindow() : nullptr;
    return window ? window->rootViewController() : nullptr;
}

} // namespace

// MARK: token

std::optional<std::string> TWKAccountToken::getToken()
{
    auto service = owner();
    // This is the last token stored, with no check of its age; a caller whose token is refused has
    // to refresh.
    return service ? service->lastAccessToken() : std::nullopt;
}

bool TWKAccountToken::refresh(bool showUI)
{
    auto service = owner();
    return service && service->refresh(showUI);
}

void TWKAccountToken::refreshAsync(Notifier callback, bool showUI)
{
    // A token holds one callback, so a new request replaces one still waiting. With the service
    // gone, nothing is stored and the callback does not run.
    notifier_ = nullptr;
    if (auto service = owner()) {
        // Stored before the call, because without a device token the run can end, and notify,
        // inside internalAuthenticate.
        notifier_ = std::move(callback);
        service->internalAuthenticate(shared_from_this(), showUI ? 1 : 0);
    }
}

void TWKAccountToken::refreshByCreatingIDAsync(Notifier callback)
{
    notifier_ = nullptr;
    if (auto service = owner()) {
        notifier_ = std::move(callback);
        // With 2, a failed silent refresh leads to the sign-up screen instead of the login screen.
        service->internalAuthenticate(shared_from_this(), 2);
    }
}

void TWKAccountToken::tokenNotifier(bool outcome)
{
    // Moved out and cleared before the call, so a callback that asks for another refresh can store
    // a new notifier without losing it.
    if (auto notifier = std::move(notifier_)) {
        notifier_ = nullptr;
        notifier(outcome);
    }
}

std::shared_ptr<TWKAccountService> TWKAccountToken::owner() const
{
    std::lock_guard lock(ownerMutex_);
    return owner_.lock();
}

void TWKAccountToken::setOwner(std::shared_ptr<TWKAccountService> owner)
{
    std::lock_guard lock(ownerMutex_);
    owner_ = std::move(owner);
}

// MARK: service

std::shared_ptr<TWKAccountService> TWKCreateAccountService(TWKEnvironment environment, const std::string& clientID,
                                                           std::weak_ptr<TWKAccountServiceDelegate> delegate)
{
    return TWKAccountService::initWithEnvironment(environment, clientID, std::move(delegate));
}

TWKAccountService::TWKAccountService(TWKEnvironment, std::string clientID,
                                     std::weak_ptr<TWKAccountServiceDelegate> delegate)
    : clientID_(std::move(clientID)), delegate_(std::move(delegate))
{
    // The tokens are copied once, here; later changes reach the service through its own runs, not
    // from the manager directly.
    auto auth = VoruzaUXAuthManager::sharedManager();
    lastDeviceToken_ = auth->deviceToken();
    lastAccessToken_ = auth->accessToken();
}

std::shared_ptr<TWKAccountToken> TWKAccountService::createAccountToken()
{
    return TWKAccountToken::initWithAccount(shared_from_this());
}

std::int64_t TWKAccountService::accountState() const
{
    std::lock_guard lock(refreshLock_);
    return accountState_;
}

int TWKAccountService::waitingWorkers() const
{
    std::lock_guard lock(refreshLock_);
    return waitingWorkers_;
}

std::optional<std::string> TWKAccountService::lastAccessToken() const
{
    std::lock_guard lock(tokensMutex_);
    return lastAccessToken_;
}

void TWKAccountService::setLastAccessToken(std::optional<std::string> token)
{
    // This mutex may be taken while refreshLock_ is held, as the completion handler and logout do.
    // Taking them in the reverse order could deadlock.
    std::lock_guard lock(tokensMutex_);
    lastAccessToken_ = std::move(token);
}

std::optional<std::string> TWKAccountService::lastDeviceToken() const
{
    std::lock_guard lock(tokensMutex_);
    return lastDeviceToken_;
}

void TWKAccountService::setLastDeviceToken(std::optional<std::string> token)
{
    std::lock_guard lock(tokensMutex_);
    lastDeviceToken_ = std::move(token);
}

ns::ErrorPtr TWKAccountService::noAccessTokenError()
{
    return ns::Error::create(TWKAccountServiceErrorDomain, 1);
}

bool TWKAccountService::refresh(bool showUI)
{
    // The run is carried out on the main thread, so waiting for it there would block the very work
    // being waited for.
    if (ns::RunLoop::isMainThread())
        return false;
    std::unique_lock lock(refreshLock_);
    // Set even when joining a run: the wish is read when the silent attempt fails, so a late
    // request can still bring up the screens.
    if (showUI)
        showUIRequest_ = 1;
    if (accountState_ == kIdle || accountState_ == kFailed) {
        // Set before the work is posted, so a second worker finds a run in progress and just waits
        // for it.
        accountState_ = kRefreshing;
        std::weak_ptr<TWKAccountService> weak = weak_from_this();
        ns::RunLoop::performOnMainThread(
            [weak] {
                if (auto self = weak.lock())
                    self->requestAuthentificationFromWorker();
            },
            false, ns::RunLoopMode::Default);
    }
    // Only a completion's broadcast ends a wait; a wake-up without one waits on.
    ++waitingWorkers_;
    // The lock has been held since the run was posted, so its completion cannot be counted before
    // this read. With 7 seen here, the wait ends once the count is 8.
    std::uint64_t seen = completions_;
    refreshCondition_.wait(lock, [&] { return completions_ != seen; });
    // Another caller may have started a new run before this worker got the lock back; its result
    // is then awaited as well.
    while (accountState_ == kRefreshing) {
        seen = completions_;
        refreshCondition_.wait(lock, [&] { return completions_ != seen; });
    }
    --waitingWorkers_;
    // Failed gives false, and so does logging out, the state that can follow a refresh dropped for
    // a sign-out.
    return accountState_ == kIdle;
}

void TWKAccountService::internalAuthenticate(const std::shared_ptr<TWKAccountToken>& token, std::int64_t showUI)
{
    bool start = false;
    {
        std::lock_guard lock(refreshLock_);
        if (accountState_ == kIdle || accountState_ == kFailed) {
            accountState_ = kRefreshing;
            showUIRequest_ = showUI;
            start = true;
        }
    }
    // Registered before the start, since a run without a device token may finish inside the call
    // below. A token that joins a run is told when that run ends.
    registerForTokenNotifications(token);
    if (start)
        internalAuthenticateWithoutUI();
}

void TWKAccountService::requestAuthentificationFromWorker()
{
    // refresh() has already claimed the state; internalAuthenticate would find the gate taken and
    // start nothing.
    internalAuthenticateWithoutUI();
}

void TWKAccountService::internalAuthenticateWithoutUI()
{
    // Phase 1 is the silent attempt, 2 the one with screens, 0 none. The completion handler moves
    // on to the screens from phase 1 alone.
    phase_ = 1;
    if (!lastDeviceToken()) {
        imsTaskCompletionHandlerForToken(std::nullopt, false);
        return;
    }
    // The callbacks hold the service strongly, so it lives until the manager answers.
    auto self = shared_from_this();
    auto auth = VoruzaUXAuthManager::sharedManager();
    auth->refreshAccess(
        [self, auth](const auto&) { self->imsTaskCompletionHandlerForToken(auth->accessToken(), true); },
        [self](const ns::ErrorPtr& error) {
            self->imsTaskCompletionHandlerForToken(std::nullopt, false);
            // Checked after the outcome has been handled. Codes 2 and 3 also report an expired
            // device token; other errors remain plain failures.
            if (error && error->domain() == VoruzaAuthErrorDomain && (error->code() == 3 || error->code() == 2))
                if (auto delegate = self->delegate())
                    delegate->deviceTokenDidExpire(*self);
        });
}

void TWKAccountService::internalAuthenticateWithUI()
{
    phase_ = 2;
    std::int64_t request;
    {
        std::lock_guard lock(refreshLock_);
        request = showUIRequest_;
    }
    auto parent = rootViewController();
    auto self = shared_from_this();
    auto auth = VoruzaUXAuthManager::sharedManager();
    auto onSuccess = [self, auth](const auto&) {
        // Must come before the completion handler, which discards the access token when no device
        // token is stored.
        self->setLastDeviceToken(auth->deviceToken());
        self->imsTaskCompletionHandlerForToken(auth->accessToken(), true);
    };
    auto onError = [self](const ns::ErrorPtr&) { self->imsTaskCompletionHandlerForToken(std::nullopt, false); };
    if (request == 2)
        auth->promptForSignUp(parent, true, onSuccess, onError);
    else
        auth->login(parent, onSuccess, onError);
}

void TWKAccountService::imsTaskCompletionHandlerForToken(const std::optional<std::string>& token, bool success)
{
    bool dropped = false;
    if (!success && phase_ == 1) {
        std::int64_t request;
        {
            std::lock_guard lock(refreshLock_);
            // A waiting sign-out suppresses the screens, so the run ends here as failed.
            request = pendingLogout_ ? 0 : showUIRequest_;
        }
        if (request != 0) {
            // The state stays refreshing and nothing is counted, so the waiting workers sleep on
            // until the screens are done.
            internalAuthenticateWithUI();
            return;
        }
    }
    phase_ = 0;
    const bool hasDevice = lastDeviceToken().has_value();
    {
        std::lock_guard lock(refreshLock_);
        showUIRequest_ = 0;
        if (pendingLogout_ && accountState_ == kRefreshing) {
            // The user signed out while this refresh ran: its outcome no longer counts.
            pendingLogout_ = false;
            dropped = true;
            // Any state but refreshing would do for the logout() below, which would otherwise
            // postpone itself again; failed also makes the workers' refresh return false.
            accountState_ = kFailed;
        } else {
            setLastAccessToken(hasDevice ? token : std::nullopt);
            accountState_ = success ? kIdle : kFailed;
        }
        // Counted under the lock and before the broadcast, as the waiting workers test this
        // number.
        ++completions_;
    }
    refreshCondition_.notify_all();

    if (dropped) {
        notifyAccessTokenTargets(false);
        logout();
        return;
    }
    bool outcome = false;
    auto delegate = this->delegate();
    if (success) {
        // A finished sign-out arrives as a success without a token and so takes the deauthenticate
        // branch.
        if (lastAccessToken()) {
            if (delegate)
                delegate->accountDidAuthenticate(*this);
            outcome = true;
        } else if (delegate) {
            delegate->accountDidDeauthenticate(*this);
        }
    } else if (delegate) {
        delegate->accountDidFailToAuthenticate(*this);
    }
    // Comes after the delegate, so the callbacks find the account model already updated.
    notifyAccessTokenTargets(outcome);
    if (token && !lastDeviceToken())
        VoruzaUXAuthManager::sharedManager()->logout(nullptr, nullptr);
}

void TWKAccountService::registerForTokenNotifications(const std::shared_ptr<TWKAccountToken>& token)
{
    if (!token)
        return;
    auto& targets = accessTokenNotificationTargets_;
    // Removing an earlier entry keeps each token in the list once, so it gets one call per run.
    targets.erase(std::remove(targets.begin(), targets.end(), token), targets.end());
    targets.push_back(token);
}

void TWKAccountService::notifyAccessTokenTargets(bool outcome)
{
    // A token that registers again from its callback waits for the next refresh.
    std::vector<std::shared_ptr<TWKAccountToken>> targets;
    // The local list also keeps the tokens alive while their callbacks run.
    targets.swap(accessTokenNotificationTargets_);
    for (const auto& token : targets)
        token->tokenNotifier(outcome);
}

void TWKAccountService::logout()
{
    bool signOut = false;
    {
        std::lock_guard lock(refreshLock_);
        if (accountState_ == kRefreshing) {
            // Runs once the refresh has ended, which then counts for nothing.
            pendingLogout_ = true;
            return;
        }
        // Without a device token there is nothing to sign out at the manager: the tokens are
        // cleared and the delegate hears nothing.
        if (lastDeviceToken()) {
            accountState_ = kLoggingOut;
            signOut = true;
        }
        // Cleared before the manager answers, so getToken returns nothing from here on.
        setLastAccessToken(std::nullopt);
        setLastDeviceToken(std::nullopt);
    }
    if (!signOut)
        return;
    auto self = shared_from_this();
    // Both callbacks report success, because the local tokens are already gone: the delegate is
    // told of the sign-out even if the manager's part fails.
    VoruzaUXAuthManager::sharedManager()->logout(
        [self] { self->imsTaskCompletionHandlerForToken(std::nullopt, true); },
        [self](const ns::ErrorPtr&) { self->imsTaskCompletionHandlerForToken(std::nullopt, true); });
}

void TWKAccountService::getFolivoProfileWithCompletionBlock(ProfileCompletion completion)
{
    if (!completion)
        return;
    if (!lastAccessToken()) {
        completion(nullptr, noAccessTokenError());
        return;
    }
    VoruzaPublishUser::meWithCompletion([completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
        if (auto user = response ? response->result.modelAs<VoruzaPublishUser>() : nullptr) {
            completion(user, nullptr);
        } else {
            // Without a response both arguments are null, so a caller must not take a null error
            // for success.
            completion(nullptr, response ? response->error : nullptr);
        }
    });
}

void TWKAccountService::getQuotaWithCompletionBlock(RequestCompletion completion)
{
    if (!completion)
        return;
    const auto token = lastAccessToken();
    if (!token) {
        completion(nullptr, noAccessTokenError());
        return;
    }
    auto cloud = VoruzaCloudManager::sharedManager()->defaultCloud();
    // No cloud, no session or a session of another type all give null and end in the disconnected
    // error below.
    auto session =
        cloud ? std::dynamic_pointer_cast<VoruzaStorageSession>(cloud->sessionForService(kStorageService)) : nullptr;
    if (!session) {
        completion(nullptr, ns::Error::create(VoruzaNetworkErrorDomain, VoruzaNetworkErrorServiceDisconnected));
        return;
    }
    // Fills in a token just where the service has none; one already set is kept.
    if (auto service = session->serviceForSchemaId(std::nullopt); service && !service->authToken())
        service->setAuthToken(token);
    session->quotaInformationOnCompletion(
        [completion](const ns::Value& used, const ns::Value& available, const ns::Value& quota) {
            // The three values are passed on unchanged, and the reader has to use these same keys.
            auto result = ns::Dictionary::create();
            result->setObject(used, "storage_used");
            result->setObject(available, "storage_available");
            result->setObject(quota, "storage_quota");
            completion(result, nullptr);
        },
        [completion](const ns::ErrorPtr& error) { completion(nullptr, error); });
}
