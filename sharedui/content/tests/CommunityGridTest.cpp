/*
 * Exercises the community grid through its whole screen: filling, paging, retries, alerts,
 * choosing a project and layout. A test prepares the host's values, the network state and the
 * server's answers, then makes the screen, which asks for the first page by itself, so the
 * preparation has to come first. From there answered() waits for a request to end, and advancing
 * the application's clock runs the retry delays and animations. The paging trigger and the outcome
 * chosen for a first-page answer are also checked directly, with plain numbers and errors.
 */
#include "sharedui/content/community/OGQCommunityProjectCollectionView.h"
#include "platform/ui/controls/Label.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/testing/DeviceRotation.h"
#include "sharedui/base/OGQActivityIndicatorView.h"
#include "sharedui/content/feed/OGQCommunityCollectionData.h"
#include "sharedui/content/feed/OGQCommunityProjectAsset.h"
#include "sharedui/content/community/OGQCommunityProjectCollectionViewCell.h"
#include "sharedui/content/community/OGQCommunityView.h"
#include "sharedui/content/community/OGQCommunityViewController.h"
#include "sharedui/content/OGQContentNotifications.h"
#include "sharedui/content/tests/CommunityFixture.h"

#include "model/auth/base/VoruzaUXAuthManager.h"

namespace {

// Names a portfolio carries: long ones, accents, scripts other than Latin.
const char* const kNames[] = {
    "Étude for a Quiet Harbour at Dawn, with Gulls and the Last Fishing Boats Coming In",
    "Çà et là",
    "夜の街",
    "Москва под снегом",
    "حديقة الليل",
    "Ωκεανός",
    "Żółć i błękit",
    "São João",
    "한밤의 정원",
    "Straße",
};

// Lets the serializer do the quoting and escaping. The text Straße becomes ["Straße"], and
// dropping the first and last character leaves "Straße" with its quotes. If serializing fails, the
// fallback yields an empty JSON string, so the record around it still parses.
std::string jsonString(const std::string& text)
{
    // As one element of an array, whose brackets then go.
    const std::string array =
        ns::JSONSerialization::dataWithJSONObject(ns::Value(ns::Array::create({ns::Value(text)}))).value_or("[\"\"]");
    return array.substr(1, array.size() - 2);
}

// Leaves the making of the screen to the test, because the first request starts with it and
// already depends on the host's collection id and the server's pages.
class CommunityGridTest : public content_testing::CommunityFixture {
protected:
    // The stand-alone screen in the window.
    void makeScreen()
    {
        screen = OGQCommunityViewController::initWithCommunityDelegate(host);
        window->addSubview(screen->view());
    }
    // Looked up through the screen on each call, so it follows a screen made anew within a test.
    // Call makeScreen() first; `screen` is null until then.
    std::shared_ptr<OGQCommunityProjectCollectionView> grid() const
    {
        return screen->communityView()->communityProjectCollectionView();
    }
    // Returns at once when no request is running, so call it after the step that starts one. A
    // failed ASSERT leaves this helper but not the calling test, which then runs on.
    void answered()
    {
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return !grid()->networkRequestInProgress(); }));
    }
    // `count` projects from `firstId` with the names above, each with its covers and one owner who answers.
    void setNamedPage(long page, long firstId, int count)
    {
        std::string body = R"({"projects":[)";
        for (int i = 0; i < count; ++i) {
            const long id = firstId + i;
            // The ready-made record carries the name "Project <id>". The search includes the
            // quotes, since the replacement brings its own; if the name were not found, replace()
            // would throw.
            std::string record = publish_testing::PortfolioServer::projectRecord(id, server.baseURL());
            const std::string plain = "\"Project " + std::to_string(id) + "\"";
            // The names repeat every ten ids: id 1 takes kNames[1], id 10 takes kNames[0] and id
            // 31 takes kNames[1] again.
            record.replace(record.find(plain), plain.size(), jsonString(kNames[id % std::size(kNames)]));
            body += (i ? "," : "") + record;
            // The owner's user name is built from the id and must match the one in the record, or
            // the look-up finds nobody and the record stays without an owner.
            server.setUser("owner" + std::to_string(id), "Artist " + std::to_string(id));
        }
        server.setProjectsPage(page, {200, body + "]}"});
    }
    // Looks at the visible cells alone and passes over cells of other types. With no cells on
    // screen it is true, so let the grid fill and lay out before waiting on it.
    bool coversShown() const
    {
        for (const auto& cell : grid()->visibleCells())
            if (auto projectCell = std::dynamic_pointer_cast<OGQCommunityProjectCollectionViewCell>(cell);
                projectCell && !projectCell->imageView()->image())
                return false;
        return true;
    }

    // Belongs to the derived class, so it is released after TearDown() has run but before the
    // fixture's window and server are destroyed.
    std::shared_ptr<OGQCommunityViewController> screen;
};

