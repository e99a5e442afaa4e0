#include "model/network/VoruzaAnalyticsSession.h"

std::shared_ptr<VoruzaAnalyticsSession> VoruzaAnalyticsSession::sharedSession()
{
    static auto session = std::make_shared<VoruzaAnalyticsSession>();
    return session;
}

void VoruzaAnalyticsSession::registerDelegate(std::weak_ptr<VoruzaAnalyticsSessionDelegate> delegate,
                                              std::shared_ptr<ns::dispatch::Queue> handlerQueue)
{
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
    queue_ = std::move(handlerQueue);
}

std::shared_ptr<VoruzaAnalyticsSessionDelegate> VoruzaAnalyticsSession::delegate() const
{
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}
