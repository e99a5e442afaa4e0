#pragma once

#include "model/auth/base/VoruzaAuthLoginDelegate.h"

#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ViewController;
}
class VoruzaAuthUserProfile;

inline constexpr const char VoruzaAuthErrorDomain[] = "com.voruza.eco.auth";
inline constexpr const char VoruzaAuthManagerLoggedInNotification[] = "VoruzaAuthManagerLoggedInNotification";
inline constexpr const char VoruzaAuthManagerLoggedOutNotification[] = "VoruzaAuthManagerLoggedOutNotification";
inline constexpr const char VoruzaAuthManagerRefreshedTokenNotification[] =
    "VoruzaAuthManagerRefreshedTokenNotification";

// The authentication manager as the cloud kits call it. Callers use only this abstract class; the real
// manager is installed at start-up. With none installed the endpoint is 1 (production) and nobody is
// signed in.
class VoruzaUXAuthManager {
public:
    using ErrorBlock = std::function<void(const ns::ErrorPtr&)>;
    using ProfileBlock = std::function<void(const std::shared_ptr<VoruzaAuthUserProfile>&)>;
    using ParentPtr = std::shared_ptr<ui::ViewController>;

    virtual ~VoruzaUXAuthManager() = default;

    // The installed manager, or the signed-out one; never null.
    static std::shared_ptr<VoruzaUXAuthManager> sharedManager();
    static void setSharedManager(std::shared_ptr<VoruzaUXAuthManager> manager);

    // 1 production, 2 and 3 staging, 4 QA, 0 none.
    virtual std::int64_t endpoint() = 0;
    virtual bool isAuthenticated() = 0;
    virtual bool isVoruzaApplication() = 0;
    virtual bool hasValidAccessToken() = 0;
    // A renewal can succeed without the user: a refresh or device token whose expiry lies ahead is stored.
    // Signed out, and with no manager installed, NO.
    virtual bool canRefreshAccessToken() { return false; }
    virtual std::optional<std::string> accessToken() = 0;
    virtual std::optional<std::string> voruzaID() = 0;
    virtual std::string clientID() = 0;
    // Renews the sign-in without interface; blocks until the identity service answers.
    virtual bool reauthenticate() = 0;
    virtual void setupReauthenticateTimer(double interval) = 0;
    virtual void stopReauthenticateTimer() {}
    // Signs out after an alert (title, message); without a sign-out screen the sign-out fails.
    virtual void logoutWithAlert(const std::string& title, const std::string& additionalInfo,
                                 std::function<void()> onSuccess, ErrorBlock onError);
    // Set-up and sign-in as the application's account classes call them. The signed-out manager keeps
    // nothing, has no device token or profile, and fails every sign-in with code 3 on the main queue.
    virtual void setAuthenticationEndpoint(std::int64_t) {}
    virtual void
    setAuthenticationParametersWithClientID(const std::string& clientID, const std::string& clientSecret,
                                            const std::optional<std::string>& clientState,
                                            const std::optional<std::string>& deviceID, std::uint64_t options,
                                            const std::optional<std::vector<std::string>>& additionalScopes);
    virtual void setAccountSwitchability(std::int64_t) {}
    virtual void setRedirectURL(std::optional<std::string>) {}
    virtual void setLoginDelegate(std::weak_ptr<VoruzaAuthLoginDelegate>) {}
    // Runs `block` on the main thread once the stored sign-in can be read without waiting on the keychain: at
    // once when it can, later on the main run loop otherwise. The signed-out manager keeps nothing: at once.
    virtual void whenStoredSignInReadable(std::function<void()> block) { block(); }
    virtual std::optional<std::string> deviceToken() { return std::nullopt; }
    virtual std::shared_ptr<VoruzaAuthUserProfile> userProfile() { return nullptr; }
    virtual void refreshAccess(ProfileBlock onSuccess, ErrorBlock onError);
    virtual void login(const ParentPtr& parent, ProfileBlock onSuccess, ErrorBlock onError);
    // The same sign-in, saying whether the sign-in screen comes and goes animated. The signed-out manager
    // ignores the flags and fails as login does.
    virtual void login(const ParentPtr& parent, bool animateOnStart, bool animateOnComplete, ProfileBlock onSuccess,
                       ErrorBlock onError);
    // The controller over which the sign-in screens are shown; the signed-out manager keeps none.
    virtual void setParentViewController(std::weak_ptr<ui::ViewController>) {}
    // Whether sign-in and token errors are shown as alerts; NO after set-up. The signed-out manager shows none.
    virtual bool showAlerts() const { return false; }
    virtual void setShowAlerts(bool) {}
    // 0 lets the browsers offer their account button; the host may set 1.
    virtual std::int64_t accountSwitchability() const { return 0; }
    virtual void promptForSignUp(const ParentPtr& parent, bool animate, ProfileBlock onSuccess, ErrorBlock onError);
    // Signs out at the identity service; without a sign-out screen the sign-out fails.
    virtual void logout(std::function<void()> onSuccess, ErrorBlock onError);

    // The subject summary of a debugging proxy's root certificate, refused by every session.
    virtual bool isBogusCharlesProxyCertificate(const std::string& subjectSummary);

    // With nobody signed in: calls `onError` at once with code 8 and the message as details, returns true.
    bool checkAndCallErrorIfNotAuthenticated(const ErrorBlock& onError, const std::string& message);
    // Without a valid access token: calls `onError` (when given) at once with code 8, returns true.
    bool checkAndCallErrorIfInvalidAccessToken(const ErrorBlock& onError, const std::optional<std::string>& message);

    // Asks the installed manager; without one, compares with the proxy's subject text.
    static bool refuseSSLCertificateIfBogusCharlesProxy(const std::string& subjectSummary);
    static ns::ErrorPtr notAuthenticatedError(const std::optional<std::string>& message);
};
