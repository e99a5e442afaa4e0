#pragma once

#include "analytics/RVQMobile.h"
#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class RVQMobileCore;
struct RVQTimedActionDatabase;

// One running timed action as read from the store.
class RVQAnalyticsTimedAction {
public:
    // Nothing for a nil or empty name.
    static std::optional<RVQAnalyticsTimedAction> timedAction(const std::string& name, ns::DictionaryPtr data,
                                                              double startTime, double adjustedStartTime,
                                                              std::int32_t databaseID);
    std::string name;
    ns::DictionaryPtr contextData;
    std::int32_t databaseID = -1;
    double startTime = 0;
    // The start the in-application time counts from; 0 when there is none (a crash cleared it).
    double adjustedStartTime = 0;
};

// Named timed actions kept in "RVQMobileTimedEventsCache.sqlite", so that they survive a relaunch. The
// connection and its statements belong to the timed-action queue; writes are queued, lookups wait behind them.
class RVQTimedActions {
public:
    explicit RVQTimedActions(RVQMobileCore& core);
    ~RVQTimedActions();
    RVQTimedActions(const RVQTimedActions&) = delete;
    RVQTimedActions& operator=(const RVQTimedActions&) = delete;

    void start(const std::string& name, const ns::DictionaryPtr& data);
    void update(const std::string& name, const ns::DictionaryPtr& data);
    // The logic (when given) sees the durations and the context data and decides whether the hit goes out.
    void end(const std::string& name, const RVQTimedActionEndLogic& logic);
    bool exists(const std::string& name);
    // Moves every known in-application start later by `delta` seconds (the time spent in the background).
    void updateAdjustedStartTime(std::int64_t delta);
    // Forgets every in-application start (the previous run crashed).
    void clearAdjustedStartTime();

    const std::string& databasePath() const { return path_; }

private:
    // Queues the store's opening, once; every later step runs behind it.
    void opened();
    void queued(std::function<void()> step);
    std::optional<RVQAnalyticsTimedAction> getAction(const std::string& name);
    void deleteAction(std::int32_t identifier);
    // Timed-action queue only.
    void createOrOpenTimedEventsDB();
    void saveContextDataForAction(const std::string& name, const ns::Dictionary& data);
    void resetActionsDatabase();

    RVQMobileCore& core_;
    const std::string path_;
    std::once_flag openOnce_;
    std::unique_ptr<RVQTimedActionDatabase> database_; // timed-action queue only
};
