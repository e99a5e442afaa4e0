#include "app/organizer/GridCollectionView.h"
#include "app/organizer/GridCollectionViewCell.h"
#include "app/organizer/GridCollectionViewLayout.h"
#include "app/organizer/OrganizerView.h"
#include "app/organizer/pages/PageCollectionView.h"
#include "app/organizer/pages/PageCollectionViewCell.h"
#include "app/organizer/projects/ProjectCollectionView.h"
#include "app/organizer/base/PellocRenditionView.h"
#include "app/organizer/tests/HomeScreenFixture.h"
#include "app/organizer/testing/RecordingOrganizerViewDelegate.h"

#include "app/page/ProjectCommands.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/ui/controls/Label.h"
#include "sharedui/tutorials/OGQTutorialViewController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using home_testing::HomeScreenTest;

class ProjectGridTest : public HomeScreenTest {
protected:
    void SetUp() override
    {
        HomeScreenTest::SetUp();
        host->organizer = recorder;
    }
    void TearDown() override
    {
        if (grid)
            grid->removeFromSuperview();
        grid = nullptr;
        HomeScreenTest::TearDown();
    }
    void showGrid()
    {
        grid = GridCollectionView::initWithFrame({0, 0, 1024, 768}, GridCollectionViewLayout::create());
        window->addSubview(grid);
        window->layoutIfNeeded();
    }
    std::shared_ptr<GridCollectionViewCell> cellAt(long item) const
    {
        grid->layoutIfNeeded();
        return std::dynamic_pointer_cast<GridCollectionViewCell>(
            grid->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(item, 0)));
    }
    std::shared_ptr<RecordingOrganizerViewDelegate> recorder = std::make_shared<RecordingOrganizerViewDelegate>();
    std::shared_ptr<GridCollectionView> grid;
};

TEST_F(ProjectGridTest, ThreeColumnsFillTheInnerWidthInTheStoresOrder)
{
    std::vector<std::shared_ptr<TWKProjectAsset>> projects;
    for (const char* name : {"D", "C", "B", "A"})
        projects.push_back(projectWithPages(name, 2));
    showGrid();
    ASSERT_EQ(grid->numberOfItemsInSection(0), 4);
    // A row's lone cell stands in its middle, as the flow lays it out.
    const double xs[] = {168, 427, 686, 427};
    const double ys[] = {41, 41, 41, 41 + 247 + 38};
    for (long i = 0; i < 4; ++i) {
        auto cell = cellAt(i);
        ASSERT_TRUE(cell) << i;
        EXPECT_EQ(cell->frame(), (ui::Rect{xs[i], ys[i], 221, 247})) << i;
        EXPECT_EQ(cell->project(),
                  model->rootCollection() ? TWKProjectAssetBehind(model->rootCollection()->assetAtIndex(i)) : nullptr);
        EXPECT_EQ(cell->accessibilityLabel(), std::optional<std::string>(cell->project()->guid()));
    }
    EXPECT_EQ(grid->accessibilityLabel(), std::optional<std::string>("GridCollectionView"));
    app.advance(1);
    png("home_grid");

    // A tap on a cell goes to the home screen with that cell; one between cells does nothing.
    touches->tap({427 + 110, 41 + 120});
    app.advance(0.5);
    EXPECT_EQ(recorder->log(), std::vector<std::string>{"Organizer.gridCollectionCellTapped"});
    touches->tap({408, 200});
    app.advance(0.5);
    EXPECT_EQ(recorder->log().size(), 1u);
}

