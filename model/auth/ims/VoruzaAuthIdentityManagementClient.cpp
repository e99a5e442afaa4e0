#include "model/auth/ims/VoruzaAuthIdentityManagementClient.h"

#include "model/auth/base/VoruzaAuthKeychain.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/auth/ims/VoruzaAuthURLAdditions.h"
#include "model/auth/keychain/VoruzaAuthEnvironment.h"
#include "model/auth/keychain/VoruzaAuthKeychainStore.h"
#include "model/auth/keychain/VoruzaAuthKeychainText.h"
#include "model/auth/keychain/VoruzaAuthLogging.h"
#include "model/network/base/Base64Encoding.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"

#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/net/URLError.h"
#include "platform/net/URLRequest.h"
#include "platform/security/Digest.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <set>

namespace {

constexpr const char kSharedDeviceToken[] = "Shared.DeviceToken";
constexpr const char kSharedDeviceTokenExpiration[] = "Shared.DeviceTokenExpiration";
constexpr const char kSharedKeychainGroupKey[] = "com.voruza.qjkit.sharedKeychainGroup";
constexpr const char kDefaultRedirect[] = "signin://complete";
constexpr const char kErrorDetailsKey[] = "VoruzaErrorDetailsStringKey";

constexpr double kAccessTokenLifetime = 86400;
constexpr double kDeviceTokenLifetime = 15724800;
constexpr double kRefreshTokenLifetime = 1209600;

ns::ErrorPtr authError(long code, ns::DictionaryPtr info = nullptr)
{
    return ns::Error::create(VoruzaAuthErrorDomain, code, std::move(info));
}

std::string lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> sortedKeys(const ns::Dictionary& dictionary)
{
    std::vector<std::string> keys = dictionary.allKeys();
    std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        const std::string la = lower(a), lb = lower(b);
        return la != lb ? la < lb : a < b;
    });
    return keys;
}

bool isValidUTF8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = text[i];
        std::size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
        if (extra == 9 || i + extra >= text.size() + (extra ? 0 : 1))
            return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2)
                return false;
        i += extra + 1;
    }
    return true;
}

} // namespace

VoruzaAuthIdentityManagementClient::VoruzaAuthIdentityManagementClient(
    std::shared_ptr<VoruzaAuthKeychainStore> keychain)
    : keychain_(std::move(keychain))
{
    setAdditionalClientScopesWith(std::nullopt);
}

std::shared_ptr<VoruzaAuthIdentityManagementClient>
VoruzaAuthIdentityManagementClient::create(std::shared_ptr<VoruzaAuthKeychainStore> keychain)
{
    return std::make_shared<VoruzaAuthIdentityManagementClient>(keychain ? std::move(keychain)
                                                                         : VoruzaAuthKeychainStore::sharedKeychain());
}

std::shared_ptr<VoruzaAuthIdentityManagementClient> VoruzaAuthIdentityManagementClient::sharedService()
{
    static const auto client = [] {
        auto made = std::make_shared<VoruzaAuthIdentityManagementClient>(nullptr);
        // The environment is given before the store opens, so the opening sees it.
        made->provideEnvironment();
        // Opened outside the client's lock: the opening asks the client for its environment.
        auto store = VoruzaAuthKeychainStore::sharedKeychain();
        std::lock_guard lock(made->mutex_);
        made->keychain_ = std::move(store);
        return made;
    }();
    return client;
}

void VoruzaAuthIdentityManagementClient::install()
{
    auto client = sharedService();
    VoruzaAuthKeychain::setSharedKeychain(client);
    VoruzaAuthIdentityManagementService::setSharedService(client);
}

void VoruzaAuthIdentityManagementClient::provideEnvironment()
{
    std::weak_ptr<VoruzaAuthIdentityManagementClient> weak = weak_from_this();
    VoruzaAuthEnvironment::setProvider([weak]() -> std::int64_t {
        auto client = weak.lock();
        return client ? client->environment() : 0;
    });
}

// MARK: settings

std::int64_t VoruzaAuthIdentityManagementClient::environment()
{
    std::lock_guard lock(mutex_);
    return environment_;
}

void VoruzaAuthIdentityManagementClient::setEnvironment(std::int64_t environment)
{
    static const std::map<std::int64_t, const char*> hosts = {{1, ns::AppConfiguration::kIMSHostQA1},
                                                              {2, ns::AppConfiguration::kIMSHostQA2},
                                                              {3, ns::AppConfiguration::kIMSHostStage},
                                                              {4, ns::AppConfiguration::kIMSHostProduction}};
    if (auto it = hosts.find(environment); it != hosts.end()) {
        const std::string host = ns::AppConfiguration::stringForKey(it->second);
        setImsHost(host.empty() ? std::nullopt : std::optional<std::string>(host + "/ims"));
    }
    const std::string application = deviceName().value_or(ns::Bundle::mainBundle()->bundleIdentifier());
    const auto host = imsHost();
    auto service =
        VoruzaNetworkHTTPService::initWithUrl(host ? ns::URL::URLWithString(*host) : std::nullopt, application, {});
    service->setDelegate(weak_from_this());
    std::lock_guard lock(mutex_);
    networkService_ = std::move(service);
    environment_ = environment;
}

