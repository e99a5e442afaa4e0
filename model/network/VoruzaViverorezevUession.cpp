#include "model/network/VoruzaViverorezevUession.h"

#include "model/auth/base/VoruzaAuthIdentityManagementService.h"
#include "model/auth/base/VoruzaAuthKeychain.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/VoruzaEntitlementErrorUtils.h"
#include "model/network/VoruzaEntitlementUtils.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/foundation/Log.h"

#include <chrono>
#include <future>

namespace {

constexpr const char* kDisconnected = "VoruzaViverorezevUerviceDisconnected";
constexpr std::int64_t kProfileMemSize = 16777216;
constexpr std::int64_t kProfileDiskSize = 134217728;

bool viverorezevUessionIsOnline()
{
    return VoruzaNetworkReachability::sharedNetworkReachability()->currentReachabilityStatus() !=
           VoruzaNetworkStatusNone;
}

ns::Value uriObject(const std::string& uri)
{
    return ns::Value(ns::Dictionary::create({{"uri", ns::Value(uri)}}));
}

ns::Value featureWith(const char* member, const std::string& uri)
{
    return ns::Value(ns::Dictionary::create({{member, uriObject(uri)}}));
}

// A profile is an object whose "endpoints", when present, is a list of objects.
bool isProfileShaped(const ns::DictionaryPtr& profile)
{
    if (!profile) {
        return false;
    }
    const ns::Value& endpoints = profile->objectForKey("endpoints");
    if (endpoints.isNull()) {
        return true;
    }
    auto list = endpoints.array();
    if (!list) {
        return false;
    }
    for (const auto& entry : *list) {
        if (!entry.isDictionary()) {
            return false;
        }
    }
    return true;
}

} // namespace

ns::SharedSlot<VoruzaViverorezevUession>& VoruzaViverorezevUession::sharedSlot()
{
    static auto* slot = new ns::SharedSlot<VoruzaViverorezevUession>; // reached by workers that may outlive main()
    return *slot;
}

std::shared_ptr<VoruzaViverorezevUession> VoruzaViverorezevUession::sharedSession()
{
    return sharedSlot().get([] { return sessionForCloudEndpoint(serviceEndpoint()); });
}

void VoruzaViverorezevUession::stopShared()
{
    stopRefreshTimer();
    stopOngoingConnectionTimer();
}

VoruzaCloudEndpointPtr VoruzaViverorezevUession::serviceEndpoint()
{
    const std::int64_t endpoint = VoruzaUXAuthManager::sharedManager()->endpoint();
    std::optional<ns::URL> url;
    if (endpoint == 1) {
        url = ns::URL::URLWithString(
            ns::AppConfiguration::stringForKey(ns::AppConfiguration::kProfileServiceProductionURL));
    } else if (endpoint == 2 || endpoint == 3) {
        url =
            ns::URL::URLWithString(ns::AppConfiguration::stringForKey(ns::AppConfiguration::kProfileServiceStagingURL));
    }
    if (url && url->absoluteString().empty()) {
        url.reset();
    }
    return std::make_shared<VoruzaCloudEndpoint>(std::nullopt, url, 5);
}

std::shared_ptr<VoruzaViverorezevUession>
VoruzaViverorezevUession::sessionForCloudEndpoint(const VoruzaCloudEndpointPtr& endpoint)
{
    auto session = std::make_shared<VoruzaViverorezevUession>();
    session->initProfileSession(endpoint ? endpoint : serviceEndpoint());
    return session;
}

void VoruzaViverorezevUession::registerSessionClass()
{
    VoruzaCloudServiceSessionRegistry::registerSessionClass(
        5, [](const VoruzaCloudEndpointPtr& endpoint) -> std::shared_ptr<VoruzaCloudServiceSession> {
            return sessionForCloudEndpoint(endpoint);
        });
}

void VoruzaViverorezevUession::initProfileSession(const VoruzaCloudEndpointPtr& endpoint)
{
    initWithEndpoint(endpoint);
    setUpService();
    setDisconnectionNotifier(std::string(kDisconnected));
    setupOngoingConnectionTimer(kConnectionCheckInterval, false);
}

