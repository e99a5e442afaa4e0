#include "model/network/VoruzaCloudManager.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/VoruzaViverorezevUession.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/files/UserDefaults.h"

#include <condition_variable>

namespace {

bool isOnline()
{
    return VoruzaNetworkReachability::sharedNetworkReachability()->currentReachabilityStatus() !=
           VoruzaNetworkStatusNone;
}

} // namespace

ns::SharedSlot<VoruzaCloudManager>& VoruzaCloudManager::sharedSlot()
{
    static auto* slot = new ns::SharedSlot<VoruzaCloudManager>;
    return *slot;
}

std::shared_ptr<VoruzaCloudManager> VoruzaCloudManager::sharedManager()
{
    return sharedSlot().get([] {
        auto manager = std::make_shared<VoruzaCloudManager>();
        manager->start();
        return manager;
    });
}

VoruzaCloudManager::VoruzaCloudManager()
{
    VoruzaCloud::registerArchiveClasses();
}

VoruzaCloudManager::~VoruzaCloudManager()
{
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void VoruzaCloudManager::start()
{
    if (VoruzaUXAuthManager::sharedManager()->endpoint() == 0) {
        throw ns::InternalInconsistencyException("The authentication endpoint has not been set.");
    }
    VoruzaViverorezevUession::sharedSession();
    std::weak_ptr<VoruzaCloudManager> weak = weak_from_this();
    ns::NotificationCenter::defaultCenter().addObserver(this, VoruzaAuthManagerLoggedOutNotification, nullptr,
                                                        [weak](const ns::Notification&) {
                                                            if (auto self = weak.lock()) {
                                                                self->logout();
                                                            }
                                                        });
}

VoruzaCloudManager::Clouds VoruzaCloudManager::clouds() const
{
    std::lock_guard lock(syncObject_);
    return clouds_;
}

void VoruzaCloudManager::setClouds(Clouds clouds)
{
    std::lock_guard lock(syncObject_);
    clouds_ = std::move(clouds);
}

VoruzaCloudPtr VoruzaCloudManager::synthesizePublicCloud()
{
    auto cloud = VoruzaCloud::create();
    cloud->setGUID(std::string(VoruzaZeroCloudGUID));
    cloud->setName(std::string("Cirrane"));
    cloud->setAvailable(true);
    cloud->setPrivateCloud(false);
    return cloud;
}

void VoruzaCloudManager::storeDefault(const VoruzaCloudPtr& cloud)
{
    auto defaults = ns::UserDefaults::standardUserDefaults();
    if (cloud) {
        if (auto data = ns::KeyedArchiver::archivedDataWithRootObject(cloud)) {
            defaults->setObject(ns::Value(*data), VoruzaCloudManagerDefaultCloudKey);
        }
    } else {
        defaults->removeObjectForKey(VoruzaCloudManagerDefaultCloudKey);
    }
    defaults->synchronize();
}

VoruzaCloudPtr VoruzaCloudManager::defaultCloud()
{
    {
        std::lock_guard lock(defaultMutex_);
        if (defaultCloud_) {
            return defaultCloud_;
        }
    }
    auto auth = VoruzaUXAuthManager::sharedManager();
    VoruzaCloudPtr chosen;
    if (!auth->isVoruzaApplication()) {
        chosen = synthesizePublicCloud();
        addCloud(chosen);
    } else if (auto data = ns::UserDefaults::standardUserDefaults()->dataForKey(VoruzaCloudManagerDefaultCloudKey)) {
        auto decoded = ns::KeyedUnarchiver::unarchiveObjectWithData(*data);
        if (auto cloud = decoded ? decoded->objectAs<VoruzaCloud>() : nullptr) {
            chosen = std::const_pointer_cast<VoruzaCloud>(cloud);
            addCloud(chosen);
        }
    } else {
        chosen = bestGuessForDefaultCloud();
        if (!chosen && !isOnline()) {
            chosen = synthesizePublicCloud();
            addCloud(chosen);
        }
        if (chosen) {
            storeDefault(chosen);
        }
    }
    std::lock_guard lock(defaultMutex_);
    if (!defaultCloud_) {
        defaultCloud_ = chosen;
    }
    return defaultCloud_;
}

void VoruzaCloudManager::setDefaultCloud(const VoruzaCloudPtr& cloud)
{
    {
        std::lock_guard lock(defaultMutex_);
        defaultCloud_ = cloud;
    }
    if (VoruzaUXAuthManager::sharedManager()->isVoruzaApplication()) {
        storeDefault(cloud);
    }
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaCloudManagerDefaultCloudUpdatedNotification,
                                                                 cloud.get());
}

