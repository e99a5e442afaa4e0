/*
 * Keeps a class name, a notice name and one service under a mutex, and leaves timers, flags and
 * connection checks to a watch object. The watch reads the service and the notice name back
 * through two callbacks, so a value changed by a setter is seen at its next read. The setup calls
 * therefore store the service first and start the watch second.
 */
#include "model/network/datasource/VoruzaCommonDataSourceModel.h"

#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/VoruzaServiceConnectionWatch.h"

// Both callbacks hold a bare pointer to this model, which is why the destructor has to detach the
// watch. watch_ is the last member declared, so the mutex and the values that the callbacks read
// already exist when it is created.
VoruzaCommonDataSourceModel::VoruzaCommonDataSourceModel()
    : className_("VoruzaCommonDataSourceModel"),
      watch_(VoruzaServiceConnectionWatch::create({[this] {
                                                       // The service is copied once and then tested, so a
                                                       // setService call in between cannot put a null into
                                                       // the list; no service gives an empty list.
                                                       auto followed = service();
                                                       return followed
                                                                  ? VoruzaServiceConnectionWatch::Services{followed}
                                                                  : VoruzaServiceConnectionWatch::Services{};
                                                   },
                                                   [this] { return disconnectNotif(); }},
                                                  true))
{
}

VoruzaCommonDataSourceModel::~VoruzaCommonDataSourceModel()
{
    // The watch is shared and may outlive the model, so it is detached while the members its
    // callbacks read still exist.
    watch_->detach();
}

std::string VoruzaCommonDataSourceModel::className() const
{
    std::lock_guard lock(mutex_);
    return className_;
}

void VoruzaCommonDataSourceModel::setClassName(std::string name)
{
    std::lock_guard lock(mutex_);
    className_ = std::move(name);
}

std::optional<std::string> VoruzaCommonDataSourceModel::disconnectNotif() const
{
    std::lock_guard lock(mutex_);
    return disconnectNotif_;
}

void VoruzaCommonDataSourceModel::setDisconnectNotif(std::optional<std::string> name)
{
    std::lock_guard lock(mutex_);
    disconnectNotif_ = std::move(name);
}

std::shared_ptr<VoruzaNetworkHTTPService> VoruzaCommonDataSourceModel::service() const
{
    // The caller gets its own shared pointer, which keeps the service alive even if another one is
    // set meanwhile.
    std::lock_guard lock(mutex_);
    return service_;
}

void VoruzaCommonDataSourceModel::setService(std::shared_ptr<VoruzaNetworkHTTPService> service)
{
    std::lock_guard lock(mutex_);
    service_ = std::move(service);
}

std::shared_ptr<ns::Timer> VoruzaCommonDataSourceModel::connectionTimer() const
{
    // mutex_ is not held here or in the other calls into the watch. The watch's callbacks lock it,
    // and a std::mutex cannot be locked twice by one thread, so holding it here could deadlock.
    return watch_->connectionTimer();
}

std::shared_ptr<ns::Timer> VoruzaCommonDataSourceModel::ongoingConnectionTimer() const
{
    return watch_->ongoingConnectionTimer();
}

bool VoruzaCommonDataSourceModel::useOngoingTimer() const
{
    return watch_->useOngoingTimer();
}

void VoruzaCommonDataSourceModel::setUseOngoingTimer(bool use)
{
    watch_->setUseOngoingTimer(use);
}

bool VoruzaCommonDataSourceModel::checkIsAuthenticated() const
{
    return watch_->checkIsAuthenticated();
}

void VoruzaCommonDataSourceModel::setCheckIsAuthenticated(bool check)
{
    watch_->setCheckIsAuthenticated(check);
}

bool VoruzaCommonDataSourceModel::triedReconnecting() const
{
    return watch_->triedReconnecting();
}

void VoruzaCommonDataSourceModel::setTriedReconnecting(bool tried)
{
    watch_->setTriedReconnecting(tried);
}

void VoruzaCommonDataSourceModel::setupConnectionTimer(double interval,
                                                       const std::shared_ptr<VoruzaNetworkHTTPService>& forService)
{
    // This test has to come before setService: an ignored call must not replace the service that
    // the ongoing watch is following.
    if (watch_->useOngoingTimer()) {
        return;
    }
    setService(forService);
    watch_->setupConnectionTimer(interval);
}

void VoruzaCommonDataSourceModel::checkServiceConnection()
{
    watch_->checkServiceConnection();
}

void VoruzaCommonDataSourceModel::stopConnectionTimer()
{
    watch_->stopConnectionTimer();
}

void VoruzaCommonDataSourceModel::setupOngoingConnectionTimer(
    double interval, const std::shared_ptr<VoruzaNetworkHTTPService>& forService, bool onlyIfAuthenticated)
{
    // There is no such test here, so the ongoing watch takes over whatever service was followed
    // before.
    setService(forService);
    watch_->setupOngoingConnectionTimer(interval, onlyIfAuthenticated);
}

void VoruzaCommonDataSourceModel::ongoingCheckServiceConnection()
{
    watch_->ongoingCheckServiceConnection();
}

void VoruzaCommonDataSourceModel::stopOngoingConnectionTimer()
{
    watch_->stopOngoingConnectionTimer();
}

bool VoruzaCommonDataSourceModel::refreshAccessTokenForService(VoruzaNetworkHTTPService& service)
{
    // Works on the service passed in, which need not be the stored one.
    return VoruzaServiceConnectionWatch::refreshAccessTokenForService(service);
}

void VoruzaCommonDataSourceModel::waitForConnectionChecks()
{
    watch_->waitForConnectionChecks();
}
