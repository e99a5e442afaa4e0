/*
 * Connects three auth interfaces to the objects installed for them at run time and supplies the
 * behaviour used when none is. Each interface has its own locked slot; the manager and the
 * identity service fall back to signed-out objects, while the presenter may be null. The manager's
 * base-class methods double as defaults: sign-ins fail later on the main queue with code 3,
 * sign-outs fail at once with code 8.
 */
#include "model/auth/base/VoruzaAuthIdentityManagementService.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/auth/base/VoruzaUXAuthPresenter.h"

#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Error.h"

#include <mutex>

namespace {

constexpr const char kCharlesProxySubject[] = "Charles Proxy SSL Proxying";
constexpr long kNotAuthenticatedCode = 8;

// Answers only the pure virtual members. The sign-in and sign-out failures come from the base
// class, so an installed manager that does not override those methods fails in the same way.
class SignedOutManager : public VoruzaUXAuthManager {
public:
    std::int64_t endpoint() override { return 1; }
    bool isAuthenticated() override { return false; }
    bool isVoruzaApplication() override { return false; }
    bool hasValidAccessToken() override { return false; }
    std::optional<std::string> accessToken() override { return std::nullopt; }
    std::optional<std::string> voruzaID() override { return std::nullopt; }
    std::string clientID() override { return {}; }
    bool reauthenticate() override { return false; }
    void setupReauthenticateTimer(double) override {}
};

class NoIdentityService : public VoruzaAuthIdentityManagementService {
public:
    std::optional<std::string> accessToken() override { return std::nullopt; }
    std::optional<std::string> clientID() override { return std::nullopt; }
    // Production in this interface's numbering, in step with the fallback manager's endpoint of 1.
    // The two scales differ: 4 as an endpoint means QA.
    std::int64_t environment() override { return 4; }
};

template <class T> struct SeamSlot {
    std::mutex mutex;
    std::shared_ptr<T> installed;
};

template <class T> SeamSlot<T>& seamSlot()
{
    static auto* s = new SeamSlot<T>; // read by workers that may outlive main()
    return *s;
}

} // namespace

std::shared_ptr<VoruzaUXAuthManager> VoruzaUXAuthManager::sharedManager()
{
    static auto* fallback = new std::shared_ptr<VoruzaUXAuthManager>(std::make_shared<SignedOutManager>());
    std::lock_guard lock(seamSlot<VoruzaUXAuthManager>().mutex);
    // The caller receives its own share, so a later install does not destroy the manager it is
    // using.
    return seamSlot<VoruzaUXAuthManager>().installed ? seamSlot<VoruzaUXAuthManager>().installed : *fallback;
}

void VoruzaUXAuthManager::setSharedManager(std::shared_ptr<VoruzaUXAuthManager> manager)
{
    std::lock_guard lock(seamSlot<VoruzaUXAuthManager>().mutex);
    // The slot's reference to the previous manager is dropped while the mutex is held, so a
    // manager's destructor must not call sharedManager or setSharedManager.
    seamSlot<VoruzaUXAuthManager>().installed = std::move(manager);
}

std::shared_ptr<VoruzaUXAuthPresenter> VoruzaUXAuthPresenter::sharedPresenter()
{
    std::lock_guard lock(seamSlot<VoruzaUXAuthPresenter>().mutex);
    // No fallback object here: callers must test for null.
    return seamSlot<VoruzaUXAuthPresenter>().installed;
}

void VoruzaUXAuthPresenter::setSharedPresenter(std::shared_ptr<VoruzaUXAuthPresenter> presenter)
{
    std::lock_guard lock(seamSlot<VoruzaUXAuthPresenter>().mutex);
    seamSlot<VoruzaUXAuthPresenter>().installed = std::move(presenter);
}

bool VoruzaUXAuthManager::isBogusCharlesProxyCertificate(const std::string& subjectSummary)
{
    return subjectSummary == kCharlesProxySubject;
}

void VoruzaUXAuthManager::setAuthenticationParametersWithClientID(const std::string&, const std::string&,
                                                                  const std::optional<std::string>&,
                                                                  const std::optional<std::string>&, std::uint64_t,
                                                                  const std::optional<std::vector<std::string>>&)
{
}

