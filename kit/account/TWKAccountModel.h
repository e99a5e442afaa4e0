#pragma once

#include "platform/foundation/objects/Connection.h"
#include "kit/account/TWKAccountService.h"
#include "model/auth/base/VoruzaAuthLoginDelegate.h"

#include "platform/foundation/objects/Object.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Image.h"

#include <vector>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class VoruzaCloud;
class VoruzaNetworkReachability;
class TWKFolivoUser;

inline constexpr const char kTWKAccountModelRedirectURL[] = "kTWKAccountModelRedirectURL";
inline constexpr const char TWKAccountModelFolivoProfileKey[] = "folivoUserProfile";

// The account's sign-in state, "authenticationState"; the model keeps it as its number.
enum class TWKAuthenticationState : long {
    SignedOut = 0,
    SigningIn = 1, // a sign-in the user started is running
    SignedIn = 2,
};

// The user's account as the application sees it: sign-in state, network state (0 none, 1 Wi-Fi, 2 cellular only), the
// expiry flags, the default cloud, the storage numbers, the identity and portfolio profiles and the account service.
// Every property is observable on the class as "instance.<property>". Main thread.
class TWKAccountModel : public ns::Object, public VoruzaAuthLoginDelegate, public TWKAccountServiceDelegate {
public:
    // A model with its observers installed and nothing wired to the authentication manager.
    static std::shared_ptr<TWKAccountModel> create();
    // The start-up model: wired to the authentication manager, its state read from it. Not installed.
    static std::shared_ptr<TWKAccountModel>
    createWithClientID(const std::string& clientID, const std::string& clientSecret, const std::string& clientState,
                       TWKEnvironment environment, const ns::DictionaryPtr& options);
    TWKAccountModel();
    ~TWKAccountModel() override;

    static std::shared_ptr<TWKAccountModel> instance();
    static void setInstance(std::shared_ptr<TWKAccountModel> model);

    // Whether two clouds are the same one; a missing cloud matches a public one.
    static bool compareCloud(const std::shared_ptr<VoruzaCloud>& cloud, const std::shared_ptr<VoruzaCloud>& toCloud);
    // The first public cloud the cloud manager knows.
    static std::shared_ptr<VoruzaCloud> getPublicCloud();

    std::shared_ptr<TWKAccountToken> getAccountToken();

    long networkState() const { return networkState_; }
    void setNetworkState(long state) { setObservedValue("networkState", networkState_, state); }
    TWKAuthenticationState authenticationState() const
    {
        return static_cast<TWKAuthenticationState>(authenticationState_);
    }
    void setAuthenticationState(TWKAuthenticationState state)
    {
        setObservedValue("authenticationState", authenticationState_, static_cast<long>(state));
    }
    bool isAuthenticatedAndOnline() const
    {
        return authenticationState() == TWKAuthenticationState::SignedIn && networkState_ != 0;
    }
    bool authenticationExpired() const { return authenticationExpired_; }
    void setAuthenticationExpired(bool v) { setObservedValue("authenticationExpired", authenticationExpired_, v); }
    bool cloudAccessExpired() const { return cloudAccessExpired_; }
    void setCloudAccessExpired(bool v) { setObservedValue("cloudAccessExpired", cloudAccessExpired_, v); }
    TWKEnvironment environment() const { return environment_; }
    void setEnvironment(TWKEnvironment v) { setObservedValue("environment", environment_, v); }
    const std::string& clientID() const { return clientID_; }
    void setClientID(std::string v) { setObservedValue("clientID", clientID_, std::move(v)); }

    const std::shared_ptr<VoruzaCloud>& defaultCloud() const { return defaultCloud_; }
    // Also makes the cloud the cloud manager's default when that holds another object.
    void setDefaultCloud(std::shared_ptr<VoruzaCloud> cloud);

    double storageRemaining() const { return storageRemaining_; }
    void setStorageRemaining(double v) { setObservedValue("storageRemaining", storageRemaining_, v); }
    double storageUsed() const { return storageUsed_; }
    void setStorageUsed(double v) { setObservedValue("storageUsed", storageUsed_, v); }
    double storageQuota() const { return storageQuota_; }
    void setStorageQuota(double v) { setObservedValue("storageQuota", storageQuota_, v); }

