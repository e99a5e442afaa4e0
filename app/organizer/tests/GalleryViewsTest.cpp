#include "app/organizer/projects/ProjectCollectionViewGalleryCell.h"

#include "app/core/base/testing/RecordingRootViewHost.h"
#include "app/model/Model.h"
#include "app/organizer/gallery/GalleryCollectionData.h"
#include "app/organizer/gallery/GalleryProjectAsset.h"
#include "app/organizer/gallery/GalleryProjectCollectionView.h"
#include "app/organizer/gallery/GalleryProjectCollectionViewCell.h"
#include "app/organizer/testing/RecordingOrganizerViewDelegate.h"
#include "imagepanel/MYRActivityIndicatorView.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/account/TWKFolivoUser.h"
#include "kit/utils/TWKImageCache.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/net/testing/URLConnections.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/testing/PortfolioServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The gallery card in a window, its searches and lookups answered by the portfolio network on the loopback address
// through the real client.
class GalleryViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        TWKErrorPresenter::setInstance(TWKErrorPresenter::nullPresenter());
        Model::setInstance(model);
        TWKAccountModel::setInstance(accountModel);
        account()->setNetworkState(1);
        ns::testing::ConfigurationFile::use(server.writeSettings());
        (void)VoruzaPublishAPIClient::installShared();
        host->organizer = organizer;
        RootViewHost::setCurrent(host);
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        for (const auto& alert : ui::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        if (card)
            card->removeFromSuperview();
        card.reset();
        RootViewHost::setCurrent({});
        // The image cache outlives the test, its loads must not: the one under way hands its cover to main
        // and waits there, so it has to meet this test's loop, or its worker waits for ever once the loop is
        // emptied for the next test, and every cover after it queues behind it.
        auto images = TWKImageCache::instance();
        images->flushAllPendingRequests();
        EXPECT_TRUE(ns::testing::runMainUntilDrained(
            {images->operationQueueForThumbs().get(), images->operationQueueForPreviews().get()},
            [&] { return !images->operationQueueForPreviews()->isSuspended(); }));
        ns::testing::settleURLConnections();
        ns::testing::ConfigurationFile::use("");
        Model::setInstance(nullptr);
        TWKAccountModel::setInstance(nullptr);
        TWKErrorPresenter::setInstance(nullptr);
        ns::Bundle::setMainBundlePath("");
    }
    static std::shared_ptr<TWKAccountModel> account() { return TWKAccountModel::instance(); }
    void makeCard()
    {
        card = ProjectCollectionViewGalleryCell::initWithFrame({174, 0, 676, 768});
        window->addSubview(card);
        window->layoutIfNeeded();
    }
    std::shared_ptr<GalleryProjectCollectionView> grid() const { return card->galleryProjectCollectionView(); }
    // The searches the server has seen once every transfer under way has reached it; nothing may be held.
    long pages() const
    {
        ns::testing::settleURLConnections();
        return long(server.requestsTo("/v2/projects").size());
    }
    long lastPage() const { return std::stol(server.requestsTo("/v2/projects").back().query.at("page")); }
    // Turns the main loop until the grid's query has been answered.
    void answered()
    {
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return !grid()->networkRequestInProgress(); }));
    }
    bool coversShown() const
    {
        for (const auto& cell : card->galleryProjectCollectionView()->visibleCells())
            if (auto tile = std::dynamic_pointer_cast<GalleryProjectCollectionViewCell>(cell);
                tile && !tile->imageView()->image())
                return false;
        return true;
    }
    long alerts() const { return long(ui::AlertView::visibleAlerts().size()); }
    void png(const std::string& name)
    {
        window->layoutIfNeeded();
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1),
                               (std::filesystem::path(out) / (name + ".png")).string(), cg::ImageType::PNG);
    }

    ui::testing::ApplicationScope app;
    std::shared_ptr<Model> model = std::make_shared<Model>();
    std::shared_ptr<TWKAccountModel> accountModel = TWKAccountModel::create();
    publish_testing::PortfolioServer server;
    std::shared_ptr<RecordingOrganizerViewDelegate> organizer = std::make_shared<RecordingOrganizerViewDelegate>();
    std::shared_ptr<RecordingRootViewHost> host = std::make_shared<RecordingRootViewHost>();
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 1024, 768});
    std::shared_ptr<ProjectCollectionViewGalleryCell> card;
};

