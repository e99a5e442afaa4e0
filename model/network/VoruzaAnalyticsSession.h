#pragma once

#include "platform/foundation/objects/Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ns {
class OperationQueue;
}

// Stands for a user whose profile id the cloud kit does not know.
inline constexpr const char VoruzaAnalyticsProfileIdUnknown[] = "Unknown";

using VoruzaAnalyticsTimedActionEndLogic =
    std::function<bool(double inAppDuration, double totalDuration, const ns::DictionaryPtr&)>;

// Receives the cloud kit's usage events.
class VoruzaAnalyticsSessionDelegate {
public:
    virtual ~VoruzaAnalyticsSessionDelegate() = default;
    virtual void trackState(const std::string& state, const ns::DictionaryPtr& data) = 0;
    virtual void trackAction(const std::string& action, const ns::DictionaryPtr& data) = 0;
    virtual void trackTimedActionStart(const std::string& action, const ns::DictionaryPtr& data) = 0;
    virtual void trackTimedActionUpdate(const std::string& action, const ns::DictionaryPtr& data) = 0;
    virtual void trackTimedActionEnd(const std::string& action, VoruzaAnalyticsTimedActionEndLogic logic) = 0;
};

// The registry of analytics delegates: every event goes to each live delegate, on the operation queue it
// named (the main queue without one). Delegates and queues are held weakly.
class VoruzaAnalyticsSession {
public:
    static std::shared_ptr<VoruzaAnalyticsSession> sharedSession();

    void registerDelegate(const std::shared_ptr<VoruzaAnalyticsSessionDelegate>& delegate,
                          const std::shared_ptr<ns::OperationQueue>& handlerQueue);
    void unregisterDelegate(const std::shared_ptr<VoruzaAnalyticsSessionDelegate>& delegate);
    bool hasDelegate() const;
    // The live delegates, in order of registration.
    std::vector<std::shared_ptr<VoruzaAnalyticsSessionDelegate>> delegates() const;

    void trackState(const std::string& state, const ns::DictionaryPtr& data);
    void trackAction(const std::string& action, const ns::DictionaryPtr& data);
    void trackTimedActionStart(const std::string& action, const ns::DictionaryPtr& data);
    void trackTimedActionUpdate(const std::string& action, const ns::DictionaryPtr& data);
    void trackTimedActionEnd(const std::string& action, VoruzaAnalyticsTimedActionEndLogic logic);

private:
    struct Entry {
        const void* identity;
        std::weak_ptr<VoruzaAnalyticsSessionDelegate> delegate;
        std::weak_ptr<ns::OperationQueue> queue;
    };
    void deliver(const std::function<void(VoruzaAnalyticsSessionDelegate&)>& call);

    mutable std::mutex mutex_;
    std::vector<Entry> registeredDelegates_;
};