TEST_F(ProjectGridTest, ACellCountsItsPagesShortensItsNameAndHidesRenditionsPastTheLastPage)
{
    auto cell = GridCollectionViewCell::initWithFrame({0, 0, 221, 247});
    EXPECT_EQ(cell->renditionView()->frame(), (ui::Rect{0, 41, 221, 165}));
    const auto views = cell->renditionViews();
    const double smallX[] = {0, 55, 111, 166};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(views[i + 1]->frame(), (ui::Rect{smallX[i], 206, 55, 41})) << i;

    struct Case {
        int pages;
        const char* count;
    };
    ns::Locale::setCurrentLocaleIdentifier("en_US");
    for (const Case& c : {Case{1, "1 Pelloc"}, Case{2, "2 Pellocs"}, Case{1234, "1,234 Pellocs"}}) {
        auto project = projectWithPages("Trip", c.pages);
        cell->setProject(project);
        EXPECT_EQ(cell->numPagesLabel()->text(), c.count);
        // The count hugs the right edge with a 10-point margin, 6 points down and 35 high in the 41-point header.
        EXPECT_NEAR(cell->numPagesLabel()->frame().maxX(), 211, 1) << c.count;
        EXPECT_EQ(cell->numPagesLabel()->frame().minY(), 6);
        EXPECT_EQ(cell->numPagesLabel()->frame().height(), 35);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(views[i]->isHidden(), i >= c.pages) << c.pages << " pages, view " << i;
            EXPECT_EQ(!views[i]->rendition(), i >= c.pages) << c.pages << " pages, view " << i;
        }
    }
    ns::Locale::setCurrentLocaleIdentifier("");
    // A long name is cut to the count's x less 20 points.
    auto project = projectWithPages("A name far too long to fit beside the count of its pages", 3);
    cell->setProject(project);
    EXPECT_EQ(cell->titleLabel()->frame().width(), cell->numPagesLabel()->frame().minX() - 20);
    EXPECT_EQ(cell->titleLabel()->frame().minX(), 10);
    // It follows its project's name and pages.
    project->setName("Short");
    EXPECT_EQ(cell->titleLabel()->text(), "Short");
    EXPECT_LT(cell->titleLabel()->frame().width(), cell->numPagesLabel()->frame().minX() - 20);
    project->addDocument();
    EXPECT_EQ(cell->numPagesLabel()->text(), "4 Pellocs");
    EXPECT_FALSE(views[3]->isHidden());
}

TEST_F(ProjectGridTest, CreatingWhileScrolledDownWaitsForTheTopAndAQuarterSecond)
{
    for (int i = 0; i < 12; ++i)
        projectWithPages("P" + std::to_string(i), 1);
    showGrid();
    grid->scrollToProjectIndex(11);
    ASSERT_GT(grid->contentOffset().y, 0);
    grid->createProject();
    EXPECT_FALSE(grid->isUserInteractionEnabled()) << "no touches while it scrolls back";
    EXPECT_TRUE(model->projectsScrolling());
    EXPECT_EQ(model->rootCollection()->assetCount(), 12);
    app.advance(0.3 + 0.2);
    EXPECT_EQ(grid->contentOffset().y, 0);
    EXPECT_TRUE(grid->isUserInteractionEnabled());
    EXPECT_FALSE(model->projectsScrolling());
    EXPECT_EQ(model->rootCollection()->assetCount(), 12) << "not before 0.25 s after the scroll";
    app.advance(0.06);
    EXPECT_EQ(model->rootCollection()->assetCount(), 13);

    // At the top: at once.
    grid->createProject();
    EXPECT_EQ(model->rootCollection()->assetCount(), 14);
}

TEST_F(ProjectGridTest, TheGridScrollsOnlyInTheOrganizerModeAndShowsNoScrollIndicator)
{
    for (int i = 0; i < 12; ++i)
        projectWithPages("P" + std::to_string(i), 1);
    showGrid();
    model->setAppMode(AppMode::GridTransition);
    touches->drag({512, 600}, {512, 200}, 8, 0.2);
    app.advance(0.5);
    EXPECT_EQ(grid->contentOffset().y, 0) << "a drag outside the organizer mode moves nothing";
    model->setAppMode(AppMode::Organizer);
    touches->drag({512, 600}, {512, 200}, 8, 0.2);
    EXPECT_GT(grid->contentOffset().y, 0);
    EXPECT_EQ(grid->verticalScrollIndicator()->alpha(), 0) << "scrolled, still no indicator";
    app.advance(1);
}

