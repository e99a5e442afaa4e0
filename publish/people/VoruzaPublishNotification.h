#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>

// The answer of a notification call: a count for the unread calls, or an error.
struct VoruzaPublishNotificationResponse {
    ns::Value result;
    ns::ErrorPtr error;
};

// The portfolio network's comment notifications of the signed-in person. Each call answers once, on the main
// thread, through the service the portfolio client installs; until then the answer is an error of the
// portfolio domain with code -1009 (no connection to the network).
class VoruzaPublishNotification {
public:
    using Completion = std::function<void(const VoruzaPublishNotificationResponse&)>;

    static void markCommentNotificationsReadForProjectWithId(const ns::Value& projectId, Completion completion);
    static void markCommentNotificationsReadForWorkInProgressWithId(const ns::Value& wipId, Completion completion);
    static void numUnreadCommentNotificationsForWorkInProgressWithId(const ns::Value& wipId, Completion completion);
};

// The requests behind the calls, installed by the portfolio client (or a test).
class VoruzaPublishNotificationService {
public:
    virtual ~VoruzaPublishNotificationService() = default;
    enum class Call { MarkProjectRead, MarkWorkInProgressRead, UnreadForWorkInProgress };
    virtual void request(Call call, const ns::Value& contentId, VoruzaPublishNotification::Completion completion) = 0;

    static std::shared_ptr<VoruzaPublishNotificationService> shared();
    static void setShared(std::shared_ptr<VoruzaPublishNotificationService> service);
};

inline constexpr const char kVoruzaPublishErrorDomain[] = "VoruzaPublishErrorDomain";
