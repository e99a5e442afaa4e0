/*
 * Signs users in and out: it starts silent or on-screen sign-in, refreshes tokens and tells
 * observers when the state changes. The identity client supplies the tokens; the manager keeps
 * copies of them, a profile built from the client's keychain, and three flags stored in the user
 * defaults. Set-up comes first, as it configures the client and derives those flags. Login,
 * device-token login and re-authentication share loginInternal, while refresh asks the client
 * directly. One mutex guards the copies, flags and saved blocks, a second guards the timer, and
 * callers' blocks run with neither held.
 */
#include "model/auth/ims/VoruzaUXAuthIdentityManager.h"

#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "model/auth/ims/VoruzaAuthIdentityManagementClient.h"
#include "model/auth/keychain/VoruzaAuthDeviceTokenKeychain.h"
#include "model/auth/keychain/VoruzaAuthKeychainStore.h"
#include "model/auth/keychain/VoruzaAuthLogging.h"
#include "model/auth/keychain/VoruzaAuthSharedKeychain.h"
#include "model/network/VoruzaAnalyticsSDKReporter.h"
#include "model/network/base/VoruzaCirraneKitVersion.h"
#include "model/network/base/VoruzaCommonLogging.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "model/network/base/VoruzaKitResources.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/security/Keychain.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"

#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/foundation/files/UserDefaults.h"

#include <chrono>
#include <exception>
#include <unistd.h>

namespace {

using Manager = VoruzaUXAuthIdentityManager;

constexpr const char kPublicSiteSetting[] = "IMSPublicSiteURL";
constexpr const char kDefaultPublicSite[] = "https://www.voruza.com";
constexpr const char kProxySubjectSetting[] = "DebugProxyCertificateSubject";
// Requested by the longer set-up only; the shorter ones clear the additional scopes.
constexpr const char kPrivateScope[] = "vuv.qje_private";

// Codes made here: 2 when a silent sign-in would need the user, 3 when the delegate refuses the
// login screen, 6 for a missing linking URL, 9 for a device-token login while already
// authenticated, 99 for a request that the login screen does not serve. Code 1 is not made here
// but is read as a cancellation by didUserCancel().
ns::ErrorPtr authIdentityManagerAuthError(long code)
{
    return ns::Error::create(VoruzaAuthErrorDomain, code);
}

bool authIdentityManagerVerbose()
{
    return VoruzaAuthLogging::sharedLogger()->verboseAuthLogging();
}

// The caller builds the text even when verbose logging is off; only the logging call itself is
// spared.
void trace(std::int64_t level, const std::string& text)
{
    if (authIdentityManagerVerbose())
        VORUZA_LOG(VoruzaCommonLogging::sharedLogger(), level, "%@", text);
}

// Does not return an empty name: a failed call and an empty host name both give the fixed
// fallback.
std::string currentDeviceName()
{
    // The zeroed buffer is one byte longer than the size passed on, so a host name cut off at 255
    // bytes still ends in a zero.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || !name[0])
        return "Pelloc";
    return name;
}

// The block is queued even if the caller is already on the main thread, so there it runs only
// after the current work has returned. Several callers below count on blocks running in the order
// in which they were queued.
void onMain(std::function<void()> block)
{
    ns::dispatch::async(ns::dispatch::mainQueue(), std::move(block));
}

// Endpoints 2 and 3 share environment 3, and a number without a case of its own falls to 4. The
// constructor's endpoint 1 therefore selects environment 4.
std::int64_t environmentForEndpoint(std::int64_t endpoint)
{
    switch (endpoint) {
    case 0:
        return 0;
    case 2:
    case 3:
        return 3;
    case 4:
        return 1;
    default:
        return 4;
    }
}

} // namespace

// The manager is built on the first call. The pointer to the shared_ptr is not deleted, so no
// destructor runs for the manager at exit.
std::shared_ptr<VoruzaUXAuthIdentityManager> VoruzaUXAuthIdentityManager::sharedManager()
{
    static ns::dispatch::OnceFlag flag;
    static std::shared_ptr<Manager>* shared = nullptr;
    ns::dispatch::once(flag, [] {
        // Held for the whole process: workers may still ask for it while main() returns.
        shared = new std::shared_ptr<Manager>(create(VoruzaAuthIdentityManagementClient::sharedService()));
        // The version records only inform; a build without them still signs in.
        try {
            VoruzaCirraneKitVersion::frameworkVersions();
        } catch (const std::exception& e) {
            ns::logDebug(std::string("Kit version records not read: ") + e.what());
        }
    });
    return *shared;
}

// Registers this manager with the base class. The logout alert later signs out through the base
// class's shared manager, not through the object that showed the alert.
void VoruzaUXAuthIdentityManager::install()
{
    VoruzaUXAuthManager::setSharedManager(sharedManager());
}

// Instances have to be owned by a shared_ptr, because login, refresh and logout call
// shared_from_this(), which throws on an object without such an owner.
std::shared_ptr<VoruzaUXAuthIdentityManager>
VoruzaUXAuthIdentityManager::create(std::shared_ptr<VoruzaAuthIdentityManagementClient> client)
{
    return std::make_shared<Manager>(std::move(client));
}

VoruzaUXAuthIdentityManager::VoruzaUXAuthIdentityManager(std::shared_ptr<VoruzaAuthIdentityManagementClient> client)
    : ims_(std::move(client))
{
    // Level 7 is the level at which the trace() calls in this code log.
    if (authIdentityManagerVerbose())
        VoruzaCommonLogging::sharedLogger()->changeLogLevel(7);
    accountSwitchability_ = 0;
    // A std::exception from the client is caught and logged inside this call, so the manager still
    // gets built.
    setAuthenticationEndpoint(1);
    showAlerts_ = false;
}

VoruzaUXAuthIdentityManager::~VoruzaUXAuthIdentityManager()
{
    // The timer's block holds only a weak reference, so the manager can go away while its timer is
    // still on the main run loop. Invalidating the timer ends the firing.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    if (reauthenticateTimer_)
        reauthenticateTimer_->invalidate();
}

// MARK: set-up

