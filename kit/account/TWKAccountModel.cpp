/*
 * Holds the installed account model and moves its observed properties between signed-in and
 * signed-out values. Start-up wires the authentication manager, reads the stored sign-in once it
 * is readable, and ends by creating the account service, which reports back through the delegate
 * methods at the bottom. The refreshes of the profiles, the image and the default cloud ask the
 * manager for a device token and fall back to the matching reset without one. Reachability and
 * default-cloud notices come in through the observers that create() installs.
 */
#include "kit/account/TWKAccountModel.h"

#include "kit/Paths.h"
#include "kit/account/TWKFolivoUser.h"
#include "kit/zippy/TWKZipArchiver.h"
#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/auth/keychain/VoruzaCirraneKitPrivateInternalAppLib.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/Log.h"

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/graphics/ImageIO.h"
#include "publish/base/content/VoruzaPublishUser.h"

#include <utility>

namespace {

// A function-local static is built on first use, so another static initialiser may ask for the
// model before this file's own globals exist.
std::shared_ptr<TWKAccountModel>& slot()
{
    static std::shared_ptr<TWKAccountModel> model;
    return model;
}

ns::ClassKeyRegistration gInstanceKey("TWKAccountModel", "instance", [] { return TWKAccountModel::instance(); });

// Asks the manager, not authenticationState: accountDidAuthenticate runs the refreshes before it
// sets the state to signed in.
bool hasDeviceToken()
{
    return VoruzaUXAuthManager::sharedManager()->deviceToken().has_value();
}

} // namespace

std::shared_ptr<TWKAccountModel> TWKAccountModel::instance()
{
    return slot();
}

void TWKAccountModel::setInstance(std::shared_ptr<TWKAccountModel> model)
{
    if (model == slot())
        return;
    auto cls = ns::ClassObject::named("TWKAccountModel");
    // The slot changes between the two notices, so an observer called at the first still reads the
    // old model and one called at the second reads the new one.
    cls->willChangeValueForKey("instance");
    slot() = std::move(model);
    cls->didChangeValueForKey("instance");
}

TWKAccountModel::TWKAccountModel() = default;

TWKAccountModel::~TWKAccountModel()
{
    removeObservers();
}

std::shared_ptr<TWKAccountModel> TWKAccountModel::create()
{
    auto model = std::make_shared<TWKAccountModel>();
    // Not done in the constructor: addObservers needs shared_from_this, which has no owner to
    // return until make_shared has finished.
    model->addObservers();
    return model;
}

std::shared_ptr<TWKAccountModel> TWKAccountModel::createWithClientID(const std::string& clientID,
                                                                     const std::string& clientSecret,
                                                                     const std::string& clientState,
                                                                     TWKEnvironment environment,
                                                                     const ns::DictionaryPtr& options)
{
    auto model = create();
    model->setClientID(clientID);
    model->setClientSecret(clientSecret);
    model->setClientState(clientState);
    model->setAuthenticationState(TWKAuthenticationState::SignedOut);
    model->setEnvironment(environment);
    // Stays nullopt when there are no options, the key is missing or its value is not a string;
    // the manager's redirect URL is then left alone.
    std::optional<std::string> redirect;
    if (options)
        if (const std::string* text = options->objectForKey(kTWKAccountModelRedirectURL).string())
            redirect = *text;
    model->setRedirectURL(redirect);
    // Must follow the setters, because the wiring it starts passes the client values, environment
    // and redirect on to the manager.
    model->refreshFromStorage();
    return model;
}

// Two clouds match as the same object or by equal GUIDs; two different objects of which one lacks
// a GUID do not match. A null stands for the public cloud: null against a public cloud is true,
// null against a private one false, null against null true.
bool TWKAccountModel::compareCloud(const std::shared_ptr<VoruzaCloud>& cloud,
                                   const std::shared_ptr<VoruzaCloud>& toCloud)
{
    if (cloud && toCloud)
        return cloud == toCloud || (cloud->GUID() && toCloud->GUID() && *cloud->GUID() == *toCloud->GUID());
    if (cloud)
        return !cloud->isPrivateCloud();
    if (toCloud)
        return !toCloud->isPrivateCloud();
    return true;
}

