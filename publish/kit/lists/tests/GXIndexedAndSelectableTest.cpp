/*
 * Checks the indexed picker list, the check and switch cells, and the items that feed them. The
 * picker tests go through Screen, which configures a Picker, shows it in its own window and lets
 * the scope advance before anything is read. The cell tests need no table around them: they create
 * a cell, give it an object and, where frames matter, set its size and force a layout. The last
 * test looks at the items alone, with no application scope.
 */
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/TableSectionIndex.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/base/content/VoruzaPublishTag.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/lists/GXIndexedNetworkTableController.h"
#include "publish/kit/lists/GXSelectableCells.h"
#include "publish/kit/lists/GXSelectableItems.h"

#include <gtest/gtest.h>

#include "PickerFixture.h"

using lists_testing::Picker;

namespace {

// The cells keep their own colours private to their source file, so these are separate copies. A
// change of colour there needs the same change here. The blue is also what the picker answers for
// its selected text outside the kit scheme.
const cg::Color kBlue{0, 83 / 255.0, 221 / 255.0, 1};
const cg::Color kGrey{74 / 255.0, 78 / 255.0, 84 / 255.0, 1};

// A picker in a window of its own, under the test's application scope.
struct Screen {
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 320, 480});
    std::shared_ptr<Picker> picker = Picker::create();
    // The scope is only borrowed, and a test may open several screens under the same one. Groups,
    // padding, tab height and scheme are all set before the picker becomes the root controller, so
    // they are in place when its view first appears.
    Screen(ui::testing::ApplicationScope& scope, std::vector<std::pair<std::string, std::vector<std::string>>> groups,
           bool padding = false, bool fromKit = false)
    {
        picker->groups = std::move(groups);
        picker->setShouldAddFooterPadding(padding);
        picker->setTabViewHeight(49);
        picker->setPresentedFromSDK(fromKit);
        window->setRootViewController(picker);
        window->makeKeyAndVisible();
        scope.advance(0);
    }
};

} // namespace

TEST(GXIndexedNetworkTableController, TheIndexShowsTheStarAndTheLettersAndJumpsToTheNearestSection)
{
    ui::testing::ApplicationScope scope;
    Screen s(scope, {{"A", {"Austria"}}, {"B", {"Belgium", "Brazil"}}, {"D", {"Denmark"}}});
    auto table = s.picker->tableView();
    // The star and 26 letters. It is an assertion because the lines below index into the list.
    ASSERT_EQ(s.picker->sectionTitles().size(), 27u);
    EXPECT_EQ(s.picker->sectionTitles().front(), "\u2605");
    EXPECT_EQ(s.picker->sectionTitles()[1], "A");
    EXPECT_EQ(s.picker->sectionTitles().back(), "Z");
    ASSERT_TRUE(table->sectionIndex());
    EXPECT_EQ(table->sectionIndex()->titles(), s.picker->sectionTitles()) << "drawn down the edge";

    // Turns a letter into its place in the index, which is what the picker expects: "B" is at 2
    // because the star takes 0. A letter outside the index would give 27, one past the end.
    const auto jump = [&](const std::string& letter) {
        const auto& titles = s.picker->sectionTitles();
        const long at = long(std::find(titles.begin(), titles.end(), letter) - titles.begin());
        return s.picker->sectionForSectionIndexTitle(*table, at);
    };
    EXPECT_EQ(jump("B"), 1);
    // There is no C section, so the jump goes on to D, which is section 2.
    EXPECT_EQ(jump("C"), 2) << "the first section after the letter";
    // Nothing follows Z, so the jump falls back to the last section instead of running past it.
    EXPECT_EQ(jump("Z"), 2) << "the last";
    EXPECT_EQ(jump("\u2605"), 0);
    EXPECT_EQ(jump("A"), 0);

    // A section titled before A is not where A jumps.
    Screen numbered(scope, {{"#", {"3D Studio"}}, {"A", {"Austria"}}});
    // Index 1 is A. The "#" section holds place 0, so A has to be found by its title; the star
    // still leads to the very top.
    EXPECT_EQ(numbered.picker->sectionForSectionIndexTitle(*numbered.picker->tableView(), 1), 1) << "A";
    EXPECT_EQ(numbered.picker->sectionForSectionIndexTitle(*numbered.picker->tableView(), 0), 0) << "the star";

    Screen none(scope, {});
    EXPECT_EQ(none.picker->tableView()->numberOfSections(), 0);
    // With no sections at all, the first, second, middle and last places of the index must still
    // answer 0.
    for (long i : {0L, 1L, 13L, 26L}) {
        EXPECT_EQ(none.picker->sectionForSectionIndexTitle(*none.picker->tableView(), i), 0);
    }
}