void VoruzaUXAuthIdentityManager::setAuthenticationParametersWithClientID(
    const std::string& clientID, const std::string& clientSecret, const std::optional<std::string>& clientState,
    const std::optional<std::string>& deviceID, std::uint64_t options,
    const std::optional<std::vector<std::string>>& additionalScopes)
{
    // This set-up uses grant type 0, passes on the device ID and keeps the device token in the
    // shared keychain. The shorter overload uses grant type 1, clears the device ID and uses the
    // client's own keychain for the device token.
    voruzaApplication_ = true;
    authOptions_ = options;
    {
        std::lock_guard lock(mutex_);
        deviceID_ = deviceID;
        deviceName_ = currentDeviceName();
        clientID_ = clientID;
        clientSecret_ = clientSecret;
    }
    // The client is called after the lock is released, so its work does not run under mutex_.
    ims_->setDeviceID(deviceID);
    ims_->setDeviceName(deviceName());
    ims_->setClientID(clientID);
    ims_->setClientSecret(clientSecret);
    ims_->setClientState(clientState);
    ims_->setGrantType(0);
    ims_->setDevTokenKeychain(VoruzaAuthSharedKeychain::create());
    // The private scope comes first and the caller's scopes follow in their own order; duplicates
    // are not removed.
    std::vector<std::string> scopes{kPrivateScope};
    if (additionalScopes)
        scopes.insert(scopes.end(), additionalScopes->begin(), additionalScopes->end());
    ims_->setAdditionalClientScopesWith(scopes);
    // Comes last because it asks the client for tokens and expiry times, so the client must
    // already have its keychain and client ID.
    initializeAuthState();
}

void VoruzaUXAuthIdentityManager::setAuthenticationParametersWithClientID(const std::string& clientID,
                                                                          const std::string& clientSecret,
                                                                          bool enableSignUp)
{
    voruzaApplication_ = false;
    // One option bit is set either way. In promptForAuthentication() bit 4 leads to
    // setShowSignInOnSignUp and bit 1 to setHideSignUpOnSignIn.
    authOptions_ = enableSignUp ? 4 : 1;
    {
        std::lock_guard lock(mutex_);
        deviceID_.reset();
        deviceName_ = currentDeviceName();
        clientID_ = clientID;
        clientSecret_ = clientSecret;
    }
    ims_->setDeviceID(std::nullopt);
    // Only the client goes without a device name; deviceName() still answers with the one taken
    // above.
    ims_->setDeviceName(std::nullopt);
    ims_->setClientID(clientID);
    ims_->setClientSecret(clientSecret);
    ims_->setClientState(std::nullopt);
    ims_->setGrantType(1);
    // From here on hasSharedDeviceToken() looks in the client's own keychain.
    ims_->setDevTokenKeychain(ims_->keychain());
    ims_->setAdditionalClientScopesWith(std::nullopt);
    initializeAuthState();
}

void VoruzaUXAuthIdentityManager::setAuthenticationParametersWithClientID(const std::string& clientID,
                                                                          const std::string& clientSecret)
{
    setAuthenticationParametersWithClientID(clientID, clientSecret, false);
}

void VoruzaUXAuthIdentityManager::setAuthenticationEndpoint(std::int64_t endpoint)
{
    // The identity client's service reads the kit's version records; without them the application goes on
    // signed out, whoever sets the endpoint (start-up, the account model).
    try {
        ims_->setEnvironment(environmentForEndpoint(endpoint));
    } catch (const std::exception& error) {
        VORUZA_LOG(VoruzaCommonLogging::sharedLogger(), 3, "Identity endpoint not set: %@", std::string(error.what()));
        return;
    }
    // Reached only when the client took the environment, so after a failure endpoint_ still names
    // the last endpoint that was set successfully.
    endpoint_ = endpoint;
}

// The delegate is held weakly, so its owner must keep it alive. Once it is gone, login and
// dismissal go on as if no delegate had been set.
void VoruzaUXAuthIdentityManager::setLoginDelegate(std::weak_ptr<VoruzaAuthLoginDelegate> delegate)
{
    std::lock_guard lock(mutex_);
    loginDelegate_ = std::move(delegate);
}

// Passing std::nullopt makes the next redirectURL() work out the default again.
void VoruzaUXAuthIdentityManager::setRedirectURL(std::optional<std::string> url)
{
    std::lock_guard lock(mutex_);
    redirectURL_ = std::move(url);
}

std::string VoruzaUXAuthIdentityManager::redirectURL()
{
    std::lock_guard lock(mutex_);
    // The default is worked out on first use and then kept, so a later change of the setting has
    // no effect until setRedirectURL(std::nullopt).
    if (!redirectURL_) {
        const std::string site = ns::AppConfiguration::stringForKey(kPublicSiteSetting);
        redirectURL_ = site.empty() ? kDefaultPublicSite : site;
    }
    return *redirectURL_;
}

// A null profile makes the next userProfile() build a new one from the keychain.
void VoruzaUXAuthIdentityManager::setUserProfile(ProfilePtr profile)
{
    std::lock_guard lock(mutex_);
    userProfile_ = std::move(profile);
}

void VoruzaUXAuthIdentityManager::setParentViewController(std::weak_ptr<ui::ViewController> parent)
{
    std::lock_guard lock(mutex_);
    parentController_ = std::move(parent);
}

// Null brings the shared presenter back into use.
void VoruzaUXAuthIdentityManager::setPresenter(std::shared_ptr<VoruzaUXAuthPresenter> presenter)
{
    std::lock_guard lock(mutex_);
    presenter_ = std::move(presenter);
}

// With an empty tracker the steps go to the analytics reporter again. A tracker receives both the
// login and the registration steps.
void VoruzaUXAuthIdentityManager::setStepTracker(StepTracker tracker)
{
    std::lock_guard lock(mutex_);
    tracker_ = std::move(tracker);
}

std::shared_ptr<VoruzaAuthLoginDelegate> VoruzaUXAuthIdentityManager::loginDelegate()
{
    std::lock_guard lock(mutex_);
    return loginDelegate_.lock();
}

VoruzaUXAuthIdentityManager::ParentPtr VoruzaUXAuthIdentityManager::parentController()
{
    std::lock_guard lock(mutex_);
    return parentController_.lock();
}

// MARK: identity and tokens

std::optional<std::string> VoruzaUXAuthIdentityManager::accessToken()
{
    // The client is asked on each call and accessToken_ only records its last answer. Expiry is
    // not checked here; hasValidAccessToken() does that.
    auto value = ims_->accessToken();
    std::lock_guard lock(mutex_);
    accessToken_ = value;
    return value;
}

void VoruzaUXAuthIdentityManager::whenStoredSignInReadable(std::function<void()> block)
{
    sec::Keychain::whenAnswering(std::move(block));
}

std::optional<std::string> VoruzaUXAuthIdentityManager::deviceToken()
{
    auto value = ims_->deviceToken();
    std::lock_guard lock(mutex_);
    deviceToken_ = value;
    return value;
}

std::optional<std::string> VoruzaUXAuthIdentityManager::voruzaID()
{
    auto value = ims_->voruzaID();
    std::lock_guard lock(mutex_);
    voruzaID_ = value;
    return value;
}

