/*
 * Shows projects of generated pages in a page collection view and checks where the header and
 * cells come to rest while the view scrolls, changes project and enters edit mode. The fixture
 * writes four small page pictures to a temporary folder, and the project records point at them in
 * turn. Cells and header exist only after a layout pass, so the tests set an offset or a project,
 * lay the window out and then look the views up. Requests to add, remove or rename are read from a
 * recording owner, and an add request may have to wait for a scroll to the top. Two helpers for
 * the pinned header are also called directly with plain values.
 */
#include "sharedui/content/pages/OGQContentPageCollectionView.h"
#include "platform/ui/controls/Label.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "sharedui/content/OGQContentNotifications.h"
#include "sharedui/content/pages/OGQContentPageCollectionCell.h"
#include "sharedui/content/pages/OGQContentPageCollectionLayout.h"
#include "sharedui/content/pages/OGQPinnedHeader.h"
#include "sharedui/content/testing/RecordingProjectPages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using content_testing::RecordedPage;
using content_testing::RecordedProject;

// Holds an empty 666 point wide view at the start of a test. A test calls show to give it pages,
// and may call it again to change projects.
class PageCollectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
        // mkdtemp writes the name it chose over the X characters, so it needs a writable buffer,
        // and the folder's path is read from that same string afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "page-collection-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
        const cg::Color colours[] = {{0.95, 0.75, 0.3, 1}, {0.4, 0.7, 0.9, 1}, {0.6, 0.85, 0.5, 1}, {0.9, 0.5, 0.6, 1}};
        for (int i = 0; i < 4; ++i)
            content_testing::writePagePng(folder + "/page" + std::to_string(i) + ".png", colours[i]);
        window->makeKeyAndVisible();
        view = OGQContentPageCollectionView::initWithFrame({0, 0, 666, 768}, OGQContentPageCollectionLayout::init());
        view->setAccentColor(ui::Color{0.85, 0.2, 0.35, 1});
        view->setContentPageCollectionViewDelegate(owner);
        window->addSubview(view);
    }
    void TearDown() override
    {
        // Loops over a copy, because removing a view changes the window's own list.
        const auto shown = window->subviews();
        for (const auto& shownView : shown)
            shownView->removeFromSuperview();
        std::error_code ignored; // a folder left behind in the temp dir harms nothing
        // The overload taking an error code reports failure without throwing, so cleaning up can't
        // end the test run.
        std::filesystem::remove_all(folder, ignored);
    }
    // Keeps the page count and the number of records equal. The four pictures repeat, so the page
    // at index 5 uses page1.png.
    std::shared_ptr<RecordedProject> projectOf(int pages)
    {
        auto project = std::make_shared<RecordedProject>("Тетрадь", pages);
        for (int i = 0; i < pages; ++i)
            project->pageRecords.push_back(
                std::make_shared<RecordedPage>(folder + "/page" + std::to_string(i % 4) + ".png"));
        return project;
    }
    void show(int pages)
    {
        view->setProjectData(projectOf(pages));
        // Without this pass the cells and the header would not yet be there to look up.
        window->layoutIfNeeded();
    }
    // Gives the first header among the view's subviews, or null when it shows none, which is why
    // callers assert on the result.
    std::shared_ptr<OGQContentPageCollectionHeader> shownHeader() const
    {
        for (const auto& sub : view->subviews())
            if (auto header = std::dynamic_pointer_cast<OGQContentPageCollectionHeader>(sub))
                return header;
        return nullptr;
    }
    // Gives null for an item that is not on screen, so a test must scroll to the item and lay out
    // before it asks.
    std::shared_ptr<OGQContentPageCollectionCell> cellAt(long item) const
    {
        return std::dynamic_pointer_cast<OGQContentPageCollectionCell>(
            view->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(item, 0)));
    }

    ui::testing::ApplicationScope app;
    std::string folder;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 1024, 768});
    std::shared_ptr<content_testing::RecordingPageCollectionOwner> owner =
        std::make_shared<content_testing::RecordingPageCollectionOwner>();
    std::shared_ptr<OGQContentPageCollectionView> view;
};

