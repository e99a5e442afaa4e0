/*
 * Feeds the comment panel with a project's or a work in progress's comments, counts and texts, and
 * sends the user's comments and read marks to the network. On opening, a source shows what the
 * data cache holds and, when online, asks the network. Replies pass through setProject, setWip and
 * setCommentAssets, which compare old with new before anyone is told. The host, tracker and panel
 * are held weakly and locked at the moment of a call, so a late reply may find them gone. Closing
 * marks comments as read first, because that step needs the ids of the content dropped right after
 * it.
 */
#include "publish/comments/panel/VoruzaPublishCommentPanelDelegates.h"

#include "publish/comments/VoruzaPublishDataCache.h"
#include "publish/comments/panel/VoruzaPublishCommentHeaders.h"
#include "publish/comments/panel/VoruzaPublishCommentPanel.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "platform/foundation/Log.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/parts/VoruzaPublishComment.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/people/VoruzaPublishNotification.h"

namespace {

using SourcesComments = std::vector<std::shared_ptr<VoruzaPublishComment>>;
using SourcesResponse = std::shared_ptr<VoruzaPublishNetworkResponse>;

// Ids as the platform's unsignedIntegerValue reads them; none is 0.
std::uint64_t sourcesId(const ns::Value& id)
{
    // A null id becomes 0, so "no content" and "content without an id" compare equal in setProject
    // and setWip.
    return id.isNull() ? 0 : std::uint64_t(VoruzaPublishIntegerValue(id));
}

// Used both for counts and for comment ids. Two nulls are the same and a null differs from any
// number, so a count that goes from null to 0 is a change.
bool sourcesSameNumber(const ns::Value& a, const ns::Value& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.doubleValue() == b.doubleValue();
}

// The answer's failure: its error, or one of the kit's domain when a reply came back unsuccessful without one.
ns::ErrorPtr sourcesFailure(const SourcesResponse& response)
{
    // The reply's own error comes first, since its domain and code let checkForAssetDeleted
    // recognise a 404. The made-up error has code 0, so it is reported as a failure but not taken
    // for a deletion.
    if (response->error)
        return response->error;
    return response->isSuccessful() ? nullptr : ns::Error::create(VoruzaPublishErrorDomain, 0);
}

} // namespace

// Common.

VoruzaPublishCommentSource::VoruzaPublishCommentSource(
    bool hasVersionSection, ns::Value contentId, const std::shared_ptr<VoruzaPublishCommentPanelDelegate>& host,
    const std::shared_ptr<VoruzaPublishUnreadCommentsInternalDelegate>& tracker,
    const std::shared_ptr<VoruzaPublishCommentPanel>& panel)
    : host_(host), tracker_(tracker), panel_(panel), hasVersionSection_(hasVersionSection),
      assetId_(std::move(contentId))
{
}

// Compares position by position, so the same comments in another order are a different list. What
// makes two comments the same is left to the subclass's sameComment.
bool VoruzaPublishCommentSource::commentAssetsEqual(const std::optional<CommentAssets>& list) const
{
    // No list and an empty list are different states: nullopt means the comments are not known, an
    // empty list means there are none. With nullopt held, an arriving empty list is therefore a
    // change and gets announced.
    if (!list && !commentAssets_)
        return true;
    if (!list || !commentAssets_ || list->size() != commentAssets_->size())
        return false;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const auto& a = (*list)[i];
        const auto& b = (*commentAssets_)[i];
        // Covers the same asset in both lists as well as two null entries; the dereference below
        // is reached with both pointers set.
        if (a == b)
            continue;
        if (!a || !b || !sameComment(*a, *b))
            return false;
    }
    return true;
}

// Both cached and fetched lists come through here. The periodic refresh mostly matters for what it
// doesn't do: a reply with the same comments ends at the comparison, with no cache write and no
// announcement.
void VoruzaPublishCommentSource::setCommentAssets(std::optional<CommentAssets> list)
{
    if (commentAssetsEqual(list))
        return;
    // The list is moved into commentAssets_, so the code below reads the member and not the
    // parameter.
    setObservedValue("commentAssets", commentAssets_, std::move(list));
    // A nullopt list clears what is shown without writing to the cache, so comments cached earlier
    // stay there.
    if (commentAssets_) {
        auto comments = std::make_shared<SourcesComments>();
        for (const auto& asset : *commentAssets_)
            if (asset && asset->comment())
                comments->push_back(asset->comment());
        cacheComments(comments);
    }
    // Comes last, so that listeners who read the comments or the cache in response find the new
    // state in both.
    announceComments();
}

