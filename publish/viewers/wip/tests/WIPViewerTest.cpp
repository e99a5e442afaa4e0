// The work-in-progress viewer against the loopback portfolio network: its entry, the starting revision, the
// strip's sizes, the comments of the revision on screen and a settled swipe to another revision.
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "publish/kit/GXTextField.h"
#include "publish/viewers/GXWIPScrollView.h"
#include "publish/viewers/tests/ViewerTest.h"
#include "publish/viewers/wip/VoruzaPublishWIPDisplayViewController.h"

#include <gmock/gmock.h>

namespace {

using Wip = VoruzaPublishWIPDisplayViewController;

class WipHost : public VoruzaPublishWIPViewDelegate {
public:
    std::vector<std::string> calls;
    std::vector<ns::ErrorPtr> errors;
    void wipLoadDidComplete(const std::shared_ptr<VoruzaPublishWorkInProgress>&) override
    {
        calls.push_back("wipLoadDidComplete");
    }
    void wipLoadDidFail(const ns::ErrorPtr& error) override
    {
        calls.push_back("wipLoadDidFail");
        errors.push_back(error);
    }
    void wipCommentPostSucceeded(const ns::Value& text) override
    {
        calls.push_back("wipCommentPostSucceeded " + (text.string() ? *text.string() : std::string()));
    }
};

// The sizes of the kit's default look, as a host would give them.
class WipSizes : public VoruzaPublishWIPViewCustomizationDelegate {
public:
    ui::Size multiple{285, 306};
    ui::Size single{306, 306};
    double spacing = 7;
    std::optional<ui::Size> wipImageSizeWithMultipleRevisions(bool many) override { return many ? multiple : single; }
    std::optional<double> wipRevisionImageSpacing() override { return spacing; }
};

class WIPViewerTest : public viewer_testing::ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        Wip::registerMaker();
        wipHost = std::make_shared<WipHost>();
    }
    void TearDown() override
    {
        VoruzaPublishScreens::registerMaker(VoruzaPublishWIPDisplayViewControllerClass, nullptr);
        ViewerTest::TearDown();
    }
    std::shared_ptr<Wip> pushedWip(const ns::Value& id, const ns::Value& revision = {},
                                   const std::function<void(Wip&)>& before = nullptr)
    {
        auto screen = Wip::createWithWorkInProgressId(id, revision);
        screen->setDelegate(wipHost);
        if (before)
            before(*screen);
        screen->view()->setFrame(window->bounds());
        window->setRootViewController(screen);
        return screen;
    }
    bool setUp(const Wip& screen) const
    {
        return until([&] { return screen.isSetup() && !screen.isLoading(); });
    }
    std::vector<publish_testing::PortfolioServer::Request> comments(long wip, long revision) const
    {
        return server.requestsTo("/v2/wips/" + std::to_string(wip) + "/" + std::to_string(revision) + "/comments");
    }
    std::shared_ptr<WipHost> wipHost;
};

TEST_F(WIPViewerTest, TheFacadeOpensTheViewerWhichAsksOnlyAfterItRoseAtTheRequestedRevision)
{
    auto& kit = VoruzaPublish::sharedInstance();
    kit.showWorkInProgressWithId(ns::Value(7), ns::Value(71), presenter, wipHost);
    auto screen = std::dynamic_pointer_cast<Wip>(kit.currentComponentController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->delegate(), wipHost);
    scope.advance(0.1);
    ASSERT_TRUE(until([&] { return true; }));
    EXPECT_TRUE(server.requestsTo("/v2/wips/7").empty()) << "nothing is asked while the viewer rises";
    scope.advance(0.15);
    ASSERT_TRUE(setUp(*screen));
    ASSERT_EQ(server.requestsTo("/v2/wips/7").size(), 1u);
    EXPECT_EQ(screen->lastRevisionNumberViewed(), 1u);
    EXPECT_EQ(screen->title(), "Revision 2 of 3");
    ASSERT_TRUE(until([&] { return !comments(7, 71).empty(); }));
    const auto first = comments(7, 71).front();
    EXPECT_EQ(first.query.count("per_page"), 0u);
    EXPECT_EQ(first.query.at("page"), "1");
    EXPECT_TRUE(screen->revisionId().isNull()) << "the asked revision serves the first fetch only";
    EXPECT_EQ(wipHost->calls.front(), "wipLoadDidComplete");
    EXPECT_EQ(screen->descriptionLabel()->text(), "Step 2");
    EXPECT_THAT(screen->dateLabel()->text(), ::testing::MatchesRegex("Nov 1[45] at [0-9]+:15[AP]M"));
}

