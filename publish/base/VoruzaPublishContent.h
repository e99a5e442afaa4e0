#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "model/publish/VoruzaPublishUser.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A project or a work in progress of the portfolio network.
class VoruzaPublishContentObject {
public:
    virtual ~VoruzaPublishContentObject() = default;
    std::optional<std::string> title;
};

class VoruzaPublishRevision {
public:
    std::vector<std::string> tags;
};

class VoruzaPublishWorkInProgress : public VoruzaPublishContentObject {
public:
    // Newest first.
    std::vector<VoruzaPublishRevision> revisions;

    struct Response {
        std::shared_ptr<VoruzaPublishWorkInProgress> result;
        ns::ErrorPtr error;
    };
    // Answers once, on the main thread, through the installed service; without one (until the portfolio
    // client is here) unsuccessfully: no result, no error, on the next turn.
    static void wipWithId(const ns::Value& wipId, std::function<void(const Response&)> completion);
};

class VoruzaPublishProject : public VoruzaPublishContentObject {
public:
    struct Response {
        std::shared_ptr<VoruzaPublishProject> result;
        ns::ErrorPtr error;
    };
    // As wipWithId.
    static void projectWithId(const ns::Value& projectId, std::function<void(const Response&)> completion);
    // A search of the published projects: a GET of "/v2/projects" with the parameters as query parameters (the
    // client adds its key and locale). Answers once, on the main thread; a reply without a valid "projects" list
    // is unsuccessful without an error. Without a service, unsuccessful on the next turn.
    static void projectsSearchWithParams(const ns::DictionaryPtr& params,
                                         std::function<void(const VoruzaPublishNetworkResponse&)> completion);
};

// The lookups behind wipWithId and projectWithId, installed by the portfolio client (or a test).
class VoruzaPublishContentService {
public:
    virtual ~VoruzaPublishContentService() = default;
    virtual void wipWithId(const ns::Value& wipId,
                           std::function<void(const VoruzaPublishWorkInProgress::Response&)> completion) = 0;
    virtual void projectWithId(const ns::Value& projectId,
                               std::function<void(const VoruzaPublishProject::Response&)> completion) = 0;
    virtual void projectsSearch(const ns::DictionaryPtr& params,
                                std::function<void(const VoruzaPublishNetworkResponse&)> completion) = 0;

    static std::shared_ptr<VoruzaPublishContentService> shared();
    static void setShared(std::shared_ptr<VoruzaPublishContentService> service);
};