void VoruzaPublishCommentSource::tellPublished(const ns::ErrorPtr& error) const
{
    // The locked panel is a temporary that lives until the end of the statement, so the raw
    // pointer holds for the whole call. The host gets null when the panel is already gone. A null
    // error means the comment was posted.
    if (auto host = host_.lock())
        host->commentPanelPublishedComment(panel_.lock().get(), error);
}

void VoruzaPublishCommentSource::tellMarkedAsRead() const
{
    if (auto host = host_.lock())
        host->commentPanelCommentsMarkedAsRead(panel_.lock().get());
}

void VoruzaPublishCommentSource::tellDeleted(const ns::Value& contentId) const
{
    if (auto host = host_.lock())
        host->publishedAssetDeleted(contentId);
}

// The text goes back to the panel's field by way of commentNotPublished. With the panel gone there
// is no field to return it to, and the text is dropped.
void VoruzaPublishCommentSource::giveBack(const std::string& text) const
{
    if (auto panel = panel_.lock())
        panel->commentNotPublished(text);
}

VoruzaPublishCommentSource::CommentAssets
VoruzaPublishCommentSource::assetsOf(const std::vector<VoruzaPublishModelPtr>* models)
{
    // Models of another type are skipped, and a null array gives an empty list, not nullopt.
    SourcesComments comments;
    if (models)
        for (const auto& model : *models)
            if (auto comment = std::dynamic_pointer_cast<VoruzaPublishComment>(model))
                comments.push_back(comment);
    return VoruzaPublishCommentImageAsset::createCommentsWithArray(&comments);
}

std::optional<VoruzaPublishCommentSource::CommentAssets>
VoruzaPublishCommentSource::assetsOf(const std::shared_ptr<SourcesComments>& cached)
{
    // Nothing cached stays "not known" and doesn't turn into an empty thread.
    if (!cached)
        return std::nullopt;
    return VoruzaPublishCommentImageAsset::createCommentsWithArray(cached.get());
}

ns::DictionaryPtr VoruzaPublishCommentSource::wholeThread()
{
    // The network serves a whole thread as one page.
    return ns::Dictionary::create({{"per_page", ns::Value(std::int64_t(1000000))}});
}

// Project.

std::shared_ptr<VoruzaPublishProjectCommentPanelDelegate> VoruzaPublishProjectCommentPanelDelegate::initWithProjectId(
    const ns::Value& projectId, const std::shared_ptr<VoruzaPublishCommentPanelDelegate>& host,
    const std::shared_ptr<VoruzaPublishUnreadCommentsInternalDelegate>& tracker,
    const std::shared_ptr<VoruzaPublishCommentPanel>& panel)
{
    // The false says that a project has no revision section. The result must stay owned by a
    // shared_ptr, because the requests below call shared_from_this.
    return std::shared_ptr<VoruzaPublishProjectCommentPanelDelegate>(
        new VoruzaPublishProjectCommentPanelDelegate(false, projectId, host, tracker, panel));
}

void VoruzaPublishProjectCommentPanelDelegate::viewWillAppear()
{
    updateProject(assetId());
}

void VoruzaPublishProjectCommentPanelDelegate::viewWillDisappear()
{
    // Must run before the reset, which takes the project id away. The conditional yields a copy of
    // the id, so the call doesn't depend on project_. If no project was loaded, the null id makes
    // this a step without effect.
    markAllProjectCommentsAsRead(project_ ? project_->projectId : ns::Value());
    forgetContent();
    project_.reset();
    forgetComments();
}

void VoruzaPublishProjectCommentPanelDelegate::updateComments()
{
    if (project_) {
        // A copy, since listeners and replies may replace project_ while the two updates run.
        const ns::Value id = project_->projectId;
        updateCommentAssets(id);
        updateProjectAttributes(id);
    }
    // Needs no check for a project: without one the id is null and updateUnreadCount returns at
    // once.
    updateUnreadPublishedProjectCommentCount();
}

