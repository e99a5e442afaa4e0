#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class TWKAccountService;
class VoruzaPublishUser;

using TWKEnvironment = std::int64_t;

inline constexpr const char TWKAccountServiceErrorDomain[] = "TWKAccountService";

// Told on the main thread how the user's sign-in went. Every operation is optional.
class TWKAccountServiceDelegate {
public:
    virtual ~TWKAccountServiceDelegate() = default;
    virtual void accountDidAuthenticate(TWKAccountService&) {}
    virtual void accountDidDeauthenticate(TWKAccountService&) {}
    virtual void accountDidFailToAuthenticate(TWKAccountService&) {}
    virtual void deviceTokenDidExpire(TWKAccountService&) {}
};

// What the sync manager and the asset context hold: the current access token and the ways to refresh it.
class TWKAccountToken : public std::enable_shared_from_this<TWKAccountToken> {
public:
    using Notifier = std::function<void(bool outcome)>;

    explicit TWKAccountToken(const std::shared_ptr<TWKAccountService>& owner) : owner_(owner) {}
    static std::shared_ptr<TWKAccountToken> initWithAccount(std::shared_ptr<TWKAccountService> owner)
    {
        return std::make_shared<TWKAccountToken>(std::move(owner));
    }
    virtual ~TWKAccountToken() = default;

    virtual std::optional<std::string> getToken();
    // Blocks a worker thread until the refresh ends; NO at once on the main thread or without an owner.
    virtual bool refresh(bool showUI);
    // Main thread: the callback runs once, when the refresh ends; a second call replaces it.
    virtual void refreshAsync(Notifier callback, bool showUI);
    virtual void refreshByCreatingIDAsync(Notifier callback);
    // Calls the stored callback with the outcome, then forgets it.
    void tokenNotifier(bool outcome);

    std::shared_ptr<TWKAccountService> owner() const;
    void setOwner(std::shared_ptr<TWKAccountService> owner);
    Notifier tokenNotifierBlock() const { return notifier_; }
    void setTokenNotifier(Notifier notifier) { notifier_ = std::move(notifier); }

private:
    mutable std::mutex ownerMutex_;
    // Weak: the service holds the tokens waiting for its refresh, and the account model holds the service.
    std::weak_ptr<TWKAccountService> owner_;
    Notifier notifier_;
};

// Between the application and the authentication manager: one refresh at a time, a blocking form for
// worker threads and an asynchronous one for the main thread, sign-out, and the two account requests.
class TWKAccountService : public std::enable_shared_from_this<TWKAccountService> {
public:
    // The quota: "storage_used", "storage_available" and "storage_quota" as the service gave them.
    using RequestCompletion = std::function<void(const ns::DictionaryPtr& result, const ns::ErrorPtr& error)>;
    // The signed-in person's portfolio record.
    using ProfileCompletion =
        std::function<void(const std::shared_ptr<VoruzaPublishUser>& user, const ns::ErrorPtr& error)>;

    TWKAccountService(TWKEnvironment environment, std::string clientID,
                      std::weak_ptr<TWKAccountServiceDelegate> delegate);
    static std::shared_ptr<TWKAccountService> initWithEnvironment(TWKEnvironment environment, std::string clientID,
                                                                  std::weak_ptr<TWKAccountServiceDelegate> delegate)
    {
        return std::make_shared<TWKAccountService>(environment, std::move(clientID), std::move(delegate));
    }
    virtual ~TWKAccountService() = default;

    std::shared_ptr<TWKAccountToken> createAccountToken();

    bool refresh(bool showUI);
    // Registers `token` and starts a refresh unless one (or a sign-out) runs. `showUI`: 0 silent only,
    // 1 the sign-in screen, 2 the account-creation screen after a failed silent step.
    void internalAuthenticate(const std::shared_ptr<TWKAccountToken>& token, std::int64_t showUI);
    void requestAuthentificationFromWorker();
    void internalAuthenticateWithoutUI();
    void internalAuthenticateWithUI();
    void imsTaskCompletionHandlerForToken(const std::optional<std::string>& token, bool success);
    void registerForTokenNotifications(const std::shared_ptr<TWKAccountToken>& token);
    void notifyAccessTokenTargets(bool outcome);
    void logout();

    // The account requests; callbacks on the main thread.
    virtual void getFolivoProfileWithCompletionBlock(ProfileCompletion completion);
    virtual void getQuotaWithCompletionBlock(RequestCompletion completion);

    std::shared_ptr<TWKAccountServiceDelegate> delegate() const { return delegate_.lock(); }
    std::optional<std::string> lastAccessToken() const;
    void setLastAccessToken(std::optional<std::string> token);
    std::optional<std::string> lastDeviceToken() const;
    void setLastDeviceToken(std::optional<std::string> token);
    const std::string& clientID() const { return clientID_; }

    // For tests and the sign-in screens' state.
    std::int64_t accountState() const;
    std::int64_t authentificationPhase() const { return phase_; }
    // Worker threads waiting in refresh().
    int waitingWorkers() const;

    static ns::ErrorPtr noAccessTokenError();

private:
    const std::string clientID_;
    const std::weak_ptr<TWKAccountServiceDelegate> delegate_;

    mutable std::mutex refreshLock_;
    std::condition_variable refreshCondition_;
    // Guarded by refreshLock_.
    std::int64_t showUIRequest_ = 0;
    std::int64_t accountState_ = 0;
    std::uint64_t completions_ = 0;
    bool pendingLogout_ = false;
    int waitingWorkers_ = 0;

    mutable std::mutex tokensMutex_;
    std::optional<std::string> lastDeviceToken_;
    std::optional<std::string> lastAccessToken_;

    // Main thread only.
    std::vector<std::shared_ptr<TWKAccountToken>> accessTokenNotificationTargets_;
    std::atomic<std::int64_t> phase_{0};
};

std::shared_ptr<TWKAccountService> TWKCreateAccountService(TWKEnvironment environment, const std::string& clientID,
                                                           std::weak_ptr<TWKAccountServiceDelegate> delegate);