TEST(GXIndexedNetworkTableController, TheFooterMakesRoomForATabBarOnlyWithPadding)
{
    ui::testing::ApplicationScope scope;
    Screen padded(scope, {{"A", {"Austria"}}}, true);
    // The 49 points of the tab view and 10 more.
    EXPECT_EQ(padded.picker->tableView()->tableFooterView()->frame().height(), 59);
    Screen plain(scope, {{"A", {"Austria"}}}, false);
    EXPECT_EQ(plain.picker->tableView()->tableFooterView()->frame().height(), 0);
    // A list that never says is unpadded.
    auto unset = Picker::create();
    unset->setTabViewHeight(49);
    auto window = ui::Window::create({0, 0, 320, 480});
    window->setRootViewController(unset);
    window->makeKeyAndVisible();
    scope.advance(0);
    EXPECT_EQ(unset->tableView()->tableFooterView()->frame().height(), 0);
}

// The row chosen in the first section goes from that section.
TEST(GXIndexedNetworkTableController, TheChosenRowOfTheFirstSectionIsDeleted)
{
    ui::testing::ApplicationScope scope;
    Screen s(scope, {{"A", {"Austria", "Australia"}}, {"B", {"Belgium"}}});
    // Section 0, row 1. Section 0 must count as a real choice, and the two numbers must not be
    // swapped: taken as section 1, row 0, the path would empty the B group instead.
    s.picker->setLastIndexPathChosen(ns::IndexPath{0, 1});
    s.picker->deleteLastIndexPathChosen();
    EXPECT_EQ(s.picker->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(s.picker->tableView()->numberOfRowsInSection(1), 1);
}

TEST(GXIndexedNetworkTableController, TheSchemesGiveTheirColoursAndFonts)
{
    ui::testing::ApplicationScope scope;
    Screen network(scope, {{"A", {"Austria"}}});
    auto& p = *network.picker;
    EXPECT_EQ(p.view()->backgroundColor(), FolivoColor::folivoBackgroundColor());
    EXPECT_EQ(p.tableView()->backgroundColor(), FolivoColor::folivoContentBackgroundColor());
    EXPECT_EQ(p.tableView()->separatorColor(), FolivoColor::folivoLightHairlineColor());
    EXPECT_EQ(p.tableView()->separatorStyle(), ui::TableViewCellSeparatorStyle::SingleLine);
    EXPECT_FALSE(p.tableView()->showsVerticalScrollIndicator());
    EXPECT_EQ(p.cellTextColor(), FolivoColor::folivoOldOverlaySubtitleColor());
    EXPECT_EQ(p.cellSelectedTextColor(), kBlue);
    EXPECT_EQ(p.cellFont(), cg::Font::systemFont(17));
    // The ordinary scheme marks a chosen row with a bold font of the same size as well as a
    // colour. In the kit scheme below, both fonts are the same and only the colour tells them
    // apart.
    EXPECT_EQ(p.cellSelectedFont(), cg::Font::boldSystemFont(17));

    Screen kit(scope, {{"A", {"Austria"}}}, false, true);
    auto& k = *kit.picker;
    EXPECT_EQ(k.view()->backgroundColor(), FolivoColor::sdkBackgroundColor());
    EXPECT_EQ(k.tableView()->backgroundColor(), FolivoColor::sdkContentBackgroundColor());
    EXPECT_EQ(k.tableView()->separatorColor(), FolivoColor::sdkHairlineColor());
    EXPECT_EQ(k.cellTextColor(), FolivoColor::sdkTextColor());
    EXPECT_EQ(k.cellSelectedTextColor(), FolivoColor::sdkTintColor());
    // Only the size is fixed here, so the kit scheme's typeface can change without breaking the
    // test.
    EXPECT_EQ(k.cellFont().size, 17);
    EXPECT_EQ(k.cellSelectedFont(), k.cellFont());
}

TEST(GXIndexedNetworkTableController, ATapMarksItsRowAndASecondTapMarksASecondRowToo)
{
    ui::testing::ApplicationScope scope;
    Screen s(scope, {{"A", {"Austria", "Australia"}}, {"B", {"Belgium"}}});
    ui::testing::TouchDriver touches(s.window);
    auto table = s.picker->tableView();
    // Finds the row's place in the window and taps halfway down it, 100 points in from the left,
    // which keeps the touch away from the index at the edge. Going through the touch driver
    // exercises the same path as a finger.
    const auto tap = [&](const ns::IndexPath& path) {
        const ui::Rect r = table->convertRectToView(table->rectForRowAtIndexPath(path), nullptr);
        touches.tap({r.minX() + 100, r.minY() + r.height() / 2});
    };
    tap({0, 1});
    // The cell is held so that the same object can be looked at again after the second tap.
    auto first = table->cellForRowAtIndexPath({0, 1});
    EXPECT_EQ(first->accessoryType(), ui::TableViewCellAccessoryType::Checkmark);
    EXPECT_EQ(first->textLabel()->textColor(), kBlue);
    tap({1, 0});
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 0})->accessoryType(), ui::TableViewCellAccessoryType::Checkmark);
    EXPECT_EQ(first->accessoryType(), ui::TableViewCellAccessoryType::Checkmark) << "the first mark stays";
    // A row that was never tapped stays bare, so the marks come from the taps and not from the
    // list as a whole.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->accessoryType(), ui::TableViewCellAccessoryType::None);
}

