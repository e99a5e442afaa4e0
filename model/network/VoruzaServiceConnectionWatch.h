#pragma once

#include "platform/foundation/runloop/Dispatch.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class Timer;
}
class VoruzaNetworkHTTPService;

// The two connection watches of a service owner (a service session over all its services, a data model
// over the one it follows). The disconnect watch asks a disconnected service to reconnect at its first
// tick and, if it is still down at the next, posts the owner's notice once; the ongoing watch reconnects
// quietly at every tick. A quiet disconnect watch reconnects at its second tick too, posting nothing (its
// owner has no notice). Timers live on the main run loop in the common modes; checks run on a global
// queue.
class VoruzaServiceConnectionWatch : public std::enable_shared_from_this<VoruzaServiceConnectionWatch> {
public:
    using Services = std::vector<std::shared_ptr<VoruzaNetworkHTTPService>>;
    struct Hooks {
        // The services a tick visits.
        std::function<Services()> services;
        // The notice posted for a service that stays down; none disables both watches' checks, unless the
        // disconnect watch is quiet.
        std::function<std::optional<std::string>()> notifier;
    };
    enum class StillDown { PostNotice, ReconnectQuietly };

    static std::shared_ptr<VoruzaServiceConnectionWatch> create(Hooks hooks, bool checkIsAuthenticated,
                                                                StillDown stillDown = StillDown::PostNotice);
    ~VoruzaServiceConnectionWatch();

    // The owner's first step when it goes: no hook runs after this returns, and both timers stop.
    void detach();

    // Nothing while the ongoing watch is on or a timer already runs.
    void setupConnectionTimer(double interval);
    void stopConnectionTimer();
    void checkServiceConnection();
    void setupOngoingConnectionTimer(double interval, bool onlyIfAuthenticated);
    void stopOngoingConnectionTimer();
    void ongoingCheckServiceConnection();

    std::shared_ptr<ns::Timer> connectionTimer() const;
    std::shared_ptr<ns::Timer> ongoingConnectionTimer() const;
    bool useOngoingTimer() const { return useOngoingTimer_; }
    void setUseOngoingTimer(bool use) { useOngoingTimer_ = use; }
    bool triedReconnecting() const { return triedReconnecting_; }
    void setTriedReconnecting(bool tried) { triedReconnecting_ = tried; }
    bool checkIsAuthenticated() const { return checkIsAuthenticated_; }
    void setCheckIsAuthenticated(bool check) { checkIsAuthenticated_ = check; }

    // Tests: waits for the checks handed to a worker.
    void waitForConnectionChecks();

    // Silent re-authentication: resumes the service on success; on failure, while someone is signed in,
    // hands the retry to the authentication manager's 15-second timer.
    static bool refreshAccessTokenForService(VoruzaNetworkHTTPService& service);

    VoruzaServiceConnectionWatch(Hooks hooks, bool checkIsAuthenticated, StillDown stillDown = StillDown::PostNotice);

private:
    std::pair<Services, std::optional<std::string>> snapshot();
    std::shared_ptr<ns::Timer> makeTimer(double interval, void (VoruzaServiceConnectionWatch::*tick)());
    void dropConnectionTimerOnMain();

    std::mutex hooksMutex_;
    Hooks hooks_;
    mutable std::mutex timersMutex_;
    std::shared_ptr<ns::Timer> connectionTimer_;
    std::shared_ptr<ns::Timer> ongoingConnectionTimer_;
    std::atomic<bool> useOngoingTimer_{false};
    std::atomic<bool> triedReconnecting_{false};
    std::atomic<bool> checkIsAuthenticated_;
    const StillDown stillDown_;
    std::shared_ptr<ns::dispatch::Group> checks_;
};