#define VORUZA_IMS_SETTING(Type, getter, setter, member)                                                               \
    Type VoruzaAuthIdentityManagementClient::getter()                                                                  \
    {                                                                                                                  \
        std::lock_guard lock(mutex_);                                                                                  \
        return member;                                                                                                 \
    }                                                                                                                  \
    void VoruzaAuthIdentityManagementClient::setter(Type v)                                                            \
    {                                                                                                                  \
        std::lock_guard lock(mutex_);                                                                                  \
        member = std::move(v);                                                                                         \
    }

VORUZA_IMS_SETTING(std::optional<std::string>, imsHost, setImsHost, imsHost_)
VORUZA_IMS_SETTING(std::shared_ptr<VoruzaNetworkHTTPService>, networkService, setNetworkService, networkService_)
VORUZA_IMS_SETTING(std::optional<std::string>, clientID, setClientID, clientID_)
VORUZA_IMS_SETTING(std::optional<std::string>, clientSecret, setClientSecret, clientSecret_)
VORUZA_IMS_SETTING(std::optional<std::string>, clientState, setClientState, clientState_)
VORUZA_IMS_SETTING(std::string, clientScope, setClientScope, clientScope_)
VORUZA_IMS_SETTING(std::optional<std::string>, deviceID, setDeviceID, deviceID_)
VORUZA_IMS_SETTING(std::optional<std::string>, deviceName, setDeviceName, deviceName_)
VORUZA_IMS_SETTING(std::int64_t, grantType, setGrantType, grantType_)
VORUZA_IMS_SETTING(std::shared_ptr<VoruzaAuthDeviceTokenKeychain>, devTokenKeychain, setDevTokenKeychain,
                   devTokenKeychain_)
VORUZA_IMS_SETTING(std::optional<std::string>, codeVerifier, setCodeVerifier, codeVerifier_)

#undef VORUZA_IMS_SETTING

std::shared_ptr<VoruzaAuthKeychainStore> VoruzaAuthIdentityManagementClient::keychain()
{
    std::lock_guard lock(mutex_);
    return keychain_;
}

std::string VoruzaAuthIdentityManagementClient::redirectURI()
{
    {
        std::lock_guard lock(mutex_);
        if (signInRedirectURI_)
            return *signInRedirectURI_;
    }
    return redirectSetting();
}

void VoruzaAuthIdentityManagementClient::setSignInRedirectURI(std::optional<std::string> uri)
{
    std::lock_guard lock(mutex_);
    signInRedirectURI_ = std::move(uri);
}

std::string VoruzaAuthIdentityManagementClient::redirectSetting()
{
    const std::string redirect = ns::AppConfiguration::stringForKey(ns::AppConfiguration::kIMSRedirectURL);
    return redirect.empty() ? kDefaultRedirect : redirect;
}

void VoruzaAuthIdentityManagementClient::setAdditionalClientScopesWith(
    const std::optional<std::vector<std::string>>& scopes)
{
    std::vector<std::string> ordered = {"cirrane_kit", "VoruzaID"};
    for (const auto& scope : scopes.value_or(std::vector<std::string>())) {
        const auto first = scope.find_first_not_of(" \t\r\n");
        if (first == std::string::npos)
            continue;
        const std::string trimmed = scope.substr(first, scope.find_last_not_of(" \t\r\n") - first + 1);
        if (std::find(ordered.begin(), ordered.end(), trimmed) == ordered.end())
            ordered.push_back(trimmed);
    }
    std::string joined;
    for (const auto& scope : ordered)
        joined += (joined.empty() ? "" : ",") + scope;
    setClientScope(joined);
}

// MARK: endpoints and pages

std::optional<ns::URL> VoruzaAuthIdentityManagementClient::endpoint(const char* suffix)
{
    const auto host = imsHost();
    if (!host)
        return std::nullopt;
    return ns::URL::URLWithString(*host + suffix);
}

std::optional<ns::URL> VoruzaAuthIdentityManagementClient::authURL()
{
    return endpoint("/authorize/v1");
}

std::optional<ns::URL> VoruzaAuthIdentityManagementClient::deviceURL()
{
    return endpoint("/login/v1/device");
}

std::optional<ns::URL> VoruzaAuthIdentityManagementClient::tokenURL()
{
    return endpoint("/token/v1");
}

std::optional<ns::URL> VoruzaAuthIdentityManagementClient::validateTokenURL()
{
    return endpoint("/validate_token/v1");
}

std::optional<ns::URL> VoruzaAuthIdentityManagementClient::signOutURL()
{
    return endpoint("/logout/v1");
}

std::string VoruzaAuthIdentityManagementClient::currentLocale()
{
    const auto languages = ns::Bundle::preferredLanguages();
    return languages.empty() ? std::string("en") : languages.front();
}

std::optional<ns::URL> VoruzaAuthIdentityManagementClient::page(bool signUp)
{
    const auto auth = authURL();
    if (!auth)
        return std::nullopt;
    std::string text = auth->absoluteString() + "?redirect_uri=" + encodedString(redirectURI()) +
                       "&scope=" + clientScope() + "&idp_flow=" + (signUp ? "create_account" : "login");
    if (grantType() != 1) {
        text += "&response_type=device&device_id=" + voruza::auth::URLEscaped(deviceID().value_or("")) +
                "&device_name=" + voruza::auth::URLEscaped(deviceName().value_or(""));
    }
    text += "&client_id=" + clientID().value_or("") + "&locale=" + currentLocale();
    if (const auto state = clientState(); state && !state->empty())
        text += "&state=" + voruza::auth::URLEscaped(*state);
    if (const auto verifier = codeVerifier(); verifier && !verifier->empty()) {
        const auto digest = sec::sha256(*verifier);
        text += "&code_challenge=" + ModifiedBase64FilenameEncoding::encode(ns::Data(digest.data(), digest.size())) +
                "&code_challenge_method=S256";
    }
    // The state and the challenge stay out of the trace.
    VORUZA_AUTH_DEBUG(signUp ? "signUpURL = %@ (query not shown)" : "signInURL = %@ (query not shown)",
                      auth->absoluteString());
    return ns::URL::URLWithString(text);
}