namespace {

// Nobody can sign in here: the user's input would be needed (code 3).
void failSignIn(const VoruzaUXAuthManager::ErrorBlock& onError)
{
    // The block is captured by copy because it runs after this function has returned. Without a
    // handler nothing is queued.
    if (onError)
        ns::dispatch::async(ns::dispatch::mainQueue(),
                            [onError] { onError(ns::Error::create(VoruzaAuthErrorDomain, 3)); });
}

} // namespace

void VoruzaUXAuthManager::refreshAccess(ProfileBlock, ErrorBlock onError)
{
    failSignIn(onError);
}

void VoruzaUXAuthManager::login(const ParentPtr&, ProfileBlock, ErrorBlock onError)
{
    failSignIn(onError);
}

void VoruzaUXAuthManager::login(const ParentPtr& parent, bool, bool, ProfileBlock onSuccess, ErrorBlock onError)
{
    // Virtual dispatch picks the three-argument login, so a manager that overrides only that one
    // serves both forms.
    login(parent, std::move(onSuccess), std::move(onError));
}

void VoruzaUXAuthManager::promptForSignUp(const ParentPtr&, bool, ProfileBlock, ErrorBlock onError)
{
    failSignIn(onError);
}

void VoruzaUXAuthManager::logout(std::function<void()> onSuccess, ErrorBlock onError)
{
    // Also dispatched virtually: an override of logoutWithAlert receives this sign-out with an
    // empty title and text.
    logoutWithAlert({}, {}, std::move(onSuccess), std::move(onError));
}

void VoruzaUXAuthManager::logoutWithAlert(const std::string&, const std::string&, std::function<void()>,
                                          ErrorBlock onError)
{
    if (onError) {
        // Runs before this method returns, unlike the queued sign-in failures; the success block
        // is never called.
        onError(notAuthenticatedError(std::string("No sign-out screen is available.")));
    }
}

bool VoruzaUXAuthManager::refuseSSLCertificateIfBogusCharlesProxy(const std::string& subjectSummary)
{
    // Asking the installed manager lets its override of the comparison decide.
    return sharedManager()->isBogusCharlesProxyCertificate(subjectSummary);
}

ns::ErrorPtr VoruzaUXAuthManager::notAuthenticatedError(const std::optional<std::string>& message)
{
    // Stays null without a message; an empty message still yields a dictionary, holding an empty
    // string.
    ns::DictionaryPtr info;
    if (message) {
        info = ns::Dictionary::create({{"VoruzaErrorDetailsStringKey", ns::Value(*message)}});
    }
    return ns::Error::create(VoruzaAuthErrorDomain, kNotAuthenticatedCode, info);
}

// True tells the caller to stop, whether or not a handler was given. The plain string always
// becomes a present optional, so the error carries details even for an empty message.
bool VoruzaUXAuthManager::checkAndCallErrorIfNotAuthenticated(const ErrorBlock& onError, const std::string& message)
{
    if (isAuthenticated()) {
        return false;
    }
    if (onError) {
        onError(notAuthenticatedError(message));
    }
    return true;
}

// Does not consult isAuthenticated; here nullopt as the message gives an error without details.
bool VoruzaUXAuthManager::checkAndCallErrorIfInvalidAccessToken(const ErrorBlock& onError,
                                                                const std::optional<std::string>& message)
{
    if (hasValidAccessToken()) {
        return false;
    }
    if (onError) {
        onError(notAuthenticatedError(message));
    }
    return true;
}

std::shared_ptr<VoruzaAuthIdentityManagementService> VoruzaAuthIdentityManagementService::sharedService()
{
    static auto* fallback =
        new std::shared_ptr<VoruzaAuthIdentityManagementService>(std::make_shared<NoIdentityService>());
    auto& s = seamSlot<VoruzaAuthIdentityManagementService>();
    std::lock_guard lock(s.mutex);
    return s.installed ? s.installed : *fallback;
}

void VoruzaAuthIdentityManagementService::setSharedService(std::shared_ptr<VoruzaAuthIdentityManagementService> service)
{
    auto& s = seamSlot<VoruzaAuthIdentityManagementService>();
    std::lock_guard lock(s.mutex);
    s.installed = std::move(service);
}