TEST_F(PageCollectionTest, AddAsksAtOnceAtTheTopAndOnceAfterScrollingUpFromBelow)
{
    // Sixty pages make a hero of 500 points and 30 rows of 250 below the 120 points at the top,
    // 8120 in all, so the offsets used here are well within the content.
    show(60);
    view->addPageButtonTapped();
    EXPECT_EQ(owner->requests, (std::vector<std::string>{"add"})) << "the hero page is at the top";

    owner->requests.clear();
    view->setContentOffset({0, 2000}, false);
    window->layoutIfNeeded();
    // Away from the top, the button first starts a scroll up and keeps the request in a flag. The
    // end of that scroll sends it and clears the flag. If the flag stayed set, the unrelated
    // scroll further down would add a second page.
    view->addPageButtonTapped();
    EXPECT_TRUE(owner->requests.empty()) << "not before the scroll ends";
    EXPECT_TRUE(view->addPageAfterScroll());
    app.advance(1);
    EXPECT_EQ(view->contentOffset().y, 0);
    EXPECT_EQ(owner->requests, (std::vector<std::string>{"add"}));
    EXPECT_FALSE(view->addPageAfterScroll());
    view->setContentOffset({0, 300}, true);
    app.advance(1);
    EXPECT_EQ(owner->requests.size(), 1u) << "another scroll's end asks nothing";
}

TEST_F(PageCollectionTest, TheHeaderRequestsReachTheOwnerAndAreDroppedWithoutOne)
{
    show(3);
    view->removeProjectButtonTapped();
    view->renameProject("Тетрадь 2");
    EXPECT_EQ(owner->requests, (std::vector<std::string>{"remove", "rename:Тетрадь 2"}));
    // Lets go of the test's recorder. No list is left to look at, so the calls that follow only
    // have to return.
    owner.reset();
    view->addPageButtonTapped();
    view->removeProjectButtonTapped();
    SUCCEED() << "with the owner gone nothing is asked";
}

TEST_F(PageCollectionTest, ProjectsWithoutPagesShowTheHeaderAloneAndFittingPagesRestAtTheTop)
{
    show(0);
    EXPECT_TRUE(view->visibleCells().empty());
    auto header = shownHeader();
    ASSERT_TRUE(header);
    // The header runs from 40 to 120, exactly where the first page starts in the layout test
    // below.
    EXPECT_EQ(header->frame(), (ui::Rect{0, 40, 666, 80}));
    EXPECT_EQ(header->pageCountLabel().text(), "0 Drawings");
    auto layout = std::static_pointer_cast<OGQContentPageCollectionLayout>(view->collectionViewLayout());
    // Content that fits the view rests at 0 whatever offset is proposed. One page ends at 620,
    // inside the 768 points, while sixty pages are long enough to keep the proposed 120.
    for (const double proposed : {0.0, 120.0, 900.0})
        EXPECT_EQ(layout->targetContentOffsetForProposedContentOffset({0, proposed}).y, 0) << proposed;
    show(1);
    EXPECT_EQ(layout->targetContentOffsetForProposedContentOffset({0, 120}).y, 0);
    show(60);
    EXPECT_EQ(layout->targetContentOffsetForProposedContentOffset({0, 120}).y, 120) << "long content keeps it";
}

TEST_F(PageCollectionTest, ThePagesAreLaidOutHeroFirstWithBordersBetweenThem)
{
    show(7);
    // The first page fills the width and the rest go in two columns of 333 by 250. Item i sits in
    // row (i - 1) / 2 from 620 down: item 5 is in row 2, so its y is 620 + 2 * 250 = 1120. Every
    // page but the first has a top border, and only the right column has a left one, so no line is
    // drawn twice.
    struct Case {
        long item;
        ui::Rect frame;
        bool top, left;
    } cases[] = {
        {0, {0, 120, 666, 500}, false, false},  {1, {0, 620, 333, 250}, true, false},
        {2, {333, 620, 333, 250}, true, true},  {3, {0, 870, 333, 250}, true, false},
        {4, {333, 870, 333, 250}, true, true},  {5, {0, 1120, 333, 250}, true, false},
        {6, {333, 1120, 333, 250}, true, true},
    };
    for (const Case& c : cases) {
        // Brings the cell on screen with 200 points to spare above it. For the first page that
        // would be 120 - 200 = -80, so it is held at 0.
        view->setContentOffset({0, std::max(0.0, c.frame.minY() - 200)}, false);
        window->layoutIfNeeded();
        auto cell = cellAt(c.item);
        ASSERT_TRUE(cell) << c.item;
        EXPECT_EQ(cell->frame(), c.frame) << c.item;
        EXPECT_EQ(!cell->topBorderView()->isHidden(), c.top) << c.item;
        EXPECT_EQ(!cell->leftBorderView()->isHidden(), c.left) << c.item;
        ASSERT_TRUE(cell->pageContentView()) << c.item;
        EXPECT_EQ(cell->pageContentView()->frame().size, c.frame.size) << "the page is asked at the cell's size";
        // The front of the subview list is drawn first, so borders and the selection overlay stay
        // visible above the page.
        EXPECT_EQ(cell->contentView()->subviews().front(), cell->pageContentView()) << "beneath the decorations";
    }
}

