#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/controls/Button.h"

#include <cstdint>
#include <memory>

namespace ns {
class Timer;
}
namespace ui {
class Label;
}

// What the badge's host hears and keeps for it; every member is optional.
class VoruzaPublishUnreadCommentsDelegate {
public:
    virtual ~VoruzaPublishUnreadCommentsDelegate() = default;
    // The tracked content is gone from the network, or unpublished.
    virtual void publishedAssetDeleted(const ns::Value& /*contentId*/) {}
    virtual void publishedAssetUnpublished(const ns::Value& /*contentId*/) {}
    virtual ns::Value unreadCommentCount() const { return {}; }
    virtual void setUnreadCommentCount(const ns::Value&) {}
    virtual ns::Value unreadCommentCountForCurrentRevision() const { return {}; }
    virtual void setUnreadCommentCountForCurrentRevision(const ns::Value&) {}
    virtual std::int64_t commentsMarkedAsRead() const { return 0; }
    virtual void setCommentsMarkedAsRead(std::int64_t) {}
};

// A badge button with the unread-comment count of a work in progress, polled every 15 seconds while it
// tracks. Main thread.
class VoruzaPublishCommentPanelButton : public ui::Button {
public:
    static constexpr double kPollInterval = 15;
    static constexpr double kSize = 44;

    static std::shared_ptr<VoruzaPublishCommentPanelButton>
    initWithOrigin(ui::Point origin, const ns::Value& workInProgressId,
                   const std::shared_ptr<VoruzaPublishUnreadCommentsDelegate>& delegate);
    ~VoruzaPublishCommentPanelButton() override;
    const char* className() const override { return "VoruzaPublishCommentPanelButton"; }

    void setAnimateLeft(bool left) { animateLeft_ = left; }
    bool animateLeft() const { return animateLeft_; }
    const ns::Value& contentId() const { return contentId_; }
    // Another id sets the unread count back to 0.
    void setContentId(const ns::Value& contentId);
    std::int64_t unreadCount() const { return unreadCount_; }
    // Asks at once, then every 15 seconds.
    void beginTrackingUnreadComments();
    void endTrackingUnreadComments();
    bool isTracking() const { return timer_ != nullptr; }
    const std::shared_ptr<ui::Label>& badgeLabel() const { return badge_; }

protected:
    friend class ui::View;
    VoruzaPublishCommentPanelButton() = default;

private:
    void refresh();
    void showCount(std::int64_t count);

    ns::Value contentId_;
    std::weak_ptr<VoruzaPublishUnreadCommentsDelegate> delegate_;
    bool animateLeft_ = true;
    std::int64_t unreadCount_ = 0;
    std::shared_ptr<ns::Timer> timer_;
    std::shared_ptr<ui::Label> badge_;
};
