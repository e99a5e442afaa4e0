// The work-in-progress viewer against the loopback portfolio network: its entry, the starting revision, the
// strip's sizes, the comments of the revision on screen and a settled swipe to another revision.
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/system/ActivityViewController.h"
#include "platform/ui/testing/SoftwareKeyboard.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/viewers/GXWIPInfoView.h"
#include "publish/viewers/VoruzaPublishWIPDisplayFooterView.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "publish/kit/GXTextField.h"
#include "publish/kit/lists/GXButton.h"
#include "publish/viewers/GXWIPScrollView.h"
#include "publish/viewers/VoruzaPublishProjectViewerSupport.h"
#include "publish/viewers/zoom/GXZoomableImageView.h"
#include "publish/viewers/tests/ViewerTest.h"
#include "publish/viewers/wip/VoruzaPublishWIPDisplayViewController.h"
#include "platform/net/testing/RecordedRequests.h"

#include <gmock/gmock.h>

namespace {

using Wip = VoruzaPublishWIPDisplayViewController;

// A host that writes down each notice as text in the order it came, so a test can compare whole
// sequences. The fixture shares one between all the screens of a test.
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
        // A null error is stored too, which keeps one entry for each failure. The failure test
        // tells an unreadable answer from a server error by it.
        errors.push_back(error);
    }
    void wipCommentPostSucceeded(const ns::Value& text) override
    {
        // The notice carries a general value; when it holds no string, the record ends after the
        // space instead of dereferencing nothing.
        calls.push_back("wipCommentPostSucceeded " + (text.string() ? *text.string() : std::string()));
    }
    void wipCommentDeleted(const std::shared_ptr<VoruzaPublishComment>& comment) override
    {
        // A missing comment is recorded as 0, so the notice itself is still seen.
        calls.push_back("wipCommentDeleted " + std::to_string(comment ? comment->commentId.integerValue() : 0));
    }
};

// The sizes of the kit's default look, as a host would give them.
class WipSizes : public VoruzaPublishWIPViewCustomizationDelegate {
public:
    // Tests may change these before the screen is pushed, for instance to a lower strip that
    // leaves room for comment rows on the first screen.
    ui::Size multiple{285, 306};
    ui::Size single{306, 306};
    double spacing = 7;
    std::optional<ui::Size> wipImageSizeWithMultipleRevisions(bool many) override { return many ? multiple : single; }
    std::optional<double> wipRevisionImageSpacing() override { return spacing; }
};

// A work in progress of `n` revisions (newest first, ids id*10 + n-1 down to id*10), each with a small and a large
// rendition of a flat colour, and that revision's description; "mature_access" when given.
std::string wipJson(publish_testing::PortfolioServer& server, long id, int n,
                    const std::vector<std::string>& descriptions = {}, const std::string& access = "",
                    bool samePicture = false)
{
    std::string revisions;
    // The loop writes the oldest revision first: r = 0 has the lowest id and the earliest date,
    // and each next one is dated 100 seconds later. The descriptions are matched the same way, so
    // the last one given belongs to the newest revision. With n = 0 the revisions object is empty.
    for (int r = 0; r < n; ++r) {
        const std::string rev = std::to_string(id * 10 + r);
        // Each revision gets a width of its own and so a picture path of its own. For r = 1 the
        // small one is 401 x 300 and the large one 802 x 601, in whole numbers; r = 0 gives 800 x
        // 600 and r = 2 gives 804 x 603. With samePicture all of them name the 400-wide pair.
        const int w = samePicture ? 400 : 400 + r;
        const std::string small = server.pictureURL(w, w * 3 / 4);
        const std::string large = server.pictureURL(2 * w, w * 3 / 2);
        const std::string description = std::size_t(r) < descriptions.size() ? descriptions[std::size_t(r)] : "Step";
        revisions += (r ? "," : "") + std::string("\"") + rev + "\":{\"id\":" + rev + ",\"description\":\"" +
                     description + "\",\"created_on\":" + std::to_string(1700000000 + r * 100) +
                     ",\"images\":{\"small\":{\"url\":\"" + small + "\",\"width\":" + std::to_string(w) +
                     ",\"height\":" + std::to_string(w * 3 / 4) + "},\"large\":{\"url\":\"" + large +
                     "\",\"width\":" + std::to_string(2 * w) + ",\"height\":" + std::to_string(w * 3 / 2) + "}}}";
    }
    // Without an access word the work counts as not mature and the access field is left out
    // altogether, so the viewer isn't gated.
    const std::string mature =
        access.empty() ? "\"mature_content\":0" : "\"mature_content\":1,\"mature_access\":\"" + access + "\"";
    return "{\"wip\":{\"id\":" + std::to_string(id) +
           ",\"title\":\"Work\",\"owner\":{\"id\":1,\"username\":\"owner1\"},\"stats\":{},\"" + "revisions\":{" +
           revisions + "}," + mature + "}}";
}

// A host's sizes for a pad: 581 x 438 in landscape with a 40-point margin, 693 x 520 in portrait.
class WipPadSizes : public VoruzaPublishWIPViewCustomizationDelegate {
public:
    // The flag is read anew at each question, so a test can turn the host to portrait under a
    // living screen and ask for new insets.
    bool landscape = true;
    bool implementsComponentVerticalMargin() const override { return true; }
    double componentVerticalMargin() override { return landscape ? 40 : 0; }
    std::optional<ui::Size> wipImageSizeWithMultipleRevisions(bool) override
    {
        return landscape ? ui::Size{581, 438} : ui::Size{693, 520};
    }
    std::optional<double> wipRevisionImageSpacing() override { return 7; }
};

// Commenting switched off, with the default look's minimum height.
class WipNoComments : public VoruzaPublishWIPViewCustomizationDelegate {
public:
    // Both fields are set by the tests before the push. Left as they are, the host forbids
    // commenting and names no minimum height.
    bool commenting = false;
    std::optional<double> height;
    bool wipShouldAllowCommenting() override { return commenting; }
    std::optional<double> minimumComponentHeight() override { return height; }
};

