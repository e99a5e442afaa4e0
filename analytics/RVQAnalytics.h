#pragma once

#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <mutex>
#include <string>

class RVQMobileCore;

// Whether an action starts the lifecycle first: actions of an application in the foreground do.
enum class RVQLifecycleStartChoice { Start, DoNotStart };

// Turns page views, actions and internal events into hit texts (variables and nested context data behind
// "s<n>?AQB=1&ndh=1" ... "&AQE=1") and hands them with their timestamps to the hit worker.
class RVQAnalytics {
public:
    explicit RVQAnalytics(RVQMobileCore& core) : core_(core) {}

    // Builds the hit on the caller's queue (the processing queue, for every caller in the client) and
    // queues it.
    void buildAndSendRequest(const ns::DictionaryPtr& contextData, const ns::DictionaryPtr& variables,
                             std::int64_t timestamp);
    // The hit text buildAndSendRequest queues.
    std::string buildHit(const ns::DictionaryPtr& contextData, const ns::DictionaryPtr& variables,
                         std::int64_t timestamp);

    // These return at once; the hits are built on the processing queue in call order.
    void trackState(const std::string& state, const ns::DictionaryPtr& contextData);
    void trackAction(const std::string& action, const ns::DictionaryPtr& contextData,
                     RVQLifecycleStartChoice lifecycle);
    void trackInternal(const std::string& action, const ns::DictionaryPtr& contextData, std::int64_t timestamp,
                       RVQLifecycleStartChoice lifecycle);
    // On the caller's queue.
    void trackInternalNoThread(const std::string& action, const ns::DictionaryPtr& contextData, std::int64_t timestamp);
    // Raises the stored lifetime value by `amount` (not negative, not NaN) and sends it.
    void trackLifetimeValueIncrease(double amount, const ns::DictionaryPtr& contextData);

    // "00/00/0000 00:00:00 0 <minutes behind GMT>", taken once.
    const std::string& timestampString();

private:
    RVQMobileCore& core_;
    std::once_flag timestampOnce_;
    std::string timestamp_;
};