std::shared_ptr<VoruzaCloud> TWKAccountModel::getPublicCloud()
{
    for (const auto& cloud : VoruzaCloudManager::sharedManager()->clouds())
        if (cloud && !cloud->isPrivateCloud())
            return cloud;
    return nullptr;
}

std::shared_ptr<TWKAccountToken> TWKAccountModel::getAccountToken()
{
    // There is no service until readStoredSignIn has run, so callers must expect a null token
    // during a slow start.
    auto service = accountService();
    return service ? service->createAccountToken() : nullptr;
}

std::shared_ptr<TWKAccountService> TWKAccountModel::accountService() const
{
    // The copy made under the lock keeps the service alive for a worker even if the main thread
    // replaces it meanwhile.
    std::lock_guard lock(serviceMutex_);
    return accountService_;
}

void TWKAccountModel::setAccountService(std::shared_ptr<TWKAccountService> service)
{
    // Both notices are sent outside the lock: an observer that calls accountService() would
    // otherwise lock the same non-recursive mutex twice.
    willChangeValueForKey("accountService");
    {
        std::lock_guard lock(serviceMutex_);
        accountService_ = std::move(service);
    }
    didChangeValueForKey("accountService");
}

void TWKAccountModel::setDefaultCloud(std::shared_ptr<VoruzaCloud> cloud)
{
    // The model takes the cloud before the manager does, so a notice that follows from the manager
    // finds the two equal. The value is copied, not moved, because it is still needed below.
    setObservedValue("defaultCloud", defaultCloud_, cloud);
    auto manager = VoruzaCloudManager::sharedManager();
    // Stops an echo: defaultCloudUpdatedMainThread passes in the manager's own cloud, which must
    // not be set there again.
    if (manager->defaultCloud() != cloud)
        manager->setDefaultCloud(cloud);
}

// MARK: start-up

void TWKAccountModel::refreshFromStorage()
{
    // The manager is wired at once: the cloud sessions started during the launch need its client. The stored
    // sign-in is read once the keychain can answer without holding the main thread: a keyring that is slow or
    // never answers keeps the model signed out meanwhile, and the launch goes on. A late answer wires the
    // manager again, with the device identifier the keychain then gives.
    wireAuthenticationManager();
    std::weak_ptr<TWKAccountModel> weak = std::static_pointer_cast<TWKAccountModel>(shared_from_this());
    // Shared with the callback to tell when it runs. It is still false if the callback runs inside
    // the call below, where the wiring has just been done, and true for a later answer, which
    // wires again.
    auto waited = std::make_shared<bool>(false);
    VoruzaUXAuthManager::sharedManager()->whenStoredSignInReadable([weak, waited] {
        if (auto self = weak.lock()) {
            if (*waited)
                self->wireAuthenticationManager();
            self->readStoredSignIn();
        }
    });
    *waited = true;
}

void TWKAccountModel::wireAuthenticationManager()
{
    const std::string deviceID = VoruzaCirraneKitPrivateInternalAppLib::getDeviceID();
    auto auth = VoruzaUXAuthManager::sharedManager();
    auth->setAuthenticationEndpoint(environment_ == 0 ? 2 : 1);
    auth->setAuthenticationParametersWithClientID(clientID_, clientSecret_, clientState_, deviceID, 0, std::nullopt);
    auth->setAccountSwitchability(1);
    if (redirectURL_)
        auth->setRedirectURL(redirectURL_);
    // Through this delegate the manager asks promptUserWithLoginUI whether its screens may show
    // and handleDismissLoginUI who takes them away.
    auth->setLoginDelegate(std::static_pointer_cast<TWKAccountModel>(shared_from_this()));
}

