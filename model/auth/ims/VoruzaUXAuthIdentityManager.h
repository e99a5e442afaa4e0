/*
 * Puts a manager in front of the identity client, so that callers deal with one object for set-up,
 * tokens, sign-in screens, refresh and sign-out. Set-up comes first: it hands over the client's
 * credentials and works out from the stored tokens whether the user is signed in. Login, refresh
 * and re-authentication then run through the client, and their results come back through success
 * and error blocks and through notifications. The signed-in flag and the two notice flags tie
 * these paths together, since they decide what is announced and whether the retry timer goes on.
 */
#pragma once

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/auth/base/VoruzaUXAuthPresenter.h"
#include "platform/ui/containers/AlertView.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ns {
// Forward declarations are enough because these types appear here only behind shared_ptr and
// weak_ptr. A member held by value, or an inline body that looks inside one, would need the full
// header.
class Timer;
}
namespace ui {
class ViewController;
}
class VoruzaAuthIdentityManagementClient;
class VoruzaAuthUserProfile;

// Being inline, each array is one object across all sources that include this header, so including
// it widely causes no duplicate definitions.
inline constexpr const char VoruzaAuthManagerTooManyAuthErrorsNotification[] = "VoruzaAuthManagerTooManyAuthErrors";
inline constexpr const char VoruzaAuthManagerAuthenticatedKey[] = "VoruzaAuthManagerAuthenticatedKey";
inline constexpr const char VoruzaAuthManagerVoruzaIDLinkingSuccessNotification[] =
    "VoruzaAuthManagerVoruzaIDLinkingSuccessNotification";

