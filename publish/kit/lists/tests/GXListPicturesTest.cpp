// The paged lists as the window shows them, composited into $PELLOC_TEST_PNG_DIR in both schemes (the network's
// navigation controller and the kit's): the list with its spinner footer turning, the empty hint, both error
// hints, the indexed list with its letter index, the check and switch rows and the buttons in every state. Each
// picture is checked where the kit puts something of its own.
#include "PagedListFixtures.h"
#include "platform/ui/lists/TableSectionIndex.h"
#include "PickerFixture.h"

#include "platform/graphics/Text.h"
#include "platform/net/Reachability.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/ViewTree.h"
#include "publish/kit/lists/GXButton.h"
#include "publish/kit/GXNavigationBar.h"
#include "publish/kit/GXNavigationController.h"
#include "publish/kit/VoruzaPublishNavigationController.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/lists/GXInfiniteScrollFooterView.h"
#include "publish/kit/lists/GXSelectableCells.h"
#include "publish/kit/lists/GXSelectableItems.h"

#include <gtest/gtest.h>

using namespace lists_testing;

namespace {

// Pairs the suffix of the saved picture's name with the navigation controller that `show` puts
// around the screen. The tests here loop over both schemes, so each screen is pictured twice.
struct Scheme {
    const char* name;
    bool fromSDK;
};
constexpr Scheme kSchemes[] = {{"network", false}, {"sdk", true}};

// Pixels in a rectangle of the picture that are far from the colour at its top left corner.
int inkIn(const cg::Image& picture, const ui::Rect& r)
{
    // The top left pixel stands for the ground, so the rectangle has to begin on background. If it
    // began on a letter, the count would turn round and measure the background instead.
    const auto ground = ui::testing::pixel(picture, int(r.minX()), int(r.minY()));
    int ink = 0;
    for (int y = int(r.minY()); y < int(r.maxY()); ++y) {
        for (int x = int(r.minX()); x < int(r.maxX()); ++x) {
            const auto p = ui::testing::pixel(picture, x, y);
            // The differences of the first three channels are added up and the limit is strict: 30
            // + 30 + 30 = 90 does not count, 31 + 30 + 30 = 91 does. Faint antialiasing at the
            // edge of a letter therefore adds little.
            ink += std::abs(p[0] - ground[0]) + std::abs(p[1] - ground[1]) + std::abs(p[2] - ground[2]) > 90 ? 1 : 0;
        }
    }
    return ink;
}

// Converting to a null view gives window coordinates. The callers use them directly as pixel
// positions in the saved picture, with no scaling in between, which suits a window that has the
// bounds of the main screen.
ui::Rect inWindow(const ui::View& view)
{
    return view.convertRectToView(view.bounds(), nullptr);
}

class GXListPicturesTest : public ::testing::Test {
protected:
    // Registered before each test, so that the titles are drawn with the fonts of the source tree.
    void SetUp() override { cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts"); }
    void show(const Scheme& scheme, const std::shared_ptr<ui::ViewController>& root)
    {
        // The cast brings the first branch to the base class, which gives the two branches of the
        // conditional a common pointer type.
        std::shared_ptr<ui::ViewController> navigation =
            scheme.fromSDK ? std::static_pointer_cast<ui::ViewController>(
                                 VoruzaPublishNavigationController::createWithRootViewController(root))
                           : GXNavigationController::createWithRootViewController(root);
        // Both schemes share the one window. Setting a new root replaces the screen of the scheme
        // before.
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        scope.advance(1);
    }
    void settle(const std::shared_ptr<GXNetworkTableController>& list)
    {
        // Two conditions are waited for: the client's queue has drained and the list itself says
        // it is done. An ASSERT in this helper leaves only the helper, so the calling test goes on
        // after a timeout.
        ASSERT_TRUE(ns::testing::runMainUntilDrained({portfolio.client->operationQueue().get()},
                                                     [&] { return !list->isLoading(); }));
        // Work still queued on the main loop runs first, then the clock moves on, so a picture
        // taken next shows the finished list.
        ns::RunLoop::main().runUntilIdle();
        scope.advance(1);
    }
    cg::Image save(const std::string& name)
    {
        // The same image is written and returned, so the pixel checks look at exactly what ends up
        // in the directory.
        const cg::Image picture = ui::testing::screenPicture();
        ui::testing::writeTestPng(picture, name);
        return picture;
    }

    // Members are built in this order and destroyed in reverse. The scope therefore exists before
    // the window asks for the main screen, and is still there when the window and the portfolio
    // go.
    ui::testing::ApplicationScope scope;
    PortfolioFixture portfolio;
    std::shared_ptr<ui::Window> window = ui::Window::create(ui::Screen::mainScreen()->bounds());
};

} // namespace

TEST_F(GXListPicturesTest, ThePagingListWithItsSpinnerFooterTurning)
{
    // Every third title is non-Latin and the others are too long for a row, so one picture shows
    // both scripts and the cutting of long text.
    portfolio.serveProjects(55, [](long id) {
        return id % 3 == 0 ? "\u30b9\u30b1\u30c3\u30c1 " + std::to_string(id)
                           : "A long project title that runs past the width of the row " + std::to_string(id);
    });
    for (const auto& scheme : kSchemes) {
        SCOPED_TRACE(scheme.name);
        auto list = ProjectSearchList::create();
        list->rowHeight = 60;
        list->setInfiniteScrollEnabled(true);
        show(scheme, list);
        settle(list);
        ASSERT_EQ(list->items().size(), 12u);
        // At the end of page 1 with page 2 on its way.
        portfolio.server.holdPath("/v2/projects");
        auto table = list->tableView();
        // Jumping to the end counts as a scroll, and the list asks for page 2 within the call.
        // That is why the next line can check `isLoading` without running the main loop.
        table->setContentOffset(table->maximumContentOffset());
        ASSERT_TRUE(list->isLoading());
        // A moment for the spinner to turn. `settle` cannot be used here, because it waits for
        // loading to end and page 2 is still held.
        scope.advance(0.2);
        const cg::Image picture = save(std::string("kit_paging_list_") + scheme.name);
        auto footer = std::static_pointer_cast<GXInfiniteScrollFooterView>(list->infiniteScrollFooterView());
        EXPECT_EQ(footer->loaderState(), GXLoaderState::Loading);
        EXPECT_GT(inkIn(picture, inWindow(*footer->spinner())), 20) << "the spinner shows";
        // Released before `settle`, which would otherwise wait for the held reply. The first page
        // of the next scheme's list goes to the same path and would be held as well.
        portfolio.server.releasePath("/v2/projects");
        settle(list);
    }
}

TEST_F(GXListPicturesTest, TheEmptyHintAndBothErrorHints)
{
    // With this switch on, the error text carries the "Reload" link looked for below. It is shared
    // by the whole process, so the end of the test turns it off again, as it does the reachability
    // provider.
    GXKitBundle::setIsFolivoApp(true);
    auto reachability = std::make_shared<ns::SettableReachabilityProvider>();
    ns::setReachabilityProvider(reachability);
    for (const auto& scheme : kSchemes) {
        SCOPED_TRACE(scheme.name);
        // A picture's name and the step that brings its hint about.
        struct Hint {
            const char* name;
            std::function<void()> arrange;
        };
        // The lambdas capture by reference and run within the same pass of the loop. The empty
        // page stays set after the first case, which does no harm: the two cases after it fail
        // before its content could matter.
        const Hint hints[] = {
            {"empty",
             [&] {
                 portfolio.server.setProjectsPage(1, {200, R"({"projects":[]})"});
             }},
            {"error",
             [&] {
                 portfolio.server.failNextSearches({500, R"({"valid":false,"code":0})"});
             }},
            {"offline", [&] { reachability->setFlags(0); }},
        };
        for (const auto& hint : hints) {
            SCOPED_TRACE(hint.name);
            // Arranged before the list is shown, because showing it starts the first load.
            hint.arrange();
            auto list = ProjectSearchList::create();
            show(scheme, list);
            settle(list);
            // Back online once the load has settled, so the flags of the offline case do not reach
            // the next scheme's first list.
            reachability->setFlags(ns::kReachabilityFlagsReachable);
            const cg::Image picture = save(std::string("kit_list_hint_") + hint.name + "_" + scheme.name);
            const auto& shown = list->overlayView()->subviews();
            // Exactly one subview means that the loading spinner has gone and that a single hint
            // took its place.
            ASSERT_EQ(shown.size(), 1u);
            if (std::string(hint.name) != "empty") {
                auto error = list->errorView();
                EXPECT_EQ(shown[0], error);
                EXPECT_GT(inkIn(picture, inWindow(*error->imageView())), 200) << "the picture shows";
                EXPECT_NE(error->textView()->text().find("Reload"), std::string::npos);
            }
        }
    }
    ns::setReachabilityProvider(nullptr);
    GXKitBundle::setIsFolivoApp(false);
}

TEST_F(GXListPicturesTest, TheIndexedListWithItsLetterIndex)
{
    for (const auto& scheme : kSchemes) {
        SCOPED_TRACE(scheme.name);
        auto picker = Picker::create();
        // The groups are set before the picker is shown, so the table finds its sections and index
        // letters when it first loads.
        picker->groups = grouped(countryNames());
        show(scheme, picker);
        auto index = picker->tableView()->sectionIndex();
        ASSERT_TRUE(index);
        const cg::Image picture = save(std::string("kit_indexed_list_") + scheme.name);
        EXPECT_GT(inkIn(picture, inWindow(*index)), 100) << "the letters show";
    }
}

namespace {

// One table of both kinds of rows: three check rows (the middle one chosen), two service rows.
class Rows : public GXTableViewController {
public:
    static std::shared_ptr<Rows> create() { return make<Rows>(); }
    // The flag is the row's starting state. Row 1 is the checked one, and the test below looks it
    // up by that position.
    std::vector<std::shared_ptr<GXTableItem>> rows = {
        GXCheckSelectableItem::itemWithText("Sketchbook", false),
        GXCheckSelectableItem::itemWithText("Portraits in ink and watercolour from the autumn trip", true),
        GXCheckSelectableItem::itemWithText("\u98a8\u666f", false),
        GXServiceShareItem::itemWithText("Gallery", cg::Image{}, true),
        GXServiceShareItem::itemWithText("Newsletter", cg::Image{}, false),
    };
    void viewDidLoad() override
    {
        GXTableViewController::viewDidLoad();
        view()->setBackgroundColor(cg::Color{0.96, 0.96, 0.96, 1});
    }
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override { return long(rows.size()); }
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& table, const ns::IndexPath&) override
    {
        // Both kinds of row share the check cell's height. It is asked for without an object, so
        // the text of a row plays no part in it.
        return GXCheckSelectableCell::tableViewRowHeightForObject(table, nullptr);
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                      const ns::IndexPath& path) override
    {
        const auto& row = rows[std::size_t(path.row())];
        // Each call makes a new cell instead of reusing one, which is enough for five rows. The
        // item's class decides the cell's class, and `setObject` then fills it in.
        std::shared_ptr<GXTableViewCell> cell;
        if (std::dynamic_pointer_cast<GXCheckSelectableItem>(row)) {
            cell = GXCheckSelectableCell::create("Check");
        } else {
            cell = GXServiceShareCell::create("Share");
        }
        cell->setObject(row);
        return cell;
    }
};

} // namespace

