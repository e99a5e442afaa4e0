#pragma once

#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/datasource/VoruzaCommonDataSourceModel.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/SharedSlot.h"
#include "platform/foundation/objects/Value.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class VoruzaCloudServiceSession;
class VoruzaPhotoSession;
class VoruzaStorageSession;

// What the storage and photo models share: a service session taken from the session manager, the service's cache
// set up at sign-in for the signed-in account and dropped at sign-out, the network state, and the delegate of the
// session's HTTP client (token refresh, the disconnect watch, the debugging proxy's certificate refused). Notices
// and answers come on the main thread.
class VoruzaServiceDataSourceModel : public VoruzaCommonDataSourceModel,
                                     public VoruzaNetworkHTTPServiceDelegate,
                                     public std::enable_shared_from_this<VoruzaServiceDataSourceModel> {
public:
    static constexpr std::int64_t kMemoryCacheSize = 16777216; // 16 MiB
    static constexpr std::int64_t kDiskCacheSize = 134217728;  // 128 MiB
    static constexpr double kConnectionCheckInterval = 15.0;

    ~VoruzaServiceDataSourceModel() override;

    bool isOnline() const { return online_; }
    void setOnline(bool online) { online_ = online; }
    bool isCacheConfigured() const { return cacheConfigured_; }
    void setIsCacheConfigured(bool configured) { cacheConfigured_ = configured; }
    const std::string& cacheIdentifier() const { return cacheIdentifier_; }

    // With a stored, non-empty account id and no cache yet: the service's cache, least recently used first, for
    // that account. A failure leaves the flag clear, so the next sign-in tries again.
    void login();
    // The cache's statistics logged, then the cache and the session dropped.
    void logout();
    void userLoggedOut() { logout(); }
    // The session's HTTP clients count as connected again before the model counts itself online.
    void networkOnline();
    void networkOffline() { setOnline(false); }

    // The session held now, without taking the manager's.
    std::shared_ptr<VoruzaCloudServiceSession> heldSession() const;

    // VoruzaNetworkHTTPServiceDelegate
    bool HTTPServiceAuthenticationDidFail(VoruzaNetworkHTTPService& service) override;
    void HTTPServiceDidDisconnect(VoruzaNetworkHTTPService& service) override;
    bool implementsHTTPServiceIsActive() const override { return true; }
    void HTTPServiceIsActive(VoruzaNetworkHTTPService& service) override;
    // Only ever refuses: the client asks once the platform has verified the whole chain, which stays the rule.
    bool HTTPAllowConnectionToContinueWithCertificate(const std::string& subjectSummary) override;

protected:
    VoruzaServiceDataSourceModel(std::string className, std::string disconnectNotice, std::string cacheIdentifier);
    // Observes sign-out and the network notices; called once the model is owned.
    void observe();
    // The manager's session of this service; none without one.
    virtual std::shared_ptr<VoruzaCloudServiceSession> managerSession() const = 0;
    // The session's client this model is the delegate of.
    virtual std::shared_ptr<VoruzaNetworkHTTPService>
    delegatedService(const VoruzaCloudServiceSession& session) const = 0;
    // The clients made connected again when the network returns.
    virtual std::vector<std::shared_ptr<VoruzaNetworkHTTPService>>
    reconnectedServices(const VoruzaCloudServiceSession& session) const = 0;
    std::shared_ptr<VoruzaCloudServiceSession> anySession();
    void storeSession(std::shared_ptr<VoruzaCloudServiceSession> session);

private:
    const std::string cacheIdentifier_;
    mutable std::mutex sessionMutex_; // the session
    std::shared_ptr<VoruzaCloudServiceSession> session_;
    std::atomic<bool> online_{false};
    std::atomic<bool> cacheConfigured_{false};
    bool observing_ = false;
};

// The storage service's model: the storage session, its "files" client as the delegate's, every HTTP client of
// the session reconnected when the network returns, and the user's quota.
class VoruzaStorageModel : public VoruzaServiceDataSourceModel {
public:
    // (used, available, quota) as the storage session read them.
    using QuotaBlock = std::function<void(const ns::Value& used, const ns::Value& available, const ns::Value& quota)>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr& error)>;

    static std::shared_ptr<VoruzaStorageModel> sharedModel();
    static std::shared_ptr<VoruzaStorageModel> create();

    // The manager's storage session, taken on the first read; the client's delegate is left as it is.
    std::shared_ptr<VoruzaStorageSession> session();
    // Becomes the delegate of the session's "files" client when that client has none yet.
    void setSession(std::shared_ptr<VoruzaStorageSession> session);
    // One of the blocks, later on the main queue.
    void getQuota(QuotaBlock onSuccess, ErrorBlock onError);

    VoruzaStorageModel();

protected:
    std::shared_ptr<VoruzaCloudServiceSession> managerSession() const override;
    std::shared_ptr<VoruzaNetworkHTTPService> delegatedService(const VoruzaCloudServiceSession& session) const override;
    std::vector<std::shared_ptr<VoruzaNetworkHTTPService>>
    reconnectedServices(const VoruzaCloudServiceSession& session) const override;

private:
    template <class> friend struct ns::testing::SharedInstance;
    static ns::SharedSlot<VoruzaStorageModel>& sharedSlot();
};

// The photo service's model: the photo session and its one client.
class VoruzaPhotoModel : public VoruzaServiceDataSourceModel {
public:
    static std::shared_ptr<VoruzaPhotoModel> sharedModel();
    static std::shared_ptr<VoruzaPhotoModel> create();

    // The manager's photo session, taken on the first read; the client's delegate is left as it is.
    std::shared_ptr<VoruzaPhotoSession> session();
    // Becomes the delegate of the session's client when that client has none yet.
    void setSession(std::shared_ptr<VoruzaPhotoSession> session);

    VoruzaPhotoModel();

protected:
    std::shared_ptr<VoruzaCloudServiceSession> managerSession() const override;
    std::shared_ptr<VoruzaNetworkHTTPService> delegatedService(const VoruzaCloudServiceSession& session) const override;
    std::vector<std::shared_ptr<VoruzaNetworkHTTPService>>
    reconnectedServices(const VoruzaCloudServiceSession& session) const override;

private:
    template <class> friend struct ns::testing::SharedInstance;
    static ns::SharedSlot<VoruzaPhotoModel>& sharedSlot();
};
