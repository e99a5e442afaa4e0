/*
 * Plays the authentication manager from state the test sets, and lets the test decide when a
 * sign-in or sign-out ends. Each request is counted first, then passed to the base manager,
 * answered at once or queued with its callbacks until the test releases it. Values that workers
 * read are kept under mutex_ or in atomics, while the queues have no lock and belong to the main
 * thread. AuthScope puts the double and its identity client in the shared slots and puts the
 * earlier ones back when it ends.
 */
#include "model/auth/testing/VoruzaAuthDouble.h"

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <stdexcept>
#include <utility>

namespace voruza::testing {

// An id from setVoruzaID wins over the profile's: with "A" set and a profile of "U1@VoruzaID" the
// answer is "A". With neither there is no id.
std::optional<std::string> VoruzaAuthDouble::voruzaID()
{
    std::lock_guard lock(mutex_);
    if (voruzaID_)
        return voruzaID_;
    return profile_ ? std::optional(profile_->voruzaID) : std::nullopt;
}

void VoruzaAuthDouble::whenStoredSignInReadable(std::function<void()> block)
{
    if (storedSignInAnswer_ == StoredSignInAnswer::AtOnce)
        block();
    else
        waitingForStoredSignIn_.push_back(std::move(block));
}

void VoruzaAuthDouble::answerStoredSignIn()
{
    // Switched before the blocks are handed over, so a request made from now on runs at once
    // instead of joining a list that has already been emptied.
    storedSignInAnswer_ = StoredSignInAnswer::AtOnce;
    for (auto& block : std::exchange(waitingForStoredSignIn_, {}))
        ns::RunLoop::performOnMainThread(std::move(block), false);
}

std::optional<std::string> VoruzaAuthDouble::deviceToken()
{
    ++deviceTokenReads_;
    std::lock_guard lock(mutex_);
    return deviceToken_;
}

std::shared_ptr<VoruzaAuthUserProfile> VoruzaAuthDouble::userProfile()
{
    std::lock_guard lock(mutex_);
    return profile_;
}

// Keeps only the client id and device id; the unnamed parameters are ignored.
void VoruzaAuthDouble::setAuthenticationParametersWithClientID(const std::string& clientID, const std::string&,
                                                               const std::optional<std::string>&,
                                                               const std::optional<std::string>& deviceID,
                                                               std::uint64_t,
                                                               const std::optional<std::vector<std::string>>&)
{
    std::lock_guard lock(mutex_);
    clientID_ = clientID;
    deviceID_ = deviceID;
}

void VoruzaAuthDouble::setRedirectURL(std::optional<std::string> url)
{
    std::lock_guard lock(mutex_);
    redirectURL_ = std::move(url);
}

void VoruzaAuthDouble::setLoginDelegate(std::weak_ptr<VoruzaAuthLoginDelegate> value)
{
    std::lock_guard lock(mutex_);
    loginDelegate_ = std::move(value);
}

std::optional<std::string> VoruzaAuthDouble::deviceIDSet()
{
    std::lock_guard lock(mutex_);
    return deviceID_;
}

std::optional<std::string> VoruzaAuthDouble::redirectURL()
{
    std::lock_guard lock(mutex_);
    return redirectURL_;
}

// Null once the delegate has been destroyed, since only a weak reference is kept.
std::shared_ptr<VoruzaAuthLoginDelegate> VoruzaAuthDouble::loginDelegate()
{
    std::lock_guard lock(mutex_);
    return loginDelegate_.lock();
}

void VoruzaAuthDouble::refreshAccess(ProfileBlock onSuccess, ErrorBlock onError)
{
    ++refreshes_;
    if (signInAnswer_ == SignInAnswer::FailAtOnce)
        return VoruzaUXAuthManager::refreshAccess(std::move(onSuccess), std::move(onError));
    // Refreshes, sign-ins and sign-ups share this one queue, so answer() ends them in the order
    // they were asked, whatever their kind.
    waiting_.emplace_back(std::move(onSuccess), std::move(onError));
}

void VoruzaAuthDouble::login(const ParentPtr& parent, ProfileBlock onSuccess, ErrorBlock onError)
{
    ++logins_;
    if (signInAnswer_ == SignInAnswer::FailAtOnce)
        return VoruzaUXAuthManager::login(parent, std::move(onSuccess), std::move(onError));
    waiting_.emplace_back(std::move(onSuccess), std::move(onError));
}

void VoruzaAuthDouble::login(const ParentPtr& parent, bool animateOnStart, bool animateOnComplete,
                             ProfileBlock onSuccess, ErrorBlock onError)
{
    animatedLogins_.push_back({parent, animateOnStart, animateOnComplete});
    setParentViewController(parent);
    // Goes through the plain sign-in, so an animated one also counts in logins_ and obeys
    // signInAnswer_.
    login(parent, std::move(onSuccess), std::move(onError));
}

void VoruzaAuthDouble::setParentViewController(std::weak_ptr<ui::ViewController> parent)
{
    parent_ = std::move(parent);
}

void VoruzaAuthDouble::promptForSignUp(const ParentPtr& parent, bool animate, ProfileBlock onSuccess,
                                       ErrorBlock onError)
{
    ++signUps_;
    if (signInAnswer_ == SignInAnswer::FailAtOnce)
        return VoruzaUXAuthManager::promptForSignUp(parent, animate, std::move(onSuccess), std::move(onError));
    waiting_.emplace_back(std::move(onSuccess), std::move(onError));
}

void VoruzaAuthDouble::logout(std::function<void()> onSuccess, ErrorBlock onError)
{
    ++logouts_;
    switch (logoutAnswer_) {
    case LogoutAnswer::AsTheManager:
        return VoruzaUXAuthManager::logout(std::move(onSuccess), std::move(onError));
    case LogoutAnswer::AtOnce:
        // Signs out before the callback, so code running in it already sees the signed-out state.
        signOut();
        if (onSuccess)
            onSuccess();
        return;
    case LogoutAnswer::WhenFinished:
        // Only the success callback is kept, so a waiting sign-out can end in success alone.
        waitingLogouts_.push_back(std::move(onSuccess));
        return;
    }
}

void VoruzaAuthDouble::setTokens(std::optional<std::string> deviceToken, std::optional<std::string> accessToken)
{
    std::lock_guard lock(mutex_);
    // The device token alone decides: setTokens(std::nullopt, "a") holds an access token yet
    // counts as signed out. The profile stays as it was.
    signedIn_ = deviceToken.has_value();
    deviceToken_ = std::move(deviceToken);
    token_ = std::move(accessToken);
}

void VoruzaAuthDouble::signIn(const std::string& deviceToken, const std::string& accessToken)
{
    std::lock_guard lock(mutex_);
    signedIn_ = true;
    deviceToken_ = deviceToken;
    token_ = accessToken;
    profile_ =
        VoruzaAuthUserProfile::initWithVoruzaID("U1@VoruzaID", "Ada", "Ada", "Lovelace", "ada@example.com", "true");
}

void VoruzaAuthDouble::setUserProfile(std::shared_ptr<VoruzaAuthUserProfile> profile)
{
    std::lock_guard lock(mutex_);
    profile_ = std::move(profile);
}

// Clears the tokens and the profile but not an id given through setVoruzaID, which voruzaID() goes
// on returning.
void VoruzaAuthDouble::signOut()
{
    std::lock_guard lock(mutex_);
    signedIn_ = false;
    deviceToken_.reset();
    token_.reset();
    profile_.reset();
}

// Throws when nothing waits, so a test that answers too early fails here. With a sign-in and then
// a refresh waiting, the first call ends the sign-in and the second the refresh.
void VoruzaAuthDouble::answer(bool success, long code)
{
    if (waiting_.empty())
        throw std::logic_error("VoruzaAuthDouble::answer: no sign-in step is waiting");
    // Taken off the queue before it is called, because the callback may ask for another step and
    // so change waiting_.
    auto step = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
    // userProfile() has released mutex_ before the callback starts, so the callback can read the
    // double without deadlocking.
    if (success)
        step.first(userProfile());
    else
        step.second(ns::Error::create(VoruzaAuthErrorDomain, code));
}

void VoruzaAuthDouble::dropWaitingSteps()
{
    // The callbacks are destroyed without being called, so whoever asked hears neither success nor
    // error.
    waiting_.clear();
}

void VoruzaAuthDouble::finishLogouts()
{
    // Moved out first, so a sign-out asked for inside a callback waits for the next
    // finishLogouts() and does not disturb this loop.
    auto logouts = std::move(waitingLogouts_);
    waitingLogouts_.clear();
    signOut();
    for (auto& done : logouts)
        if (done)
            done();
}

std::string VoruzaAuthDouble::clientID()
{
    std::lock_guard lock(mutex_);
    // An unset client id reads as an empty string here, while identityClientID() keeps it absent.
    return clientID_.value_or("");
}

std::optional<std::string> VoruzaAuthDouble::identityClientID()
{
    std::lock_guard lock(mutex_);
    return clientID_;
}

bool VoruzaAuthDouble::reauthenticate()
{
    // Counts the call and gives the set answer without touching the tokens or taking mutex_.
    ++reauthenticateCalls_;
    return reauthenticateAnswer_;
}

void VoruzaAuthDouble::setupReauthenticateTimer(double interval)
{
    std::lock_guard lock(mutex_);
    // The interval is only recorded; no timer starts.
    timerRequests_.push_back(interval);
}

std::vector<double> VoruzaAuthDouble::reauthenticateTimerRequests()
{
    std::lock_guard lock(mutex_);
    return timerRequests_;
}

void VoruzaAuthDouble::setToken(std::optional<std::string> token)
{
    std::lock_guard lock(mutex_);
    token_ = std::move(token);
}

std::optional<std::string> VoruzaAuthDouble::token()
{
    std::lock_guard lock(mutex_);
    return token_;
}

void VoruzaAuthDouble::setClientID(std::optional<std::string> clientID)
{
    std::lock_guard lock(mutex_);
    clientID_ = std::move(clientID);
}

void VoruzaAuthDouble::setVoruzaID(std::optional<std::string> voruzaID)
{
    std::lock_guard lock(mutex_);
    voruzaID_ = std::move(voruzaID);
}

void VoruzaAuthDouble::postLoggedIn()
{
    // Posting changes no state, so a test sets the tokens first if observers are to read them. The
    // double itself is the sender.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAuthManagerLoggedInNotification, this);
}

void VoruzaAuthDouble::postLoggedOut()
{
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAuthManagerLoggedOutNotification, this);
}

