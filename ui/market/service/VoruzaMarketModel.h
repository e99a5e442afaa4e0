#pragma once

#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/datasource/VoruzaCommonDataSourceModel.h"
#include "platform/foundation/objects/SharedSlot.h"

#include <atomic>
#include <memory>
#include <mutex>

class VoruzaMarketSession;

// The market's member of the browsers' service models, one per process: it follows the network and the signed-in
// user, configures the market cache from login until logout, and answers the market service's delegate
// questions. A server certificate must pass the platform's full trust evaluation first; the model can only refuse
// more (a debugging proxy's).
class VoruzaMarketModel : public VoruzaCommonDataSourceModel,
                          public VoruzaNetworkHTTPServiceDelegate,
                          public std::enable_shared_from_this<VoruzaMarketModel> {
public:
    static std::shared_ptr<VoruzaMarketModel> sharedModel();
    // A model observing sign-out and the reachability notices.
    static std::shared_ptr<VoruzaMarketModel> create();
    VoruzaMarketModel();
    ~VoruzaMarketModel() override;

    // The session manager's market session, taken on first read; the model becomes its service's delegate.
    std::shared_ptr<VoruzaMarketSession> session();
    void setSession(std::shared_ptr<VoruzaMarketSession> session);
    bool isOnline() const { return online_; }
    bool isCacheConfigured() const { return cacheConfigured_; }

    // Configures the market cache for a stored, non-empty user id, once until logout, and empties it.
    void login();
    // Removes the market cache and drops the session.
    void logout();
    void userLoggedOut() { logout(); }
    // Reconnects the session's service before the model counts itself online.
    void networkOnline();
    void networkOffline() { online_ = false; }

    // VoruzaNetworkHTTPServiceDelegate
    bool HTTPServiceAuthenticationDidFail(VoruzaNetworkHTTPService& service) override;
    void HTTPServiceDidDisconnect(VoruzaNetworkHTTPService& service) override;
    bool implementsHTTPServiceIsActive() const override { return true; }
    void HTTPServiceIsActive(VoruzaNetworkHTTPService& service) override;
    bool HTTPAllowConnectionToContinueWithCertificate(const std::string& subjectSummary) override;

private:
    template <class> friend struct ns::testing::SharedInstance;
    static ns::SharedSlot<VoruzaMarketModel>& sharedSlot();
    void observe();

    mutable std::mutex sessionMutex_; // guards session_
    std::shared_ptr<VoruzaMarketSession> session_;
    std::atomic<bool> online_{false};
    std::atomic<bool> cacheConfigured_{false};
    bool observing_ = false;
};