// Fixture for tests that drive the viewer on screen against the loopback server. It registers the
// screen's maker for one test, gives every pushed screen the recording host, and offers waits for
// the set-up, the pictures and the comment requests.
class WIPViewerTest : public viewer_testing::ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        Wip::registerMaker();
        // A new host for each test starts with an empty record. The fixture holds it, so the
        // record can still be read after a screen is gone.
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
        // The hook runs before view() is first asked for, so customization and zoom delegates are
        // in place when the view is built.
        if (before)
            before(*screen);
        screen->view()->setFrame(window->bounds());
        window->setRootViewController(screen);
        return screen;
    }
    bool setUp(const Wip& screen) const
    {
        // Being set up isn't enough: tests read the comment rows right after this, and those are
        // there only once loading has ended.
        return until([&] { return screen.isSetup() && !screen.isLoading(); });
    }
    // Every revision picture downloaded, for the pictures.
    bool pictured(const Wip& screen) const
    {
        // With no revisions this holds at once, so a test that relies on pictures should first
        // check how many views there are.
        return until([&] {
            return std::all_of(screen.revisionImages().begin(), screen.revisionImages().end(),
                               [](const auto& image) { return !image->image().isNull(); });
        });
    }
    std::vector<publish_testing::PortfolioServer::Request> comments(long wip, long revision) const
    {
        // Fetches and posts share this path and both are in the answer; a test that posts has to
        // tell them apart by method.
        return server.requestsTo("/v2/wips/" + std::to_string(wip) + "/" + std::to_string(revision) + "/comments");
    }
    // The comment rows on screen (placeholders aside).
    static std::vector<std::shared_ptr<GXProjectCommentsTableItem>> commentRows(const Wip& screen)
    {
        std::vector<std::shared_ptr<GXProjectCommentsTableItem>> out;
        for (const auto& object : screen.currentItems())
            if (auto item = std::dynamic_pointer_cast<GXProjectCommentsTableItem>(object))
                out.push_back(item);
        return out;
    }
    static void signInAs(long id)
    {
        // The stored user has nothing but an id. This is the kit's current user, set without
        // touching the sign-in double that auth stands for.
        auto user = VoruzaPublishUser::create();
        user->uniqueID = ns::Value(id);
        VoruzaPublishUser::storeCurrentUser(user);
    }
    std::shared_ptr<WipHost> wipHost;
};

using Server = publish_testing::PortfolioServer;
// This work's revision ids are its own id times 100 plus a number from 0. For work 90 with 20
// revisions the newest is 90 * 100 + 20 - 1 = 9019.
constexpr long kWipManyNewest = Server::kManyRevisionsWip * 100 + Server::kManyRevisions - 1;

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
    // Together with the 0.1 above, 0.25 seconds have now passed, by which time the viewer is up
    // and sends its first request.
    scope.advance(0.15);
    ASSERT_TRUE(setUp(*screen));
    ASSERT_EQ(server.requestsTo("/v2/wips/7").size(), 1u);
    // Revisions are indexed from the newest: 72, 71, 70, so 71 has index 1. The title counts from
    // the oldest instead, 3 - 1 = 2, hence "Revision 2 of 3".
    EXPECT_EQ(screen->lastRevisionNumberViewed(), 1u);
    EXPECT_EQ(screen->title(), "Revision 2 of 3");
    ASSERT_TRUE(until([&] { return !comments(7, 71).empty(); }));
    const auto first = comments(7, 71).front();
    EXPECT_EQ(first.query.count("per_page"), 0u);
    EXPECT_EQ(first.query.at("page"), "1");
    EXPECT_TRUE(screen->revisionId().isNull()) << "the asked revision serves the first fetch only";
    EXPECT_EQ(wipHost->calls.front(), "wipLoadDidComplete");
    EXPECT_EQ(screen->descriptionLabel()->text(), "Step 2");
    // The day and the hour shift with the local time zone, so the pattern leaves both open and
    // fixes the minutes.
    EXPECT_THAT(screen->dateLabel()->text(), ::testing::MatchesRegex("Nov 1[45] at [0-9]+:15[AP]M"));
}

TEST_F(WIPViewerTest, APushedViewerStartsAtTheNewestForNoOrAnUnknownRevisionAndFailuresReachTheHost)
{
    // A revision that the work doesn't have is treated like none at all: the viewer falls back to
    // index 0, the newest.
    for (const ns::Value& revision : {ns::Value(), ns::Value(999)}) {
        auto screen = pushedWip(ns::Value(7), revision);
        ASSERT_TRUE(setUp(*screen));
        EXPECT_EQ(screen->lastRevisionNumberViewed(), 0u);
        EXPECT_EQ(screen->title(), "Revision 3 of 3");
    }
    // Two ways to fail: work 8 gets a good status without a work in it, work 9 a server error. The
    // host hears of both, but only the second comes with an error object.
    server.script("GET", "/v2/wips/8", {200, R"({"nothing":1})"});
    server.script("GET", "/v2/wips/9", {500, R"({"valid":false})"});
    for (long id : {8L, 9L}) {
        // The host is shared by both rounds, so its record is emptied or the second wait would end
        // on the first round's notice.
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
    // The thread belongs to revision 70, the oldest, which is also the revision the viewer is
    // asked to open at.
    server.setRevisionThread(70, 60);
    auto screen = pushedWip(ns::Value(7), ns::Value(70), [&](Wip& s) { s.setCustomizationDelegate(sizes); });
    ASSERT_TRUE(setUp(*screen));
    screen->view()->layoutIfNeeded();
    const auto& images = screen->revisionImages();
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0]->frame().size, (ui::Size{285, 306}));
    const auto& pager = screen->revisionsScrollView()->scrollView();
    // A page is one image and one gap, 285 + 7 = 292, and three of them make 876. The inset
    // centres the image: (320 - 285) / 2 = 17.5 on either side, where the neighbours show.
    // Revision 70 has index 2, so the strip rests at 2 * 292 = 584.
    EXPECT_DOUBLE_EQ(pager->frame().width(), 292);
    EXPECT_DOUBLE_EQ(screen->revisionsScrollView()->horizontalInset(), 17.5);
    EXPECT_DOUBLE_EQ(screen->revisionsScrollViewBgView()->frame().height(), 320);
    EXPECT_DOUBLE_EQ(pager->contentSize().width, 876);
    EXPECT_EQ(screen->lastRevisionNumberViewed(), 2u);
    EXPECT_DOUBLE_EQ(pager->contentOffset().x, 584);
    EXPECT_FALSE(screen->dateLabel()->text().empty());
    // Pictures and rows both arrive after the set-up, so the test waits for each before it draws
    // the window.
    ASSERT_TRUE(pictured(*screen));
    ASSERT_TRUE(until([&] { return commentRows(*screen).size() == 60; }));
    ui::testing::writeTestPng(ui::testing::render(*window), "wip_viewer_phone_portrait");
}

TEST_F(WIPViewerTest, ASettledSwipeToAnotherRevisionFadesTheRowsAndFetchesItsThread)
{
    setScreen({0, 0, 320, 568});
    auto sizes = std::make_shared<WipSizes>();
    // The lower images bring comment rows onto the first screen; the check for visible cells below
    // needs them, since these are the rows that fade.
    sizes->multiple = {285, 120};
    auto screen = pushedWip(ns::Value(7), {}, [&](Wip& s) { s.setCustomizationDelegate(sizes); });
    ASSERT_TRUE(setUp(*screen));
    ASSERT_TRUE(until([&] { return comments(7, 72).size() == 1; }));
    screen->view()->layoutIfNeeded();
    ASSERT_FALSE(screen->tableView()->visibleCells().empty());
    ASSERT_TRUE(pictured(*screen));
    auto& pager = *screen->revisionsScrollView()->scrollView();
    // These three calls stand for a swipe: a drag begins, the strip lands one page on, and the
    // movement comes to rest. The viewer takes up the new revision at the last one.
    screen->scrollViewWillBeginDragging(pager);
    pager.setContentOffset({pager.bounds().width(), 0}, false);
    screen->scrollViewDidEndDecelerating(pager);
    // 0.075 seconds falls inside the fade, so no request may be out yet. The 0.1 that follows
    // brings the time to 0.175, after which the new thread is asked for.
    scope.advance(0.075);
    ui::testing::writeTestPng(ui::testing::render(*window), "wip_viewer_revision_change_mid_fade");
    EXPECT_TRUE(comments(7, 71).empty()) << "the thread is asked once the rows faded";
    scope.advance(0.1);
    ASSERT_TRUE(until([&] { return comments(7, 71).size() == 1; }));
    EXPECT_EQ(screen->title(), "Revision 2 of 3");
    // Settling on the same page changes nothing.
    screen->scrollViewWillBeginDragging(pager);
    screen->scrollViewDidEndDecelerating(pager);
    scope.advance(0.2);
    ASSERT_TRUE(until([&] { return !screen->isLoading(); }));
    // One request for each revision: settling where the strip already was must not fetch the
    // thread again.
    EXPECT_EQ(comments(7, 71).size(), 1u);
    EXPECT_EQ(comments(7, 72).size(), 1u);
}

