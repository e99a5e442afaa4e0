/*
 * Checks the horizontal strip of projects: where it rests, how a flick chooses the next cell, and
 * in which order it posts notices and calls its host. Projects are the items of section 0, and the
 * community cell is the single item of section 1, addressed as project index -1 when scrolling or
 * focusing. Tests build the strip with make(), usually bring it to a known place with restOn() and
 * then move it by touch or by request. Notices and selection calls land in the same log, so their
 * relative order can be compared; requests coming from a cell are read from host->calls.
 */
#include "sharedui/content/browsers/OGQContentHorizontalViewController.h"

#include "sharedui/content/community/OGQCommunityView.h"
#include "sharedui/content/browsers/OGQContentHorizontalCommunityCell.h"
#include "sharedui/content/browsers/OGQContentHorizontalLayout.h"
#include "sharedui/content/browsers/tests/BrowserFixture.h"

namespace {

using Log = std::vector<std::string>;

class HorizontalBrowserTest : public content_testing::BrowserFixture {
protected:
    // Uses the window the fixture already has. The log is not cleared here, so a test can still
    // see what setting the list posted. The layout pass at the end gives the visible items their
    // cells, which cell() and communityCell() depend on.
    void make(const std::shared_ptr<content_testing::RecordedProjectList>& list)
    {
        strip = OGQContentHorizontalViewController::initWithCollectionViewLayout(OGQContentHorizontalLayout::init(),
                                                                                 host, host);
        strip->setAccentColor(ui::Color{0.85, 0.2, 0.35, 1});
        window->addSubview(strip->view());
        strip->setProjectCollectionData(list);
        window->layoutIfNeeded();
    }
    ui::CollectionView& view() const { return *strip->collectionView(); }
    double x() const { return view().contentOffset().x; }
    // Null for an item that is scrolled out of view, since a collection view hands out cells just
    // for what it shows. Tests assert the result before using it, or rest on the item first.
    std::shared_ptr<OGQContentHorizontalProjectCell> cell(long i) const
    {
        return std::dynamic_pointer_cast<OGQContentHorizontalProjectCell>(
            view().cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(i, 0)));
    }
    std::shared_ptr<OGQContentHorizontalCommunityCell> communityCell() const
    {
        return std::dynamic_pointer_cast<OGQContentHorizontalCommunityCell>(
            view().cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 1)));
    }
    // Rests the strip on item i without animation and forgets what that posted.
    void restOn(long i)
    {
        // An index of -1 stands for the community cell.
        strip->scrollToProjectIndex(i, false);
        window->layoutIfNeeded();
        // Cleared last, so that neither the scroll nor the layout pass leaves an entry for the
        // test's own checks.
        log.clear();
    }
    // A finger across the strip: `fast` points in 10-point steps 20 ms apart, then one step at `lastSpeed`
    // points per millisecond, then lifted; leftwards for positive speeds. Then the strip settles.
    void flick(double fast, double lastSpeed)
    {
        // The direction comes from lastSpeed alone, so `fast` is a positive distance either way.
        const double sign = lastSpeed < 0 ? -1 : 1;
        ui::Point at{512, 700};
        const int finger = touches->down(at);
        for (double moved = 0; moved < fast; moved += 10) {
            touches->advance(0.02);
            at.x -= sign * 10;
            touches->move(finger, at);
        }
        touches->advance(0.02);
        // 20 is the step's length in milliseconds. flick(40, 0.5) moves four steps of 10 and then
        // 0.5 * 20 = 10 points, 50 in all; flick(30, 0.05) ends with a step of a single point.
        at.x -= lastSpeed * 20;
        touches->move(finger, at);
        // Lifted with no time passing after the last move, so that this step sets the speed of the
        // throw. A pause here would turn the flick into a drag that is held and let go.
        touches->up(finger);
        touches->advance(2);
    }

    std::shared_ptr<OGQContentHorizontalViewController> strip;
};

