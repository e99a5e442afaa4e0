#include "model/auth/ims/VoruzaAuthBundleManager.h"
#include "model/auth/ims/VoruzaAuthIdentityManagementClient.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/auth/keychain/VoruzaAuthDeviceTokenKeychain.h"
#include "model/auth/keychain/VoruzaAuthKeychainStore.h"
#include "model/auth/keychain/VoruzaAuthLogging.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/VoruzaViverorezevUession.h"
#include "model/network/base/VoruzaCommonLogging.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/net/URLError.h"

#include <algorithm>
#include <atomic>

namespace {

using Client = VoruzaAuthIdentityManagementClient;

constexpr const char kFormType[] = "application/x-www-form-urlencoded";
constexpr double kMinimumLifetime = 10.0;

enum Credential { kRefreshToken, kOwnDeviceToken, kIdentityManagementSignInSharedDeviceToken, kPassword };

ns::ErrorPtr identityManagementSignInAuthError(long code, ns::DictionaryPtr info = nullptr)
{
    return ns::Error::create(VoruzaAuthErrorDomain, code, std::move(info));
}

ns::ErrorPtr describedAuthError(long code, const std::string& text)
{
    return identityManagementSignInAuthError(code,
                                             ns::Dictionary::create({{ns::kLocalizedDescriptionKey, ns::Value(text)}}));
}

bool verbose()
{
    return VoruzaAuthLogging::sharedLogger()->verboseAuthLogging();
}

std::string masked(const std::optional<std::string>& token)
{
    return VoruzaAuthLogging::displayToken(token).value_or("(null)");
}

#define SIGN_IN_TRACE(format, ...)                                                                                     \
    do {                                                                                                               \
        if (verbose())                                                                                                 \
            VORUZA_LOG(VoruzaCommonLogging::sharedLogger(), 7, format __VA_OPT__(, ) __VA_ARGS__);                     \
    } while (0)

std::optional<std::string> present(std::optional<std::string> token)
{
    if (token && token->empty())
        return std::nullopt;
    return token;
}

bool livesLongerThanMinimum(const std::optional<ns::Date>& expiration)
{
    return expiration && expiration->timeIntervalSinceDate(ns::Date::now()) > kMinimumLifetime;
}

std::optional<std::string> textFor(const ns::Dictionary& dictionary, const std::string& key)
{
    const ns::Value& value = dictionary.objectForKey(key);
    if (const std::string* text = value.string())
        return *text;
    return std::nullopt;
}

std::optional<std::string> flagFor(const ns::Dictionary& dictionary, const std::string& key)
{
    const ns::Value& value = dictionary.objectForKey(key);
    if (value.isNull())
        return std::nullopt;
    return std::string(value.boolValue() ? "true" : "false");
}

std::optional<std::vector<std::string>> languagesFor(const ns::Dictionary& dictionary)
{
    const auto array = dictionary.objectForKey("preferred_languages").array();
    if (!array)
        return std::nullopt;
    std::vector<std::string> languages;
    for (std::size_t i = 0; i < array->count(); ++i)
        if (const std::string* text = array->objectAtIndex(i).string())
            languages.push_back(*text);
    return languages;
}

// The token answer's JSON object, or the decoding error.
ns::DictionaryPtr decodedBody(const Client::ResponsePtr& response, ns::ErrorPtr& error)
{
    const std::string body = response->data() ? std::string(response->data()->view()) : std::string();
    auto value = ns::JSONSerialization::JSONObjectWithData(body, &error);
    if (value && value->dictionary())
        return value->dictionary();
    if (!error)
        error = ns::Error::create(ns::kCocoaErrorDomain, 3840,
                                  ns::Dictionary::create({{ns::kLocalizedDescriptionKey,
                                                           ns::Value("The token answer is not a JSON object.")}}));
    return nullptr;
}

// A 200 that neither grants a token nor refuses must still end the sign-in.
ns::ErrorPtr missingTokenError()
{
    return describedAuthError(200, "The identity service answered without an access_token.");
}

} // namespace

void VoruzaAuthIdentityManagementClient::setProfileFetcher(ProfileFetcher fetcher)
{
    std::lock_guard lock(mutex_);
    profileFetcher_ = std::move(fetcher);
}

