/*
 * Drives the screen of saved themes and swatches against a test library: its rows and sizes,
 * swiping a theme open, editing, deleting, the message for an empty library and the change of
 * library. A test first fills the library through the bridge with addTheme() and addSwatch(), then
 * calls open(), which builds the screen at a given size. Themes are section 0 of the table and
 * swatches section 1, five to a row, both newest first, so the item added last is at index 0.
 * Animations and delays move on only when the test advances the app's clock. The host records what
 * the screen reports.
 */
#include "color/ui/VoruzaColorMyThemesViewController.h"

#include "PanelTestSupport.h"

#include "color/model/VoruzaColor.h"
#include "color/ui/themes/VoruzaColorThemeRowLayout.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/ui/controls/MenuController.h"

#include <set>

namespace {

class MyThemesHost : public VoruzaColorMyThemesDelegate {
public:
    void editMyTheme(const VoruzaColorThemeModelPtr& theme) override { log.push_back("edit:" + theme->label()); }
    void libraryChanged(const std::string& title) override { titles.push_back(title); }
    void designerColorSet(const std::shared_ptr<VoruzaColor>& color) override
    {
        log.push_back("colour:" + std::to_string(color->hex()));
    }
    void setColorTheme(const VoruzaColorThemeModelPtr& theme) override { log.push_back("theme:" + theme->label()); }
    void setColorSwatch(const std::shared_ptr<VoruzaColorSwatch>&) override { log.push_back("swatch"); }
    void colorChosen() override { log.push_back("chosen"); }
    // Titles are kept apart from the log, so a notice about the library does not disturb the
    // sequences compared there.
    std::vector<std::string> log, titles;
};

class MyThemesTest : public colorui::testing::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        auth.auth().setSignedIn(true);
        bridge()->registerLibraryManagerDelegate(VoruzaColorLibrarySync::Skip);
    }
    void TearDown() override
    {
        // The menu controller is shared by the whole process, so a menu left open here would still
        // be showing in the next test.
        ui::MenuController::sharedMenuController().setMenuVisible(false, false);
        // The screen is released before the base class takes down what it was built on.
        screen.reset();
        PanelTest::TearDown();
    }
    // Takes channels from 0 to 255 and stores them as fractions from 0 to 1.
    static std::shared_ptr<VoruzaColor> colour(int r, int g, int b)
    {
        auto c = VoruzaColor::create();
        c->setRawR(r / 255.0, g / 255.0, b / 255.0);
        return c;
    }
    void addTheme(const std::string& label, const std::string& author = "Ana")
    {
        auto theme = VoruzaColorThemeModel::create();
        theme->setLabel(label);
        theme->setAuthorName(author);
        for (int i = 0; i < 5; ++i) {
            // Five different colours, so that a pick can be told from its neighbours: the one at
            // index 2 is (80, 140, 120).
            theme->addColor(colour(40 * i, 200 - 30 * i, 120));
        }
        ASSERT_TRUE(bridge()->addAssetToCurrentLibrary(theme, VoruzaColorDesignLibrary::kThemeAssetType));
    }
    void addSwatch(int r, int g, int b)
    {
        // A swatch goes into the library as a theme with one colour; the asset type passed below
        // is what makes it a swatch.
        auto theme = VoruzaColorThemeModel::create();
        theme->addColor(colour(r, g, b));
        ASSERT_TRUE(bridge()->addAssetToCurrentLibrary(theme, VoruzaColorDesignLibrary::kSwatchAssetType));
    }
    // May be called repeatedly in one test; each call replaces the screen while the library keeps
    // its content.
    void open(double width = 320, double height = 568, std::uint64_t options = 7)
    {
        // The size is set before the screen is made, since the row heights and slot widths follow
        // it.
        useScreen(width, height);
        screen = VoruzaColorMyThemesViewController::create();
        screen->setDelegate(host);
        screen->setColorPickerOptions(options);
        window->setRootViewController(screen);
        app.advance(0.1);
        window->layoutIfNeeded();
    }
    // The result is null if the table has no such row or the cell is of another type.
    std::shared_ptr<VoruzaColorThemeTableCell> themeRow(long r)
    {
        return std::dynamic_pointer_cast<VoruzaColorThemeTableCell>(
            screen->themeTable->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(r, 0)));
    }
    std::shared_ptr<VoruzaColorSwatchTableCell> swatchRow(long r)
    {
        return std::dynamic_pointer_cast<VoruzaColorSwatchTableCell>(
            screen->themeTable->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(r, 1)));
    }
    // Touches are given in window coordinates, so the middle of a view nested in a row has to be
    // converted first.
    ui::Point inWindow(ui::View& view) { return view.convertPointToView(centre(view.bounds()), window.get()); }
    // Drags 150 points sideways from the middle; left opens a theme row and right closes it.
    void swipe(ui::View& strip, bool left)
    {
        const ui::Point mid = inWindow(strip);
        touches->drag(mid, {mid.x + (left ? -150 : 150), mid.y}, 10, 0.3);
    }

    std::shared_ptr<MyThemesHost> host = std::make_shared<MyThemesHost>();
    std::shared_ptr<VoruzaColorMyThemesViewController> screen;
};