// The section number picks the header column, and the order must match
// headerCellClassFromIndexPath. With 120 views, 8 appreciations and 3 comments, section 1 gives 8.
// Before a project is loaded the columns read 0.
std::int64_t VoruzaPublishProjectCommentPanelDelegate::headerAttributeValueFromIndexPath(const ns::IndexPath& path)
{
    if (!project_)
        return 0;
    switch (path.section) {
    case 0:
        return VoruzaPublishIntegerValue(project_->views);
    case 1:
        return VoruzaPublishIntegerValue(project_->appreciations);
    case 2:
        return VoruzaPublishIntegerValue(project_->comments);
    default:
        return 0;
    }
}

VoruzaPublishCellClass VoruzaPublishProjectCommentPanelDelegate::headerCellClassFromIndexPath(const ns::IndexPath& path)
{
    switch (path.section) {
    case 0:
        return VoruzaPublishViewCountCell::cellClass();
    case 1:
        return VoruzaPublishAppreciationCountCell::cellClass();
    case 2:
        return VoruzaPublishCommentCountCell::cellClass();
    default:
        return {};
    }
}

void VoruzaPublishProjectCommentPanelDelegate::setProject(const std::shared_ptr<VoruzaPublishProject>& project)
{
    // Compares the objects, not their contents: a fresh object for the same project goes on and
    // replaces the held one.
    if (project == project_)
        return;
    const std::uint64_t oldId = project_ ? sourcesId(project_->projectId) : 0;
    const std::uint64_t newId = project ? sourcesId(project->projectId) : 0;
    // Replaced before anything is raised, so listeners who ask for header values already get the
    // new project's.
    project_ = project;
    if (project_) {
        if (project_->title != title())
            setTitle(project_->title);
        VoruzaPublishDataCache::instance().cacheProject(project_);
    }
    // Raised when the identity changes, not the contents. Going from no project to id 42 raises
    // it; a newer copy of 42 doesn't, and updateProjectAttributes raises the attribute state for
    // changed counts instead.
    if (oldId != newId)
        raiseDataState();
}

void VoruzaPublishProjectCommentPanelDelegate::updateProject(const ns::Value& projectId)
{
    if (projectId.isNull())
        return;
    // The cached project is shown at once, and the request still goes out to bring it up to date.
    // Offline, the cached copy is what the panel keeps.
    if (auto cached = VoruzaPublishDataCache::instance().getProject(projectId)) {
        setProject(cached);
        updateCommentAssets(projectId);
    }
    if (!VoruzaPublishAuthenticationUtil::isOnline())
        return;
    std::weak_ptr<VoruzaPublishProjectCommentPanelDelegate> weak =
        std::static_pointer_cast<VoruzaPublishProjectCommentPanelDelegate>(shared_from_this());
    VoruzaPublishProject::projectWithId(projectId, [weak, projectId](const SourcesResponse& response) {
        auto self = weak.lock();
        if (!self)
            return;
        if (response->error)
            return self->checkForAssetDeleted(response->error, projectId);
        if (auto project = response->result.modelAs<VoruzaPublishProject>()) {
            // The project goes in before its comments are asked for, because cacheComments files
            // them under project_'s id and skips the cache while there is no project.
            self->setProject(project);
            self->updateCommentAssets(projectId);
        }
    });
}

void VoruzaPublishProjectCommentPanelDelegate::updateCommentAssets(const ns::Value& projectId)
{
    if (projectId.isNull())
        return;
    // With nothing cached, the comments on display stay until the reply. The work in progress
    // source differs here: it clears them, as it may just have moved to another revision.
    if (auto cached = VoruzaPublishDataCache::instance().getProjectComments(projectId))
        setCommentAssets(assetsOf(cached));
    if (!VoruzaPublishAuthenticationUtil::isOnline())
        return;
    std::weak_ptr<VoruzaPublishProjectCommentPanelDelegate> weak =
        std::static_pointer_cast<VoruzaPublishProjectCommentPanelDelegate>(shared_from_this());
    VoruzaPublishProject::commentsForProjectWithId(
        projectId, ns::Value(std::int64_t(1)), wholeThread(), [weak, projectId](const SourcesResponse& response) {
            auto self = weak.lock();
            if (!self)
                return;
            if (response->error)
                return self->checkForAssetDeleted(response->error, projectId);
            // Closed, or the content is gone, meanwhile: nothing to show it in.
            if (self->assetId().isNull())
                return;
            // A reply without an array of models leaves the list as it is; an empty array is a
            // real answer and shows an empty thread.
            if (const auto* models = response->result.models())
                self->setCommentAssets(assetsOf(models));
        });
}