TEST_F(WIPViewerTest, APostGoesToTheRevisionOnScreenWithTheTypedText)
{
    auto screen = pushedWip(ns::Value(7), ns::Value(71));
    ASSERT_TRUE(setUp(*screen));
    ASSERT_TRUE(until([&] { return comments(7, 71).size() == 1; }));
    server.script("POST", "/v2/wips/7/71/comments", {200, R"({"valid":1,"comment_id":55})"});
    // The text holds a character outside ASCII, so the notice at the end shows that it reaches the
    // host unchanged.
    screen->commentTextField()->setText("Nice \u58a8");
    screen->postComment();
    // The first notice is the completed load, so the post has been answered once there are two.
    ASSERT_TRUE(until([&] { return wipHost->calls.size() >= 2; }));
    // The refresh after the post asks the same path: the post is the one sent by POST.
    std::vector<std::string> posts;
    for (const auto& request : server.requestsTo("/v2/wips/7/71/comments"))
        if (request.method == "POST")
            posts.push_back(request.body);
    ASSERT_EQ(posts.size(), 1u);
    // The body is checked for its field name only; the exact text is checked through the host's
    // notice.
    EXPECT_NE(posts[0].find("comment="), std::string::npos);
    EXPECT_EQ(wipHost->calls.back(), "wipCommentPostSucceeded Nice \u58a8");
}

TEST_F(WIPViewerTest, APadPlacesTheHostsSizesByOrientationAndWithoutAHostTheImagesAreSquares)
{
    struct Case {
        bool landscape;
        ui::Rect window;
        double width, page, inset;
    };
    // In landscape the page is 581 + 7 = 588 and the inset (700 - 581) / 2 = 59.5. In portrait
    // they are 693 + 7 = 700 and (768 - 693) / 2 = 37.5.
    for (const Case& c :
         {Case{true, {0, 0, 700, 768}, 581, 588, 59.5}, Case{false, {0, 0, 768, 1024}, 693, 700, 37.5}}) {
        SCOPED_TRACE(c.landscape);
        setScreen(c.window);
        auto sizes = std::make_shared<WipPadSizes>();
        sizes->landscape = c.landscape;
        // No revision is asked for below, so the viewer opens at the newest, 72, and that is the
        // one given a thread.
        server.setRevisionThread(72, 60);
        auto screen = pushedWip(ns::Value(7), {}, [&](Wip& s) { s.setCustomizationDelegate(sizes); });
        ASSERT_TRUE(setUp(*screen));
        screen->view()->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(screen->revisionImages()[0]->frame().width(), c.width);
        EXPECT_DOUBLE_EQ(screen->revisionsScrollView()->scrollView()->frame().width(), c.page);
        EXPECT_DOUBLE_EQ(screen->revisionsScrollView()->horizontalInset(), c.inset);
        ASSERT_TRUE(pictured(*screen));
        ASSERT_TRUE(until([&] { return commentRows(*screen).size() == 60; }));
        ui::testing::writeTestPng(ui::testing::render(*window),
                                  c.landscape ? "wip_viewer_pad_landscape" : "wip_viewer_pad_portrait");
    }
    // No customization delegate: squares of the width, no spacing, no header or footer, the band the images' height.
    setScreen({0, 0, 320, 568});
    // An empty delegate is not the same as leaving the delegate alone: a screen whose delegate was
    // never set has the default one, with its header and footer.
    auto screen = pushedWip(ns::Value(7), {}, [](Wip& s) { s.setCustomizationDelegate({}); });
    ASSERT_TRUE(setUp(*screen));
    screen->view()->layoutIfNeeded();
    EXPECT_EQ(screen->revisionImages()[0]->frame().size, (ui::Size{320, 320}));
    EXPECT_DOUBLE_EQ(screen->revisionsScrollView()->scrollView()->frame().width(), 320);
    EXPECT_DOUBLE_EQ(screen->revisionsScrollViewBgView()->frame().height(), 320);
    EXPECT_FALSE(screen->wipHeaderView());
    EXPECT_FALSE(screen->wipFooterView());
    // The table footer is a clear strip 14 taller than the tab view.
    ASSERT_TRUE(screen->tableView()->tableFooterView());
    EXPECT_DOUBLE_EQ(screen->tableView()->tableFooterView()->frame().height(), screen->tabViewHeight() + 14);
}

TEST_F(WIPViewerTest, TheDetailsHideAnEmptyDescriptionsHeadingAndWithoutCommentingEndAtTheSeparator)
{
    setScreen({0, 0, 320, 568});
    // Descriptions go from the oldest on, so the newest revision, 301, has the empty one and is
    // the one on screen.
    server.script("GET", "/v2/wips/30", {200, wipJson(server, 30, 2, {"An older step", ""})});
    auto bare = std::make_shared<WipNoComments>();
    auto screen = pushedWip(ns::Value(30), {}, [&](Wip& s) { s.setCustomizationDelegate(bare); });
    ASSERT_TRUE(setUp(*screen));
    screen->view()->layoutIfNeeded();
    EXPECT_TRUE(screen->descriptionHeaderLabel()->isHidden());
    // With the heading hidden the date takes the place at the top of the details instead of
    // leaving a gap above itself.
    EXPECT_DOUBLE_EQ(screen->dateLabel()->frame().minY(), 12);
    EXPECT_FALSE(screen->dateLabel()->text().empty());
    EXPECT_FALSE(screen->addCommentFormView()) << "no form without commenting";
    EXPECT_DOUBLE_EQ(screen->detailsWrapperView()->frame().height(), screen->detailsSeparatorView()->frame().maxY());
    ui::testing::writeTestPng(ui::testing::render(*window), "wip_viewer_empty_description");
    // The older revision has its description under the heading.
    screen->scrollToRevision(1, false);
    auto& pager = *screen->revisionsScrollView()->scrollView();
    screen->scrollViewWillBeginDragging(pager);
    pager.setContentOffset({pager.bounds().width(), 0}, false);
    screen->scrollViewWillBeginDragging(pager);
    screen->scrollViewDidEndDecelerating(pager);
    EXPECT_EQ(screen->lastRevisionNumberViewed(), 1u);
}