TEST_F(PageCollectionTest, TheHeaderStaysPinnedAtTheTopEdgeButNeverAboveTheInset)
{
    show(60);
    // The header's y is the larger of the offset and 40: an offset of 25 still gives 40, and 300
    // gives 300.
    struct Case {
        double offset, headerY;
    } cases[] = {{0, 40}, {25, 40}, {40, 40}, {300, 300}, {2000, 2000}};
    for (const Case& c : cases) {
        view->setContentOffset({0, c.offset}, false);
        window->layoutIfNeeded();
        auto header = shownHeader();
        ASSERT_TRUE(header) << c.offset;
        EXPECT_EQ(header->frame().minY(), c.headerY) << c.offset;
    }
    // These rows call the function with plain numbers and need no view. The first and last have
    // the same first four values but give 600 and 620, and 620 equals 1000 - 400 plus the 20 in
    // that row.
    struct Shrunk {
        double y, L, C, B, T;
        OGQPinnedHeaderRest rest;
        double offset;
    } shrunk[] = {
        {900, 1000, 1500, 400, 40, OGQPinnedHeaderRest::AtTheTopEdge, 600}, // placed for L - B
        {900, 300, 1500, 400, 40, OGQPinnedHeaderRest::AtTheTopEdge, 40},   // L - B below 0: 0, then the inset
        {500, 1000, 1500, 400, 40, OGQPinnedHeaderRest::AtTheTopEdge, 500}, // enough below the offset
        {500, 1500, 1500, 400, 40, OGQPinnedHeaderRest::AtTheTopEdge, 500}, // not shrunk
        {900, 1000, 1500, 400, 20, OGQPinnedHeaderRest::BelowTheInset, 620},
    };
    for (const Shrunk& s : shrunk)
        EXPECT_EQ(OGQPinnedHeaderOffset(s.y, s.L, s.C, s.B, s.T, s.rest), s.offset) << s.y << " " << s.L;
}

TEST_F(PageCollectionTest, EditingMakesPagesSelectableAndASelectedPageFollowsTheAccentColour)
{
    show(60);
    EXPECT_FALSE(view->allowsMultipleSelection());
    ns::NotificationCenter::defaultCenter().postNotificationName(kOGQProjectEditingBeganNotification, nullptr);
    EXPECT_TRUE(view->allowsMultipleSelection());
    EXPECT_TRUE(view->allowsSelection());
    // At offset 500 the view covers 500 to 1268, so items 1, 2 and 3, which start at 620 and 870,
    // are on screen and cellAt can find them.
    view->setContentOffset({0, 500}, false);
    window->layoutIfNeeded();
    view->selectItemAtIndexPath(ns::IndexPath::indexPathForItem(2, 0), false, 0);
    view->selectItemAtIndexPath(ns::IndexPath::indexPathForItem(3, 0), false, 0);
    EXPECT_EQ(view->indexPathsForSelectedItems().size(), 2u);
    auto cell = cellAt(2);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->selectionOverlayView().isHidden());
    // The neighbour in the same row must stay unmarked, so the overlay belongs to the selected
    // cell alone.
    EXPECT_TRUE(cellAt(1)->selectionOverlayView().isHidden());
    // The check mark's picture and its backing fill their box.
    ASSERT_FALSE(cell->selectionOverlayView().subviews().empty());
    const auto& mark = cell->selectionOverlayView().subviews().front();
    ASSERT_EQ(mark->subviews().size(), 2u);
    for (const auto& picture : mark->subviews())
        EXPECT_EQ(picture->frame(), mark->bounds());
    const ui::Color later{0.1, 0.45, 0.8, 1};
    // A new accent colour has to repaint a cell that is already selected, without ending its
    // selection.
    cell->setAccentColor(later);
    EXPECT_EQ(cell->selectionOverlayView().backgroundColor(), later);
    EXPECT_FALSE(cell->selectionOverlayView().isHidden());
    window->layoutIfNeeded();
    ui::testing::writeTestPng(ui::testing::render(*window), "page_collection_scrolled_selected");

    // Ending the edit turns off selection altogether, not just the selecting of several pages.
    ns::NotificationCenter::defaultCenter().postNotificationName(kOGQProjectEditingEndedNotification, nullptr);
    EXPECT_FALSE(view->allowsMultipleSelection());
    EXPECT_FALSE(view->allowsSelection());
}

