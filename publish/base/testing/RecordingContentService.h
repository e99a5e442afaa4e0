#pragma once

#include "publish/base/VoruzaPublishContent.h"

#include <vector>

namespace publish_testing {

// Keeps each work-in-progress and project lookup and answers it when the test says. Searches are the loopback
// portfolio server's (PortfolioServer): here they answer unsuccessfully.
class RecordingContentService : public VoruzaPublishContentService {
public:
    // Installed as the shared service; the test puts back none when done.
    static std::shared_ptr<RecordingContentService> install();

    void wipWithId(const ns::Value& wipId,
                   std::function<void(const VoruzaPublishWorkInProgress::Response&)> done) override;
    void projectWithId(const ns::Value& projectId,
                       std::function<void(const VoruzaPublishProject::Response&)> done) override;
    void projectsSearch(const ns::DictionaryPtr& params,
                        std::function<void(const VoruzaPublishNetworkResponse&)> done) override;

    // Answers the oldest pending work-in-progress lookup with revisions of those tags, or with an error.
    void answerWip(const std::string& title, const std::vector<std::vector<std::string>>& revisionTags);
    void failWip(long code);

    struct WipLookup {
        ns::Value id;
        std::function<void(const VoruzaPublishWorkInProgress::Response&)> done;
    };
    std::vector<WipLookup> pendingWips;
    std::vector<ns::Value> askedWips, askedProjects;
};

} // namespace publish_testing