TEST_F(WIPViewerTest, APushedViewerStartsAtTheNewestForNoOrAnUnknownRevisionAndFailuresReachTheHost)
{
    for (const ns::Value& revision : {ns::Value(), ns::Value(999)}) {
        auto screen = pushedWip(ns::Value(7), revision);
        ASSERT_TRUE(setUp(*screen));
        EXPECT_EQ(screen->lastRevisionNumberViewed(), 0u);
        EXPECT_EQ(screen->title(), "Revision 3 of 3");
    }
    server.script("GET", "/v2/wips/8", {200, R"({"nothing":1})"});
    server.script("GET", "/v2/wips/9", {500, R"({"valid":false})"});
    for (long id : {8L, 9L}) {
        wipHost->calls.clear();
        wipHost->errors.clear();
        auto screen = pushedWip(ns::Value(id));
        ASSERT_TRUE(until([&] { return !wipHost->calls.empty(); }));
        EXPECT_EQ(wipHost->calls, std::vector<std::string>{"wipLoadDidFail"});
        EXPECT_EQ(wipHost->errors.front() != nullptr, id == 9) << id;
        EXPECT_FALSE(screen->isSetup());
    }
}

TEST_F(WIPViewerTest, TheStripPagesOneImagePlusSpacingCentredWithTheNeighboursBeside)
{
    setScreen({0, 0, 320, 568});
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    auto sizes = std::make_shared<WipSizes>();
    auto screen = pushedWip(ns::Value(7), ns::Value(70), [&](Wip& s) { s.setCustomizationDelegate(sizes); });
    ASSERT_TRUE(setUp(*screen));
    screen->view()->layoutIfNeeded();
    const auto& images = screen->revisionImages();
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0]->frame().size, (ui::Size{285, 306}));
    const auto& pager = screen->revisionsScrollView()->scrollView();
    EXPECT_DOUBLE_EQ(pager->frame().width(), 292);
    EXPECT_DOUBLE_EQ(screen->revisionsScrollView()->horizontalInset(), 17.5);
    EXPECT_DOUBLE_EQ(screen->revisionsScrollViewBgView()->frame().height(), 320);
    EXPECT_DOUBLE_EQ(pager->contentSize().width, 876);
    EXPECT_EQ(screen->lastRevisionNumberViewed(), 2u);
    EXPECT_DOUBLE_EQ(pager->contentOffset().x, 584);
    EXPECT_FALSE(screen->dateLabel()->text().empty());
    ui::testing::writeTestPng(ui::testing::render(*window), "wip_viewer_phone_portrait");
}

TEST_F(WIPViewerTest, ASettledSwipeToAnotherRevisionFadesTheRowsAndFetchesItsThread)
{
    auto screen = pushedWip(ns::Value(7));
    ASSERT_TRUE(setUp(*screen));
    ASSERT_TRUE(until([&] { return comments(7, 72).size() == 1; }));
    auto& pager = *screen->revisionsScrollView()->scrollView();
    screen->scrollViewWillBeginDragging(pager);
    pager.setContentOffset({pager.bounds().width(), 0}, false);
    screen->scrollViewDidEndDecelerating(pager);
    scope.advance(0.16);
    ASSERT_TRUE(until([&] { return comments(7, 71).size() == 1; }));
    EXPECT_EQ(screen->title(), "Revision 2 of 3");
    // Settling on the same page changes nothing.
    screen->scrollViewWillBeginDragging(pager);
    screen->scrollViewDidEndDecelerating(pager);
    scope.advance(0.2);
    ASSERT_TRUE(until([&] { return !screen->isLoading(); }));
    EXPECT_EQ(comments(7, 71).size(), 1u);
    EXPECT_EQ(comments(7, 72).size(), 1u);
}

TEST_F(WIPViewerTest, APostGoesToTheRevisionOnScreenWithTheTypedText)
{
    auto screen = pushedWip(ns::Value(7), ns::Value(71));
    ASSERT_TRUE(setUp(*screen));
    ASSERT_TRUE(until([&] { return comments(7, 71).size() == 1; }));
    server.script("POST", "/v2/wips/7/71/comments", {200, R"({"valid":1,"comment_id":55})"});
    screen->commentTextField()->setText("Nice \u58a8");
    screen->postComment();
    ASSERT_TRUE(until([&] { return wipHost->calls.size() >= 2; }));
    const auto posts = server.requestsTo("/v2/wips/7/71/comments");
    ASSERT_FALSE(posts.empty());
    EXPECT_NE(posts.back().body.find("comment="), std::string::npos);
    EXPECT_EQ(wipHost->calls.back(), "wipCommentPostSucceeded Nice \u58a8");
}

} // namespace
