#include "publish/comments/VoruzaPublishCommentPanelButton.h"

#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/people/testing/RecordingNotificationService.h"

#include <gtest/gtest.h>

namespace {

using publish_testing::RecordingNotificationService;
using Call = VoruzaPublishNotificationService::Call;

struct Host : VoruzaPublishUnreadCommentsDelegate {
    void publishedAssetDeleted(const ns::Value& id) override { deleted.push_back(id.integerValue()); }
    void setUnreadCommentCount(const ns::Value& count) override { unread = count; }
    std::vector<std::int64_t> deleted;
    ns::Value unread;
};

TEST(CommentPanelButton, PollsEveryFifteenSecondsAndStartsAgainForAnotherId)
{
    ui::testing::ApplicationScope app;
    auto service = RecordingNotificationService::install();
    auto host = std::make_shared<Host>();
    auto badge = VoruzaPublishCommentPanelButton::initWithOrigin({10, 12}, ns::Value(std::int64_t(7)), host);
    EXPECT_EQ(badge->frame().origin, (ui::Point{10, 12}));
    badge->beginTrackingUnreadComments();
    ASSERT_EQ(service->pending.size(), 1u) << "asked at once";
    EXPECT_EQ(service->pending[0].contentId.integerValue(), 7);
    service->answer(ns::Value(std::int64_t(3)));
    EXPECT_EQ(badge->unreadCount(), 3);
    EXPECT_EQ(badge->badgeLabel()->text(), "3");
    EXPECT_FALSE(badge->badgeLabel()->isHidden());
    EXPECT_EQ(host->unread.integerValue(), 3);
    app.advance(14.9);
    EXPECT_EQ(service->count(Call::UnreadForWorkInProgress), 1u);
    app.advance(0.2);
    EXPECT_EQ(service->count(Call::UnreadForWorkInProgress), 2u);

    // Another id: the count goes back to 0, and a late answer for the old id is dropped.
    badge->setContentId(ns::Value(std::int64_t(8)));
    EXPECT_EQ(badge->unreadCount(), 0);
    EXPECT_TRUE(badge->badgeLabel()->isHidden());
    service->answer(ns::Value(std::int64_t(5)));
    EXPECT_EQ(badge->unreadCount(), 0);

    // Gone from the network.
    app.advance(15);
    service->fail(404);
    EXPECT_EQ(host->deleted, std::vector<std::int64_t>{8});
    badge->endTrackingUnreadComments();
    app.advance(30);
    EXPECT_EQ(service->count(Call::UnreadForWorkInProgress), 3u) << "no polling once it ended";
    VoruzaPublishNotificationService::setShared(nullptr);
}

} // namespace
