/*
 * Stands in for the network in tests by storing lookups in order of arrival instead of answering
 * them. A test installs it, triggers a lookup, then calls answerUser, or a stored completion
 * directly, to choose when the answer comes.
 */
#include "model/publish/testing/RecordingUserService.h"

namespace publish_testing {

std::shared_ptr<RecordingUserService> RecordingUserService::install()
{
    auto service = std::make_shared<RecordingUserService>();
    VoruzaPublishUserService::setShared(service);
    return service;
}

void RecordingUserService::me(const std::string& voruzaID, VoruzaPublishUser::Completion completion)
{
    pendingMe.push_back({voruzaID, std::move(completion)});
}

void RecordingUserService::user(const std::string& path, VoruzaPublishUser::Completion completion)
{
    pendingUsers.push_back({path, std::move(completion)});
}

void RecordingUserService::answerUser(std::size_t index, const std::string& displayName)
{
    // An index with no lookup behind it does nothing, so no completion runs.
    if (index >= pendingUsers.size())
        return;
    auto user = VoruzaPublishUser::create();
    user->displayName = displayName;
    auto response = std::make_shared<VoruzaPublishNetworkResponse>();
    response->result = VoruzaPublishResult(user);
    // The entry stays in the list, so later indexes do not shift. For lookups made through
    // userWithIdentifier the caller's completion still runs only when the main queue gets to it.
    pendingUsers[index].done(response);
}

} // namespace publish_testing
