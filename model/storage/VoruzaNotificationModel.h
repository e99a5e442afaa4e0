#pragma once

#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/datasource/VoruzaCommonDataSourceModel.h"
#include "platform/foundation/objects/SharedSlot.h"

#include <atomic>
#include <memory>
#include <mutex>

class VoruzaNotificationSession;

// The send-to-desktop data model: holds a notification session, drops it at sign-out, follows the network
// state, and watches its service the way the browsers' service models do.
class VoruzaNotificationModel : public VoruzaCommonDataSourceModel,
                                public VoruzaNetworkHTTPServiceDelegate,
                                public std::enable_shared_from_this<VoruzaNotificationModel> {
public:
    static std::shared_ptr<VoruzaNotificationModel> sharedModel();
    // A model observing sign-out and the reachability notices.
    static std::shared_ptr<VoruzaNotificationModel> create();
    ~VoruzaNotificationModel() override;

    // Takes the shared notification session when none is held.
    std::shared_ptr<VoruzaNotificationSession> session();
    // Becomes the delegate of the session's service when that service has none yet.
    void setSession(std::shared_ptr<VoruzaNotificationSession> session);
    // The session held now, without taking the shared one.
    std::shared_ptr<VoruzaNotificationSession> heldSession() const;
    bool isOnline() const { return online_; }
    void setOnline(bool online) { online_ = online; }
    bool isCacheConfigured() const { return cacheConfigured_; }
    void setIsCacheConfigured(bool configured) { cacheConfigured_ = configured; }

    void login() {}
    void logout() { setSession(nullptr); }
    void userLoggedOut() { logout(); }
    // Reconnects the session's service before the model counts itself online.
    void networkOnline();
    void networkOffline() { setOnline(false); }

    // VoruzaNetworkHTTPServiceDelegate
    bool HTTPServiceAuthenticationDidFail(VoruzaNetworkHTTPService& service) override;
    void HTTPServiceDidDisconnect(VoruzaNetworkHTTPService& service) override;
    bool implementsHTTPServiceIsActive() const override { return true; }
    void HTTPServiceIsActive(VoruzaNetworkHTTPService& service) override;
    bool HTTPAllowConnectionToContinueWithCertificate(const std::string& subjectSummary) override;

    VoruzaNotificationModel();

private:
    template <class> friend struct ns::testing::SharedInstance;
    static ns::SharedSlot<VoruzaNotificationModel>& sharedSlot();

    void observe();

    mutable std::mutex sessionMutex_;
    std::shared_ptr<VoruzaNotificationSession> session_;
    std::atomic<bool> online_{false};
    std::atomic<bool> cacheConfigured_{false};
    bool observing_ = false;
};