TEST_F(WIPViewerTest, InLandscapeShortDetailsPushTheFooterToTheMinimumHeight)
{
    setScreen({0, 0, 1024, 768});
    for (bool commenting : {true, false}) {
        SCOPED_TRACE(commenting);
        auto custom = std::make_shared<WipNoComments>();
        custom->commenting = commenting;
        // 5000 is far more than the details need, so the separator's place is decided by the
        // minimum height and not by the text.
        custom->height = 5000;
        auto screen = pushedWip(ns::Value(7), {}, [&](Wip& s) { s.setCustomizationDelegate(custom); });
        ASSERT_TRUE(setUp(*screen));
        screen->view()->layoutIfNeeded();
        // The separator's frame is measured inside the details view, so that view's own top is
        // taken off along with the part kept below the separator, 116 with commenting and 55
        // without.
        const double target = 5000 - (commenting ? 116 : 55) - screen->detailsWrapperView()->frame().minY();
        EXPECT_DOUBLE_EQ(screen->detailsSeparatorView()->frame().minY(), target);
    }
}

TEST_F(WIPViewerTest, EveryPassScrollsBackToTheRevisionAndARefetchDownloadsOnlyNewPaths)
{
    auto screen = pushedWip(ns::Value(7), ns::Value(71));
    ASSERT_TRUE(setUp(*screen));
    auto& pager = *screen->revisionsScrollView()->scrollView();
    screen->view()->layoutIfNeeded();
    const double page = pager.frame().width();
    EXPECT_DOUBLE_EQ(pager.contentOffset().x, page);
    // The strip moves to the newest while revision 71 stays current. The rotation below can
    // therefore be seen to bring it back.
    screen->scrollToRevision(0, false);
    EXPECT_DOUBLE_EQ(pager.contentOffset().x, 0);
    // A rotation lays out again: the strip goes back to the current revision.
    screen->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::Portrait);
    screen->view()->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(pager.contentOffset().x, page);

    // A refetch that adds a revision keeps the known views and makes one more, in revision order.
    server.script("GET", "/v2/wips/31", {200, wipJson(server, 31, 2)}, 1);
    auto other = pushedWip(ns::Value(31));
    ASSERT_TRUE(setUp(*other));
    // Both large pictures must have been asked for before the refetch, or the count of two at the
    // end would say nothing about repeated downloads.
    ASSERT_TRUE(until([&] {
        return server.requestsTo("/pictures/800x600.png").size() + server.requestsTo("/pictures/802x601.png").size() ==
               2;
    }));
    // This is a copy of the list, so it still holds the old views after the reload changes the
    // screen's own.
    const auto before = other->revisionImages();
    server.script("GET", "/v2/wips/31", {200, wipJson(server, 31, 3)});
    other->reloadWIP();
    ASSERT_TRUE(until([&] { return other->revisionImages().size() == 3 && !other->isWipReloading(); }));
    const auto after = other->revisionImages();
    // The new revision takes index 0 and the known views move up by one. The same objects are
    // expected, not equal ones, as a new view would have to load its picture again.
    EXPECT_EQ(after[1], before[0]);
    EXPECT_EQ(after[2], before[1]);
    EXPECT_EQ(other->wipImagesArray().size(), 3u);
    // 804 x 603 is the large picture of the third revision, the only path that is new after the
    // refetch.
    ASSERT_TRUE(until([&] { return server.requestsTo("/pictures/804x603.png").size() == 1; }));
    EXPECT_EQ(server.requestsTo("/pictures/800x600.png").size() + server.requestsTo("/pictures/802x601.png").size(), 2u)
        << "known paths are not fetched again";
}

TEST_F(WIPViewerTest, TwoRevisionsOfOnePictureEachShowItFromOneDownload)
{
    server.script("GET", "/v2/wips/32", {200, wipJson(server, 32, 2, {}, "", true)});
    auto screen = pushedWip(ns::Value(32));
    ASSERT_TRUE(setUp(*screen));
    const auto& images = screen->revisionImages();
    ASSERT_EQ(images.size(), 2u);
    // Sharing one picture must not mean sharing one view: each revision has its own place in the
    // strip.
    EXPECT_NE(images[0], images[1]);
    ASSERT_TRUE(until([&] { return !images[0]->image().isNull() && !images[1]->image().isNull(); }));
    // The two views wait for the same path, so a single download has to fill both.
    EXPECT_EQ(server.requestsTo("/pictures/800x600.png").size(), 1u);
}

TEST_F(WIPViewerTest, AGatedWorkHidesTheTableUntilTheWayOutRefetchesIt)
{
    // This host takes over the sign-in and only keeps the completion, so the test decides when the
    // sign-in ends.
    struct Login : VoruzaPublishWIPViewCustomizationDelegate {
        std::function<void()> completion;
        bool implementsRequestLoginWithCompletion() const override { return true; }
        void requestLoginWithCompletion(std::function<void()> done) override { completion = std::move(done); }
    };
    auto login = std::make_shared<Login>();
    // The gated answer is given once. The fetch after the sign-in then gets the server's own, open
    // work, which the screen can set up.
    server.script("GET", "/v2/wips/33", {200, wipJson(server, 33, 3, {}, "logged-out")}, 1);
    auto screen = pushedWip(ns::Value(33), {}, [&](Wip& s) { s.setCustomizationDelegate(login); });
    // The wait is for the work alone: a gated screen doesn't become set up, so setUp() would not
    // hold here.
    ASSERT_TRUE(until([&] { return screen->wip() != nullptr; }));
    // The appearance is announced by hand, because the gate's alert is shown in answer to it.
    screen->viewDidAppear(false);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_FALSE(screen->isSetup());
    EXPECT_DOUBLE_EQ(screen->tableView()->alpha(), 0);
    ui::testing::writeTestPng(ui::testing::render(*window), "wip_viewer_gated");
    alert->chooseAction(*alert->actions()[1]);
    scope.advance(0.5);
    ASSERT_TRUE(login->completion);
    login->completion();
    // The table is visible as soon as the completion runs, before the second fetch has been
    // answered.
    EXPECT_DOUBLE_EQ(screen->tableView()->alpha(), 1);
    ASSERT_TRUE(until([&] { return server.requestsTo("/v2/wips/33").size() == 2 && screen->isSetup(); }));

    // Turn Off: the setting is posted, then the work is fetched again; still gated, the alert comes back.
    server.script("GET", "/v2/wips/34", {200, wipJson(server, 34, 3, {}, "restricted-safe")});
    auto other = pushedWip(ns::Value(34));
    ASSERT_TRUE(until([&] { return other->wip() != nullptr; }));
    other->viewDidAppear(false);
    alert = std::dynamic_pointer_cast<ui::AlertController>(other->presentedViewController());
    ASSERT_TRUE(alert);
    // Posts are counted from here, so that the check below sees just the one made by the chosen
    // action.
    const auto posted = server.requestsTo("/v2/settings/browsing").size();
    alert->chooseAction(*alert->actions()[1]);
    ASSERT_TRUE(until([&] { return server.requestsTo("/v2/wips/34").size() == 2; }));
    EXPECT_EQ(server.requestsTo("/v2/settings/browsing").size(), posted + 1);
    scope.advance(0.5);
    ASSERT_TRUE(until(
        [&] { return std::dynamic_pointer_cast<ui::AlertController>(other->presentedViewController()) != nullptr; }));
    // The variable still holds the first alert, so its address can't have been used again and a
    // different pointer means a new alert.
    EXPECT_NE(other->presentedViewController(), alert) << "the alert returns for a work still gated";
}

