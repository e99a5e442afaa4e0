#include "model/network/VoruzaCloudServiceSession.h"

#include "model/auth/base/VoruzaAuthIdentityManagementService.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaNetworkBackgroundTransferManager.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaCirraneKitVersion.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/objects/NotificationCenter.h"

namespace {

struct Registry {
    std::mutex mutex;
    std::map<VoruzaCloudServiceType, VoruzaCloudServiceSessionRegistry::Factory> factories;
};

Registry& registry()
{
    static auto* r = new Registry;
    return *r;
}

} // namespace

void VoruzaCloudServiceSessionRegistry::registerSessionClass(VoruzaCloudServiceType type, Factory factory)
{
    std::lock_guard lock(registry().mutex);
    registry().factories[type] = std::move(factory);
}

void VoruzaCloudServiceSessionRegistry::unregisterSessionClass(VoruzaCloudServiceType type)
{
    std::lock_guard lock(registry().mutex);
    registry().factories.erase(type);
}

std::shared_ptr<VoruzaCloudServiceSession>
VoruzaCloudServiceSessionRegistry::sessionForCloudEndpoint(VoruzaCloudServiceType type,
                                                           const VoruzaCloudEndpointPtr& endpoint)
{
    Factory factory;
    {
        std::lock_guard lock(registry().mutex);
        auto it = registry().factories.find(type);
        if (it == registry().factories.end()) {
            return nullptr;
        }
        factory = it->second;
    }
    return factory(endpoint);
}

VoruzaCloudServiceSession::VoruzaCloudServiceSession()
    : watch_(VoruzaServiceConnectionWatch::create({[this] {
                                                       VoruzaServiceConnectionWatch::Services services;
                                                       for (const auto& [schemaId, service] : httpServices()) {
                                                           services.push_back(service);
                                                       }
                                                       return services;
                                                   },
                                                   [this] { return disconnectionNotifier(); }},
                                                  false))
{
}

VoruzaCloudServiceSession::~VoruzaCloudServiceSession()
{
    watch_->detach();
    if (observing_) {
        ns::NotificationCenter::defaultCenter().removeObserver(this);
    }
    cacheConfigured_ = false; // tearDownService, without the subclass (already gone)
}

void VoruzaCloudServiceSession::init()
{
    if (observing_) {
        return;
    }
    observing_ = true;
    auto& center = ns::NotificationCenter::defaultCenter();
    std::weak_ptr<VoruzaCloudServiceSession> weak = weak_from_this();
    const auto on = [&](const char* name, void (VoruzaCloudServiceSession::*handler)()) {
        center.addObserver(this, name, nullptr, [weak, handler](const ns::Notification&) {
            if (auto self = weak.lock()) {
                ((*self).*handler)();
            }
        });
    };
    on(VoruzaAuthManagerLoggedInNotification, &VoruzaCloudServiceSession::authManagerLoggedInNotificationHandler);
    on(VoruzaAuthManagerLoggedOutNotification, &VoruzaCloudServiceSession::authManagerLoggedOutNotificationHandler);
    on(VoruzaAuthManagerRefreshedTokenNotification,
       &VoruzaCloudServiceSession::authManagerRefreshedTokenNotificationHandler);
    on(VoruzaNetworkReachabilityOnlineNotification, &VoruzaCloudServiceSession::networkOnlineNotificationHandler);
    on(VoruzaNetworkReachabilityOfflineNotification, &VoruzaCloudServiceSession::networkOfflineNotificationHandler);
}

void VoruzaCloudServiceSession::initWithEndpoint(const VoruzaCloudEndpointPtr& endpoint)
{
    init();
    configureEndpoint(endpoint);
}

void VoruzaCloudServiceSession::initWithHTTPService(const std::shared_ptr<VoruzaNetworkHTTPService>& service,
                                                    const std::optional<std::string>& serviceName)
{
    init();
    if (!service) {
        return;
    }
    // The recorder is told through the service, which keeps it to itself; a service without one ignores it.
    std::lock_guard lock(mutex_);
    httpServices_[serviceName.value_or(VoruzaCloudDefaultSchemaId)] = service;
}

std::string VoruzaCloudServiceSession::kitVersionsHeader()
{
    std::string version;
    if (auto records = VoruzaCirraneKitVersion::frameworkVersions(); records && !records->empty()) {
        if (auto first = records->objectAtIndex(0).dictionary()) {
            version = first->objectForKey("Version").stringOr();
        }
    }
    return "CirraneKit/" + version;
}

void VoruzaCloudServiceSession::configureEndpoint(const VoruzaCloudEndpointPtr& endpoint)
{
    auto identity = VoruzaAuthIdentityManagementService::sharedService();
    const std::optional<std::string> token = identity->accessToken();
    const std::optional<std::string> clientID = identity->clientID();
    if (!clientID) {
        throw ns::InternalInconsistencyException("The client ID has not been set in the authentication module.");
    }
    const VoruzaNetworkHTTPService::Headers headers = {{"x-api-key", *clientID},
                                                       {"x-cirranekit-versions", kitVersionsHeader()}};
    const std::string application = ns::Bundle::mainBundle()->bundleIdentifier();
    std::lock_guard lock(mutex_);
    if (endpoint) {
        for (const auto& [schemaId, url] : endpoint->serviceURLs()) {
            std::shared_ptr<VoruzaNetworkHTTPService> service;
            for (const auto& [name, existing] : httpServices_) {
                auto base = existing ? existing->baseURL() : std::nullopt;
                if (base && base->absoluteString() == url.absoluteString()) {
                    service = existing;
                    break;
                }
            }
            if (!service) {
                std::string backgroundIdentifier;
                if (VoruzaNetworkBackgroundTransferManager::sharedManager()->enableBackgroundTransfers() &&
                    !application.empty())
                    backgroundIdentifier =
                        ns::format("%@-%@%@-%@", {"com.voruza.qj.sdk", url.absoluteString(), schemaId, application});
                service = VoruzaNetworkHTTPService::initWithUrl(url, application, headers, backgroundIdentifier);
                service->setAuthToken(token);
                service->setDelegate(weak_from_this());
            }
            httpServices_[schemaId] = service;
        }
    }
    endpoint_ = endpoint;
}

