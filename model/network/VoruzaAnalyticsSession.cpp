#include "model/network/VoruzaAnalyticsSession.h"

#include "platform/foundation/runloop/OperationQueue.h"

#include <algorithm>

std::shared_ptr<VoruzaAnalyticsSession> VoruzaAnalyticsSession::sharedSession()
{
    static auto* session = new std::shared_ptr<VoruzaAnalyticsSession>(std::make_shared<VoruzaAnalyticsSession>());
    return *session;
}

void VoruzaAnalyticsSession::registerDelegate(const std::shared_ptr<VoruzaAnalyticsSessionDelegate>& delegate,
                                              const std::shared_ptr<ns::OperationQueue>& handlerQueue)
{
    if (!delegate) {
        return;
    }
    std::lock_guard lock(mutex_);
    std::erase_if(registeredDelegates_,
                  [&](const Entry& e) { return e.identity == delegate.get() || e.delegate.expired(); });
    registeredDelegates_.push_back({delegate.get(), delegate, handlerQueue});
}

void VoruzaAnalyticsSession::unregisterDelegate(const std::shared_ptr<VoruzaAnalyticsSessionDelegate>& delegate)
{
    std::lock_guard lock(mutex_);
    std::erase_if(registeredDelegates_, [&](const Entry& e) { return e.identity == delegate.get(); });
}

bool VoruzaAnalyticsSession::hasDelegate() const
{
    std::lock_guard lock(mutex_);
    return std::any_of(registeredDelegates_.begin(), registeredDelegates_.end(),
                       [](const Entry& e) { return !e.delegate.expired(); });
}

std::vector<std::shared_ptr<VoruzaAnalyticsSessionDelegate>> VoruzaAnalyticsSession::delegates() const
{
    std::vector<std::shared_ptr<VoruzaAnalyticsSessionDelegate>> live;
    std::lock_guard lock(mutex_);
    for (const auto& e : registeredDelegates_) {
        if (auto d = e.delegate.lock()) {
            live.push_back(std::move(d));
        }
    }
    return live;
}

// The registry is copied under the lock, so registering meanwhile never disturbs a delivery.
void VoruzaAnalyticsSession::deliver(const std::function<void(VoruzaAnalyticsSessionDelegate&)>& call)
{
    std::vector<Entry> snapshot;
    {
        std::lock_guard lock(mutex_);
        snapshot = registeredDelegates_;
    }
    for (const auto& entry : snapshot) {
        if (entry.delegate.expired()) {
            continue;
        }
        auto queue = entry.queue.lock();
        if (!queue) {
            queue = ns::OperationQueue::mainQueue();
        }
        std::weak_ptr<VoruzaAnalyticsSessionDelegate> weak = entry.delegate;
        queue->addOperationWithBlock([weak, call] {
            if (auto delegate = weak.lock()) {
                call(*delegate);
            }
        });
    }
}

void VoruzaAnalyticsSession::trackState(const std::string& state, const ns::DictionaryPtr& data)
{
    deliver([state, data](VoruzaAnalyticsSessionDelegate& d) { d.trackState(state, data); });
}

void VoruzaAnalyticsSession::trackAction(const std::string& action, const ns::DictionaryPtr& data)
{
    deliver([action, data](VoruzaAnalyticsSessionDelegate& d) { d.trackAction(action, data); });
}

void VoruzaAnalyticsSession::trackTimedActionStart(const std::string& action, const ns::DictionaryPtr& data)
{
    deliver([action, data](VoruzaAnalyticsSessionDelegate& d) { d.trackTimedActionStart(action, data); });
}

void VoruzaAnalyticsSession::trackTimedActionUpdate(const std::string& action, const ns::DictionaryPtr& data)
{
    deliver([action, data](VoruzaAnalyticsSessionDelegate& d) { d.trackTimedActionUpdate(action, data); });
}

void VoruzaAnalyticsSession::trackTimedActionEnd(const std::string& action, VoruzaAnalyticsTimedActionEndLogic logic)
{
    deliver([action, logic](VoruzaAnalyticsSessionDelegate& d) { d.trackTimedActionEnd(action, logic); });
}
