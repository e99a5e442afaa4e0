#pragma once

#include "publish/comments/VoruzaPublishUnreadCommentsDelegate.h"

#include "platform/foundation/objects/Connection.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/controls/Button.h"

#include <memory>
#include <string>
#include <vector>

namespace ns {
class Timer;
}
namespace ui {
class ImageView;
class Label;
} // namespace ui

// The comment badge: a 28-point square in a 44-point button showing the unread comments of a published project
// or a work in progress, polled every 15 seconds through the host's shared tracker while the host tracks, and
// growing sideways to make room for the number. It has no tap action of its own. A host ends tracking before it
// lets the badge go: the running timer keeps the badge. Main thread.
class VoruzaPublishCommentPanelButton : public ui::Button {
public:
    static constexpr double kSize = 44;
    static constexpr double kSquare = 28;
    static constexpr double kPollInterval = 15;
    static constexpr double kMarkedReadPause = 30;
    static constexpr double kGrowthDuration = 0.25;

    static std::shared_ptr<VoruzaPublishCommentPanelButton>
    initWithOriginProjectId(ui::Point origin, const ns::Value& projectId,
                            const std::shared_ptr<VoruzaPublishUnreadCommentsDelegate>& delegate);
    static std::shared_ptr<VoruzaPublishCommentPanelButton>
    initWithOriginWorkInProgressId(ui::Point origin, const ns::Value& workInProgressId,
                                   const std::shared_ptr<VoruzaPublishUnreadCommentsDelegate>& delegate);
    ~VoruzaPublishCommentPanelButton() override;
    const char* className() const override { return "VoruzaPublishCommentPanelButton"; }

    // YES (the default): grows to the left, the right edge fixed; NO: grows on both sides alike.
    bool animateLeft() const { return animateLeft_; }
    void setAnimateLeft(bool left) { animateLeft_ = left; }
    // The anchor frame's origin; a new one shows at the next re-layout.
    ui::Point origin() const { return initialFrame_.origin; }
    void setOrigin(ui::Point origin) { initialFrame_.origin = origin; }
    const ns::Value& contentId() const { return contentId_; }
    // Another id (by 32-bit value; none counts as 0) sets the tracker's count to 0, or to none for no id.
    void setContentId(const ns::Value& contentId);
    // Polls on the next turn of the run loop, then every 15 seconds; nothing while a start is pending.
    void beginTrackingUnreadComments();
    void endTrackingUnreadComments();

    void tintColorDidChange() override;

    // What the badge shows, for its hosts and their tests.
    const std::shared_ptr<VoruzaPublishUnreadCommentsInternalDelegate>& tracker() const { return tracker_; }
    const std::shared_ptr<ui::View>& commentButtonBG() const { return commentButtonBG_; }
    const std::shared_ptr<ui::ImageView>& commentImageView() const { return commentImageView_; }
    const std::shared_ptr<ui::Label>& commentCountLabel() const { return commentCountLabel_; }
    const cg::Image& iconUnreadComments() const { return iconUnreadComments_; }
    const cg::Image& iconNoComments() const { return iconNoComments_; }
    bool isPolling() const { return unreadCommentTimer_ != nullptr; }
    bool isStartPending() const { return startPending_; }

protected:
    friend class ui::View;
    VoruzaPublishCommentPanelButton() = default;

private:
    static std::shared_ptr<VoruzaPublishCommentPanelButton>
    made(ui::Point origin, const ns::Value& contentId,
         std::shared_ptr<VoruzaPublishUnreadCommentsInternalDelegate> tracker);
    void startUnreadCommentTimer();
    void stopUnreadCommentTimer();
    void resetUnreadCommentTimer(double seconds);
    void handleUnreadCommentTimer();
    void updateUnreadCommentCount(bool animated);
    void updateUnreadCommentCountLabel(const ns::Value& count, bool animated);
    void createButton(const ui::Rect& rect);
    void addObservers();

    ns::Value contentId_;
    bool animateLeft_ = true;
    std::shared_ptr<VoruzaPublishUnreadCommentsInternalDelegate> tracker_;
    std::shared_ptr<ns::Timer> unreadCommentTimer_;
    bool startPending_ = false;
    ui::Rect initialFrame_;
    std::shared_ptr<ui::View> commentButtonBG_;
    std::shared_ptr<ui::ImageView> commentImageView_;
    cg::Image iconUnreadComments_;
    cg::Image iconNoComments_;
    std::shared_ptr<ui::Label> commentCountLabel_;
    // The text the label shows once the running growth ends.
    std::string pendingText_;
    // End with the badge.
    std::vector<ns::Connection> observers_;
};