TEST_F(GalleryViewsTest, PagesComeAsTheGridNearsItsEndOneAtATime)
{
    server.setProjectsPage(1, 1, 3);
    server.setProjectsPage(2, 4, 30);
    for (int id = 1; id <= 33; ++id)
        server.setUser("owner" + std::to_string(id), "Artist " + std::to_string(id));
    server.holdPath("/v2/projects");
    // The second page waits at the server until the first has been counted: answered at once, it could land
    // while the first was still being looked at.
    server.holdPath("/v2/projects?page=2");
    makeCard();
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return server.waitingAt("/v2/projects") == 1; }));
    EXPECT_TRUE(grid()->activityIndicatorView()->isAnimating()) << "the first page of an empty gallery";
    server.releasePath("/v2/projects");
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return grid()->numberOfItemsInSection(0) == 3; }));
    EXPECT_FALSE(grid()->activityIndicatorView()->isAnimating());
    app.advance(0.5);
    EXPECT_EQ(grid()->numberOfItemsInSection(0), 3);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return server.waitingAt("/v2/projects?page=2") == 1; }))
        << "one short row pulls the second page without scrolling";
    server.releasePath("/v2/projects?page=2");
    answered();
    EXPECT_EQ(pages(), 2) << "one short row pulls the second page without scrolling";
    EXPECT_EQ(lastPage(), 2);
    app.advance(0.5);
    EXPECT_EQ(grid()->numberOfItemsInSection(0), 33);
    EXPECT_EQ(pages(), 2) << "ten rows are more than one and a half heights";
    EXPECT_TRUE(ns::testing::runMainUntil([&] { return coversShown(); })) << "the covers come from the server";
    app.advance(0.5); // their fade
    png("gallery_card");
    {
        // Between two covers the card shows through: the grid itself is clear.
        auto first = grid()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0));
        auto second = grid()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(1, 0));
        ASSERT_TRUE(first && second);
        const ui::Rect a = first->convertRectToView(first->bounds(), nullptr);
        const ui::Rect b = second->convertRectToView(second->bounds(), nullptr);
        ASSERT_GT(b.minX() - a.maxX(), 2) << "a gap between the covers";
        const cg::Image shot = ca::Compositor::renderImage(*window->layer(), 1);
        ASSERT_EQ(cg::bytesPerPixel(shot.format()), 4);
        const int x = int((a.maxX() + b.minX()) / 2), y = int(a.minY() + a.height() / 2);
        EXPECT_EQ(shot.row(y)[x * 4 + 3], 0) << "nothing drawn in the gap";
    }

    const double trigger = grid()->contentOffsetTrigger();
    server.holdPath("/v2/projects");
    grid()->setContentOffset({0, trigger + 1});
    grid()->setContentOffset({0, trigger + 400});
    grid()->setContentOffset({0, trigger + 600});
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return server.waitingAt("/v2/projects") == 1; }));
    // Asked again while the page is out (as a grown grid does): still the one query.
    grid()->beginFollowUpDataRequest();
    app.advance(0.5);
    EXPECT_EQ(server.waitingAt("/v2/projects"), 1);
    server.releasePath("/v2/projects");
    answered();
    EXPECT_EQ(pages(), 3) << "one page, none while it loads";
    app.advance(0.5);
    grid()->setContentOffset({0, grid()->contentSize().height - grid()->frame().height()});
    app.advance(0.5);
    EXPECT_EQ(pages(), 3) << "an empty page ends the paging";
}

TEST_F(GalleryViewsTest, TheFirstQueryAsksTheCollectionOfTheAccountsEnvironment)
{
    const struct {
        TWKEnvironment environment;
        const char* vetrin;
    } cases[] = {{0, "277"}, {1, "173"}, {2, "277"}};
    for (const auto& c : cases) {
        accountModel->setEnvironment(c.environment);
        makeCard();
        answered();
        card->removeFromSuperview();
        const auto asked = server.requestsTo("/v2/projects");
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().query.at("vetrin"), c.vetrin) << "environment " << c.environment;
        EXPECT_EQ(asked.back().query.at("page"), "1");
    }
}