TEST_F(ProjectGridTest, ProjectsAddedAndRemovedElsewhereShowWithoutAReload)
{
    projectWithPages("B", 1);
    projectWithPages("A", 1);
    showGrid();
    auto first = cellAt(0);
    ASSERT_TRUE(first);
    auto shown = first->project();
    ProjectCommands::create("New");
    ASSERT_EQ(grid->numberOfItemsInSection(0), 3);
    app.advance(1);
    const long moved = model->rootCollection()->indexOfAsset(TWKProjectAssetHandle(shown));
    EXPECT_EQ(cellAt(moved), first) << "the old cell keeps its project: no reload";
    EXPECT_EQ(first->project(), shown);

    ProjectCommands::remove();
    EXPECT_EQ(grid->numberOfItemsInSection(0), 2);
    app.advance(1);
    EXPECT_EQ(first->project(), shown);
}

TEST_F(ProjectGridTest, ScrollingToAnIndexPastTheEndGoesToTheLastAndWithoutProjectsNowhere)
{
    showGrid();
    grid->scrollToProjectIndex(3);
    EXPECT_EQ(grid->contentOffset(), (ui::Point{0, 0}));
    for (int i = 0; i < 12; ++i)
        projectWithPages("P" + std::to_string(i), 1);
    grid->reloadData();
    grid->scrollToProjectIndex(11);
    const ui::Point last = grid->contentOffset();
    ASSERT_GT(last.y, 0);
    grid->scrollToProjectIndex(0);
    grid->scrollToProjectIndex(40);
    EXPECT_EQ(grid->contentOffset(), last);
    grid->scrollToProjectIndex(-1);
    EXPECT_EQ(grid->contentOffset(), (ui::Point{0, 0}));
}

// The home screen with three projects of three pages, the middle one focused.
class GridTransitionTest : public HomeScreenTest {
protected:
    void SetUp() override
    {
        HomeScreenTest::SetUp();
        for (const char* name : {"C", "B", "A"})
            projectWithPages(name, 3);
        focusItem(1);
        showHome();
        app.advance(1);
    }
    void focusItem(long item) { model->setProject(model->rootCollection()->assetAtIndex(item)); }
    // Two fingers 200 points apart about the card's centre, closed or opened to `scale`; ended or cancelled.
    enum class End { Lift, Cancel, Hold };
    void pinch(double scale, End end, ui::Point about = OrganizerView::listCardCenter())
    {
        auto fingers = touches->downAll({{about.x - 100, about.y}, {about.x + 100, about.y}});
        app.advance(0.02);
        for (int step = 1; step <= 5; ++step) {
            const double half = 100 * (1 + (scale - 1) * step / 5.0);
            touches->move({{fingers[0], {about.x - half, about.y}}, {fingers[1], {about.x + half, about.y}}});
            app.advance(0.02);
        }
        if (end == End::Lift)
            touches->up(fingers);
        else if (end == End::Cancel)
            touches->cancelAll();
        held = fingers;
    }
    std::vector<int> held;
};