std::int64_t VoruzaAuthIdentityManagementClient::imsError(const std::string& error)
{
    if (error == "ride_VoruzaID_acct_actreq")
        return 2;
    if (error == "ride_VoruzaID_acct_evs")
        return 4;
    if (error == "ride_VoruzaID_acct_terms")
        return 3;
    return 0;
}

bool VoruzaAuthIdentityManagementClient::isNetworkDisconnectedError(const ns::ErrorPtr& error)
{
    if (!error)
        return false;
    return error->domain() == ns::kURLErrorDomain || VoruzaNetworkError::isDisconnectedServiceError(error) ||
           VoruzaNetworkError::isNetworkOfflineError(error);
}

// MARK: grants

void VoruzaAuthIdentityManagementClient::postGrant(const std::optional<ns::URL>& url,
                                                   const ns::DictionaryPtr& parameters, SuccessBlock onSuccess,
                                                   ErrorBlock onError)
{
    makeHTTPOperationForURL(url, "POST", parameters, std::string(kFormType),
                            [onSuccess = std::move(onSuccess), onError = std::move(onError)](
                                const ResponsePtr& response) { deliver(response, onSuccess, onError); });
}

namespace {

void setIfPresent(const ns::DictionaryPtr& parameters, const std::optional<std::string>& value, const char* key)
{
    if (value)
        parameters->setObject(ns::Value(*value), key);
}

} // namespace

void VoruzaAuthIdentityManagementClient::getAccessToken(SuccessBlock onSuccess, ErrorBlock onError)
{
    const auto device = deviceID();
    if (!device) {
        if (onError)
            onError(identityManagementSignInAuthError(4));
        return;
    }
    auto parameters = ns::Dictionary::create({{"device_id", ns::Value(*device)},
                                              {"grant_type", ns::Value("device")},
                                              {"password", ns::Value(password().value_or(""))},
                                              {"redirect_uri", ns::Value(redirectURI())},
                                              {"scope", ns::Value(clientScope())},
                                              {"username", ns::Value(username().value_or(""))}});
    setIfPresent(parameters, clientID(), "client_id");
    setIfPresent(parameters, clientSecret(), "client_secret");
    postGrant(deviceURL(), parameters, std::move(onSuccess), std::move(onError));
}

void VoruzaAuthIdentityManagementClient::getAccessTokenWithAuthCode(const std::string& code, SuccessBlock onSuccess,
                                                                    ErrorBlock onError)
{
    const auto id = clientID();
    const auto secret = clientSecret();
    if (!id || !secret) {
        if (onError)
            onError(identityManagementSignInAuthError(4));
        return;
    }
    auto parameters = ns::Dictionary::create({{"client_id", ns::Value(*id)},
                                              {"client_secret", ns::Value(*secret)},
                                              {"code", ns::Value(code)},
                                              {"grant_type", ns::Value("authorization_code")},
                                              {"redirect_uri", ns::Value(redirectURI())}});
    if (grantType() == 0)
        setIfPresent(parameters, deviceID(), "device_id");
    setIfPresent(parameters, codeVerifier(), "code_verifier");
    postGrant(tokenURL(), parameters, std::move(onSuccess), std::move(onError));
}

void VoruzaAuthIdentityManagementClient::getAccessTokenWithDeviceToken(const std::string& deviceToken,
                                                                       SuccessBlock onSuccess, ErrorBlock onError)
{
    const auto device = deviceID();
    if (!device) {
        if (onError)
            onError(identityManagementSignInAuthError(4));
        return;
    }
    auto parameters = ns::Dictionary::create({{"device_id", ns::Value(*device)},
                                              {"device_token", ns::Value(deviceToken)},
                                              {"grant_type", ns::Value("device")},
                                              {"redirect_uri", ns::Value(redirectURI())},
                                              {"scope", ns::Value(clientScope())}});
    setIfPresent(parameters, clientID(), "client_id");
    setIfPresent(parameters, clientSecret(), "client_secret");
    postGrant(tokenURL(), parameters, std::move(onSuccess), std::move(onError));
}