// The authentication manager over the identity client: set-up, the persisted sign-in flags and their
// notifications, login, refresh and the blocking re-authentication the cloud clients use. Installed at
// start-up as the identity seam's manager.
class VoruzaUXAuthIdentityManager : public VoruzaUXAuthManager,
                                    public ui::AlertViewDelegate,
                                    public std::enable_shared_from_this<VoruzaUXAuthIdentityManager> {
public:
    using ProfilePtr = std::shared_ptr<VoruzaAuthUserProfile>;
    using SignInBlock = VoruzaAuthSignInShell::SuccessBlock;
    using ParentPtr = std::shared_ptr<ui::ViewController>;
    using StepTracker = std::function<void(const std::string& step, const std::optional<std::string>& voruzaID)>;

    // The one manager, over the shared identity client; made once.
    static std::shared_ptr<VoruzaUXAuthIdentityManager> sharedManager();
    // Makes the shared manager and installs it in the identity seam.
    static void install();
    // A manager over `client`, for tests.
    static std::shared_ptr<VoruzaUXAuthIdentityManager>
    create(std::shared_ptr<VoruzaAuthIdentityManagementClient> client);
    // Public, so that std::make_shared and derived managers can use it. An instance has to be
    // owned by a shared_ptr before anything calls shared_from_this() on it; without such an owner
    // that call throws std::bad_weak_ptr.
    explicit VoruzaUXAuthIdentityManager(std::shared_ptr<VoruzaAuthIdentityManagementClient> client);
    ~VoruzaUXAuthIdentityManager() override;

    // Set-up.
    void
    setAuthenticationParametersWithClientID(const std::string& clientID, const std::string& clientSecret,
                                            const std::optional<std::string>& clientState,
                                            const std::optional<std::string>& deviceID, std::uint64_t options,
                                            const std::optional<std::vector<std::string>>& additionalScopes) override;
    void setAuthenticationParametersWithClientID(const std::string& clientID, const std::string& clientSecret,
                                                 bool enableSignUp);
    void setAuthenticationParametersWithClientID(const std::string& clientID, const std::string& clientSecret);
    // The value is a set of bits that is read when a sign-in screen is configured, so it must be
    // set before the prompt. With 4 the navigation bar is hidden, with 8 only its close button,
    // and with 12 the bar alone is reported hidden.
    void setAuthenticationUIOptions(std::uint64_t options) { authUIOptions_ = options; }
    // Steers the grants that follow: 7 sends them to the production host and 3 to the stage host.
    void setAuthenticationEndpoint(std::int64_t endpoint) override;
    void setAccountSwitchability(std::int64_t value) override { accountSwitchability_ = value; }
    void setShowAlerts(bool value) override { showAlerts_ = value; }
    // The delegate is held weakly, so its owner must keep it alive for as long as it is wanted.
    // One that answers true to handleDismissLoginUI takes over the dismissal, and the parent then
    // keeps its presented screen until the delegate removes it.
    void setLoginDelegate(std::weak_ptr<VoruzaAuthLoginDelegate> delegate) override;
    void setRedirectURL(std::optional<std::string> url) override;
    void setUserProfile(ProfilePtr profile);
    void setParentViewController(std::weak_ptr<ui::ViewController> parent) override;
    // The auth storyboards; the installed ones unless set.
    void setPresenter(std::shared_ptr<VoruzaUXAuthPresenter> presenter);
    // Where the analytics steps go (the kit's reporter by default).
    void setStepTracker(StepTracker tracker);

    // Identity and tokens, from any thread.
    std::optional<std::string> accessToken() override;
    void whenStoredSignInReadable(std::function<void()> block) override;
    std::optional<std::string> deviceToken() override;
    std::optional<std::string> voruzaID() override;
    ProfilePtr userProfile() override;
    // Compares the stored expiry with now plus `seconds`: for 300, a token with 299 s left gives
    // false and one with 301 s left gives true.
    bool willAccessTokenBeValidIn(std::int64_t seconds);
    bool hasValidAccessToken() override;
    bool canRefreshAccessToken() override;
    bool hasSharedDeviceToken();
    std::optional<std::string> deviceID();
    std::optional<std::string> deviceName();
    std::string clientID() override;
    std::optional<std::string> clientSecret();
    std::int64_t endpoint() override { return endpoint_; }
    std::int64_t accountSwitchability() const override { return accountSwitchability_; }
    bool showAlerts() const override { return showAlerts_; }
    bool isVoruzaApplication() override { return voruzaApplication_; }
    std::uint64_t authOptions() const { return authOptions_; }
    std::uint64_t authUIOptions() const { return authUIOptions_; }
    std::shared_ptr<VoruzaAuthLoginDelegate> loginDelegate();
    ParentPtr parentController();
    std::string redirectURL();
    std::shared_ptr<VoruzaAuthIdentityManagementClient> imsService() { return ims_; }

    // State.
    void initializeAuthState();
    bool isAuthenticated() override;
    void setAuthenticated(bool value);
    bool loggedInNotif();
    void setLoggedInNotif(bool value);
    bool loggedOutNotif();
    void setLoggedOutNotif(bool value);
    // Posts once per change of state, by way of the notice flags. The calls in, in, out, out, in
    // give three notices: in, out, in.
    void sendLoggedInNotification();
    void sendLoggedOutNotification();
    // Not limited to one per change of state as the two above are; a single successful
    // reauthenticate() posts it twice.
    void sendRefreshedTokenNotification();

    [[nodiscard]] static bool didUserCancel(const ns::ErrorPtr& error);
    static std::int64_t getAuthIMSInteraction(std::int64_t kind) { return kind; }
    // The debugging proxy's subject text is a setting.
    bool isBogusCharlesProxyCertificate(const std::string& subjectSummary) override;

    // Login, refresh and re-authentication.
    void login(const ParentPtr& parent, ProfileBlock onSuccess, ErrorBlock onError) override;
    void login(const ParentPtr& parent, bool animateOnStart, bool animateOnComplete, ProfileBlock onSuccess,
               ErrorBlock onError) override;
    void loginInternal(std::int64_t kind, bool animateOnStart, bool animateOnComplete, SignInBlock onSuccess,
                       ErrorBlock onError);
    void loginWithDeviceToken(const std::string& deviceToken, ProfileBlock onSuccess, ErrorBlock onError);
    void stuffCredentialsWithAccessToken(const std::string& accessToken, const std::optional<std::string>& voruzaID,
                                         const std::string& displayName, const std::string& firstName,
                                         const std::string& lastName, const std::string& emailAddress,
                                         const std::string& emailVerified);
    // Goes to the service only when the access token has less than five minutes left. With 301 s
    // left nothing is sent and onSuccess still runs; with 299 s left one refresh grant goes out
    // first.
    void refreshAccess(ProfileBlock onSuccess, ErrorBlock onError) override;
    // Sends the grant however long the access token still has to run, for example with an hour
    // left.
    void forceRefreshAccess(ProfileBlock onSuccess, ErrorBlock onError);
    void internalRefreshAccess(ProfileBlock onSuccess, ErrorBlock onError, bool checkExpiration);
    // Blocks the calling thread until the sign-in has ended, so it belongs on a worker while the
    // main loop keeps turning. Returns false when the sign-in fails, also when that ends in a
    // sign-out.
    bool reauthenticate() override;
    // Keeps a timer that is already running instead of replacing it. The timer goes on after a
    // failed attempt, and ends after a success or at the first tick that finds the user signed
    // out.
    void setupReauthenticateTimer(double interval) override;
    void retryReauthenticate(const std::shared_ptr<ns::Timer>& timer);
    void stopReauthenticateTimer() override;
    std::shared_ptr<ns::Timer> reauthenticateTimer();

    // The sign-in screens: made from the auth storyboard, configured and presented on the parent; their
    // blocks hop to the main thread, where every caller block runs.
    void promptForAuthentication(const ParentPtr& parent, bool animateOnStart, bool animateOnComplete, bool showSignUp,
                                 SignInBlock onSuccess, ErrorBlock onError);
    // A dismissal that is neither a success, a cancel nor a failure calls neither block, so a
    // caller must not count on one of them running.
    void promptForUsernameAndPassword(const ParentPtr& parent, bool animateOnStart, bool animateOnComplete,
                                      SignInBlock onSuccess, ErrorBlock onError);
    void promptForSignUp(const ParentPtr& parent, bool animate, ProfileBlock onSuccess, ErrorBlock onError) override;
    void checkAndDismissParentVC(const ParentPtr& parent, bool animate);
    std::shared_ptr<ui::ViewController> signInNavController();
    // No address fails with code 6; no parent takes the key window's root controller.
    void presentFolivoAccountLinkingControllerWithParent(ParentPtr parent, const std::optional<ns::URL>& endpointURL,
                                                         std::function<void()> onSuccess, ErrorBlock onError);

    // Sign-out: local state and every cookie go at once, then the identity service is told.
    void logout(std::function<void()> onSuccess, ErrorBlock onError) override;
    // With alerts on and nobody signed in, no alert is shown and neither block runs.
    void logoutWithAlert(const std::string& title, const std::string& additionalInfo, std::function<void()> onSuccess,
                         ErrorBlock onError) override;
    // Refused here with error 10 through onError, before the call returns; onSuccess does not run.
    void logoutExtension(std::function<void()> onSuccess, ErrorBlock onError);
    void logoutInternal(bool keepShared, std::function<void()> onSuccess, ErrorBlock onError);
    std::shared_ptr<ui::AlertView> logoutAlert();
    // Any button of the sign-out alert signs out.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, long index) override;

private:
    bool flag(std::optional<bool>& cache, const char* key, const char* trace);
    void setFlag(std::optional<bool>& cache, const char* key, const char* trace, bool value);
    void track(const std::string& step);
    void track(const std::string& step, const std::optional<std::string>& voruzaID);
    void trackRegistration(const std::string& step, const std::optional<std::string>& voruzaID);
    std::shared_ptr<VoruzaUXAuthPresenter> presenter();
    static std::string authStoryboardName();
    ProfilePtr rebuildUserProfile(const std::optional<std::string>& voruzaID);

    // The pointer is const, so it can be read from any thread without a lock.
    const std::shared_ptr<VoruzaAuthIdentityManagementClient> ims_;
    // Not recursive: a member that holds it must not call another member that locks it.
    std::mutex mutex_;
    bool showAlerts_ = false;
    std::atomic<bool> voruzaApplication_{false};
    std::optional<std::string> accessToken_;
    std::optional<std::string> deviceToken_;
    std::optional<std::string> voruzaID_;
    std::optional<std::string> deviceID_;
    std::optional<std::string> deviceName_;
    std::optional<std::string> clientID_;
    std::optional<std::string> clientSecret_;
    std::atomic<std::int64_t> endpoint_{0};
    std::int64_t accountSwitchability_ = 0;
    ProfilePtr userProfile_;
    std::optional<std::string> redirectURL_;
    std::weak_ptr<VoruzaAuthLoginDelegate> loginDelegate_;
    std::weak_ptr<ui::ViewController> parentController_;
    // Optional gives each flag a third state, so that a value not known yet is kept apart from a
    // known false.
    std::optional<bool> authenticatedRef_;
    std::optional<bool> loggedInNotifRef_;
    std::optional<bool> loggedOutNotifRef_;
    std::uint64_t authOptions_ = 0;
    std::uint64_t authUIOptions_ = 0;
    std::shared_ptr<VoruzaUXAuthPresenter> presenter_;
    StepTracker tracker_;
    // Weak, so that remembering the screen does not keep it alive once it has been dismissed and
    // let go.
    std::weak_ptr<ui::ViewController> signInNavController_;
    std::shared_ptr<ui::AlertView> logoutAlert_;
    // The alert's delegate call carries only the alert and a button index, so the caller's blocks
    // have to be kept here until a button is pressed.
    std::function<void()> saveSuccessBlock_;
    ErrorBlock saveErrorBlock_;

    std::mutex timerMutex_;
    std::shared_ptr<ns::Timer> reauthenticateTimer_;
};