TEST(MyThemesRulesTest, TitlesCutAtThirtyUnitsWithoutSplittingACharacter)
{
    // Lengths count UTF-16 units: the emoji is four bytes here but two units, and the letter with
    // its combining mark is three bytes and also two. A title over 30 units keeps at most 29,
    // fewer if the cut would fall inside a character. With 28 letters before it the emoji takes
    // units 28 and 29, so a cut after 29 would split it and only the letters stay.
    const std::string a28(28, 'a'), a29(29, 'a'), a30(30, 'a');
    struct Case {
        std::string title, shown;
    };
    const Case cases[] = {
        {a30, a30},                                     // 30 units whole
        {a30 + "b", a29 + "..."},                       // 31: 29 and the dots
        {a29 + "\xF0\x9F\x98\x80" + "bb", a29 + "..."}, // an emoji over units 29-30 goes whole
        {a28 + "\xF0\x9F\x98\x80" + "bb", a28 + "..."}, // over 28-29 as well
        {a29 + "e\xCC\x81" + "bb", a29 + "..."},        // a letter and its combining mark over 29-30
        {a28 + "e\xCC\x81", a28 + "e\xCC\x81"},         // exactly 30 with the mark
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(voruzacolor::shortenedTitle(c.title), c.shown);
        // A cut made at a byte inside the emoji or the mark would leave invalid UTF-8.
        EXPECT_TRUE(ns::isValidUTF8(voruzacolor::shortenedTitle(c.title)));
    }
    // Open offsets by width.
    EXPECT_EQ(voruzacolor::openThemeOffset(320), 255);
    // The offsets are not one fraction of the width: 300 is 0.8 of 375, but 0.8 of 320 would be
    // 256.
    EXPECT_EQ(voruzacolor::openThemeOffset(375), 300);
    EXPECT_EQ(voruzacolor::openThemeOffset(414), 334);
}

