#include "color/ui/themes/VoruzaColorSwatchTableCell.h"
#include "color/ui/themes/VoruzaColorThemeTableCell.h"

#include "ColorUiTestSupport.h"

#include "platform/ui/controls/ImageView.h"

#include <string>
#include <vector>

namespace {

// Logs each callback as one line.
class RowLog : public VoruzaColorThemeTableCellDelegate, public VoruzaColorSwatchTableCellDelegate {
public:
    // The swatch row's own, which it never sends, stay beside the theme row's of the same names.
    using VoruzaColorSwatchTableCellDelegate::cellSelected;
    using VoruzaColorSwatchTableCellDelegate::editButtonClickedForCell;
    void cellSelected(bool selected, VoruzaColorThemeTableCell&) override
    {
        log.push_back(selected ? "swipe:YES" : "swipe:NO");
    }
    void editButtonClickedForCell(VoruzaColorThemeTableCell&) override { log.push_back("edit"); }
    void deleteButtonClickedForCell(VoruzaColorThemeTableCell&) override { log.push_back("delete"); }
    void swatchTappedForCell(VoruzaColorThemeTableCell&, long index) override
    {
        log.push_back("colour:" + std::to_string(index));
    }
    void bcViewTapped() override { log.push_back("background"); }
    void colorSwatchTappedForCell(VoruzaColorSwatchTableCell&, long index) override
    {
        log.push_back("slot:" + std::to_string(index));
    }
    void deleteButtonClickedForCell(VoruzaColorSwatchTableCell&, long index) override
    {
        log.push_back("deleteSlot:" + std::to_string(index));
    }
    std::vector<std::string> log;
};

class ThemeCellsTest : public colorui::testing::ScreenTest {
protected:
    template <class Cell> std::shared_ptr<Cell> host(std::shared_ptr<Cell> cell, double height)
    {
        cell->setFrame({0, 40, 320, height});
        window->addSubview(cell);
        window->layoutIfNeeded();
        return cell;
    }
    ui::Point inWindow(ui::View& view) { return view.convertPointToView(centre(view.bounds()), window.get()); }
    void longPress(ui::Point at)
    {
        const int finger = touches->down(at);
        touches->advance(0.6);
        touches->up(finger);
        touches->advance(0.1);
    }
    // Whether the slot's two badge images show.
    static bool badgeShown(const VoruzaColorSwatchTableCell& cell, long slot)
    {
        const auto& parts = cell.cell(slot)->subviews();
        return !parts.at(0)->isHidden() && !parts.at(1)->isHidden();
    }
    std::shared_ptr<RowLog> rowLog = std::make_shared<RowLog>();
};

TEST_F(ThemeCellsTest, ThemeRowReportsSwipesPatchTapsBackgroundAndButtons)
{
    auto cell = host(VoruzaColorThemeTableCell::prototype(), 92);
    cell->setDelegate(rowLog);
    ASSERT_EQ(cell->swatches.size(), 5u);
    const ui::Point mid = inWindow(*cell->expandedTheme);
    touches->drag({mid.x + 80, mid.y}, {mid.x - 80, mid.y}, 5, 0.1);
    touches->advance(0.5);
    touches->drag({mid.x - 80, mid.y}, {mid.x + 80, mid.y}, 5, 0.1);
    touches->advance(0.5);
    // Two fingers swiping report nothing.
    auto fingers = touches->downAll({{mid.x + 80, mid.y}, {mid.x + 80, mid.y + 20}});
    for (int step = 1; step <= 5; ++step) {
        touches->move(
            {{fingers[0], {mid.x + 80 - 32.0 * step, mid.y}}, {fingers[1], {mid.x + 80 - 32.0 * step, mid.y + 20}}});
        touches->advance(0.02);
    }
    touches->up(fingers);
    touches->advance(0.5);
    touches->tap(inWindow(*cell->swatches[2]));
    touches->advance(0.5);
    EXPECT_EQ(rowLog->log, (std::vector<std::string>{"swipe:YES", "swipe:NO", "colour:2"}));

    // Opened, the strip uncovers the background and the buttons.
    cell->themeConstraint()->setConstant(255);
    window->layoutIfNeeded();
    EXPECT_EQ(cell->expandedTheme->frame().width(), 65);
    rowLog->log.clear();
    touches->tap({200, 50});
    touches->advance(0.5);
    touches->tap(inWindow(*cell->editButton));
    touches->advance(0.5);
    touches->tap(inWindow(*cell->deleteButton));
    touches->advance(0.5);
    EXPECT_EQ(rowLog->log, (std::vector<std::string>{"background", "edit", "delete"}));

    // The platform's initialiser alone makes a row that answers nothing.
    auto bare = VoruzaColorThemeTableCell::initWithStyle(ui::TableViewCellStyle::Default, "themeCell");
    EXPECT_FALSE(bare->expandedTheme);
    EXPECT_TRUE(bare->canBecomeFirstResponder());
}

TEST_F(ThemeCellsTest, SwatchBadgeFollowsLongPressesTapsAndHide)
{
    auto cell = host(VoruzaColorSwatchTableCell::prototype(), 74);
    cell->setDelegate(rowLog);
    cell->setEnabledSwatches(3);
    EXPECT_EQ(cell->indexOfdeletButton(), -1);
    auto slot = [&](long i) { return inWindow(*cell->cell(i)); };

    longPress(slot(1));
    EXPECT_TRUE(badgeShown(*cell, 1));
    EXPECT_EQ(cell->indexOfdeletButton(), 1);
    EXPECT_TRUE(cell->deleteMenuShown());
    // A second long press hides the badge and reports nothing.
    longPress(slot(4));
    EXPECT_FALSE(badgeShown(*cell, 1));
    EXPECT_EQ(cell->indexOfdeletButton(), -1);
    // An empty slot: nothing.
    longPress(slot(3));
    EXPECT_FALSE(badgeShown(*cell, 3));
    EXPECT_EQ(cell->indexOfdeletButton(), -1);
    EXPECT_EQ(rowLog->log, (std::vector<std::string>{"deleteSlot:1"}));

    // A filled slot's tap keeps the badge; an empty slot's hides it; both report.
    rowLog->log.clear();
    longPress(slot(0));
    touches->tap(slot(2));
    touches->advance(0.5);
    EXPECT_TRUE(badgeShown(*cell, 0));
    touches->tap(slot(3));
    touches->advance(0.5);
    EXPECT_FALSE(badgeShown(*cell, 0));
    EXPECT_EQ(rowLog->log, (std::vector<std::string>{"deleteSlot:0", "slot:2", "slot:3"}));

    // hideDeleteIcon forgets the slot.
    longPress(slot(2));
    cell->hideDeleteIcon();
    EXPECT_FALSE(badgeShown(*cell, 2));
    EXPECT_EQ(cell->indexOfdeletButton(), -1);
    EXPECT_FALSE(cell->deleteMenuShown());

    // Without a delegate the badge shows and the slot is kept, but the flag stays off, so a second press
    // shows it again instead of hiding it.
    cell->setDelegate(std::weak_ptr<VoruzaColorSwatchTableCellDelegate>());
    longPress(slot(0));
    EXPECT_TRUE(badgeShown(*cell, 0));
    EXPECT_FALSE(cell->deleteMenuShown());
    longPress(slot(0));
    EXPECT_TRUE(badgeShown(*cell, 0));
    EXPECT_EQ(cell->indexOfdeletButton(), 0);
}

} // namespace