// Refreshes the header counts. Errors are ignored, since the comments request that updateComments
// sends beside this one already checks for a deleted project.
void VoruzaPublishProjectCommentPanelDelegate::updateProjectAttributes(const ns::Value& projectId)
{
    if (projectId.isNull() || !VoruzaPublishAuthenticationUtil::isOnline())
        return;
    std::weak_ptr<VoruzaPublishProjectCommentPanelDelegate> weak =
        std::static_pointer_cast<VoruzaPublishProjectCommentPanelDelegate>(shared_from_this());
    // The project as it was when asked. The reply is measured against these counts even if
    // project_ has been replaced meanwhile.
    std::shared_ptr<VoruzaPublishProject> held = project_;
    VoruzaPublishProject::projectWithId(projectId, [weak, held](const SourcesResponse& response) {
        auto self = weak.lock();
        auto answer = response->result.modelAs<VoruzaPublishProject>();
        if (!self || response->error || !answer)
            return;
        // If the three counts agree, the reply is dropped whole. With 120, 8 and 3 held, an answer
        // of 121, 8 and 3 replaces the project and has the header redrawn.
        if (held && sourcesSameNumber(answer->views, held->views) &&
            sourcesSameNumber(answer->appreciations, held->appreciations) &&
            sourcesSameNumber(answer->comments, held->comments))
            return;
        self->setProject(answer);
        self->raiseAttributeState();
    });
}

void VoruzaPublishProjectCommentPanelDelegate::markAllProjectCommentsAsRead(const ns::Value& projectId)
{
    if (projectId.isNull())
        return updateUnreadPublishedProjectCommentCount();
    // The tracker and the host change before the server has answered, and also when offline.
    // commentsMarkedAsRead is a running count, so adding 1 makes each marking a visible change
    // even if the unread count was 0 already.
    if (auto tracker = tracker_.lock()) {
        tracker->setUnreadCommentCount(ns::Value(std::int64_t(0)));
        tracker->setCommentsMarkedAsRead(tracker->commentsMarkedAsRead() + 1);
    }
    tellMarkedAsRead();
    if (!VoruzaPublishAuthenticationUtil::isAuthenticatedAndOnline())
        return;
    // The panel is closing: the answer keeps the source, so the count is fetched again after the server's word.
    auto self = std::static_pointer_cast<VoruzaPublishProjectCommentPanelDelegate>(shared_from_this());
    // The id is captured by value because viewWillDisappear resets project_ before the answer
    // comes. The answer itself isn't examined: the count is asked for again whether marking worked
    // or not.
    VoruzaPublishNotification::markCommentNotificationsReadForProjectWithId(
        projectId, [self, projectId](const SourcesResponse&) { self->updateUnreadCount(projectId); });
}

void VoruzaPublishProjectCommentPanelDelegate::updateUnreadPublishedProjectCommentCount()
{
    updateUnreadCount(project_ ? project_->projectId : ns::Value());
}

// Takes the id as a parameter so that it also works after closing, when project_ is gone.
void VoruzaPublishProjectCommentPanelDelegate::updateUnreadCount(const ns::Value& projectId)
{
    if (projectId.isNull() || !VoruzaPublishAuthenticationUtil::isAuthenticatedAndOnline())
        return;
    std::weak_ptr<VoruzaPublishProjectCommentPanelDelegate> weak =
        std::static_pointer_cast<VoruzaPublishProjectCommentPanelDelegate>(shared_from_this());
    VoruzaPublishNotification::numUnreadCommentNotificationsForProjectWithId(
        projectId, [weak, projectId](const SourcesResponse& response) {
            auto self = weak.lock();
            if (!self)
                return;
            if (response->error)
                return self->checkForAssetDeleted(response->error, projectId);
            if (auto tracker = self->tracker_.lock())
                tracker->setUnreadCommentCount(response->result.value());
        });
}

