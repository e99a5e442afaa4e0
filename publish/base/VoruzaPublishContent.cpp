/*
 * Forwards lookups of works in progress and projects to the one service that setShared installs
 * for the process. With a service the completion is handed over to it; without one an empty
 * response is queued on the main run loop, so the caller gets it after its call has returned.
 * Install the service before the first lookup, because one answered empty is not repeated.
 */
#include "publish/base/VoruzaPublishContent.h"

#include "platform/foundation/RunLoop.h"

namespace {
// Set on the main thread at start-up or by a test.
std::shared_ptr<VoruzaPublishContentService>& service()
{
    static std::shared_ptr<VoruzaPublishContentService> s;
    return s;
}
} // namespace

void VoruzaPublishWorkInProgress::wipWithId(const ns::Value& wipId, std::function<void(const Response&)> completion)
{
    // Without a completion nobody could take the answer, so no lookup is made.
    if (!completion)
        return;
    // The local copy keeps the service alive through the call even if setShared replaces it
    // meanwhile.
    if (auto s = service()) {
        s->wipWithId(wipId, std::move(completion));
        return;
    }
    ns::RunLoop::main().performBlock([completion] { completion(Response{}); }, ns::RunLoopMode::Common);
}

void VoruzaPublishProject::projectWithId(const ns::Value& projectId, std::function<void(const Response&)> completion)
{
    if (!completion)
        return;
    if (auto s = service()) {
        s->projectWithId(projectId, std::move(completion));
        return;
    }
    ns::RunLoop::main().performBlock([completion] { completion(Response{}); }, ns::RunLoopMode::Common);
}

void VoruzaPublishProject::projectsSearchWithParams(const ns::DictionaryPtr& params,
                                                    std::function<void(const VoruzaPublishNetworkResponse&)> completion)
{
    if (!completion)
        return;
    if (auto s = service()) {
        s->projectsSearch(params, std::move(completion));
        return;
    }
    ns::RunLoop::main().performBlock([completion] { completion(VoruzaPublishNetworkResponse{}); },
                                     ns::RunLoopMode::Common);
}

std::shared_ptr<VoruzaPublishContentService> VoruzaPublishContentService::shared()
{
    return service();
}

void VoruzaPublishContentService::setShared(std::shared_ptr<VoruzaPublishContentService> s)
{
    service() = std::move(s);
}
