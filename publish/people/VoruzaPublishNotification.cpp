#include "publish/people/VoruzaPublishNotification.h"

#include "platform/foundation/RunLoop.h"

namespace {

// Set on the main thread at start-up or by a test.
std::shared_ptr<VoruzaPublishNotificationService>& service()
{
    static std::shared_ptr<VoruzaPublishNotificationService> s;
    return s;
}

void ask(VoruzaPublishNotificationService::Call call, const ns::Value& id, VoruzaPublishNotification::Completion done)
{
    if (!done)
        done = [](const VoruzaPublishNotificationResponse&) {};
    if (auto s = service()) {
        s->request(call, id, std::move(done));
        return;
    }
    ns::RunLoop::main().performBlock(
        [done] {
            done({ns::Value(), ns::Error::create(kVoruzaPublishErrorDomain, -1009)});
        },
        ns::RunLoopMode::Common);
}

} // namespace

void VoruzaPublishNotification::markCommentNotificationsReadForProjectWithId(const ns::Value& projectId,
                                                                             Completion completion)
{
    ask(VoruzaPublishNotificationService::Call::MarkProjectRead, projectId, std::move(completion));
}

void VoruzaPublishNotification::markCommentNotificationsReadForWorkInProgressWithId(const ns::Value& wipId,
                                                                                    Completion completion)
{
    ask(VoruzaPublishNotificationService::Call::MarkWorkInProgressRead, wipId, std::move(completion));
}

void VoruzaPublishNotification::numUnreadCommentNotificationsForWorkInProgressWithId(const ns::Value& wipId,
                                                                                     Completion completion)
{
    ask(VoruzaPublishNotificationService::Call::UnreadForWorkInProgress, wipId, std::move(completion));
}

std::shared_ptr<VoruzaPublishNotificationService> VoruzaPublishNotificationService::shared()
{
    return service();
}

void VoruzaPublishNotificationService::setShared(std::shared_ptr<VoruzaPublishNotificationService> s)
{
    service() = std::move(s);
}