void VoruzaPublishProjectCommentPanelDelegate::checkForAssetDeleted(const ns::ErrorPtr& error,
                                                                    const ns::Value& projectId)
{
    // A 404 in the kit's own domain is the one failure read as a deletion. Others, such as a lost
    // connection, leave the content and its cache in place.
    if (!error || error->domain() != VoruzaPublishErrorDomain || error->code() != 404)
        return;
    // Clearing the cache first means that a host which reopens the content on being told doesn't
    // get the deleted copy back.
    VoruzaPublishDataCache::instance().removeProjectAndComments(projectId);
    tellDeleted(projectId);
    forgetContent();
    project_.reset();
    forgetComments();
}

void VoruzaPublishProjectCommentPanelDelegate::publishComment(const std::string& comment)
{
    // Nothing was sent, so the text goes straight back to the field and the host hears of no
    // publishing attempt.
    if (!VoruzaPublishAuthenticationUtil::isAuthenticatedAndOnline())
        return giveBack(comment);
    // Falls back to the id the panel was opened with, so a comment can be posted before the
    // project itself has loaded.
    const ns::Value projectId = project_ ? project_->projectId : assetId();
    // Held strongly, unlike in the loading requests: the host is to hear the outcome even if the
    // panel closes while the comment is under way.
    auto self = std::static_pointer_cast<VoruzaPublishProjectCommentPanelDelegate>(shared_from_this());
    VoruzaPublishProject::postComment(comment, projectId, [self, projectId, comment](const SourcesResponse& response) {
        const ns::ErrorPtr error = sourcesFailure(response);
        if (error) {
            ns::logError("publishProjectComment: Failed Error=" + error->description());
            self->checkForAssetDeleted(error, projectId);
            self->giveBack(comment);
        } else {
            // The new comment isn't added by hand. The thread is fetched again, and the longer
            // list counts as a change in setCommentAssets.
            self->updateCommentAssets(projectId);
        }
        self->tellPublished(error);
    });
}

bool VoruzaPublishProjectCommentPanelDelegate::sameComment(const VoruzaPublishCommentImageAsset& a,
                                                           const VoruzaPublishCommentImageAsset& b) const
{
    // By the comments' ids: a comment replaced by another of the same author is a change to show.
    if (!a.comment() || !b.comment())
        return !a.comment() && !b.comment();
    return sourcesSameNumber(a.comment()->commentId, b.comment()->commentId);
}

// Without a loaded project the comments are shown but not cached.
void VoruzaPublishProjectCommentPanelDelegate::cacheComments(const std::shared_ptr<SourcesComments>& comments)
{
    if (project_)
        VoruzaPublishDataCache::instance().cacheProjectComments(comments, project_->projectId);
}

// Work in progress.

std::shared_ptr<VoruzaPublishWipCommentPanelDelegate> VoruzaPublishWipCommentPanelDelegate::initWithWorkInProgressId(
    const ns::Value& workInProgressId, const std::shared_ptr<VoruzaPublishCommentPanelDelegate>& host,
    const std::shared_ptr<VoruzaPublishUnreadCommentsInternalDelegate>& tracker,
    const std::shared_ptr<VoruzaPublishCommentPanel>& panel)
{
    // The true gives the panel its revision section.
    return std::shared_ptr<VoruzaPublishWipCommentPanelDelegate>(
        new VoruzaPublishWipCommentPanelDelegate(true, workInProgressId, host, tracker, panel));
}

ns::Value VoruzaPublishWipCommentPanelDelegate::wipId() const
{
    return wip_ ? wip_->workInProgressId : ns::Value();
}

void VoruzaPublishWipCommentPanelDelegate::viewWillAppear()
{
    updateWip(assetId());
}

void VoruzaPublishWipCommentPanelDelegate::viewWillDisappear()
{
    // Has to come before the reset, as wipRevision finds the open revision through wip_. The
    // revision index and strip are left as they are; their readers check wip_ first.
    markOpenRevisionCommentsAsRead();
    wip_.reset();
    forgetContent();
    forgetComments();
}

std::int64_t VoruzaPublishWipCommentPanelDelegate::headerAttributeValueFromIndexPath(const ns::IndexPath& path)
{
    if (!wip_)
        return 0;
    switch (path.section) {
    case 0:
        return VoruzaPublishIntegerValue(wip_->views);
    case 1:
        return VoruzaPublishIntegerValue(wip_->revisionCount);
    case 2:
        return VoruzaPublishIntegerValue(wip_->comments);
    default:
        return 0;
    }
}