TEST_F(WIPViewerTest, InsetsFollowTheKeyboardAndTheMarginAndTheOverlayKeepsItsMinimum)
{
    auto sizes = std::make_shared<WipPadSizes>();
    auto screen = pushedWip(ns::Value(7), {}, [&](Wip& s) { s.setCustomizationDelegate(sizes); });
    ASSERT_TRUE(setUp(*screen));
    screen->view()->layoutIfNeeded();
    const double tab = screen->tabViewHeight();
    // Keyboard down, margin 40: the bar's 60 over the tab area, less the margin.
    EXPECT_DOUBLE_EQ(screen->tableView()->contentInset().bottom, tab + 60 - 40);
    // The flag alone changes nothing on screen; updateInsets() asks the host again, gets a margin
    // of 0, and the 40 taken off before is back.
    sizes->landscape = false;
    screen->updateInsets();
    EXPECT_DOUBLE_EQ(screen->tableView()->contentInset().bottom, tab + 60);
    EXPECT_GE(screen->rectForOverlayView().height(), 88);

    // The keyboard up adds its height less the tab area and the table footer.
    {
        // The block bounds the keyboard's life, so the last check of the overlay runs without it.
        ui::testing::SoftwareKeyboard keyboard(260);
        ASSERT_TRUE(screen->commentTextField()->becomeFirstResponder());
        scope.advance(0.5);
        ASSERT_TRUE(screen->isKeyboardUp());
        const double footer = screen->tableView()->tableFooterView()->frame().height();
        // Up to 260 points come from the keyboard, less what the tab area and the table footer
        // already cover. The tab height cancels out, so the inset is 320 less the footer.
        EXPECT_DOUBLE_EQ(screen->tableView()->contentInset().bottom, tab + 60 + 260 - tab - footer);
        screen->hideKeyboardIfPresent();
        scope.advance(0.5);
    }
    // A table only 50 points high has less room than the overlay's minimum, so the height must be
    // held at 88.
    screen->tableView()->setFrame({0, 0, 700, 50});
    EXPECT_DOUBLE_EQ(screen->rectForOverlayView().height(), 88);
}

TEST_F(WIPViewerTest, TheFooterOpensTheInfoInAPopoverOnAPadOnceAtATimeAndModallyOnAPhone)
{
    auto screen = pushedWip(ns::Value(7));
    ASSERT_TRUE(setUp(*screen));
    // The footer is handed out as a plain view; the cast is needed to reach its buttons.
    auto* footer = dynamic_cast<VoruzaPublishWIPDisplayFooterView*>(screen->wipFooterView().get());
    ASSERT_TRUE(footer);
    footer->viewInfoButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    auto popover = screen->popoverController();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_TRUE(std::dynamic_pointer_cast<VoruzaPublishWIPInfoController>(popover->contentViewController()));
    EXPECT_EQ(popover->popoverContentSize(), (ui::Size{320, 380}));
    // The content is remembered before the second tap. If the tap opened the info anew, a
    // different controller would be found here.
    const auto content = popover->contentViewController();
    footer->viewInfoButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(screen->popoverController()->contentViewController(), content) << "a second tap does nothing";
    popover->dismissPopoverAnimated(false);
    scope.advance(0.5);

    setScreen({0, 0, 320, 568});
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    auto phone = pushedWip(ns::Value(7));
    ASSERT_TRUE(setUp(*phone));
    auto* phoneFooter = dynamic_cast<VoruzaPublishWIPDisplayFooterView*>(phone->wipFooterView().get());
    ASSERT_TRUE(phoneFooter);
    // Here the share button is pressed, not the info button: on a phone the activity sheet is
    // presented by the screen itself.
    phoneFooter->shareButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    scope.advance(0.5);
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::ActivityViewController>(phone->presentedViewController()));
}

TEST_F(WIPViewerTest, CreatedFromAWorkItFetchesItAnewByItsIdAndAPostReplyAfterClosingDoesNothing)
{
    auto given = std::make_shared<VoruzaPublishWorkInProgress>();
    // The given work carries nothing but its id. The viewer takes that id and has no work of its
    // own until the fetch is answered.
    given->workInProgressId = ns::Value(9);
    auto screen = Wip::createWithWorkInProgress(given);
    EXPECT_EQ(screen->wipId().integerValue(), 9);
    EXPECT_FALSE(screen->wip());
    screen->setIsTalentSearch(true);
    screen->setDelegate(wipHost);
    screen->view()->setFrame(window->bounds());
    window->setRootViewController(screen);
    ASSERT_TRUE(setUp(*screen));
    ASSERT_EQ(server.requestsTo("/v2/wips/9").size(), 1u);
    EXPECT_EQ(server.requestsTo("/v2/wips/9")[0].query.count("talent"), 0u) << "the flag is stored only";

    // Holding the path keeps the post unanswered, so the screen can be closed while it is under
    // way.
    server.holdPath("/v2/wips/9/92/comments");
    screen->commentTextField()->setText("Late");
    screen->postComment();
    ASSERT_TRUE(until([&] { return server.waitingAt("/v2/wips/9/92/comments") == 1; }));
    std::weak_ptr<Wip> weak = screen;
    window->setRootViewController(presenter);
    // The window has already let go of the screen, and now the test does too. This has to happen
    // before the path is released, or the answer would still find the viewer open.
    screen.reset();
    server.releasePath("/v2/wips/9/92/comments");
    ASSERT_TRUE(until([&] { return server.waitingAt("/v2/wips/9/92/comments") == 0; }));
    scope.advance(0.5);
    // The whole line is counted, so other notices recorded before the closing, such as the
    // completed load, don't disturb the check.
    EXPECT_EQ(std::count(wipHost->calls.begin(), wipHost->calls.end(), "wipCommentPostSucceeded Late"), 0);
}