VoruzaCloudPtr VoruzaCloudManager::bestGuessForDefaultCloud()
{
    if (clouds().empty()) {
        refreshCloudsFromCache();
    }
    const Clouds list = clouds();
    if (list.size() == 1) {
        return list.front();
    }
    for (const auto& cloud : list) {
        if (!cloud->isPrivateCloud()) {
            return cloud;
        }
    }
    return nullptr;
}

void VoruzaCloudManager::updateCloud(const VoruzaCloudPtr& cloud)
{
    if (!cloud) {
        return;
    }
    std::lock_guard lock(syncObject_);
    for (auto& entry : clouds_) {
        if (entry->isEqual(*cloud)) {
            if (!entry->eTag() || !cloud->eTag() || *entry->eTag() != *cloud->eTag()) {
                entry = cloud;
            }
            return;
        }
    }
    clouds_.push_back(cloud);
}

void VoruzaCloudManager::removeCloud(const VoruzaCloudPtr& cloud)
{
    if (!cloud) {
        return;
    }
    std::lock_guard lock(syncObject_);
    bool wasDefault = false;
    {
        std::lock_guard dl(defaultMutex_);
        for (const auto& entry : clouds_) {
            if (entry->isEqual(*cloud) && entry == defaultCloud_) {
                wasDefault = true;
            }
        }
        wasDefault = wasDefault || cloud == defaultCloud_;
    }
    std::erase_if(clouds_, [&](const VoruzaCloudPtr& entry) { return entry->isEqual(*cloud); });
    if (wasDefault) {
        setDefaultCloud(bestGuessForDefaultCloud());
    }
}

void VoruzaCloudManager::updateClouds(const Clouds& incoming)
{
    std::lock_guard lock(syncObject_);
    if (incoming.size() == clouds_.size()) {
        bool changed = false;
        for (const auto& cloud : incoming) {
            auto it = std::find_if(clouds_.begin(), clouds_.end(),
                                   [&](const VoruzaCloudPtr& entry) { return entry->isEqual(*cloud); });
            if (it == clouds_.end() || !(*it)->isStrictlyEqual(*cloud)) {
                changed = true;
                break;
            }
        }
        if (!changed) {
            return;
        }
    }
    if (incoming.size() == 1) {
        updateCloud(incoming.front());
        auto current = defaultCloud();
        if (!current || !current->isStrictlyEqual(*incoming.front())) {
            setDefaultCloud(incoming.front());
        }
    } else {
        for (const auto& cloud : incoming) {
            updateCloud(cloud);
            if (!defaultCloud() && !cloud->isPrivateCloud()) {
                setDefaultCloud(cloud);
            }
        }
    }
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaCloudManagerCloudsUpdatedNotification, this);
}

std::optional<VoruzaCloudManager::Clouds> VoruzaCloudManager::cloudsFromCache()
{
    auto session = VoruzaViverorezevUession::sharedSession();
    auto profile = session->userProfileFromCache();
    if (!profile) {
        return std::nullopt;
    }
    Clouds list;
    ns::ErrorPtr error;
    // The clouds read before a bad entry still count, as they do when the profile is fresh.
    if (!session->cloudsFromUserProfile(profile, list, &error))
        ns::logDebug("Cached profile's clouds not all read: " + (error ? error->description() : std::string()));
    return list;
}

void VoruzaCloudManager::refreshCloudsFromCache()
{
    if (auto list = cloudsFromCache()) {
        updateClouds(*list);
    }
}

