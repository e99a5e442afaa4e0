/*
 * Holds the signed-in user's session for a service and reacts to sign-out, network changes and the
 * delegate calls of the session's HTTP client. The base class carries the whole flow, and the
 * storage and photo classes override virtual functions that tell it where a session comes from,
 * which client takes the model as its delegate and which clients to reconnect. A model must be
 * owned by a shared_ptr before it observes or stores a session, as both build on that ownership,
 * so create() constructs first and observes second. The session is shared between threads behind a
 * mutex, and the online and cache flags are atomics.
 */
#include "model/assets/datasource/VoruzaServiceDataSourceModels.h"

#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/auth/base/VoruzaAuthKeychain.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/storage/VoruzaSessionManager.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/OperationQueue.h"

// The shared part.

VoruzaServiceDataSourceModel::VoruzaServiceDataSourceModel(std::string className, std::string disconnectNotice,
                                                           std::string cacheIdentifier)
    : cacheIdentifier_(std::move(cacheIdentifier))
{
    setClassName(std::move(className));
    setDisconnectNotif(std::move(disconnectNotice));
    // Asked here because the notices tell only of changes that come after observe().
    online_ = VoruzaNetworkReachability::sharedNetworkReachability()->isOnline();
}

VoruzaServiceDataSourceModel::~VoruzaServiceDataSourceModel()
{
    // A model built straight from its public constructor, without create(), has nothing registered
    // to remove.
    if (observing_)
        ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void VoruzaServiceDataSourceModel::observe()
{
    observing_ = true;
    auto& center = ns::NotificationCenter::defaultCenter();
    // Weak, so the registration doesn't keep the model alive. In a constructor this pointer would
    // still be empty and the handlers would never run, which is why observing is a separate step.
    std::weak_ptr<VoruzaServiceDataSourceModel> weak = weak_from_this();
    const auto on = [&](const char* name, void (VoruzaServiceDataSourceModel::*handler)()) {
        // The model's address is only the key for removeObserver(); the handler reaches the model
        // through the weak pointer, whose lock keeps it alive until the handler returns.
        center.addObserver(this, name, nullptr, [weak, handler](const ns::Notification&) {
            if (auto self = weak.lock())
                ((*self).*handler)();
        });
    };
    on(VoruzaAuthManagerLoggedOutNotification, &VoruzaServiceDataSourceModel::userLoggedOut);
    on(VoruzaNetworkReachabilityOnlineNotification, &VoruzaServiceDataSourceModel::networkOnline);
    on(VoruzaNetworkReachabilityOfflineNotification, &VoruzaServiceDataSourceModel::networkOffline);
}

void VoruzaServiceDataSourceModel::login()
{
    // A missing account id and an empty one come out the same here, and both end the sign-in
    // without a cache.
    const std::string account = VoruzaAuthKeychain::sharedKeychain()->voruzaID().value_or(std::string());
    if (account.empty() || cacheConfigured_)
        return;
    ns::ErrorPtr error;
    if (VoruzaCommonCache::sharedCache()->configureCache(cacheIdentifier_, kMemoryCacheSize, kDiskCacheSize,
                                                         VoruzaCommonCacheEvictionLRU, &error))
        cacheConfigured_ = true;
    else
        ns::log(ns::LogLevel::Warning, className() + ": no cache " + cacheIdentifier_ + ": " +
                                           (error ? error->description() : std::string("no error")));
}

void VoruzaServiceDataSourceModel::logout()
{
    auto cache = VoruzaCommonCache::sharedCache();
    // Without a cache there is nothing to count or remove, but the flag and the session below are
    // cleared all the same.
    if (cache->doesCacheExist(cacheIdentifier_)) {
        ns::ErrorPtr error;
        // The statistics are only told; their failure changes nothing of the removal.
        if (!cache->printStatistics(cacheIdentifier_, &error))
            ns::log(ns::LogLevel::Debug, className() + ": no cache statistics for " + cacheIdentifier_);
        if (!cache->removeCache(cacheIdentifier_, &error))
            ns::log(ns::LogLevel::Warning, className() + ": cache " + cacheIdentifier_ + " not removed: " +
                                               (error ? error->description() : std::string("no error")));
    }
    // Cleared even when the removal failed, so the next login() configures the cache again instead
    // of returning early.
    cacheConfigured_ = false;
    // A null session skips the delegate step in storeSession(), and the next anySession() asks the
    // manager afresh.
    storeSession(nullptr);
}

std::shared_ptr<VoruzaCloudServiceSession> VoruzaServiceDataSourceModel::heldSession() const
{
    // The pointer is copied under the lock, so the caller's session stays alive even if a sign-out
    // drops the model's own meanwhile.
    std::lock_guard lock(sessionMutex_);
    return session_;
}

std::shared_ptr<VoruzaCloudServiceSession> VoruzaServiceDataSourceModel::anySession()
{
    {
        std::lock_guard lock(sessionMutex_);
        if (session_)
            return session_;
    }
    // Asked outside the lock: the manager may make the session, which reaches back to shared objects.
    auto made = managerSession();
    std::lock_guard lock(sessionMutex_);
    // Looked at again because another thread may have stored a session while the lock was free. If
    // two threads both found none and both asked the manager, the first to store wins and the
    // second returns that one too. When the manager has none, the member stays null and the next
    // call asks again.
    if (!session_)
        session_ = made;
    return session_;
}

void VoruzaServiceDataSourceModel::storeSession(std::shared_ptr<VoruzaCloudServiceSession> session)
{
    {
        std::lock_guard lock(sessionMutex_);
        session_ = session;
    }
    // Works on the parameter after the lock is released, so no client code runs under the mutex. A
    // delegate already set is left in place. shared_from_this() throws for a model that no
    // shared_ptr owns.
    if (auto service = session ? delegatedService(*session) : nullptr; service && !service->delegate())
        service->setDelegate(std::static_pointer_cast<VoruzaNetworkHTTPServiceDelegate>(shared_from_this()));
}

void VoruzaServiceDataSourceModel::networkOnline()
{
    // This may take a session from the manager for the first time. Null clients are skipped, and
    // with no session at all the model still goes online.
    if (auto session = anySession())
        for (const auto& service : reconnectedServices(*session))
            if (service)
                service->reconnect();
    setOnline(true);
}

bool VoruzaServiceDataSourceModel::HTTPServiceAuthenticationDidFail(VoruzaNetworkHTTPService& service)
{
    return refreshAccessTokenForService(service);
}

void VoruzaServiceDataSourceModel::HTTPServiceDidDisconnect(VoruzaNetworkHTTPService& service)
{
    // The reference becomes an owning pointer for the timer, so the client must itself be owned by
    // a shared_ptr.
    setupConnectionTimer(kConnectionCheckInterval, service.shared_from_this());
}

void VoruzaServiceDataSourceModel::HTTPServiceIsActive(VoruzaNetworkHTTPService&)
{
    // The reporting client isn't compared with the watched one: a report from a different client
    // ends the watch too.
    stopConnectionTimer();
}

bool VoruzaServiceDataSourceModel::HTTPAllowConnectionToContinueWithCertificate(const std::string& subjectSummary)
{
    // The check answers true for a certificate to refuse, hence the negation.
    return !VoruzaUXAuthManager::refuseSSLCertificateIfBogusCharlesProxy(subjectSummary);
}

// The storage model.

ns::SharedSlot<VoruzaStorageModel>& VoruzaStorageModel::sharedSlot()
{
    static auto* slot = new ns::SharedSlot<VoruzaStorageModel>; // reached by workers that may outlive main()
    return *slot;
}

std::shared_ptr<VoruzaStorageModel> VoruzaStorageModel::sharedModel()
{
    return sharedSlot().get([] { return create(); });
}

std::shared_ptr<VoruzaStorageModel> VoruzaStorageModel::create()
{
    auto model = std::make_shared<VoruzaStorageModel>();
    // Only after make_shared has returned does the weak pointer taken in observe() refer to the
    // model.
    model->observe();
    return model;
}

VoruzaStorageModel::VoruzaStorageModel()
    : VoruzaServiceDataSourceModel("VoruzaStorageModel", VoruzaStorageServiceDisconnectedNotification,
                                   VoruzaStorageSessionCacheID)
{
}

std::shared_ptr<VoruzaStorageSession> VoruzaStorageModel::session()
{
    // Null both when there is no session and when the held one is of another type.
    return std::dynamic_pointer_cast<VoruzaStorageSession>(anySession());
}

void VoruzaStorageModel::setSession(std::shared_ptr<VoruzaStorageSession> session)
{
    storeSession(std::move(session));
}

std::shared_ptr<VoruzaCloudServiceSession> VoruzaStorageModel::managerSession() const
{
    return VoruzaSessionManager::sharedManager()->storageSession();
}

std::shared_ptr<VoruzaNetworkHTTPService>
VoruzaStorageModel::delegatedService(const VoruzaCloudServiceSession& session) const
{
    return session.serviceForSchemaId(std::string(VoruzaStorageSessionFileServiceTag));
}

std::vector<std::shared_ptr<VoruzaNetworkHTTPService>>
VoruzaStorageModel::reconnectedServices(const VoruzaCloudServiceSession& session) const
{
    std::vector<std::shared_ptr<VoruzaNetworkHTTPService>> services;
    // The reconnect covers the clients of all schemas, although the model offers itself as
    // delegate to the "files" one alone.
    for (const auto& [schema, service] : session.httpServices())
        services.push_back(service);
    return services;
}

void VoruzaStorageModel::getQuota(QuotaBlock onSuccess, ErrorBlock onError)
{
    auto storage = session();
    if (!storage) {
        // Posted rather than called directly, so a caller never hears its error before getQuota()
        // has returned.
        if (onError)
            ns::dispatch::async(ns::dispatch::mainQueue(), [onError] {
                onError(VoruzaUXAuthManager::notAuthenticatedError(std::string("No storage session.")));
            });
        return;
    }
    (void)storage->getQuota(0, ns::OperationQueue::mainQueue(),
                            [onSuccess, onError](const ns::Value& used, const ns::Value& available,
                                                 const ns::Value& quota, const ns::ErrorPtr& error) {
                                // Posted to the main queue from within the handler, so the
                                // caller's block runs after the handler is done. The values are
                                // captured by copy because the handler's references end with it.
                                ns::dispatch::async(ns::dispatch::mainQueue(),
                                                    [onSuccess, onError, used, available, quota, error] {
                                                        // The error decides first, and the values are not
                                                        // passed on beside it. If the matching block is
                                                        // empty, the caller hears nothing.
                                                        if (error) {
                                                            if (onError)
                                                                onError(error);
                                                        } else if (onSuccess) {
                                                            onSuccess(used, available, quota);
                                                        }
                                                    });
                            }); // the request's handle: the answer comes through the handler
}

// The photo model.

ns::SharedSlot<VoruzaPhotoModel>& VoruzaPhotoModel::sharedSlot()
{
    static auto* slot = new ns::SharedSlot<VoruzaPhotoModel>; // reached by workers that may outlive main()
    return *slot;
}

std::shared_ptr<VoruzaPhotoModel> VoruzaPhotoModel::sharedModel()
{
    return sharedSlot().get([] { return create(); });
}

std::shared_ptr<VoruzaPhotoModel> VoruzaPhotoModel::create()
{
    auto model = std::make_shared<VoruzaPhotoModel>();
    // Needs the ownership that make_shared has just set up, as for the storage model.
    model->observe();
    return model;
}

VoruzaPhotoModel::VoruzaPhotoModel()
    : VoruzaServiceDataSourceModel("VoruzaPhotoModel", VoruzaPhotoServiceDisconnectedNotification,
                                   VoruzaPhotoSessionCacheID)
{
}

std::shared_ptr<VoruzaPhotoSession> VoruzaPhotoModel::session()
{
    // A held session that is not a photo session reads as null, just like none.
    return std::dynamic_pointer_cast<VoruzaPhotoSession>(anySession());
}

void VoruzaPhotoModel::setSession(std::shared_ptr<VoruzaPhotoSession> session)
{
    storeSession(std::move(session));
}

std::shared_ptr<VoruzaCloudServiceSession> VoruzaPhotoModel::managerSession() const
{
    return VoruzaSessionManager::sharedManager()->photoSession();
}

std::shared_ptr<VoruzaNetworkHTTPService>
VoruzaPhotoModel::delegatedService(const VoruzaCloudServiceSession& session) const
{
    return session.service();
}

std::vector<std::shared_ptr<VoruzaNetworkHTTPService>>
VoruzaPhotoModel::reconnectedServices(const VoruzaCloudServiceSession& session) const
{
    // The same client that delegatedService() gives; if it is null, the list has one null entry,
    // which networkOnline() passes over.
    return {session.service()};
}
