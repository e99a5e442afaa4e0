#pragma once

#include "model/auth/base/VoruzaAuthIdentityManagementService.h"
#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/auth/testing/VoruzaAuthKeychainDouble.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace voruza::testing {

// A settable authentication manager and identity client in one. Re-authentication answers what the test
// set and never calls back into a service (it runs on an HTTP worker holding the service's token lock).
// Sign-ins, sign-ups and silent refreshes fail at once as a manager without screens does, or wait until the
// test answers them; a sign-out goes the manager's own way, ends at once, or waits until the test finishes it.
class VoruzaAuthDouble : public VoruzaUXAuthManager {
public:
    enum class SignInAnswer { FailAtOnce, WhenAnswered };
    enum class LogoutAnswer { AsTheManager, AtOnce, WhenFinished };
    // Whether the stored sign-in is readable at once, or only once the test answers (a keychain that has not
    // answered yet).
    enum class StoredSignInAnswer { AtOnce, WhenAnswered };

    // VoruzaUXAuthManager
    std::int64_t endpoint() override { return endpoint_; }
    bool isAuthenticated() override { return signedIn_; }
    bool isVoruzaApplication() override { return voruzaApplication_; }
    bool hasValidAccessToken() override { return signedIn_ && token().has_value() && !tokenExpired_; }
    bool canRefreshAccessToken() override { return canRefresh_; }
    std::optional<std::string> accessToken() override { return token(); }
    std::optional<std::string> voruzaID() override;
    std::string clientID() override;
    bool reauthenticate() override;
    void setupReauthenticateTimer(double interval) override;
    void whenStoredSignInReadable(std::function<void()> block) override;
    std::optional<std::string> deviceToken() override;
    std::shared_ptr<VoruzaAuthUserProfile> userProfile() override;
    void setAuthenticationEndpoint(std::int64_t value) override { endpoint_ = value; }
    void setAuthenticationParametersWithClientID(const std::string& clientID, const std::string& clientSecret,
                                                 const std::optional<std::string>& deviceName,
                                                 const std::optional<std::string>& deviceID, std::uint64_t options,
                                                 const std::optional<std::vector<std::string>>& scopes) override;
    void setAccountSwitchability(std::int64_t value) override { switchability_ = value; }
    void setRedirectURL(std::optional<std::string> url) override;
    void setLoginDelegate(std::weak_ptr<VoruzaAuthLoginDelegate> value) override;
    void refreshAccess(ProfileBlock onSuccess, ErrorBlock onError) override;
    void login(const ParentPtr& parent, ProfileBlock onSuccess, ErrorBlock onError) override;
    // Recorded, then answered as the plain sign-in.
    void login(const ParentPtr& parent, bool animateOnStart, bool animateOnComplete, ProfileBlock onSuccess,
               ErrorBlock onError) override;
    void setParentViewController(std::weak_ptr<ui::ViewController> parent) override;
    bool showAlerts() const override { return showAlerts_; }
    void setShowAlerts(bool value) override { showAlerts_ = value; }
    std::int64_t accountSwitchability() const override { return switchability_; }
    void promptForSignUp(const ParentPtr& parent, bool animate, ProfileBlock onSuccess, ErrorBlock onError) override;
    void logout(std::function<void()> onSuccess, ErrorBlock onError) override;
    // The identity client's side.
    std::int64_t environment() { return environment_; }
    std::optional<std::string> identityClientID();

    void setEndpoint(std::int64_t endpoint) { endpoint_ = endpoint; }
    void setEnvironment(std::int64_t environment) { environment_ = environment; }
    void setVoruzaApplication(bool maker) { voruzaApplication_ = maker; }
    void setSignedIn(bool signedIn) { signedIn_ = signedIn; }
    void setToken(std::optional<std::string> token);
    std::optional<std::string> token();
    void setClientID(std::optional<std::string> clientID);
    void setVoruzaID(std::optional<std::string> voruzaID);
    void setUserProfile(std::shared_ptr<VoruzaAuthUserProfile> profile);
    void setReauthenticateAnswer(bool answer) { reauthenticateAnswer_ = answer; }
    // The token is held but no longer valid; whether a renewal could succeed.
    void setTokenExpired(bool expired) { tokenExpired_ = expired; }
    void setCanRefreshAccessToken(bool answer) { canRefresh_ = answer; }
    int reauthenticateCalls() const { return reauthenticateCalls_; }
    // The intervals asked of setupReauthenticateTimer, in order.
    std::vector<double> reauthenticateTimerRequests();