void VoruzaAuthIdentityManagementClient::refreshAccessTokenWithRefreshToken(const std::string& refreshToken,
                                                                            SuccessBlock onSuccess, ErrorBlock onError)
{
    const auto id = clientID();
    const auto secret = clientSecret();
    if (!id || !secret) {
        if (onError)
            onError(identityManagementSignInAuthError(5));
        return;
    }
    auto parameters = ns::Dictionary::create({{"client_id", ns::Value(*id)},
                                              {"client_secret", ns::Value(*secret)},
                                              {"grant_type", ns::Value("refresh_token")},
                                              {"refresh_token", ns::Value(refreshToken)}});
    postGrant(tokenURL(), parameters, std::move(onSuccess), std::move(onError));
}

// MARK: sign-in order

void VoruzaAuthIdentityManagementClient::signIn(std::int64_t interaction, SignInSuccess onSuccess,
                                                InfoNeeded onInfoNeeded, ErrorBlock onError)
{
    const bool interactive = interaction == 1;
    auto refresh = refreshToken();
    auto device = deviceToken();
    auto shared = sharedDeviceToken();
    SIGN_IN_TRACE("signIn. shDevToken: %@\n, devToken: %@\n, refToken: %@\n", masked(shared), masked(device),
                  masked(refresh));

    if (present(shared) && interactive && !present(refresh) && !present(device) && !sharedDeviceTokenExpirationTime() &&
        VoruzaNetworkReachability::sharedNetworkReachability()->isOnline())
        setSharedDeviceTokenExpiration(shared);

    const auto refreshExpiration = refreshTokenExpirationTime();
    const auto deviceExpiration = deviceTokenExpirationTime();
    const auto sharedExpiration = sharedDeviceTokenExpirationTime();
    refresh = present(refresh);
    device = present(device);
    shared = present(shared);
    if (const auto name = username(); name && name->empty())
        setUsername(std::nullopt);
    if (const auto secret = password(); secret && secret->empty())
        setPassword(std::nullopt);

    if (refresh && livesLongerThanMinimum(refreshExpiration)) {
        signInWithCredential(interaction, kRefreshToken, *refresh, onSuccess, onInfoNeeded, onError);
    } else if (device && livesLongerThanMinimum(deviceExpiration)) {
        signInWithCredential(interaction, kOwnDeviceToken, *device, onSuccess, onInfoNeeded, onError);
    } else if (interactive && shared && livesLongerThanMinimum(sharedExpiration)) {
        signInWithCredential(interaction, kIdentityManagementSignInSharedDeviceToken, *shared, onSuccess, onInfoNeeded,
                             onError);
    } else if (!username() || !password()) {
        SIGN_IN_TRACE("No tokens, no user/pass.  Open dialog\n");
        auto manager = VoruzaUXAuthManager::sharedManager();
        const bool online = VoruzaNetworkReachability::sharedNetworkReachability()->isOnline();
        // The sign-out clears local state whatever the service answers, so either way the user must sign in.
        auto signInNeeded = [onInfoNeeded, onError] {
            if (onInfoNeeded)
                onInfoNeeded(1);
            else if (onError)
                onError(identityManagementSignInAuthError(3));
        };
        if (manager->isAuthenticated() && online) {
            manager->stopReauthenticateTimer();
            auto bundle = VoruzaAuthBundleManager::getFrameworkBundle();
            const std::string title = bundle ? bundle->localizedString("IDS_AUTH_ERROR", "") : std::string();
            const std::string message =
                bundle ? bundle->localizedString("IDS_DEVICE_REAUTHENTICATION", "") : std::string();
            manager->logoutWithAlert(title, message, signInNeeded,
                                     [signInNeeded](const ns::ErrorPtr&) { signInNeeded(); });
        } else if (manager->isAuthenticated()) {
            if (onError)
                onError(ns::Error::create(
                    VoruzaNetworkErrorDomain, 3,
                    ns::Dictionary::create({{ns::kLocalizedDescriptionKey, ns::Value("Device is not online")}})));
        } else {
            signInNeeded();
        }
    } else {
        if (auto store = keychain())
            store->resetTokens();
        if (auto store = devTokenKeychain())
            store->resetTokens();
        signInWithCredential(interaction, kPassword, {}, onSuccess, onInfoNeeded, onError);
    }
}