void TWKAccountModel::readStoredSignIn()
{
    auto auth = VoruzaUXAuthManager::sharedManager();
    setAuthenticationState(auth->deviceToken() ? TWKAuthenticationState::SignedIn : TWKAuthenticationState::SignedOut);
    refreshClientProfile();
    // Has to come before refreshDefaultCloud, which copies whatever default the manager holds at
    // that moment.
    if (authenticationState() == TWKAuthenticationState::SignedIn)
        VoruzaCloudManager::sharedManager()->refreshCloudsFromCache();
    refreshDefaultCloud();
    refreshFolivoProfile();
    refreshFolivoProfileImage();
    // Created last, so an observer of accountService finds the profile and cloud filled in. The
    // service's constructor copies the manager's tokens, which must be readable by now. It gets
    // the model as a weak pointer, so the two do not keep each other alive.
    setAccountService(TWKCreateAccountService(environment_, clientID_,
                                              std::static_pointer_cast<TWKAccountModel>(shared_from_this())));
}

// MARK: observers

void TWKAccountModel::addObservers()
{
    // The model owns these connections; a strong capture would form a cycle and the destructor
    // would not run.
    std::weak_ptr<TWKAccountModel> weak = std::static_pointer_cast<TWKAccountModel>(shared_from_this());
    auto& center = ns::NotificationCenter::defaultCenter();
    observers_.push_back(
        center.addObserver(VoruzaNetworkReachabilityChangedNotification, nullptr, [weak](const ns::Notification& note) {
            if (auto self = weak.lock())
                self->reachabilityChanged(note.object);
        }));
    observers_.push_back(
        center.addObserver(VoruzaCloudManagerDefaultCloudUpdatedNotification, nullptr, [weak](const ns::Notification&) {
            if (auto self = weak.lock())
                self->defaultCloudUpdated();
        }));
    willChangeValueForKey("internetReach");
    internetReach_ = VoruzaNetworkReachability::reachabilityForInternetConnection();
    didChangeValueForKey("internetReach");
    internetReach_->startNotifier();
    // Sets networkState from the present status, so it does not stay 0 until the first change is
    // reported.
    updateWithReachability(internetReach_);
}

void TWKAccountModel::removeObservers()
{
    observers_.clear();
    if (internetReach_)
        internetReach_->stopNotifier();
}

void TWKAccountModel::reachabilityChanged(const void* monitor)
{
    // The observer is registered without a sender, so notices of other monitors arrive here too.
    // The pointer is compared, not dereferenced.
    if (internetReach_ && monitor == internetReach_.get())
        updateWithReachability(internetReach_);
}

void TWKAccountModel::updateWithReachability(const std::shared_ptr<VoruzaNetworkReachability>& monitor)
{
    if (!monitor)
        return;
    // isAuthenticatedAndOnline counts any value but 0 as online, so Wi-Fi (1) and cellular (2)
    // both pass. A status not listed leaves the old value.
    switch (monitor->currentReachabilityStatus()) {
    case VoruzaNetworkStatusNone:
        setNetworkState(0);
        break;
    case VoruzaNetworkStatusWiFi:
        setNetworkState(1);
        break;
    case VoruzaNetworkStatusCellular:
        setNetworkState(2);
        break;
    }
}

// MARK: default cloud

void TWKAccountModel::refreshDefaultCloud()
{
    if (!hasDeviceToken()) {
        resetDefaultCloud();
        return;
    }
    auto cloud = VoruzaCloudManager::sharedManager()->defaultCloud();
    if (cloud != defaultCloud_)
        setDefaultCloud(cloud);
}

void TWKAccountModel::resetDefaultCloud()
{
    // setDefaultCloud passes the null on, so the manager's default is cleared as well.
    setDefaultCloud(nullptr);
}

void TWKAccountModel::defaultCloudUpdated()
{
    // The cloud manager may post from any thread; the model changes only on the main thread.
    std::weak_ptr<TWKAccountModel> weak = std::static_pointer_cast<TWKAccountModel>(shared_from_this());
    ns::RunLoop::performOnMainThread(
        [weak] {
            if (auto self = weak.lock())
                self->defaultCloudUpdatedMainThread();
        },
        false);
}