TEST_F(GridTransitionTest, TheTwoTransformsFollowTheProgressAndBothShowOnlyInTheMiddle)
{
    organizer->setGridTransitionMode(OrganizerView::Transitioning);
    ASSERT_TRUE(organizer->gridCollectionView());
    EXPECT_EQ(model->appMode(), AppMode::GridTransition);
    const ui::Point l = OrganizerView::listCardCenter();
    EXPECT_EQ(l, (ui::Point{512, 380}));
    const ui::Point c{427 + 110.5, 41 + 123.5};
    const ui::Point d{c.x - l.x, c.y - l.y};
    struct Case {
        double p, gridAlpha, listAlpha;
    };
    for (const Case& k : {Case{0, 0, 1}, Case{0.25, 0, 1}, Case{0.5, 0.5, 0.5}, Case{0.75, 1, 0}, Case{1, 1, 0}}) {
        organizer->setCollectionViewStatesForGridTransitionProgress(k.p, c);
        const double g = 1 + 2 * (1 - k.p), s = 1 - 0.67 * k.p;
        const ui::AffineTransform grid = organizer->gridCollectionView()->transform();
        const ui::AffineTransform list = organizer->projectCollectionView()->transform();
        // The grid: v goes to g (v + D (p - g) / g); the list: v goes to k v + p D.
        const ui::Point v{30, -20};
        const ui::Point gv = grid.apply(v), lv = list.apply(v);
        EXPECT_NEAR(gv.x, g * (v.x + d.x * (k.p - g) / g), 1e-9) << k.p;
        EXPECT_NEAR(gv.y, g * (v.y + d.y * (k.p - g) / g), 1e-9) << k.p;
        EXPECT_NEAR(lv.x, s * v.x + k.p * d.x, 1e-9) << k.p;
        EXPECT_NEAR(lv.y, s * v.y + k.p * d.y, 1e-9) << k.p;
        EXPECT_DOUBLE_EQ(organizer->gridCollectionView()->alpha(), k.gridAlpha) << k.p;
        EXPECT_DOUBLE_EQ(organizer->projectCollectionView()->alpha(), k.listAlpha) << k.p;
        EXPECT_DOUBLE_EQ(organizer->backgroundImageView()->alpha(), 1 - k.p) << k.p;
        if (k.p == 0.5)
            png("home_transition_half");
    }
    organizer->setCollectionViewStatesForGridTransitionProgress(1, c);
    EXPECT_EQ(organizer->gridCollectionView()->transform(), ui::AffineTransform::identity());
    organizer->setCollectionViewStatesForGridTransitionProgress(0, c);
    EXPECT_EQ(organizer->projectCollectionView()->transform(), ui::AffineTransform::identity());
}

TEST_F(GridTransitionTest, AListPinchToHalfTheDistanceReachesTheGridWhichThePinchThereLeaves)
{
    pinch(0.5, End::Hold);
    EXPECT_EQ(organizer->gridTransitionMode(), OrganizerView::Transitioning);
    EXPECT_EQ(model->appMode(), AppMode::GridTransition) << "while the pinch runs";
    ASSERT_TRUE(organizer->gridCollectionView());
    EXPECT_EQ(organizer->gridCollectionView()->transform(), ui::AffineTransform::identity()) << "progress 1";
    EXPECT_EQ(organizer->projectCollectionView()->alpha(), 0);
    EXPECT_FALSE(organizer->projectCollectionView()->isUserInteractionEnabled());
    touches->up(held);
    app.advance(0.01);
    EXPECT_EQ(organizer->gridTransitionMode(), OrganizerView::Grid);
    EXPECT_EQ(model->appMode(), AppMode::Organizer) << "the settled grid";
    EXPECT_TRUE(organizer->backgroundImageView()->isHidden());

    // From the grid, fingers opened to twice their distance return to the list on the pinched cell's project.
    auto cell = organizer->gridCollectionView()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(2, 0));
    ASSERT_TRUE(cell);
    const ui::Point at = cell->convertPointToView({110, 120}, nullptr);
    pinch(2, End::Lift, at);
    EXPECT_EQ(model->project(), model->rootCollection()->assetAtIndex(2));
    app.advance(0.51);
    EXPECT_EQ(organizer->gridTransitionMode(), OrganizerView::List);
    EXPECT_EQ(model->appMode(), AppMode::Organizer);
    EXPECT_EQ(organizer->projectCollectionView()->alpha(), 1);
    EXPECT_EQ(organizer->projectCollectionView()->contentOffset(),
              organizer->projectCollectionView()->contentOffsetForItemIndex(2));
    EXPECT_TRUE(organizer->gridCollectionView()) << "invisible until the list scrolls";
    EXPECT_EQ(organizer->gridCollectionView()->alpha(), 0);
    ProjectCommands::startScrolling();
    EXPECT_FALSE(organizer->gridCollectionView());
    ProjectCommands::stopScrolling();
}