void VoruzaAuthIdentityManagementClient::signInWithCredential(std::int64_t interaction, int credential,
                                                              const std::string& token, SignInSuccess onSuccess,
                                                              InfoNeeded onInfoNeeded, ErrorBlock onError)
{
    std::weak_ptr<Client> weak = weak_from_this();
    const bool interactive = interaction == 1;
    auto restart = [weak, interaction, onSuccess, onInfoNeeded, onError] {
        if (auto self = weak.lock())
            self->signIn(interaction, onSuccess, onInfoNeeded, onError);
    };
    auto granted = [weak, credential, token, interactive, restart, onSuccess, onInfoNeeded,
                    onError](const ResponsePtr& response) {
        auto self = weak.lock();
        if (!self)
            return;
        ns::ErrorPtr decodeError;
        auto object = decodedBody(response, decodeError);
        if (!object) {
            if (onError)
                onError(decodeError);
            return;
        }
        const auto access = textFor(*object, "access_token");
        if (access) {
            static const char* const traces[] = {"Access token with refToken: %@\n", "Access token with devToken: %@\n",
                                                 "Access token with devToken: %@\n",
                                                 "Access token with user/pass: %@\n"};
            SIGN_IN_TRACE(traces[credential], masked(access));
            self->parseResponse(object);
            self->keepGrantedTokens(credential, token, interactive);
            const auto userId = textFor(*object, "userId");
            self->profileFromServiceOnSuccess(
                [onSuccess, userId, access] {
                    if (onSuccess)
                        onSuccess(userId, access);
                },
                onError);
            return;
        }
        if (self->forgetRefusedToken(credential)) {
            restart();
            return;
        }
        answerRefusal(*object, response, onInfoNeeded, onError);
    };
    auto failed = [weak, credential, onInfoNeeded, onError](const ns::ErrorPtr& error) {
        auto self = weak.lock();
        if (self) {
            const bool disconnected = isNetworkDisconnectedError(error);
            if (credential == kIdentityManagementSignInSharedDeviceToken && disconnected && onInfoNeeded)
                onInfoNeeded(1);
            if (!disconnected && credential != kPassword)
                self->forgetFailedCredential(credential);
        }
        if (onError)
            onError(error);
    };
    switch (credential) {
    case kRefreshToken:
        SIGN_IN_TRACE("Access token with refToken entry");
        refreshAccessTokenWithRefreshToken(token, granted, failed);
        break;
    case kOwnDeviceToken:
        SIGN_IN_TRACE("Access token with own devToken entry");
        getAccessTokenWithDeviceToken(token, granted, failed);
        break;
    case kIdentityManagementSignInSharedDeviceToken:
        SIGN_IN_TRACE("Access token with shared devToken entry");
        getAccessTokenWithDeviceToken(token, granted, failed);
        break;
    default:
        SIGN_IN_TRACE("Access token with user/pass entry");
        getAccessToken(granted, failed);
        break;
    }
}

// A granted device token is kept as the own one, and where the grant was interactive or the token shared, as the
// shared one too, each with its expiration.
void VoruzaAuthIdentityManagementClient::keepGrantedTokens(int credential, const std::string& token, bool interactive)
{
    if (credential == kOwnDeviceToken || credential == kIdentityManagementSignInSharedDeviceToken)
        SIGN_IN_TRACE("Adding device token to own and shared keychain: %@\n", masked(token));
    if (credential == kOwnDeviceToken) {
        updateDeviceToken(token);
        if (interactive) {
            updateSharedDeviceToken(token);
            setSharedDeviceTokenExpiration(token);
        }
        setDeviceTokenExpiration(token);
    } else if (credential == kIdentityManagementSignInSharedDeviceToken) {
        updateDeviceToken(token);
        updateSharedDeviceToken(token);
        setDeviceTokenExpiration(token);
        setSharedDeviceTokenExpiration(token);
    }
}

