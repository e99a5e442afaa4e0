#include "app/organizer/ProjectCollectionViewGalleryCell.h"

#include "app/core/base/testing/RecordingRootViewHost.h"
#include "app/model/Model.h"
#include "app/organizer/GalleryCollectionData.h"
#include "app/organizer/GalleryProjectAsset.h"
#include "app/organizer/GalleryProjectCollectionView.h"
#include "app/organizer/GalleryProjectCollectionViewCell.h"
#include "app/organizer/testing/RecordingOrganizerViewDelegate.h"
#include "imagepanel/MYRActivityIndicatorView.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/account/TWKFolivoUser.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/JSON.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/base/testing/RecordingContentService.h"
#include "publish/base/testing/RecordingUserService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

ns::DictionaryPtr page(int first, int count)
{
    std::string projects;
    for (int i = first; i < first + count; ++i)
        projects += std::string(projects.empty() ? "" : ",") + R"({"id":)" + std::to_string(i) + R"(,"name":"N)" +
                    std::to_string(i) + R"(","stats":{"appreciations":)" + std::to_string(i) + "}}";
    auto value = ns::JSONSerialization::JSONObjectWithData(std::string_view(R"({"projects":[)" + projects + "]}"));
    return value ? value->dictionary() : nullptr;
}

// The gallery card in a window, the portfolio network's searches and lookups answered by the test.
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
        VoruzaPublishContentService::setShared(nullptr);
        VoruzaPublishUserService::setShared(nullptr);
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
    long pages() const { return long(server->askedSearches.size()); }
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
    std::shared_ptr<publish_testing::RecordingContentService> server =
        publish_testing::RecordingContentService::install();
    std::shared_ptr<RecordingOrganizerViewDelegate> organizer = std::make_shared<RecordingOrganizerViewDelegate>();
    std::shared_ptr<RecordingRootViewHost> host = std::make_shared<RecordingRootViewHost>();
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 1024, 768});
    std::shared_ptr<ProjectCollectionViewGalleryCell> card;
};

TEST_F(GalleryViewsTest, PagesComeAsTheGridNearsItsEndOneAtATime)
{
    makeCard();
    ASSERT_EQ(pages(), 1);
    EXPECT_TRUE(grid()->activityIndicatorView()->isAnimating()) << "the first page of an empty gallery";
    server->answerSearch(page(1, 3));
    EXPECT_FALSE(grid()->activityIndicatorView()->isAnimating());
    app.advance(0.5);
    EXPECT_EQ(grid()->numberOfItemsInSection(0), 3);
    EXPECT_EQ(pages(), 2) << "one short row pulls the second page without scrolling";
    EXPECT_EQ(server->askedSearches[1]->objectForKey("page").integerValue(), 2);
    server->answerSearch(page(4, 30));
    app.advance(0.5);
    EXPECT_EQ(grid()->numberOfItemsInSection(0), 33);
    EXPECT_EQ(pages(), 2) << "ten rows are more than one and a half heights";
    png("gallery_card");

    const double trigger = grid()->contentOffsetTrigger();
    grid()->setContentOffset({0, trigger + 1});
    EXPECT_EQ(pages(), 3);
    grid()->setContentOffset({0, trigger + 400});
    grid()->setContentOffset({0, trigger + 600});
    EXPECT_EQ(pages(), 3) << "none while a page loads";
    server->answerSearch(page(34, 0));
    app.advance(0.5);
    grid()->setContentOffset({0, grid()->contentSize().height - grid()->frame().height()});
    app.advance(0.5);
    EXPECT_EQ(pages(), 3) << "an empty page ends the paging";
}

TEST_F(GalleryViewsTest, OfflineTheNoticeStandsInForAnEmptyGrid)
{
    account()->setNetworkState(0);
    makeCard();
    server->failSearch(-1009);
    EXPECT_FALSE(card->alertView()->isHidden());
    EXPECT_TRUE(grid()->isHidden());
    png("gallery_card_offline");
    app.advance(6);
    server->failSearch(-1009);
    EXPECT_EQ(alerts(), 0) << "offline, the notice says it";
    const long asked = pages();
    account()->setNetworkState(1);
    EXPECT_TRUE(card->alertView()->isHidden());
    EXPECT_FALSE(grid()->isHidden());
    EXPECT_EQ(pages(), asked + 1) << "online again, the first query starts";
}

TEST_F(GalleryViewsTest, AFailingServerIsAskedOnceMoreThenTheAlertShows)
{
    makeCard();
    server->failSearch(500);
    EXPECT_FALSE(grid()->activityIndicatorView()->isAnimating());
    app.advance(4.9);
    EXPECT_EQ(pages(), 1);
    app.advance(0.2);
    EXPECT_EQ(pages(), 2) << "one retry after 5 s";
    server->failSearch(500);
    EXPECT_EQ(alerts(), 1);
    EXPECT_EQ(ui::AlertView::visibleAlerts()[0]->title(),
              "Viewing Community Pellocs Requires an Active Network Connection");
    app.advance(20);
    EXPECT_EQ(pages(), 2) << "no more retries";

    // In an edit mode the second failure shows nothing.
    ui::AlertView::visibleAlerts()[0]->dismissWithClickedButtonIndex(0, false);
    model->setAppMode(1);
    grid()->beginFirstDataRequest();
    server->failSearch(500);
    app.advance(5.1);
    server->failSearch(500);
    EXPECT_EQ(alerts(), 0);
}

TEST_F(GalleryViewsTest, TheServersRetryCodeRetriesEveryFiveSecondsAndAPullKeepsOneChain)
{
    makeCard();
    for (int i = 0; i < 3; ++i) {
        server->failSearch(2);
        app.advance(5.1);
    }
    EXPECT_EQ(pages(), 4);
    EXPECT_EQ(alerts(), 0);
    server->failSearch(500);
    // A pull while the counted retry waits: the retry is dropped, one chain goes on.
    grid()->refreshControl()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    EXPECT_EQ(pages(), 5);
    server->failSearch(500);
    app.advance(5.1);
    EXPECT_EQ(pages(), 6);
    server->failSearch(500);
    app.advance(30);
    EXPECT_EQ(pages(), 6);
    EXPECT_EQ(alerts(), 1);
}

TEST_F(GalleryViewsTest, ATappedTileFocusesTheGalleryOrOpensItsProject)
{
    makeCard();
    server->answerSearch(page(1, 3));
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
    auto people = publish_testing::RecordingUserService::install();
    auto value = ns::JSONSerialization::JSONObjectWithData(std::string_view(
        R"({"id":5,"name":"Three","stats":{"appreciations":123456789},"owners":[{"username":"a"},{"username":"b"},{"username":"c"}]})"));
    auto asset = GalleryProjectAsset::createWithDictionary(value->dictionary());
    auto tile = GalleryProjectCollectionViewCell::initWithFrame({0, 0, 218, 202});
    tile->setAsset(asset);
    EXPECT_EQ(tile->artistLabel()->text(), "");
    const auto answer = [&](std::size_t i, const char* name) {
        people->answerUser(i, name);
        app.advance(0.01);
    };
    answer(2, "Cleo");
    EXPECT_EQ(tile->artistLabel()->text(), "by Cleo");
    answer(0, "Ann");
    EXPECT_EQ(tile->artistLabel()->text(), "by Multiple Owners");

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