std::optional<ns::URL> VoruzaAuthIdentityManagementClient::signInURL()
{
    return page(false);
}

std::optional<ns::URL> VoruzaAuthIdentityManagementClient::signUpURL()
{
    return page(true);
}

// MARK: requests

std::shared_ptr<VoruzaNetworkHTTPRequest> VoruzaAuthIdentityManagementClient::makeHTTPOperationForURL(
    const std::optional<ns::URL>& url, const std::string& method, const ns::DictionaryPtr& parameters,
    const std::optional<std::string>& contentType, std::function<void(const ResponsePtr&)> completion)
{
    auto service = networkService();
    std::optional<ns::URL> target = url;
    if (target && method == "GET" && parameters)
        target = addQueryParameters(parameters, *target);
    if (!target || !service) {
        auto response = VoruzaNetworkHTTPResponse::create();
        response->setError(ns::Error::create(ns::kURLErrorDomain, ns::kURLErrorBadURL));
        if (completion)
            completion(response);
        return nullptr;
    }
    ns::URLRequest request(*target);
    request.setHTTPMethod(method);
    if (method == "POST" && parameters)
        request.setHTTPBody(ns::Data::fromString(encodedDictionary(parameters)));
    if (contentType)
        request.setValue(*contentType, "Content-Type");
    return service->getResponseForDataRequest(request, 0, VoruzaNetworkRequestOptions{}, std::move(completion));
}

std::optional<ns::URL> VoruzaAuthIdentityManagementClient::addQueryParameters(const ns::DictionaryPtr& parameters,
                                                                              const ns::URL& url)
{
    std::string text = url.absoluteString();
    if (parameters)
        text += "?" + encodedDictionary(parameters);
    return ns::URL::URLWithString(text);
}

std::string VoruzaAuthIdentityManagementClient::encodedDictionary(const ns::DictionaryPtr& dictionary)
{
    if (!dictionary || dictionary->count() == 0)
        return {};
    std::vector<std::string> parts;
    for (const auto& key : sortedKeys(*dictionary))
        encodeObject(dictionary->objectForKey(key), key, std::nullopt, parts);
    std::string out;
    for (const auto& part : parts)
        out += (out.empty() ? "" : "&") + part;
    return out;
}

void VoruzaAuthIdentityManagementClient::encodeObject(const ns::Value& value, const std::string& key,
                                                      const std::optional<std::string>& subKey,
                                                      std::vector<std::string>& parts)
{
    if (value.isNull() || key.empty())
        return;
    const std::string name = subKey ? encodedString(key) + "[" + encodedString(*subKey) + "]" : encodedString(key);
    if (const auto dictionary = value.dictionary()) {
        for (const auto& inner : sortedKeys(*dictionary))
            encodeObject(dictionary->objectForKey(inner), name, inner, parts);
    } else if (const auto array = value.array()) {
        for (std::size_t i = 0; i < array->count(); ++i)
            encodeObject(array->objectAtIndex(i), name + "[]", std::nullopt, parts);
    } else if (value.isNumber()) {
        parts.push_back(name + "=" + value.description());
    } else {
        parts.push_back(name + "=" + encodedString(value.stringOr()));
    }
}

