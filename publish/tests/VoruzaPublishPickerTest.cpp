// The picker of the user's works in progress at the loopback network: its pages, the chosen row, a tap, the
// new-title prompt and the empty and error hints; and what the editor does with the picker's answers.
#include "FacadeTest.h"

#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/VoruzaPublishExistingWIPsViewController.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/kit/GXContentHintView.h"
#include "publish/kit/VoruzaPublishNavigationController.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/images/GXImageView.h"

#include <algorithm>

using facade_testing::FacadeTest;

namespace picker_tests {

using Answer = publish_testing::PortfolioServer::Answer;

// Records each delegate call as one line of text in a single vector, so a test can compare the
// kind, order and argument of the picker's answers in one equality, and an empty vector proves
// that it answered nothing.
class Chooser : public VoruzaPublishExistingWIPsViewControllerDelegate {
public:
    void wipChosen(const std::shared_ptr<VoruzaPublishWorkInProgress>& wip) override
    {
        calls.push_back("wipChosen " + std::to_string(wip->workInProgressId.integerValue()));
    }
    // The brackets make leading and trailing spaces visible in a failed comparison; the prompt
    // test relies on them being kept.
    void wipWithTitle(const std::string& title) override { calls.push_back("wipWithTitle [" + title + "]"); }
    std::vector<std::string> calls;
};

// Builds a reply body from consecutive records of the server. Records count from 1 and the range
// is half open: first 13 with count 11 gives 13 to 23. A count of zero gives an empty list.
std::string page(const publish_testing::PortfolioServer& server, long first, long count)
{
    std::string list;
    for (long n = first; n < first + count; ++n)
        list += (list.empty() ? "" : ",") + publish_testing::PortfolioServer::userWipRecord(n, server.baseURL());
    return R"({"wips":[)" + list + "]}";
}

// Shares one picker, its navigation controller and a recording chooser among the tests. Call
// push() before the other helpers: scrollToEnd() and cellAt() dereference the picker, which is
// null until then.
class PickerTest : public FacadeTest {
protected:
    // The picker pushed over a root screen in the publishing navigation controller, its first page in.
    std::shared_ptr<VoruzaPublishExistingWIPsViewController> push(ns::Value chosen = ns::Value())
    {
        // A phone's window, so a page of twelve fills the screen and a drag reaches the next.
        ui::Screen::mainScreen()->setBounds({0, 0, 320, 568});
        window->setFrame({0, 0, 320, 568});
        picker = VoruzaPublishExistingWIPsViewController::create();
        // The id goes in before the picker is shown. The default is a null value, which stands for
        // no chosen work.
        picker->setChosenWIPId(std::move(chosen));
        picker->setDelegate(chooser);
        // The plain root controller gives the picker something to pop to; the tests tell a
        // finished choice by the picker no longer being on top.
        navigation = VoruzaPublishNavigationController::createWithRootViewController(GXViewController::create());
        presenter->presentViewController(navigation, false);
        navigation->pushViewController(picker, false);
        // First the clock runs the transition, then the wait lets the request over the loopback
        // network finish, then the clock runs again so that the rows are laid out before a test
        // looks at them.
        scope.advance(1);
        EXPECT_TRUE(until([&] { return !picker->isLoading(); }));
        scope.advance(0.5);
        return picker;
    }
    // Lists the requests for a user's works in the order received, rebuilt with a fixed parameter
    // order so that they compare as plain strings. Other requests the server has logged are left
    // out.
    std::vector<std::string> wipGets() const
    {
        std::vector<std::string> out;
        // The rfind with position 0 is a prefix test: it matches only a path that begins with the
        // users root, while the find accepts the works segment anywhere in it.
        for (const auto& request : server.requests())
            if (request.path.find("/wips") != std::string::npos && request.path.rfind("/v2/users/", 0) == 0)
                out.push_back(request.path + "?sort=" + request.query.at("sort") + "&page=" + request.query.at("page") +
                              "&per_page=" + request.query.at("per_page"));
        return out;
    }
    void TearDown() override
    {
        // The main screen is shared by the whole process, so the size set in push() would
        // otherwise carry over into tests that run later.
        ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
        window->setFrame({0, 0, 1024, 768});
        FacadeTest::TearDown();
    }
    // Drags the list up to its end, lets the next page come in, if one is asked, and the list come to rest: a page
    // that lands before the finger lifts makes room for the throw, which then runs on the clock for seconds.
    void scrollToEnd()
    {
        auto& table = *picker->tableView();
        // Jumps to 120 points short of the end, or to the top when the list is too short for that.
        // The drag below covers 280 points, so it runs past the end, which is what calls for the
        // next page.
        table.setContentOffset({0, std::max(0.0, table.contentSize().height - table.bounds().height() - 120)});
        scope.advance(0.5);
        ui::testing::TouchDriver fingers(window);
        fingers.drag({160, 480}, {160, 200}, 8, 0.2);
        scope.advance(1);
        EXPECT_TRUE(until([&] { return !picker->isLoading(); }));
        // At most 200 steps of 0.1, so 20 seconds on the test clock; a list that never comes to
        // rest fails the expectation below instead of hanging the test.
        for (int step = 0; step < 200 && table.isDecelerating(); ++step)
            scope.advance(0.1);
        EXPECT_FALSE(table.isDecelerating());
        scope.advance(0.5);
    }
    // The alert the picker shows over the publishing screens.
    std::shared_ptr<ui::AlertController> shownAlert() const
    {
        // Walks from the presenter through everything presented on top of it. When the topmost
        // controller is not an alert, the cast gives null, so callers assert the result before
        // using it.
        std::shared_ptr<ui::ViewController> top = presenter;
        while (top->presentedViewController())
            top = top->presentedViewController();
        return std::dynamic_pointer_cast<ui::AlertController>(top);
    }
    // Null when the table has no cell for the row or the cell is of another class, so callers
    // check it first.
    std::shared_ptr<VoruzaPublishExistingWIPTableViewCell> cellAt(long row)
    {
        return std::dynamic_pointer_cast<VoruzaPublishExistingWIPTableViewCell>(
            picker->tableView()->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(row, 0)));
    }

