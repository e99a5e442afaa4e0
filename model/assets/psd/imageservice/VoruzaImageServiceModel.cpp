#include "model/assets/psd/imageservice/VoruzaImageServiceModel.h"

#include "model/assets/psd/imageservice/VoruzaImageSession.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/storage/VoruzaSessionManager.h"
#include "platform/foundation/objects/NotificationCenter.h"

namespace {

constexpr double kImageServiceConnectionCheckInterval = 15.0;

} // namespace

ns::SharedSlot<VoruzaImageServiceModel>& VoruzaImageServiceModel::sharedSlot()
{
    static auto* slot = new ns::SharedSlot<VoruzaImageServiceModel>; // reached by workers that may outlive main()
    return *slot;
}

std::shared_ptr<VoruzaImageServiceModel> VoruzaImageServiceModel::sharedModel()
{
    return sharedSlot().get([] { return create(); });
}

std::shared_ptr<VoruzaImageServiceModel> VoruzaImageServiceModel::create()
{
    auto model = std::make_shared<VoruzaImageServiceModel>();
    model->observe();
    return model;
}

VoruzaImageServiceModel::VoruzaImageServiceModel()
{
    setClassName("VoruzaImageServiceModel");
    setDisconnectNotif(std::string(VoruzaImageServiceDisconnectedNotification));
    online_ = VoruzaNetworkReachability::sharedNetworkReachability()->isOnline();
}

VoruzaImageServiceModel::~VoruzaImageServiceModel()
{
    if (observing_)
        ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void VoruzaImageServiceModel::observe()
{
    observing_ = true;
    auto& center = ns::NotificationCenter::defaultCenter();
    std::weak_ptr<VoruzaImageServiceModel> weak = weak_from_this();
    const auto on = [&](const char* name, void (VoruzaImageServiceModel::*handler)()) {
        center.addObserver(this, name, nullptr, [weak, handler](const ns::Notification&) {
            if (auto self = weak.lock())
                ((*self).*handler)();
        });
    };
    on(VoruzaAuthManagerLoggedOutNotification, &VoruzaImageServiceModel::userLoggedOut);
    on(VoruzaNetworkReachabilityOnlineNotification, &VoruzaImageServiceModel::networkOnline);
    on(VoruzaNetworkReachabilityOfflineNotification, &VoruzaImageServiceModel::networkOffline);
}

std::shared_ptr<VoruzaImageSession> VoruzaImageServiceModel::session()
{
    std::shared_ptr<VoruzaImageSession> taken;
    {
        std::lock_guard lock(sessionMutex_);
        if (session_)
            return session_;
    }
    taken = std::dynamic_pointer_cast<VoruzaImageSession>(VoruzaSessionManager::sharedManager()->imageSession());
    if (taken)
        setSession(taken);
    return taken;
}

void VoruzaImageServiceModel::setSession(std::shared_ptr<VoruzaImageSession> session)
{
    {
        std::lock_guard lock(sessionMutex_);
        session_ = session;
    }
    if (auto service = session ? session->service() : nullptr; service && !service->delegate())
        service->setDelegate(weak_from_this());
}

std::shared_ptr<VoruzaImageSession> VoruzaImageServiceModel::heldSession() const
{
    std::lock_guard lock(sessionMutex_);
    return session_;
}

void VoruzaImageServiceModel::networkOnline()
{
    if (auto held = session())
        if (auto service = held->service())
            service->reconnect();
    setOnline(true);
}

bool VoruzaImageServiceModel::HTTPServiceAuthenticationDidFail(VoruzaNetworkHTTPService& service)
{
    return refreshAccessTokenForService(service);
}

void VoruzaImageServiceModel::HTTPServiceDidDisconnect(VoruzaNetworkHTTPService& service)
{
    setupConnectionTimer(kImageServiceConnectionCheckInterval, service.shared_from_this());
}

void VoruzaImageServiceModel::HTTPServiceIsActive(VoruzaNetworkHTTPService&)
{
    stopConnectionTimer();
}

bool VoruzaImageServiceModel::HTTPAllowConnectionToContinueWithCertificate(const std::string& subjectSummary)
{
    return !VoruzaUXAuthManager::refuseSSLCertificateIfBogusCharlesProxy(subjectSummary);
}