TEST_F(MyThemesTest, ListsThemesAndSwatchesFiveToARowWithBordersOnLightOnes)
{
    addTheme("Dusk");
    addTheme("Nameless", "");
    // Six light swatches and seven strong ones make 13, in rows of 5, 5 and 3. Counting from 0,
    // the one added nth is shown at index 12 - n: the first added at 12, the third at 10.
    addSwatch(250, 250, 250);
    addSwatch(250, 240, 250);
    addSwatch(246, 246, 246);
    addSwatch(245, 250, 250);
    addSwatch(250, 245, 250);
    addSwatch(250, 250, 245);
    for (int i = 0; i < 7; ++i) {
        addSwatch(20 * i, 10, 200);
    }
    open();
    ASSERT_EQ(screen->themeTable->numberOfRowsInSection(0), 2);
    EXPECT_EQ(screen->themeTable->numberOfRowsInSection(1), 3);
    EXPECT_EQ(host->titles.back(), "Sketches");
    // Newest first in the bridge's lists.
    EXPECT_EQ(themeRow(0)->themeTitleLabel->text(), "Nameless");
    // An empty author leaves the label empty, without a lone "by".
    EXPECT_EQ(themeRow(0)->themeAuthorLabel->text(), "");
    EXPECT_EQ(themeRow(1)->themeAuthorLabel->text(), "by Ana");
    EXPECT_FALSE(themeRow(0)->editButton->isHidden());

    // The swatch slots by content: a border only where every channel is above 245, the first and the third added,
    // shown newest first; 245 in any one channel is no light swatch.
    const std::set<std::size_t> bordered = {10, 12};
    const auto& swatches = *bridge()->currentLibrarySwatches();
    for (long row = 0; row < 3; ++row) {
        auto cell = swatchRow(row);
        ASSERT_TRUE(cell) << row;
        for (long slot = 0; slot < 5; ++slot) {
            const auto index = static_cast<std::size_t>(row * 5 + slot);
            const auto shown = cell->cell(slot);
            // The last row has slots 13 and 14 with no swatch behind them; they must show no
            // border either.
            if (index >= swatches.size()) {
                EXPECT_EQ(shown->layer()->borderWidth(), 0);
                continue;
            }
            EXPECT_EQ(shown->layer()->borderWidth(), bordered.count(index) ? 1 : 0) << index;
        }
    }
    EXPECT_EQ(swatchRow(2)->enabledSwatches(), 3u);
    EXPECT_EQ(swatchRow(0)->cell0()->frame().width(), 54);
    render(*screen->view(), "colour_my_themes.png");

    // A tap on a theme colour picks it, then the theme, then ends the choice.
    host->log.clear();
    touches->tap(inWindow(*themeRow(1)->swatches[2]));
    app.advance(0.5);
    // "Dusk" was added before "Nameless", so it comes second.
    const auto dusk = bridge()->currentLibraryThemes()->objects()[1];
    // The tapped slot is also stored in the theme as its selected colour.
    EXPECT_EQ(dusk->selectedIndex(), 2u);
    EXPECT_EQ(host->log, (std::vector<std::string>{"colour:" + std::to_string((*dusk->colors())[2]->hex()),
                                                   "theme:Dusk", "chosen"}));
}