// The middle column counts revisions where a project's counts appreciations; the order must match
// headerAttributeValueFromIndexPath.
VoruzaPublishCellClass VoruzaPublishWipCommentPanelDelegate::headerCellClassFromIndexPath(const ns::IndexPath& path)
{
    switch (path.section) {
    case 0:
        return VoruzaPublishViewCountCell::cellClass();
    case 1:
        return VoruzaPublishRevisionCountCell::cellClass();
    case 2:
        return VoruzaPublishCommentCountCell::cellClass();
    default:
        return {};
    }
}

std::shared_ptr<VoruzaPublishImageAssetProtocol>
VoruzaPublishWipCommentPanelDelegate::imageAssetFromRevisionIndex(std::int64_t index)
{
    // The bound is that of the strip's images, while wipRevision checks the revisions of wip_. An
    // index outside the strip gives null.
    if (!wip_ || index < 0 || std::size_t(index) >= wipRevisions_.size())
        return nullptr;
    return wipRevisions_[std::size_t(index)];
}

void VoruzaPublishWipCommentPanelDelegate::setWip(const std::shared_ptr<VoruzaPublishWorkInProgress>& wip)
{
    if (wip == wip_)
        return;
    const std::uint64_t oldId = wip_ ? sourcesId(wip_->workInProgressId) : 0;
    const std::uint64_t newId = wip ? sourcesId(wip->workInProgressId) : 0;
    wip_ = wip;
    if (wip_)
        VoruzaPublishDataCache::instance().cacheWip(wip_);
    // A newer copy of the same work replaces wip_ and its cache entry but stops here, so the user
    // stays on the revision being read. It also ends the chain that starts in updateWipRevision,
    // whose updateWipAttributes leads back to this method.
    if (oldId == newId)
        return;
    if (wip_) {
        setTitle(wip_->title);
        setRevisionCount(VoruzaPublishIntegerValue(wip_->revisionCount));
        // Filled before the revision is opened, because opening it can announce comments, and
        // listeners may then ask for the strip's images.
        wipRevisions_ = VoruzaPublishWipRevisionImageAsset::createRevisionsWithWip(wip_).value_or(
            std::vector<std::shared_ptr<VoruzaPublishWipRevisionImageAsset>>{});
        // Opening the first revision is what loads the comments; updateWip doesn't ask for them
        // itself.
        setRevisionIndex(0);
    } else {
        setTitle(std::string());
        setRevisionCount(0);
        wipRevisions_.clear();
        // -1 stands for no open revision, and setting it marks nothing as read.
        setRevisionIndex(-1);
    }
}

void VoruzaPublishWipCommentPanelDelegate::updateWip(const ns::Value& workInProgressId)
{
    if (workInProgressId.isNull())
        return;
    if (auto cached = VoruzaPublishDataCache::instance().getWip(workInProgressId))
        setWip(cached);
    if (!VoruzaPublishAuthenticationUtil::isOnline())
        return;
    std::weak_ptr<VoruzaPublishWipCommentPanelDelegate> weak =
        std::static_pointer_cast<VoruzaPublishWipCommentPanelDelegate>(shared_from_this());
    VoruzaPublishWorkInProgress::wipWithId(workInProgressId, [weak](const SourcesResponse& response) {
        auto self = weak.lock();
        if (!self)
            return;
        if (response->error)
            return self->checkForAssetDeleted(response->error);
        if (auto wip = response->result.modelAs<VoruzaPublishWorkInProgress>())
            self->setWip(wip);
    });
}

std::shared_ptr<VoruzaPublishWIPRevision> VoruzaPublishWipCommentPanelDelegate::wipRevision() const
{
    // With three revisions, indexes 0 to 2 give a revision, and 3 or -1 gives null. Callers treat
    // null as "no revision open".
    if (!wip_ || revisionIndex_ < 0 || std::size_t(revisionIndex_) >= wip_->revisions.size())
        return nullptr;
    return wip_->revisions[std::size_t(revisionIndex_)];
}

void VoruzaPublishWipCommentPanelDelegate::setRevisionIndex(std::int64_t index)
{
    // Choosing the open revision again does nothing: no marking and no new requests.
    if (index == revisionIndex_)
        return;
    if (index == -1) {
        revisionIndex_ = -1;
        return;
    }
    // Must come before the index changes, since it acts on the revision the index points to. Going
    // from 0 to 2 marks revision 0 as read, then loads 2. If none was open, it refreshes the
    // unread counts instead.
    markOpenRevisionCommentsAsRead();
    revisionIndex_ = index;
    updateWipRevision();
}

