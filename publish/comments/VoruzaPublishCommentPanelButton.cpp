#include "publish/comments/VoruzaPublishCommentPanelButton.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/Label.h"
#include "publish/people/VoruzaPublishNotification.h"

#include <chrono>

namespace {
constexpr double kBadgeSize = 18;
} // namespace

std::shared_ptr<VoruzaPublishCommentPanelButton>
VoruzaPublishCommentPanelButton::initWithOrigin(ui::Point origin, const ns::Value& workInProgressId,
                                                const std::shared_ptr<VoruzaPublishUnreadCommentsDelegate>& delegate)
{
    auto button = make<VoruzaPublishCommentPanelButton>();
    button->setFrame({origin.x, origin.y, kSize, kSize});
    button->delegate_ = delegate;
    button->contentId_ = workInProgressId;
    button->setImage(ui::imageNamed("wip_has_no_comments.png"), ui::ControlStateNormal,
                     ui::ImageRenderingMode::AlwaysTemplate);
    button->setAccessibilityLabel(std::string("commentButton"));
    button->badge_ = ui::Label::create({0, 0, kBadgeSize, kBadgeSize});
    button->badge_->setHidden(true);
    button->badge_->setTextAlignment(cg::TextAlignment::Center);
    button->addSubview(button->badge_);
    return button;
}

VoruzaPublishCommentPanelButton::~VoruzaPublishCommentPanelButton()
{
    if (timer_)
        timer_->invalidate();
}

void VoruzaPublishCommentPanelButton::setContentId(const ns::Value& contentId)
{
    if (contentId_.integerValue() != contentId.integerValue() || contentId_.isNull() != contentId.isNull())
        showCount(0);
    contentId_ = contentId;
}

void VoruzaPublishCommentPanelButton::beginTrackingUnreadComments()
{
    endTrackingUnreadComments();
    std::weak_ptr<VoruzaPublishCommentPanelButton> weak =
        std::static_pointer_cast<VoruzaPublishCommentPanelButton>(shared_from_this());
    timer_ = ns::Timer::scheduledTimer(
        std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(kPollInterval)), true,
        [weak](ns::Timer&) {
            if (auto self = weak.lock())
                self->refresh();
        });
    refresh();
}

void VoruzaPublishCommentPanelButton::endTrackingUnreadComments()
{
    if (timer_)
        timer_->invalidate();
    timer_.reset();
}

void VoruzaPublishCommentPanelButton::refresh()
{
    if (contentId_.isNull())
        return;
    std::weak_ptr<VoruzaPublishCommentPanelButton> weak =
        std::static_pointer_cast<VoruzaPublishCommentPanelButton>(shared_from_this());
    const ns::Value asked = contentId_;
    VoruzaPublishNotification::numUnreadCommentNotificationsForWorkInProgressWithId(
        asked, [weak, asked](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            auto self = weak.lock();
            if (!self || !self->isTracking() || self->contentId_.integerValue() != asked.integerValue())
                return;
            auto delegate = self->delegate_.lock();
            if (!response->isSuccessful()) {
                // The network no longer has the work in progress; any other failure, or a reply without a
                // count, leaves the count shown as it was.
                if (response->error && response->error->code() == 404 && delegate)
                    delegate->publishedAssetDeleted(asked);
                return;
            }
            const ns::Value& count = response->result.value();
            self->showCount(VoruzaPublishIntegerValue(count));
            if (delegate)
                delegate->setUnreadCommentCount(count);
        });
}

void VoruzaPublishCommentPanelButton::showCount(std::int64_t count)
{
    unreadCount_ = count;
    badge_->setHidden(count <= 0);
    badge_->setText(count > 0 ? std::to_string(count) : std::string());
    setImage(ui::imageNamed(count > 0 ? "wip_has_comments.png" : "wip_has_no_comments.png"), ui::ControlStateNormal,
             ui::ImageRenderingMode::AlwaysTemplate);
    // The badge grows away from the side it is anchored to.
    badge_->setFrame({animateLeft_ ? -kBadgeSize / 2 : kSize - kBadgeSize / 2, -4, kBadgeSize, kBadgeSize});
}
