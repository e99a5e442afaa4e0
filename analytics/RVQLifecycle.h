#pragma once

#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/Value.h"

#include <mutex>
#include <string>

class RVQMobileConfig;
class RVQMobileCore;
namespace ns {
class UserDefaults;
}

// Launches, moves to the background and returns to the foreground, turned into sessions: each new session
// sends one "Lifecycle" hit with its launch metrics, which are stored in the user defaults across runs and
// kept in memory as the lifecycle context data. All of its work runs on the processing queue, in call order.
class RVQLifecycle {
public:
    explicit RVQLifecycle(RVQMobileCore& core) : core_(core) {}

    // RVQLifecycleStart and RVQLifecycleStop: queue the start or the stop task on the processing queue.
    void start();
    void stop();
    // Makes sure the process's notification handler exists (RVQNotificationHandlerBeginLifecycle).
    void ensureNotificationHandler();

    // RVQLifecycleGetContextData: a copy of the latest session's metrics; nullptr before the first session.
    ns::DictionaryPtr contextData() const;
    // RVQLifecycleUpdateContextData: adds the entries to the context data (call on the processing queue).
    void updateContextData(const ns::Dictionary& entries);

    // The tasks themselves (processing queue only).
    void startTask();
    void stopTask();

private:
    // The steps of startTask, in the order it takes them.
    struct NewSession;
    [[nodiscard]] bool resumesPausedSession(ns::UserDefaults& defaults, RVQMobileConfig& config, ns::Date now);
    void addToLifecycleData(NewSession& session, const char* key, const std::string& value);
    void addEngagementMetrics(NewSession& session, ns::Date installed);
    void noteAnUncleanEnd(NewSession& session);
    void addUpgradeMetrics(NewSession& session);
    void addPreviousSessionLength(NewSession& session);
    void addInstallMetrics(NewSession& session);
    void addLaunchMetrics(NewSession& session);
    void sendSession(NewSession& session);

    RVQMobileCore& core_;
    bool started_ = false;     // processing queue only
    mutable std::mutex mutex_; // guards contextData_
    ns::DictionaryPtr contextData_;
};

// The process's observer of the application's launch, background and foreground notices. Made once and
// never released; each notice goes to the lifecycle of the client installed when it is posted.
class RVQNotificationHandler {
public:
    static RVQNotificationHandler& shared();
    RVQNotificationHandler(const RVQNotificationHandler&) = delete;
    RVQNotificationHandler& operator=(const RVQNotificationHandler&) = delete;

private:
    RVQNotificationHandler();
};

// Dates of the lifecycle in the locale "en_US_POSIX" and the device's time zone ("M/d/yyyy", "H", ...).
std::string RVQLifecycleFormatDate(ns::Date date, const std::string& pattern);
