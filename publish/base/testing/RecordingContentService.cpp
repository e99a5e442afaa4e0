#include "publish/base/testing/RecordingContentService.h"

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
    if (pendingWips.empty())
        return;
    auto lookup = std::move(pendingWips.front());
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

void RecordingContentService::projectsSearch(const ns::DictionaryPtr& params,
                                             std::function<void(const VoruzaPublishNetworkResponse&)> done)
{
    askedSearches.push_back(params);
    pendingSearches.push_back({params, std::move(done)});
}

void RecordingContentService::answerSearch(const ns::DictionaryPtr& reply)
{
    if (pendingSearches.empty())
        return;
    auto search = std::move(pendingSearches.front());
    pendingSearches.erase(pendingSearches.begin());
    VoruzaPublishNetworkResponse response;
    response.responseObject = reply;
    search.done(response);
}

void RecordingContentService::failSearch(long code)
{
    if (pendingSearches.empty())
        return;
    auto search = std::move(pendingSearches.front());
    pendingSearches.erase(pendingSearches.begin());
    VoruzaPublishNetworkResponse response;
    response.error = ns::Error::create("VoruzaPublishErrorDomain", code);
    search.done(response);
}

} // namespace publish_testing