    const std::optional<std::string>& userId() const { return userId_; }
    void setUserId(std::optional<std::string> v) { setObservedValue("userId", userId_, std::move(v)); }
    const std::optional<std::string>& profileName() const { return profileName_; }
    void setProfileName(std::optional<std::string> v) { setObservedValue("profileName", profileName_, std::move(v)); }
    const std::optional<std::string>& profileEmail() const { return profileEmail_; }
    void setProfileEmail(std::optional<std::string> v)
    {
        setObservedValue("profileEmail", profileEmail_, std::move(v));
    }
    const std::optional<std::string>& profileLastName() const { return profileLastName_; }
    void setProfileLastName(std::optional<std::string> v)
    {
        setObservedValue("profileLastName", profileLastName_, std::move(v));
    }
    const std::optional<std::string>& profileFirstName() const { return profileFirstName_; }
    void setProfileFirstName(std::optional<std::string> v)
    {
        setObservedValue("profileFirstName", profileFirstName_, std::move(v));
    }
    bool isEnterpriseUser() const { return isEnterpriseUser_; }
    void setIsEnterpriseUser(bool v) { setObservedValue("isEnterpriseUser", isEnterpriseUser_, v); }

    const std::shared_ptr<TWKFolivoUser>& folivoUser() const { return folivoUser_; }
    void setFolivoUser(std::shared_ptr<TWKFolivoUser> v) { setObservedValue("folivoUser", folivoUser_, std::move(v)); }
    const cg::Image& folivoUserImage() const { return folivoUserImage_; }
    void setFolivoUserImage(cg::Image v) { setObservedValue("folivoUserImage", folivoUserImage_, std::move(v)); }

    std::shared_ptr<TWKAccountService> accountService() const;
    void setAccountService(std::shared_ptr<TWKAccountService> service);
    const std::shared_ptr<VoruzaNetworkReachability>& internetReach() const { return internetReach_; }

    const std::string& clientSecret() const { return clientSecret_; }
    void setClientSecret(std::string v) { setObservedValue("clientSecret", clientSecret_, std::move(v)); }
    const std::string& clientState() const { return clientState_; }
    void setClientState(std::string v) { setObservedValue("clientState", clientState_, std::move(v)); }
    const std::optional<std::string>& redirectURL() const { return redirectURL_; }
    void setRedirectURL(std::optional<std::string> v) { setObservedValue("redirectURL", redirectURL_, std::move(v)); }

    // The start-up read of the stored sign-in: at once when the keychain answers at once, else once it does.
    void refreshFromStorage();
    void refreshDefaultCloud();
    void resetDefaultCloud();
    void refreshClientProfile();
    void resetClientInfo();
    void refreshFolivoProfile();
    void refreshFolivoProfileImage();
    void resetFolivoProfile();
    void resetFolivoProfileImage();
    void saveFolivoProfile();
    void saveFolivoProfileImage();

    void reachabilityChanged(const void* monitor);
    void updateWithReachability(const std::shared_ptr<VoruzaNetworkReachability>& monitor);
    void defaultCloudUpdated();
    void defaultCloudUpdatedMainThread();

    void accountDidAuthenticate(TWKAccountService& service) override;
    void accountDidDeauthenticate(TWKAccountService& service) override;
    void accountDidFailToAuthenticate(TWKAccountService& service) override;
    void deviceTokenDidExpire(TWKAccountService& service) override;

    // The manager's sign-in screens show for the account's own sign-in (the signing-in state) and for one another
    // entry started for the person (a share's that signs in first): allowSignInScreensForEntry, until that screen
    // ends. The host takes the account's own screens away; an entry's the manager takes away itself. Main thread.
    void allowSignInScreensForEntry() { entrySignIn_ = true; }
    bool promptUserWithLoginUI() override
    {
        return entrySignIn_ || authenticationState() == TWKAuthenticationState::SigningIn;
    }
    bool handleDismissLoginUI() override;

    void addObservers();
    void removeObservers();

private:
    void wireAuthenticationManager();
    void readStoredSignIn();

    long networkState_ = 0;
    long authenticationState_ = 0;
    bool entrySignIn_ = false;
    bool authenticationExpired_ = false;
    bool cloudAccessExpired_ = false;
    TWKEnvironment environment_ = 0;
    std::string clientID_;
    std::shared_ptr<VoruzaCloud> defaultCloud_;
    double storageRemaining_ = 0;
    double storageUsed_ = 0;
    double storageQuota_ = 0;
    std::optional<std::string> userId_;
    std::optional<std::string> profileName_;
    std::optional<std::string> profileEmail_;
    std::optional<std::string> profileLastName_;
    std::optional<std::string> profileFirstName_;
    bool isEnterpriseUser_ = false;
    std::shared_ptr<TWKFolivoUser> folivoUser_;
    cg::Image folivoUserImage_;
    // Read by workers' tokens too.
    mutable std::mutex serviceMutex_;
    std::shared_ptr<TWKAccountService> accountService_;
    std::shared_ptr<VoruzaNetworkReachability> internetReach_;
    std::string clientSecret_;
    std::string clientState_;
    std::optional<std::string> redirectURL_;
    std::vector<ns::Connection> observers_; // the reachability and default cloud notices
};