TEST_F(GridTransitionTest, AReleaseBelowHalfSpringsBackInHalfASecondAndFromHalfOnToTheGridInAQuarter)
{
    // Progress 0.49: back to the list in 0.5 s.
    pinch(1 - 0.49 / 2, End::Lift);
    EXPECT_EQ(model->appMode(), AppMode::GridTransition);
    app.advance(0.48);
    EXPECT_EQ(model->appMode(), AppMode::GridTransition) << "only meanwhile";
    app.advance(0.03);
    EXPECT_EQ(organizer->gridTransitionMode(), OrganizerView::List);
    EXPECT_EQ(model->appMode(), AppMode::Organizer);
    EXPECT_EQ(organizer->projectCollectionView()->transform(), ui::AffineTransform::identity());
    EXPECT_TRUE(organizer->projectCollectionView()->isUserInteractionEnabled());

    // Progress 0.5: on to the grid in 0.25 s.
    pinch(0.75, End::Lift);
    app.advance(0.23);
    EXPECT_EQ(model->appMode(), AppMode::GridTransition);
    app.advance(0.03);
    EXPECT_EQ(organizer->gridTransitionMode(), OrganizerView::Grid);
    EXPECT_EQ(model->appMode(), AppMode::Organizer);
    app.advance(0.5);
    png("home_grid_reached");
}

TEST_F(GridTransitionTest, ACancelledPinchReturnsWhereItBegan)
{
    pinch(0.6, End::Cancel);
    app.advance(0.51);
    EXPECT_EQ(organizer->gridTransitionMode(), OrganizerView::List);

    pinch(0.5, End::Lift);
    app.advance(0.3);
    ASSERT_EQ(organizer->gridTransitionMode(), OrganizerView::Grid);
    auto cell = organizer->gridCollectionView()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0));
    ASSERT_TRUE(cell);
    pinch(1.4, End::Cancel, cell->convertPointToView({110, 120}, nullptr));
    EXPECT_EQ(model->appMode(), AppMode::GridTransition);
    app.advance(0.51);
    EXPECT_EQ(organizer->gridTransitionMode(), OrganizerView::Grid);
    EXPECT_EQ(model->appMode(), AppMode::Organizer);
}

TEST_F(GridTransitionTest, ATappedGridCellFocusesItsProjectAndReturnsToTheListOnItsCard)
{
    pinch(0.5, End::Lift);
    app.advance(0.3);
    ASSERT_EQ(organizer->gridTransitionMode(), OrganizerView::Grid);
    auto cell = organizer->gridCollectionView()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0));
    ASSERT_TRUE(cell);
    const ui::Rect f = cell->convertRectToView(cell->bounds(), nullptr);
    touches->tap({f.minX() + f.width() / 2, f.minY() + f.height() / 2});
    EXPECT_EQ(model->project(), model->rootCollection()->assetAtIndex(0));
    EXPECT_EQ(model->appMode(), AppMode::GridTransition);
    app.advance(0.51);
    EXPECT_EQ(organizer->gridTransitionMode(), OrganizerView::List);
    EXPECT_EQ(organizer->projectCollectionView()->contentOffset(),
              organizer->projectCollectionView()->contentOffsetForItemIndex(0));
    EXPECT_EQ(organizer->backgroundImageView()->alpha(), 1);
}

TEST_F(GridTransitionTest, APinchOnTheGalleryWithoutFocusOrOutsideTheOrganizerModeStartsNothing)
{
    model->setAppMode(AppMode::Project);
    pinch(0.5, End::Lift);
    EXPECT_FALSE(organizer->gridCollectionView()) << "mode 1";
    model->setAppMode(AppMode::Organizer);
    app.advance(0.5);

    model->setProject(nullptr);
    pinch(0.5, End::Lift);
    EXPECT_FALSE(organizer->gridCollectionView()) << "no focused project";

    // The gallery card rests in the middle after the last project.
    organizer->projectCollectionView()->scrollToProjectIndex(-1, false);
    focusItem(2);
    app.advance(0.5);
    pinch(0.5, End::Lift);
    EXPECT_FALSE(organizer->gridCollectionView()) << "the gallery card";
    EXPECT_EQ(organizer->gridTransitionMode(), OrganizerView::List);
}