// A token refused without an access token is forgotten, and the sign-in starts again without it; whether it was one.
bool VoruzaAuthIdentityManagementClient::forgetRefusedToken(int credential)
{
    switch (credential) {
    case kRefreshToken:
        updateRefreshToken(std::nullopt);
        return true;
    case kOwnDeviceToken:
        updateDeviceToken(std::nullopt);
        return true;
    case kIdentityManagementSignInSharedDeviceToken:
        updateSharedDeviceToken(std::nullopt);
        return true;
    default:
        return false;
    }
}

// The service's refusal of a user and password: the information it asks for, else the error it gave.
void VoruzaAuthIdentityManagementClient::answerRefusal(const ns::Dictionary& object, const ResponsePtr& response,
                                                       const InfoNeeded& onInfoNeeded, const ErrorBlock& onError)
{
    if (const auto refusal = textFor(object, "error")) {
        const std::int64_t kind = imsError(*refusal);
        if (kind != 0 || !onError) {
            if (onInfoNeeded)
                onInfoNeeded(kind);
        } else {
            onError(describedAuthError(response->statusCode(), *refusal));
        }
    } else if (onError) {
        onError(missingTokenError());
    } else if (onInfoNeeded) {
        onInfoNeeded(0);
    }
}

// A sign-in that failed other than for the network forgets the access token and the credential it tried.
void VoruzaAuthIdentityManagementClient::forgetFailedCredential(int credential)
{
    updateAccessToken(std::nullopt);
    if (credential == kRefreshToken)
        updateRefreshToken(std::nullopt);
    else if (credential == kOwnDeviceToken)
        updateDeviceToken(std::nullopt);
    else
        updateSharedDeviceToken(std::nullopt);
}

// MARK: the screens' grants

void VoruzaAuthIdentityManagementClient::finishSignInGrant(const ResponsePtr& response, const char* trace,
                                                           std::function<void()> store, SignInSuccess onSuccess,
                                                           ErrorBlock onError)
{
    ns::ErrorPtr decodeError;
    auto object = decodedBody(response, decodeError);
    if (!object) {
        if (onError)
            onError(decodeError);
        return;
    }
    const auto access = textFor(*object, "access_token");
    if (!access) {
        if (!onError)
            return;
        if (const auto refusal = textFor(*object, "error"))
            onError(describedAuthError(response->statusCode(), *refusal));
        else
            onError(missingTokenError());
        return;
    }
    SIGN_IN_TRACE(trace, masked(access));
    parseResponse(object);
    if (store)
        store();
    const auto userId = textFor(*object, "userId");
    profileFromServiceOnSuccess(
        [onSuccess, userId, access] {
            if (onSuccess)
                onSuccess(userId, access);
        },
        onError);
}

void VoruzaAuthIdentityManagementClient::signInWithAuthCode(const std::string& code, SignInSuccess onSuccess,
                                                            ErrorBlock onError)
{
    SIGN_IN_TRACE("sign in w/auth code entry");
    std::weak_ptr<Client> weak = weak_from_this();
    getAccessTokenWithAuthCode(
        code,
        [weak, onSuccess, onError](const ResponsePtr& response) {
            if (auto self = weak.lock())
                self->finishSignInGrant(response, "sign in w/auth code: %@\n", nullptr, onSuccess, onError);
        },
        onError);
}

void VoruzaAuthIdentityManagementClient::signInWithDeviceToken(const std::string& deviceToken, SignInSuccess onSuccess,
                                                               ErrorBlock onError)
{
    SIGN_IN_TRACE("sign in w/devToken entry.  Device token: %@", masked(deviceToken));
    setDeviceTokenExpiration(deviceToken);
    std::weak_ptr<Client> weak = weak_from_this();
    getAccessTokenWithDeviceToken(
        deviceToken,
        [weak, deviceToken, onSuccess, onError](const ResponsePtr& response) {
            auto self = weak.lock();
            if (!self)
                return;
            Client* client = self.get();
            self->finishSignInGrant(
                response, "sign in w/devToken: %@\n",
                [client, deviceToken] {
                    SIGN_IN_TRACE("Updating self and shared device token: %@\n", masked(deviceToken));
                    client->updateDeviceToken(deviceToken);
                    client->updateSharedDeviceToken(deviceToken);
                    client->setSharedDeviceTokenExpiration(deviceToken);
                },
                onSuccess, onError);
        },
        onError);
}