// Builds the profile from the client's keychain, so apart from the ID it is only as current as
// what is stored there. Missing entries become empty strings. The new object replaces the cached
// one, while pointers handed out earlier keep the old profile alive.
VoruzaUXAuthIdentityManager::ProfilePtr
VoruzaUXAuthIdentityManager::rebuildUserProfile(const std::optional<std::string>& id)
{
    auto store = ims_->keychain();
    auto profile = VoruzaAuthUserProfile::initWithVoruzaID(
        id.value_or(""), store->isEnterprise().value_or(""), store->fullName().value_or(""),
        store->displayName().value_or(""), store->firstName().value_or(""), store->lastName().value_or(""),
        store->emailAddress().value_or(""), store->emailVerified().value_or(""), store->countryCode().value_or(""),
        store->languages());
    setUserProfile(profile);
    return profile;
}

VoruzaUXAuthIdentityManager::ProfilePtr VoruzaUXAuthIdentityManager::userProfile()
{
    {
        // The lock covers only the look at the cache. It is released before the rebuild, which
        // takes mutex_ again in voruzaID() and setUserProfile().
        std::lock_guard lock(mutex_);
        if (userProfile_)
            return userProfile_;
    }
    return rebuildUserProfile(voruzaID());
}

// More than the given time must be left: for 300, a token with 301 seconds to go passes and one
// with exactly 300 does not. A token without an expiration time counts as not valid.
bool VoruzaUXAuthIdentityManager::willAccessTokenBeValidIn(std::int64_t seconds)
{
    const auto token = ims_->accessToken();
    if (!token || token->empty())
        return false;
    const auto expiration = ims_->accessTokenExpirationTime();
    return expiration && expiration->timeIntervalSinceDate(ns::Date::now()) > double(seconds);
}

bool VoruzaUXAuthIdentityManager::hasValidAccessToken()
{
    return willAccessTokenBeValidIn(0);
}

bool VoruzaUXAuthIdentityManager::canRefreshAccessToken()
{
    // A token without an expiration date counts as expired, for the refresh token and the device
    // token alike.
    const auto later = [](const std::optional<ns::Date>& date) {
        return date && date->timeIntervalSinceDate(ns::Date::now()) > 0;
    };
    const auto refresh = ims_->refreshToken();
    if (refresh && !refresh->empty() && later(ims_->refreshTokenExpirationTime()))
        return true;
    // One usable token is enough, so the device token is looked at only when the refresh token is
    // missing, empty or expired.
    const auto device = ims_->deviceToken();
    return device && !device->empty() && later(ims_->deviceTokenExpirationTime());
}

// Tests presence only. An expired device token counts here, whereas canRefreshAccessToken() would
// turn it down.
bool VoruzaUXAuthIdentityManager::hasSharedDeviceToken()
{
    auto store = ims_->devTokenKeychain();
    return store && store->deviceToken().has_value();
}

std::optional<std::string> VoruzaUXAuthIdentityManager::deviceID()
{
    std::lock_guard lock(mutex_);
    return deviceID_;
}

std::optional<std::string> VoruzaUXAuthIdentityManager::deviceName()
{
    std::lock_guard lock(mutex_);
    return deviceName_;
}

// An empty result means that no client ID was set; logoutInternal() then skips the service and
// clears only the local state.
std::string VoruzaUXAuthIdentityManager::clientID()
{
    std::lock_guard lock(mutex_);
    return clientID_.value_or("");
}

std::optional<std::string> VoruzaUXAuthIdentityManager::clientSecret()
{
    std::lock_guard lock(mutex_);
    return clientSecret_;
}

// MARK: state

void VoruzaUXAuthIdentityManager::initializeAuthState()
{
    // An expired access token still counts as signed in while a refresh is possible. The two
    // notification flags get opposite values, as if the matching notification had already gone
    // out: start-up posts nothing, and the next real change does.
    const bool signedIn = hasValidAccessToken() || canRefreshAccessToken();
    setAuthenticated(signedIn);
    setLoggedInNotif(signedIn);
    setLoggedOutNotif(!signedIn);
}

// The first read fetches the value from the user defaults and later reads use the cache, so a
// change made to the defaults by other code goes unnoticed. The cache is one of the manager's own
// fields and is touched only under mutex_.
bool VoruzaUXAuthIdentityManager::flag(std::optional<bool>& cache, const char* key, const char* traceText)
{
    bool value;
    {
        std::lock_guard lock(mutex_);
        if (!cache)
            cache = ns::UserDefaults::standardUserDefaults()->boolForKey(key);
        value = *cache;
    }
    trace(7, std::string(traceText) + (value ? "yes" : "no"));
    return value;
}

void VoruzaUXAuthIdentityManager::setFlag(std::optional<bool>& cache, const char* key, const char* traceText,
                                          bool value)
{
    trace(7, std::string(traceText) + (value ? "yes" : "no"));
    // Cache and defaults change under one lock. Otherwise a first read in flag() could fall
    // between the two and see them disagree.
    std::lock_guard lock(mutex_);
    cache = value;
    ns::UserDefaults::standardUserDefaults()->setBool(value, key);
}

bool VoruzaUXAuthIdentityManager::isAuthenticated()
{
    return flag(authenticatedRef_, VoruzaAuthManagerAuthenticatedKey, "isAuthenticated is ");
}

void VoruzaUXAuthIdentityManager::setAuthenticated(bool value)
{
    setFlag(authenticatedRef_, VoruzaAuthManagerAuthenticatedKey, "setAuthentication to ", value);
}

// True means that the logged-in notification has gone out or is not due. The notification's name
// doubles as the key in the user defaults, so this memory lasts across launches.
bool VoruzaUXAuthIdentityManager::loggedInNotif()
{
    return flag(loggedInNotifRef_, VoruzaAuthManagerLoggedInNotification, "loggedInNotif is ");
}

void VoruzaUXAuthIdentityManager::setLoggedInNotif(bool value)
{
    setFlag(loggedInNotifRef_, VoruzaAuthManagerLoggedInNotification, "setLoggedInNotif to ", value);
}

bool VoruzaUXAuthIdentityManager::loggedOutNotif()
{
    return flag(loggedOutNotifRef_, VoruzaAuthManagerLoggedOutNotification, "loggedOutNotif is ");
}

void VoruzaUXAuthIdentityManager::setLoggedOutNotif(bool value)
{
    setFlag(loggedOutNotifRef_, VoruzaAuthManagerLoggedOutNotification, "setLoggedOutNotif to ", value);
}

void VoruzaUXAuthIdentityManager::sendLoggedInNotification()
{
    trace(7, "In sendLoggedInNotification");
    // Several success paths call this for the same sign-in. The first call posts and the others
    // stop here, until a sign-out clears the flag.
    if (loggedInNotif())
        return;
    auto profile = userProfile();
    // Only a raw pointer goes with the notification; the local shared_ptr keeps the profile alive
    // while observers use it.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAuthManagerLoggedInNotification, profile.get());
    setLoggedInNotif(true);
    setLoggedOutNotif(false);
}

