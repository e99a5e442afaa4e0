#pragma once

#include "model/auth/base/VoruzaAuthIdentityManagementService.h"
#include "model/auth/base/VoruzaAuthKeychain.h"
#include "model/network/VoruzaNetworkHTTPService.h"

#include "platform/foundation/dates/Date.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class Timer;
}
class VoruzaAuthDeviceTokenKeychain;
class VoruzaAuthKeychainStore;
class VoruzaNetworkHTTPRequest;
class VoruzaNetworkHTTPResponse;

inline constexpr const char VoruzaAuthIMSDisconnectedNotification[] = "VoruzaAuthIMSDisconnectedNotification";

// The client of the maker's identity management service: its settings and environment, the requests it
// builds, and the signed-in user's credentials, held in memory and written through to the keychain
// stores. Installed at start-up as the identity seam's `VoruzaAuthIdentityManagementService` and as its
// `VoruzaAuthKeychain`: the sessions, the shared cache and the browsers read the signed-in account from what
// this client holds, so a session whose keychain cannot keep it (no keyring on the desktop) is signed in for
// them too. Settings and credentials may be read and written from any thread.
class VoruzaAuthIdentityManagementClient : public VoruzaAuthIdentityManagementService,
                                           public VoruzaAuthKeychain,
                                           public VoruzaNetworkHTTPServiceDelegate,
                                           public std::enable_shared_from_this<VoruzaAuthIdentityManagementClient> {
public:
    using ResponsePtr = std::shared_ptr<VoruzaNetworkHTTPResponse>;
    using SuccessBlock = std::function<void(const ResponsePtr&)>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr&)>;

    // The one client of the process; it also gives the keychain stores their environment.
    static std::shared_ptr<VoruzaAuthIdentityManagementClient> sharedService();
    // A client over `keychain` (the process's store when null), with the default scopes.
    static std::shared_ptr<VoruzaAuthIdentityManagementClient>
    create(std::shared_ptr<VoruzaAuthKeychainStore> keychain = nullptr);
    // Installs the shared client in the identity seam, as its service and as the keychain of the signed-in account.
    static void install();
    // From now on the keychain stores read this client's environment.
    void provideEnvironment();

    // Settings.
    std::int64_t environment() override;
    void setEnvironment(std::int64_t environment);
    std::optional<std::string> imsHost();
    void setImsHost(std::optional<std::string> host);
    std::shared_ptr<VoruzaNetworkHTTPService> networkService();
    void setNetworkService(std::shared_ptr<VoruzaNetworkHTTPService> service);
    std::optional<std::string> clientID() override;
    void setClientID(std::optional<std::string> v);
    std::optional<std::string> clientSecret();
    void setClientSecret(std::optional<std::string> v);
    std::optional<std::string> clientState();
    void setClientState(std::optional<std::string> v);
    std::string clientScope();
    void setClientScope(std::string v);
    std::optional<std::string> deviceID();
    void setDeviceID(std::optional<std::string> v);
    std::optional<std::string> deviceName();
    void setDeviceName(std::optional<std::string> v);
    std::int64_t grantType();
    void setGrantType(std::int64_t v);
    std::shared_ptr<VoruzaAuthDeviceTokenKeychain> devTokenKeychain();
    void setDevTokenKeychain(std::shared_ptr<VoruzaAuthDeviceTokenKeychain> keychain);
    std::shared_ptr<VoruzaAuthKeychainStore> keychain();
    // The PKCE verifier of the current sign-in attempt, if it has one.
    std::optional<std::string> codeVerifier();
    void setCodeVerifier(std::optional<std::string> v);
    // The sign-in redirect address: the current attempt's when one is set, else the setting.
    std::string redirectURI();
    void setSignInRedirectURI(std::optional<std::string> uri);
    // The redirect setting ("signin://complete" when none is set).
    static std::string redirectSetting();

    void setAdditionalClientScopesWith(const std::optional<std::vector<std::string>>& scopes);

    std::optional<ns::URL> authURL();
    std::optional<ns::URL> deviceURL();
    std::optional<ns::URL> tokenURL();
    std::optional<ns::URL> validateTokenURL();
    std::optional<ns::URL> signOutURL();
    static std::string currentLocale();
    std::optional<ns::URL> signInURL();
    std::optional<ns::URL> signUpURL();

    // Without a URL or a service the completion gets a bad-URL error at once and nullptr comes back.
    std::shared_ptr<VoruzaNetworkHTTPRequest>
    makeHTTPOperationForURL(const std::optional<ns::URL>& url, const std::string& method,
                            const ns::DictionaryPtr& parameters, const std::optional<std::string>& contentType,
                            std::function<void(const ResponsePtr&)> completion);
    static std::optional<ns::URL> addQueryParameters(const ns::DictionaryPtr& parameters, const ns::URL& url);
    static std::string encodedDictionary(const ns::DictionaryPtr& dictionary);
    static void encodeObject(const ns::Value& value, const std::string& key, const std::optional<std::string>& subKey,
                             std::vector<std::string>& parts);
    static std::string encodedString(const std::optional<std::string>& text);
    // Every request's outcome: the transport error, the response of a 200, else an error coded by the status.
    static void deliver(const ResponsePtr& response, const SuccessBlock& onSuccess, const ErrorBlock& onError);

    // Credentials. A getter answers what memory holds, else reads the store once; tokens with an
    // expiration are read only while it is later than now.
    std::optional<std::string> accessToken() override;
    std::optional<std::string> deviceToken();
    std::optional<std::string> refreshToken();
    std::optional<std::string> continuationToken();
    std::optional<std::string> sharedDeviceToken();
    std::optional<ns::Date> accessTokenExpirationTime();
    std::optional<ns::Date> deviceTokenExpirationTime();
    std::optional<ns::Date> sharedDeviceTokenExpirationTime();
    std::optional<ns::Date> refreshTokenExpirationTime();
    std::optional<std::string> voruzaID() override;
    // The hash of the account id held now; nullopt while none is.
    std::optional<std::string> hashedVoruzaID() override;
    std::optional<std::string> isEnterprise();
    std::optional<std::string> fullName();
    std::optional<std::string> displayName();
    std::optional<std::string> firstName();
    std::optional<std::string> lastName();
    std::optional<std::string> emailAddress();
    std::optional<std::string> emailVerified();
    std::optional<std::string> phoneNumber();
    std::optional<std::string> countryCode();
    std::optional<std::string> utcOffset();
    std::optional<std::vector<std::string>> languages();
    std::optional<std::string> username();
    std::optional<std::string> password();

    // Plain setters: memory only.
    void setAccessToken(std::optional<std::string> v);
    void setDeviceToken(std::optional<std::string> v);
    void setRefreshToken(std::optional<std::string> v);
    void setContinuationToken(std::optional<std::string> v);
    void setSharedDeviceToken(std::optional<std::string> v);
    void setAccessTokenExpirationTime(std::optional<ns::Date> v);
    void setDeviceTokenExpirationTime(std::optional<ns::Date> v);
    void setSharedDeviceTokenExpirationTime(std::optional<ns::Date> v);
    void setRefreshTokenExpirationTime(std::optional<ns::Date> v);
    void setVoruzaID(std::optional<std::string> v);
    void setLanguages(std::optional<std::vector<std::string>> v);
    void setUsername(std::optional<std::string> v);
    void setPassword(std::optional<std::string> v);

    // Update operations: memory, then the store (nil deletes the item).
    void updateAccessToken(std::optional<std::string> v);
    void updateDeviceToken(std::optional<std::string> v);
    void updateRefreshToken(std::optional<std::string> v);
    void updateContinuationToken(std::optional<std::string> v);
    void updateSharedDeviceToken(std::optional<std::string> v);
    void updateAccessTokenExpirationTime(std::optional<ns::Date> v);
    void updateDeviceTokenExpirationTime(std::optional<ns::Date> v);
    void updateSharedDeviceTokenExpirationTime(std::optional<ns::Date> v);
    void updateRefreshTokenExpirationTime(std::optional<ns::Date> v);
    void updateVoruzaID(std::optional<std::string> v);
    void updateIsEnterprise(std::optional<std::string> v);
    void updateFullName(std::optional<std::string> v);
    void updateDisplayName(std::optional<std::string> v);
    void updateFirstName(std::optional<std::string> v);
    void updateLastName(std::optional<std::string> v);
    void updateEmailAddress(std::optional<std::string> v);
    void updateEmailVerified(std::optional<std::string> v);
    void updatePhoneNumber(std::optional<std::string> v);
    void updateCountryCode(std::optional<std::string> v);
    void updateUtcOffset(std::optional<std::string> v);
    void updateLanguages(std::optional<std::vector<std::string>> v);

    void addToKeychain(const std::string& key, const ns::Value& value);
    void addToSharedKeychain(const std::string& key, const ns::Value& value);
    bool belongsToSSOGroup();
    static std::string timeInLocalZone(const ns::Date& date);

    // Expiry: the provisional time at once, then the service's answer.
    void setAccessTokenExpiration(const std::optional<std::string>& token);
    void setDeviceTokenExpiration(const std::optional<std::string>& token);
    void setSharedDeviceTokenExpiration(const std::optional<std::string>& token);
    void setRefreshTokenExpiration(const std::optional<std::string>& token);
    void getTokenExpirationTime(const std::optional<std::string>& token, SuccessBlock onSuccess, ErrorBlock onError);

    // Sign-in: which stored credential is traded for an access token, and the grants that trade them.
    using SignInSuccess =
        std::function<void(const std::optional<std::string>& voruzaID, const std::optional<std::string>& accessToken)>;
    using InfoNeeded = std::function<void(std::int64_t kind)>;
    using ProfileCompletion = std::function<void(const ns::DictionaryPtr& profile, bool changed, const ns::ErrorPtr&)>;
    // Asks for the signed-in user's profile; may deliver more than once.
    using ProfileFetcher = std::function<void(ProfileCompletion)>;

    // Interaction 1 may use the shared device token; anything else is silent.
    void signIn(std::int64_t interaction, SignInSuccess onSuccess, InfoNeeded onInfoNeeded, ErrorBlock onError);
    void signInWithAuthCode(const std::string& code, SignInSuccess onSuccess, ErrorBlock onError);
    void signInWithDeviceToken(const std::string& deviceToken, SignInSuccess onSuccess, ErrorBlock onError);
    void getAccessToken(SuccessBlock onSuccess, ErrorBlock onError);
    void getAccessTokenWithAuthCode(const std::string& code, SuccessBlock onSuccess, ErrorBlock onError);
    void getAccessTokenWithDeviceToken(const std::string& deviceToken, SuccessBlock onSuccess, ErrorBlock onError);
    void refreshAccessTokenWithRefreshToken(const std::string& refreshToken, SuccessBlock onSuccess,
                                            ErrorBlock onError);
    void parseResponse(const ns::DictionaryPtr& response);
    void profileFromServiceOnSuccess(std::function<void()> onSuccess, ErrorBlock onError);
    static std::int64_t imsError(const std::string& error);
    [[nodiscard]] static bool isNetworkDisconnectedError(const ns::ErrorPtr& error);
    // The profile service by default; tests put their own.
    void setProfileFetcher(ProfileFetcher fetcher);

    void prepareForDeviceTokenLogin(const std::string& deviceToken);
    void completeDeviceTokenLogin(const std::string& deviceToken);
    void stuffCredentialsWithAccessToken(const std::string& accessToken, const std::string& voruzaID,
                                         const std::string& displayName, const std::string& firstName,
                                         const std::string& lastName, const std::string& emailAddress,
                                         const std::string& emailVerified);

    void resetLocalAuthState();
    void resetKeys();
    void signOut(std::function<void()> onSuccess, ErrorBlock onError);
    // Local state is cleared at once, whatever the answer; `keepShared` keeps the shared device token.
    void signOut(bool keepShared, std::function<void()> onSuccess, ErrorBlock onError);

    // The watch on the service's connection.
    void setupConnectionTimer(double interval, std::shared_ptr<VoruzaNetworkHTTPService> service);
    void checkServiceConnection(const std::shared_ptr<ns::Timer>& timer);
    void stopConnectionTimer();
    std::shared_ptr<ns::Timer> connectionTimer();
    bool triedReconnecting() const { return triedReconnecting_; }

    // VoruzaNetworkHTTPServiceDelegate
    bool HTTPServiceAuthenticationDidFail(VoruzaNetworkHTTPService& service) override;
    void HTTPServiceDidDisconnect(VoruzaNetworkHTTPService& service) override;
    bool HTTPAllowConnectionToContinueWithCertificate(const std::string& subjectSummary) override;
    bool implementsHTTPServiceIsActive() const override { return true; }
    void HTTPServiceIsActive(VoruzaNetworkHTTPService& service) override;

    explicit VoruzaAuthIdentityManagementClient(std::shared_ptr<VoruzaAuthKeychainStore> keychain);