void VoruzaAuthDouble::postRefreshedToken()
{
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAuthManagerRefreshedTokenNotification, this);
}

// The members are built in declaration order: double_ before the identity client that shares it,
// and the previous instances are read before the body replaces them.
AuthScope::AuthScope()
    : double_(std::make_shared<VoruzaAuthDouble>()), identity_(std::make_shared<VoruzaIdentityServiceDouble>(double_)),
      previousManager_(VoruzaUXAuthManager::sharedManager()),
      previousService_(VoruzaAuthIdentityManagementService::sharedService())
{
    VoruzaUXAuthManager::setSharedManager(double_);
    VoruzaAuthIdentityManagementService::setSharedService(identity_);
}

AuthScope::~AuthScope()
{
    // Restores what was found at construction, so nested scopes must end in reverse order, as
    // local variables do.
    VoruzaUXAuthManager::setSharedManager(previousManager_);
    VoruzaAuthIdentityManagementService::setSharedService(previousService_);
}

// Sets the id in both the manager and the keychain so that they agree. The device token and
// profile are left alone, so userProfile() may still be null.
void AuthScope::signIn(const std::string& voruzaID, const std::string& token)
{
    double_->setVoruzaID(voruzaID);
    double_->setToken(token);
    double_->setSignedIn(true);
    keychainScope_.signIn(voruzaID);
}

void AuthScope::signOut()
{
    // Undoes signIn step by step, clearing the explicit id as well, which the double's own
    // signOut() keeps.
    double_->setSignedIn(false);
    double_->setToken(std::nullopt);
    double_->setVoruzaID(std::nullopt);
    keychainScope_.signOut();
}

} // namespace voruza::testing
