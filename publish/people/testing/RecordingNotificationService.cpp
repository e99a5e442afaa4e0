/*
 * Records the notification requests a test causes and completes them on demand, oldest first, with
 * a result or an error.
 */
#include "publish/people/testing/RecordingNotificationService.h"

#include <algorithm>

namespace publish_testing {

std::shared_ptr<RecordingNotificationService> RecordingNotificationService::install()
{
    auto service = std::make_shared<RecordingNotificationService>();
    VoruzaPublishNotificationService::setShared(service);
    return service;
}

void RecordingNotificationService::request(Call call, const ns::Value& contentId,
                                           VoruzaPublishNotification::Completion completion)
{
    pending.push_back({call, contentId, completion});
    // The log's entry has a null completion, so a request can be answered through pending alone.
    all.push_back({call, contentId, nullptr});
}

void RecordingNotificationService::answer(const ns::Value& result)
{
    if (pending.empty())
        return;
    // Taken out of the list before its completion runs, since that may make a new request and so
    // change pending.
    auto request = std::move(pending.front());
    pending.erase(pending.begin());
    request.completion({result, nullptr});
}

void RecordingNotificationService::fail(long code)
{
    if (pending.empty())
        return;
    auto request = std::move(pending.front());
    pending.erase(pending.begin());
    request.completion({ns::Value(), ns::Error::create(kVoruzaPublishErrorDomain, code)});
}

// Counts from the log, so answered requests are included.
std::size_t RecordingNotificationService::count(Call call) const
{
    return std::size_t(std::count_if(all.begin(), all.end(), [call](const Request& r) { return r.call == call; }));
}

} // namespace publish_testing
