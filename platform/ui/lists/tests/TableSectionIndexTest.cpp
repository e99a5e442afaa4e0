#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/TableSectionIndex.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;

namespace {

// Ten sections of twenty rows (the last of two) headed "S0".."S9"; the index lists one entry per section and a star
// before them, and the star answers section 0. Every question about an entry is logged.
class Indexed : public TableViewDataSource {
public:
    std::vector<std::string> asked;
    long numberOfSectionsInTableView(TableView&) override { return 10; }
    long tableViewNumberOfRowsInSection(TableView&, long s) override { return s == 9 ? 2 : 20; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const ns::IndexPath&) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        return cell ? cell : TableViewCell::create(TableViewCellStyle::Default, "Row");
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, long s) override
    {
        return "S" + std::to_string(s);
    }
    std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(TableView&) override
    {
        std::vector<std::string> titles{"*"};
        for (int i = 0; i < 10; ++i) {
            titles.push_back(std::to_string(i));
        }
        return titles;
    }
    long tableViewSectionForSectionIndexTitle(TableView&, const std::string& title, long index) override
    {
        asked.push_back(title + "@" + std::to_string(index));
        return index == 0 ? 0 : index - 1;
    }
};

struct Fixture {
    ui::testing::ApplicationScope scope;
    std::shared_ptr<Window> window = Window::create({0, 0, 320, 480});
    std::shared_ptr<TableView> table = TableView::create({0, 0, 320, 480});
    std::shared_ptr<Indexed> source = std::make_shared<Indexed>();
    ui::testing::TouchDriver touches{window};
    Fixture()
    {
        table->setDataSource(source);
        window->addSubview(table);
        window->makeKeyAndVisible();
        table->reloadData();
        window->layoutIfNeeded();
    }
    // The centre of an entry, in the window.
    Point entry(long index) const
    {
        auto index_ = table->sectionIndex();
        const Rect r = index_->convertRectToView(index_->rectForIndex(index), nullptr);
        return {r.minX() + r.width() / 2, r.minY() + r.height() / 2};
    }
};

} // namespace

TEST(TableSectionIndex, TheTitlesRunDownTheRightEdgeAndStayThereAsTheTableScrolls)
{
    Fixture f;
    auto index = f.table->sectionIndex();
    ASSERT_TRUE(index);
    ASSERT_EQ(index->titles().size(), 11u);
    std::vector<std::string> drawn;
    for (const auto& sub : index->subviews()) {
        if (auto label = std::dynamic_pointer_cast<Label>(sub)) {
            drawn.push_back(label->text());
        }
    }
    EXPECT_EQ(drawn, index->titles());
    EXPECT_EQ(index->frame().maxX(), 320);
    EXPECT_LT(f.entry(0).y, f.entry(10).y) << "top to bottom";

    f.table->setContentOffset({0, 900});
    EXPECT_EQ(index->frame().minY(), 900) << "pinned to the visible area";
    EXPECT_EQ(f.table->subviews().back(), index) << "over the rows";

    // Titles gone, index gone.
    struct Plain : Indexed {
        std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(TableView&) override { return {}; }
    };
    auto plain = std::make_shared<Plain>();
    f.table->setDataSource(plain);
    f.table->reloadData();
    EXPECT_FALSE(f.table->sectionIndex());
}

TEST(TableSectionIndex, ATapAsksForTheSectionAndBringsItsHeaderToTheTop)
{
    Fixture f;
    f.touches.tap(f.entry(4));
    EXPECT_EQ(f.source->asked, (std::vector<std::string>{"3@4"}));
    EXPECT_EQ(f.table->contentOffset().y, f.table->rectForSection(3).minY());

    f.touches.tap(f.entry(0));
    EXPECT_EQ(f.table->contentOffset().y, 0);

    // The last section cannot reach the top: the table goes as far as its content lets it.
    f.touches.tap(f.entry(10));
    EXPECT_LT(f.table->maximumContentOffset().y, f.table->rectForSection(9).minY());
    EXPECT_EQ(f.table->contentOffset().y, f.table->maximumContentOffset().y);
}

TEST(TableSectionIndex, ADragAsksOnceForEachNewEntryAndDoesNotScrollTheTableItself)
{
    Fixture f;
    const int finger = f.touches.down(f.entry(1));
    for (long i = 1; i <= 6; ++i) {
        // Two moves inside each entry: the second asks nothing.
        const Point p = f.entry(i);
        f.touches.move(finger, {p.x, p.y - 2});
        f.touches.advance(0.02);
        f.touches.move(finger, {p.x, p.y + 2});
        f.touches.advance(0.02);
    }
    f.touches.up(finger);
    f.touches.advance(1);
    EXPECT_EQ(f.source->asked, (std::vector<std::string>{"0@1", "1@2", "2@3", "3@4", "4@5", "5@6"}));
    EXPECT_EQ(f.table->contentOffset().y, f.table->rectForSection(5).minY()) << "the pan never moved it";
    EXPECT_FALSE(f.table->isDragging());
}