TEST_F(HorizontalBrowserTest, ProjectsRest738ApartAndTheCommunityCellThreeFurther)
{
    make(projects(3));
    for (long i = 0; i < 3; ++i)
        EXPECT_EQ(strip->contentOffsetForItemIndex(i), (ui::Point{738.0 * i, 0})) << i;
    EXPECT_EQ(strip->contentOffsetForItemIndex(3), (ui::Point{738.0 * 3 + 3, 0})) << "the community cell";
    EXPECT_EQ(view().maximumContentOffset().x, 738.0 * 3 + 3) << "the community cell is the last place";
    // The index is rounded down, not to the nearest item: 737.5 still belongs to item 0. An offset
    // before the start gives 0, and 2217, the community cell's place, gives the number of
    // projects, 3.
    const struct {
        double x;
        std::uint64_t index;
    } indexes[] = {{-10, 0}, {0, 0}, {737.5, 0}, {738, 1}, {2217, 3}};
    for (const auto& c : indexes)
        EXPECT_EQ(strip->indexOfItemAtContentOffset({c.x, 0}), c.index) << c.x;
    EXPECT_EQ(x(), 738.0 * 3 + 3) << "no project focused at first: the community cell";
}

TEST_F(HorizontalBrowserTest, WithoutProjectsOnlyTheCommunityCellShowsCentred)
{
    make(projects(0));
    EXPECT_FALSE(view().isHidden());
    EXPECT_EQ(view().numberOfItemsInSection(0), 0);
    // (1024 - 676) / 2 = 174. The content is then exactly as wide as the view, so the strip has
    // nowhere to scroll, and the 3 extra points that follow the projects do not apply.
    EXPECT_EQ(view().layoutAttributesForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 1))->frame(),
              (ui::Rect{174, 0, 676, 768}));
    EXPECT_EQ(view().contentSize().width, 1024) << "174 points on both sides";
    EXPECT_EQ(x(), 0);
    EXPECT_EQ(strip->contentOffsetForItemIndex(0), (ui::Point{0, 0}));
    log.clear();
    strip->scrollToProjectIndex(-1, true);
    app.advance(1);
    EXPECT_EQ(x(), 0);
    EXPECT_EQ(log, Log{}) << "already there: nothing is posted";
    ASSERT_TRUE(communityCell());
    EXPECT_TRUE(communityCell()->communityView());

    // Without a list the strip hides.
    strip->setProjectCollectionData(nullptr);
    EXPECT_TRUE(view().isHidden());
}

TEST_F(HorizontalBrowserTest, AListFocusedOnAProjectShowsItAtOnceWithoutSelectingIt)
{
    // The second argument is the project the list is focused on. The strip goes there while the
    // list is being set, so the log already holds its notice when make() returns.
    make(projects(4, 2));
    EXPECT_EQ(x(), 738 * 2);
    EXPECT_EQ(log, (Log{"ended 2"})) << "posted, and the host is asked for nothing";
    EXPECT_EQ(strip->focusedProjectIndex(), 2);
    ASSERT_TRUE(cell(2));
    EXPECT_TRUE(cell(2)->isActiveProject());
}

TEST_F(HorizontalBrowserTest, EveryFlickMovesOneCellAndNoFurtherThanTheEnds)
{
    make(projects(3));
    // 738 * 3 + 3 = 2217, the last place the strip can rest.
    const double community = 738 * 3 + 3;
    const struct {
        // The index to start from, -1 for the community cell. `rest` is the content offset
        // expected once the flick has settled.
        long from;
        double fast, lastSpeed;
        double rest;
        const char* what;
    } cases[] = {
        {1, 40, 0.5, 738 * 2, "a flick whose natural target is still project 1: project 2"},
        {1, 30, 0.05, 738, "too slow to step: the natural target"},
        {2, 40, 0.5, community, "from the last project: the community cell"},
        {-1, 40, 0.5, community, "from the community cell: the natural target"},
        {1, 40, -0.5, 0, "back from project 1: project 0"},
        {0, 40, -0.5, 0, "back from project 0: no index -1"},
    };
    for (const auto& c : cases) {
        restOn(c.from);
        // The first case drags from 738 to 788, far nearer to project 1 than to project 2, so it
        // is the speed at the lift that carries the strip on to 1476. The second covers 31 points
        // and lifts slowly, so it falls back to 738.
        flick(c.fast, c.lastSpeed);
        EXPECT_EQ(x(), c.rest) << c.what;
        EXPECT_FALSE(strip->areProjectsScrolling()) << c.what;
    }
}

