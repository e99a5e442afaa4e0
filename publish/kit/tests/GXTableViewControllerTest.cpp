/*
 * Checks a list controller that shows either a table or a collection: how sections and items
 * become row counts and headers, what a tab bar adds, how loading, empty and error hints affect
 * the list, and how cells hold their items. Showing a controller in the window loads its view, so
 * settings such as the tab height or another data source are made first. Many checks then put the
 * table's questions to the controller directly instead of reading drawn cells. Steps within a test
 * build on the state left by earlier ones, so their order matters.
 */
#include "KitListScreen.h"
#include "KitScreenTest.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/kit/GXTableViewCell.h"
#include "publish/kit/GXTableViewController.h"

#include <gtest/gtest.h>

namespace {

// Makes n separate items; the counts depend on how many there are, not on what they hold.
std::vector<GXRowObject> rows(int n)
{
    std::vector<GXRowObject> out;
    for (int i = 0; i < n; ++i)
        out.push_back(GXTableItem::create());
    return out;
}

} // namespace

class GXTableViewControllerTest : public kit_testing::KitScreenTest {
protected:
    std::shared_ptr<GXTableViewController> shown(double tabHeight = 0)
    {
        auto list = GXTableViewController::create();
        // Set ahead of show, so the view already knows the tab bar's height when it loads.
        list->setTabViewHeight(tabHeight);
        show(list);
        return list;
    }
};

