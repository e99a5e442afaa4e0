/*
 * Drives the paged content grid with simulated touches on a phone and a pad, and checks where its
 * pages rest, how the project cards are laid out and what the delegate hears. Each test calls
 * make() first, which sets the device and screen and then builds a window and grid for them. The
 * listener gathers its reports as strings; a test clears them before a step so that the next check
 * sees that step alone. Movement started by a touch needs app.advance() before its outcome can be
 * read.
 */
#include "sharedui/content/browsers/OGQContentGridViewController.h"

#include "sharedui/content/browsers/OGQContentProjectGridCollectionView.h"
#include "sharedui/content/browsers/tests/BrowserFixture.h"
#include "sharedui/content/pages/OGQContentProjectGridCollectionCell.h"
#include "sharedui/content/testing/RecordingGridDelegate.h"

namespace {

using Log = std::vector<std::string>;

class GridBrowserTest : public content_testing::BrowserFixture {
protected:
    // The idiom is set before the grid is built, as a phone and a pad open on different pages. A
    // second call in one test replaces window, touch driver and grid but keeps the listener with
    // its earlier reports.
    void make(ns::Device::Idiom idiom, ui::Size screen, int count)
    {
        ns::Device::setUserInterfaceIdiom(idiom);
        ui::Screen::mainScreen()->setBounds({0, 0, screen.width, screen.height});
        window = ui::Window::create({0, 0, screen.width, screen.height});
        window->makeKeyAndVisible();
        touches = std::make_unique<ui::testing::TouchDriver>(window);
        auto layout = ui::CollectionViewFlowLayout::create();
        layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
        // A page is as large as the screen, so page 1 of a 320-point phone rests at offset 320.
        layout->setItemSize(screen);
        grid = OGQContentGridViewController::initWithCollectionViewLayout(layout, listener);
        grid->setProjectCollectionData(projects(count));
        window->setRootViewController(grid);
        window->layoutIfNeeded();
    }
    // Null while the projects page has no cell; card() dereferences the result unchecked, so that
    // page must be there first.
    std::shared_ptr<OGQContentProjectGridCollectionView> projectGrid() const
    {
        auto page = grid->projectsCell();
        return page ? page->projectGrid() : nullptr;
    }
    // The frame comes from the layout, not from a cell, and is in the project grid's content
    // coordinates. Subtract the content offset to get a place on screen.
    ui::Rect card(long i) const
    {
        return projectGrid()->layoutAttributesForItemAtIndexPath(ns::IndexPath::indexPathForItem(i, 0))->frame();
    }

