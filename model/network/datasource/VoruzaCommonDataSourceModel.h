#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ns {
class Timer;
}
class VoruzaNetworkHTTPService;
class VoruzaServiceConnectionWatch;

// The base of the kit's per-service data models. A concrete model is the delegate of one HTTP service
// and, once that service reports a disconnect, watches it: a silent reconnect at the first tick, the
// model's disconnect notice if it is still down at the next. The watches are the service sessions' own,
// over the one service the model follows.
class VoruzaCommonDataSourceModel {
public:
    VoruzaCommonDataSourceModel();
    virtual ~VoruzaCommonDataSourceModel();
    VoruzaCommonDataSourceModel(const VoruzaCommonDataSourceModel&) = delete;
    VoruzaCommonDataSourceModel& operator=(const VoruzaCommonDataSourceModel&) = delete;

    // The concrete class's name, for log texts; subclasses set their own.
    std::string className() const;
    void setClassName(std::string name);
    // Posted (no object, no user info) when the service stays down; none disables the watch's checks.
    std::optional<std::string> disconnectNotif() const;
    void setDisconnectNotif(std::optional<std::string> name);
    std::shared_ptr<VoruzaNetworkHTTPService> service() const;
    void setService(std::shared_ptr<VoruzaNetworkHTTPService> service);
    std::shared_ptr<ns::Timer> connectionTimer() const;
    std::shared_ptr<ns::Timer> ongoingConnectionTimer() const;
    bool useOngoingTimer() const;
    void setUseOngoingTimer(bool use);
    bool checkIsAuthenticated() const;
    void setCheckIsAuthenticated(bool check);
    bool triedReconnecting() const;
    void setTriedReconnecting(bool tried);

    // The disconnect watch; nothing while the ongoing watch is on.
    void setupConnectionTimer(double interval, const std::shared_ptr<VoruzaNetworkHTTPService>& forService);
    void checkServiceConnection();
    void stopConnectionTimer();
    // The ongoing watch: a quiet reconnect at every tick, no notice.
    void setupOngoingConnectionTimer(double interval, const std::shared_ptr<VoruzaNetworkHTTPService>& forService,
                                     bool onlyIfAuthenticated);
    void ongoingCheckServiceConnection();
    void stopOngoingConnectionTimer();
    // Silent re-authentication; blocks until the attempt ends.
    bool refreshAccessTokenForService(VoruzaNetworkHTTPService& service);

    // Tests: waits for the checks handed to a worker.
    void waitForConnectionChecks();

private:
    mutable std::mutex mutex_; // the name, notice and service
    std::string className_;
    std::optional<std::string> disconnectNotif_;
    std::shared_ptr<VoruzaNetworkHTTPService> service_;
    std::shared_ptr<VoruzaServiceConnectionWatch> watch_;
};
