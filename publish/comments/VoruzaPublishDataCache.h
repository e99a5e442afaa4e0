#pragma once

#include "publish/comments/VoruzaPublishOrderedCache.h"

#include "platform/foundation/objects/Value.h"

#include <memory>
#include <vector>

class VoruzaPublishComment;
class VoruzaPublishProject;
class VoruzaPublishWIPRevision;
class VoruzaPublishWorkInProgress;

// The last known works in progress, projects and their comment lists, 100 of each, keyed by the id's decimal
// text, so a reopened comment panel shows them at once. Main thread.
class VoruzaPublishDataCache {
public:
    using Comments = std::vector<std::shared_ptr<VoruzaPublishComment>>;

    static VoruzaPublishDataCache& instance();

    [[nodiscard]] std::shared_ptr<VoruzaPublishWorkInProgress> getWip(const ns::Value& wipId) const;
    // Under its own id.
    void cacheWip(const std::shared_ptr<VoruzaPublishWorkInProgress>& wip);
    [[nodiscard]] std::shared_ptr<Comments> getWipRevisionComments(const ns::Value& wipRevisionId) const;
    void cacheWipRevisionComments(std::shared_ptr<Comments> comments, const ns::Value& wipRevisionId);
    // The work and the comment list of each of those revisions.
    void removeWipAndRevisionComments(const ns::Value& wipId,
                                      const std::vector<std::shared_ptr<VoruzaPublishWIPRevision>>& wipRevisions);
    [[nodiscard]] std::shared_ptr<VoruzaPublishProject> getProject(const ns::Value& projectId) const;
    void cacheProject(const std::shared_ptr<VoruzaPublishProject>& project);
    [[nodiscard]] std::shared_ptr<Comments> getProjectComments(const ns::Value& projectId) const;
    void cacheProjectComments(std::shared_ptr<Comments> comments, const ns::Value& projectId);
    void removeProjectAndComments(const ns::Value& projectId);

    VoruzaPublishOrderedCache& wipCache() { return wipCache_; }
    VoruzaPublishOrderedCache& wipCommentsCache() { return wipCommentsCache_; }
    VoruzaPublishOrderedCache& projectCache() { return projectCache_; }
    VoruzaPublishOrderedCache& projectCommentsCache() { return projectCommentsCache_; }

private:
    VoruzaPublishDataCache() = default;

    VoruzaPublishOrderedCache wipCache_;
    VoruzaPublishOrderedCache wipCommentsCache_;
    VoruzaPublishOrderedCache projectCache_;
    VoruzaPublishOrderedCache projectCommentsCache_;
};

// Whether the comment sources may call the network.
class VoruzaPublishAuthenticationUtil {
public:
    [[nodiscard]] static bool isOnline();
    // Offline is NO whoever is signed in.
    [[nodiscard]] static bool isAuthenticatedAndOnline();
};
