#include "publish/comments/VoruzaPublishCommentPanelButton.h"

#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/base/testing/PortfolioCallsTest.h"

#include <gtest/gtest.h>

namespace {

struct Host : VoruzaPublishUnreadCommentsDelegate {
    void publishedAssetDeleted(const ns::Value& id) override { deleted.push_back(id.integerValue()); }
    void setUnreadCommentCount(const ns::Value& count) override { unread = count; }
    std::vector<std::int64_t> deleted;
    ns::Value unread;
};

class CommentPanelButtonTest : public PortfolioCallsTest {
protected:
    // Lets every answer sent so far arrive.
    void settle()
    {
        client->operationQueue()->waitUntilAllOperationsAreFinished();
        ns::RunLoop::main().runUntilIdle();
    }
    std::size_t asked(long wip) const
    {
        return server.requestsTo("/v2/notifications/wips/" + std::to_string(wip) + "/comments/count").size();
    }
};

TEST_F(CommentPanelButtonTest, PollsEveryFifteenSecondsAndStartsAgainForAnotherId)
{
    ui::testing::ApplicationScope app;
    server.setUnreadComments("wips/7", 3);
    auto host = std::make_shared<Host>();
    auto badge = VoruzaPublishCommentPanelButton::initWithOrigin({10, 12}, ns::Value(std::int64_t(7)), host);
    EXPECT_EQ(badge->frame().origin, (ui::Point{10, 12}));
    badge->beginTrackingUnreadComments();
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return badge->unreadCount() == 3; })) << "asked at once";
    EXPECT_EQ(asked(7), 1u);
    EXPECT_EQ(badge->badgeLabel()->text(), "3");
    EXPECT_FALSE(badge->badgeLabel()->isHidden());
    EXPECT_EQ(host->unread.integerValue(), 3);
    app.advance(14.9);
    settle();
    EXPECT_EQ(asked(7), 1u);

    // Another id: the count goes back to 0, and a late answer for the old id is dropped.
    server.holdPath("/v2/notifications/wips/7/comments/count");
    app.advance(0.2);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return server.waitingAt("/v2/notifications/wips/7/comments/count"); }));
    badge->setContentId(ns::Value(std::int64_t(8)));
    EXPECT_EQ(badge->unreadCount(), 0);
    EXPECT_TRUE(badge->badgeLabel()->isHidden());
    server.releasePath("/v2/notifications/wips/7/comments/count");
    settle();
    EXPECT_EQ(asked(7), 2u);
    EXPECT_EQ(badge->unreadCount(), 0);

    // A reply without a count changes nothing shown.
    server.setUnreadComments("wips/8", 2);
    app.advance(15);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return badge->unreadCount() == 2; }));
    server.script("GET", "/v2/notifications/wips/8/comments/count", {200, "{}"}, 1);
    app.advance(15);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return asked(8) == 2; }));
    settle();
    EXPECT_EQ(badge->unreadCount(), 2);
    EXPECT_EQ(badge->badgeLabel()->text(), "2");
    EXPECT_TRUE(host->deleted.empty());

    // Gone from the network.
    server.script("GET", "/v2/notifications/wips/8/comments/count", {404, R"({"valid":false,"code":0})"});
    app.advance(15);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return !host->deleted.empty(); }));
    EXPECT_EQ(host->deleted, std::vector<std::int64_t>{8});
    badge->endTrackingUnreadComments();
    app.advance(30);
    settle();
    EXPECT_EQ(asked(7) + asked(8), 5u) << "no polling once it ended";
}

} // namespace