TEST_F(GXTableViewControllerTest, SectionsRowsAndHeadersFollowItemsAndSectionEntries)
{
    auto list = shown();
    auto& table = *list->tableView();
    EXPECT_EQ(table.separatorStyle(), ui::TableViewCellSeparatorStyle::None);
    EXPECT_EQ(table.sectionHeaderHeight(), 0);
    EXPECT_TRUE(list->isEmpty()) << "the base load empties the rows";
    struct Case {
        const char* name;
        // No value and an empty list mean different things: without a value all items form one
        // section, while an empty list gives no sections even when there are items.
        std::optional<std::vector<ns::Value>> sections;
        std::vector<GXRowObject> items;
        std::vector<long> rowsPerSection;
        std::vector<double> plainHeights;
    };
    // Titles decide the number of sections and the arrays only fill them: "B" without an array has
    // 0 rows but keeps its 22-point header. An entry that is a number or an empty text still makes
    // a section, with a header height of 0.
    const Case cases[] = {
        {"no sections, three items", std::nullopt, rows(3), {3}, {0}},
        {"two titles, one array",
         std::vector<ns::Value>{"A", "B"},
         {GXTableSection::create(rows(2))},
         {2, 0},
         {22, 22}},
        {"an empty list of sections", std::vector<ns::Value>{}, {GXTableSection::create(rows(2))}, {}, {}},
        {"an entry that is no text",
         std::vector<ns::Value>{ns::Value(7), "B", ""},
         {GXTableSection::create(rows(1)), GXTableSection::create(rows(1)), GXTableSection::create(rows(1))},
         {1, 1, 1},
         {0, 22, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case replaces both sections and items, so nothing carries over from the one
        // before.
        list->setSections(c.sections);
        list->setItems(c.items);
        // Asserted, because the loop below asks about each expected section by index.
        ASSERT_EQ(list->numberOfSections(), long(c.rowsPerSection.size()));
        EXPECT_EQ(list->numberOfSectionsInTableView(table), list->numberOfSections());
        for (long s = 0; s < long(c.rowsPerSection.size()); ++s) {
            EXPECT_EQ(list->numberOfRowsInSection(s), c.rowsPerSection[std::size_t(s)]) << s;
            EXPECT_EQ(list->tableViewHeightForHeaderInSection(table, s), c.plainHeights[std::size_t(s)]) << s;
        }
    }
    list->setSections(std::vector<ns::Value>{ns::Value(7)});
    EXPECT_FALSE(list->tableViewTitleForHeaderInSection(table, 0)) << "no text, no header";

    // A grouped table: never a header over the first section.
    auto grouped = ui::TableView::create({0, 0, 320, 480}, ui::TableViewStyle::Grouped);
    list->setSections(std::vector<ns::Value>{"A", "B", ns::Value(1)});
    // The first section gets no header here although "A" is a text; in the plain table the same
    // entry gave 22.
    EXPECT_EQ(list->tableViewHeightForHeaderInSection(*grouped, 0), 0);
    EXPECT_EQ(list->tableViewHeightForHeaderInSection(*grouped, 1), 36);
    EXPECT_EQ(list->tableViewHeightForHeaderInSection(*grouped, 2), 0);

    // The header's colours and font in both schemes.
    for (const bool fromSDK : {true, false}) {
        list->setPresentedFromSDK(fromSDK);
        // Section 1 is "B" from the sections set for the grouped table above. The header is
        // requested again on each pass, after the flag has changed, so it takes the colours of
        // that scheme.
        auto header = list->tableViewViewForHeaderInSection(table, 1);
        ASSERT_EQ(header->subviews().size(), 1u);
        auto label = std::dynamic_pointer_cast<ui::Label>(header->subviews().front());
        ASSERT_TRUE(label);
        EXPECT_EQ(header->frame(), (cg::Rect{0, 0, table.bounds().width(), 22}));
        // The label is inset by 15 points on both sides, so a 320-point table leaves it 290.
        EXPECT_EQ(label->frame(), (cg::Rect{15, 0, table.bounds().width() - 30, 22}));
        EXPECT_EQ(label->text(), "B");
        EXPECT_EQ(label->font(),
                  fromSDK ? cg::Font::fontWithName("VoruzaClean-Regular", 15) : cg::Font::boldSystemFont(15));
        const cg::Color background = fromSDK ? cg::Color{242 / 255.0, 246 / 255.0, 247 / 255.0, 1}
                                             : cg::Color{247 / 255.0, 247 / 255.0, 247 / 255.0, 1};
        const cg::Color title = fromSDK ? cg::Color{159 / 255.0, 175 / 255.0, 179 / 255.0, 1}
                                        : cg::Color{21 / 255.0, 21 / 255.0, 21 / 255.0, 1};
        EXPECT_EQ(header->backgroundColor(), background);
        EXPECT_EQ(label->textColor(), title);
    }
}

TEST_F(GXTableViewControllerTest, ATabBarGetsItsFooterAndInsetsAndAHintKeepsASeparatorlessListStill)
{
    auto plain = shown();
    EXPECT_FALSE(plain->tableView()->tableFooterView());
    EXPECT_EQ(plain->tableView()->scrollIndicatorInsets(), (cg::EdgeInsets{}));
    auto tabbed = shown(49);
    ASSERT_TRUE(tabbed->tableView()->tableFooterView());
    // The footer is 14 points taller than the tab bar, 63 in all, while the scroll indicator stops
    // at the bar's own 49.
    EXPECT_EQ(tabbed->tableView()->tableFooterView()->frame(), (cg::Rect{0, 0, window->bounds().width(), 49 + 14}));
    EXPECT_EQ(tabbed->tableView()->scrollIndicatorInsets(), (cg::EdgeInsets{0, 0, 49, 0}));

    auto& table = *tabbed->tableView();
    tabbed->showLoading(true);
    EXPECT_TRUE(table.isHidden()) << "hidden behind the spinner";
    EXPECT_FALSE(table.isScrollEnabled());
    // Follows showLoading without ending it first, so the empty hint has to bring back the table
    // that the spinner hid, while scrolling stays off.
    tabbed->showEmpty(true);
    EXPECT_FALSE(table.isHidden()) << "no separators to show through the hint";
    EXPECT_FALSE(table.isScrollEnabled());
    tabbed->showEmpty(false);
    EXPECT_TRUE(table.isScrollEnabled());
    // The separator style decides whether a hint hides the table, so switching lines on makes the
    // error hint behave unlike the empty one above.
    table.setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    tabbed->showError(true, nullptr);
    EXPECT_TRUE(table.isHidden()) << "separators would show through";
    tabbed->showError(false, nullptr);
    EXPECT_FALSE(table.isHidden());
    EXPECT_TRUE(table.isScrollEnabled());

    auto collection = GXTableViewController::create(GXListMode::Collection);
    collection->setTabViewHeight(49);
    window->setRootViewController(collection);
    scope.advance(1);
    ASSERT_TRUE(collection->collectionView());
    EXPECT_FALSE(collection->tableView());
    EXPECT_EQ(collection->collectionView()->scrollIndicatorInsets().bottom, 49);
    // A collection makes room for the tab bar with a content inset of 49 where the table uses a
    // footer.
    EXPECT_EQ(collection->collectionView()->contentInset().bottom, 49);
    collection->showEmpty(true);
    EXPECT_FALSE(collection->collectionView()->isHidden()) << "a collection's visibility is left alone";
    EXPECT_FALSE(collection->collectionView()->isScrollEnabled());
}

// Rows of another source than the list, given before its view loads.
class ThreeRows : public GXListDataSource {
public:
    // Answers 3 for whatever section is asked, and the collection method below does the same, so
    // one source serves both modes.
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override { return 3; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override
    {
        return ui::TableViewCell::create(ui::TableViewCellStyle::Default, "Row");
    }
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long) override { return 3; }
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath&) override
    {
        return ui::CollectionViewCell::create();
    }
};

TEST_F(GXTableViewControllerTest, ASourceGivenBeforeTheViewLoadsAnswersForTheList)
{
    for (GXListMode mode : {GXListMode::Table, GXListMode::Collection}) {
        auto list = GXTableViewController::create(mode);
        // The list has no items of its own, so the 3 counted below can only come from this source.
        list->setCustomDataSource(std::make_shared<ThreeRows>());
        show(list);
        if (mode == GXListMode::Table)
            EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 3);
        else
            EXPECT_EQ(list->collectionView()->numberOfItemsInSection(0), 3);
    }
}

