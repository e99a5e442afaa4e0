#pragma once

#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/datasource/VoruzaCommonDataSourceModel.h"
#include "platform/foundation/objects/SharedSlot.h"

#include <atomic>
#include <memory>
#include <mutex>

class VoruzaImageSession;

// The image service's connection state: holds its session, drops it at sign-out, follows the network and
// reconnects when it returns, and watches the service, posting the disconnect notice when a disconnect outlasts
// 15 seconds without activity.
class VoruzaImageServiceModel : public VoruzaCommonDataSourceModel,
                                public VoruzaNetworkHTTPServiceDelegate,
                                public std::enable_shared_from_this<VoruzaImageServiceModel> {
public:
    static std::shared_ptr<VoruzaImageServiceModel> sharedModel();
    // A model observing sign-out and the reachability notices.
    static std::shared_ptr<VoruzaImageServiceModel> create();
    ~VoruzaImageServiceModel() override;

    // Takes the session manager's image session when none is held.
    std::shared_ptr<VoruzaImageSession> session();
    // Becomes the delegate of the session's service when that service has none yet.
    void setSession(std::shared_ptr<VoruzaImageSession> session);
    std::shared_ptr<VoruzaImageSession> heldSession() const;
    bool isOnline() const { return online_; }
    void setOnline(bool online) { online_ = online; }

    void login() {}
    void logout() { setSession(nullptr); }
    void userLoggedOut() { logout(); }
    void networkOnline();
    void networkOffline() { setOnline(false); }

    // VoruzaNetworkHTTPServiceDelegate
    bool HTTPServiceAuthenticationDidFail(VoruzaNetworkHTTPService& service) override;
    void HTTPServiceDidDisconnect(VoruzaNetworkHTTPService& service) override;
    bool implementsHTTPServiceIsActive() const override { return true; }
    void HTTPServiceIsActive(VoruzaNetworkHTTPService& service) override;
    // Refuses only what the authentication manager refuses; the service's own trust evaluation stays in force.
    bool HTTPAllowConnectionToContinueWithCertificate(const std::string& subjectSummary) override;

    VoruzaImageServiceModel();

private:
    template <class> friend struct ns::testing::SharedInstance;
    static ns::SharedSlot<VoruzaImageServiceModel>& sharedSlot();

    void observe();

    mutable std::mutex sessionMutex_; // guards session_: the service's threads call back
    std::shared_ptr<VoruzaImageSession> session_;
    std::atomic<bool> online_{false};
    bool observing_ = false;
};