VoruzaViverorezevUession::~VoruzaViverorezevUession()
{
    std::shared_ptr<ns::Timer> timer;
    {
        std::lock_guard lock(mutex_);
        timer.swap(refreshTimer_);
    }
    if (timer) {
        timer->invalidate();
    }
}

void VoruzaViverorezevUession::refreshEndpoint()
{
    configureEndpoint(serviceEndpoint());
}

std::optional<std::string> VoruzaViverorezevUession::cacheID() const
{
    return std::string(VoruzaViverorezevUessionCacheID);
}

void VoruzaViverorezevUession::setUpService()
{
    const auto voruzaID = VoruzaAuthKeychain::sharedKeychain()->voruzaID();
    staleData_ = true;
    if (voruzaID && !voruzaID->empty() && !isCacheConfigured()) {
        auto registry = VoruzaCommonCache::sharedCache();
        if (registry->configureCache(VoruzaViverorezevUessionCacheID, kProfileMemSize, kProfileDiskSize,
                                     VoruzaCommonCacheEvictionLRU)) {
            setCacheConfigured(true);
            ns::DictionaryPtr delayed;
            {
                std::lock_guard lock(mutex_);
                delayed = delayedCacheWriteData_;
            }
            const auto hashed = VoruzaAuthKeychain::sharedKeychain()->hashedVoruzaID();
            if (delayed && hashed) {
                ns::ErrorPtr error;
                if (registry->addDictionary(delayed, *hashed, std::string(kProfileKey), 3,
                                            VoruzaViverorezevUessionCacheID, &error)) {
                    std::lock_guard lock(mutex_);
                    delayedCacheWriteData_.reset();
                }
            }
        }
    }
    setupRefreshTimer(kRefreshInterval);
}

void VoruzaViverorezevUession::refreshService()
{
    if (staleData_) {
        refreshUserProfile();
    }
}

void VoruzaViverorezevUession::setupRefreshTimer(double interval)
{
    {
        std::lock_guard lock(mutex_);
        if (refreshTimer_ || refreshTimerPending_) {
            return;
        }
        refreshTimerPending_ = true;
    }
    std::weak_ptr<VoruzaCloudServiceSession> weak = weak_from_this();
    ns::dispatch::async(ns::dispatch::mainQueue(), [weak, interval] {
        auto base = weak.lock();
        if (!base) {
            return;
        }
        auto self = std::static_pointer_cast<VoruzaViverorezevUession>(base);
        const auto duration = std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(interval));
        auto timer = ns::Timer::create(duration, true, [weak](ns::Timer& t) {
            if (auto s = weak.lock()) {
                std::static_pointer_cast<VoruzaViverorezevUession>(s)->refreshUserProfile();
            } else {
                t.invalidate();
            }
        });
        {
            std::lock_guard lock(self->mutex_);
            self->refreshTimer_ = timer;
            self->refreshTimerPending_ = false;
        }
        self->refreshUserProfile();
        ns::RunLoop::main().addTimer(timer, ns::RunLoopMode::Common);
    });
}

void VoruzaViverorezevUession::stopRefreshTimer()
{
    std::shared_ptr<ns::Timer> timer;
    {
        std::lock_guard lock(mutex_);
        timer.swap(refreshTimer_);
    }
    if (timer) {
        ns::dispatch::async(ns::dispatch::mainQueue(), [timer] { timer->invalidate(); });
    }
}

bool VoruzaViverorezevUession::hasRefreshTimer() const
{
    std::lock_guard lock(mutex_);
    return refreshTimer_ != nullptr;
}

void VoruzaViverorezevUession::refreshUserProfile()
{
    if (!VoruzaUXAuthManager::sharedManager()->isAuthenticated() || !viverorezevUessionIsOnline()) {
        return;
    }
    // One refresh at a time: the timer firing, or the network coming back, while one is out adds nothing.
    if (refreshing_.exchange(true)) {
        return;
    }
    auto self = std::static_pointer_cast<VoruzaViverorezevUession>(shared_from_this());
    ns::dispatch::async(ns::dispatch::globalQueue(), [self] {
        self->userProfileWithPriority(
            0, nullptr, [self](const ns::DictionaryPtr&, bool, const ns::ErrorPtr&) { self->refreshing_ = false; });
    });
}