TEST_F(GXTableViewControllerTest, CellsHoldTheirItemWeaklyAndSelectionsClearOnAppearing)
{
    auto cell = GXTableViewCell::create(ui::TableViewCellStyle::Default, "GXTableViewCell");
    EXPECT_EQ(cell->backgroundColor(), (cg::Color{0, 0, 0, 0}));
    EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    auto item = GXTableItem::create();
    cell->setObject(item);
    EXPECT_EQ(cell->item(), item);
    // Setting the same item a second time must leave it in place.
    cell->setObject(item);
    EXPECT_EQ(cell->item(), item);
    cell->prepareForReuse();
    EXPECT_FALSE(cell->item()) << "reuse clears it";
    cell->setObject(item);
    // Drops the last strong reference. If the cell held one too, item() would still return the
    // object.
    item.reset();
    EXPECT_FALSE(cell->item()) << "the cell never keeps its item alive";
    auto table = ui::TableView::create({0, 0, 320, 480});
    // The base cell answers 0 for an item's row height.
    EXPECT_EQ(GXTableViewCell::tableViewRowHeightForObject(*table, GXTableItem::create()), 0);

    auto list = kit_testing::KitListScreen::create();
    show(list);
    list->tableView()->selectRowAtIndexPath(ns::IndexPath::indexPathForRow(1, 0), false,
                                            ui::TableViewScrollPosition::None);
    // Makes sure there is a selection to clear; otherwise the final check would pass without
    // proving anything.
    ASSERT_EQ(list->tableView()->indexPathsForSelectedRows().size(), 1u);
    // Called by hand to stand for the list coming back on screen, without animation, so the result
    // can be read straight away.
    list->viewWillAppear(false);
    EXPECT_TRUE(list->tableView()->indexPathsForSelectedRows().empty());
}
