/*
 * Queues work-in-progress lookups first in, first out: wipWithId parks the completion, and
 * answerWip or failWip later calls the front one on its own caller's stack. Searches bypass the
 * queue and complete from the main run loop.
 */
#include "publish/base/testing/RecordingContentService.h"

#include "platform/foundation/RunLoop.h"

namespace publish_testing {

std::shared_ptr<RecordingContentService> RecordingContentService::install()
{
    auto service = std::make_shared<RecordingContentService>();
    VoruzaPublishContentService::setShared(service);
    return service;
}

void RecordingContentService::wipWithId(const ns::Value& wipId,
                                        std::function<void(const VoruzaPublishWorkInProgress::Response&)> done)
{
    // Answering doesn't trim askedWips: after two lookups and one answer it holds 2 ids,
    // pendingWips 1.
    askedWips.push_back(wipId);
    pendingWips.push_back({wipId, std::move(done)});
}

void RecordingContentService::projectWithId(const ns::Value& projectId,
                                            std::function<void(const VoruzaPublishProject::Response&)>)
{
    askedProjects.push_back(projectId);
}

void RecordingContentService::answerWip(const std::string& title,
                                        const std::vector<std::vector<std::string>>& revisionTags)
{
    // An answer given before its lookup is dropped, not kept for later.
    if (pendingWips.empty())
        return;
    auto lookup = std::move(pendingWips.front());
    // Dequeued before done runs, since the completion may start another lookup and append to
    // pendingWips.
    pendingWips.erase(pendingWips.begin());
    auto wip = std::make_shared<VoruzaPublishWorkInProgress>();
    wip->title = title;
    for (const auto& tags : revisionTags)
        wip->revisions.push_back(VoruzaPublishRevision{tags});
    lookup.done({wip, nullptr});
}

void RecordingContentService::failWip(long code)
{
    if (pendingWips.empty())
        return;
    auto lookup = std::move(pendingWips.front());
    pendingWips.erase(pendingWips.begin());
    lookup.done({nullptr, ns::Error::create("VoruzaPublishErrorDomain", code)});
}

void RecordingContentService::projectsSearch(const ns::DictionaryPtr&,
                                             std::function<void(const VoruzaPublishNetworkResponse&)> done)
{
    // Deferred, so the caller hears nothing until the main run loop turns.
    ns::RunLoop::main().performBlock([done = std::move(done)] { done(VoruzaPublishNetworkResponse{}); },
                                     ns::RunLoopMode::Common);
}

} // namespace publish_testing