TEST_F(GXListPicturesTest, TheCheckAndSwitchRows)
{
    for (const auto& scheme : kSchemes) {
        SCOPED_TRACE(scheme.name);
        auto rows = Rows::create();
        show(scheme, rows);
        const cg::Image picture = save(std::string("kit_check_switch_rows_") + scheme.name);
        auto chosen = rows->tableView()->cellForRowAtIndexPath({0, 1});
        ASSERT_TRUE(chosen);
        // The checkmark comes from the item's flag by way of `setObject`; no row has been tapped.
        EXPECT_EQ(chosen->accessoryType(), ui::TableViewCellAccessoryType::Checkmark);
        EXPECT_GT(inkIn(picture, inWindow(*chosen->textLabel())), 100);
    }
}

TEST_F(GXListPicturesTest, TheButtonsInEveryState)
{
    for (const auto& scheme : kSchemes) {
        SCOPED_TRACE(scheme.name);
        auto screen = GXViewController::create();
        show(scheme, screen);
        auto sheet = screen->view();
        sheet->setBackgroundColor(cg::Color{0.93, 0.94, 0.95, 1});
        // Places the buttons in one column: each is 40 high and the callers step y by 50, which
        // leaves a gap of 10.
        const auto place = [&](const std::shared_ptr<ui::Button>& button, double y, const char* title) {
            button->setFrame({40, y, 220, 40});
            button->setTitle(title, ui::ControlStateNormal);
            sheet->addSubview(button);
        };
        auto enabled = GXButton::create();
        enabled->setBackgroundColor(cg::Color{0, 0.38, 1, 1});
        enabled->setTitleColor(cg::Color{1, 1, 1, 1}, ui::ControlStateNormal);
        // The enabled button has disabled and highlighted colours as well, so the picture also
        // shows that they stay unused in the normal state.
        enabled->setDisabledBackgroundColor(cg::Color{0.75, 0.77, 0.8, 1});
        enabled->setHighlightedBackgroundColor(cg::Color{0, 0.25, 0.7, 1});
        place(enabled, 100, "Continue");
        auto disabled = GXButton::create();
        disabled->setBackgroundColor(cg::Color{0, 0.38, 1, 1});
        disabled->setDisabledBackgroundColor(cg::Color{0.75, 0.77, 0.8, 1});
        place(disabled, 150, "Continue (disabled)");
        disabled->setEnabled(false);
        auto pressed = GXButton::create();
        pressed->setBackgroundColor(cg::Color{0, 0.38, 1, 1});
        pressed->setHighlightedBackgroundColor(cg::Color{0, 0.25, 0.7, 1});
        place(pressed, 200, "Continue (pressed)");
        // Set directly in place of a finger held down, so the state lasts until the picture is
        // taken.
        pressed->setHighlighted(true);
        auto white = GXBorderedButton::whiteButton();
        place(white, 250, "Follow");
        auto blue = GXBorderedButton::blueButton();
        place(blue, 300, "Following");
        auto whitePressed = GXBorderedButton::whiteButton();
        whitePressed->setHighlightedBorderColor(cg::Color{0.9, 0.2, 0.2, 1});
        whitePressed->setHighlightedBackgroundColor(cg::Color{0.88, 0.92, 1, 1});
        place(whitePressed, 350, "Follow (pressed)");
        whitePressed->setHighlighted(true);
        auto bar = GXBarButton::create();
        bar->setTitleColor(cg::Color{0, 0.38, 1, 1}, ui::ControlStateNormal);
        place(bar, 400, "Done");
        scope.advance(0.5);
        const cg::Image picture = save(std::string("kit_buttons_") + scheme.name);
        // Reads a pixel 6 points in from the left edge at half height, to meet the button's fill
        // and not its title. For the enabled button at y 100 with a height of 40, that is 20
        // points below its top.
        const auto centre = [&](const ui::View& v) {
            const ui::Rect r = inWindow(v);
            return ui::testing::pixel(picture, int(r.minX() + 6), int(r.minY() + r.height() / 2));
        };
        EXPECT_NE(centre(*enabled), centre(*disabled)) << "enabled and disabled differ";
        EXPECT_NE(centre(*enabled), centre(*pressed)) << "and pressed differs again";
    }
}