void VoruzaUXAuthIdentityManager::sendLoggedOutNotification()
{
    trace(7, "In sendLoggedOutNotification");
    // A repeated sign-out posts nothing, because the flag stays set until a sign-in clears it.
    if (loggedOutNotif())
        return;
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAuthManagerLoggedOutNotification);
    setLoggedInNotif(false);
    setLoggedOutNotif(true);
}

// No flag holds this one back: each call posts, so observers have to cope with repeats.
void VoruzaUXAuthIdentityManager::sendRefreshedTokenNotification()
{
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAuthManagerRefreshedTokenNotification);
}

// A null error is not a cancellation. Only the code is compared, not the error's domain.
bool VoruzaUXAuthIdentityManager::didUserCancel(const ns::ErrorPtr& error)
{
    return error && error->code() == 1;
}

bool VoruzaUXAuthIdentityManager::isBogusCharlesProxyCertificate(const std::string& subjectSummary)
{
    const std::string subject = ns::AppConfiguration::stringForKey(kProxySubjectSetting);
    if (subject.empty())
        return VoruzaUXAuthManager::isBogusCharlesProxyCertificate(subjectSummary);
    return subjectSummary == subject;
}

// MARK: login

void VoruzaUXAuthIdentityManager::track(const std::string& step)
{
    // Looks up the ID at the moment of the step. Logout uses the other overload, because the ID
    // must be taken before the sign-out.
    track(step, voruzaID());
}

void VoruzaUXAuthIdentityManager::track(const std::string& step, const std::optional<std::string>& id)
{
    StepTracker tracker;
    {
        // The tracker is copied under the lock and called outside it, so it may call back into the
        // manager.
        std::lock_guard lock(mutex_);
        tracker = tracker_;
    }
    if (tracker)
        tracker(step, id);
    else
        VoruzaAnalyticsSDKReporter::trackAuthStep(step, id);
}

void VoruzaUXAuthIdentityManager::trackRegistration(const std::string& step, const std::optional<std::string>& id)
{
    StepTracker tracker;
    {
        std::lock_guard lock(mutex_);
        tracker = tracker_;
    }
    if (tracker)
        tracker(step, id);
    else
        VoruzaAnalyticsSDKReporter::trackRegStep(step, id);
}

void VoruzaUXAuthIdentityManager::login(const ParentPtr& parent, ProfileBlock onSuccess, ErrorBlock onError)
{
    login(parent, true, true, std::move(onSuccess), std::move(onError));
}

void VoruzaUXAuthIdentityManager::login(const ParentPtr& parent, bool animateOnStart, bool animateOnComplete,
                                        ProfileBlock onSuccess, ErrorBlock onError)
{
    // Kept for later: loginInternal() fetches the parent only when the client reports that the
    // user has to be asked.
    setParentViewController(parent);
    track(VoruzaAnalyticsAuthReportLoginStart);
    auto self = shared_from_this();
    // A valid token needs no round trip through the client's signIn(). The result is still queued,
    // so for a caller on the main thread onSuccess runs after login() has returned.
    if (hasValidAccessToken()) {
        track(VoruzaAnalyticsAuthReportValidAuthToken);
        onMain([self, onSuccess] {
            self->sendLoggedInNotification();
            if (onSuccess)
                onSuccess(self->userProfile());
        });
        return;
    }
    // A token found here has just failed the validity test, so its mere presence is reported as
    // expired.
    track(ims_->accessToken() ? VoruzaAnalyticsAuthReportExpiredAuthToken : VoruzaAnalyticsAuthReportMissingAuthToken);
    // Kind 1 may bring up the login screen. Kind 0, used by device-token login and
    // re-authentication, ends with an error where the screen would be needed.
    loginInternal(
        1, animateOnStart, animateOnComplete,
        [self, onSuccess](const std::optional<std::string>&, const std::optional<std::string>&) {
            self->setAuthenticated(true);
            onMain([self, onSuccess] {
                if (onSuccess)
                    onSuccess(self->userProfile());
            });
        },
        [self, onError](const ns::ErrorPtr& error) {
            if (didUserCancel(error)) {
                // The flags are set to signed out before logout() runs. Its
                // sendLoggedOutNotification() then finds the work done and posts nothing, so
                // observers do not hear of a sign-out when a login was merely cancelled.
                self->setLoggedInNotif(false);
                self->setLoggedOutNotif(true);
                self->logout([] { trace(7, "Cleaned up Auth state after user cancelled login"); },
                             [](const ns::ErrorPtr&) {});
            }
            // Queued without waiting for the clean-up above, whose own outcome is not passed on.
            // The caller hears only of the cancellation or failure.
            onMain([onError, error] {
                if (onError)
                    onError(error);
            });
        });
}

void VoruzaUXAuthIdentityManager::loginInternal(std::int64_t kind, bool animateOnStart, bool animateOnComplete,
                                                SignInBlock onSuccess, ErrorBlock onError)
{
    track(VoruzaAnalyticsAuthReportLoginAttempt);
    auto self = shared_from_this();
    auto succeeded = [self, onSuccess](const std::optional<std::string>& id, const std::optional<std::string>& token) {
        {
            std::lock_guard lock(self->mutex_);
            self->accessToken_ = token;
            self->voruzaID_ = id;
        }
        // Comes before onSuccess, so that a caller who reads userProfile() in that block gets the
        // new user.
        self->rebuildUserProfile(id);
        self->track(VoruzaAnalyticsAuthReportValidAuthToken);
        // The caller's block goes first. The block from login() queues its callback on the main
        // thread, ahead of the notifications queued below, so on this path the application learns
        // of the success before the observers do.
        if (onSuccess)
            onSuccess(id, token);
        onMain([self] {
            self->setAuthenticated(true);
            self->sendLoggedInNotification();
            self->sendRefreshedTokenNotification();
        });
    };
    auto infoNeeded = [self, kind, animateOnStart, animateOnComplete, onSuccess, onError](std::int64_t info) {
        // Silent kinds have no screen to fall back on, so a request for information is a failure
        // with code 2.
        if (kind != 1) {
            if (onError)
                onError(authIdentityManagerAuthError(2));
            return;
        }
        // Only a request of 1 goes on to the login screen; other values end with code 99. The
        // failure step is tracked only if there is an error block to tell.
        if (info != 1) {
            if (onError) {
                self->track(VoruzaAnalyticsAuthReportLoginFailure);
                onError(authIdentityManagerAuthError(99));
            }
            return;
        }
        auto delegate = self->loginDelegate();
        // A delegate can refuse the screen, which ends the login with code 3. Without a delegate
        // the screen is shown.
        if (delegate && !delegate->promptUserWithLoginUI()) {
            if (onError) {
                self->track(VoruzaAnalyticsAuthReportLoginFailure);
                onError(authIdentityManagerAuthError(3));
            }
            return;
        }
        self->promptForUsernameAndPassword(
            self->parentController(), animateOnStart, animateOnComplete,
            [self, onSuccess](const std::optional<std::string>& id, const std::optional<std::string>& token) {
                // Here the notification is queued before the caller's block runs, so observers
                // hear first, the reverse of the silent path above.
                onMain([self] {
                    self->setAuthenticated(true);
                    self->sendLoggedInNotification();
                });
                if (onSuccess)
                    onSuccess(id, token);
            },
            [onError](const ns::ErrorPtr& error) {
                if (onError)
                    onError(error);
            });
    };
    // Errors from the client reach onError unchanged and on whatever thread the client uses;
    // login() and loginWithDeviceToken() wrap their blocks to move them to the main thread. The
    // two lambdas hold the manager strongly, so it lives for as long as the client keeps them.
    ims_->signIn(getAuthIMSInteraction(kind), succeeded, infoNeeded, onError);
}