TEST_F(PageCollectionTest, AnotherProjectStartsAtTheTop)
{
    show(60);
    view->setContentOffset({0, 500}, false);
    // Twelve pages are 2120 points high, so an offset of 500 would still be valid. The 0 must come
    // from a reset on changing the project, not from clamping to shorter content.
    show(12);
    EXPECT_EQ(view->contentOffset(), (ui::Point{0, 0}));
}

TEST(PinnedHeaderTest, AHeaderInTheRectangleIsReplacedByItsCopyAndOnlyAMissingOneIsAdded)
{
    const auto first = ns::IndexPath::indexPathForItem(0, 0);
    auto header = ui::CollectionViewLayoutAttributes::layoutAttributesForSupplementaryViewOfKind(
        ui::CollectionElementKindSectionHeader, first);
    header->setFrame({0, 40, 666, 80});
    auto cell = ui::CollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath(first);
    // Counts how often a header has to be made. It must stay 0 while the list already has one.
    int asked = 0;
    const auto pin = [](ui::CollectionViewLayoutAttributes& a) { a.setFrame({0, 300, 666, 80}); };
    const auto made = [&] {
        ++asked;
        return header->copy();
    };
    std::vector<ui::CollectionViewLayoutAttributesPtr> all{cell, header};
    // The pinned frame goes to a copy that takes the header's place at index 1. Moving the
    // original would change the layout's own attributes, and its resting y of 40 would be lost.
    OGQPinHeaderAttributes(all, pin, made);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(all[1]->frame().minY(), 300);
    EXPECT_EQ(header->frame().minY(), 40) << "the layout keeps its own";
    // With no header in the list, one is made and added, so the cell alone becomes two entries.
    std::vector<ui::CollectionViewLayoutAttributesPtr> cells{cell};
    OGQPinHeaderAttributes(cells, pin, made);
    EXPECT_EQ(cells.size(), 2u);
    EXPECT_EQ(asked, 1);
}

TEST_F(PageCollectionTest, ThePhoneAsksForNoHeaderAndSizesNoItems)
{
    // Set before the view is built, because the fixture's own view was already made for the pad.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    auto phone = OGQContentPageCollectionView::initWithFrame({0, 0, 320, 568}, OGQContentPageCollectionLayout::init());
    window->addSubview(phone);
    phone->setProjectData(projectOf(3));
    window->layoutIfNeeded();
    auto layout = std::static_pointer_cast<OGQContentPageCollectionLayout>(phone->collectionViewLayout());
    // A zero reference size is how the layout asks for no header, so none may turn up among the
    // subviews even with three pages.
    EXPECT_EQ(layout->headerReferenceSize(), (ui::Size{0, 0}));
    EXPECT_EQ(layout->minimumLineSpacing(), 12);
    for (const auto& sub : phone->subviews())
        EXPECT_FALSE(std::dynamic_pointer_cast<OGQContentPageCollectionHeader>(sub));
    // The idiom is static state, so the pad is put back for whatever runs next.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
}

} // namespace
