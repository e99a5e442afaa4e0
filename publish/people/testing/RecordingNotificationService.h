#pragma once

#include "publish/people/VoruzaPublishNotification.h"

#include <string>
#include <vector>

namespace publish_testing {

// Keeps each notification call and answers it when the test says; unanswered calls stay pending.
class RecordingNotificationService : public VoruzaPublishNotificationService {
public:
    struct Request {
        Call call;
        ns::Value contentId;
        VoruzaPublishNotification::Completion completion;
    };
    // Installed as the shared service; the test puts back none when done.
    static std::shared_ptr<RecordingNotificationService> install();

    void request(Call call, const ns::Value& contentId, VoruzaPublishNotification::Completion completion) override;
    // Answers the oldest pending call with a result or an error code.
    void answer(const ns::Value& result);
    void fail(long code);
    std::size_t count(Call call) const;

    std::vector<Request> pending;
    std::vector<Request> all;
};

} // namespace publish_testing