    std::shared_ptr<content_testing::RecordingGridDelegate> listener =
        std::make_shared<content_testing::RecordingGridDelegate>();
    std::shared_ptr<OGQContentGridViewController> grid;
};

TEST_F(GridBrowserTest, APhoneOpensOnTheCommunityPageAndReportsThePageItPagesTo)
{
    make(ns::Device::Idiom::Phone, {320, 568}, 5);
    EXPECT_EQ(grid->collectionView()->contentOffset().x, 320) << "page 1 at once";
    EXPECT_EQ(listener->reports, (Log{"community"}));
    EXPECT_TRUE(grid->collectionView()->isPagingEnabled());
    EXPECT_FALSE(grid->collectionView()->scrollsToTop());
    png("content_grid_phone_community");

    listener->reports.clear();
    // The finger moves 200 points to the right, which pulls in the page on the left; the second
    // that follows lets the paging settle.
    touches->drag({60, 300}, {260, 300}, 5, 0.1);
    app.advance(1);
    EXPECT_EQ(grid->collectionView()->contentOffset().x, 0);
    EXPECT_EQ(listener->reports, (Log{"projects"}));
    png("content_grid_phone_projects");

    // Scrolls asked for report nothing.
    listener->reports.clear();
    grid->scrollToItemAtIndex(1, true);
    app.advance(1);
    EXPECT_EQ(grid->collectionView()->contentOffset().x, 320);
    EXPECT_EQ(listener->reports, Log{});
}

TEST_F(GridBrowserTest, APadHasOnlyTheProjectsPage)
{
    make(ns::Device::Idiom::Pad, {1024, 768}, 5);
    EXPECT_EQ(grid->collectionView()->contentOffset().x, 0);
    EXPECT_EQ(listener->reports, Log{}) << "nothing on appearing";
    EXPECT_EQ(grid->collectionView()->numberOfSections(), 1);
    // One page: the strip of pages has nowhere to go, and any rest reports the projects.
    grid->scrollViewDidEndDragging(*grid->collectionView(), false);
    // Called by hand, the end of a drag without deceleration and the end of a deceleration each
    // add one report.
    grid->scrollViewDidEndDecelerating(*grid->collectionView());
    EXPECT_EQ(listener->reports, (Log{"projects", "projects"}));
}

TEST_F(GridBrowserTest, CardsFollowTheDevicesMetrics)
{
    const struct {
        ns::Device::Idiom idiom;
        ui::Size screen;
        // The frames of cards 0 and 1, then of the card taken as the one below: card 2 on the
        // phone, card 3 on the pad.
        ui::Rect first, second, below;
    } cases[] = {
        // One card across a 320-point phone, rows 12 apart.
        {ns::Device::Idiom::Phone, {320, 568}, {12, 12, 296, 337}, {12, 361, 296, 337}, {12, 710, 296, 337}},
        // Three to a pad row, spread over the row's width; rows 38 apart.
        {ns::Device::Idiom::Pad, {1024, 768}, {105, 41, 221, 247}, {395.5, 41, 221, 247}, {105, 326, 221, 247}},
    };
    for (const auto& c : cases) {
        make(c.idiom, c.screen, 5);
        // A phone opens on the community page, so the projects page has to be brought in before
        // its cards can be measured.
        grid->scrollToItemAtIndex(0, false);
        window->layoutIfNeeded();
        ASSERT_TRUE(projectGrid());
        EXPECT_EQ(card(0), c.first);
        EXPECT_EQ(card(1), c.second);
        // With three cards to a pad row, card 3 starts the second row: 41 + 247 + 38 = 326.
        EXPECT_EQ(card(c.idiom == ns::Device::Idiom::Pad ? 3 : 2), c.below);
        auto shown = std::dynamic_pointer_cast<OGQContentProjectGridCollectionCell>(
            projectGrid()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0)));
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->bounds().size, c.first.size);
        EXPECT_EQ(shown->projectData()->name(), "Project 1");
    }
    // The loop ends on the pad, so the phone has to be set again. 375 - 24 is 351, and the next
    // multiple of 4 down is 348; 261 is three quarters of that.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    EXPECT_EQ(OGQContentProjectGridCollectionView::itemSizeForWidth(375), (ui::Size{348, 261 + 65 + 60}))
        << "the width less 24, down to a multiple of 4";
}

TEST_F(GridBrowserTest, ATapReportsTheCardUnderTheFingerAlsoWhenScrolled)
{
    make(ns::Device::Idiom::Pad, {1024, 768}, 30);
    touches->drag({500, 600}, {500, 200}, 8, 0.4);
    app.advance(2);
    const double scrolled = projectGrid()->contentOffset().y;
    ASSERT_GT(scrolled, 300);
    // The third row on screen, its middle card.
    std::optional<long> third;
    // Rows are 247 + 38 = 285 apart, and the 100 taken off leaves room for wherever the scroll
    // came to rest. Of the columns, the one starting at 395.5 lies between 300 and 500.
    for (long i = 0; i < 30 && !third; ++i)
        if (card(i).minY() - scrolled > 2 * 285 - 100 && card(i).minX() > 300 && card(i).minX() < 500)
            third = i;
    ASSERT_TRUE(third);
    const ui::Rect target = card(*third);
    touches->tap(projectGrid()->convertPointToView(
        {target.minX() + target.width() / 2, target.minY() + target.height() / 2}, nullptr));
    app.advance(0.5);
    EXPECT_EQ(listener->reports, (Log{"tap " + std::to_string(*third)}));
    ASSERT_TRUE(listener->tapped);
    EXPECT_EQ(listener->tapped->projectData()->name(), "Project " + std::to_string(*third + 1));
    png("content_grid_pad");

    // Between cards nothing.
    listener->reports.clear();
    // 15 points left of the card falls in the gap between columns, which is 395.5 - 326 = 69.5
    // wide.
    touches->tap(projectGrid()->convertPointToView({target.minX() - 15, target.minY() + target.height() / 2}, nullptr));
    app.advance(0.5);
    EXPECT_EQ(listener->reports, Log{});
}

TEST_F(GridBrowserTest, WithoutProjectsATapReportsNothing)
{
    make(ns::Device::Idiom::Pad, {1024, 768}, 0);
    EXPECT_EQ(projectGrid()->numberOfItemsInSection(0), 0);
    // The first card would cover this point if there were one: on this screen it spans 105 to 326
    // across and 41 to 288 down.
    touches->tap({200, 150});
    app.advance(0.5);
    EXPECT_EQ(listener->reports, Log{});
}

} // namespace