// MARK: what an answer holds

void VoruzaAuthIdentityManagementClient::parseResponse(const ns::DictionaryPtr& response)
{
    if (!response)
        return;
    const ns::Dictionary& r = *response;
    updateVoruzaID(textFor(r, "userId"));
    updateAccessToken(textFor(r, "access_token"));
    if (const auto device = textFor(r, "device_token")) {
        updateDeviceToken(device);
        setDeviceTokenExpiration(device);
    }
    if (const auto refresh = textFor(r, "refresh_token")) {
        updateRefreshToken(refresh);
        setRefreshTokenExpiration(refresh);
    }
    updateContinuationToken(textFor(r, "continuation_token"));
    setAccessTokenExpiration(accessToken());
    updateFullName(textFor(r, "name"));
    updateDisplayName(textFor(r, "displayName"));
    updateFirstName(textFor(r, "first_name"));
    updateLastName(textFor(r, "last_name"));
    updateEmailAddress(textFor(r, "email"));
    updateEmailVerified(std::string(r.objectForKey("emailVerified").boolValue() ? "true" : "false"));
    updateCountryCode(textFor(r, "countryCode"));
    updateLanguages(languagesFor(r));
    if (const auto shared = sharedDeviceToken(); shared && !sharedDeviceTokenExpirationTime())
        setSharedDeviceTokenExpiration(shared);
}

void VoruzaAuthIdentityManagementClient::profileFromServiceOnSuccess(std::function<void()> onSuccess,
                                                                     ErrorBlock onError)
{
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAuthManagerRefreshedTokenNotification);
    ProfileFetcher fetcher;
    {
        std::lock_guard lock(mutex_);
        fetcher = profileFetcher_;
    }
    if (!fetcher) {
        fetcher = [](ProfileCompletion completion) {
            auto session = VoruzaViverorezevUession::sharedSession();
            session->refreshEndpoint();
            session->userProfileWithPriority(8, ns::OperationQueue::create(), std::move(completion));
        };
    }
    std::weak_ptr<Client> weak = weak_from_this();
    auto delivered = std::make_shared<std::atomic<bool>>(false);
    fetcher([weak, delivered, onSuccess, onError](const ns::DictionaryPtr& profile, bool changed,
                                                  const ns::ErrorPtr& error) {
        auto self = weak.lock();
        if (!self)
            return;
        if (profile) {
            // Its keys only: the values are the user's name, addresses and ids.
            if (verbose()) {
                std::vector<std::string> keys = profile->allKeys();
                std::sort(keys.begin(), keys.end());
                std::string list;
                for (const std::string& key : keys)
                    list += (list.empty() ? "" : ", ") + key;
                VORUZA_LOG(VoruzaCommonLogging::sharedLogger(), 7, "User Profile keys: %@", list);
            }
            const ns::Dictionary& p = *profile;
            if (const auto v = textFor(p, "userId"))
                self->updateVoruzaID(v);
            if (const auto v = flagFor(p, "isEnterprise"))
                self->updateIsEnterprise(v);
            if (const auto v = textFor(p, "name"))
                self->updateFullName(v);
            if (const auto v = textFor(p, "displayName"))
                self->updateDisplayName(v);
            if (const auto v = textFor(p, "first_name"))
                self->updateFirstName(v);
            if (const auto v = textFor(p, "last_name"))
                self->updateLastName(v);
            if (const auto v = textFor(p, "email"))
                self->updateEmailAddress(v);
            if (const auto v = flagFor(p, "emailVerified"))
                self->updateEmailVerified(v);
            if (const auto v = textFor(p, "countryCode"))
                self->updateCountryCode(v);
            if (auto languages = languagesFor(p); languages && !languages->empty())
                self->updateLanguages(std::move(languages));
        }
        self->updatePhoneNumber(std::nullopt);
        self->updateUtcOffset(std::nullopt);
        if (error) {
            if (onError)
                onError(error);
            return;
        }
        if (!delivered->exchange(true) || changed) {
            if (onSuccess)
                onSuccess();
        }
    });
}