void VoruzaUXAuthIdentityManager::loginWithDeviceToken(const std::string& token, ProfileBlock onSuccess,
                                                       ErrorBlock onError)
{
    track(VoruzaAnalyticsAuthReportLoginStart);
    // The stored flag decides, not the token: a user whose access token has expired but who still
    // counts as signed in is refused with code 9 and has to sign out first.
    if (isAuthenticated()) {
        track(VoruzaAnalyticsAuthReportLoginFailure);
        auto error = authIdentityManagerAuthError(9);
        if (onError)
            onError(error);
        else if (authIdentityManagerVerbose())
            VORUZA_LOG(VoruzaCommonLogging::sharedLogger(), 3,
                       "Cannot use loginWithDeviceToken: if user already logged in: %@", error->description());
        return;
    }
    track(VoruzaAnalyticsAuthReportMissingAuthToken);
    {
        std::lock_guard lock(mutex_);
        deviceToken_ = token;
    }
    // The client must have the token before loginInternal() starts, since that call passes on only
    // the kind of sign-in.
    ims_->prepareForDeviceTokenLogin(token);
    auto self = shared_from_this();
    loginInternal(
        0, false, false,
        [self, token, onSuccess](const std::optional<std::string>&, const std::optional<std::string>&) {
            self->setAuthenticated(true);
            // Second half of prepareForDeviceTokenLogin(), run only after the sign-in has
            // succeeded.
            self->ims_->completeDeviceTokenLogin(token);
            onMain([self, onSuccess] {
                if (onSuccess)
                    onSuccess(self->userProfile());
            });
        },
        [onError](const ns::ErrorPtr& error) {
            onMain([onError, error] {
                if (onError)
                    onError(error);
            });
        });
}

void VoruzaUXAuthIdentityManager::stuffCredentialsWithAccessToken(
    const std::string& accessToken, const std::optional<std::string>& id, const std::string& displayName,
    const std::string& firstName, const std::string& lastName, const std::string& emailAddress,
    const std::string& emailVerified)
{
    ims_->stuffCredentialsWithAccessToken(accessToken, id.value_or(""), displayName, firstName, lastName, emailAddress,
                                          emailVerified);
    {
        std::lock_guard lock(mutex_);
        parentController_.reset();
        deviceToken_.reset();
        accessToken_ = accessToken;
        voruzaID_ = id;
    }
    // Built from the arguments instead of through rebuildUserProfile(), so it is given no country
    // code, languages or enterprise entry.
    setUserProfile(VoruzaAuthUserProfile::initWithVoruzaID(id.value_or(""), displayName, firstName, lastName,
                                                           emailAddress, emailVerified));
    // Without an ID the credentials are stored, but the authenticated flag stays as it was and no
    // observer is told.
    if (id) {
        auto self = shared_from_this();
        onMain([self] {
            self->setAuthenticated(true);
            self->sendLoggedInNotification();
        });
    }
}

// MARK: refresh

void VoruzaUXAuthIdentityManager::refreshAccess(ProfileBlock onSuccess, ErrorBlock onError)
{
    internalRefreshAccess(std::move(onSuccess), std::move(onError), true);
}

// Asks the client for a new token even if the present one is far from expiring.
void VoruzaUXAuthIdentityManager::forceRefreshAccess(ProfileBlock onSuccess, ErrorBlock onError)
{
    internalRefreshAccess(std::move(onSuccess), std::move(onError), false);
}

void VoruzaUXAuthIdentityManager::internalRefreshAccess(ProfileBlock onSuccess, ErrorBlock onError,
                                                        bool checkExpiration)
{
    auto self = shared_from_this();
    // With more than five minutes left the token is kept: at 301 seconds only the profile is
    // rebuilt, at 300 the client is asked to sign in again. This shortcut posts no notification.
    if (checkExpiration && willAccessTokenBeValidIn(300)) {
        auto profile = rebuildUserProfile(voruzaID());
        onMain([onSuccess, profile] {
            if (onSuccess)
                onSuccess(profile);
        });
        return;
    }
    // Kind 0 with a null information block: a refresh has no way to a login screen and ends in
    // success or error.
    ims_->signIn(
        0,
        [self, onSuccess](const std::optional<std::string>& id, const std::optional<std::string>& token) {
            {
                std::lock_guard lock(self->mutex_);
                self->accessToken_ = token;
                self->voruzaID_ = id;
            }
            auto profile = self->rebuildUserProfile(id);
            // One block on the main thread does it all, so the flag is set before onSuccess looks
            // at it and no other queued work comes between the callback and the notifications.
            onMain([self, onSuccess, profile] {
                self->setAuthenticated(true);
                if (onSuccess)
                    onSuccess(profile);
                // Posts only if the user was counted as signed out until now; the refreshed-token
                // notification follows in either case.
                self->sendLoggedInNotification();
                self->sendRefreshedTokenNotification();
            });
        },
        nullptr,
        [onError](const ns::ErrorPtr& error) {
            onMain([onError, error] {
                if (onError)
                    onError(error);
            });
        });
}

// MARK: re-authentication

