#pragma once

#include "platform/foundation/objects/Object.h"
#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <memory>

// What a comment badge's or panel's host hears and keeps for it; every member is optional. The trackers copy
// each value they store to the host's setter of the same name.
class VoruzaPublishUnreadCommentsDelegate {
public:
    virtual ~VoruzaPublishUnreadCommentsDelegate() = default;
    // The tracked content is gone from the network (its id), or the project was unpublished.
    virtual void publishedAssetDeleted(const ns::Value& /*contentId*/) {}
    virtual void publishedAssetUnpublished(const ns::Value& /*projectId*/) {}
    virtual ns::Value unreadCommentCount() const { return {}; }
    virtual void setUnreadCommentCount(const ns::Value&) {}
    virtual ns::Value unreadCommentCountForCurrentRevision() const { return {}; }
    virtual void setUnreadCommentCountForCurrentRevision(const ns::Value&) {}
    virtual std::int64_t commentsMarkedAsRead() const { return 0; }
    virtual void setCommentsMarkedAsRead(std::int64_t) {}
};

// An unread-comment tracker as badges and panels hold it: the latest count of one host's project or work in
// progress, observable under "unreadCommentCount", "unreadCommentCountForCurrentRevision" and
// "commentsMarkedAsRead" (announced on every set, also when the value stays). Main thread.
class VoruzaPublishUnreadCommentsInternalDelegate : public ns::Object {
public:
    // Asks the network for the content's count, unless a request is out, there is no id, or the user is signed
    // out or offline.
    virtual void refreshUnreadCommentCount(const ns::Value& contentId) = 0;
    [[nodiscard]] virtual ns::Value unreadCommentCount() const = 0;
    virtual void setUnreadCommentCount(const ns::Value& count) = 0;
    [[nodiscard]] virtual ns::Value unreadCommentCountForCurrentRevision() const = 0;
    virtual void setUnreadCommentCountForCurrentRevision(const ns::Value& count) = 0;
    // Raised by one on each mark-read of a comment panel; the value means nothing else.
    [[nodiscard]] virtual std::int64_t commentsMarkedAsRead() const = 0;
    virtual void setCommentsMarkedAsRead(std::int64_t marked) = 0;
};
using VoruzaPublishUnreadCommentsInternalDelegatePtr = std::shared_ptr<VoruzaPublishUnreadCommentsInternalDelegate>;