TEST_F(CommunityGridTest, TheFeedFillsTheGridWithCoversOwnersAndLikes)
{
    setNamedPage(1, 1, 30);
    setNamedPage(2, 31, 30);
    host->heading = "Community Drawings";
    host->insets = {20, 0, 0, 0};
    makeScreen();
    EXPECT_TRUE(grid()->networkRequestInProgress());
    EXPECT_TRUE(grid()->activityIndicator()->isAnimating()) << "the first page of an empty feed";
    answered();
    EXPECT_FALSE(grid()->activityIndicator()->isAnimating());
    EXPECT_EQ(server.requestsTo("/v2/projects")[0].query.at("vetrin"), "7");
    app.advance(0.5);
    EXPECT_EQ(grid()->numberOfItemsInSection(0), 30);
    EXPECT_TRUE(screen->communityView()->alertView()->isHidden());

    // The trigger lies one and a half grid heights above the end of the content. The offset has to
    // pass it, hence the one point more that brings page 2.
    const double trigger = grid()->paging().contentOffsetTrigger();
    EXPECT_EQ(trigger, grid()->contentSize().height - 1.5 * grid()->frame().height());
    grid()->setContentOffset({0, trigger + 1});
    answered();
    EXPECT_EQ(lastPage(), "2");
    app.advance(0.5);
    EXPECT_EQ(grid()->numberOfItemsInSection(0), 60);
    // Back to the top, so that item 0 has a visible cell again for the label checks below.
    grid()->setContentOffset({0, 0});
    // Covers and owners arrive on their own after the page itself, so the wait covers both: one
    // owner for each of the 60 records, and an image in every visible project cell.
    EXPECT_TRUE(ns::testing::runMainUntil([&] {
        auto feed = OGQCommunityModel::instance()->communityCollectionData();
        for (long i = 0; i < feed->assetCount(); ++i)
            if (std::dynamic_pointer_cast<OGQCommunityProjectAsset>(feed->assetAtIndex(i))->ownersCount() != 1)
                return false;
        return coversShown();
    }));
    app.advance(0.5); // the fade
    auto first = std::dynamic_pointer_cast<OGQCommunityProjectCollectionViewCell>(
        grid()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->artistLabel()->text(), "by Artist 1");
    EXPECT_EQ(first->likesCountLabel()->text(), "10");
    png("community_panel");
}

TEST_F(CommunityGridTest, APhoneGridShowsRowsWithTheNames)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    ui::Screen::mainScreen()->setBounds({0, 0, 667, 375});
    ui::testing::turnDevice(ns::Device::Orientation::Portrait);
    // The fixture made the window 1024 by 768, so it is resized to the portrait phone before the
    // screen is laid out in it.
    window->setFrame({0, 0, 375, 667});
    setNamedPage(1, 1, 30);
    makeScreen();
    answered();
    app.advance(0.5);
    EXPECT_TRUE(ns::testing::runMainUntil([&] { return coversShown(); }));
    app.advance(0.5);
    // Item 1 is the second record, id 2, which setNamedPage() gave kNames[2].
    auto cell = std::dynamic_pointer_cast<OGQCommunityProjectCollectionViewCell>(
        grid()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(1, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->frame().size, (ui::Size{351, 133}));
    EXPECT_EQ(cell->imageView()->frame().width(), 169);
    EXPECT_EQ(cell->projectLabel()->text(), kNames[2]);
    png("community_phone_rows");
}