// The page zoom: the opener stands for the page commands.
class PageZoomTest : public HomeScreenTest {
protected:
    void SetUp() override
    {
        HomeScreenTest::SetUp();
        project = projectWithPages("Trip", 6);
        model->setProject(TWKProjectAssetHandle(project));
        showHome();
        organizer->setPageOpener([this](const std::string& guid) {
            opened.push_back(guid);
            if (opens)
                model->setAppMode(AppMode::Drawing);
        });
        organizer->setPageCloser([this] {
            ++closed;
            model->setAppMode(AppMode::Organizer);
        });
        app.advance(1);
    }
    std::shared_ptr<PageCollectionViewCell> pageCell(long item)
    {
        auto list = organizer->pageCollectionView();
        return list ? std::dynamic_pointer_cast<PageCollectionViewCell>(
                          list->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(item, 0)))
                    : nullptr;
    }
    void tapCell(const std::shared_ptr<PageCollectionViewCell>& cell)
    {
        const ui::Rect f = cell->renditionView()->convertRectToView(cell->renditionView()->bounds(), nullptr);
        touches->tap({f.minX() + f.width() / 2, f.minY() + std::min(f.height(), 768 - f.minY()) / 2});
    }
    std::shared_ptr<TWKProjectAsset> project;
    std::vector<std::string> opened;
    bool opens = true;
    int closed = 0;
};

TEST_F(PageZoomTest, APageZoomsOpenWithoutTouchesThenTheToolBarAndOnceTheTutorials)
{
    const std::size_t before = organizer->subviews().size();
    auto cell = pageCell(0);
    ASSERT_TRUE(cell);
    const ui::Rect start = cell->renditionView()->convertRectToView(cell->renditionView()->bounds(), organizer.get());
    tapCell(cell);
    ASSERT_EQ(opened, std::vector<std::string>{project->documentAtIndex(0)->guid()});
    EXPECT_EQ(organizer->selectedPellocFrame(), start);
    ASSERT_EQ(organizer->subviews().size(), before + 2) << "the snapshot and its veil";
    EXPECT_EQ(organizer->subviews()[before]->frame(), drawing->container->frame()) << "grown to the drawing area";
    EXPECT_TRUE(ui::Application::sharedApplication()->isIgnoringInteractionEvents());
    // A touch meanwhile reaches nothing.
    const ui::Rect settings = organizer->organizerToolsView()->frame();
    touches->tap({settings.minX() + 31, 27});
    EXPECT_TRUE(host->log.empty());

    app.advance(0.36);
    EXPECT_FALSE(ui::Application::sharedApplication()->isIgnoringInteractionEvents());
    // The snapshot and veil have gone, and the list leaves the window while the page is drawn on.
    EXPECT_EQ(organizer->subviews().size(), before - 1);
    EXPECT_FALSE(organizer->projectCollectionView()->superview());
    EXPECT_EQ(host->log, std::vector<std::string>{"enterDrawingScreen"});
    auto viewer = std::dynamic_pointer_cast<OGQTutorialViewController>(host->presenting->presentedViewController());
    ASSERT_TRUE(viewer) << "the tutorials, the first time";
    EXPECT_EQ(viewer->pages().size(), 3u);
    EXPECT_EQ(viewer->modalPresentationStyle(), ui::ModalPresentationStyle::Custom);
    EXPECT_TRUE(viewer->view()->layer()->animationForKey("opacity")) << "they fade in";
    app.advance(0.5);
    png("home_tutorials");
    viewer->handleBackgroundScrimTap();
    app.advance(0.5);
    EXPECT_TRUE(state()->hasSeenPellocModeVideoTutorialView());

    // Closing shrinks the drawing area onto the cell, then closes the page and frees the tool bar.
    host->log.clear();
    state()->setNumberOfPageSavesSinceLastAppRatingAlert(8);
    drawing->container->setHidden(false);
    organizer->closePage();
    const ui::Rect f = organizer->selectedPellocFrame();
    const ui::AffineTransform shrink = drawing->container->transform();
    EXPECT_DOUBLE_EQ(shrink.a, f.width() / 1024);
    EXPECT_DOUBLE_EQ(shrink.d, f.height() / 768);
    EXPECT_DOUBLE_EQ(shrink.tx, f.minX() + f.width() / 2 - 512);
    EXPECT_DOUBLE_EQ(shrink.ty, f.minY() + f.height() / 2 - 384);
    EXPECT_TRUE(drawing->container->clipsToBounds());
    EXPECT_EQ(closed, 0);
    app.advance(0.36);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(drawing->container->isHidden());
    EXPECT_EQ(drawing->container->transform(), ui::AffineTransform::identity());
    EXPECT_FALSE(drawing->container->clipsToBounds());
    EXPECT_EQ(host->log, std::vector<std::string>{"releasePellocToolsView"});
    EXPECT_TRUE(organizer->appRatingAlert()) << "weighed once the zoom is over";

    // A second page: no tutorials.
    organizer->appRatingAlert()->dismissWithClickedButtonIndex(0, false);
    app.advance(1);
    tapCell(pageCell(1));
    app.advance(0.36);
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_FALSE(host->presenting->presentedViewController());
}