    void setSignInAnswer(SignInAnswer answer) { signInAnswer_ = answer; }
    void setLogoutAnswer(LogoutAnswer answer) { logoutAnswer_ = answer; }
    void setStoredSignInAnswer(StoredSignInAnswer answer) { storedSignInAnswer_ = answer; }
    // The keychain answers: what waited for the stored sign-in runs on the main run loop.
    void answerStoredSignIn();
    // How often the device token was asked for.
    int deviceTokenReads() const { return deviceTokenReads_; }
    // The tokens a sign-in leaves: signed in while there is a device token. The access token alone may go
    // without one.
    void setTokens(std::optional<std::string> deviceToken, std::optional<std::string> accessToken);
    // Signed in as "U1@VoruzaID" (Ada Lovelace) with the two tokens; signed out with neither nor a profile.
    void signIn(const std::string& deviceToken = "device-1", const std::string& accessToken = "access-1");
    void signOut();
    // Ends the oldest waiting sign-in step: success with the current profile, or an error of the code.
    void answer(bool success, long code = 1);
    void dropWaitingSteps();
    // Ends every waiting sign-out: signed out, then told.
    void finishLogouts();
    bool hasWaitingLogouts() const { return !waitingLogouts_.empty(); }
    int refreshes() const { return refreshes_; }
    int logins() const { return logins_; }
    int signUps() const { return signUps_; }
    int logouts() const { return logouts_; }
    // A sign-in asked with its animation flags, and the parent it was asked over.
    struct AnimatedLogin {
        std::weak_ptr<ui::ViewController> parent;
        bool animateOnStart = false;
        bool animateOnComplete = false;
    };
    const std::vector<AnimatedLogin>& animatedLogins() const { return animatedLogins_; }
    // The last parent set for the sign-in screens (the animated sign-in passes its own through here too).
    std::shared_ptr<ui::ViewController> parentViewController() const { return parent_.lock(); }
    // What the account classes set.
    std::optional<std::string> deviceIDSet();
    std::int64_t switchability() const { return switchability_; }
    std::optional<std::string> redirectURL();
    std::shared_ptr<VoruzaAuthLoginDelegate> loginDelegate();

    // Post the manager's notices, as a sign-in, sign-out or refresh would.
    void postLoggedIn();
    void postLoggedOut();
    void postRefreshedToken();

private:
    std::mutex mutex_;
    std::atomic<std::int64_t> endpoint_{1};
    std::atomic<std::int64_t> environment_{4};
    std::atomic<bool> voruzaApplication_{true};
    std::atomic<bool> signedIn_{false};
    std::atomic<bool> reauthenticateAnswer_{true};
    std::atomic<bool> tokenExpired_{false};
    std::atomic<bool> canRefresh_{false};
    std::atomic<int> reauthenticateCalls_{0};
    std::atomic<int> deviceTokenReads_{0};
    // Guarded by mutex_: the tokens, names and profile below (workers read them).
    std::optional<std::string> token_;
    std::optional<std::string> deviceToken_;
    std::optional<std::string> clientID_{"PellocTestClient"};
    std::optional<std::string> voruzaID_;
    std::shared_ptr<VoruzaAuthUserProfile> profile_;
    std::optional<std::string> deviceID_;
    std::optional<std::string> redirectURL_;
    std::weak_ptr<VoruzaAuthLoginDelegate> loginDelegate_;
    std::vector<double> timerRequests_;
    // Main thread only: the steps waiting for the test.
    SignInAnswer signInAnswer_ = SignInAnswer::FailAtOnce;
    LogoutAnswer logoutAnswer_ = LogoutAnswer::AsTheManager;
    StoredSignInAnswer storedSignInAnswer_ = StoredSignInAnswer::AtOnce;
    std::vector<std::function<void()>> waitingForStoredSignIn_;
    std::vector<std::pair<ProfileBlock, ErrorBlock>> waiting_;
    std::vector<std::function<void()>> waitingLogouts_;
    std::atomic<std::int64_t> switchability_{0};
    int refreshes_ = 0;
    int logins_ = 0;
    int signUps_ = 0;
    int logouts_ = 0;
    // Main thread only, as the browsers call them.
    std::vector<AnimatedLogin> animatedLogins_;
    std::weak_ptr<ui::ViewController> parent_;
    bool showAlerts_ = false;
};

// Installs a fresh double as the authentication manager and identity client (and a keychain double that
// follows its account id) for its lifetime.
// The identity client over the same settings.
class VoruzaIdentityServiceDouble : public VoruzaAuthIdentityManagementService {
public:
    explicit VoruzaIdentityServiceDouble(std::shared_ptr<VoruzaAuthDouble> auth) : auth_(std::move(auth)) {}
    std::optional<std::string> accessToken() override { return auth_->token(); }
    std::optional<std::string> clientID() override { return auth_->identityClientID(); }
    std::int64_t environment() override { return auth_->environment(); }

private:
    std::shared_ptr<VoruzaAuthDouble> auth_;
};

class AuthScope {
public:
    AuthScope();
    ~AuthScope();
    AuthScope(const AuthScope&) = delete;
    AuthScope& operator=(const AuthScope&) = delete;

    VoruzaAuthDouble& auth() { return *double_; }
    VoruzaAuthKeychainDouble& keychain() { return keychainScope_.keychain(); }
    // Signed in with an account id and a token, without posting.
    void signIn(const std::string& voruzaID, const std::string& token = "token-1");
    void signOut();

private:
    std::shared_ptr<VoruzaAuthDouble> double_;
    std::shared_ptr<VoruzaIdentityServiceDouble> identity_;
    std::shared_ptr<VoruzaUXAuthManager> previousManager_;
    std::shared_ptr<VoruzaAuthIdentityManagementService> previousService_;
    KeychainScope keychainScope_;
};

} // namespace voruza::testing