TEST_F(GalleryViewsTest, OfflineTheNoticeStandsInForAnEmptyGrid)
{
    account()->setNetworkState(0);
    server.failNextSearches({503, ""}, 2);
    makeCard();
    answered();
    EXPECT_FALSE(card->alertView()->isHidden());
    EXPECT_TRUE(grid()->isHidden());
    png("gallery_card_offline");
    {
        // The message's ink stands centred under the picture, on the card's middle.
        ASSERT_GE(card->alertView()->subviews().size(), 2u);
        const auto& label = card->alertView()->subviews()[1];
        const ui::Rect band = label->convertRectToView(label->bounds(), nullptr);
        const cg::Image shot = ca::Compositor::renderImage(*window->layer(), 1);
        ASSERT_EQ(cg::bytesPerPixel(shot.format()), 4) << "the card is clear: the ink is what has alpha";
        int left = shot.width(), right = -1;
        for (int y = int(band.minY()); y < int(band.maxY()); ++y)
            for (int x = int(band.minX()); x < int(band.maxX()); ++x)
                if (shot.row(y)[x * 4 + 3] > 100) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_LT(left, right) << "the message is drawn";
        EXPECT_NEAR((left + right) / 2.0, band.minX() + band.width() / 2, 3);
    }
    app.advance(6);
    answered();
    EXPECT_EQ(pages(), 2);
    EXPECT_EQ(alerts(), 0) << "offline, the notice says it";
    // A full first page: no follow-up page is due after it, so the count below is the first query's alone
    // (an empty one would pull page 2 on the next turn, and the server might or might not see it yet).
    server.setProjectsPage(1, 1, 30);
    account()->setNetworkState(1);
    EXPECT_TRUE(card->alertView()->isHidden());
    EXPECT_FALSE(grid()->isHidden());
    EXPECT_TRUE(grid()->networkRequestInProgress()) << "online again, the first query starts";
    answered();
    EXPECT_EQ(pages(), 3);
}

TEST_F(GalleryViewsTest, AFailingServerIsAskedOnceMoreAndOnlyAPullsFailureShowsTheAlert)
{
    server.failNextSearches({500, ""}, 2);
    makeCard();
    answered();
    EXPECT_FALSE(grid()->activityIndicatorView()->isAnimating());
    EXPECT_TRUE(card->alertView()->isHidden()) << "the retry is still to come";
    app.advance(4.9);
    EXPECT_EQ(pages(), 1);
    app.advance(0.2);
    answered();
    EXPECT_EQ(pages(), 2) << "one retry after 5 s";
    EXPECT_EQ(alerts(), 0) << "nobody asked for the community yet: no alert over the screen";
    app.advance(20);
    EXPECT_EQ(pages(), 2) << "no more retries";

    // The card says in the grid's place that the gallery needs the network, and its button asks again.
    EXPECT_TRUE(grid()->isUnreachable());
    EXPECT_FALSE(card->alertView()->isHidden());
    EXPECT_TRUE(grid()->isHidden());
    EXPECT_EQ(card->alertLabel()->text(), "Viewing Community Pellocs Requires an Active Network Connection");
    EXPECT_FALSE(card->retryButton()->isHidden());
    EXPECT_EQ(card->retryButton()->titleForState(ui::ControlStateNormal), "Try Again");
    png("gallery_card_unreachable");
    server.setProjectsPage(1, 1, 30);
    card->retryButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(card->alertView()->isHidden()) << "asking again, the grid and its spinner show";
    EXPECT_TRUE(grid()->activityIndicatorView()->isAnimating());
    answered();
    EXPECT_EQ(pages(), 3);
    EXPECT_FALSE(grid()->isUnreachable());
    EXPECT_TRUE(card->alertView()->isHidden());
    EXPECT_EQ(grid()->numberOfItemsInSection(0), 30);
    EXPECT_EQ(alerts(), 0);
    model->setGalleryCollectionData(nullptr);
    grid()->reloadData();

    // The user pulls for the community: its failure, after the one retry, is told.
    EXPECT_EQ(grid()->refreshControl()->refreshTintColor(),
              std::optional<ui::Color>(ui::Color{0x22 / 255.0, 0x87 / 255.0, 0xB9 / 255.0, 1}))
        << "the pull's spinner is in the accent blue";
    server.failNextSearches({500, ""}, 2);
    grid()->refreshControl()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    answered();
    app.advance(5.1);
    answered();
    EXPECT_EQ(pages(), 5);
    EXPECT_EQ(alerts(), 1);
    EXPECT_EQ(ui::AlertView::visibleAlerts()[0]->title(),
              "Viewing Community Pellocs Requires an Active Network Connection");
    app.advance(20);
    EXPECT_EQ(pages(), 5) << "no more retries";

    // In an edit mode a pull's failure shows nothing.
    ui::AlertView::visibleAlerts()[0]->dismissWithClickedButtonIndex(0, false);
    model->setAppMode(AppMode::Project);
    server.failNextSearches({500, ""}, 2);
    grid()->refreshControl()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    answered();
    app.advance(5.1);
    answered();
    EXPECT_EQ(pages(), 7);
    EXPECT_EQ(alerts(), 0);
}

