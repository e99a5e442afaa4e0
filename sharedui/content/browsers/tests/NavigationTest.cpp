/*
 * Checks the controller that switches between the strip and the grid of the same project list, and
 * the zoom that joins them. Progress runs from 0, the strip, to 1, the grid, and fixes scale,
 * offset and alpha of both views. make() leaves the strip on top and an empty log; the grid comes
 * into being with the first toggle, so anything that reads it must toggle before. Changes to the
 * list are made in the records first and then announced through the controller, which passes them
 * to both browsers.
 */
#include "sharedui/content/browsers/OGQContentNavigationController.h"

#include "platform/ca/Animation.h"
#include "sharedui/content/browsers/OGQContentGridViewController.h"
#include "sharedui/content/browsers/OGQContentHorizontalViewController.h"
#include "sharedui/content/browsers/OGQContentProjectGridCollectionView.h"
#include "sharedui/content/browsers/tests/BrowserFixture.h"
#include "sharedui/content/pages/OGQContentProjectGridCollectionCell.h"
#include "sharedui/content/testing/RecordingGridDelegate.h"

#include <cmath>

namespace {

using Log = std::vector<std::string>;

class NavigationTest : public content_testing::BrowserFixture {
protected:
    // Builds its own window for the given device and a touch driver bound to it. The list is
    // focused on project 0.
    void make(int count, ns::Device::Idiom idiom = ns::Device::Idiom::Pad, ui::Size screen = {1024, 768})
    {
        ns::Device::setUserInterfaceIdiom(idiom);
        ui::Screen::mainScreen()->setBounds({0, 0, screen.width, screen.height});
        window = ui::Window::create({0, 0, screen.width, screen.height});
        window->setBackgroundColor(ui::Color{0.9, 0.9, 0.9, 1});
        window->makeKeyAndVisible();
        touches = std::make_unique<ui::testing::TouchDriver>(window);
        list = projects(count, 0);
        navigation = OGQContentNavigationController::initWithGridViewControllerDelegate(listener, host, host);
        navigation->setAccentColor(ui::Color{0.85, 0.2, 0.35, 1});
        navigation->setNavigationBarHidden(true);
        navigation->setProjectCollectionData(list);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        // Drops whatever setting the list has logged, so that tests start from an empty log.
        log.clear();
    }
    ui::CollectionView& strip() const { return *navigation->horizontalViewController()->collectionView(); }
    // Needs the grid controller, which is null until the first toggle. projectGrid() and card()
    // depend on it as well.
    ui::CollectionView& gridView() const { return *navigation->gridViewController()->collectionView(); }
    std::shared_ptr<OGQContentProjectGridCollectionView> projectGrid() const
    {
        auto page = navigation->gridViewController()->projectsCell();
        return page ? page->projectGrid() : nullptr;
    }
    // Null for a card that is not on screen. After a toggle the window has to be laid out before
    // the project grid has cells to give.
    std::shared_ptr<OGQContentProjectGridCollectionCell> card(long i) const
    {
        return std::dynamic_pointer_cast<OGQContentProjectGridCollectionCell>(
            projectGrid()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(i, 0)));
    }
    // The same scale on both axes, no rotation, then the offset.
    static ui::AffineTransform zoom(double scale, double tx, double ty) { return {scale, 0, 0, scale, tx, ty}; }

    std::shared_ptr<content_testing::RecordingGridDelegate> listener =
        std::make_shared<content_testing::RecordingGridDelegate>();
    std::shared_ptr<content_testing::RecordedProjectList> list;
    std::shared_ptr<OGQContentNavigationController> navigation;
};

// Compares the six components one by one with a tolerance, since the scales derive from a float
// constant and rarely match to the last bit. `what` names the case in a failure.
void expectNear(const ui::AffineTransform& actual, const ui::AffineTransform& expected, const std::string& what)
{
    for (auto [a, e] : {std::pair{actual.a, expected.a},
                        {actual.b, expected.b},
                        {actual.c, expected.c},
                        {actual.d, expected.d},
                        {actual.tx, expected.tx},
                        {actual.ty, expected.ty}})
        EXPECT_NEAR(a, e, 1e-6) << what;
}