    std::shared_ptr<Chooser> chooser = std::make_shared<Chooser>();
    std::shared_ptr<VoruzaPublishExistingWIPsViewController> picker;
    std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(PickerTest, PagesOfTwelveThenElevenAskTwiceAndTheChosenRowIsCheckedInTheTint)
{
    server.script("GET", "/v2/users/[^/]+/wips", Answer{200, page(server, 13, 11)});
    // This answer is limited to one use and serves the first request; the one scripted above it
    // then serves the second. The sizes matter: 12 is a full page, while 11 is a short one and so
    // marks the end.
    server.script("GET", "/v2/users/[^/]+/wips", Answer{200, page(server, 1, 12)}, 1);
    push(ns::Value(203));
    EXPECT_EQ(picker->title(), "Select");
    EXPECT_EQ(picker->items().size(), 12u);
    scrollToEnd();
    EXPECT_EQ(picker->items().size(), 23u);
    EXPECT_TRUE(picker->hitLastPage());
    // A second pull at the end must ask for nothing more, which the list of exactly two requests
    // below confirms.
    scrollToEnd();
    // The path contains the user's id, so it is taken from the first request rather than written
    // out. The check for an empty list avoids indexing into nothing when no request came in.
    const std::string user = wipGets().empty() ? "" : wipGets()[0].substr(0, wipGets()[0].find('?'));
    EXPECT_EQ(wipGets(), (std::vector<std::string>{user + "?sort=published_date&page=1&per_page=12",
                                                   user + "?sort=published_date&page=2&per_page=12"}));

    // Back at the top: the third row (id 203) is checked in the tint; the others are plain.
    picker->tableView()->setContentOffset({0, 0});
    scope.advance(0.5);
    // Six rows of 44 points take 264, so they fit on the 568 point screen and have cells to
    // inspect.
    for (long row = 0; row < 6; ++row) {
        auto cell = cellAt(row);
        ASSERT_TRUE(cell) << row;
        const bool chosen = row == 2;
        EXPECT_EQ(cell->accessoryType(),
                  chosen ? ui::TableViewCellAccessoryType::Checkmark : ui::TableViewCellAccessoryType::None)
            << row;
        EXPECT_EQ(cell->textLabel()->textColor(), chosen ? FolivoColor::sdkTintColor() : FolivoColor::sdkTextColor())
            << row;
        EXPECT_EQ(cell->frame().height(), 44);
        // The thumbnail is a square with 4 points above and below, so its side follows the content
        // height. With a height of 44 the side is 36 and the text starts at 8 + 36 + 8 = 52.
        const double h = cell->contentView()->bounds().height();
        EXPECT_EQ(cell->wipImageView()->frame(), (ui::Rect{8, 4, h - 8, h - 8}));
        EXPECT_EQ(cell->textLabel()->frame().minX(), 8 + h - 8 + 8);
    }

    // A tap on a row checks it, reports it and pops; so does a tap on the checked one.
    ui::testing::TouchDriver touches(window);
    for (long row : {4L, 2L}) {
        // The first tap pops the picker, so the second round pushes the same instance again, with
        // its rows and its chosen id still in place.
        if (navigation->topViewController() != picker)
            navigation->pushViewController(picker, false);
        scope.advance(0.5);
        auto cell = cellAt(row);
        ASSERT_TRUE(cell);
        // The tap is aimed at the middle of the cell, so the cell's own bounds must first be
        // converted out of its local coordinates.
        const ui::Rect at = cell->convertRectToView(cell->bounds(), nullptr);
        touches.tap({at.minX() + at.width() / 2, at.minY() + at.height() / 2});
        scope.advance(1);
        EXPECT_NE(navigation->topViewController(), picker);
        // Ids start at 201 for row 0, so row 4 gives 205 and row 2 gives 203. The chosen id
        // therefore goes from 203 to 205 and back.
        EXPECT_EQ(picker->chosenWIPId().integerValue(), 201 + row);
    }
    EXPECT_EQ(chooser->calls, (std::vector<std::string>{"wipChosen 205", "wipChosen 203"}));
}

TEST_F(PickerTest, FiftyWorksScrollInPagesAndTheListShowsThumbnailsAndAnyScript)
{
    push(ns::Value(201));
    // Nothing is scripted here, so the server's own list is paged. The bound of 60 ends the loop
    // if the items keep growing past the expected fifty without a last page.
    while (!picker->hitLastPage() && picker->items().size() < 60)
        scrollToEnd();
    EXPECT_EQ(picker->items().size(), 50u);
    // Fifty works at twelve a page are four full pages, 48 works, and a fifth with the remaining
    // two.
    EXPECT_EQ(wipGets().size(), 5u);
    picker->tableView()->setContentOffset({0, 0});
    scope.advance(0.5);
    // Every row on the screen has its thumbnail, so the picture is the same each time.
    EXPECT_TRUE(until([&] {
        const auto shown = picker->tableView()->indexPathsForVisibleRows();
        // The minimum of eight rows matters because all_of is true for an empty range, which would
        // let the picture be taken before any row is shown.
        return shown.size() >= 8 && std::all_of(shown.begin(), shown.end(), [&](const ns::IndexPath& path) {
                   auto cell = cellAt(path.row());
                   return cell && cell->wipImageView()->image();
               });
    }));
    scope.advance(0.5);
    ui::testing::writeTestPng(ui::testing::render(*window), "picker_fifty_works");
}

TEST_F(PickerTest, AnEmptyListShowsTheEmptyHintAndAFailureTheErrorHint)
{
    struct Row {
        const char* name;
        Answer answer;
        bool empty;
    };
    for (const Row& row : {Row{"empty", {200, R"({"wips":[]})"}, true},
                           Row{"error", {500, R"({"errors":[{"message":"Server unavailable"}]})"}, false}}) {
        SCOPED_TRACE(row.name);
        clearFacade();
        server.script("GET", "/v2/users/[^/]+/wips", row.answer);
        push();
        EXPECT_TRUE(picker->items().empty());
        std::vector<std::string> hints;
        // The two hints share a class and are told apart by their configuration: one with a title
        // counts as the error hint. Comparing the whole vector also proves that exactly one hint
        // is shown.
        for (const auto& v : picker->overlayView()->subviews())
            if (auto hint = std::dynamic_pointer_cast<GXContentHintView>(v))
                hints.push_back(hint->hintConfiguration() && hint->hintConfiguration()->title ? "error" : "empty");
        EXPECT_EQ(hints, std::vector<std::string>{row.empty ? "empty" : "error"});
        ui::testing::writeTestPng(ui::testing::render(*window), std::string("picker_") + row.name);
    }
}

TEST_F(PickerTest, ThePlusPromptRefusesLongAndBracketedTitlesAndAnEmptyOKStays)
{
    push();
    picker->goAdd();
    scope.advance(1);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Add Title");
    EXPECT_EQ(alert->message(), "Enter a title for your work in progress");
    ASSERT_EQ(alert->actions().size(), 2u);
    ASSERT_TRUE(picker->titleField());
    auto& field = *picker->titleField();
    // Asks the delegate directly whether text may be inserted at a position; the zero length means
    // that nothing is replaced. The call leaves the field's text to the test, which sets it before
    // each group of questions.
    const auto typing = [&](const std::string& text, std::size_t at) {
        return picker->textFieldShouldChangeCharactersInRange(field, {at, 0}, text);
    };
    field.setText(std::string(55, 'a'));
    EXPECT_FALSE(typing("b", 55)) << "a 56th unit";
    field.setText(std::string(54, 'a'));
    // The limit of 55 counts UTF-16 units, not bytes. This text is four bytes but two units, so 54
    // + 2 = 56 is refused; the next is three bytes but one unit, so it just fits.
    EXPECT_FALSE(typing("\xF0\x9F\x8C\x8A", 54)) << "a pair that would make 56 units";
    EXPECT_TRUE(typing("\xE6\xB5\xB7", 54)) << "one unit makes 55";
    field.setText("Harbour");
    // "Harbour" has seven units, so position 7 is its end. Length is no obstacle here: the angle
    // brackets alone cause the refusal, alone or inside a longer insertion, at the end or the
    // start.
    EXPECT_FALSE(typing("<b>", 7));
    EXPECT_FALSE(typing("a<b", 7));
    EXPECT_FALSE(typing(">", 0));

    // An empty OK: the error alert, and the picker stays.
    field.setText("");
    // The second action is the confirming one. The clock must run afterwards so that the prompt
    // can give way to the error alert before shownAlert() looks for it.
    alert->chooseAction(*alert->actions()[1]);
    scope.advance(1);
    auto error = shownAlert();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->title(), "Error");
    EXPECT_EQ(error->message(), "You must enter a title.");
    EXPECT_EQ(navigation->topViewController(), picker);
    EXPECT_TRUE(chooser->calls.empty());
    error->chooseAction(*error->actions()[0]);
    scope.advance(1);