bool VoruzaUXAuthIdentityManager::reauthenticate()
{
    // The calling thread waits until the sign-in has ended, which on the main thread would freeze
    // the interface. The timer therefore calls this from a background queue.
    auto semaphore = ns::dispatch::Semaphore::create(0);
    // Held by shared_ptr, so that the blocks own the result themselves and do not depend on this
    // stack frame.
    auto result = std::make_shared<std::atomic<bool>>(false);
    auto self = shared_from_this();
    loginInternal(
        0, false, false,
        [self, semaphore, result](const std::optional<std::string>&, const std::optional<std::string>&) {
            *result = true;
            // The result is written before the signal, because the waiting thread reads it as soon
            // as it wakes.
            semaphore->signal();
            onMain([self] { self->sendRefreshedTokenNotification(); });
        },
        [semaphore, result](const ns::ErrorPtr&) {
            *result = false;
            semaphore->signal();
        });
    semaphore->wait();
    return *result;
}

void VoruzaUXAuthIdentityManager::setupReauthenticateTimer(double interval)
{
    std::lock_guard lock(timerMutex_);
    // While a timer exists, a second call changes nothing, not even the interval. To change it,
    // stop the timer first.
    if (reauthenticateTimer_)
        return;
    // The manager owns the timer and the timer owns its block. A strong reference in the block
    // would close the circle, and the destructor that invalidates the timer would not run.
    std::weak_ptr<Manager> weak = weak_from_this();
    reauthenticateTimer_ =
        ns::Timer::create(std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(interval)),
                          true, [weak](ns::Timer& timer) {
                              if (auto self = weak.lock())
                                  self->retryReauthenticate(timer.shared_from_this());
                          });
    ns::RunLoop::main().addTimer(reauthenticateTimer_, ns::RunLoopMode::Common);
}

void VoruzaUXAuthIdentityManager::retryReauthenticate(const std::shared_ptr<ns::Timer>&)
{
    // After a sign-out there is nobody to re-authenticate, so the timer ends itself. This comes
    // before the lock below because stopReauthenticateTimer() takes timerMutex_ itself.
    if (!isAuthenticated()) {
        stopReauthenticateTimer();
        return;
    }
    std::lock_guard lock(timerMutex_);
    // Another thread may have stopped the timer after it fired; no new attempt is started then.
    if (!reauthenticateTimer_)
        return;
    std::weak_ptr<Manager> weak = weak_from_this();
    // reauthenticate() blocks and the timer fires on the main run loop, so the attempt moves to a
    // background queue. If it fails the timer stays and tries again at the next interval; if it
    // succeeds the timer is stopped.
    ns::dispatch::async(ns::dispatch::globalQueue(), [weak] {
        auto self = weak.lock();
        if (self && self->reauthenticate())
            self->stopReauthenticateTimer();
    });
}

// Does nothing if no timer is set. Clearing the pointer is what lets setupReauthenticateTimer()
// start a new one.
void VoruzaUXAuthIdentityManager::stopReauthenticateTimer()
{
    std::lock_guard lock(timerMutex_);
    if (reauthenticateTimer_) {
        reauthenticateTimer_->invalidate();
        reauthenticateTimer_.reset();
    }
}

std::shared_ptr<ns::Timer> VoruzaUXAuthIdentityManager::reauthenticateTimer()
{
    std::lock_guard lock(timerMutex_);
    return reauthenticateTimer_;
}

// MARK: the sign-in screens

std::shared_ptr<VoruzaUXAuthPresenter> VoruzaUXAuthIdentityManager::presenter()
{
    {
        std::lock_guard lock(mutex_);
        if (presenter_)
            return presenter_;
    }
    return VoruzaUXAuthPresenter::sharedPresenter();
}

// Every device other than a Pad gets the phone storyboard. Both the sign-in and the
// account-linking screens are looked up under this name.
std::string VoruzaUXAuthIdentityManager::authStoryboardName()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad ? "Auth_iPad" : "Auth_iPhone";
}

// Null once the sign-in screen has gone, since the manager does not keep it alive.
std::shared_ptr<ui::ViewController> VoruzaUXAuthIdentityManager::signInNavController()
{
    std::lock_guard lock(mutex_);
    return signInNavController_.lock();
}

void VoruzaUXAuthIdentityManager::promptForAuthentication(const ParentPtr& parent, bool animateOnStart,
                                                          bool animateOnComplete, bool showSignUp,
                                                          SignInBlock onSuccess, ErrorBlock onError)
{
    auto self = shared_from_this();
    // Screens are made and shown on the main thread only.
    if (!ns::RunLoop::isMainThread()) {
        // The whole call starts over on the main thread with copies of its arguments, so off the
        // main thread this method returns before the screen has been set up.
        onMain([self, parent, animateOnStart, animateOnComplete, showSignUp, onSuccess, onError] {
            self->promptForAuthentication(parent, animateOnStart, animateOnComplete, showSignUp, onSuccess, onError);
        });
        return;
    }
    auto screens = presenter();
    auto scene = screens && parent ? screens->instantiateViewControllerWithIdentifier(
                                         authStoryboardName(), VoruzaAuthSignInNavigationControllerIdentifier)
                                   : nullptr;
    // The cast also turns a null scene into null, so the single test below covers a missing
    // presenter, a missing parent and a scene that is not a sign-in shell.
    auto* shell = dynamic_cast<VoruzaAuthSignInShell*>(scene.get());
    if (!shell) {
        // Nothing can be shown, so neither block runs.
        ns::logWarning("no sign-in screen to show");
        return;
    }
    {
        std::lock_guard lock(mutex_);
        signInNavController_ = scene;
    }
    shell->setManager(self);
    shell->setDefaultToSignUp(showSignUp);
    // The two option bits are tested separately, so a value of 5 switches on both.
    if (authOptions_ & 1)
        shell->setHideSignUpOnSignIn(true);
    if (authOptions_ & 4)
        shell->setShowSignInOnSignUp(true);
    // Bit 4 wins over bit 8: with 12, the whole navigation bar is hidden and the close-button
    // setting is left alone.
    if (authUIOptions_ & 4)
        shell->setShouldHideNavigationBar(true);
    else if (authUIOptions_ & 8)
        shell->setShouldHideNavigationBarCloseButton(true);

    // The shell stores the blocks made below. A strong reference to the shell inside them would
    // keep it alive through itself, so both it and the manager are held weakly.
    std::weak_ptr<Manager> weakSelf = self;
    std::weak_ptr<ui::ViewController> weakShell = scene;
    // The shell first dismisses, without animation, whatever it presents; `then` runs when that is done.
    auto dismissShell = [weakShell](std::function<void()> then) {
        onMain([weakShell, then] {
            auto controller = weakShell.lock();
            auto* shell = dynamic_cast<VoruzaAuthSignInShell*>(controller.get());
            // With the shell already gone there is nothing to dismiss, yet `then` still runs, so
            // the caller does not miss its answer.
            if (shell)
                shell->dismissViewControllerAnimated(false, then);
            else
                then();
        });
    };
    shell->setSuccessBlock([weakSelf, dismissShell, parent, onSuccess, animateOnComplete](
                               const std::optional<std::string>& id, const std::optional<std::string>& token) {
        dismissShell([weakSelf, parent, onSuccess, animateOnComplete, id, token] {
            // If the manager has gone, the success is dropped along with the caller's block. The
            // error and dismiss blocks below differ: they still tell the caller.
            auto self = weakSelf.lock();
            if (!self)
                return;
            {
                std::lock_guard lock(self->mutex_);
                self->voruzaID_ = id;
                self->accessToken_ = token;
            }
            self->rebuildUserProfile(id);
            // A caller that passes a block takes over marking the user as signed in and telling
            // observers. Only without a block is that done here.
            if (onSuccess) {
                onSuccess(id, token);
            } else {
                self->setAuthenticated(true);
                self->sendLoggedInNotification();
            }
            self->checkAndDismissParentVC(parent, animateOnComplete);
        });
    });
    shell->setErrorBlock([weakSelf, dismissShell, parent, onError, animateOnComplete](const ns::ErrorPtr& error) {
        dismissShell([weakSelf, parent, onError, animateOnComplete, error] {
            if (onError)
                onError(error);
            if (auto self = weakSelf.lock())
                self->checkAndDismissParentVC(parent, animateOnComplete);
        });
    });
    shell->setDismissBlock([weakSelf, dismissShell, parent, onError, animateOnComplete](const ns::ErrorPtr& error) {
        dismissShell([weakSelf, parent, onError, animateOnComplete, error] {
            // Closing the screen reaches the caller only as a cancellation. With another error, or
            // none, the screens just go away.
            if (didUserCancel(error) && onError)
                onError(error);
            if (auto self = weakSelf.lock())
                self->checkAndDismissParentVC(parent, animateOnComplete);
        });
    });
    shell->setHostingViewController(parent);
    // Presented last, when all blocks and options are in place, because from here on the user can
    // set them off.
    parent->presentViewController(scene, animateOnStart, nullptr);
}

