#include "model/network/VoruzaCloudServiceSession.h"

#include "model/auth/base/VoruzaAuthIdentityManagementService.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaNetworkBackgroundTransferManager.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaCirraneKitVersion.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

#include <chrono>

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

VoruzaCloudServiceSession::VoruzaCloudServiceSession() : checks_(ns::dispatch::Group::create()) {}

VoruzaCloudServiceSession::~VoruzaCloudServiceSession()
{
    if (observing_) {
        ns::NotificationCenter::defaultCenter().removeObserver(this);
    }
    std::shared_ptr<ns::Timer> connection, ongoing;
    {
        std::lock_guard lock(mutex_);
        connection.swap(connectionTimer_);
        ongoing.swap(ongoingConnectionTimer_);
    }
    if (connection) {
        connection->invalidate();
    }
    if (ongoing) {
        ongoing->invalidate();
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
                    backgroundIdentifier = ns::format("%@-%@%@-%@", {"com.voruza.qj.sdk", url.absoluteString(),
                                                                     schemaId, application});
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

// Timers live on the main run loop in the common modes.

void VoruzaCloudServiceSession::onMain(std::function<void()> block)
{
    if (ns::RunLoop::isMainThread()) {
        block();
    } else {
        ns::dispatch::async(ns::dispatch::mainQueue(), std::move(block));
    }
}

std::shared_ptr<ns::Timer> VoruzaCloudServiceSession::makeTimer(double interval,
                                                                void (VoruzaCloudServiceSession::*tick)())
{
    std::weak_ptr<VoruzaCloudServiceSession> weak = weak_from_this();
    const auto duration = std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(interval));
    return ns::Timer::create(duration, true, [weak, tick](ns::Timer& timer) {
        if (auto self = weak.lock()) {
            ((*self).*tick)();
        } else {
            timer.invalidate();
        }
    });
}

bool VoruzaCloudServiceSession::hasConnectionTimer() const
{
    std::lock_guard lock(mutex_);
    return connectionTimer_ != nullptr;
}

bool VoruzaCloudServiceSession::hasOngoingConnectionTimer() const
{
    std::lock_guard lock(mutex_);
    return ongoingConnectionTimer_ != nullptr;
}

void VoruzaCloudServiceSession::setupConnectionTimer(double interval,
                                                     const std::shared_ptr<VoruzaNetworkHTTPService>&)
{
    if (useOngoingTimer_) {
        return;
    }
    auto self = shared_from_this();
    onMain([self, interval] {
        std::shared_ptr<ns::Timer> timer;
        {
            std::lock_guard lock(self->mutex_);
            if (self->connectionTimer_ || self->useOngoingTimer_) {
                return;
            }
            timer = self->makeTimer(interval, &VoruzaCloudServiceSession::checkServiceConnection);
            self->connectionTimer_ = timer;
        }
        ns::RunLoop::main().addTimer(timer, ns::RunLoopMode::Common);
    });
}

void VoruzaCloudServiceSession::stopConnectionTimer()
{
    std::shared_ptr<ns::Timer> timer;
    {
        std::lock_guard lock(mutex_);
        timer.swap(connectionTimer_);
    }
    if (timer) {
        onMain([timer] { timer->invalidate(); });
    }
    triedReconnecting_ = false;
}

void VoruzaCloudServiceSession::checkServiceConnection()
{
    if (!VoruzaUXAuthManager::sharedManager()->isAuthenticated()) {
        stopConnectionTimer();
        return;
    }
    if (useOngoingTimer_) {
        return;
    }
    auto self = shared_from_this();
    ns::dispatch::async(checks_, ns::dispatch::globalQueue(), [self] {
        const auto notifier = self->disconnectionNotifier();
        for (const auto& [schemaId, service] : self->httpServices()) {
            if (!notifier || !service) {
                continue;
            }
            if (service->isConnected()) {
                self->onMainDropConnectionTimer();
            } else if (!self->triedReconnecting_) {
                service->reconnect();
                self->triedReconnecting_ = true;
            } else {
                const std::string name = *notifier;
                ns::dispatch::async(ns::dispatch::mainQueue(),
                                    [name] { ns::NotificationCenter::defaultCenter().postNotificationName(name); });
                service->reconnect();
                self->onMainDropConnectionTimer();
                self->triedReconnecting_ = false;
            }
        }
    });
}

void VoruzaCloudServiceSession::onMainDropConnectionTimer()
{
    std::shared_ptr<ns::Timer> timer;
    {
        std::lock_guard lock(mutex_);
        timer.swap(connectionTimer_);
    }
    if (timer) {
        ns::dispatch::async(ns::dispatch::mainQueue(), [timer] { timer->invalidate(); });
    }
}

void VoruzaCloudServiceSession::setupOngoingConnectionTimer(double interval, bool onlyIfAuthenticated)
{
    useOngoingTimer_ = true;
    checkIsAuthenticated_ = onlyIfAuthenticated;
    auto self = shared_from_this();
    onMain([self, interval] {
        std::shared_ptr<ns::Timer> timer;
        {
            std::lock_guard lock(self->mutex_);
            if (self->ongoingConnectionTimer_) {
                return;
            }
            timer = self->makeTimer(interval, &VoruzaCloudServiceSession::ongoingCheckServiceConnection);
            self->ongoingConnectionTimer_ = timer;
        }
        ns::RunLoop::main().addTimer(timer, ns::RunLoopMode::Common);
    });
}

void VoruzaCloudServiceSession::stopOngoingConnectionTimer()
{
    useOngoingTimer_ = false;
    std::shared_ptr<ns::Timer> timer;
    {
        std::lock_guard lock(mutex_);
        timer.swap(ongoingConnectionTimer_);
    }
    if (timer) {
        onMain([timer] { timer->invalidate(); });
    }
}

void VoruzaCloudServiceSession::ongoingCheckServiceConnection()
{
    if (checkIsAuthenticated_ && !VoruzaUXAuthManager::sharedManager()->isAuthenticated()) {
        stopOngoingConnectionTimer();
        return;
    }
    if (!useOngoingTimer_) {
        return;
    }
    auto self = shared_from_this();
    ns::dispatch::async(checks_, ns::dispatch::globalQueue(), [self] {
        if (!self->disconnectionNotifier()) {
            return;
        }
        for (const auto& [schemaId, service] : self->httpServices()) {
            if (service && !service->isConnected()) {
                service->reconnect();
            }
        }
    });
}

void VoruzaCloudServiceSession::waitForConnectionChecks()
{
    checks_->wait();
}

// Tokens.

bool VoruzaCloudServiceSession::refreshAccessTokenForService(VoruzaNetworkHTTPService& service)
{
    auto manager = VoruzaUXAuthManager::sharedManager();
    if (manager->reauthenticate()) {
        service.setSuspended(false);
        return true;
    }
    if (manager->isAuthenticated()) {
        manager->setupReauthenticateTimer(kConnectionCheckInterval);
    }
    return false;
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