TEST_F(WIPViewerTest, DetailsEndingOnTheFirstScreenLockTheBarAndLongerOnesLetItFollowThem)
{
    setScreen({0, 0, 320, 568});
    std::string longText;
    for (int i = 0; i < 80; ++i)
        longText += "A long description of the step, with the long walk home over the hill. ";
    // The second description is the newest revision's and so the one on screen: a single word for
    // work 35, eighty sentences for work 36.
    server.script("GET", "/v2/wips/35", {200, wipJson(server, 35, 2, {"", "Short"})});
    server.script("GET", "/v2/wips/36", {200, wipJson(server, 36, 2, {"", longText})});
    for (long id : {35L, 36L}) {
        SCOPED_TRACE(id);
        auto screen = pushedWip(ns::Value(id), {}, [](Wip& s) { s.setCustomizationDelegate({}); });
        ASSERT_TRUE(setUp(*screen));
        screen->view()->layoutIfNeeded();
        EXPECT_EQ(screen->isCommentBarAlwaysLockedToBottom(), id == 35);
        // A locked bar is placed in the screen's own view, over the table, while an unlocked one
        // lives elsewhere and scrolls along with the details.
        EXPECT_EQ(screen->addCommentFormView()->superview() == screen->view().get(), id == 35);
        if (id == 36)
            EXPECT_DOUBLE_EQ(screen->addCommentFormView()->frame().minY(),
                             screen->detailsSeparatorView()->frame().maxY());
    }
}

TEST_F(WIPViewerTest, TheThreadRunsOldestFirstMarksTheOwnersCommentsAndShowsPlaceholdersForNone)
{
    // The server sends the thread newest first, ids 3, 2, 1, and the rows must come out as 1, 2,
    // 3. The second comment is by user 1, the work's owner, so it alone carries the mark.
    server.script("GET", "/v2/wips/7/72/comments",
                  {200,
                   R"({"comments":[{"id":3,"comment":"third","created_on":1700000300,"user":{"id":2,"username":"b"}},)"
                   R"({"id":2,"comment":"second","created_on":1700000200,"user":{"id":1,"username":"owner1"}},)"
                   R"({"id":1,"comment":"first","created_on":1700000100,"user":{"id":3,"username":"c"}}]})"});
    server.script("GET", "/v2/wips/7/71/comments", {200, R"({"comments":[]})"});
    auto screen = pushedWip(ns::Value(7));
    ASSERT_TRUE(setUp(*screen));
    auto rows = screen->currentItems();
    ASSERT_EQ(rows.size(), 3u);
    std::vector<long> ids;
    std::vector<bool> owners;
    for (const auto& row : rows) {
        auto item = std::dynamic_pointer_cast<GXProjectCommentsTableItem>(row);
        ASSERT_TRUE(item);
        ids.push_back(item->comment->commentId.integerValue());
        owners.push_back(item->ownerComment);
    }
    EXPECT_EQ(ids, (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(owners, (std::vector<bool>{false, true, false}));
    auto* footer = dynamic_cast<VoruzaPublishWIPDisplayFooterView*>(screen->wipFooterView().get());
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->commentsHeaderLabel()->text(), "Comments (3)");

    // The older revision has no comments: three placeholders, and the count says 0.
    auto& pager = *screen->revisionsScrollView()->scrollView();
    screen->scrollViewWillBeginDragging(pager);
    pager.setContentOffset({pager.bounds().width(), 0}, false);
    screen->scrollViewDidEndDecelerating(pager);
    scope.advance(0.2);
    ASSERT_TRUE(until([&] { return comments(7, 71).size() == 1 && !screen->isLoading(); }));
    // Three placeholders are as many as the three comments before, so the number alone proves
    // nothing; the type of each row does.
    ASSERT_TRUE(until([&] { return screen->currentItems().size() == 3; }));
    for (const auto& row : screen->currentItems())
        EXPECT_TRUE(std::dynamic_pointer_cast<GXProjectMockCommentsTableItem>(row));
    EXPECT_EQ(footer->commentsHeaderLabel()->text(), "Comments (0)");
}

TEST_F(WIPViewerTest, TheDetailsAndTheFormTakeTheirLooks)
{
    auto screen = pushedWip(ns::Value(7));
    ASSERT_TRUE(setUp(*screen));
    screen->view()->layoutIfNeeded();
    EXPECT_EQ(screen->descriptionHeaderLabel()->textColor(), (ui::Color{158 / 255.0, 162 / 255.0, 171 / 255.0, 1}));
    ASSERT_TRUE(screen->commentPostButton());
    EXPECT_EQ(screen->commentPostButton()->titleColorForState(ui::ControlStateNormal), project_viewer::accentColor());
    ASSERT_TRUE(screen->wipHeaderViewContent());
    EXPECT_EQ(screen->wipHeaderViewContent()->frame().minX(), 0);
    // The grey behind the details starts 6 above the strip's band.
    EXPECT_EQ(screen->tableHeaderBgView()->frame().minY(), screen->revisionsScrollViewBgView()->frame().minY() - 6);

    // The field's corners are rounded off: its corner pixel is not its grey.
    auto& field = *screen->commentTextField();
    field.layoutIfNeeded();
    // Drawn at scale 2 and converted to a known layout of four bytes for each pixel, with alpha as
    // the last, so the bytes can be read directly.
    const cg::Image drawn = ui::testing::render(field, 2).converted(cg::PixelFormat::RGBA8Premultiplied);
    const int w = drawn.width(), h = drawn.height();
    // The field must be wide enough for its middle and its corners to be different pixels.
    ASSERT_GT(w, 20);
    const std::uint8_t* middle = drawn.row(h / 2) + 4 * (w / 2);
    EXPECT_EQ(middle[3], 255) << "the field is filled";
    // A corner counts as rounded off when less than half covered. Alpha is tested and not colour,
    // so the shade of the field doesn't matter.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}})
        EXPECT_LT(drawn.row(y)[4 * x + 3], 128) << x << "," << y;
}

TEST_F(WIPViewerTest, TheRevisionsZoomOnlyWhenTheHostTakesTheZoom)
{
    auto plain = pushedWip(ns::Value(7));
    ASSERT_TRUE(setUp(*plain));
    // An empty list would let the loop below pass without checking a single image.
    ASSERT_FALSE(plain->revisionImages().empty());
    for (const auto& image : plain->revisionImages())
        EXPECT_FALSE(image->isZoomable());

    auto zoom = std::make_shared<GXZoomableImageViewDelegate>();
    auto zooming = pushedWip(ns::Value(7), {}, [&](Wip& s) { s.setZoomDelegate(zoom); });
    ASSERT_TRUE(setUp(*zooming));
    ASSERT_FALSE(zooming->revisionImages().empty());
    for (const auto& image : zooming->revisionImages())
        EXPECT_TRUE(image->isZoomable());
}

TEST_F(WIPViewerTest, SignedOutTheFieldAsksToSignInAndDoesNotEdit)
{
    // Signing out comes before the push, so the viewer is signed out from its first moment.
    auth->signOut();
    auto screen = pushedWip(ns::Value(7));
    ASSERT_TRUE(setUp(*screen));
    auto field = screen->commentTextField();
    ASSERT_TRUE(field);
    // The field asks before it takes the keyboard: signed out, no.
    EXPECT_FALSE(screen->textFieldShouldBeginEditing(*field));
    scope.advance(1);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Log In to Folivo to Leave Feedback on Work");
}

TEST_F(WIPViewerTest, AFingerOnTheStripKeepsOtherTouchesOffTheScreen)
{
    auth->signOut();
    auto screen = pushedWip(ns::Value(7));
    ASSERT_TRUE(setUp(*screen));
    screen->view()->layoutIfNeeded();
    auto field = screen->commentTextField();
    // The points below are in the window's coordinates, which the field only has once it is in a
    // window.
    ASSERT_TRUE(field && field->window());
    const ui::Rect f = field->convertRectToView(field->bounds(), nullptr);
    const ui::Point fieldCentre{f.minX() + f.width() / 2, f.minY() + f.height() / 2};
    auto& pager = *screen->revisionsScrollView()->scrollView();
    const ui::Rect p = pager.convertRectToView(pager.bounds(), nullptr);
    // Left of the first revision, in the strip's margin: the strip itself, not a picture, takes the finger.
    const ui::Point onStrip{p.minX() - 5, p.minY() + p.height() / 2};
    // The point is 5 to the left of the pager's own frame, yet the pager must answer for it: the
    // strip passes touches in its margins on. Otherwise the finger below would rest on something
    // else.
    ASSERT_EQ(window->hitTest(onStrip, nullptr).get(), &pager);
    ui::testing::TouchDriver touches(window);
    // A second passes before each look, so an alert that is on its way counts as shown.
    const auto alerted = [&] {
        scope.advance(1);
        return std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController()) != nullptr;
    };
    // While a finger rests on the strip a tap on the field reaches nothing; alone it asks to sign in.
    const int finger = touches.down(onStrip);
    // This tap falls on the field while the first finger is still down, and must not get as far as
    // asking for the sign-in.
    touches.tap(fieldCentre);
    EXPECT_FALSE(alerted());
    touches.up(finger);
    scope.advance(1);
    touches.tap(fieldCentre);
    EXPECT_TRUE(alerted());
}