TEST(GXCheckSelectableCell, TheItemsDefaultSetsTheSelectionColourAndMark)
{
    ui::testing::ApplicationScope scope;
    // Each case gives the item's starting state, the selected colour set on the cell beforehand,
    // and the text colour and mark expected. Without a colour of its own the cell uses its
    // built-in blue or grey.
    struct Case {
        bool on;
        std::optional<cg::Color> before;
        cg::Color text;
        ui::TableViewCellAccessoryType accessory;
    };
    const cg::Color green{0, 1, 0, 1};
    for (const Case& c : {Case{true, std::nullopt, kBlue, ui::TableViewCellAccessoryType::Checkmark},
                          Case{false, std::nullopt, kGrey, ui::TableViewCellAccessoryType::None},
                          Case{true, green, green, ui::TableViewCellAccessoryType::Checkmark}}) {
        auto cell = GXCheckSelectableCell::create("Check");
        // Has to come before setObject, which is the call that selects and styles the cell.
        cell->setSelectedTextColor(c.before);
        cell->setObject(GXCheckSelectableItem::itemWithText("Sketches", c.on));
        EXPECT_EQ(cell->isSelected(), c.on);
        EXPECT_EQ(cell->textLabel()->textColor(), c.text);
        EXPECT_EQ(cell->accessoryType(), c.accessory);
        EXPECT_EQ(cell->textLabel()->font(), cg::Font::boldSystemFont(16));
    }
    // A colour set after the item waits for the next selection.
    auto cell = GXCheckSelectableCell::create("Check");
    auto item = GXCheckSelectableItem::itemWithText("Sketches", true);
    cell->setObject(item);
    cell->setSelectedTextColor(green);
    EXPECT_EQ(cell->textLabel()->textColor(), kBlue);
    cell->setSelected(true, false);
    EXPECT_EQ(cell->textLabel()->textColor(), kBlue) << "the two-argument form does not restyle";
    // The cell is already selected, yet this form restyles it every time, so the waiting green
    // finally shows.
    cell->setSelected(true);
    EXPECT_EQ(cell->textLabel()->textColor(), green);
}

TEST(GXCheckSelectableCell, ALongTitleShrinksThenCutsItsTail)
{
    ui::testing::ApplicationScope scope;
    auto cell = GXCheckSelectableCell::create("Check");
    cell->setFrame({0, 0, 320, 46});
    cell->setObject(GXCheckSelectableItem::itemWithText("Sketches", false));
    // The label has no useful width until the layout has run, and the scales below are all worked
    // out against that width.
    cell->layoutIfNeeded();
    const auto label = cell->textLabel();
    EXPECT_EQ(label->numberOfLines(), 1);
    EXPECT_EQ(label->lineBreakMode(), ui::LineBreakMode::ByTruncatingTail);
    const double width = label->bounds().width();
    EXPECT_EQ(label->fontScaleForWidth(width), 1) << "a short title keeps its size";
    // Set straight on the label, past the item; the shrinking rules were put there by setObject
    // and stay in force. This title should land strictly between full size and the minimum scale.
    label->setText("Sketches from the long trip across the mountains");
    const double shrunk = label->fontScaleForWidth(width);
    EXPECT_LT(shrunk, 1);
    EXPECT_GT(shrunk, label->minimumScaleFactor());
    // Far too wide even at the smallest scale, so the scale stops at its limit and truncation
    // takes over.
    label->setText(std::string(200, 'W'));
    EXPECT_EQ(label->fontScaleForWidth(width), label->minimumScaleFactor()) << "as small as it goes, then cut";
}