TEST_F(GalleryViewsTest, TheServersRetryCodeRetriesEveryFiveSecondsAndAPullKeepsOneChain)
{
    server.failNextSearches({200, R"({"valid":false,"code":2})"}, 3);
    server.failNextSearches({500, ""}, 3);
    makeCard();
    for (int i = 0; i < 3; ++i) {
        answered();
        app.advance(5.1);
    }
    answered();
    EXPECT_EQ(pages(), 4) << "code 2 asks again every 5 s";
    EXPECT_EQ(alerts(), 0);
    // A pull while the counted retry waits: the retry is dropped, one chain goes on.
    grid()->refreshControl()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    EXPECT_EQ(pages(), 5);
    answered();
    app.advance(5.1);
    answered();
    EXPECT_EQ(pages(), 6);
    app.advance(30);
    EXPECT_EQ(pages(), 6) << "the server's log: one chain";
    EXPECT_EQ(alerts(), 1);
}

TEST_F(GalleryViewsTest, ATappedTileFocusesTheGalleryOrOpensItsProject)
{
    server.setProjectsPage(1, 1, 3);
    makeCard();
    answered();
    app.advance(0.5);
    model->setProject(std::shared_ptr<TWKAnyProjectAsset>());
    grid()->collectionViewDidSelectItemAtIndexPath(*grid(), ns::IndexPath::indexPathForItem(1, 0));
    EXPECT_EQ(organizer->log(), (std::vector<std::string>{"Organizer.selectGalleryProject"}));
    account()->setNetworkState(0);
    grid()->collectionViewDidSelectItemAtIndexPath(*grid(), ns::IndexPath::indexPathForItem(1, 0));
    EXPECT_EQ(alerts(), 1) << "offline with tiles: the alert";
    EXPECT_EQ(organizer->log().size(), 1u);
}

TEST_F(GalleryViewsTest, ATileShowsItsOwnersAndLikes)
{
    server.setUser("a", "Ann");
    server.setUser("b", "Bea");
    server.setUser("c", "Cleo");
    server.holdPath("/v2/users/a");
    server.holdPath("/v2/users/b");
    auto value = ns::JSONSerialization::JSONObjectWithData(std::string_view(
        R"({"id":5,"name":"Three","stats":{"appreciations":123456789},"owners":[{"username":"a"},{"username":"b"},{"username":"c"}]})"));
    auto asset = GalleryProjectAsset::createWithDictionary(value->dictionary());
    auto tile = GalleryProjectCollectionViewCell::initWithFrame({0, 0, 218, 202});
    tile->setAsset(asset);
    EXPECT_EQ(tile->artistLabel()->text(), "");
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return asset->ownersCount() == 1; }));
    EXPECT_EQ(tile->artistLabel()->text(), "by Cleo") << "the first name to arrive";
    server.releasePath("/v2/users/a");
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return asset->ownersCount() == 2; }));
    EXPECT_EQ(tile->artistLabel()->text(), "by Multiple Owners");
    server.releasePath("/v2/users/b");
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return asset->ownersCount() == 3; }));

    const ui::Rect likes = tile->likesCountLabel()->frame();
    EXPECT_EQ(tile->likesCountLabel()->text(), "123456789");
    EXPECT_EQ(likes.width(), 40);
    EXPECT_EQ(likes.maxX(), 198);
    EXPECT_EQ(tile->likeIconView()->frame().maxX(), likes.minX() - 3);
    if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR")) {
        tile->layoutIfNeeded();
        cg::writeImageFile(ca::Compositor::renderImage(*tile->layer(), 2),
                           (std::filesystem::path(out) / "gallery_tile.png").string(), cg::ImageType::PNG);
    }
}

} // namespace