TEST_F(MyThemesTest, RowSizesFollowTheScreenAndOptionsHideTheEditButton)
{
    addTheme("One");
    addSwatch(10, 20, 30);
    struct Case {
        double width, height;
        std::uint64_t options;
        double themeHeight, swatchHeight, slot;
        bool editHidden;
    };
    // The edit button shows for the odd options 7, 5 and 3 and is hidden for 2 and 6, so the
    // lowest bit decides. Height counts as well as width: 320 by 568 and 320 by 480 share a slot
    // of 54, but their swatch rows are 64 and 62 high.
    const Case cases[] = {
        {320, 568, 7, 92, 64, 54, false}, {375, 667, 2, 92, 74, 64, true},  {414, 736, 6, 102, 80, 70, true},
        {400, 700, 5, 92, 74, 60, false}, {320, 480, 3, 92, 62, 54, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        open(c.width, c.height, c.options);
        EXPECT_EQ(screen->themeTable->rectForRowAtIndexPath(ns::IndexPath::indexPathForRow(0, 0)).height(),
                  c.themeHeight);
        EXPECT_EQ(screen->themeTable->rectForRowAtIndexPath(ns::IndexPath::indexPathForRow(0, 1)).height(),
                  c.swatchHeight);
        EXPECT_EQ(swatchRow(0)->cell0()->frame().width(), c.slot);
        EXPECT_EQ(themeRow(0)->editButton->isHidden(), c.editHidden);
    }
}

TEST_F(MyThemesTest, OnlyASectionWithRowsHasAHeader)
{
    // With a swatch and no theme, section 0 is empty and must take up no height at all.
    addSwatch(10, 20, 30);
    open();
    ASSERT_EQ(screen->themeTable->numberOfRowsInSection(0), 0);
    EXPECT_EQ(screen->themeTable->rectForHeaderInSection(0).height(), 0) << "no theme header over no themes";
    const double header = screen->themeTable->rectForHeaderInSection(1).height();
    EXPECT_EQ(header, 30);
    EXPECT_EQ(screen->themeTable->rectForRowAtIndexPath(ns::IndexPath::indexPathForRow(0, 1)).minY(), header)
        << "the swatches start under their own header alone";
}

TEST_F(MyThemesTest, SwipesOpenOneThemeAtATimeAndASwipeDuringTheAnimationIsIgnored)
{
    addTheme("First");
    addTheme("Second");
    open();
    // Newest first: the top row is "Second" and the next one "First".
    auto top = themeRow(0), next = themeRow(1);
    swipe(*top->expandedTheme, true);
    // Checked before the clock is advanced, while the row is still sliding; 0.4 seconds later it
    // has come to rest.
    EXPECT_TRUE(screen->isShrinkingTheme());
    app.advance(0.4);
    // 255 is the open offset for a width of 320.
    EXPECT_EQ(top->themeConstraint()->constant(), 255);
    EXPECT_EQ(screen->shrinkedTheme()->label(), "Second");
    render(*screen->view(), "colour_my_themes_open_row.png");

    // Opening the other closes the first in the same animation; a swipe meanwhile changes nothing.
    swipe(*next->expandedTheme, true);
    ASSERT_TRUE(screen->isShrinkingTheme());
    // Called directly on the row that is just opening. Had it taken effect, that row would not end
    // at 255 with "First" as the open theme.
    screen->cellSelected(false, *next);
    app.advance(0.4);
    EXPECT_EQ(top->themeConstraint()->constant(), 0);
    EXPECT_EQ(next->themeConstraint()->constant(), 255);
    EXPECT_EQ(screen->shrinkedTheme()->label(), "First");

    // Edit hands the theme over with the custom rule.
    host->log.clear();
    touches->tap(inWindow(*next->editButton));
    app.advance(0.5);
    EXPECT_EQ(screen->theme()->harmonyRule(), 6);
    // Ends the test here if the count is wrong, since the next line reads the second entry.
    ASSERT_EQ(host->log.size(), 2u);
    EXPECT_EQ(host->log[1], "edit:First");

    // A right swipe closes it.
    swipe(*next->expandedTheme, false);
    app.advance(0.4);
    EXPECT_EQ(next->themeConstraint()->constant(), 0);
    EXPECT_FALSE(screen->shrinkedTheme());
}

TEST_F(MyThemesTest, TheEditMenuDeleteRemovesTheElementFromTheLibrary)
{
    addTheme("Keep");
    addTheme("Drop");
    addSwatch(200, 10, 10);
    addSwatch(10, 200, 10);
    open();
    const std::size_t before = elementCount();
    // The row is swiped open first, because its delete button is then uncovered for the tap.
    swipe(*themeRow(0)->expandedTheme, true);
    app.advance(0.4);
    touches->tap(inWindow(*themeRow(0)->deleteButton));
    app.advance(0.5);
    ASSERT_TRUE(screen->isDeleteMenuVisible());
    auto& menu = ui::MenuController::sharedMenuController();
    // With a single command in the menu, the middle of the menu's frame is sure to hit it.
    ASSERT_EQ(menu.itemButtons().size(), 1u);
    EXPECT_EQ(menu.menuItems()[0].title, "Delete Theme");
    touches->tap(centre(menu.menuFrame()));
    app.advance(0.5);
    EXPECT_FALSE(screen->isDeleteMenuVisible());
    // Counted in the library itself, so taking the row off the table alone would not pass.
    EXPECT_EQ(elementCount(), before - 1);
    ASSERT_EQ(screen->themeTable->numberOfRowsInSection(0), 1);
    EXPECT_EQ(themeRow(0)->themeTitleLabel->text(), "Keep");

    // A swatch: the long press shows the badge and the menu; its command deletes that swatch.
    auto cell = swatchRow(0);
    // Slot 1 holds the swatch added first, (200, 10, 10). The finger stays down for 0.6 seconds so
    // that the touch becomes a long press and not a tap.
    const int finger = touches->down(inWindow(*cell->cell(1)));
    touches->advance(0.6);
    touches->up(finger);
    app.advance(0.5);
    ASSERT_TRUE(screen->isDeleteMenuVisible());
    EXPECT_EQ(menu.menuItems()[0].title, "Delete Swatch");
    touches->tap(centre(menu.menuFrame()));
    app.advance(0.5);
    EXPECT_EQ(elementCount(), before - 2);
    EXPECT_EQ(bridge()->currentLibrarySwatches()->size(), 1u);
    EXPECT_EQ(swatchRow(0)->enabledSwatches(), 1u);
    // With the swatch deleted no slot may keep the delete badge; -1 stands for none.
    EXPECT_EQ(swatchRow(0)->indexOfdeletButton(), -1);
}

TEST_F(MyThemesTest, AnEmptyLibraryShowsItsMessageOneSecondLater)
{
    open();
    EXPECT_TRUE(screen->emptyLibraryView->isHidden());
    // open() has already advanced 0.1 seconds, so this makes 0.9 and the message must still be
    // hidden; the next 0.3 bring it to 1.2, past the full second.
    app.advance(0.8);
    EXPECT_TRUE(screen->emptyLibraryView->isHidden());
    app.advance(0.3);
    EXPECT_FALSE(screen->emptyLibraryView->isHidden());
    EXPECT_EQ(screen->noThemesLabel->text(), "This library is empty");
    render(*screen->view(), "colour_my_themes_empty.png");

    // Content arriving hides it at once.
    addSwatch(10, 20, 30);
    app.advance(0.1);
    // The change is announced by hand, and the message must go without another second's wait.
    screen->handleLibraryChangeApp();
    app.advance(0.1);
    EXPECT_TRUE(screen->emptyLibraryView->isHidden());
}

TEST_F(MyThemesTest, TheChangeLibraryButtonLaysTheListOverTheTableAndAPickClosesIt)
{
    app.advance(1);
    auto other = libraries->newLibraryWithName("Other", nullptr);
    open();
    touches->tap(inWindow(*screen->changeLibraryButtonView));
    app.advance(0.5);
    auto list = screen->designLibraryController();
    ASSERT_TRUE(list);
    // The list covers the full height of the 568 point screen, and an alpha of 1 shows that its
    // fade has ended.
    EXPECT_EQ(list->view()->frame().height(), 568);
    EXPECT_EQ(list->view()->alpha(), 1);
    window->layoutIfNeeded();
    auto otherRow = std::dynamic_pointer_cast<VoruzaColorDesignLibraryTableViewCell>(
        list->tableView->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(1, 0)));
    ASSERT_TRUE(otherRow);
    EXPECT_EQ(otherRow->libraryRenameField->text(), "Other");
    // The tap goes to the count label and not to the name field, and it has to count as choosing
    // the row.
    touches->tap(inWindow(*otherRow->shapeCountLabel));
    app.advance(0.5);
    EXPECT_FALSE(screen->designLibraryController());
    // The pick must reach the bridge, not just close the list; libraries are compared by id
    // because a name may occur twice.
    EXPECT_EQ(bridge()->currentLibrary()->libraryId(), other->libraryId());
    EXPECT_EQ(host->titles.back(), "Other");
}

} // namespace
