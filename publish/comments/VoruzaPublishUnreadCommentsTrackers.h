#pragma once

#include "publish/comments/VoruzaPublishUnreadCommentsDelegate.h"

#include "platform/foundation/objects/Error.h"

#include <memory>

// What both trackers keep: the counts, the mark-read counter, whether a request is out, and the host, weakly.
class VoruzaPublishUnreadCommentsTracker : public VoruzaPublishUnreadCommentsInternalDelegate {
public:
    ns::Value unreadCommentCount() const override { return unreadCommentCount_; }
    void setUnreadCommentCount(const ns::Value& count) override;
    ns::Value unreadCommentCountForCurrentRevision() const override { return unreadCommentCountForCurrentRevision_; }
    void setUnreadCommentCountForCurrentRevision(const ns::Value& count) override;
    std::int64_t commentsMarkedAsRead() const override { return commentsMarkedAsRead_; }
    void setCommentsMarkedAsRead(std::int64_t marked) override;
    [[nodiscard]] bool networkRequestInProgress() const { return networkRequestInProgress_; }
    [[nodiscard]] std::shared_ptr<VoruzaPublishUnreadCommentsDelegate> externalDelegate() const
    {
        return externalDelegate_.lock();
    }

protected:
    explicit VoruzaPublishUnreadCommentsTracker(const std::shared_ptr<VoruzaPublishUnreadCommentsDelegate>& host)
        : externalDelegate_(host)
    {
    }
    // A 404 of the kit's domain tells the host the content is gone; every other error is ignored.
    void checkForAssetDeleted(const ns::ErrorPtr& error, const ns::Value& contentId) const;

    // Stores an answer's count unless the count was set since the request went out (a content switch or a
    // mark-read), which is newer than that answer.
    void storeAnsweredCount(const ns::Value& count, std::uint64_t setsWhenAsked);
    std::uint64_t countSets() const { return countSets_; }

    bool networkRequestInProgress_ = false;

private:
    std::uint64_t countSets_ = 0;
    ns::Value unreadCommentCount_;
    ns::Value unreadCommentCountForCurrentRevision_;
    std::int64_t commentsMarkedAsRead_ = 0;
    std::weak_ptr<VoruzaPublishUnreadCommentsDelegate> externalDelegate_;
};

// The unread comments of one host's published project. Each successful poll also fetches the project, to tell the
// host when it is no longer published; an answer that comes after the tracker is gone is dropped.
class VoruzaPublishUnreadProjectCommentsDelegate : public VoruzaPublishUnreadCommentsTracker {
public:
    // The host's live project tracker, made and registered on first use; the registry holds neither side.
    static std::shared_ptr<VoruzaPublishUnreadProjectCommentsDelegate>
    internalDelegateWithCommentsDelegate(const std::shared_ptr<VoruzaPublishUnreadCommentsDelegate>& host);
    static std::shared_ptr<VoruzaPublishUnreadProjectCommentsDelegate>
    initWithExternalDelegate(const std::shared_ptr<VoruzaPublishUnreadCommentsDelegate>& host);

    void refreshUnreadCommentCount(const ns::Value& projectId) override;
    void checkForAssetDeleted(const ns::ErrorPtr& error, const ns::Value& projectId) const
    {
        VoruzaPublishUnreadCommentsTracker::checkForAssetDeleted(error, projectId);
    }
    void checkForAssetUnpublished(const ns::Value& projectId) const;

private:
    using VoruzaPublishUnreadCommentsTracker::VoruzaPublishUnreadCommentsTracker;
};

// The unread comments of one host's work in progress. A request keeps the tracker until its answer, which still
// stores the count and reaches the host.
class VoruzaPublishUnreadWipCommentsDelegate : public VoruzaPublishUnreadCommentsTracker {
public:
    static std::shared_ptr<VoruzaPublishUnreadWipCommentsDelegate>
    internalDelegateWithCommentsDelegate(const std::shared_ptr<VoruzaPublishUnreadCommentsDelegate>& host);
    static std::shared_ptr<VoruzaPublishUnreadWipCommentsDelegate>
    initWithExternalDelegate(const std::shared_ptr<VoruzaPublishUnreadCommentsDelegate>& host);

    void refreshUnreadCommentCount(const ns::Value& workInProgressId) override;
    void checkForAssetDeleted(const ns::ErrorPtr& error, const ns::Value& workInProgressId) const
    {
        VoruzaPublishUnreadCommentsTracker::checkForAssetDeleted(error, workInProgressId);
    }

private:
    using VoruzaPublishUnreadCommentsTracker::VoruzaPublishUnreadCommentsTracker;
};
