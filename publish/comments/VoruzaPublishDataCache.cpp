/*
 * Keeps works, projects and comment lists in four ordered caches that share one way of making keys
 * and one way of storing. A work's comments are filed under the revision's id, a project's under
 * the project's own id, so the two removals differ. The network checks at the end keep no state
 * and ask the shared reachability and sign-in objects at each call.
 */
#include "publish/comments/VoruzaPublishDataCache.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "publish/base/content/VoruzaPublishContent.h"

namespace {

// The id's decimal text; none for no id.
std::optional<std::string> keyOf(const ns::Value& id)
{
    if (id.isNull())
        return std::nullopt;
    return id.description();
}

// Nothing stored for a nil object.
template <class T>
void putObject(VoruzaPublishOrderedCache& cache, const std::shared_ptr<T>& object, const ns::Value& id)
{
    // A null object leaves an earlier entry in place; it does not clear it.
    if (object)
        cache.put(object, keyOf(id));
}

} // namespace

VoruzaPublishDataCache& VoruzaPublishDataCache::instance()
{
    // Never deleted, so no destructor empties the caches at process exit.
    static VoruzaPublishDataCache* shared = new VoruzaPublishDataCache();
    return *shared;
}

std::shared_ptr<VoruzaPublishWorkInProgress> VoruzaPublishDataCache::getWip(const ns::Value& wipId) const
{
    return wipCache_.getAs<std::shared_ptr<VoruzaPublishWorkInProgress>>(keyOf(wipId));
}

void VoruzaPublishDataCache::cacheWip(const std::shared_ptr<VoruzaPublishWorkInProgress>& wip)
{
    // Tested here as well, because the id is read from the object before putObject can check it.
    if (wip)
        putObject(wipCache_, wip, wip->workInProgressId);
}

std::shared_ptr<VoruzaPublishDataCache::Comments>
VoruzaPublishDataCache::getWipRevisionComments(const ns::Value& wipRevisionId) const
{
    return wipCommentsCache_.getAs<std::shared_ptr<Comments>>(keyOf(wipRevisionId));
}

void VoruzaPublishDataCache::cacheWipRevisionComments(std::shared_ptr<Comments> comments,
                                                      const ns::Value& wipRevisionId)
{
    putObject(wipCommentsCache_, comments, wipRevisionId);
}

void VoruzaPublishDataCache::removeWipAndRevisionComments(
    const ns::Value& wipId, const std::vector<std::shared_ptr<VoruzaPublishWIPRevision>>& wipRevisions)
{
    wipCache_.remove(keyOf(wipId));
    // Only the revisions passed in lose their comment lists. With work 12 and revisions 7 and 8,
    // "12" leaves the works and "7" and "8" leave the comment lists.
    for (const auto& revision : wipRevisions) {
        if (revision)
            wipCommentsCache_.remove(keyOf(revision->revisionId));
    }
}

std::shared_ptr<VoruzaPublishProject> VoruzaPublishDataCache::getProject(const ns::Value& projectId) const
{
    return projectCache_.getAs<std::shared_ptr<VoruzaPublishProject>>(keyOf(projectId));
}

void VoruzaPublishDataCache::cacheProject(const std::shared_ptr<VoruzaPublishProject>& project)
{
    if (project)
        putObject(projectCache_, project, project->projectId);
}

std::shared_ptr<VoruzaPublishDataCache::Comments>
VoruzaPublishDataCache::getProjectComments(const ns::Value& projectId) const
{
    return projectCommentsCache_.getAs<std::shared_ptr<Comments>>(keyOf(projectId));
}

void VoruzaPublishDataCache::cacheProjectComments(std::shared_ptr<Comments> comments, const ns::Value& projectId)
{
    putObject(projectCommentsCache_, comments, projectId);
}

void VoruzaPublishDataCache::removeProjectAndComments(const ns::Value& projectId)
{
    projectCache_.remove(keyOf(projectId));
    projectCommentsCache_.remove(keyOf(projectId));
}

bool VoruzaPublishAuthenticationUtil::isOnline()
{
    auto reachability = VoruzaNetworkReachability::sharedNetworkReachability();
    // No reachability object counts as offline.
    return reachability && reachability->isOnline();
}

bool VoruzaPublishAuthenticationUtil::isAuthenticatedAndOnline()
{
    // The sign-in manager is asked only when online.
    return isOnline() && VoruzaUXAuthManager::sharedManager()->isAuthenticated();
}