TEST_F(NavigationTest, TheToggleMakesTheGridOnceAndComesBackToTheStripAsItWas)
{
    make(4);
    EXPECT_EQ(navigation->view()->accessibilityLabel(), "OGQContentNavigationController");
    EXPECT_FALSE(navigation->gridViewController()) << "made on first need";
    EXPECT_EQ(navigation->transitionManager()->collectionView(), nullptr);
    EXPECT_EQ(navigation->transitionManager()->transitionDuration(nullptr), 1);

    // The switch is complete when the call returns: the checks that follow read the final state
    // without advancing the clock.
    navigation->toggleProjectsLayout();
    auto grid = navigation->gridViewController();
    ASSERT_TRUE(grid);
    EXPECT_EQ(navigation->topViewController(), grid);
    auto layout = std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(gridView().collectionViewLayout());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->itemSize(), navigation->view()->frame().size);
    EXPECT_EQ(layout->scrollDirection(), ui::CollectionViewScrollDirection::Horizontal);
    // Both browsers work on the very same list object, not on copies.
    EXPECT_EQ(grid->projectCollectionData(), list);
    EXPECT_EQ(gridView().alpha(), 1);
    EXPECT_EQ(gridView().transform(), ui::AffineTransform::identity());
    EXPECT_EQ(strip().alpha(), 0);
    // At progress 1 the strip is moved by the whole distance from the focus point to the centre it
    // is given. From (512, 370) to the origin that is (-512, -370). The scale is 1 - 0.67 = 0.33.
    expectNear(strip().transform(), zoom(1 - double(0.67f), -512, -370), "the strip at progress 1");

    navigation->toggleProjectsLayout();
    EXPECT_EQ(navigation->topViewController(), navigation->horizontalViewController());
    EXPECT_EQ(strip().alpha(), 1);
    EXPECT_EQ(gridView().alpha(), 0);
    EXPECT_EQ(strip().transform(), ui::AffineTransform::identity());
    // Progress 0 by itself would leave the grid at three times its size. After a switch back it
    // has the identity again.
    EXPECT_EQ(gridView().transform(), ui::AffineTransform::identity());

    navigation->toggleProjectsLayout();
    EXPECT_EQ(navigation->gridViewController(), grid) << "kept across switches";
}

TEST_F(NavigationTest, ProgressSetsBothBrowsersScalesOffsetsAndAlphas)
{
    make(4);
    navigation->toggleProjectsLayout();
    const ui::Point f = OGQContentNavigationController::focusPoint();
    ASSERT_EQ(f, (ui::Point{512, 370}));
    // A centre off the focus point by 100 and 50, different on each axis so that swapped axes
    // would show.
    const ui::Point away{f.x + 100, f.y + 50};
    const struct {
        // Progress from 0, the strip, to 1, the grid. `centre` is the card's centre that the zoom
        // is aimed at.
        double p;
        ui::Point centre;
        ui::AffineTransform grid, strip;
        // The scales are 3 - 2p for the grid and 1 - 0.67p for the strip. With the centre away
        // from the focus point, the strip is offset by p times the distance, 0.5 * 100 = 50, and
        // the grid by p minus its scale times the distance, (0.5 - 2) * 100 = -150. At 0.9 the
        // alphas have already reached their ends while both views are still moving, so alpha is
        // not simply the progress.
        double gridAlpha, stripAlpha;
    } cases[] = {
        {1, f, ui::AffineTransform::identity(), zoom(1 - double(0.67f), 0, 0), 1, 0},
        {0, f, zoom(3, 0, 0), ui::AffineTransform::identity(), 0, 1},
        {0.5, f, zoom(2, 0, 0), zoom(1 - 0.5 * double(0.67f), 0, 0), 0.5, 0.5},
        // The grid runs from the card towards the focus point as the strip comes back from the card to it.
        {0.5, away, zoom(2, 2 * -0.75 * 100, 2 * -0.75 * 50), zoom(1 - 0.5 * double(0.67f), 50, 25), 0.5, 0.5},
        {0.9, away, zoom(1.2, 1.2 * (0.9 - 1.2) / 1.2 * 100, 1.2 * (0.9 - 1.2) / 1.2 * 50),
         zoom(1 - 0.9 * double(0.67f), 90, 45), 1, 0},
    };
    for (const auto& c : cases) {
        const std::string what = "p " + std::to_string(c.p) + " at " + std::to_string(c.centre.x);
        // Each call sets the states from its arguments alone. Nothing adds up from one case to the
        // next.
        navigation->setCollectionViewStatesForGridTransitionProgress(c.p, c.centre);
        expectNear(gridView().transform(), c.grid, what);
        expectNear(strip().transform(), c.strip, what);
        EXPECT_NEAR(gridView().alpha(), c.gridAlpha, 1e-9) << what;
        EXPECT_NEAR(strip().alpha(), c.stripAlpha, 1e-9) << what;
    }
    EXPECT_NEAR(1 - 0.5 * double(0.67f), 0.665, 1e-7);

    // A phone's focus point.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    EXPECT_EQ(OGQContentNavigationController::focusPoint(), (ui::Point{329, 243})) << "242.5 rounds up";
}