TEST_F(CommunityGridTest, OfflineWithNothingToShowTheNoticeStandsInForTheGrid)
{
    // Offline is set before the screen exists, so the first page already fails in that state. Two
    // failures are queued, one for the first request and one for its retry.
    OGQNetwork::instance()->setNetworkState(OGQNetwork::None);
    server.failNextSearches({503, ""}, 2);
    makeScreen();
    answered();
    EXPECT_FALSE(screen->communityView()->alertView()->isHidden());
    EXPECT_TRUE(grid()->isHidden());
    // Just past the five-second delay, which starts the retry that answered() then waits for.
    app.advance(5.1);
    answered();
    EXPECT_EQ(pages(), 2) << "the one retry";
    EXPECT_EQ(alerts(), 0) << "offline the notice speaks";
    png("community_offline");

    // The page is prepared before the network returns, because the change of state starts the
    // request at once.
    server.setProjectsPage(1, 1, 30);
    OGQNetwork::instance()->setNetworkState(OGQNetwork::WiFi);
    EXPECT_TRUE(screen->communityView()->alertView()->isHidden());
    EXPECT_FALSE(grid()->isHidden());
    EXPECT_TRUE(grid()->networkRequestInProgress()) << "online again, page 1 is asked";
    answered();
    EXPECT_EQ(pages(), 3);
    EXPECT_EQ(lastPage(), "1");
}

TEST_F(CommunityGridTest, APullWhileARequestRunsStartsNothing)
{
    server.setProjectsPage(1, 1, 30);
    server.holdPath("/v2/projects");
    makeScreen();
    // Waits until the server holds the first request, so the pull below is certain to fall while
    // it runs.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return server.waitingAt("/v2/projects") == 1; }));
    grid()->refreshControl()->beginRefreshing();
    grid()->refreshControl()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    // Released before pages() is called, since that waits for transfers to settle and a held one
    // would not.
    server.releasePath("/v2/projects");
    answered();
    EXPECT_EQ(pages(), 1);
    EXPECT_FALSE(grid()->refreshControl()->isRefreshing()) << "the first page's end stops it";
}

TEST_F(CommunityGridTest, TheTriggerFollowsTheContentAndGoesBackWhenAFollowUpFails)
{
    // More than one and a half heights: no follow-up is due before the content is set below.
    server.setProjectsPage(1, 1, 30);
    host->insets = {0, 0, 0, 0};
    makeScreen();
    answered();
    // The grid's height is what the panel leaves; the content's height is set here as the layout would.
    const double h = grid()->frame().height();
    // The trigger becomes 5h - 1.5h = 3.5h. For the 4h set next it would be 2.5h, which is lower,
    // so 3.5h stays.
    grid()->setContentSize({grid()->frame().width(), 5 * h});
    EXPECT_EQ(grid()->paging().contentOffsetTrigger(), 3.5 * h) << "a first page sets it outright";
    grid()->setContentSize({grid()->frame().width(), 4 * h});
    EXPECT_EQ(grid()->paging().contentOffsetTrigger(), 3.5 * h) << "later it only rises";

    server.failNextSearches({500, ""});
    // One point past the trigger asks for page 2 and raises the trigger by 1.5h, from 3.5h to 5h.
    // That is beyond the 4h of content, so further scrolling cannot ask twice while the request is
    // out.
    grid()->setContentOffset({0, 3.5 * h + 1});
    EXPECT_EQ(grid()->paging().contentOffsetTrigger(), 5 * h);
    answered();
    EXPECT_EQ(lastPage(), "2");
    EXPECT_EQ(grid()->paging().contentOffsetTrigger(), 3.5 * h) << "put back";
    EXPECT_EQ(alerts(), 0) << "records are on screen";
    // The three requests counted below are page 1, the failed page 2 and this new try.
    grid()->setContentOffset({0, 3.5 * h + 2});
    answered();
    EXPECT_EQ(pages(), 3) << "scrolling asks again";
}