void TWKAccountModel::defaultCloudUpdatedMainThread()
{
    // While signed out or signing in there is no cloud access to lose; accountDidAuthenticate
    // picks up the manager's default later.
    if (authenticationState() != TWKAuthenticationState::SignedIn)
        return;
    auto current = defaultCloud_;
    auto next = VoruzaCloudManager::sharedManager()->defaultCloud();
    if (!next)
        next = getPublicCloud();
    if (!next) {
        setCloudAccessExpired(true);
        return;
    }
    // If the current cloud is private and the manager has no default, the public cloud becomes the
    // candidate, the two differ and access counts as expired. If the manager holds a new object
    // with the same GUID, they match and the new object is adopted.
    if (compareCloud(current, next)) {
        if (next != current)
            setDefaultCloud(next);
    } else {
        // defaultCloud_ keeps the old cloud: the model does not move to a different one by itself,
        // it raises the flag for its observers.
        setCloudAccessExpired(true);
    }
}

// MARK: identity profile

void TWKAccountModel::refreshClientProfile()
{
    if (!hasDeviceToken()) {
        resetClientInfo();
        return;
    }
    auto profile = VoruzaUXAuthManager::sharedManager()->userProfile();
    // An empty string in the profile stays a set but empty value; nullopt means that there is no
    // profile.
    const auto text = [](const std::string& v) { return std::optional<std::string>(v); };
    setUserId(profile ? text(profile->voruzaID) : std::nullopt);
    setProfileName(profile ? text(profile->displayName) : std::nullopt);
    setProfileEmail(profile ? text(profile->email) : std::nullopt);
    setProfileLastName(profile ? text(profile->lastName) : std::nullopt);
    setProfileFirstName(profile ? text(profile->firstName) : std::nullopt);
    // The storage numbers are left alone here; resetClientInfo is what zeroes them.
    setIsEnterpriseUser(profile && profile->isEnterpriseUser);
}

void TWKAccountModel::resetClientInfo()
{
    setStorageRemaining(0);
    setStorageUsed(0);
    setStorageQuota(0);
    setUserId(std::nullopt);
    setProfileName(std::nullopt);
    setProfileEmail(std::nullopt);
    setProfileLastName(std::nullopt);
    setProfileFirstName(std::nullopt);
    setIsEnterpriseUser(false);
}

// MARK: portfolio profile

void TWKAccountModel::refreshFolivoProfile()
{
    if (!hasDeviceToken()) {
        resetFolivoProfile();
        return;
    }
    setFolivoUser(TWKFolivoUser::createFromDictionary(
        ns::UserDefaults::standardUserDefaults()->dictionaryForKey(TWKAccountModelFolivoProfileKey)));
}

void TWKAccountModel::refreshFolivoProfileImage()
{
    if (!hasDeviceToken()) {
        resetFolivoProfileImage();
        return;
    }
    const std::string path = twk::UserProfileImageFilePath();
    // A missing file keeps the image already held, while a file that cannot be decoded replaces it
    // with an empty one.
    if (!ns::FileManager::defaultManager()->fileExistsAtPath(path))
        return;
    cg::Image image;
    try {
        image = cg::decodeImageFile(path);
    } catch (const std::exception&) {
        // An unreadable avatar counts as none.
    }
    setFolivoUserImage(std::move(image));
}

void TWKAccountModel::resetFolivoProfile()
{
    // Cleared before the save, because saveFolivoProfile writes what the member holds: null
    // removes the stored entry, so the next launch does not bring the user back.
    setFolivoUser(nullptr);
    saveFolivoProfile();
    // Nobody signed in is anybody on the network: the next person is not taken for the last one.
    VoruzaPublishUser::removeCurrentUser();
}

void TWKAccountModel::resetFolivoProfileImage()
{
    // The same order as for the profile: an empty image makes the save below delete the file.
    setFolivoUserImage(cg::Image());
    saveFolivoProfileImage();
}