    // Spaces are handed over as typed, then the picker pops.
    picker->goAdd();
    scope.advance(1);
    alert = shownAlert();
    // The prompt has been opened anew, so both the alert and its field are fetched again instead
    // of reusing the earlier ones.
    ASSERT_TRUE(alert && picker->titleField());
    picker->titleField()->setText("  Night ferry  ");
    alert->chooseAction(*alert->actions()[1]);
    scope.advance(1);
    EXPECT_EQ(chooser->calls, std::vector<std::string>{"wipWithTitle [  Night ferry  ]"});
    EXPECT_NE(navigation->topViewController(), picker);
}

TEST_F(PickerTest, TheEditorKeepsTypedTagsForAChosenWorkAndEmptiesThemForANewTitle)
{
    auto& kit = VoruzaPublish::sharedInstance();
    auto specs = VoruzaPublishWIPSpecs::create();
    specs->setImage(cg::Image::create(800, 600, cg::PixelFormat::RGBA8Premultiplied));
    kit.continueShowingWorkInProgressEditorWithSpecs(specs, presenter, host);
    scope.advance(1);
    auto editor = wipEditor();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(until([&] { return editor->isLatestWIPLoaded(); }));
    scope.advance(0.5);
    EXPECT_FALSE(editor->existingWipArrow()->isHidden());
    // The id the editor proposes is read only after its latest work has loaded, and kept to
    // compare with the row the picker checks.
    const long proposed = VoruzaPublishWIPSpecs::sharedSpecs()->originalWIPId().integerValue();

    // The title row opens the picker with the proposed work checked.
    editor->goChooseExistingWIP();
    scope.advance(1);
    auto* nav = editor->navigationController();
    ASSERT_TRUE(nav);
    auto opened = std::dynamic_pointer_cast<VoruzaPublishExistingWIPsViewController>(nav->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->chosenWIPId().integerValue(), proposed);
    (void)nav->popViewControllerAnimated(false);
    // With the picker popped, the test plays its part and calls the editor's delegate methods
    // directly, using a work made by hand.
    scope.advance(0.5);

    auto chosen = std::make_shared<VoruzaPublishWorkInProgress>();
    chosen->workInProgressId = ns::Value(207);
    chosen->title = std::string("Gulls");
    auto revision = std::make_shared<VoruzaPublishWIPRevision>();
    revision->tags = {"sea", "birds"};
    chosen->revisions.push_back(revision);
    // Untyped tags follow the chosen work; typed ones stay.
    editor->wipChosen(chosen);
    EXPECT_EQ(editor->titleField()->text(), "Gulls");
    EXPECT_EQ(editor->tagsField()->text(), "sea, birds");
    EXPECT_EQ(VoruzaPublishWIPSpecs::sharedSpecs()->originalWIPId().integerValue(), 207);
    // The delegate call stands for the user's typing, and setText then puts in the result: "ink, "
    // inserted at 0 before "sea, birds".
    ASSERT_TRUE(editor->textFieldShouldChangeCharactersInRange(*editor->tagsField(), {0, 0}, "ink, "));
    editor->tagsField()->setText("ink, sea, birds");
    chosen->title = std::string("Terns");
    // The same object is changed and chosen again. The new title shows that the second choice took
    // effect, so the unchanged tags are kept on purpose and not because the call was ignored.
    chosen->revisions.front()->tags = {"other"};
    editor->wipChosen(chosen);
    EXPECT_EQ(editor->tagsField()->text(), "ink, sea, birds");
    EXPECT_EQ(editor->titleField()->text(), "Terns");

    // A new title: no original, no tags, and the chevron hidden for good, its room the title's.
    const double chevron = editor->existingWipArrow()->frame().minX();
    // Makes sure the title first ends to the left of the chevron; otherwise the check that it
    // later reaches past that point would prove nothing.
    ASSERT_LT(editor->titleField()->frame().maxX(), chevron);
    editor->wipWithTitle("Night ferry");
    EXPECT_GT(editor->titleField()->frame().maxX(), chevron);
    EXPECT_TRUE(VoruzaPublishWIPSpecs::sharedSpecs()->originalWIPId().isNull());
    EXPECT_EQ(*VoruzaPublishWIPSpecs::sharedSpecs()->title(), "Night ferry");
    EXPECT_EQ(editor->titleField()->text(), "Night ferry");
    // Even the typed "ink" goes here, unlike with a chosen work, where typed tags survive.
    EXPECT_EQ(editor->tagsField()->text(), "");
    EXPECT_TRUE(editor->existingWipArrow()->isHidden());
    EXPECT_TRUE(editor->firstRowBackgroundView()->isHidden());
    EXPECT_TRUE(editor->textFieldShouldBeginEditing(*editor->titleField())) << "the title is typed now";
    EXPECT_EQ(nav->topViewController().get(), editor.get());
}

} // namespace picker_tests