TEST(GXCheckSelectableCell, BothCellsAre46PointsWhateverASubclassAnswersAndPlaceTheirViewsInA320PointTable)
{
    ui::testing::ApplicationScope scope;
    // This static function hides the base's but cannot override it. The inherited
    // tableViewRowHeightForObject names GXCheckSelectableCell outright, so the 80 is never asked
    // for.
    struct Taller : GXCheckSelectableCell {
        static double rowHeightForObject(const GXRowObject&) { return 80; }
    };
    auto table = ui::TableView::create({0, 0, 320, 480});
    // Neither height function looks at the object, so a null one will do.
    EXPECT_EQ(Taller::tableViewRowHeightForObject(*table, nullptr), 46);
    EXPECT_EQ(GXServiceShareCell::tableViewRowHeightForObject(*table, nullptr), 46);

    auto check = GXCheckSelectableCell::create("Check");
    check->setFrame({0, 0, 320, 46});
    check->setObject(GXCheckSelectableItem::itemWithText("Sketches", false));
    // Given as 30 by 30 at the origin to show that the layout replaces both size and place: x
    // becomes 320 - 38 = 282.
    check->setAccessoryView(ui::View::create({0, 0, 30, 30}));
    check->layoutIfNeeded();
    EXPECT_EQ(check->accessoryView()->frame(), (ui::Rect{282, 17, 13, 14}));
    EXPECT_EQ(check->bgView()->frame(), (ui::Rect{10, 0, 300, 46}));
    EXPECT_EQ(check->contentView()->subviews().front(), check->bgView()) << "below everything";
    EXPECT_EQ(check->textLabel()->frame().minX(), 21);

    auto share = GXServiceShareCell::create("Share");
    share->setFrame({0, 0, 320, 46});
    // The image is empty, yet the icon keeps its 17-point square and the title still starts at 22
    // + 17 + 8 = 47.
    share->setObject(GXServiceShareItem::itemWithText("Gallery", cg::Image{}, true));
    share->layoutIfNeeded();
    // A switch keeps its own size; its place is the cell's.
    EXPECT_EQ(share->selectedSwitch()->frame().origin, (ui::Point{220, 9}));
    EXPECT_TRUE(share->selectedSwitch()->isOn());
    EXPECT_EQ(share->imageView()->frame(), (ui::Rect{22, 14, 17, 17}));
    EXPECT_EQ(share->textLabel()->frame().minX(), 47);
    EXPECT_EQ(share->textLabel()->textColor(), kGrey);
    EXPECT_EQ(share->bgView()->frame(), (ui::Rect{11, 0, 299, 46}));
}

TEST(GXSearchItems, ATagItemKeepsItsNameAndTheValueFactoriesLeaveKeyAndSelectionEmpty)
{
    auto tag = std::make_shared<VoruzaPublishSearchTag>();
    tag->name = "ink";
    auto item = GXSearchTagTableItem::itemWithTag(tag, true);
    // Renaming the tag afterwards shows that the row copied the name, while the pointer check
    // below shows that it still shares the tag itself.
    tag->name = "watercolour";
    EXPECT_EQ(item->text, "ink");
    EXPECT_TRUE(item->isDefaultOn());
    EXPECT_EQ(item->tag, tag);

    struct Case {
        std::shared_ptr<GXSearchParameterTableItem> item;
        ns::Value key;
        bool selected;
    };
    // Covers each way of leaving out the key or the selection. The second case matters most: a
    // lone true must be taken as the selection and leave the key empty, not become the key.
    for (const Case& c :
         {Case{GXSearchParameterTableItem::itemWithValue("Public"), {}, false},
          Case{GXSearchParameterTableItem::itemWithValue("Public", true), {}, true},
          Case{GXSearchParameterTableItem::itemWithValue("Public", ns::Value("by-nc")), ns::Value("by-nc"), false},
          Case{GXSearchParameterTableItem::itemWithValue("Public", ns::Value("by"), true), ns::Value("by"), true}}) {
        EXPECT_EQ(c.item->valueString, "Public");
        EXPECT_EQ(c.item->key, c.key);
        EXPECT_EQ(c.item->selected, c.selected);
    }
}