std::string VoruzaAuthIdentityManagementClient::encodedString(const std::optional<std::string>& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text.value_or("")) {
        if ((std::isalnum(c) && c < 0x80) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

void VoruzaAuthIdentityManagementClient::deliver(const ResponsePtr& response, const SuccessBlock& onSuccess,
                                                 const ErrorBlock& onError)
{
    if (response->error()) {
        if (onError)
            onError(response->error());
        return;
    }
    if (response->statusCode() == 200) {
        if (onSuccess)
            onSuccess(response);
        return;
    }
    std::string body = response->data() ? std::string(response->data()->view()) : std::string();
    if (!isValidUTF8(body))
        body.clear();
    if (onError)
        onError(authError(response->statusCode(),
                          ns::Dictionary::create({{ns::kLocalizedDescriptionKey, ns::Value(body)}})));
}

// MARK: credentials

std::optional<std::string> VoruzaAuthIdentityManagementClient::heldText(const std::string& key)
{
    std::lock_guard lock(mutex_);
    auto it = texts_.find(key);
    return it == texts_.end() ? std::nullopt : it->second;
}

void VoruzaAuthIdentityManagementClient::holdText(const std::string& key, std::optional<std::string> value)
{
    std::lock_guard lock(mutex_);
    texts_[key] = std::move(value);
}

std::optional<std::string> VoruzaAuthIdentityManagementClient::lazyText(const std::string& key)
{
    if (auto held = heldText(key))
        return held;
    auto store = keychain();
    auto value = store ? store->textForKey(key) : std::nullopt;
    holdText(key, value);
    return value;
}

std::optional<std::string> VoruzaAuthIdentityManagementClient::lazyExpiringToken(const std::string& key,
                                                                                 const std::string& expirationKey)
{
    if (auto held = heldText(key))
        return held;
    auto store = keychain();
    if (!store)
        return std::nullopt;
    const auto expiration = store->dateForKey(expirationKey);
    if (!expiration || *expiration <= ns::Date::now())
        return std::nullopt;
    auto value = store->textForKey(key);
    holdText(key, value);
    return value;
}

std::optional<ns::Date> VoruzaAuthIdentityManagementClient::lazyDate(const std::string& key)
{
    {
        std::lock_guard lock(mutex_);
        if (auto it = dates_.find(key); it != dates_.end() && it->second)
            return it->second;
    }
    auto store = keychain();
    auto value = store ? store->dateForKey(key) : std::nullopt;
    std::lock_guard lock(mutex_);
    dates_[key] = value;
    return value;
}

std::optional<std::string> VoruzaAuthIdentityManagementClient::accessToken()
{
    return lazyExpiringToken(VoruzaAuthKeychainAccessToken, VoruzaAuthKeychainAccessTokenExpiration);
}

std::optional<std::string> VoruzaAuthIdentityManagementClient::deviceToken()
{
    const auto token = lazyExpiringToken(VoruzaAuthKeychainDeviceToken, VoruzaAuthKeychainDeviceTokenExpiration);
    VORUZA_AUTH_DEBUG("read deviceToken: %@\n", VoruzaAuthLogging::displayToken(token).value_or("(null)"));
    return token;
}

std::optional<std::string> VoruzaAuthIdentityManagementClient::refreshToken()
{
    const auto token = lazyExpiringToken(VoruzaAuthKeychainRefreshToken, VoruzaAuthKeychainRefreshTokenExpiration);
    VORUZA_AUTH_DEBUG("read refreshToken: %@\n", VoruzaAuthLogging::displayToken(token).value_or("(null)"));
    return token;
}

std::optional<std::string> VoruzaAuthIdentityManagementClient::continuationToken()
{
    return lazyText(VoruzaAuthKeychainContinuationToken);
}

std::optional<std::string> VoruzaAuthIdentityManagementClient::sharedDeviceToken()
{
    if (auto held = heldText(kSharedDeviceToken))
        return held;
    auto store = devTokenKeychain();
    if (!belongsToSSOGroup() || !store)
        return std::nullopt;
    auto token = store->deviceToken();
    holdText(kSharedDeviceToken, token);
    VORUZA_AUTH_DEBUG("read sharedDeviceToken: %@\n", VoruzaAuthLogging::displayToken(token).value_or("(null)"));
    return token;
}

std::optional<ns::Date> VoruzaAuthIdentityManagementClient::sharedDeviceTokenExpirationTime()
{
    {
        std::lock_guard lock(mutex_);
        if (auto it = dates_.find(kSharedDeviceTokenExpiration); it != dates_.end() && it->second)
            return it->second;
    }
    auto store = devTokenKeychain();
    auto value = store ? store->deviceTokenExpiration() : std::nullopt;
    std::lock_guard lock(mutex_);
    dates_[kSharedDeviceTokenExpiration] = value;
    return value;
}

std::optional<ns::Date> VoruzaAuthIdentityManagementClient::accessTokenExpirationTime()
{
    return lazyDate(VoruzaAuthKeychainAccessTokenExpiration);
}

std::optional<ns::Date> VoruzaAuthIdentityManagementClient::deviceTokenExpirationTime()
{
    return lazyDate(VoruzaAuthKeychainDeviceTokenExpiration);
}

std::optional<ns::Date> VoruzaAuthIdentityManagementClient::refreshTokenExpirationTime()
{
    return lazyDate(VoruzaAuthKeychainRefreshTokenExpiration);
}

std::optional<std::string> VoruzaAuthIdentityManagementClient::voruzaID()
{
    return lazyText(VoruzaAuthKeychainVoruzaID);
}

std::optional<std::string> VoruzaAuthIdentityManagementClient::hashedVoruzaID()
{
    const auto id = voruzaID();
    return id ? std::optional<std::string>(hashOfVoruzaID(*id)) : std::nullopt;
}

std::optional<std::string> VoruzaAuthIdentityManagementClient::isEnterprise()
{
    return lazyText(VoruzaAuthKeychainIsEnterprise);
}

std::optional<std::string> VoruzaAuthIdentityManagementClient::fullName()
{
    return lazyText(VoruzaAuthKeychainFullName);
}

std::optional<std::string> VoruzaAuthIdentityManagementClient::displayName()
{
    return lazyText(VoruzaAuthKeychainDisplayName);
}

std::optional<std::string> VoruzaAuthIdentityManagementClient::firstName()
{
    return lazyText(VoruzaAuthKeychainFirstName);
}

std::optional<std::string> VoruzaAuthIdentityManagementClient::lastName()
{
    return lazyText(VoruzaAuthKeychainLastName);
}

std::optional<std::string> VoruzaAuthIdentityManagementClient::emailAddress()
{
    return lazyText(VoruzaAuthKeychainEmailAddress);
}

std::optional<std::string> VoruzaAuthIdentityManagementClient::emailVerified()
{
    return lazyText(VoruzaAuthKeychainEmailVerified);
}

std::optional<std::string> VoruzaAuthIdentityManagementClient::phoneNumber()
{
    return lazyText(VoruzaAuthKeychainPhoneNumber);
}

std::optional<std::string> VoruzaAuthIdentityManagementClient::countryCode()
{
    return lazyText(VoruzaAuthKeychainCountryCode);
}

std::optional<std::string> VoruzaAuthIdentityManagementClient::utcOffset()
{
    return lazyText(VoruzaAuthKeychainUtcOffset);
}

std::optional<std::vector<std::string>> VoruzaAuthIdentityManagementClient::languages()
{
    {
        std::lock_guard lock(mutex_);
        if (languages_)
            return languages_;
    }
    auto store = keychain();
    std::optional<std::vector<std::string>> value;
    if (store)
        value = store->languages();
    std::lock_guard lock(mutex_);
    languages_ = value;
    return value;
}

std::optional<std::string> VoruzaAuthIdentityManagementClient::username()
{
    std::lock_guard lock(mutex_);
    return username_;
}

std::optional<std::string> VoruzaAuthIdentityManagementClient::password()
{
    std::lock_guard lock(mutex_);
    return password_;
}

void VoruzaAuthIdentityManagementClient::setAccessToken(std::optional<std::string> v)
{
    holdText(VoruzaAuthKeychainAccessToken, std::move(v));
}

void VoruzaAuthIdentityManagementClient::setDeviceToken(std::optional<std::string> v)
{
    holdText(VoruzaAuthKeychainDeviceToken, std::move(v));
}

void VoruzaAuthIdentityManagementClient::setRefreshToken(std::optional<std::string> v)
{
    holdText(VoruzaAuthKeychainRefreshToken, std::move(v));
}

void VoruzaAuthIdentityManagementClient::setContinuationToken(std::optional<std::string> v)
{
    holdText(VoruzaAuthKeychainContinuationToken, std::move(v));
}

void VoruzaAuthIdentityManagementClient::setSharedDeviceToken(std::optional<std::string> v)
{
    holdText(kSharedDeviceToken, std::move(v));
}

void VoruzaAuthIdentityManagementClient::setAccessTokenExpirationTime(std::optional<ns::Date> v)
{
    std::lock_guard lock(mutex_);
    dates_[VoruzaAuthKeychainAccessTokenExpiration] = v;
}

void VoruzaAuthIdentityManagementClient::setDeviceTokenExpirationTime(std::optional<ns::Date> v)
{
    std::lock_guard lock(mutex_);
    dates_[VoruzaAuthKeychainDeviceTokenExpiration] = v;
}

void VoruzaAuthIdentityManagementClient::setSharedDeviceTokenExpirationTime(std::optional<ns::Date> v)
{
    std::lock_guard lock(mutex_);
    dates_[kSharedDeviceTokenExpiration] = v;
}

void VoruzaAuthIdentityManagementClient::setRefreshTokenExpirationTime(std::optional<ns::Date> v)
{
    std::lock_guard lock(mutex_);
    dates_[VoruzaAuthKeychainRefreshTokenExpiration] = v;
}

void VoruzaAuthIdentityManagementClient::setVoruzaID(std::optional<std::string> v)
{
    holdText(VoruzaAuthKeychainVoruzaID, std::move(v));
}

void VoruzaAuthIdentityManagementClient::setLanguages(std::optional<std::vector<std::string>> v)
{
    std::lock_guard lock(mutex_);
    languages_ = std::move(v);
}

void VoruzaAuthIdentityManagementClient::setUsername(std::optional<std::string> v)
{
    std::lock_guard lock(mutex_);
    username_ = std::move(v);
}

void VoruzaAuthIdentityManagementClient::setPassword(std::optional<std::string> v)
{
    std::lock_guard lock(mutex_);
    password_ = std::move(v);
}

void VoruzaAuthIdentityManagementClient::updateText(const std::string& key, std::optional<std::string> value)
{
    holdText(key, value);
    addToKeychain(key, value ? ns::Value(*value) : ns::Value());
}

void VoruzaAuthIdentityManagementClient::updateDate(const std::string& key, std::optional<ns::Date> value)
{
    {
        std::lock_guard lock(mutex_);
        dates_[key] = value;
    }
    addToKeychain(key, value ? ns::Value(*value) : ns::Value());
}

void VoruzaAuthIdentityManagementClient::updateAccessToken(std::optional<std::string> v)
{
    VORUZA_AUTH_DEBUG("set accessToken: %@\n", VoruzaAuthLogging::displayToken(v).value_or("(null)"));
    updateText(VoruzaAuthKeychainAccessToken, std::move(v));
}

void VoruzaAuthIdentityManagementClient::updateDeviceToken(std::optional<std::string> v)
{
    VORUZA_AUTH_DEBUG("set deviceToken: %@\n", VoruzaAuthLogging::displayToken(v).value_or("(null)"));
    updateText(VoruzaAuthKeychainDeviceToken, std::move(v));
}

void VoruzaAuthIdentityManagementClient::updateRefreshToken(std::optional<std::string> v)
{
    updateText(VoruzaAuthKeychainRefreshToken, std::move(v));
}

void VoruzaAuthIdentityManagementClient::updateContinuationToken(std::optional<std::string> v)
{
    updateText(VoruzaAuthKeychainContinuationToken, std::move(v));
}

void VoruzaAuthIdentityManagementClient::updateSharedDeviceToken(std::optional<std::string> v)
{
    VORUZA_AUTH_DEBUG("set sharedDeviceToken: %@\n", VoruzaAuthLogging::displayToken(v).value_or("(null)"));
    holdText(kSharedDeviceToken, v);
    // Outside the shared group the shared item is only ever deleted.
    const bool member = belongsToSSOGroup();
    addToSharedKeychain(VoruzaAuthKeychainDeviceToken, member && v ? ns::Value(*v) : ns::Value());
}

void VoruzaAuthIdentityManagementClient::updateAccessTokenExpirationTime(std::optional<ns::Date> v)
{
    if (v)
        VORUZA_AUTH_DEBUG("Access Token expiration: %@", timeInLocalZone(*v));
    updateDate(VoruzaAuthKeychainAccessTokenExpiration, v);
}

void VoruzaAuthIdentityManagementClient::updateDeviceTokenExpirationTime(std::optional<ns::Date> v)
{
    if (v)
        VORUZA_AUTH_DEBUG("Device Token expiration: %@", timeInLocalZone(*v));
    updateDate(VoruzaAuthKeychainDeviceTokenExpiration, v);
}

void VoruzaAuthIdentityManagementClient::updateSharedDeviceTokenExpirationTime(std::optional<ns::Date> v)
{
    if (v)
        VORUZA_AUTH_DEBUG("Shared Device Token expiration: %@", timeInLocalZone(*v));
    {
        std::lock_guard lock(mutex_);
        dates_[kSharedDeviceTokenExpiration] = v;
    }
    addToSharedKeychain(VoruzaAuthKeychainDeviceTokenExpiration, v ? ns::Value(*v) : ns::Value());
}

void VoruzaAuthIdentityManagementClient::updateRefreshTokenExpirationTime(std::optional<ns::Date> v)
{
    if (v)
        VORUZA_AUTH_DEBUG("Refresh Token expiration: %@", timeInLocalZone(*v));
    updateDate(VoruzaAuthKeychainRefreshTokenExpiration, v);
}

void VoruzaAuthIdentityManagementClient::updateVoruzaID(std::optional<std::string> v)
{
    updateText(VoruzaAuthKeychainVoruzaID, std::move(v));
}

void VoruzaAuthIdentityManagementClient::updateIsEnterprise(std::optional<std::string> v)
{
    updateText(VoruzaAuthKeychainIsEnterprise, std::move(v));
}

void VoruzaAuthIdentityManagementClient::updateFullName(std::optional<std::string> v)
{
    updateText(VoruzaAuthKeychainFullName, std::move(v));
}

void VoruzaAuthIdentityManagementClient::updateDisplayName(std::optional<std::string> v)
{
    updateText(VoruzaAuthKeychainDisplayName, std::move(v));
}

void VoruzaAuthIdentityManagementClient::updateFirstName(std::optional<std::string> v)
{
    updateText(VoruzaAuthKeychainFirstName, std::move(v));
}

void VoruzaAuthIdentityManagementClient::updateLastName(std::optional<std::string> v)
{
    updateText(VoruzaAuthKeychainLastName, std::move(v));
}

void VoruzaAuthIdentityManagementClient::updateEmailAddress(std::optional<std::string> v)
{
    updateText(VoruzaAuthKeychainEmailAddress, std::move(v));
}

void VoruzaAuthIdentityManagementClient::updateEmailVerified(std::optional<std::string> v)
{
    updateText(VoruzaAuthKeychainEmailVerified, std::move(v));
}

void VoruzaAuthIdentityManagementClient::updatePhoneNumber(std::optional<std::string> v)
{
    updateText(VoruzaAuthKeychainPhoneNumber, std::move(v));
}

void VoruzaAuthIdentityManagementClient::updateCountryCode(std::optional<std::string> v)
{
    updateText(VoruzaAuthKeychainCountryCode, std::move(v));
}

void VoruzaAuthIdentityManagementClient::updateUtcOffset(std::optional<std::string> v)
{
    updateText(VoruzaAuthKeychainUtcOffset, std::move(v));
}

void VoruzaAuthIdentityManagementClient::updateLanguages(std::optional<std::vector<std::string>> v)
{
    setLanguages(v);
    addToKeychain(VoruzaAuthKeychainLanguages, v ? ns::Value(voruza::auth::joinedLanguages(*v)) : ns::Value());
}

void VoruzaAuthIdentityManagementClient::addToKeychain(const std::string& key, const ns::Value& value)
{
    auto store = keychain();
    if (key.empty() || !store)
        return;
    if (value.isNull())
        store->deleteKeyById(key);
    else
        store->updateOrAddKeyById(key, value);
}

void VoruzaAuthIdentityManagementClient::addToSharedKeychain(const std::string& key, const ns::Value& value)
{
    auto store = devTokenKeychain();
    if (key.empty() || !store)
        return;
    if (value.isNull())
        store->deleteKeyById(key);
    else
        store->updateOrAddKeyById(key, value);
}

bool VoruzaAuthIdentityManagementClient::belongsToSSOGroup()
{
    auto info = ns::Bundle::mainBundle()->infoDictionary();
    return info && !info->objectForKey(kSharedKeychainGroupKey).isNull();
}

std::string VoruzaAuthIdentityManagementClient::timeInLocalZone(const ns::Date& date)
{
    const std::time_t seconds = std::time_t(date.timeIntervalSince1970());
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// MARK: expiry

void VoruzaAuthIdentityManagementClient::setExpiration(
    const std::optional<std::string>& token, double lifetime,
    void (VoruzaAuthIdentityManagementClient::*update)(std::optional<ns::Date>))
{
    if (!token)
        return;
    (this->*update)(ns::Date::now().dateByAddingTimeInterval(lifetime));
    std::weak_ptr<VoruzaAuthIdentityManagementClient> weak = weak_from_this();
    getTokenExpirationTime(
        token,
        [weak, update](const ResponsePtr& response) {
            auto self = weak.lock();
            if (!self || !response->data())
                return;
            const auto json = ns::JSONSerialization::JSONObjectWithData(*response->data());
            const auto object = json ? json->dictionary() : nullptr;
            if (!object)
                return;
            const ns::Value expiresAt = object->objectForKey("expires_at");
            if (!expiresAt.isNumber())
                return;
            const std::int64_t milliseconds = expiresAt.integerValue();
            (self.get()->*update)(ns::Date::dateWithTimeIntervalSince1970(double(milliseconds) / 1000.0));
        },
        nullptr);
}

void VoruzaAuthIdentityManagementClient::setAccessTokenExpiration(const std::optional<std::string>& token)
{
    setExpiration(token, kAccessTokenLifetime, &VoruzaAuthIdentityManagementClient::updateAccessTokenExpirationTime);
}

void VoruzaAuthIdentityManagementClient::setDeviceTokenExpiration(const std::optional<std::string>& token)
{
    setExpiration(token, kDeviceTokenLifetime, &VoruzaAuthIdentityManagementClient::updateDeviceTokenExpirationTime);
}

void VoruzaAuthIdentityManagementClient::setSharedDeviceTokenExpiration(const std::optional<std::string>& token)
{
    setExpiration(token, kDeviceTokenLifetime,
                  &VoruzaAuthIdentityManagementClient::updateSharedDeviceTokenExpirationTime);
}

void VoruzaAuthIdentityManagementClient::setRefreshTokenExpiration(const std::optional<std::string>& token)
{
    setExpiration(token, kRefreshTokenLifetime, &VoruzaAuthIdentityManagementClient::updateRefreshTokenExpirationTime);
}

void VoruzaAuthIdentityManagementClient::getTokenExpirationTime(const std::optional<std::string>& token,
                                                                SuccessBlock onSuccess, ErrorBlock onError)
{
    const auto id = clientID();
    const auto secret = clientSecret();
    if (id && secret && token) {
        // The secret is required but never sent with a validation.
        auto parameters = ns::Dictionary::create({{"client_id", ns::Value(*id)}, {"token", ns::Value(*token)}});
        makeHTTPOperationForURL(
            validateTokenURL(), "GET", parameters, std::nullopt,
            [onSuccess, onError](const ResponsePtr& response) { deliver(response, onSuccess, onError); });
        return;
    }
    ns::ErrorPtr error =
        token ? authError(5) : authError(6, ns::Dictionary::create({{kErrorDetailsKey, ns::Value("token is nil")}}));
    if (onError) {
        onError(error);
    } else if (VoruzaAuthLogging::sharedLogger()->verboseAuthLogging()) {
        VORUZA_LOG(VoruzaCommonLogging::sharedLogger(), 3, "%@", error->description());
    }
}

// MARK: device-token login and given credentials

void VoruzaAuthIdentityManagementClient::prepareForDeviceTokenLogin(const std::string& token)
{
    updateDeviceToken(token);
    setDeviceTokenExpiration(token);
}

void VoruzaAuthIdentityManagementClient::completeDeviceTokenLogin(const std::string& token)
{
    if (!sharedDeviceToken()) {
        updateSharedDeviceToken(token);
        setSharedDeviceTokenExpiration(token);
    }
}

void VoruzaAuthIdentityManagementClient::stuffCredentialsWithAccessToken(
    const std::string& accessToken, const std::string& voruzaID, const std::string& displayName,
    const std::string& firstName, const std::string& lastName, const std::string& emailAddress,
    const std::string& emailVerified)
{
    resetKeys();
    updateAccessToken(accessToken);
    updateVoruzaID(voruzaID);
    updateDisplayName(displayName);
    updateFirstName(firstName);
    updateLastName(lastName);
    updateEmailAddress(emailAddress);
    updateEmailVerified(emailVerified);
    setAccessTokenExpiration(accessToken);
}

// MARK: resets and sign-out

void VoruzaAuthIdentityManagementClient::resetLocalAuthState()
{
    if (auto store = keychain())
        store->resetTokens();
    std::lock_guard lock(mutex_);
    for (const char* key :
         {VoruzaAuthKeychainAccessToken, VoruzaAuthKeychainDeviceToken, VoruzaAuthKeychainRefreshToken,
          VoruzaAuthKeychainContinuationToken, VoruzaAuthKeychainVoruzaID, VoruzaAuthKeychainIsEnterprise,
          VoruzaAuthKeychainFullName, VoruzaAuthKeychainDisplayName, VoruzaAuthKeychainFirstName,
          VoruzaAuthKeychainLastName, VoruzaAuthKeychainEmailAddress, VoruzaAuthKeychainEmailVerified,
          VoruzaAuthKeychainPhoneNumber, VoruzaAuthKeychainCountryCode, VoruzaAuthKeychainUtcOffset})
        texts_[key].reset();
    for (const char* key : {VoruzaAuthKeychainAccessTokenExpiration, VoruzaAuthKeychainDeviceTokenExpiration,
                            VoruzaAuthKeychainRefreshTokenExpiration})
        dates_[key].reset();
    languages_.reset();
    username_.reset();
    password_.reset();
}

void VoruzaAuthIdentityManagementClient::resetKeys()
{
    if (auto store = devTokenKeychain())
        store->resetTokens();
    {
        std::lock_guard lock(mutex_);
        texts_[kSharedDeviceToken].reset();
        dates_[kSharedDeviceTokenExpiration].reset();
    }
    resetLocalAuthState();
}

void VoruzaAuthIdentityManagementClient::signOut(std::function<void()> onSuccess, ErrorBlock onError)
{
    signOut(false, std::move(onSuccess), std::move(onError));
}

void VoruzaAuthIdentityManagementClient::signOut(bool keepShared, std::function<void()> onSuccess, ErrorBlock onError)
{
    if (const auto token = accessToken()) {
        auto parameters = ns::Dictionary::create({{"access_token", ns::Value(*token)}});
        if (const auto id = clientID())
            parameters->setObject(ns::Value(*id), "client_id");
        if (const auto secret = clientSecret())
            parameters->setObject(ns::Value(*secret), "client_secret");
        // The body is a form, and says so.
        makeHTTPOperationForURL(signOutURL(), "POST", parameters, std::string("application/x-www-form-urlencoded"),
                                [onSuccess, onError](const ResponsePtr& response) {
                                    deliver(
                                        response,
                                        [onSuccess](const ResponsePtr&) {
                                            if (onSuccess)
                                                onSuccess();
                                        },
                                        onError);
                                });
    } else if (onError) {
        onError(authError(
            404, ns::Dictionary::create({{ns::kLocalizedDescriptionKey, ns::Value("No access token found.")}})));
    }
    if (keepShared)
        resetLocalAuthState();
    else
        resetKeys();
}

// MARK: connection watch

std::shared_ptr<ns::Timer> VoruzaAuthIdentityManagementClient::connectionTimer()
{
    std::lock_guard lock(timerMutex_);
    return connectionTimer_;
}

void VoruzaAuthIdentityManagementClient::setupConnectionTimer(double interval,
                                                              std::shared_ptr<VoruzaNetworkHTTPService> service)
{
    setNetworkService(std::move(service));
    std::lock_guard lock(timerMutex_);
    if (connectionTimer_)
        return;
    std::weak_ptr<VoruzaAuthIdentityManagementClient> weak = weak_from_this();
    connectionTimer_ =
        ns::Timer::create(std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(interval)),
                          true, [weak](ns::Timer& timer) {
                              if (auto self = weak.lock())
                                  self->checkServiceConnection(timer.shared_from_this());
                          });
    ns::RunLoop::main().addTimer(connectionTimer_, ns::RunLoopMode::Common);
}

void VoruzaAuthIdentityManagementClient::checkServiceConnection(const std::shared_ptr<ns::Timer>& timer)
{
    if (!VoruzaUXAuthManager::sharedManager()->isAuthenticated()) {
        stopConnectionTimer();
        return;
    }
    std::weak_ptr<VoruzaAuthIdentityManagementClient> weak = weak_from_this();
    ns::dispatch::async(ns::dispatch::globalQueue(), [weak, timer] {
        auto self = weak.lock();
        if (!self)
            return;
        auto service = self->networkService();
        if (!service)
            return;
        const auto endTimer = [&] {
            timer->invalidate();
            std::lock_guard lock(self->timerMutex_);
            if (self->connectionTimer_ == timer)
                self->connectionTimer_.reset();
        };
        if (service->isConnected()) {
            endTimer();
        } else if (self->triedReconnecting_) {
            service->reconnect();
            endTimer();
            self->triedReconnecting_ = false;
            // Posted once the watch has ended, so that whoever hears it finds no watch running.
            ns::RunLoop::performOnMainThread(
                [] {
                    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAuthIMSDisconnectedNotification);
                },
                false);
        } else {
            service->reconnect();
            self->triedReconnecting_ = true;
        }
    });
}

void VoruzaAuthIdentityManagementClient::stopConnectionTimer()
{
    {
        std::lock_guard lock(timerMutex_);
        if (connectionTimer_) {
            connectionTimer_->invalidate();
            connectionTimer_.reset();
        }
    }
    triedReconnecting_ = false;
}

bool VoruzaAuthIdentityManagementClient::HTTPServiceAuthenticationDidFail(VoruzaNetworkHTTPService&)
{
    return false;
}

void VoruzaAuthIdentityManagementClient::HTTPServiceDidDisconnect(VoruzaNetworkHTTPService& service)
{
    setupConnectionTimer(15.0, service.shared_from_this());
}

bool VoruzaAuthIdentityManagementClient::HTTPAllowConnectionToContinueWithCertificate(const std::string& subjectSummary)
{
    // Only ever a refusal: the chain has already passed the platform's verification.
    return !VoruzaUXAuthManager::refuseSSLCertificateIfBogusCharlesProxy(subjectSummary);
}

void VoruzaAuthIdentityManagementClient::HTTPServiceIsActive(VoruzaNetworkHTTPService&)
{
    stopConnectionTimer();
}