TEST_F(NavigationTest, APadTapOnACardZoomsBackToItsProjectAndPops)
{
    make(12);
    navigation->toggleProjectsLayout();
    window->layoutIfNeeded();
    ASSERT_TRUE(card(7));
    // Passing nullptr converts to the window's coordinates, which are the ones the touch driver
    // takes.
    const ui::Rect frame = card(7)->convertRectToView(card(7)->bounds(), nullptr);
    touches->tap({frame.minX() + frame.width() / 2, frame.minY() + frame.height() / 2});
    EXPECT_EQ(listener->reports, (Log{"tap 7"})) << "the grid's listener hears it";

    // center() is in the coordinates of the card's superview, hence the conversion from there. It
    // has to be taken before the tap is passed on, because afterwards the grid carries a transform
    // and the same conversion would give another point.
    const ui::Point centre = card(7)->superview()->convertPointToView(card(7)->center(), navigation->view().get());
    // The content view controller passes the tap on.
    navigation->gridCellTapped(*card(7), ns::IndexPath::indexPathForItem(7, 0));
    EXPECT_EQ(log, (Log{"ended 7", "select 7"})) << "the strip rests on it at once, then the host selects it";
    EXPECT_EQ(strip().contentOffset().x, 738 * 7);
    EXPECT_EQ(navigation->topViewController(), navigation->gridViewController()) << "until the spring ends";
    EXPECT_TRUE(strip().superview()) << "the strip shows beneath the zooming grid";
    // The views already hold their end state, so the animation on the layer is the one place where
    // the zoom can be seen running.
    auto spring = std::dynamic_pointer_cast<ca::SpringAnimation>(gridView().layer()->animationForKey("transform"));
    ASSERT_TRUE(spring);
    EXPECT_DOUBLE_EQ(spring->duration(), 0.5);
    EXPECT_DOUBLE_EQ(spring->damping(), double(0.8f));
    EXPECT_EQ(spring->initialVelocity(), 0);
    // The strip springs from where progress 1 puts it: a third of its size, moved by the card's offset.
    auto stripSpring = std::dynamic_pointer_cast<ca::SpringAnimation>(strip().layer()->animationForKey("transform"));
    ASSERT_TRUE(stripSpring);
    // The start value is a variant; get_if gives null if it holds something other than a
    // transform, which the assertion catches.
    const auto* from = std::get_if<ca::Transform3D>(&stripSpring->fromValue());
    ASSERT_TRUE(from);
    const ui::Point f = OGQContentNavigationController::focusPoint();
    expectNear(from->affineTransform(), zoom(1 - double(0.67f), centre.x - f.x, centre.y - f.y), "the spring's start");
    EXPECT_EQ(gridView().alpha(), 0) << "the end state at once";
    EXPECT_EQ(strip().transform(), ui::AffineTransform::identity());

    // Half way, as the spring passes it: the grid twice its size towards the card, the strip two thirds grown.
    navigation->setCollectionViewStatesForGridTransitionProgress(0.5, centre);
    png("content_transition_half");
    // Puts the end state back after the picture, or the checks below would find the strip at half
    // alpha.
    navigation->setCollectionViewStatesForGridTransitionProgress(0, centre);
    // Half of the spring's 0.5 s: the grid is still on top. The next step takes the total to 0.75
    // s, past the end, and the pop has happened.
    app.advance(0.25);
    EXPECT_EQ(navigation->topViewController(), navigation->gridViewController());
    app.advance(0.5);
    EXPECT_EQ(navigation->topViewController(), navigation->horizontalViewController());
    EXPECT_EQ(strip().alpha(), 1);
    EXPECT_EQ(strip().contentOffset().x, 738 * 7);
}