TEST_F(PageZoomTest, ACellPartlyBelowTheScreenScrollsThePageListByTheOverflow)
{
    state()->setHasSeenPellocModeVideoTutorialView(true);
    // The first row of small pages runs past the bottom.
    auto cell = pageCell(1);
    ASSERT_TRUE(cell);
    const ui::Rect start = cell->renditionView()->convertRectToView(cell->renditionView()->bounds(), organizer.get());
    ASSERT_GT(start.maxY(), 768);
    auto list = organizer->pageCollectionView();
    const double offset = list->contentOffset().y;
    tapCell(cell);
    app.advance(0.36);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(organizer->selectedPellocFrame().maxY(), 768);
    EXPECT_EQ(list->contentOffset().y, offset + start.maxY() - 768);
}

TEST_F(PageZoomTest, ACellPartlyUnderTheHeaderScrollsThePageListBackByTheShortfall)
{
    state()->setHasSeenPellocModeVideoTutorialView(true);
    auto cell = pageCell(1);
    ASSERT_TRUE(cell);
    auto list = organizer->pageCollectionView();
    const auto frameOf = [&] {
        return cell->renditionView()->convertRectToView(cell->renditionView()->bounds(), organizer.get());
    };
    // Scrolled until the page's top is 40 points under the 80-point header.
    list->setContentOffset({list->contentOffset().x, list->contentOffset().y + frameOf().minY() - 40}, false);
    const ui::Rect start = frameOf();
    ASSERT_EQ(start.minY(), 40);
    ASSERT_LT(start.maxY(), 768);
    const double offset = list->contentOffset().y;
    tapCell(cell);
    app.advance(0.36);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(organizer->selectedPellocFrame().minY(), 80);
    EXPECT_EQ(list->contentOffset().y, offset - 40);
}

TEST_F(PageZoomTest, APageThatDoesNotOpenLeavesTheHomeScreenAsItWas)
{
    opens = false;
    const auto views = organizer->subviews();
    tapCell(pageCell(0));
    ASSERT_EQ(opened.size(), 1u);
    app.advance(0.36);
    EXPECT_EQ(organizer->subviews(), views);
    EXPECT_TRUE(host->log.empty());
    EXPECT_FALSE(host->presenting->presentedViewController());
    EXPECT_FALSE(ui::Application::sharedApplication()->isIgnoringInteractionEvents());
    EXPECT_EQ(model->appMode(), AppMode::Organizer);
    // And only from the resting home screen.
    model->setAppMode(AppMode::Project);
    tapCell(pageCell(0));
    EXPECT_EQ(opened.size(), 1u);
}

} // namespace
