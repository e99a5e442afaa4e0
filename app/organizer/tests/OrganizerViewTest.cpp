#include "app/organizer/OrganizerView.h"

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
    }
    void TearDown() override
    {
        touches.reset();
        organizer = nullptr;
        window = nullptr;
        PageStoreTest::TearDown();
    }
    void tapButton()
    {
        auto button = organizer->projectButton();
        ASSERT_TRUE(button);
        auto f = button->convertRectToView(button->bounds(), nullptr);
        touches->tap({f.minX() + f.width() / 2, f.minY() + f.height() / 2});
        app.advance(1);
    }
    std::string firstPageGuid(const std::shared_ptr<TWKAnyProjectAsset>& handle)
    {
        auto project = TWKProjectAssetBehind(handle);
        return project && project->documentCount() ? project->documentAtIndex(0)->guid() : std::string();
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<OrganizerView> organizer;
    std::unique_ptr<ui::testing::TouchDriver> touches;
    std::vector<std::string> opened;
};

TEST_F(OrganizerStandIn, AnEmptyStoreGetsOneNewProjectWhoseFirstPageTheButtonOpens)
{
    ASSERT_EQ(model->rootCollection()->assetCount(), 0);
    organizer->projectsLoaded();
    ASSERT_EQ(model->rootCollection()->assetCount(), 1);
    ASSERT_TRUE(model->project());
    auto project = TWKProjectAssetBehind(model->project());
    EXPECT_EQ(project->name(), AppDataConstants::pellocBookPrefix());
    EXPECT_EQ(project->name(), "Project");
    ASSERT_TRUE(organizer->projectButton());
    EXPECT_EQ(organizer->projectButton()->currentTitle(), std::string("Project"));
    app.advance(1);
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1),
                           (std::filesystem::path(dir) / "organizer_stand_in.png").string(), cg::ImageType::PNG);

    // Told again, it neither makes another project nor another button.
    organizer->projectsLoaded();
    EXPECT_EQ(model->rootCollection()->assetCount(), 1);
    EXPECT_EQ(organizer->subviews().size(), 1u);

    tapButton();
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
    EXPECT_EQ(organizer->projectButton()->currentTitle(), TWKProjectAssetBehind(first)->name());

    // A focused project that is still in the store keeps the focus.
    auto second = model->rootCollection()->assetAtIndex(1);
    model->setProject(second);
    organizer->projectsLoaded();
    EXPECT_EQ(model->project(), second);
    EXPECT_EQ(organizer->projectButton()->currentTitle(), TWKProjectAssetBehind(second)->name());
    tapButton();
    EXPECT_EQ(opened, std::vector<std::string>({firstPageGuid(second)}));
}

TEST_F(OrganizerStandIn, TheButtonOpensNothingUntilTheWindowTakesTouchesOrAwayFromTheHomeScreen)
{
    organizer->projectsLoaded();
    window->setUserInteractionEnabled(false);
    tapButton();
    EXPECT_TRUE(opened.empty()) << "the launch has not made the window interactive yet";

    window->setUserInteractionEnabled(true);
    model->setAppMode(5);
    tapButton();
    EXPECT_TRUE(opened.empty()) << "a page is already being drawn";

    model->setAppMode(0);
    tapButton();
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(OrganizerStandIn, WithoutAStoreThereIsNoButton)
{
    model->setAssetContext(nullptr);
    organizer->projectsLoaded();
    EXPECT_FALSE(organizer->projectButton());
    organizer->openFocusedProject();
    EXPECT_TRUE(opened.empty());
}

// The opener that opened the page brings the drawing screen in; closing saves, closes and releases the tool bar,
// only from the drawing or image mode.
TEST_F(OrganizerStandIn, AnOpenedPageEntersTheDrawingScreenAndClosePageLeavesIt)
{
    auto host = std::make_shared<RecordingRootViewHost>();
    RootViewHost::setCurrent(host);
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
    tapButton();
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
    RootViewHost::setCurrent({});
}

} // namespace