std::optional<std::string> VoruzaCloudServiceSession::disconnectionNotifier() const
{
    std::lock_guard lock(mutex_);
    return disconnectionNotifier_;
}

void VoruzaCloudServiceSession::setDisconnectionNotifier(std::optional<std::string> name)
{
    std::lock_guard lock(mutex_);
    disconnectionNotifier_ = std::move(name);
}

VoruzaCloudEndpointPtr VoruzaCloudServiceSession::endpoint() const
{
    std::lock_guard lock(mutex_);
    return endpoint_;
}

std::shared_ptr<VoruzaNetworkHTTPService>
VoruzaCloudServiceSession::serviceForSchemaId(const std::optional<std::string>& schemaId) const
{
    std::lock_guard lock(mutex_);
    if (!schemaId) {
        return httpServices_.empty() ? nullptr : httpServices_.begin()->second;
    }
    auto it = httpServices_.find(*schemaId);
    return it == httpServices_.end() ? nullptr : it->second;
}

std::map<std::string, std::shared_ptr<VoruzaNetworkHTTPService>> VoruzaCloudServiceSession::httpServices() const
{
    std::lock_guard lock(mutex_);
    return httpServices_;
}

void VoruzaCloudServiceSession::removeAllHTTPServices()
{
    std::map<std::string, std::shared_ptr<VoruzaNetworkHTTPService>> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(httpServices_);
}

// Connection checks.

bool VoruzaCloudServiceSession::hasConnectionTimer() const
{
    return watch_->connectionTimer() != nullptr;
}

bool VoruzaCloudServiceSession::hasOngoingConnectionTimer() const
{
    return watch_->ongoingConnectionTimer() != nullptr;
}

void VoruzaCloudServiceSession::setupConnectionTimer(double interval, const std::shared_ptr<VoruzaNetworkHTTPService>&)
{
    watch_->setupConnectionTimer(interval);
}

void VoruzaCloudServiceSession::stopConnectionTimer()
{
    watch_->stopConnectionTimer();
}

void VoruzaCloudServiceSession::checkServiceConnection()
{
    watch_->checkServiceConnection();
}

void VoruzaCloudServiceSession::setupOngoingConnectionTimer(double interval, bool onlyIfAuthenticated)
{
    watch_->setupOngoingConnectionTimer(interval, onlyIfAuthenticated);
}

void VoruzaCloudServiceSession::stopOngoingConnectionTimer()
{
    watch_->stopOngoingConnectionTimer();
}

void VoruzaCloudServiceSession::ongoingCheckServiceConnection()
{
    watch_->ongoingCheckServiceConnection();
}

void VoruzaCloudServiceSession::waitForConnectionChecks()
{
    watch_->waitForConnectionChecks();
}

// Tokens.

bool VoruzaCloudServiceSession::refreshAccessTokenForService(VoruzaNetworkHTTPService& service)
{
    return VoruzaServiceConnectionWatch::refreshAccessTokenForService(service);
}

bool VoruzaCloudServiceSession::HTTPServiceAuthenticationDidFail(VoruzaNetworkHTTPService& service)
{
    return refreshAccessTokenForService(service);
}

void VoruzaCloudServiceSession::HTTPServiceDidDisconnect(VoruzaNetworkHTTPService& service)
{
    setupConnectionTimer(kConnectionCheckInterval, service.shared_from_this());
}

void VoruzaCloudServiceSession::HTTPServiceIsActive(VoruzaNetworkHTTPService&)
{
    stopConnectionTimer();
}

bool VoruzaCloudServiceSession::HTTPAllowConnectionToContinueWithCertificate(const std::string& subjectSummary)
{
    return !VoruzaUXAuthManager::refuseSSLCertificateIfBogusCharlesProxy(subjectSummary);
}

void VoruzaCloudServiceSession::authManagerLoggedInNotificationHandler()
{
    const auto token = VoruzaAuthIdentityManagementService::sharedService()->accessToken();
    const auto endpoint = this->endpoint();
    for (const auto& [schemaId, service] : httpServices()) {
        if (!service) {
            continue;
        }
        service->setAuthToken(token);
        service->setSuspended(false);
        if (endpoint) {
            const auto& urls = endpoint->serviceURLs();
            if (auto it = urls.find(schemaId); it != urls.end()) {
                service->setBaseURL(it->second);
            } else if (!urls.empty()) {
                service->setBaseURL(urls.begin()->second);
            }
        }
    }
    setUpService();
}

void VoruzaCloudServiceSession::authManagerLoggedOutNotificationHandler()
{
    stopConnectionTimer();
    stopOngoingConnectionTimer();
    for (const auto& [schemaId, service] : httpServices()) {
        if (service) {
            service->clearQueuedRequests();
        }
    }
    removeAllHTTPServices();
}

void VoruzaCloudServiceSession::authManagerRefreshedTokenNotificationHandler()
{
    const auto token = VoruzaAuthIdentityManagementService::sharedService()->accessToken();
    for (const auto& [schemaId, service] : httpServices()) {
        if (service) {
            service->setAuthToken(token);
            service->setSuspended(false);
        }
    }
}