private:
    std::optional<std::string> heldText(const std::string& key);
    void holdText(const std::string& key, std::optional<std::string> value);
    std::optional<std::string> lazyText(const std::string& key);
    std::optional<std::string> lazyExpiringToken(const std::string& key, const std::string& expirationKey);
    std::optional<ns::Date> lazyDate(const std::string& key);
    void updateText(const std::string& key, std::optional<std::string> value);
    void updateDate(const std::string& key, std::optional<ns::Date> value);
    void setExpiration(const std::optional<std::string>& token, double lifetime,
                       void (VoruzaAuthIdentityManagementClient::*update)(std::optional<ns::Date>));
    std::optional<ns::URL> endpoint(const char* suffix);
    void postGrant(const std::optional<ns::URL>& url, const ns::DictionaryPtr& parameters, SuccessBlock onSuccess,
                   ErrorBlock onError);
    void finishSignInGrant(const ResponsePtr& response, const char* trace, std::function<void()> store,
                           SignInSuccess onSuccess, ErrorBlock onError);
    void signInWithCredential(std::int64_t interaction, int credential, const std::string& token,
                              SignInSuccess onSuccess, InfoNeeded onInfoNeeded, ErrorBlock onError);
    // The steps of signInWithCredential's answers.
    void keepGrantedTokens(int credential, const std::string& token, bool interactive);
    [[nodiscard]] bool forgetRefusedToken(int credential);
    static void answerRefusal(const ns::Dictionary& object, const ResponsePtr& response, const InfoNeeded& onInfoNeeded,
                              const ErrorBlock& onError);
    void forgetFailedCredential(int credential);
    std::optional<ns::URL> page(bool signUp);

    mutable std::mutex mutex_;
    std::int64_t environment_ = 0;
    std::optional<std::string> imsHost_;
    std::shared_ptr<VoruzaNetworkHTTPService> networkService_;
    std::optional<std::string> clientID_;
    std::optional<std::string> clientSecret_;
    std::optional<std::string> clientState_;
    std::string clientScope_;
    std::optional<std::string> deviceID_;
    std::optional<std::string> deviceName_;
    std::int64_t grantType_ = 0;
    std::shared_ptr<VoruzaAuthDeviceTokenKeychain> devTokenKeychain_;
    std::shared_ptr<VoruzaAuthKeychainStore> keychain_;
    std::optional<std::string> codeVerifier_;
    std::optional<std::string> signInRedirectURI_;

    // Credentials held in memory, by store key; shared ones under their own names.
    std::map<std::string, std::optional<std::string>> texts_;
    std::map<std::string, std::optional<ns::Date>> dates_;
    std::optional<std::vector<std::string>> languages_;
    std::optional<std::string> username_;
    std::optional<std::string> password_;

    ProfileFetcher profileFetcher_;

    std::mutex timerMutex_;
    std::shared_ptr<ns::Timer> connectionTimer_;
    std::atomic<bool> triedReconnecting_{false};
};