TEST_F(HorizontalBrowserTest, TheRestIsPostedAndToldToTheHostInTheirOrder)
{
    make(projects(3));
    restOn(1);
    // "began" comes from the drag. The other two entries appear once the strip has come to rest on
    // project 2.
    flick(40, 0.5);
    EXPECT_EQ(log, (Log{"began", "ended 2", "select 2"})) << "posted first, then selected";
    EXPECT_EQ(strip->focusedProjectIndex(), 2);

    log.clear();
    // Project 2 is the last one, so the same flick now ends on the community cell. No project is
    // focused there, and the host is told to clear its selection instead of selecting.
    flick(40, 0.5);
    EXPECT_EQ(log, (Log{"began", "clear", "ended -1"})) << "cleared first, then posted";
    EXPECT_EQ(strip->focusedProjectIndex(), -1);

    // An animated scroll of its own posts its beginning and reports where it ends.
    log.clear();
    strip->scrollToProjectIndex(0, true);
    // Read before the clock moves: the block on touches is in place as soon as the animated scroll
    // is asked for, and it has to be lifted again when the scroll ends.
    EXPECT_FALSE(view().isUserInteractionEnabled()) << "no touches while it runs";
    app.advance(1);
    EXPECT_EQ(x(), 0);
    EXPECT_TRUE(view().isUserInteractionEnabled());
    EXPECT_EQ(log, (Log{"began", "ended 0", "select 0"}));
}

TEST_F(HorizontalBrowserTest, OnlyTheFocusedCellTakesTouchesAndOnlyWhileNothingScrolls)
{
    make(projects(3));
    restOn(1);
    for (long i = 0; i < 3; ++i) {
        // Cells rest 738 apart in a view 1024 wide, so the neighbours on both sides still show in
        // part and have cells to check.
        ASSERT_TRUE(cell(i)) << i;
        EXPECT_EQ(cell(i)->isUserInteractionEnabled(), i == 1) << i;
        EXPECT_EQ(cell(i)->pageCollectionView()->isScrollEnabled(), i == 1) << "only the focused pages scroll";
    }

    // A drag under way: no project cell takes touches.
    ui::Point at{512, 700};
    const int finger = touches->down(at);
    // Four steps of 10 points with the finger kept down, enough for the view to count as dragging.
    for (int step = 0; step < 4; ++step) {
        touches->advance(0.02);
        at.x -= 10;
        touches->move(finger, at);
    }
    ASSERT_TRUE(view().isDragging());
    EXPECT_TRUE(strip->areProjectsScrolling());
    for (long i = 0; i < 3; ++i) {
        // Makes the cell work out its state again while the drag runs. Even cell 1, the focused
        // one, has to refuse touches then.
        cell(i)->updateViewInteraction();
        EXPECT_FALSE(cell(i)->isUserInteractionEnabled()) << i;
    }
    // Requests while the finger is down are dropped.
    log.clear();
    const double during = x();
    strip->scrollToProjectIndex(0, false);
    strip->scrollToProjectIndex(2, true);
    EXPECT_EQ(x(), during);
    EXPECT_EQ(log, Log{});
    touches->advance(0.3); // held still: no throw
    touches->up(finger);
    touches->advance(2);
    // The drag had moved the strip 40 points, to about 778. Let go without speed, it returns to
    // project 1.
    EXPECT_EQ(x(), 738);
    EXPECT_TRUE(cell(1)->isUserInteractionEnabled());

    // The community cell takes no touches from a scroll's beginning to its end.
    restOn(2);
    ASSERT_TRUE(communityCell());
    strip->scrollToProjectIndex(-1, true);
    // No time has passed since the request, so the cell must be blocked at the scroll's start and
    // not at its first step.
    EXPECT_FALSE(communityCell()->isUserInteractionEnabled());
    app.advance(1);
    EXPECT_TRUE(communityCell()->isUserInteractionEnabled());
    EXPECT_EQ(log, (Log{"began", "clear", "ended -1"}));
}

TEST_F(HorizontalBrowserTest, TheFocusedCellsCoverFadesInWithEditingAndATapOnItEndsIt)
{
    make(projects(3));
    restOn(1);
    auto& centre = ns::NotificationCenter::defaultCenter();
    int ended = 0;
    // Counts the notice of editing's end, which the tap on the cover further down is expected to
    // post.
    auto endings =
        centre.addObserver(kOGQProjectEditingEndedNotification, nullptr, [&](const ns::Notification&) { ++ended; });
    centre.postNotificationName(kOGQProjectEditingBeganNotification, this);
    const auto cover = cell(1)->editModeCoverView();
    EXPECT_FALSE(cover->isHidden());
    // The view holds its final alpha at once, while the animation on the layer shows the way
    // there.
    EXPECT_DOUBLE_EQ(cover->alpha(), 0.6);
    auto fade = cover->layer()->animationForKey("opacity");
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->duration(), 0.25);
    EXPECT_TRUE(cell(0)->editModeCoverView()->isHidden()) << "only the focused project's";
    EXPECT_TRUE(cell(2)->editModeCoverView()->isHidden());
    // Twice the length of the fade, so it is over before the tap.
    app.advance(0.5);

    // The pages lie over the cover; where they let a tap through, it reaches the cover.
    cell(1)->pageCollectionView()->setHidden(true);
    touches->tap(cell(1)->convertPointToView({300, 700}, nullptr));
    EXPECT_EQ(ended, 1);
    // The cover stays unhidden while it fades out, so the time has to run before isHidden() can be
    // checked.
    app.advance(0.5);
    EXPECT_TRUE(cover->isHidden()) << "faded out by the notice";
    cell(1)->pageCollectionView()->setHidden(false);
}

