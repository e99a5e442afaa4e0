#pragma once

#include "model/network/VoruzaCloudEndpoint.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/VoruzaServiceConnectionWatch.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The base of every service session: one HTTP service per schema id of its endpoint with the kit's
// headers, the delegate of those services, two connection checks, and the services kept in step with
// sign-in, sign-out and token refresh. Made in two steps (make_shared, then an init…) so that the
// session can hand itself to its services as their delegate.
class VoruzaCloudServiceSession : public VoruzaNetworkHTTPServiceDelegate,
                                  public std::enable_shared_from_this<VoruzaCloudServiceSession> {
public:
    static constexpr const char* kAlgorithmVersion = "parallel/scheduled/1.2";
    static constexpr double kConnectionCheckInterval = 15.0;

    VoruzaCloudServiceSession();
    ~VoruzaCloudServiceSession() override;

    // Registers for the authentication and reachability notices.
    void init();
    void initWithEndpoint(const VoruzaCloudEndpointPtr& endpoint);
    void initWithHTTPService(const std::shared_ptr<VoruzaNetworkHTTPService>& service,
                             const std::optional<std::string>& serviceName = std::nullopt);
    // Raises an internal-inconsistency exception while the identity client has no client id.
    void configureEndpoint(const VoruzaCloudEndpointPtr& endpoint);

    bool isPrivateService() const { return privateService_; }
    void setPrivateService(bool privateService) { privateService_ = privateService; }
    std::optional<std::string> disconnectionNotifier() const;
    void setDisconnectionNotifier(std::optional<std::string> name);
    bool isCacheConfigured() const { return cacheConfigured_; }
    void setCacheConfigured(bool configured) { cacheConfigured_ = configured; }
    VoruzaCloudEndpointPtr endpoint() const;

    std::shared_ptr<VoruzaNetworkHTTPService> serviceForSchemaId(const std::optional<std::string>& schemaId) const;
    std::shared_ptr<VoruzaNetworkHTTPService> service() const { return serviceForSchemaId(std::nullopt); }
    std::map<std::string, std::shared_ptr<VoruzaNetworkHTTPService>> httpServices() const;
    void removeAllHTTPServices();

    // Hooks for the subclasses.
    virtual void setUpService() {}
    virtual void refreshService() {}
    virtual void suspendService() {}
    virtual void tearDownService() { cacheConfigured_ = false; }
    virtual std::optional<std::string> cacheID() const { return std::nullopt; }

    // Connection checks.
    void setupConnectionTimer(double interval, const std::shared_ptr<VoruzaNetworkHTTPService>& service);
    void stopConnectionTimer();
    void checkServiceConnection();
    void setupOngoingConnectionTimer(double interval, bool onlyIfAuthenticated);
    void stopOngoingConnectionTimer();
    void ongoingCheckServiceConnection();
    bool hasConnectionTimer() const;
    bool hasOngoingConnectionTimer() const;
    bool useOngoingTimer() const { return watch_->useOngoingTimer(); }

    bool refreshAccessTokenForService(VoruzaNetworkHTTPService& service);

    // VoruzaNetworkHTTPServiceDelegate
    bool HTTPServiceAuthenticationDidFail(VoruzaNetworkHTTPService& service) override;
    void HTTPServiceDidDisconnect(VoruzaNetworkHTTPService& service) override;
    bool implementsHTTPServiceIsActive() const override { return true; }
    void HTTPServiceIsActive(VoruzaNetworkHTTPService& service) override;
    bool HTTPAllowConnectionToContinueWithCertificate(const std::string& subjectSummary) override;

    void authManagerLoggedInNotificationHandler();
    void authManagerLoggedOutNotificationHandler();
    void authManagerRefreshedTokenNotificationHandler();
    void networkOnlineNotificationHandler() { refreshService(); }
    void networkOfflineNotificationHandler() { suspendService(); }

    // "CirraneKit/<version>" of the kit's first framework record.
    static std::string kitVersionsHeader();
    // Tests: waits for the per-service work the checks handed to a worker.
    void waitForConnectionChecks();

private:
    mutable std::mutex mutex_;
    std::atomic<bool> privateService_{false};
    std::map<std::string, std::shared_ptr<VoruzaNetworkHTTPService>> httpServices_;
    std::optional<std::string> disconnectionNotifier_;
    std::atomic<bool> cacheConfigured_{false};
    VoruzaCloudEndpointPtr endpoint_;
    bool observing_ = false;
    // Both timers and their state; each tick visits every service of the table.
    std::shared_ptr<VoruzaServiceConnectionWatch> watch_;
};

// The session classes by service type. Each library registers its classes with an explicit call at
// start-up (and tests do), never from a static initialiser, which a static library's link may drop.
class VoruzaCloudServiceSessionRegistry {
public:
    using Factory = std::function<std::shared_ptr<VoruzaCloudServiceSession>(const VoruzaCloudEndpointPtr& endpoint)>;
    static void registerSessionClass(VoruzaCloudServiceType type, Factory factory);
    static void unregisterSessionClass(VoruzaCloudServiceType type);
    // nullptr for a type nobody registered.
    static std::shared_ptr<VoruzaCloudServiceSession> sessionForCloudEndpoint(VoruzaCloudServiceType type,
                                                                              const VoruzaCloudEndpointPtr& endpoint);
};
