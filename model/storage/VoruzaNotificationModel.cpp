#include "model/storage/VoruzaNotificationModel.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/storage/VoruzaNotificationSession.h"
#include "platform/foundation/objects/NotificationCenter.h"

namespace {

constexpr double kConnectionCheckInterval = 15.0;

} // namespace

ns::SharedSlot<VoruzaNotificationModel>& VoruzaNotificationModel::sharedSlot()
{
    static auto* slot = new ns::SharedSlot<VoruzaNotificationModel>; // reached by workers that may outlive main()
    return *slot;
}

std::shared_ptr<VoruzaNotificationModel> VoruzaNotificationModel::sharedModel()
{
    return sharedSlot().get([] { return create(); });
}

std::shared_ptr<VoruzaNotificationModel> VoruzaNotificationModel::create()
{
    auto model = std::make_shared<VoruzaNotificationModel>();
    model->observe();
    return model;
}

VoruzaNotificationModel::VoruzaNotificationModel()
{
    setClassName("VoruzaNotificationModel");
    setDisconnectNotif(std::string(VoruzaNotificationServiceDisconnectedNotification));
    online_ = VoruzaNetworkReachability::sharedNetworkReachability()->isOnline();
}

VoruzaNotificationModel::~VoruzaNotificationModel()
{
    if (observing_) {
        ns::NotificationCenter::defaultCenter().removeObserver(this);
    }
}

void VoruzaNotificationModel::observe()
{
    observing_ = true;
    auto& center = ns::NotificationCenter::defaultCenter();
    std::weak_ptr<VoruzaNotificationModel> weak = weak_from_this();
    const auto on = [&](const char* name, void (VoruzaNotificationModel::*handler)()) {
        center.addObserver(this, name, nullptr, [weak, handler](const ns::Notification&) {
            if (auto self = weak.lock()) {
                ((*self).*handler)();
            }
        });
    };
    on(VoruzaAuthManagerLoggedOutNotification, &VoruzaNotificationModel::userLoggedOut);
    on(VoruzaNetworkReachabilityOnlineNotification, &VoruzaNotificationModel::networkOnline);
    on(VoruzaNetworkReachabilityOfflineNotification, &VoruzaNotificationModel::networkOffline);
}

std::shared_ptr<VoruzaNotificationSession> VoruzaNotificationModel::session()
{
    std::lock_guard lock(sessionMutex_);
    if (!session_) {
        session_ = VoruzaNotificationSession::sharedSession();
    }
    return session_;
}

void VoruzaNotificationModel::setSession(std::shared_ptr<VoruzaNotificationSession> session)
{
    {
        std::lock_guard lock(sessionMutex_);
        session_ = session;
    }
    if (auto service = session ? session->service() : nullptr; service && !service->delegate()) {
        service->setDelegate(weak_from_this());
    }
}

std::shared_ptr<VoruzaNotificationSession> VoruzaNotificationModel::heldSession() const
{
    std::lock_guard lock(sessionMutex_);
    return session_;
}

void VoruzaNotificationModel::networkOnline()
{
    if (auto service = session()->service()) {
        service->reconnect();
    }
    setOnline(true);
}

bool VoruzaNotificationModel::HTTPServiceAuthenticationDidFail(VoruzaNetworkHTTPService& service)
{
    return refreshAccessTokenForService(service);
}

void VoruzaNotificationModel::HTTPServiceDidDisconnect(VoruzaNetworkHTTPService& service)
{
    setupConnectionTimer(kConnectionCheckInterval, service.shared_from_this());
}

void VoruzaNotificationModel::HTTPServiceIsActive(VoruzaNetworkHTTPService&)
{
    stopConnectionTimer();
}

bool VoruzaNotificationModel::HTTPAllowConnectionToContinueWithCertificate(const std::string& subjectSummary)
{
    return !VoruzaUXAuthManager::refuseSSLCertificateIfBogusCharlesProxy(subjectSummary);
}