void TWKAccountModel::saveFolivoProfile()
{
    auto defaults = ns::UserDefaults::standardUserDefaults();
    if (folivoUser_)
        defaults->setObject(ns::Value(folivoUser_->toDictionary()), TWKAccountModelFolivoProfileKey);
    else
        defaults->removeObjectForKey(TWKAccountModelFolivoProfileKey);
    defaults->synchronize();
}

void TWKAccountModel::saveFolivoProfileImage()
{
    const std::string path = twk::UserProfileImageFilePath();
    auto files = ns::FileManager::defaultManager();
    // Failures are dropped: the avatar is only a cache of the portfolio's image.
    if (folivoUserImage_) {
        try {
            (void)files->createDirectoryAtPath(ns::path::deletingLastComponent(path), true);
            cg::ImageWriteOptions options;
            options.jpegQuality = 0.8;
            cg::writeImageFile(folivoUserImage_, path, cg::ImageType::JPEG, options);
        } catch (const std::exception& e) {
            ns::logDebug(std::string("User image not stored: ") + e.what());
        }
    } else if (files->fileExistsAtPath(path)) {
        ns::ErrorPtr error;
        // A read-only file can refuse deletion, so the flag goes first. If that fails, the removal
        // is still tried, and either failure is just logged.
        if (!twk::ClearReadOnlyFlagForFile(path, &error))
            ns::logDebug("Old user image left read-only: " + (error ? error->localizedDescription() : path));
        if (!files->removeItemAtPath(path, &error))
            ns::logDebug("Old user image not removed: " + (error ? error->localizedDescription() : path));
    }
}

// MARK: account service notices

void TWKAccountModel::accountDidAuthenticate(TWKAccountService&)
{
    // Profile and cloud are filled in before the state changes, so an observer that reacts to the
    // signed-in state finds them there.
    refreshClientProfile();
    refreshDefaultCloud();
    setAuthenticationExpired(false);
    setCloudAccessExpired(false);
    // Successful token refreshes of a signed-in user end here too; the state is then not set a
    // second time.
    if (authenticationState() != TWKAuthenticationState::SignedIn)
        setAuthenticationState(TWKAuthenticationState::SignedIn);
}

void TWKAccountModel::accountDidDeauthenticate(TWKAccountService&)
{
    // The data goes before the state, so observers of the signed-out state see an empty model. The
    // expiry flags are cleared after the resets, so one raised while they run does not stay.
    resetClientInfo();
    resetDefaultCloud();
    resetFolivoProfile();
    resetFolivoProfileImage();
    setAuthenticationExpired(false);
    setCloudAccessExpired(false);
    if (authenticationState() != TWKAuthenticationState::SignedOut)
        setAuthenticationState(TWKAuthenticationState::SignedOut);
}

void TWKAccountModel::accountDidFailToAuthenticate(TWKAccountService&)
{
    // A failed silent refresh leaves a signed-in user signed in; just a sign-in in progress falls
    // back to signed out.
    if (authenticationState() == TWKAuthenticationState::SigningIn)
        setAuthenticationState(TWKAuthenticationState::SignedOut);
}

// Reading the flag also clears it, so one allowSignInScreensForEntry covers one dismissal: that
// call returns false, the next one true.
bool TWKAccountModel::handleDismissLoginUI()
{
    // The account's own sign-in: the host takes its screens away as the account service answers. An entry's: the
    // manager does, and the account stays as it was (its store stays the one the open page belongs to); a later
    // sign-in of the account's finds the manager's tokens.
    return !std::exchange(entrySignIn_, false);
}

void TWKAccountModel::deviceTokenDidExpire(TWKAccountService&)
{
    // The state stays signed in and the flag alone tells observers. The next successful
    // authentication or a sign-out clears it.
    if (authenticationState() == TWKAuthenticationState::SignedIn)
        setAuthenticationExpired(true);
}