void VoruzaUXAuthIdentityManager::checkAndDismissParentVC(const ParentPtr& parent, bool animate)
{
    // A delegate that answers true has taken over the dismissal. Without a delegate, or with
    // false, the parent dismisses what it presented.
    if (auto delegate = loginDelegate(); delegate && delegate->handleDismissLoginUI())
        return;
    if (parent)
        parent->dismissViewControllerAnimated(animate, nullptr);
}

void VoruzaUXAuthIdentityManager::promptForUsernameAndPassword(const ParentPtr& parent, bool animateOnStart,
                                                               bool animateOnComplete, SignInBlock onSuccess,
                                                               ErrorBlock onError)
{
    auto self = shared_from_this();
    // The success block passed here is not empty, so promptForAuthentication() leaves the flag and
    // the notification to this caller's side; loginInternal() does both in the block it supplies.
    promptForAuthentication(
        parent, animateOnStart, animateOnComplete, false,
        [self, onSuccess](const std::optional<std::string>& id, const std::optional<std::string>&) {
            self->track(VoruzaAnalyticsAuthReportLoginSuccess, id);
            // The ID and token are read anew from the client instead of being passed on from the
            // screen, which also renews the manager's copies.
            if (onSuccess)
                onSuccess(self->voruzaID(), self->accessToken());
        },
        [self, onError](const ns::ErrorPtr& error) {
            if (!onError)
                return;
            self->track(didUserCancel(error) ? VoruzaAnalyticsAuthReportLoginCancel
                                             : VoruzaAnalyticsAuthReportLoginFailure,
                        self->voruzaID());
            onError(error);
        });
}

void VoruzaUXAuthIdentityManager::promptForSignUp(const ParentPtr& parent, bool animate, ProfileBlock onSuccess,
                                                  ErrorBlock onError)
{
    // No ID goes with this step because the account does not exist yet.
    trackRegistration(VoruzaAnalyticsRegReportSignupStart, std::nullopt);
    auto self = shared_from_this();
    promptForAuthentication(
        parent, animate, animate, true,
        [self, onSuccess](const std::optional<std::string>& id, const std::optional<std::string>&) {
            self->trackRegistration(VoruzaAnalyticsRegReportSignupSuccess, id);
            // Queued, so it runs after promptForAuthentication() has gone on to dismiss the
            // parent's screens. Observers are told before onSuccess, the opposite order to a
            // refresh.
            onMain([self, onSuccess, id] {
                self->setAuthenticated(true);
                self->sendLoggedInNotification();
                if (onSuccess)
                    onSuccess(self->rebuildUserProfile(id));
            });
        },
        [self, onError](const ns::ErrorPtr& error) {
            // Tracked whether or not there is an error block, unlike the failure steps of the
            // login screen.
            self->trackRegistration(didUserCancel(error) ? VoruzaAnalyticsRegReportSignupCancel
                                                         : VoruzaAnalyticsRegReportSignupFailure,
                                    self->voruzaID());
            if (onError)
                onError(error);
        });
}

// MARK: account linking

void VoruzaUXAuthIdentityManager::presentFolivoAccountLinkingControllerWithParent(
    ParentPtr parent, const std::optional<ns::URL>& endpointURL, std::function<void()> onSuccess, ErrorBlock onError)
{
    // Without a parent the key window's root controller takes its place. If there is none either,
    // no screen is made and the method ends at the shell test below.
    if (!parent) {
        auto window = ui::Application::sharedApplication()->keyWindow();
        parent = window ? window->rootViewController() : nullptr;
    }
    if (!endpointURL) {
        // Queued even on the main thread, so the error does not arrive while the caller is still
        // inside this call.
        if (onError)
            onMain([onError] { onError(authIdentityManagerAuthError(6)); });
        return;
    }
    auto screens = presenter();
    auto scene = screens && parent ? screens->instantiateViewControllerWithIdentifier(
                                         authStoryboardName(), VoruzaAuthFolivoLinkingNavigationControllerIdentifier)
                                   : nullptr;
    auto* shell = dynamic_cast<VoruzaAuthLinkingShell*>(scene.get());
    if (!shell) {
        ns::logWarning("no account-linking screen to show");
        return;
    }
    std::weak_ptr<Manager> weakSelf = shared_from_this();
    std::weak_ptr<ui::ViewController> weakShell = scene;
    // Works like its twin for the sign-in screen: dismiss the shell without animation, then go on,
    // or go on at once if the shell has gone.
    auto dismissShell = [weakShell](std::function<void()> then) {
        onMain([weakShell, then] {
            auto controller = weakShell.lock();
            if (auto* shell = dynamic_cast<VoruzaAuthLinkingShell*>(controller.get()))
                shell->dismissViewControllerAnimated(false, then);
            else
                then();
        });
    };
    shell->setSuccessBlock([weakSelf, dismissShell, parent, onSuccess] {
        // The caller's block and the notification do not need the manager, so both happen even if
        // it has gone; only the dismissal of the parent depends on it.
        dismissShell([weakSelf, parent, onSuccess] {
            if (onSuccess)
                onSuccess();
            ns::NotificationCenter::defaultCenter().postNotificationName(
                VoruzaAuthManagerVoruzaIDLinkingSuccessNotification);
            if (auto self = weakSelf.lock())
                self->checkAndDismissParentVC(parent, true);
        });
    });
    shell->setErrorBlock([weakSelf, dismissShell, parent, onError](const ns::ErrorPtr& error) {
        dismissShell([weakSelf, parent, onError, error] {
            if (onError)
                onError(error);
            if (auto self = weakSelf.lock())
                self->checkAndDismissParentVC(parent, true);
        });
    });
    shell->setDismissBlock([weakSelf, dismissShell, parent, onError](const ns::ErrorPtr& error) {
        dismissShell([weakSelf, parent, onError, error] {
            // As on the sign-in screen, only a cancellation is reported; any other way of closing
            // just dismisses.
            if (didUserCancel(error) && onError)
                onError(error);
            if (auto self = weakSelf.lock())
                self->checkAndDismissParentVC(parent, true);
        });
    });
    shell->setHostingViewController(parent);
    shell->setLinkingUIURL(endpointURL);
    parent->presentViewController(scene, true, nullptr);
}

