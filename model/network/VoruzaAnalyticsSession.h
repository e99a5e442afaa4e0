#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace ns {
namespace dispatch {
class Queue;
}
} // namespace ns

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

// The cloud kit's analytics session: forwards the kit's usage events to the registered delegate.
class VoruzaAnalyticsSession {
public:
    static std::shared_ptr<VoruzaAnalyticsSession> sharedSession();

    // The delegate is held weakly; with no queue it is called on the thread that raised the event.
    void registerDelegate(std::weak_ptr<VoruzaAnalyticsSessionDelegate> delegate,
                          std::shared_ptr<ns::dispatch::Queue> handlerQueue);
    std::shared_ptr<VoruzaAnalyticsSessionDelegate> delegate() const;

private:
    mutable std::mutex mutex_;
    std::weak_ptr<VoruzaAnalyticsSessionDelegate> delegate_;
    std::shared_ptr<ns::dispatch::Queue> queue_;
};
