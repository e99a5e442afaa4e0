#include "model/network/VoruzaServiceConnectionWatch.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"

#include <chrono>

namespace {

constexpr double kReauthenticateRetryInterval = 15.0;

void onMain(std::function<void()> block)
{
    if (ns::RunLoop::isMainThread()) {
        block();
    } else {
        ns::dispatch::async(ns::dispatch::mainQueue(), std::move(block));
    }
}

} // namespace

std::shared_ptr<VoruzaServiceConnectionWatch>
VoruzaServiceConnectionWatch::create(Hooks hooks, bool checkIsAuthenticated, StillDown stillDown)
{
    return std::make_shared<VoruzaServiceConnectionWatch>(std::move(hooks), checkIsAuthenticated, stillDown);
}

VoruzaServiceConnectionWatch::VoruzaServiceConnectionWatch(Hooks hooks, bool checkIsAuthenticated, StillDown stillDown)
    : hooks_(std::move(hooks)), checkIsAuthenticated_(checkIsAuthenticated), stillDown_(stillDown),
      checks_(ns::dispatch::Group::create())
{
}

VoruzaServiceConnectionWatch::~VoruzaServiceConnectionWatch()
{
    detach();
}

void VoruzaServiceConnectionWatch::detach()
{
    {
        std::lock_guard lock(hooksMutex_);
        hooks_ = {};
    }
    std::shared_ptr<ns::Timer> connection, ongoing;
    {
        std::lock_guard lock(timersMutex_);
        connection.swap(connectionTimer_);
        ongoing.swap(ongoingConnectionTimer_);
    }
    if (connection) {
        connection->invalidate();
    }
    if (ongoing) {
        ongoing->invalidate();
    }
}

std::pair<VoruzaServiceConnectionWatch::Services, std::optional<std::string>> VoruzaServiceConnectionWatch::snapshot()
{
    // Held while the hooks run, so that detach() waits for them and the owner is still whole.
    std::lock_guard lock(hooksMutex_);
    std::pair<Services, std::optional<std::string>> result;
    if (hooks_.services) {
        result.first = hooks_.services();
    }
    if (hooks_.notifier) {
        result.second = hooks_.notifier();
    }
    return result;
}

std::shared_ptr<ns::Timer> VoruzaServiceConnectionWatch::makeTimer(double interval,
                                                                   void (VoruzaServiceConnectionWatch::*tick)())
{
    std::weak_ptr<VoruzaServiceConnectionWatch> weak = weak_from_this();
    const auto duration = std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(interval));
    return ns::Timer::create(duration, true, [weak, tick](ns::Timer& timer) {
        if (auto self = weak.lock()) {
            ((*self).*tick)();
        } else {
            timer.invalidate();
        }
    });
}

std::shared_ptr<ns::Timer> VoruzaServiceConnectionWatch::connectionTimer() const
{
    std::lock_guard lock(timersMutex_);
    return connectionTimer_;
}

std::shared_ptr<ns::Timer> VoruzaServiceConnectionWatch::ongoingConnectionTimer() const
{
    std::lock_guard lock(timersMutex_);
    return ongoingConnectionTimer_;
}

void VoruzaServiceConnectionWatch::setupConnectionTimer(double interval)
{
    if (useOngoingTimer_) {
        return;
    }
    // The test for a running timer and the timer's creation are one step on the main queue, so two
    // reports close together cannot leave two timers running.
    auto self = shared_from_this();
    onMain([self, interval] {
        std::shared_ptr<ns::Timer> timer;
        {
            std::lock_guard lock(self->timersMutex_);
            if (self->connectionTimer_ || self->useOngoingTimer_) {
                return;
            }
            timer = self->makeTimer(interval, &VoruzaServiceConnectionWatch::checkServiceConnection);
            self->connectionTimer_ = timer;
        }
        ns::RunLoop::main().addTimer(timer, ns::RunLoopMode::Common);
    });
}

void VoruzaServiceConnectionWatch::stopConnectionTimer()
{
    std::shared_ptr<ns::Timer> timer;
    {
        std::lock_guard lock(timersMutex_);
        timer.swap(connectionTimer_);
    }
    if (timer) {
        onMain([timer] { timer->invalidate(); });
    }
    triedReconnecting_ = false;
}

void VoruzaServiceConnectionWatch::dropConnectionTimerOnMain()
{
    std::shared_ptr<ns::Timer> timer;
    {
        std::lock_guard lock(timersMutex_);
        timer.swap(connectionTimer_);
    }
    if (timer) {
        ns::dispatch::async(ns::dispatch::mainQueue(), [timer] { timer->invalidate(); });
    }
}

void VoruzaServiceConnectionWatch::checkServiceConnection()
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
        const auto [services, notifier] = self->snapshot();
        const bool quiet = self->stillDown_ == StillDown::ReconnectQuietly;
        if (!notifier && !quiet) {
            return;
        }
        for (const auto& service : services) {
            if (!service) {
                continue;
            }
            if (service->isConnected()) {
                self->dropConnectionTimerOnMain();
            } else if (!self->triedReconnecting_) {
                service->reconnect();
                self->triedReconnecting_ = true;
            } else {
                if (notifier && !quiet) {
                    const std::string name = *notifier;
                    ns::dispatch::async(ns::dispatch::mainQueue(),
                                        [name] { ns::NotificationCenter::defaultCenter().postNotificationName(name); });
                }
                service->reconnect();
                self->dropConnectionTimerOnMain();
                self->triedReconnecting_ = false;
            }
        }
    });
}

void VoruzaServiceConnectionWatch::setupOngoingConnectionTimer(double interval, bool onlyIfAuthenticated)
{
    useOngoingTimer_ = true;
    checkIsAuthenticated_ = onlyIfAuthenticated;
    auto self = shared_from_this();
    onMain([self, interval] {
        std::shared_ptr<ns::Timer> timer;
        {
            std::lock_guard lock(self->timersMutex_);
            if (self->ongoingConnectionTimer_) {
                return;
            }
            timer = self->makeTimer(interval, &VoruzaServiceConnectionWatch::ongoingCheckServiceConnection);
            self->ongoingConnectionTimer_ = timer;
        }
        ns::RunLoop::main().addTimer(timer, ns::RunLoopMode::Common);
    });
}

void VoruzaServiceConnectionWatch::stopOngoingConnectionTimer()
{
    useOngoingTimer_ = false;
    std::shared_ptr<ns::Timer> timer;
    {
        std::lock_guard lock(timersMutex_);
        timer.swap(ongoingConnectionTimer_);
    }
    if (timer) {
        onMain([timer] { timer->invalidate(); });
    }
}

void VoruzaServiceConnectionWatch::ongoingCheckServiceConnection()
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
        const auto [services, notifier] = self->snapshot();
        if (!notifier) {
            return;
        }
        for (const auto& service : services) {
            if (service && !service->isConnected()) {
                service->reconnect();
            }
        }
    });
}

void VoruzaServiceConnectionWatch::waitForConnectionChecks()
{
    checks_->wait();
}

bool VoruzaServiceConnectionWatch::refreshAccessTokenForService(VoruzaNetworkHTTPService& service)
{
    auto manager = VoruzaUXAuthManager::sharedManager();
    if (manager->reauthenticate()) {
        service.setSuspended(false);
        return true;
    }
    if (manager->isAuthenticated()) {
        manager->setupReauthenticateTimer(kReauthenticateRetryInterval);
    }
    return false;
}