// MARK: sign-out

void VoruzaUXAuthIdentityManager::logout(std::function<void()> onSuccess, ErrorBlock onError)
{
    logoutInternal(false, std::move(onSuccess), std::move(onError));
}

void VoruzaUXAuthIdentityManager::logoutWithAlert(const std::string& title, const std::string& additionalInfo,
                                                  std::function<void()> onSuccess, ErrorBlock onError)
{
    // With alerts off, the sign-out starts at once and the title and additional text are not used.
    if (!showAlerts()) {
        logout(std::move(onSuccess), std::move(onError));
        return;
    }
    // With alerts on and nobody signed in, no alert appears and neither block runs.
    if (!isAuthenticated())
        return;
    auto self = shared_from_this();
    onMain([self, title, additionalInfo, onSuccess, onError] {
        std::string close;
        // If the resource bundle is not available, the alert is created with an empty button
        // title.
        if (auto bundle = VoruzaKitResources::assetBrowserBundle())
            close = bundle->localizedString("IDS_CAPTION_CLOSE");
        auto alert = ui::AlertView::create(title, additionalInfo, self, close, {});
        {
            // The blocks are saved before the alert is shown, because the button's callback picks
            // them up from these fields.
            std::lock_guard lock(self->mutex_);
            self->saveSuccessBlock_ = onSuccess;
            self->saveErrorBlock_ = onError;
            self->logoutAlert_ = alert;
        }
        alert->show();
    });
}

// The button index is not looked at: a click on the alert leads to the sign-out, so the alert
// informs and offers no way back.
void VoruzaUXAuthIdentityManager::alertViewClickedButtonAtIndex(ui::AlertView&, long)
{
    std::function<void()> onSuccess;
    ErrorBlock onError;
    {
        std::lock_guard lock(mutex_);
        onSuccess = std::move(saveSuccessBlock_);
        onError = std::move(saveErrorBlock_);
        // A moved-from std::function may still hold something, so both are emptied explicitly and
        // a second callback cannot run the same blocks again.
        saveSuccessBlock_ = nullptr;
        saveErrorBlock_ = nullptr;
        logoutAlert_.reset();
    }
    // Runs after the lock is released, since the sign-out takes mutex_ itself.
    VoruzaUXAuthManager::sharedManager()->logout(std::move(onSuccess), std::move(onError));
}

std::shared_ptr<ui::AlertView> VoruzaUXAuthIdentityManager::logoutAlert()
{
    std::lock_guard lock(mutex_);
    return logoutAlert_;
}

// Signs nobody out. The success block is ignored, and an error block gets code 10 directly, on the
// calling thread.
void VoruzaUXAuthIdentityManager::logoutExtension(std::function<void()>, ErrorBlock onError)
{
    if (!onError)
        return;
    auto info =
        ns::Dictionary::create({{"VoruzaErrorDetailsStringKey",
                                 ns::Value("API not available in the non-extension version of the Foundation SDK")}});
    onError(ns::Error::create(VoruzaAuthErrorDomain, 10, info));
}

void VoruzaUXAuthIdentityManager::logoutInternal(bool keepShared, std::function<void()> onSuccess, ErrorBlock onError)
{
    // Taken before anything is cleared, so that the logout steps tracked below can still name the
    // user.
    const auto signedOutID = voruzaID();
    {
        std::lock_guard lock(mutex_);
        voruzaID_.reset();
        accessToken_.reset();
        deviceToken_.reset();
        userProfile_.reset();
    }
    setAuthenticated(false);
    // Empties the whole shared cookie storage, including cookies that have nothing to do with
    // signing in.
    ns::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
    auto self = shared_from_this();
    // Without a client ID there is no client to sign out at the service. The local state is
    // already cleared, so this counts as success, and the notification goes out before onSuccess.
    if (clientID().empty()) {
        VoruzaCommonLearnedSettings::resetAllSDKUserSettings();
        onMain([self, onSuccess] {
            self->sendLoggedOutNotification();
            if (onSuccess)
                onSuccess();
        });
        return;
    }
    track(VoruzaAnalyticsAuthReportLogoutAttempt, signedOutID);
    // Told before the revocation goes out (queued when not on the main thread): whatever the service says,
    // the user is signed out.
    if (ns::RunLoop::isMainThread())
        sendLoggedOutNotification();
    else
        onMain([self] { self->sendLoggedOutNotification(); });
    // The local sign-out is complete by now. An error from the service still reaches onError, but
    // the cleared tokens, profile and flags are not brought back.
    ims_->signOut(
        keepShared,
        [self, signedOutID, onSuccess] {
            self->track(VoruzaAnalyticsAuthReportLogoutSuccess, signedOutID);
            // On this path the learned settings are reset only once the service has confirmed the
            // sign-out, and before the caller's block is queued.
            VoruzaCommonLearnedSettings::resetAllSDKUserSettings();
            onMain([onSuccess] {
                if (onSuccess)
                    onSuccess();
            });
        },
        [self, signedOutID, onError](const ns::ErrorPtr& error) {
            self->track(didUserCancel(error) ? VoruzaAnalyticsAuthReportLogoutCancel
                                             : VoruzaAnalyticsAuthReportLogoutFailure,
                        signedOutID);
            onMain([onError, error] {
                if (onError)
                    onError(error);
            });
        });
}