TEST(CommunityPagingTriggerTest, TheNextPageIsAskedPastOneAndAHalfHeightsFromTheEnd)
{
    OGQCommunityPagingTrigger paging;
    // Makes the next content size set the trigger outright: 3000 - 1.5 * 600 = 2100. The later
    // size of 2400 would give 1500, so it changes nothing and the call returns false.
    paging.firstPageShown();
    EXPECT_TRUE(paging.contentSizeChanged(3000, 600));
    EXPECT_EQ(paging.contentOffsetTrigger(), 2100);
    EXPECT_FALSE(paging.contentSizeChanged(2400, 600)) << "after the first size it only rises";
    EXPECT_FALSE(paging.contentOffsetChanged(2100, 600)) << "at the trigger, not yet";
    // Returns true when a page is due, and moves the trigger up by 900 to 3000. The earlier 2100
    // is kept so that a failure can restore it.
    EXPECT_TRUE(paging.contentOffsetChanged(2101, 600));
    EXPECT_EQ(paging.contentOffsetTrigger(), 3000);
    EXPECT_EQ(paging.prevContentOffsetTrigger(), 2100);
    paging.followUpFailed();
    EXPECT_EQ(paging.contentOffsetTrigger(), 2100) << "put back";
    EXPECT_TRUE(paging.contentOffsetChanged(2101, 600)) << "so further scrolling asks again";

    // A follow-up page: the trigger is set outright only when the feed grew.
    paging.newPageShown(30);
    // Compares the arriving count with the 30 last shown. An equal count leaves the rule that the
    // trigger only rises in force; 60 lifts it, so the next size may lower the trigger: 2000 - 900
    // = 1100.
    paging.newPageArriving(30);
    EXPECT_FALSE(paging.resetContentOffsetTrigger());
    paging.newPageArriving(60);
    EXPECT_TRUE(paging.resetContentOffsetTrigger());
    EXPECT_TRUE(paging.contentSizeChanged(2000, 600));
    EXPECT_EQ(paging.contentOffsetTrigger(), 1100);
}

TEST_F(CommunityGridTest, AFailedFirstPageIsRetriedOnceThenTheAlertUnlessAProjectIsEdited)
{
    // The second round repeats the first with a project being edited, when the retry still happens
    // but the alert must not appear.
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing);
        OGQCommunityModel::instance()->setCommunityCollectionData(nullptr);
        server.failNextSearches({500, ""}, 2);
        // The server's record runs on through both rounds, so the counts below are taken relative
        // to this one.
        const long before = pages();
        // The screen comes before the notification, because the grid has to exist to hear it.
        makeScreen();
        // Editing begins elsewhere in the browser while the first page is out.
        if (editing)
            ns::NotificationCenter::defaultCenter().postNotificationName(kOGQProjectEditingBeganNotification);
        answered();
        EXPECT_EQ(grid()->isEditingProject(), editing);
        // 4.9 and then 0.2 seconds bracket the delay: nothing new is asked before five seconds,
        // and the retry is out at 5.1.
        app.advance(4.9);
        EXPECT_EQ(pages(), before + 1);
        app.advance(0.2);
        answered();
        EXPECT_EQ(pages(), before + 2) << "one retry after 5 s";
        EXPECT_EQ(alerts(), editing ? 0 : 1);
        if (!editing) {
            EXPECT_EQ(ui::AlertView::visibleAlerts()[0]->title(),
                      "Viewing Community Drawings Requires an Active Network Connection");
            png("community_alert");
        }
        app.advance(20);
        EXPECT_EQ(pages(), before + 2) << "no more retries";
        // An alert left from the first round would be counted in the second, where none is
        // expected. The old screen goes too, so that a single grid asks for pages.
        for (const auto& alert : ui::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        screen->view()->removeFromSuperview();
        screen.reset();
    }
    ns::NotificationCenter::defaultCenter().postNotificationName(kOGQProjectEditingEndedNotification);
}

TEST_F(CommunityGridTest, ThePortfolioRetryCodeAsksAgainEveryFiveSeconds)
{
    // A full page after the retries, so that no follow-up is due to race the count below.
    server.setProjectsPage(1, 1, 30);
    server.failNextSearches({200, R"({"valid":false,"code":2})"}, 3);
    makeScreen();
    // Three answers carry the retry code, and each one is followed by a wait that starts the next
    // request. The fourth request gets the page, which makes four in all; an ordinary failure
    // would have stopped after one retry.
    for (int i = 0; i < 3; ++i) {
        answered();
        app.advance(5.1);
    }
    answered();
    EXPECT_EQ(pages(), 4);
    EXPECT_EQ(alerts(), 0);
    EXPECT_EQ(grid()->numberOfItemsInSection(0), 30);
}