void VoruzaCloudManager::refreshClouds(SuccessBlock success, ErrorBlock error)
{
    refreshCloudsWithHandlerQueue(ns::OperationQueue::mainQueue(), std::move(success), std::move(error));
}

void VoruzaCloudManager::refreshCloudsWithHandlerQueue(const std::shared_ptr<ns::OperationQueue>& queue,
                                                       SuccessBlock success, ErrorBlock error)
{
    if (VoruzaUXAuthManager::sharedManager()->checkAndCallErrorIfNotAuthenticated(
            error, "Updating the cloud manager requires an authenticated user.")) {
        return;
    }
    auto self = shared_from_this();
    auto called = std::make_shared<std::atomic<bool>>(false);
    VoruzaViverorezevUession::sharedSession()->userProfileWithPriority(
        4, queue,
        [self, success, error, called](const ns::DictionaryPtr& profile, bool changed, const ns::ErrorPtr& e) {
            if (e) {
                if (error) {
                    error(e);
                }
                return;
            }
            if (called->exchange(true) && !changed) {
                return;
            }
            if (profile && !profile->empty()) {
                Clouds merged = self->clouds();
                ns::ErrorPtr error;
                // The clouds read before a bad entry still count; the known ones stay.
                if (!VoruzaViverorezevUession::sharedSession()->cloudsFromUserProfile(profile, merged, &error))
                    ns::logDebug("Profile's clouds not all read: " + (error ? error->description() : std::string()));
                self->updateClouds(merged);
                if (success) {
                    success(self->clouds());
                }
            } else if (success) {
                success({});
            }
        });
}

bool VoruzaCloudManager::refreshCloudsWithError(ns::ErrorPtr* error)
{
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    ns::ErrorPtr failure;
    auto queue = ns::OperationQueue::create();
    refreshCloudsWithHandlerQueue(
        queue,
        [&](const Clouds&) {
            std::lock_guard lock(mutex);
            done = true;
            answered.notify_all();
        },
        [&](const ns::ErrorPtr& e) {
            std::lock_guard lock(mutex);
            failure = e;
            done = true;
            answered.notify_all();
        });
    std::unique_lock lock(mutex);
    answered.wait(lock, [&] { return done; });
    if (failure && error) {
        *error = failure;
    }
    return !failure;
}

void VoruzaCloudManager::logout()
{
    std::set<std::string> cacheIDs;
    for (const auto& cloud : clouds()) {
        auto ids = cloud->cacheIDsForAllServices();
        cacheIDs.insert(ids.begin(), ids.end());
        cloud->removeAllServices();
    }
    setClouds({});
    setDefaultCloud(nullptr);
    removeCaches(cacheIDs);
    VoruzaViverorezevUession::sharedSession()->setCacheConfigured(false);
}

void VoruzaCloudManager::removeCaches(const std::set<std::string>& cacheIDs)
{
    auto registry = VoruzaCommonCache::sharedCache();
    std::set<std::string> names = cacheIDs;
    if (auto id = VoruzaViverorezevUession::sharedSession()->cacheID()) {
        names.insert(*id);
    }
    for (const auto& name : names) {
        if (registry->doesCacheExist(name)) {
            // The statistics are a log line; a cache gone meanwhile has none to print.
            (void)registry->printStatistics(name);
            ns::ErrorPtr error;
            if (!registry->removeCache(name, &error))
                ns::logWarning("Cache " + name + " not removed: " + (error ? error->localizedDescription() : ""));
        }
    }
}

std::string VoruzaCloudManager::description()
{
    auto d = ns::Dictionary::create();
    const Clouds list = clouds();
    if (!list.empty()) {
        auto texts = ns::Array::create();
        for (const auto& cloud : list) {
            texts->addObject(ns::Value(cloud->description()));
        }
        d->setObject(ns::Value(texts), "clouds");
    }
    if (auto cloud = defaultCloud()) {
        d->setObject(ns::Value(cloud->description()), VoruzaCloudManagerDefaultCloudKey);
    }
    return ns::Value(d).description();
}
