#include "app/organizer/OrganizerView.h"

#include "app/organizer/PageCollectionView.h"
#include "app/organizer/ProjectCollectionView.h"

#include "app/core/base/testing/RecordingRootViewHost.h"
#include "app/model/AppDataConstants.h"
#include "app/page/testing/PageStoreTest.h"
#include "platform/ca/Compositor.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The home screen's stand-in in a window over a real store, the page opener recording what it is asked.
class OrganizerStandIn : public pagetest::PageStoreTest {
protected:
    void SetUp() override
    {
        PageStoreTest::SetUp();
        window = ui::Window::create({0, 0, 1024, 768});
        window->makeKeyAndVisible();
        organizer = OrganizerView::initWithFrame({0, 0, 1024, 768});
        organizer->setPageOpener([this](const std::string& guid) { opened.push_back(guid); });
        window->addSubview(organizer);
        touches = std::make_unique<ui::testing::TouchDriver>(window);
        host->organizer = organizer;
        RootViewHost::setCurrent(host);
    }
    void TearDown() override
    {
        RootViewHost::setCurrent({});
        host->organizer.reset();
        touches.reset();
        organizer = nullptr;
        window = nullptr;
        PageStoreTest::TearDown();
    }
    // A tap on the list's first, large page.
    void tapFirstPage()
    {
        auto list = organizer->pageCollectionView();
        ASSERT_TRUE(list);
        window->layoutIfNeeded();
        auto cell = list->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0));
        ASSERT_TRUE(cell);
        auto f = cell->convertRectToView(cell->bounds(), nullptr);
        touches->tap({f.minX() + f.width() / 2, f.minY() + f.height() / 2});
        app.advance(1);
    }
    std::string listedProjectName() const
    {
        auto list = organizer->pageCollectionView();
        return list && list->project() ? list->project()->name() : std::string();
    }
    std::string firstPageGuid(const std::shared_ptr<TWKAnyProjectAsset>& handle)
    {
        auto project = TWKProjectAssetBehind(handle);
        return project && project->documentCount() ? project->documentAtIndex(0)->guid() : std::string();
    }

    std::shared_ptr<RecordingRootViewHost> host = std::make_shared<RecordingRootViewHost>();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<OrganizerView> organizer;
    std::unique_ptr<ui::testing::TouchDriver> touches;
    std::vector<std::string> opened;
};

TEST_F(OrganizerStandIn, AnEmptyStoreGetsOneNewProjectWhosePageListOpensItsPage)
{
    ASSERT_EQ(model->rootCollection()->assetCount(), 0);
    organizer->projectsLoaded();
    ASSERT_EQ(model->rootCollection()->assetCount(), 1);
    ASSERT_TRUE(model->project());
    auto project = TWKProjectAssetBehind(model->project());
    EXPECT_EQ(project->name(), AppDataConstants::pellocBookPrefix());
    EXPECT_EQ(project->name(), "Project");
    window->layoutIfNeeded();
    ASSERT_TRUE(organizer->pageCollectionView());
    auto pages = organizer->pageCollectionView();
    EXPECT_EQ(pages->convertRectToView(pages->bounds(), nullptr), (ui::Rect{179, 0, 666, 768}))
        << "the focused card rests in the middle";
    EXPECT_EQ(listedProjectName(), "Project");
    app.advance(1);
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1),
                           (std::filesystem::path(dir) / "organizer_stand_in.png").string(), cg::ImageType::PNG);

    // Told again, it neither makes another project nor another list.
    organizer->projectsLoaded();
    EXPECT_EQ(model->rootCollection()->assetCount(), 1);
    EXPECT_EQ(organizer->subviews().size(), 1u);

    tapFirstPage();
    EXPECT_EQ(opened, std::vector<std::string>({firstPageGuid(model->project())}));
    EXPECT_FALSE(opened[0].empty());
}

TEST_F(OrganizerStandIn, AStoreWithProjectsShowsItsFirstAndCreatesNone)
{
    newProject("Older");
    newProject("Trip");
    auto first = model->rootCollection()->assetAtIndex(0);
    ASSERT_EQ(model->rootCollection()->assetCount(), 2);

    organizer->projectsLoaded();
    EXPECT_EQ(model->rootCollection()->assetCount(), 2);
    EXPECT_EQ(model->project(), first);
    EXPECT_EQ(listedProjectName(), TWKProjectAssetBehind(first)->name());

    // A focused project that is still in the store keeps the focus.
    auto second = model->rootCollection()->assetAtIndex(1);
    model->setProject(second);
    organizer->projectsLoaded();
    EXPECT_EQ(model->project(), second);
    EXPECT_EQ(listedProjectName(), TWKProjectAssetBehind(second)->name());
    tapFirstPage();
    EXPECT_EQ(opened, std::vector<std::string>({firstPageGuid(second)}));
}

TEST_F(OrganizerStandIn, APageOpensNothingUntilTheWindowTakesTouchesOrAwayFromTheHomeScreen)
{
    organizer->projectsLoaded();
    window->setUserInteractionEnabled(false);
    tapFirstPage();
    EXPECT_TRUE(opened.empty()) << "the launch has not made the window interactive yet";

    window->setUserInteractionEnabled(true);
    // Under the drawing screen the list lets its pages go; it shows them again on the home screen.
    model->setAppMode(5);
    EXPECT_FALSE(organizer->projectCollectionView()->window()) << "the lists leave the window";
    EXPECT_FALSE(organizer->pageCollectionView());
    organizer->openPageWithGuid(firstPageGuid(model->project()));
    EXPECT_TRUE(opened.empty()) << "a page is already being drawn";

    model->setAppMode(0);
    tapFirstPage();
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(OrganizerStandIn, WithoutAStoreThereIsNoList)
{
    model->setAssetContext(nullptr);
    organizer->projectsLoaded();
    EXPECT_FALSE(organizer->pageCollectionView());
    EXPECT_FALSE(organizer->projectCollectionView());
    EXPECT_TRUE(opened.empty());
}

// The opener that opened the page brings the drawing screen in; closing saves, closes and releases the tool bar,
// only from the drawing or image mode.
TEST_F(OrganizerStandIn, AnOpenedPageEntersTheDrawingScreenAndClosePageLeavesIt)
{
    int closed = 0;
    organizer->setPageOpener([this](const std::string& guid) {
        opened.push_back(guid);
        model->setAppMode(5);
    });
    organizer->setPageCloser([this, &closed] {
        ++closed;
        model->setAppMode(0);
    });
    organizer->projectsLoaded();
    tapFirstPage();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(host->log, std::vector<std::string>{"enterDrawingScreen"});

    for (int mode : {5, 6}) {
        host->log.clear();
        model->setAppMode(mode);
        organizer->closePage();
        EXPECT_EQ(host->log, std::vector<std::string>{"releasePellocToolsView"}) << mode;
    }
    EXPECT_EQ(closed, 2);
    host->log.clear();
    for (int mode : {0, 1, 7}) {
        model->setAppMode(mode);
        organizer->closePage();
    }
    EXPECT_EQ(closed, 2);
    EXPECT_TRUE(host->log.empty());
}

} // namespace