TEST_F(NavigationTest, ThePhoneAndTheStripOnTopIgnoreTapsAndWithoutAnimationTheStackOnlyPops)
{
    make(3);
    navigation->toggleProjectsLayout();
    window->layoutIfNeeded();
    ASSERT_TRUE(card(1));
    // A plain reference, so the project grid has to go on holding this cell through the switches
    // that follow.
    auto& tapped = *card(1);
    navigation->toggleProjectsLayout();
    navigation->gridCellTapped(tapped, ns::IndexPath::indexPathForItem(1, 0));
    EXPECT_EQ(log, Log{}) << "the strip is on top";

    // The grid is on top again, so the strip being in front can no longer be the reason that the
    // next tap is ignored.
    navigation->toggleProjectsLayout();
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    navigation->gridCellTapped(tapped, ns::IndexPath::indexPathForItem(1, 0));
    EXPECT_EQ(log, Log{}) << "a phone does nothing";
    EXPECT_EQ(navigation->topViewController(), navigation->gridViewController());
    // Back to the pad, so that the last part is not decided by the phone's rule.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);

    // A half-way state that neither end of the transition has. If the call below touched the
    // states, alpha and transform would no longer be these.
    navigation->setCollectionViewStatesForGridTransitionProgress(0.5, {0, 0});
    const auto before = gridView().transform();
    navigation->goToHorizontalListViewWithGridCellCenter({100, 100}, 1, 0, false);
    // No time has been advanced: without animation the pop happens within the call.
    EXPECT_EQ(navigation->topViewController(), navigation->horizontalViewController());
    EXPECT_EQ(gridView().transform(), before) << "the states are not touched";
    EXPECT_EQ(gridView().alpha(), 0.5);
}

TEST_F(NavigationTest, HostChangesReachTheStripAndTheGridReloads)
{
    make(3);
    navigation->toggleProjectsLayout();
    window->layoutIfNeeded();
    ASSERT_TRUE(projectGrid());
    ASSERT_EQ(projectGrid()->numberOfItemsInSection(0), 3);

    // The record goes into the list before the controller is told, as the strip's new count has to
    // match the list's.
    list->projects.insert(list->projects.begin(), std::make_shared<content_testing::RecordedProject>("New", 0));
    navigation->insertProjectCellAtIndexPath(ns::IndexPath::indexPathForItem(0, 0));
    EXPECT_EQ(strip().numberOfItemsInSection(0), 4);
    // The strip takes in the single item at once, whereas the grid is checked after a layout pass,
    // when its reload has given it cells again.
    window->layoutIfNeeded();
    EXPECT_EQ(projectGrid()->numberOfItemsInSection(0), 4);
    EXPECT_EQ(card(0)->projectData()->name(), "New");

    // The list is now New, Project 1, Project 2, Project 3, so place 2 is Project 2.
    list->projects.erase(list->projects.begin() + 2);
    navigation->deleteProjectCellAtIndexPath(ns::IndexPath::indexPathForItem(2, 0));
    EXPECT_EQ(strip().numberOfItemsInSection(0), 3);
    window->layoutIfNeeded();
    EXPECT_EQ(projectGrid()->numberOfItemsInSection(0), 3);
    // Lets anything the two changes have started come to an end before the browsers are switched.
    app.advance(1);

    // A page for the shown project reaches its page collection.
    navigation->toggleProjectsLayout();
    // Pages are inserted into a project that has a cell, so project 1 is brought into view and
    // laid out first.
    navigation->horizontalViewController()->scrollToProjectIndex(1, false);
    window->layoutIfNeeded();
    auto& project = *list->projects[1];
    project.pageRecords.push_back(std::make_shared<content_testing::RecordedPage>(folder + "/page0.png"));
    ++project.pages;
    // `pages` has already been raised, so the new last page is at pages - 1.
    navigation->insertPageCellAtIndexPath(ns::IndexPath::indexPathForItem(long(project.pages) - 1, 0),
                                          ns::IndexPath::indexPathForItem(1, 0));
    auto cell = std::dynamic_pointer_cast<OGQContentHorizontalProjectCell>(
        strip().cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(1, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->pageCollectionView()->numberOfItemsInSection(0), long(project.pages));

    // This time the first page goes, and with it place 0 in the path. Records and count are
    // changed together, before the call.
    project.pageRecords.erase(project.pageRecords.begin());
    --project.pages;
    navigation->deletePageCellAtIndexPath(ns::IndexPath::indexPathForItem(0, 0), ns::IndexPath::indexPathForItem(1, 0));
    EXPECT_EQ(cell->pageCollectionView()->numberOfItemsInSection(0), long(project.pages)) << "and out again";

    // Another list in the first one's place: the strip shows its projects.
    navigation->setProjectCollectionData(projects(5, 0));
    window->layoutIfNeeded();
    EXPECT_EQ(strip().numberOfItemsInSection(0), 5);
}

} // namespace