std::shared_ptr<VoruzaNetworkHTTPRequest>
VoruzaViverorezevUession::userProfileWithPriority(long priority, Queue queue, ProfileCompletion completion)
{
    ns::DictionaryPtr cached = userProfileFromCache();
    bool invalid = VoruzaUXAuthManager::sharedManager()->checkAndCallErrorIfInvalidAccessToken(
        [&](const ns::ErrorPtr& error) {
            if (completion) {
                completion(nullptr, true, error);
            }
        },
        std::string("Getting the user profile requires an authenticated user."));
    if (invalid) {
        return nullptr;
    }
    if (!viverorezevUessionIsOnline()) {
        processUserProfile(cached, false, queue, completion);
        return nullptr;
    }
    auto service = this->service();
    if (!service) {
        if (completion) {
            completion(ns::Dictionary::create(), true, nullptr);
        }
        return nullptr;
    }
    const bool mayFallBack = !cached && VoruzaAuthIdentityManagementService::sharedService()->accessToken().has_value();
    auto self = std::static_pointer_cast<VoruzaViverorezevUession>(shared_from_this());
    ns::URLRequest request(*ns::URL::URLWithString(kProfilePath));
    request.setHTTPMethod("GET");
    return getResponseFor(
        request, std::nullopt, std::nullopt, priority,
        [self, queue, completion, mayFallBack](const std::shared_ptr<VoruzaNetworkHTTPResponse>& response) {
            const auto fail = [&] {
                if (mayFallBack) {
                    self->processUserProfile(nullptr, false, queue, completion);
                } else {
                    callCompletionHandler(completion, queue, nullptr, true,
                                          errorFromResponse(response, std::nullopt, std::nullopt));
                }
            };
            if (!response || response->error() || response->statusCode() != 200) {
                fail();
                return;
            }
            // The refresh is over once its answer is in; fresh data is known as such only after that.
            self->refreshing_ = false;
            self->staleData_ = false;
            ns::ErrorPtr error;
            auto parsed = VoruzaEntitlementUtils::JSONObjectWithData(response->data(), &error);
            auto profile = parsed ? parsed->dictionary() : nullptr;
            // Anything but an object whose "endpoints" lists objects is no profile.
            if (!isProfileShaped(profile)) {
                fail();
                return;
            }
            self->processUserProfile(profile, true, queue, completion);
        });
}

ns::DictionaryPtr VoruzaViverorezevUession::userProfileWithPriority(long priority, ns::ErrorPtr* error)
{
    auto answer = std::make_shared<std::promise<std::pair<ns::DictionaryPtr, ns::ErrorPtr>>>();
    auto future = answer->get_future();
    auto once = std::make_shared<std::once_flag>();
    userProfileWithPriority(priority, nullptr,
                            [answer, once](const ns::DictionaryPtr& profile, bool, const ns::ErrorPtr& e) {
                                std::call_once(*once, [&] { answer->set_value({profile, e}); });
                            });
    auto [profile, failure] = future.get();
    if (failure && error) {
        *error = failure;
    }
    return profile;
}

ns::DictionaryPtr VoruzaViverorezevUession::userProfileFromCache()
{
    const auto hashed = VoruzaAuthKeychain::sharedKeychain()->hashedVoruzaID();
    if (!hashed) {
        return nullptr;
    }
    auto registry = VoruzaCommonCache::sharedCache();
    if (!registry->timestampForGUID(*hashed, std::string(kProfileKey), VoruzaViverorezevUessionCacheID)) {
        return nullptr;
    }
    auto queue = ns::OperationQueue::create();
    queue->setName("nonMainQueue");
    auto result = std::make_shared<std::promise<ns::DictionaryPtr>>();
    auto future = result->get_future();
    auto once = std::make_shared<std::once_flag>();
    auto self = std::static_pointer_cast<VoruzaViverorezevUession>(shared_from_this());
    const bool asked = registry->getDictionaryFromGUID(
        *hashed, std::string(kProfileKey), 1, VoruzaViverorezevUessionCacheID,
        [self, queue, result, once](const ns::DictionaryPtr& profile, VoruzaCommonCacheHitLocation) {
            self->processUserProfile(profile, false, queue,
                                     [result, once](const ns::DictionaryPtr& processed, bool, const ns::ErrorPtr&) {
                                         std::call_once(*once, [&] { result->set_value(processed); });
                                     });
        },
        queue, [result, once] { std::call_once(*once, [&] { result->set_value(nullptr); }); }, queue);
    if (!asked) {
        return nullptr;
    }
    return future.get();
}