// Loads whatever revision is open, both after a change of index and after a comment was posted.
// With none open it does nothing, which also covers a post answered after closing.
void VoruzaPublishWipCommentPanelDelegate::updateWipRevision()
{
    const auto revision = wipRevision();
    if (!revision)
        return;
    setCreationDate(revision->createdOn);
    setRevisionDescription(revision->revisionDescription);
    // Set even when nothing is cached: the nullopt takes the previous revision's comments off the
    // panel while the new ones load.
    setCommentAssets(assetsOf(VoruzaPublishDataCache::instance().getWipRevisionComments(revision->revisionId)));
    if (!VoruzaPublishAuthenticationUtil::isOnline())
        return;
    std::weak_ptr<VoruzaPublishWipCommentPanelDelegate> weak =
        std::static_pointer_cast<VoruzaPublishWipCommentPanelDelegate>(shared_from_this());
    VoruzaPublishWorkInProgress::commentsForWipRevisionWithId(
        revision->revisionId, wipId(), ns::Value(std::int64_t(1)), wholeThread(),
        [weak, revision](const SourcesResponse& response) {
            auto self = weak.lock();
            if (!self)
                return;
            if (response->error)
                return self->checkForAssetDeleted(response->error);
            // A revision left meanwhile: its comments are not the open one's, nor to be kept under its id.
            if (self->wipRevision() != revision)
                return;
            if (const auto* models = response->result.models())
                self->setCommentAssets(assetsOf(models));
        });
    updateUnreadWipCommentCount();
    updateWipAttributes();
}

// Fetches two counts, for the whole work and for the open revision; marking a revision as read
// subtracts the second from the first. The replies are independent and may come in either order.
void VoruzaPublishWipCommentPanelDelegate::updateUnreadWipCommentCount()
{
    const ns::Value id = wipId();
    if (id.isNull() || !VoruzaPublishAuthenticationUtil::isAuthenticatedAndOnline())
        return;
    std::weak_ptr<VoruzaPublishWipCommentPanelDelegate> weak =
        std::static_pointer_cast<VoruzaPublishWipCommentPanelDelegate>(shared_from_this());
    VoruzaPublishNotification::numUnreadCommentNotificationsForWorkInProgressWithId(
        id, [weak](const SourcesResponse& response) {
            auto self = weak.lock();
            if (!self)
                return;
            if (response->error)
                return self->checkForAssetDeleted(response->error);
            if (auto tracker = self->tracker_.lock())
                tracker->setUnreadCommentCount(response->result.value());
        });
    if (const auto revision = wipRevision()) {
        VoruzaPublishNotification::numUnreadCommentNotificationsForWIPRevisionWithId(
            revision->revisionId, id, [weak](const SourcesResponse& response) {
                // Errors are passed over here, because the request for the whole work above
                // already checks for a deletion.
                auto self = weak.lock();
                if (!self || response->error)
                    return;
                if (auto tracker = self->tracker_.lock())
                    tracker->setUnreadCommentCountForCurrentRevision(response->result.value());
            });
    }
}

void VoruzaPublishWipCommentPanelDelegate::updateWipAttributes()
{
    const ns::Value id = wipId();
    if (id.isNull() || !VoruzaPublishAuthenticationUtil::isAuthenticatedAndOnline())
        return;
    std::weak_ptr<VoruzaPublishWipCommentPanelDelegate> weak =
        std::static_pointer_cast<VoruzaPublishWipCommentPanelDelegate>(shared_from_this());
    std::shared_ptr<VoruzaPublishWorkInProgress> held = wip_;
    VoruzaPublishWorkInProgress::wipWithId(id, [weak, held](const SourcesResponse& response) {
        auto self = weak.lock();
        auto answer = response->result.modelAs<VoruzaPublishWorkInProgress>();
        if (!self || response->error || !answer)
            return;
        if (held && sourcesSameNumber(answer->views, held->views) &&
            sourcesSameNumber(answer->revisionCount, held->revisionCount) &&
            sourcesSameNumber(answer->comments, held->comments))
            return;
        // Set first, so that the header values read on the raise come from the new answer.
        self->setWip(answer);
        self->raiseAttributeState();
    });
}