TEST_F(WIPViewerTest, DeletingTheOnlyCommentLeavesThreePlaceholders)
{
    // The id is that of the comment's author, which makes the row one this user may delete.
    signInAs(3);
    server.script(
        "GET", "/v2/wips/7/72/comments",
        {200, R"({"comments":[{"id":5,"comment":"mine","created_on":1700000100,"user":{"id":3,"username":"c"}}]})"});
    server.script("DELETE", "/v2/wips/7/72/comments/5", {200, R"({"valid":1})"});
    auto screen = pushedWip(ns::Value(7));
    ASSERT_TRUE(setUp(*screen));
    ASSERT_TRUE(until([&] { return commentRows(*screen).size() == 1; }));
    screen->tableViewCommitEditingStyle(*screen->tableView(), ui::TableViewCellEditingStyle::Delete, {0, 0});
    // No wait comes between the deletion and this check: the placeholders take the row's place at
    // once, before the server has answered.
    ASSERT_EQ(screen->currentItems().size(), 3u);
    for (const auto& row : screen->currentItems())
        EXPECT_TRUE(std::dynamic_pointer_cast<GXProjectMockCommentsTableItem>(row));
    ASSERT_TRUE(until([&] { return !server.requestsTo("/v2/wips/7/72/comments/5").empty(); }));
}

TEST_F(WIPViewerTest, AWorkWithoutRevisionsCountsNoneAndOneRevisionTakesTheSingleSize)
{
    setScreen({0, 0, 320, 568});
    server.script("GET", "/v2/wips/37", {200, wipJson(server, 37, 0)});
    auto empty = pushedWip(ns::Value(37));
    ASSERT_TRUE(until([&] { return empty->isSetup(); }));
    EXPECT_EQ(empty->title(), "Revision 0 of 0");
    EXPECT_TRUE(empty->revisionImages().empty());
    EXPECT_TRUE(empty->descriptionLabel()->text().empty());
    EXPECT_TRUE(empty->dateLabel()->text().empty());
    // Without revisions there is nothing at index 0, so the viewer must answer with null values
    // and not reach into an empty list.
    EXPECT_TRUE(empty->currentRevisionId().isNull());
    EXPECT_TRUE(empty->currentRevisionImage().isNull());

    auto sizes = std::make_shared<WipSizes>();
    server.script("GET", "/v2/wips/38", {200, wipJson(server, 38, 1)});
    auto one = pushedWip(ns::Value(38), {}, [&](Wip& s) { s.setCustomizationDelegate(sizes); });
    ASSERT_TRUE(setUp(*one));
    one->view()->layoutIfNeeded();
    ASSERT_EQ(one->revisionImages().size(), 1u);
    // One revision is enough to change the size: 306 x 306 here, where the same host gives 285 x
    // 306 for several.
    EXPECT_EQ(one->revisionImages()[0]->frame().size, (ui::Size{306, 306}));
}

} // namespace

TEST_F(WIPViewerTest, TwentyRevisionsOpenAtTheNewestWhoseSixtyCommentsMarkOnlyTheFirstOwner)
{
    setScreen({0, 0, 320, 568});
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    auto sizes = std::make_shared<WipSizes>();
    auto screen =
        pushedWip(ns::Value(Server::kManyRevisionsWip), {}, [&](Wip& s) { s.setCustomizationDelegate(sizes); });
    ASSERT_TRUE(setUp(*screen));
    screen->view()->layoutIfNeeded();
    EXPECT_EQ(screen->title(), "Revision 20 of 20");
    ASSERT_EQ(screen->revisionImages().size(), 20u);
    const auto& pager = screen->revisionsScrollView()->scrollView();
    // Twenty pages of 285 + 7 = 292 make 5840.
    EXPECT_DOUBLE_EQ(pager->contentSize().width, 20 * 292);
    EXPECT_EQ(screen->lastRevisionNumberViewed(), 0u) << "the newest comes first";
    EXPECT_DOUBLE_EQ(pager->contentOffset().x, 0);
    ASSERT_TRUE(until([&] { return commentRows(*screen).size() == 60; }));
    // Oldest first; the work's owners are people 1 and 2, and only the first one's comments carry the mark.
    const auto rows = commentRows(*screen);
    bool secondOwnerWrote = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const long author = rows[i]->comment->user->uniqueID.integerValue();
        // The ids rise with the row, from the revision's id times 1000 plus 1: 9019001 for the
        // first row and 9019060 for the last. That proves the order, oldest first.
        EXPECT_EQ(rows[i]->comment->commentId.integerValue(), kWipManyNewest * 1000 + long(i) + 1);
        EXPECT_EQ(rows[i]->ownerComment, author == 1) << i;
        secondOwnerWrote |= author == 2;
    }
    EXPECT_TRUE(secondOwnerWrote) << "the thread must hold the second owner's comments to show they go unmarked";
    ASSERT_TRUE(until([&] {
        // Indexes 18 and 19 are the two oldest revisions, so this shows that pictures far from the
        // visible end of the strip are loaded too.
        return !screen->revisionImages().back()->image().isNull() && !screen->revisionImages()[18]->image().isNull();
    }));
    // The table is scrolled until the second row starts 120 points below its top, so that the
    // drawing shows the comments.
    screen->tableView()->setContentOffset({0, screen->tableView()->rectForRowAtIndexPath({0, 1}).minY() - 120});
    ui::testing::writeTestPng(ui::testing::render(*window), "wip_viewer_phone_sixty_comments");
}