void VoruzaViverorezevUession::storeProfile(const ns::DictionaryPtr& profile)
{
    const auto hashed = VoruzaAuthKeychain::sharedKeychain()->hashedVoruzaID();
    if (!hashed) {
        return;
    }
    ns::ErrorPtr error;
    if (!VoruzaCommonCache::sharedCache()->addDictionary(profile, *hashed, std::string(kProfileKey), 3,
                                                         VoruzaViverorezevUessionCacheID, &error)) {
        if (error && error->domain() == VoruzaCommonCacheErrorDomain && error->code() == 1) {
            std::lock_guard lock(mutex_);
            delayedCacheWriteData_ = profile;
        }
    }
}

void VoruzaViverorezevUession::processUserProfile(ns::DictionaryPtr profile, bool cache, Queue queue,
                                                  ProfileCompletion completion)
{
    if (!profile) {
        profile = fallbackProfileData();
        cache = false; // the built-in profile is never stored
        if (!profile) {
            callCompletionHandler(completion, queue, nullptr, true,
                                  VoruzaEntitlementErrorUtils::errorWithCode(
                                      2, VoruzaEntitlementErrorDomain,
                                      std::string("Query for user profile returned an unexpected response.")));
            return;
        }
    }
    if (cache) {
        storeProfile(profile);
    }
    std::vector<VoruzaCloudPtr> built;
    ns::ErrorPtr cloudsError;
    // A profile with no usable clouds changes none; what it did hold still counts.
    if (!cloudsFromUserProfile(profile, built, &cloudsError))
        ns::logDebug("Profile's clouds not all read: " + (cloudsError ? cloudsError->description() : std::string()));
    auto manager = VoruzaCloudManager::sharedManager();
    const bool changed = !valuesEqual(built, manager->clouds());
    if (!built.empty() && changed) {
        manager->updateClouds(built);
    }
    callCompletionHandler(completion, queue, profile, changed, nullptr);
}

bool VoruzaViverorezevUession::cloudsFromUserProfile(const ns::DictionaryPtr& profile,
                                                     std::vector<VoruzaCloudPtr>& clouds, ns::ErrorPtr* error)
{
    ns::DictionaryPtr source =
        VoruzaUXAuthManager::sharedManager()->isVoruzaApplication() ? profile : fallbackEndpointsData();
    auto endpoints = source ? source->objectForKey("endpoints").array() : nullptr;
    if (!endpoints) {
        if (error) {
            const bool profileHasEndpoints = profile && profile->containsKey("endpoints");
            *error = VoruzaEntitlementErrorUtils::errorWithCode(
                profileHasEndpoints ? 2 : 12, VoruzaEntitlementErrorDomain,
                std::string(profileHasEndpoints ? "Query for clouds returned an unexpected response."
                                                : "No clouds are available for this user."));
        }
        return false;
    }
    for (const auto& entry : *endpoints) {
        auto description = entry.dictionary();
        if (!description) {
            continue;
        }
        auto cloud = VoruzaCloud::create();
        if (!cloud->updateFromDictionary(description, error)) {
            return false;
        }
        auto it = std::find_if(clouds.begin(), clouds.end(),
                               [&](const VoruzaCloudPtr& existing) { return existing->isEqual(*cloud); });
        if (it == clouds.end()) {
            clouds.push_back(cloud);
        } else if (!(*it)->isStrictlyEqual(*cloud)) {
            clouds.erase(it);
            clouds.push_back(cloud);
        }
    }
    return true;
}