// A strip closed while the cover fades out frees it, the clock never running on: the fade, in the cover's own
// layer, holds the step that hides it.
TEST_F(HorizontalBrowserTest, AStripClosedWhileTheCoverFadesOutFreesIt)
{
    make(projects(3));
    restOn(1);
    auto& centre = ns::NotificationCenter::defaultCenter();
    centre.postNotificationName(kOGQProjectEditingBeganNotification, this);
    app.advance(0.5);
    // Held weakly, so that the test does not itself keep the cover alive and expired() tells
    // whether anything else does.
    std::weak_ptr<ui::View> cover = cell(1)->editModeCoverView();
    centre.postNotificationName(kOGQProjectEditingEndedNotification, this);
    ASSERT_TRUE(cover.lock()->layer()->animationForKey("opacity")) << "fading out";
    // The window holds the view and the test holds the controller; both have to let go. The clock
    // is not advanced in between, so the fade is still unfinished at this point.
    strip->view()->removeFromSuperview();
    strip.reset();
    EXPECT_TRUE(cover.expired());
}

TEST_F(HorizontalBrowserTest, CellRequestsReachTheHostWithTheCellsPlace)
{
    make(projects(3));
    restOn(1);
    // These calls name no project. The strip has to add the cell's index, 1, before the request
    // reaches the host; a new page is asked for at place 0.
    cell(1)->addPage();
    cell(1)->renameProject("Тетрадь");
    cell(1)->removeProject();
    EXPECT_EQ(host->calls, (Log{"add page 0 in 1", "rename 1 Тетрадь", "delete 1"}));
}

TEST_F(HorizontalBrowserTest, PagesInsertedIntoAShownProjectOnly)
{
    auto list = projects(6);
    make(list);
    restOn(1);
    ASSERT_TRUE(cell(1));
    ASSERT_FALSE(cell(5)) << "off screen";
    // Project 1 has a cell and project 5 has none. The record is changed first and the strip told
    // afterwards, because a collection view's count after an insertion has to match its data. For
    // project 5 there is no page collection to change yet, and its cell takes the count from the
    // record when it comes into view.
    for (long i : {1L, 5L}) {
        auto& project = *list->projects[std::size_t(i)];
        project.pageRecords.insert(project.pageRecords.begin(),
                                   std::make_shared<content_testing::RecordedPage>(folder + "/page3.png"));
        ++project.pages;
        // The first path is the page's place within its project, the second the project's place in
        // the strip.
        strip->insertPageCellAtIndexPath(ns::IndexPath::indexPathForItem(0, 0), ns::IndexPath::indexPathForItem(i, 0));
    }
    EXPECT_EQ(cell(1)->pageCollectionView()->numberOfItemsInSection(0), long(list->projects[1]->pages));
    restOn(5);
    EXPECT_EQ(cell(5)->pageCollectionView()->numberOfItemsInSection(0), long(list->projects[5]->pages))
        << "filled again with its record's pages";

    // Project 5 is on screen by now, so this time the removal has to reach a cell that is already
    // showing its pages.
    auto& shown = *list->projects[5];
    shown.pageRecords.erase(shown.pageRecords.begin());
    --shown.pages;
    strip->deletePageCellAtIndexPath(ns::IndexPath::indexPathForItem(0, 0), ns::IndexPath::indexPathForItem(5, 0));
    EXPECT_EQ(cell(5)->pageCollectionView()->numberOfItemsInSection(0), long(shown.pages));
}

TEST_F(HorizontalBrowserTest, TheStripDrawsItsProjectsAndTheCommunityCell)
{
    make(projects(3));
    restOn(1);
    // A second for anything still running to finish before the picture is taken.
    app.advance(1);
    png("content_strip_projects");
    restOn(-1);
    app.advance(1);
    png("content_strip_community");
}

} // namespace