TEST_F(CommunityGridTest, EachFirstPageAnswerHasItsOutcome)
{
    const auto error = [](const char* domain, long code) { return ns::Error::create(domain, code); };
    // A null error stands for success. Attempt 0 is the first request and 1 its retry; `empty`
    // says that there are no records to show.
    struct Case {
        ns::ErrorPtr error;
        long attempt;
        bool empty;
        OGQFirstPageOutcome outcome;
    };
    // Publish code 2 asks afresh whatever the attempt and whether or not records are shown, and
    // auth code 1 stays quiet while auth code 2 is treated as a plain failure. For publish code
    // 500 the feed decides first: with records it is quiet, and without them attempt 0 retries and
    // attempt 1 alerts.
    const Case cases[] = {
        {nullptr, 0, true, OGQFirstPageOutcome::Show},
        {error(VoruzaPublishErrorDomain, 2), 1, true, OGQFirstPageOutcome::RetryFresh},
        {error(VoruzaPublishErrorDomain, 2), 0, false, OGQFirstPageOutcome::RetryFresh},
        {error(VoruzaAuthErrorDomain, 1), 0, true, OGQFirstPageOutcome::Quiet},
        {error(VoruzaAuthErrorDomain, 2), 0, true, OGQFirstPageOutcome::RetryOnce},
        {error(VoruzaPublishErrorDomain, 500), 0, false, OGQFirstPageOutcome::Quiet},
        {error(VoruzaPublishErrorDomain, 500), 0, true, OGQFirstPageOutcome::RetryOnce},
        {error(VoruzaPublishErrorDomain, 500), 1, true, OGQFirstPageOutcome::Alert},
        {OGQNoCollectionError(), 0, true, OGQFirstPageOutcome::Quiet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.error ? c.error->domain() + " " + std::to_string(c.error->code()) : "none") + " attempt " +
                     std::to_string(c.attempt));
        EXPECT_EQ(OGQFirstPageOutcomeFor(c.error, c.attempt, c.empty), c.outcome);
    }
}

TEST_F(CommunityGridTest, AChoiceOnlineOpensTheProjectAndOfflineShowsTheAlert)
{
    // Ids start at 41, so item 1 is project 42. An index handed on in place of the id would show
    // up as 1.
    server.setProjectsPage(1, 41, 3);
    makeScreen();
    answered();
    app.advance(0.5);
    grid()->collectionViewDidSelectItemAtIndexPath(*grid(), ns::IndexPath::indexPathForItem(1, 0));
    EXPECT_EQ(host->opened, (std::vector<std::int64_t>{42}));
    // The second choice is made offline: it raises the alert, and the host's list keeps its single
    // entry.
    OGQNetwork::instance()->setNetworkState(OGQNetwork::None);
    grid()->collectionViewDidSelectItemAtIndexPath(*grid(), ns::IndexPath::indexPathForItem(2, 0));
    EXPECT_EQ(alerts(), 1);
    EXPECT_EQ(host->opened.size(), 1u);
}

TEST_F(CommunityGridTest, WithoutACollectionIdTheGridIsFreeToAskAgain)
{
    host->collectionId = std::nullopt;
    makeScreen();
    EXPECT_FALSE(grid()->networkRequestInProgress()) << "the mark comes off";
    EXPECT_FALSE(grid()->activityIndicator()->isAnimating());
    // Longer than the five-second delay, so a retry wrongly planned after the missing id would
    // show in the count.
    app.advance(10);
    EXPECT_EQ(pages(), 0);
    EXPECT_EQ(alerts(), 0) << "the network is not to blame";
    server.setProjectsPage(1, 1, 3);
    host->collectionId = 7;
    // Sends the refresh action alone. It would start nothing if the grid still believed a request
    // was running, which is why the mark has to come off above.
    grid()->refreshControl()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    answered();
    EXPECT_EQ(grid()->numberOfItemsInSection(0), 3);
}