ns::DictionaryPtr VoruzaViverorezevUession::fallbackEndpointsData()
{
    using Config = ns::AppConfiguration;
    const std::int64_t environment = VoruzaAuthIdentityManagementService::sharedService()->environment();
    auto description = ns::Dictionary::create(
        {{"id", ns::Value(VoruzaZeroCloudGUID)}, {"private", ns::Value(false)}, {"status", ns::Value("ONLINE")}});
    auto features = ns::Dictionary::create();
    if (environment == 4 || environment == 3) {
        const bool stage = environment == 3;
        const std::string storage =
            Config::stringForKey(stage ? Config::kFallbackStorageStagingURL : Config::kFallbackStorageProductionURL);
        const std::string images = Config::stringForKey(stage ? Config::kFallbackImageServiceStagingURL
                                                              : Config::kFallbackImageServiceProductionURL);
        description->setObject(ns::Value(stage ? "Cirrane [Stage]" : "Cirrane"), "name");
        features->setObject(ns::Value(ns::Dictionary::create(
                                {{"storage", uriObject(storage)}, {"archive", uriObject(stage ? images : storage)}})),
                            "files");
        features->setObject(featureWith("storage", storage), "assets");
        features->setObject(featureWith("storage", storage), "libraries");
        features->setObject(featureWith("storage", storage), "clipboard");
        features->setObject(featureWith("service", images), "imageservices");
    } else if (environment == 1) {
        description->setObject(ns::Value("Cirrane [QA1]"), "name");
        features->setObject(featureWith("service", Config::stringForKey(Config::kFallbackPhotoServiceQAURL)), "photos");
    } else {
        return nullptr;
    }
    description->setObject(ns::Value(features), "features");
    return ns::Dictionary::create({{"endpoints", ns::Value(ns::Array::create({ns::Value(description)}))}});
}

ns::DictionaryPtr VoruzaViverorezevUession::fallbackProfileData()
{
    auto endpoints = fallbackEndpointsData();
    if (!endpoints) {
        return nullptr;
    }
    return ns::Dictionary::create({{"endpoints", endpoints->objectForKey("endpoints")}});
}

bool VoruzaViverorezevUession::valuesEqual(const std::vector<VoruzaCloudPtr>& a, const std::vector<VoruzaCloudPtr>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (const auto& cloud : a) {
        auto it = std::find_if(b.begin(), b.end(), [&](const VoruzaCloudPtr& other) { return other->isEqual(*cloud); });
        if (it == b.end() || !(*it)->isStrictlyEqual(*cloud)) {
            return false;
        }
    }
    return true;
}

void VoruzaViverorezevUession::callCompletionHandler(const ProfileCompletion& completion, const Queue& queue,
                                                     const ns::DictionaryPtr& profile, bool changed,
                                                     const ns::ErrorPtr& error)
{
    if (!completion) {
        return;
    }
    const ns::DictionaryPtr delivered = error ? nullptr : profile;
    if (queue) {
        queue->addOperationWithBlock(
            [completion, delivered, changed, error] { completion(delivered, changed, error); });
    } else {
        ns::dispatch::async(ns::dispatch::globalQueue(),
                            [completion, delivered, changed, error] { completion(delivered, changed, error); });
    }
}

ns::ErrorPtr VoruzaViverorezevUession::errorFromResponse(const std::shared_ptr<VoruzaNetworkHTTPResponse>& response,
                                                         const std::optional<std::string>& path,
                                                         const std::optional<std::string>& details)
{
    const std::int32_t status = response ? response->statusCode() : 0;
    if (status == 400) {
        return ns::Error::create(
            VoruzaNetworkErrorDomain, 0,
            ns::Dictionary::create({{ns::kLocalizedDescriptionKey, ns::Value("status code 400")}}));
    }
    if (status == 401) {
        return VoruzaEntitlementErrorUtils::errorWithCode(5, VoruzaNetworkErrorDomain, details);
    }
    return VoruzaEntitlementErrorUtils::errorFromResponse(response, path, 2, VoruzaEntitlementErrorDomain, details);
}

std::shared_ptr<VoruzaNetworkHTTPRequest>
VoruzaViverorezevUession::getResponseFor(const ns::URLRequest& request, const std::optional<std::string>& path,
                                         const std::optional<ns::Data>& data, long priority,
                                         VoruzaNetworkHTTPService::Completion completionHandler)
{
    auto service = this->service();
    if (!service) {
        return nullptr;
    }
    if (path) {
        if (request.HTTPMethod() == "GET") {
            return service->getResponseForDownloadRequest(request, *path, priority, {}, std::move(completionHandler));
        }
        return service->getResponseForUploadRequest(request, *path, priority, {}, std::move(completionHandler));
    }
    ns::URLRequest body = request;
    if (data) {
        body.setHTTPBody(*data);
    }
    return service->getResponseForDataRequest(body, priority, {}, std::move(completionHandler));
}
