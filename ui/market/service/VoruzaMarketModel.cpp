#include "ui/market/service/VoruzaMarketModel.h"

#include "model/auth/base/VoruzaAuthKeychain.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/storage/VoruzaSessionManager.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "ui/market/browser/VoruzaMarketSession.h"

namespace {

constexpr double kConnectionCheckInterval = 15.0;

} // namespace

ns::SharedSlot<VoruzaMarketModel>& VoruzaMarketModel::sharedSlot()
{
    static auto* slot = new ns::SharedSlot<VoruzaMarketModel>; // reached by workers that may outlive main()
    return *slot;
}

std::shared_ptr<VoruzaMarketModel> VoruzaMarketModel::sharedModel()
{
    return sharedSlot().get([] { return create(); });
}

std::shared_ptr<VoruzaMarketModel> VoruzaMarketModel::create()
{
    auto model = std::make_shared<VoruzaMarketModel>();
    model->observe();
    return model;
}

VoruzaMarketModel::VoruzaMarketModel()
{
    setClassName("VoruzaMarketModel");
    setDisconnectNotif(std::string(VoruzaMarketServiceDisconnectedNotification));
    online_ = VoruzaNetworkReachability::sharedNetworkReachability()->isOnline();
}

VoruzaMarketModel::~VoruzaMarketModel()
{
    if (observing_)
        ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void VoruzaMarketModel::observe()
{
    observing_ = true;
    auto& center = ns::NotificationCenter::defaultCenter();
    std::weak_ptr<VoruzaMarketModel> weak = weak_from_this();
    const auto on = [&](const char* name, void (VoruzaMarketModel::*handler)()) {
        center.addObserver(this, name, nullptr, [weak, handler](const ns::Notification&) {
            if (auto self = weak.lock())
                ((*self).*handler)();
        });
    };
    on(VoruzaAuthManagerLoggedOutNotification, &VoruzaMarketModel::userLoggedOut);
    on(VoruzaNetworkReachabilityOnlineNotification, &VoruzaMarketModel::networkOnline);
    on(VoruzaNetworkReachabilityOfflineNotification, &VoruzaMarketModel::networkOffline);
}

std::shared_ptr<VoruzaMarketSession> VoruzaMarketModel::session()
{
    std::shared_ptr<VoruzaMarketSession> held;
    {
        std::lock_guard lock(sessionMutex_);
        held = session_;
    }
    if (held)
        return held;
    held = std::dynamic_pointer_cast<VoruzaMarketSession>(VoruzaSessionManager::sharedManager()->marketSession());
    setSession(held);
    return held;
}

void VoruzaMarketModel::setSession(std::shared_ptr<VoruzaMarketSession> session)
{
    {
        std::lock_guard lock(sessionMutex_);
        session_ = session;
    }
    if (auto service = session ? session->service() : nullptr; service && !service->delegate())
        service->setDelegate(weak_from_this());
}

void VoruzaMarketModel::login()
{
    const std::optional<std::string> account = VoruzaAuthKeychain::sharedKeychain()->voruzaID();
    if (!account || account->empty() || cacheConfigured_)
        return;
    auto cache = VoruzaCommonCache::sharedCache();
    ns::ErrorPtr error;
    if (!cache->configureCache(VoruzaMarketSessionCacheID, VoruzaMarketSession::kMemoryCacheSize,
                               VoruzaMarketSession::kDiskCacheSize, VoruzaCommonCacheEvictionLRU, &error)) {
        // The next login tries again.
        ns::log(ns::LogLevel::Debug, "The market cache is not configured: " + (error ? error->description() : ""));
        return;
    }
    cacheConfigured_ = true;
    // A fresh user starts from an empty market cache; a failed clear leaves only older images.
    (void)cache->clearCache(VoruzaMarketSessionCacheID);
}

void VoruzaMarketModel::logout()
{
    auto cache = VoruzaCommonCache::sharedCache();
    if (cache->doesCacheExist(VoruzaMarketSessionCacheID)) {
        // Statistics are for the log alone, and a cache that will not go is gone at the next user's login.
        (void)cache->printStatistics(VoruzaMarketSessionCacheID);
        (void)cache->removeCache(VoruzaMarketSessionCacheID);
    }
    cacheConfigured_ = false;
    setSession(nullptr);
}

void VoruzaMarketModel::networkOnline()
{
    if (auto market = session())
        if (auto service = market->service())
            service->reconnect();
    online_ = true;
}

bool VoruzaMarketModel::HTTPServiceAuthenticationDidFail(VoruzaNetworkHTTPService& service)
{
    return refreshAccessTokenForService(service);
}

void VoruzaMarketModel::HTTPServiceDidDisconnect(VoruzaNetworkHTTPService& service)
{
    setupConnectionTimer(kConnectionCheckInterval, service.shared_from_this());
}

void VoruzaMarketModel::HTTPServiceIsActive(VoruzaNetworkHTTPService&)
{
    stopConnectionTimer();
}

bool VoruzaMarketModel::HTTPAllowConnectionToContinueWithCertificate(const std::string& subjectSummary)
{
    // Asked only after the platform's trust evaluation passed: this can refuse, never admit.
    return !VoruzaUXAuthManager::refuseSSLCertificateIfBogusCharlesProxy(subjectSummary);
}