TEST_F(CommunityGridTest, AMemoryWarningEmptiesBothImageCaches)
{
    // Without a collection no page is asked, so no covers are loaded that could refill the caches
    // between the warning and the counts.
    host->collectionId = std::nullopt;
    makeScreen();
    auto images = OGQImageCache::instance();
    images->thumbnailImageCache()->put(cg::Image::create(2, 2, cg::PixelFormat::RGBA8Premultiplied), "http://a/t");
    images->previewImageCache()->put(cg::Image::create(2, 2, cg::PixelFormat::RGBA8Premultiplied), "http://a/p");
    screen->didReceiveMemoryWarning();
    EXPECT_EQ(images->thumbnailImageCache()->count(), 0u);
    EXPECT_EQ(images->previewImageCache()->count(), 0u);
}

TEST_F(CommunityGridTest, TheHostsTitleHeadsTheCentredCreditAndTheNoticesPictureIsCentred)
{
    host->collectionId = std::nullopt;
    host->heading = "Made with Pelloc";
    host->insets = {0, 30, 0, 50}; // a panel narrower than the screen, placed off its left edge
    makeScreen();
    EXPECT_EQ(screen->backgroundView()->backgroundColor(), (ui::Color{226 / 255.0, 226 / 255.0, 226 / 255.0, 1}));
    auto view = screen->communityView();
    // Takes the first label among the subviews as the heading, so the check depends on the order
    // in which the view adds them.
    std::shared_ptr<ui::Label> heading;
    for (const auto& sub : view->subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(sub); label && !heading)
            heading = label;
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->text(), "Made with Pelloc");
    ASSERT_TRUE(heading->attributedText());
    ASSERT_TRUE(heading->attributedText()->attributesAtIndex(0).font);
    EXPECT_EQ(heading->attributedText()->attributesAtIndex(0).font->size, 36);
    EXPECT_EQ(heading->frame().minX(), 0);
    EXPECT_EQ(heading->frame().minY(), 25);
    // The insets run top, left, bottom, right, so the panel's width is 1024 - 30 - 50 = 944 and
    // the heading spans all of it.
    EXPECT_EQ(heading->frame().width(), 944);

    // The credit's words end on the logo's foot, the logo standing on the credit's top.
    auto credit = view->subtitleView();
    ASSERT_EQ(credit->subviews().size(), 2u);
    // The credit holds the words first and the logo second; swapping them would turn these checks
    // round.
    const ui::Rect words = credit->subviews()[0]->frame(), logo = credit->subviews()[1]->frame();
    EXPECT_EQ(logo.minY(), 0);
    EXPECT_EQ(logo.maxY(), credit->bounds().height());
    EXPECT_EQ(words.maxY(), logo.maxY());

    auto alert = view->alertView();
    ASSERT_FALSE(alert->subviews().empty());
    const ui::Rect picture = alert->subviews()[0]->frame();
    // Compares the two centres and lets them differ by up to half a point.
    EXPECT_NEAR(picture.minX() + picture.width() / 2, alert->bounds().width() / 2, 0.5);
    EXPECT_EQ(picture.minY(), 213);
}

TEST_F(CommunityGridTest, TheScreenSitsThePanelInTheHostsInsetsOverItsBackground)
{
    host->collectionId = std::nullopt;
    host->insets = {10, 20, 30, 40};
    makeScreen();
    ASSERT_EQ(screen->view()->subviews().size(), 2u);
    EXPECT_EQ(screen->view()->subviews()[0], screen->backgroundView());
    EXPECT_EQ(screen->backgroundView()->frame(), (ui::Rect{0, 0, 1024, 768}));
    // Left 20 and top 10 give the origin; the size is 1024 - 20 - 40 = 964 by 768 - 10 - 30 = 728.
    EXPECT_EQ(screen->communityView()->frame(), (ui::Rect{20, 10, 964, 728}));
    auto other = ui::View::create();
    // The new background must take the old one's place at index 0, beneath the panel; added on top
    // it would cover the grid. The count of two shows that the old one was removed.
    screen->setBackgroundView(other);
    EXPECT_EQ(screen->view()->subviews()[0], other);
    EXPECT_EQ(other->frame(), (ui::Rect{0, 0, 1024, 768})) << "the earlier one's frame";
    EXPECT_EQ(screen->view()->subviews().size(), 2u);
    EXPECT_EQ(std::string(grid()->accessibilityLabel().value_or("")), "OGQCommunityProjectCollectionView");
}

} // namespace