TEST_F(WIPViewerTest, AuthorsDeleteTheirOwnCommentsTheWorksOwnersEveryOneAndNobodySignedOut)
{
    struct Case {
        const char* name;
        std::optional<long> user;
        std::function<bool(long author)> editable;
    };
    // The function in each case restates the rule by author: the reader may delete what the reader
    // wrote, an owner all of it, and nobody anything when signed out.
    const Case cases[] = {
        {"the reader", Server::kThreadReader, [](long author) { return author == Server::kThreadReader; }},
        {"the second owner", 2, [](long) { return true; }},
        {"signed out", std::nullopt, [](long) { return false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The user stored in the round before is removed first, otherwise the signed-out case
        // would run as the second owner.
        VoruzaPublishUser::storeCurrentUser(nullptr);
        if (c.user)
            signInAs(*c.user);
        auto screen = pushedWip(ns::Value(Server::kManyRevisionsWip));
        ASSERT_TRUE(setUp(*screen));
        ASSERT_TRUE(until([&] { return commentRows(*screen).size() == 60; }));
        auto table = screen->tableView();
        const auto rows = commentRows(*screen);
        int editable = 0;
        for (long row = 0; row < long(rows.size()); ++row) {
            const bool may = c.editable(rows[std::size_t(row)]->comment->user->uniqueID.integerValue());
            editable += may;
            EXPECT_EQ(screen->tableViewCanEditRowAtIndexPath(*table, {0, row}), may) << row;
            // Whether a row can be edited and how it is edited are asked separately, and the two
            // answers have to agree for each row.
            EXPECT_EQ(screen->tableViewEditingStyleForRowAtIndexPath(*table, {0, row}),
                      may ? ui::TableViewCellEditingStyle::Delete : ui::TableViewCellEditingStyle::None)
                << row;
        }
        EXPECT_EQ(editable > 0, c.user.has_value());
        // The second owner may delete all 60, which is below 61. For the other two cases at least
        // one row must be out of reach, hence below 60.
        EXPECT_LT(editable, c.user == 2 ? 61 : 60);
    }
}

TEST_F(WIPViewerTest, ADeletedCommentLeavesAtOnceTheHostHearsAfterTheServerAndARefusalBringsItBack)
{
    signInAs(Server::kThreadReader);
    auto screen = pushedWip(ns::Value(Server::kManyRevisionsWip));
    ASSERT_TRUE(setUp(*screen));
    ASSERT_TRUE(until([&] { return commentRows(*screen).size() == 60; }));
    auto table = screen->tableView();
    const auto rows = commentRows(*screen);
    // The thread holds comments of several people; one by the signed-in reader is needed, since
    // only such a row can be deleted in this test.
    const auto own = std::find_if(rows.begin(), rows.end(), [](const auto& row) {
        return row->comment->user->uniqueID.integerValue() == Server::kThreadReader;
    });
    ASSERT_NE(own, rows.end());
    // The position is kept, because the refused comment has to return to this very row and not to
    // the end.
    const long row = long(own - rows.begin());
    const long id = (*own)->comment->commentId.integerValue();
    const std::string path = "/v2/wips/90/" + std::to_string(kWipManyNewest) + "/comments/" + std::to_string(id);

    // Refused: the row comes back at its place with the server's reason, and the host hears nothing.
    server.script("DELETE", path, {403, R"({"valid":0,"messages":[{"message":"Not yours to delete"}]})"}, 1);
    screen->tableViewCommitEditingStyle(*table, ui::TableViewCellEditingStyle::Delete, {0, row});
    EXPECT_EQ(commentRows(*screen).size(), 59u) << "the row goes at once";
    ASSERT_TRUE(until([&] { return commentRows(*screen).size() == 60; }));
    EXPECT_EQ(commentRows(*screen)[std::size_t(row)]->comment->commentId.integerValue(), id);
    scope.advance(1);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Not yours to delete");
    // The alert is closed before the next deletion, so it can't be mistaken for a later one.
    alert->chooseAction(*alert->actions().at(0));
    scope.advance(1);

    // Kept: the host hears of it only after the server's answer, and the server's thread no longer holds it.
    server.holdPath(path);
    screen->tableViewCommitEditingStyle(*table, ui::TableViewCellEditingStyle::Delete, {0, row});
    // With the answer held back, the row is already gone while the host has heard nothing. This is
    // the moment the next two checks are about.
    ASSERT_TRUE(until([&] { return server.waitingAt(path) == 1; }));
    EXPECT_EQ(commentRows(*screen).size(), 59u);
    // rfind from position 0 asks whether the line begins with the word, and the check for an empty
    // record keeps back() from being called on nothing.
    EXPECT_TRUE(wipHost->calls.empty() || wipHost->calls.back().rfind("wipCommentDeleted", 0) != 0);
    server.releasePath(path);
    ASSERT_TRUE(
        until([&] { return !wipHost->calls.empty() && wipHost->calls.back().rfind("wipCommentDeleted", 0) == 0; }));
    EXPECT_EQ(wipHost->calls.back(), "wipCommentDeleted " + std::to_string(id));
    EXPECT_EQ(ns::testing::lastOf(server.requestsTo(path)).method, "DELETE");
    // No script answers this second deletion, so the server carries it out itself and its thread
    // falls from 60 to 59.
    EXPECT_EQ(server.revisionCommentIds(kWipManyNewest).size(), 59u);

    // Refused after the strip moved to the revision before, which has no comments: its placeholders stay.
    const long next = commentRows(*screen).front()->comment->commentId.integerValue();
    const std::string nextPath = "/v2/wips/90/" + std::to_string(kWipManyNewest) + "/comments/" + std::to_string(next);
    server.script("DELETE", nextPath, {500, R"({"valid":0})"}, 1);
    // The refusal is held back so that the strip can move on before it arrives.
    server.holdPath(nextPath);
    screen->tableViewCommitEditingStyle(*table, ui::TableViewCellEditingStyle::Delete, {0, 0});
    ASSERT_TRUE(until([&] { return server.waitingAt(nextPath) == 1; }));
    auto& strip = *screen->revisionsScrollView()->scrollView();
    screen->scrollViewWillBeginDragging(strip);
    strip.setContentOffset({strip.contentOffset().x + strip.bounds().width(), 0}, false);
    screen->scrollViewDidEndDecelerating(strip);
    scope.advance(0.2);
    ASSERT_TRUE(until([&] { return comments(90, kWipManyNewest - 1).size() == 1 && !screen->isLoading(); }));
    // Released only when the other revision's thread is in, so the refusal meets a screen that
    // shows something else.
    server.releasePath(nextPath);
    ASSERT_TRUE(until([&] { return screen->presentedViewController() != nullptr; }));
    // The refused comment belongs to the revision left behind, so it must not be put among the
    // three placeholders here, though its alert is still shown.
    EXPECT_TRUE(commentRows(*screen).empty());
    EXPECT_EQ(screen->currentItems().size(), 3u);
}