void VoruzaPublishWipCommentPanelDelegate::markOpenRevisionCommentsAsRead()
{
    const auto revision = wipRevision();
    markAllWipRevisionCommentsAsRead(revision ? revision->revisionId : ns::Value(), wipId());
}

void VoruzaPublishWipCommentPanelDelegate::markAllWipRevisionCommentsAsRead(const ns::Value& revisionId,
                                                                            const ns::Value& workInProgressId)
{
    // With no revision to mark, this becomes a refresh of the unread counts.
    if (revisionId.isNull())
        return updateUnreadWipCommentCount();
    auto tracker = tracker_.lock();
    if (tracker)
        tracker->setCommentsMarkedAsRead(tracker->commentsMarkedAsRead() + 1);
    tellMarkedAsRead();
    if (!VoruzaPublishAuthenticationUtil::isAuthenticatedAndOnline())
        return;
    // Other revisions may still hold unread comments, so the total isn't set to 0 as for a
    // project. With 9 unread in all and 4 in the open revision, 5 remain.
    if (tracker)
        tracker->setUnreadCommentCount(
            ns::Value(std::int64_t(VoruzaPublishIntegerValue(tracker->unreadCommentCount()) -
                                   VoruzaPublishIntegerValue(tracker->unreadCommentCountForCurrentRevision()))));
    // No callback is passed: the subtraction above stands until the next fetch of the counts.
    VoruzaPublishNotification::markCommentNotificationsReadForWIPRevisionWithId(revisionId, workInProgressId, nullptr);
}

void VoruzaPublishWipCommentPanelDelegate::checkForAssetDeleted(const ns::ErrorPtr& error)
{
    // A null asset id means the content was already forgotten, so when several requests each come
    // back with 404, the host is told of the deletion once.
    if (!error || error->domain() != VoruzaPublishErrorDomain || error->code() != 404 || assetId().isNull())
        return;
    // Copied before forgetContent, so the cache and the host both get the id of what was deleted.
    const ns::Value id = assetId();
    VoruzaPublishDataCache::instance().removeWipAndRevisionComments(
        id, wip_ ? wip_->revisions : std::vector<std::shared_ptr<VoruzaPublishWIPRevision>>{});
    // The cache entries for the revisions' comments need wip_'s list of revisions, so the work is
    // let go after they are removed.
    tellDeleted(id);
    wip_.reset();
    forgetContent();
    forgetComments();
}

void VoruzaPublishWipCommentPanelDelegate::publishComment(const std::string& comment)
{
    if (!VoruzaPublishAuthenticationUtil::isAuthenticatedAndOnline())
        return giveBack(comment);
    const auto revision = wipRevision();
    auto self = std::static_pointer_cast<VoruzaPublishWipCommentPanelDelegate>(shared_from_this());
    // The ids are those at the time of sending, so the comment belongs to the revision that was
    // open then. A null revision id is sent if none was.
    VoruzaPublishWorkInProgress::postComment(comment, wipId(), revision ? revision->revisionId : ns::Value(),
                                             [self, comment](const SourcesResponse& response) {
                                                 const ns::ErrorPtr error = sourcesFailure(response);
                                                 if (error) {
                                                     ns::logError("publishWipRevisionComment: Failed");
                                                     self->checkForAssetDeleted(error);
                                                     self->giveBack(comment);
                                                 } else {
                                                     // Reloads the revision open when the answer arrives,
                                                     // which may be another than the one commented on.
                                                     self->updateWipRevision();
                                                 }
                                                 self->tellPublished(error);
                                             });
}

bool VoruzaPublishWipCommentPanelDelegate::sameComment(const VoruzaPublishCommentImageAsset& a,
                                                       const VoruzaPublishCommentImageAsset& b) const
{
    // Two assets without a comment are the same; one with and one without are not.
    if (!a.comment() || !b.comment())
        return !a.comment() && !b.comment();
    return sourcesSameNumber(a.comment()->commentId, b.comment()->commentId);
}

void VoruzaPublishWipCommentPanelDelegate::cacheComments(const std::shared_ptr<SourcesComments>& comments)
{
    // Files the list under the revision open at this moment. That is why updateWipRevision drops a
    // reply for a revision the user has left before it gets here.
    if (const auto revision = wipRevision())
        VoruzaPublishDataCache::instance().cacheWipRevisionComments(comments, revision->revisionId);
}
