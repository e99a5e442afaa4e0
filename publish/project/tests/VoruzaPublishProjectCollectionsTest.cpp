// The collections picker against the loopback network: the marks of the project's collections among the person's
// sixty, the pending changes sent when the screen goes away (as the server received them), paging, creating a
// collection, the failures and the empty hint.
#include "publish/tests/FacadeTest.h"

#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/base/content/VoruzaPublishCollection.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/testing/PortfolioCollections.h"
#include "publish/kit/GXContentHintView.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/lists/GXSelectableCells.h"
#include "publish/kit/lists/GXSelectableItems.h"
#include "publish/project/VoruzaPublishProjectCollectionsController.h"

#include <array>
#include <filesystem>
#include <set>

namespace collections_tests {

using Answer = publish_testing::PortfolioServer::Answer;
using Collections = publish_testing::PortfolioCollections;
using Screen = VoruzaPublishProjectCollectionsController;

// Turns each delegate callback into one line of text, so a test can wait for an outcome or check
// it by plain string comparison. Identifiers follow the verb and an error code follows the word
// "failed", as in "added c7 42" or "add failed 500 c7 42". A changed wording here must be changed
// in the expectations too, or their waits run out.
class Listener : public VoruzaPublishProjectViewDelegatePrivate {
public:
    void collectionsContainingProjectLoadDidComplete(
        const std::vector<std::shared_ptr<VoruzaPublishCollection>>& list) override
    {
        calls.push_back("containing " + std::to_string(list.size()));
    }
    void collectionsContainingProjectLoadDidFail(const ns::ErrorPtr& error) override
    {
        // A null error is written as code 0, so a failure that arrives without an error still
        // leaves a line, and it cannot be mistaken for the 500 or 401 the tests look for.
        calls.push_back("containing failed " + std::to_string(error ? error->code() : 0));
    }
    void collectionsLoadDidComplete(const std::vector<std::shared_ptr<VoruzaPublishCollection>>& list) override
    {
        // The number is the size of the list handed over. The test with sixty collections loads
        // them in steps from twelve and then expects "page 60", so the list holds what has been
        // loaded so far and not just the newest page.
        calls.push_back("page " + std::to_string(list.size()));
    }
    void collectionsLoadDidFail(const ns::ErrorPtr& error) override
    {
        calls.push_back("page failed " + std::to_string(error ? error->code() : 0));
    }
    void addToCollectionDidComplete(const std::string& collection, const std::string& project) override
    {
        calls.push_back("added " + collection + " " + project);
    }
    void addToCollectionDidFail(const ns::ErrorPtr& error, const std::string& collection,
                                const std::string& project) override
    {
        calls.push_back("add failed " + std::to_string(error ? error->code() : 0) + " " + collection + " " + project);
    }
    void removeFromCollectionDidComplete(const std::string& collection, const std::string& project) override
    {
        calls.push_back("removed " + collection + " " + project);
    }
    void removeFromCollectionDidFail(const ns::ErrorPtr& error, const std::string& collection,
                                     const std::string& project) override
    {
        calls.push_back("remove failed " + std::to_string(error ? error->code() : 0) + " " + collection + " " +
                        project);
    }
    void createCollectionDidComplete(const std::shared_ptr<VoruzaPublishCollection>& collection) override
    {
        // A missing collection becomes "created none" and one without an id "created ?", so
        // neither matches an expected line such as "created c61".
        calls.push_back("created " + (collection ? collection->collectionId.value_or("?") : std::string("none")));
    }
    void createCollectionDidFail(const ns::ErrorPtr& error) override
    {
        calls.push_back("create failed " + std::to_string(error ? error->code() : 0));
    }
    bool heard(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
    // Lines in the order the callbacks came. They pile up across the screens of one test, so tests
    // that open several screens clear them first; otherwise heard() would be satisfied by an
    // earlier screen's line.
    std::vector<std::string> calls;
};

// A page of the user's collections as the network would write it, with ids "x1" onwards.
std::string smallPage(long count)
{
    // The comma goes before an entry once the list has text, so a count of 2 gives x1 and x2 with
    // one comma between them, and a count of 0 gives an empty array.
    std::string list;
    for (long n = 1; n <= count; ++n)
        list += std::string(list.empty() ? "" : ",") + R"({"id":"x)" + std::to_string(n) + R"(","title":"Set )" +
                std::to_string(n) + R"("})";
    return R"({"collections":[)" + list + "]}";
}

// python3's urllib.parse on a path as sent: its unquoted path.
std::string pathByPython(const std::string& raw)
{
    // Reading the path with Python's own parser keeps the expectation independent of the code
    // under test. urlsplit drops a query before unquote resolves the percent escapes, so escapes
    // in the path cannot bring a question mark back in as a separator.
    const std::string script = "import sys, urllib.parse\n"
                               "print(urllib.parse.unquote(urllib.parse.urlsplit(sys.argv[1]).path))\n";
    // Both the script and the path are quoted for the shell. Standard error is folded into the
    // output, so a failing Python run shows its message in the string comparison instead of
    // leaving an unexplained empty path.
    std::string out = ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                                       ns::testing::shellQuoted(raw) + " 2>&1");
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Opens the picker in its phone or pad surroundings, drives it with touches and compares three
// views of the outcome: the marks on screen, the delegate's lines and the requests the server
// recorded. The usual order is useAccount() or a server script first, then open(), taps, leave(),
// and a wait for the listener, because replies come after the screen is gone.
class CollectionsTest : public facade_testing::FacadeTest {
protected:
    void TearDown() override
    {
        // A test that stops at a failed ASSERT never reaches leave(), so an open popover is closed
        // here while the base fixture is still set up.
        if (popover && popover->isPopoverVisible())
            popover->dismissPopoverAnimated(false);
        scope.advance(1);
        // The application flag and the main screen's bounds are shared by the whole process.
        // Without this reset a test that runs later would start with a phone-sized screen or with
        // the link in the empty hint.
        GXKitBundle::setIsFolivoApp(false);
        ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
        window->setFrame({0, 0, 1024, 768});
        FacadeTest::TearDown();
    }
    static std::shared_ptr<VoruzaPublishProject> project(long id = Collections::kHeldProject)
    {
        // With the default id the requests carry 42, which is the number the expected paths and
        // listener lines are written with.
        auto p = std::make_shared<VoruzaPublishProject>();
        p->projectId = ns::Value(std::int64_t(id));
        return p;
    }
    void useAccount(const std::string& account)
    {
        // Call it before open(): on a phone the list is asked for as soon as the view loads, so a
        // later change of account would miss the first page.
        auth->setUserProfile(
            VoruzaAuthUserProfile::initWithVoruzaID(account, "Ada", "Ada", "Lovelace", "ada@example.com", "true"));
    }
    // On a phone: pushed over a root screen, as the viewer pushes it; on a pad: in a popover of 320 x 480.
    std::shared_ptr<Screen> open(ns::Device::Idiom idiom, bool settle = true)
    {
        // The idiom has to be set before the screen exists and loads its view, since it decides
        // when loading starts and how high the footer is.
        ns::Device::setUserInterfaceIdiom(idiom);
        const bool pad = idiom == ns::Device::Idiom::Pad;
        const ui::Rect bounds = pad ? ui::Rect{0, 0, 1024, 768} : ui::Rect{0, 0, 320, 568};
        ui::Screen::mainScreen()->setBounds(bounds);
        window->setFrame(bounds);
        screen = Screen::createWithProject(project(), false);
        // The delegate is set before the clock is advanced or a reply is waited for, so the
        // listener catches the results of the first requests.
        screen->setDelegate(listener);
        if (pad) {
            navigation = ui::NavigationController::create(screen);
            popover = ui::PopoverController::create(navigation);
            popover->setPopoverContentSize({320, 480});
            // Lays the presenter out at the pad's size before the popover is anchored in it; the
            // anchor at x = 700 would lie outside a view still 320 wide.
            presenter->view()->layoutIfNeeded();
            popover->presentPopoverFromRect({700, 20, 44, 44}, presenter->view(), ui::PopoverArrowDirectionAny, false);
        } else {
            // An empty controller is the root so that the picker sits on top of something and
            // leave() can pop it. The half second lets the presentation end before the push.
            navigation = ui::NavigationController::create(ui::ViewController::create());
            presenter->presentViewController(navigation, false);
            scope.advance(0.5);
            navigation->pushViewController(screen, false);
        }
        scope.advance(1);
        // A test that holds back a reply passes false, because settled() would wait in vain for
        // the membership.
        if (settle)
            settled();
        return screen;
    }
    // The first page and the membership are in.
    void settled()
    {
        // Two independent requests must be over: the page, seen by isLoading(), and the
        // membership, seen by its ids or by a failure with code 500. A membership that fails with
        // another code does not count as settled here.
        EXPECT_TRUE(until([&] {
            return !screen->isLoading() && (screen->projectCollectionIds() || listener->heard("containing failed 500"));
        }));
        scope.advance(0.5);
        window->layoutIfNeeded();
    }
    // The screen goes away: popped on a phone, its popover closed on a pad.
    void leave()
    {
        // A popover that is set means the pad arrangement, so a test that goes on to a phone must
        // reset it first, or this would close the old popover and leave the pushed screen where it
        // is.
        if (popover)
            popover->dismissPopoverAnimated(false);
        else
            navigation->popViewControllerAnimated(false);
        // Running the clock completes the departure, which is what makes the screen send its
        // pending changes. The replies may still be on their way, so callers wait for the listener
        // before they look at the server.
        scope.advance(1);
    }
    // Every page in, as infinite scrolling would bring them.
    void loadAll()
    {
        // Twelve come with the first page, so sixty need pages 2 to 5 and then an empty page 6
        // that marks the end: five rounds. The limit of ten ends the loop if the last page is
        // never recognised.
        for (int i = 0; i < 10 && !screen->hitLastPage(); ++i) {
            screen->loadMore();
            EXPECT_TRUE(until([&] { return !screen->isLoading(); }));
        }
        scope.advance(0.5);
    }
    std::shared_ptr<GXCheckSelectableCell> cellAt(long row)
    {
        // The table gives a cell just for a row that is showing, so the row is scrolled to the
        // middle and laid out first. This moves the list, which is why tests set the offset again
        // before taking a picture. The result is null when the row has no cell of this type.
        auto& table = *screen->tableView();
        table.scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Middle, false);
        table.layoutIfNeeded();
        return std::dynamic_pointer_cast<GXCheckSelectableCell>(table.cellForRowAtIndexPath({0, row}));
    }
    void tapRow(long row)
    {
        auto cell = cellAt(row);
        // ASSERT leaves just this helper, not the test that called it; the failure is recorded and
        // the test runs on.
        ASSERT_TRUE(cell) << row;
        // Converting to a null view gives window coordinates, which the touch driver expects. The
        // tap therefore passes through real hit testing and selection instead of calling the
        // screen directly.
        const ui::Rect r = cell->convertRectToView(cell->bounds(), nullptr);
        touches.tap({r.minX() + r.width() / 2, r.minY() + r.height() / 2});
        scope.advance(0.5);
    }
    // The membership requests the server received, each "METHOD path[ form]" with the path and form read by
    // python's urllib.parse, in the order received.
    std::vector<std::string> changesSent() const
    {
        std::vector<std::string> out;
        for (const auto& r : server.requests()) {
            // The closing slash in the prefix keeps out the creation of a collection, which is a
            // POST to "/v2/collections" itself. An addition reads "POST
            // /v2/collections/c7/projects projects=42"; a removal has no body and ends with its
            // path.
            if (r.path.rfind("/v2/collections/", 0) != 0 || (r.method != "POST" && r.method != "DELETE"))
                continue;
            const std::string form = r.body.empty() ? std::string() : " " + publish_testing::formByPython(r.body);
            out.push_back(r.method + " " + pathByPython(r.rawPath) + form);
        }
        return out;
    }
    // Used where two changes may arrive in either order. A set hides duplicates, so a test that
    // cares about them also compares the number of requests.
    static std::set<std::string> asSet(const std::vector<std::string>& list) { return {list.begin(), list.end()}; }
    // A round trip through the client after the screen left: a change sent with it would have reached the server
    // first (requests go out as they are made).
    void roundTrip()
    {
        // The content of the answer does not matter, only that it came. Tests use this before
        // claiming that something was not sent, since an absence cannot be waited for.
        bool answered = false;
        VoruzaPublishCollection::collectionWithId("1", [&](const auto&) { answered = true; });
        EXPECT_TRUE(until([&] { return answered; }));
    }
    std::shared_ptr<ui::AlertController> shownAlert() const
    {
        // Follows the presentations to the topmost controller and returns it if it is an alert, so
        // an alert with something presented over it is not found. Alerts shown as ui::AlertView
        // are read through visibleAlerts() instead.
        std::shared_ptr<ui::ViewController> top = presenter;
        while (top && top->presentedViewController())
            top = top->presentedViewController();
        return std::dynamic_pointer_cast<ui::AlertController>(top);
    }
    void png(const std::string& name)
    {
        // The layout is brought up to date whether or not a picture is wanted. Without the
        // environment variable nothing is written, so a test must not depend on the file.
        window->layoutIfNeeded();
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ui::Application::sharedApplication()->compositeVisibleWindows(window->frame(), 1),
                               (std::filesystem::path(out) / (name + ".png")).string(), cg::ImageType::PNG);
    }
    cg::Image shot(double scale = 1) const
    {
        window->layoutIfNeeded();
        // The conversion to three bytes per pixel is what pixelOf() relies on. The scale is pixels
        // per point: at 1 a point's coordinates serve directly as pixel coordinates, at a higher
        // scale they must be multiplied first.
        return ui::Application::sharedApplication()
            ->compositeVisibleWindows(window->frame(), scale)
            .converted(cg::PixelFormat::RGB8);
    }
    static std::array<int, 3> pixelOf(const cg::Image& image, int x, int y)
    {
        // Expects an RGB8 image such as shot() returns and a position inside it, counted in pixels
        // and not in points.
        const std::uint8_t* p = image.row(y) + 3 * std::size_t(x);
        return {p[0], p[1], p[2]};
    }
    static bool near(const std::array<int, 3>& p, const std::array<int, 3>& want)
    {
        // Each channel may differ by up to 6, which absorbs small rendering differences: against
        // {0, 92, 255} the pixel {6, 86, 249} still matches, while {7, 92, 255} does not.
        return std::abs(p[0] - want[0]) <= 6 && std::abs(p[1] - want[1]) <= 6 && std::abs(p[2] - want[2]) <= 6;
    }
    long pagesAsked(const std::string& page) const
    {
        long n = 0;
        // Counts list requests for one page number. The path must begin with "/v2/users/", which
        // leaves out the membership request under "/v2/projects/", and a request without a page
        // parameter is skipped before at() could throw.
        for (const auto& r : server.requests())
            if (r.method == "GET" && r.path.find("/collections") != std::string::npos &&
                r.path.rfind("/v2/users/", 0) == 0 && r.query.count("page") && r.query.at("page") == page)
                ++n;
        return n;
    }

    // Bound to the fixture's window for the whole test; open() resizes that window instead of
    // replacing it, so the driver stays valid for both idioms.
    ui::testing::TouchDriver touches{window};
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    std::shared_ptr<Screen> screen;
    std::shared_ptr<ui::NavigationController> navigation;
    // Set by open() on a pad and left null on a phone, which is how leave() and TearDown() tell
    // the two arrangements apart.
    std::shared_ptr<ui::PopoverController> popover;
};

TEST_F(CollectionsTest, TheProjectsThreeCollectionsAreMarkedAmongSixtyOnAPadAndAPhone)
{
    // Both passes use the same server, and the order matters: the pad adds the project to c5, so
    // the phone starts with four memberships where the pad started with three.
    for (auto idiom : {ns::Device::Idiom::Pad, ns::Device::Idiom::Phone}) {
        const bool pad = idiom == ns::Device::Idiom::Pad;
        SCOPED_TRACE(pad ? "pad" : "phone");
        listener->calls.clear();
        open(idiom);
        EXPECT_EQ(screen->title(), "Collections");
        ASSERT_TRUE(screen->projectCollectionIds());
        // The pad's visit put the project into c5 when its popover closed.
        EXPECT_EQ(*screen->projectCollectionIds(),
                  pad ? (std::set<std::string>{"c1", "c2", "c3"}) : (std::set<std::string>{"c1", "c2", "c3", "c5"}));
        EXPECT_TRUE(listener->heard(pad ? "containing 3" : "containing 4"));
        EXPECT_EQ(screen->items().size(), 12u);
        // The pad marks c5 (a pending addition beside the network's marks), the phone unmarks it again.
        tapRow(4);
        // The tap scrolled the list, so it is put back to the top, above which the content inset
        // lies, before the picture is taken.
        screen->tableView()->setContentOffset({0, -screen->tableView()->contentInset().top});
        scope.advance(0.5);
        png(pad ? "collections_marked_pad" : "collections_marked_phone");
        loadAll();
        ASSERT_EQ(screen->collections().size(), 60u);
        ASSERT_EQ(screen->items().size(), 60u);
        EXPECT_TRUE(listener->heard("page 60"));
        for (long row = 0; row < 60; ++row) {
            const std::string id = "c" + std::to_string(row + 1);
            ASSERT_EQ(screen->collections()[std::size_t(row)]->collectionId, id);
            auto item = std::dynamic_pointer_cast<GXCheckSelectableItem>(screen->items()[std::size_t(row)]);
            ASSERT_TRUE(item);
            EXPECT_EQ(item->text, Collections::title(row + 1));
            // Rows count from 0 and ids from 1, so row 4 is c5. On the pad the tap has marked it;
            // on the phone the network holds it, but the tap made a pending removal and the mark
            // is gone.
            const bool marked = row < 3 || (pad && row == 4);
            EXPECT_EQ(screen->isMarkedAtIndexPath({0, row}), marked) << id;
            // Bringing a cell on screen means scrolling, so cells are checked for rows 0 to 5 and
            // every seventh row up to 56, while the items and the marking rule are checked for all
            // sixty.
            if (row % 7 == 0 || row < 6) {
                auto cell = cellAt(row);
                ASSERT_TRUE(cell) << id;
                EXPECT_EQ(cell->accessoryType(),
                          marked ? ui::TableViewCellAccessoryType::Checkmark : ui::TableViewCellAccessoryType::None)
                    << id;
                EXPECT_EQ(cell->isSelected(), marked) << id;
                EXPECT_EQ(cell->frame().height(), 44) << id;
            }
        }
        const auto requests = server.requests();
        // The server's record is not cleared between the passes, so the count is cumulative: each
        // screen asks for the membership once, and loading further pages does not ask again.
        EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                                [](const auto& r) { return r.path == "/v2/projects/42/collections"; }),
                  pad ? 1 : 2);
        // The second tap cancels the pending removal of c5, so the phone's screen leaves without
        // sending anything.
        if (!pad)
            tapRow(4); // no change left pending
        leave();
        if (pad)
            EXPECT_TRUE(until([&] { return listener->heard("added c5 42"); })) << "sent as the popover closed";
        // Without this the phone pass would still look like a pad to leave().
        popover.reset();
        if (presenter->presentedViewController())
            presenter->dismissViewControllerAnimated(false);
        scope.advance(1);
    }
}

TEST_F(CollectionsTest, MembershipArrivingAfterTheFirstPageReMarksTheRows)
{
    // The hold must be in place before the screen opens, or the membership could be answered
    // before the first page.
    server.holdPath("/v2/projects/42/collections");
    open(ns::Device::Idiom::Phone, false);
    ASSERT_TRUE(until([&] { return !screen->isLoading() && server.waitingAt("/v2/projects/42/collections") == 1; }));
    scope.advance(0.5);
    // No value means that the membership is not known yet, which differs from a known but empty
    // set.
    EXPECT_FALSE(screen->projectCollectionIds());
    for (long row = 0; row < 3; ++row)
        EXPECT_FALSE(cellAt(row)->isSelected()) << row;
    server.releasePath("/v2/projects/42/collections");
    ASSERT_TRUE(until([&] { return screen->projectCollectionIds().has_value(); }));
    scope.advance(0.5);
    // Rows 3 and 4 are included to show that the late answer marks the three holding collections
    // and leaves their neighbours alone.
    for (long row = 0; row < 5; ++row) {
        auto cell = cellAt(row);
        EXPECT_EQ(cell->isSelected(), row < 3) << row;
        EXPECT_EQ(cell->accessoryType(),
                  row < 3 ? ui::TableViewCellAccessoryType::Checkmark : ui::TableViewCellAccessoryType::None)
            << row;
    }
}

TEST_F(CollectionsTest, AFailedMembershipMarksNothingTellsTheDelegateAndATapAddsToTheHoldingCollection)
{
    server.script("GET", "/v2/projects/42/collections", Answer{500, R"({"valid":0})"});
    open(ns::Device::Idiom::Phone);
    EXPECT_TRUE(listener->heard("containing failed 500"));
    EXPECT_FALSE(screen->projectCollectionIds());
    for (long row = 0; row < 4; ++row)
        EXPECT_FALSE(cellAt(row)->isSelected()) << row;
    // c2 holds the project on the network, but unknown here a tap makes an addition; the network decides.
    tapRow(1);
    // With the membership unknown the row counts as unmarked, so the tap goes into the additions.
    // Had the ids arrived, the same tap on c2 would have gone into the removals.
    EXPECT_EQ(screen->selectedIds(), (std::set<std::string>{"c2"}));
    EXPECT_TRUE(screen->deselectedIds().empty());
    EXPECT_TRUE(cellAt(1)->isSelected());
    leave();
    ASSERT_TRUE(until([&] { return listener->heard("added c2 42"); }));
    EXPECT_EQ(changesSent(), (std::vector<std::string>{"POST /v2/collections/c2/projects projects=42"}));
}

TEST_F(CollectionsTest, TapsMakePendingChangesThatAreSentWhenTheScreenGoesAway)
{
    // The taps are row numbers, so 1 is c2 and 6 is c7. "sent" uses the text form of
    // changesSent(), "heard" the listener's lines, and "holding" is the server's own final list of
    // collections with the project.
    struct Case {
        const char* name;
        std::vector<long> taps;
        std::set<std::string> sent;
        std::vector<std::string> heard;
        std::vector<std::string> holding;
    };
    const Case cases[] = {
        {"no change", {}, {}, {}, {"c1", "c2", "c3"}},
        {"mark then unmark", {6, 6}, {}, {}, {"c1", "c2", "c3"}},
        {"unmark then mark", {1, 1}, {}, {}, {"c1", "c2", "c3"}},
        {"unmark c2", {1}, {"DELETE /v2/collections/c2/projects/42"}, {"removed c2 42"}, {"c1", "c3"}},
        {"mark c7", {6}, {"POST /v2/collections/c7/projects projects=42"}, {"added c7 42"}, {"c1", "c2", "c3", "c7"}},
        {"both",
         {1, 6},
         {"DELETE /v2/collections/c2/projects/42", "POST /v2/collections/c7/projects projects=42"},
         {"removed c2 42", "added c7 42"},
         {"c1", "c3", "c7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own server, so it begins with the project in c1, c2 and c3 whatever
        // the case before changed. The settings are switched and the shared client installed again
        // before the screen opens, so its requests go to this server.
        publish_testing::PortfolioServer fresh;
        ns::testing::ConfigurationFile::use(fresh.writeSettings());
        (void)VoruzaPublishAPIClient::installShared();
        listener->calls.clear();
        open(ns::Device::Idiom::Phone);
        for (long row : c.taps)
            tapRow(row);
        // The mark follows the pending sets at once.
        for (long row : c.taps) {
            // An odd number of taps flips the starting mark. Row 1 tapped once gives true != true,
            // so unmarked; row 6 tapped once gives false != true, so marked; row 6 tapped twice
            // gives false != false, so unmarked.
            const bool marked = (row < 3) != (std::count(c.taps.begin(), c.taps.end(), row) % 2 == 1);
            EXPECT_EQ(cellAt(row)->isSelected(), marked) << row;
        }
        leave();
        // For the cases that send nothing the expected list is empty and this holds at once. There
        // the round trip that follows is what gives a stray request the time to show up.
        ASSERT_TRUE(until([&] {
            return std::all_of(c.heard.begin(), c.heard.end(), [&](const auto& call) { return listener->heard(call); });
        }));
        roundTrip();
        // changesSent() reads the fixture's server, so the same filter is applied here to the
        // server of this case.
        std::vector<std::string> sent;
        for (const auto& r : fresh.requests())
            if (r.path.rfind("/v2/collections/", 0) == 0 && (r.method == "POST" || r.method == "DELETE"))
                sent.push_back(r.method + " " + pathByPython(r.rawPath) +
                               (r.body.empty() ? "" : " " + publish_testing::formByPython(r.body)));
        EXPECT_EQ(asSet(sent), c.sent);
        // Comparing the sizes catches a change sent twice, which the comparison of sets lets
        // through.
        EXPECT_EQ(sent.size(), c.sent.size());
        for (const auto& call : c.heard)
            EXPECT_TRUE(listener->heard(call)) << call;
        EXPECT_EQ(fresh.collectionsHolding(42), c.holding);
        // A change that succeeded must leave the pending sets, otherwise the next departure would
        // send it again.
        EXPECT_TRUE(screen->selectedIds().empty());
        EXPECT_TRUE(screen->deselectedIds().empty());
        presenter->dismissViewControllerAnimated(false);
        scope.advance(1);
        screen.reset();
    }
    // The servers of the cases ended with their iterations, so the settings and the shared client
    // are pointed back at the fixture's server before the test ends.
    ns::testing::ConfigurationFile::use(server.writeSettings());
    (void)VoruzaPublishAPIClient::installShared();
}

TEST_F(CollectionsTest, ExactlyTwelveCollectionsEndOnlyWhenTheSecondPageComesBackEmpty)
{
    // Twelve is exactly one full page. A full page cannot tell whether more follow, so the end is
    // known when page 2 comes back empty.
    useAccount(Collections::kTwelveCollectionsAccount);
    open(ns::Device::Idiom::Phone);
    EXPECT_EQ(screen->items().size(), 12u);
    EXPECT_FALSE(screen->hitLastPage());
    auto& table = *screen->tableView();
    EXPECT_EQ(table.tableFooterView(), screen->infiniteScrollFooterView()) << "the paging footer, no create button";
    EXPECT_EQ(pagesAsked("2"), 0);
    // The touch driver drags down the list: page 2 is asked once as the end comes near, however many drags.
    for (int i = 0; i < 3; ++i) {
        // Each drag moves the finger up by 360 points and is followed by a wait until loading is
        // over, so a second request for page 2 would have its chance to go out and be counted.
        touches.drag({160, 480}, {160, 120}, 8, 0.2);
        scope.advance(1);
        ASSERT_TRUE(until([&] { return !screen->isLoading(); }));
        scope.advance(0.5);
    }
    EXPECT_EQ(pagesAsked("2"), 1);
    EXPECT_EQ(pagesAsked("3"), 0);
    EXPECT_TRUE(screen->hitLastPage());
    EXPECT_EQ(screen->items().size(), 12u);
    auto footer = table.tableFooterView();
    ASSERT_TRUE(footer);
    // Once the end is reached the paging footer is exchanged for the one whose single subview is
    // the create button.
    EXPECT_NE(footer, screen->infiniteScrollFooterView());
    ASSERT_EQ(footer->subviews().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::Button>(footer->subviews().front()));
    EXPECT_FALSE(footer->isHidden());
}

TEST_F(CollectionsTest, ElevenCollectionsEndAtOnceWithTheCreateButtonBelowThem)
{
    // The script answers any account's list request with eleven collections. That is fewer than a
    // full page of twelve, so the list ends without asking for page 2.
    server.script("GET", "/v2/users/[^/]+/collections", Answer{200, smallPage(11)});
    open(ns::Device::Idiom::Phone);
    EXPECT_TRUE(screen->hitLastPage());
    EXPECT_EQ(pagesAsked("1"), 1);
    auto& table = *screen->tableView();
    auto footer = table.tableFooterView();
    ASSERT_TRUE(footer);
    // The origin is copied from the frame itself, so the comparison really checks the width and
    // the height of 63.
    EXPECT_EQ(footer->frame(), (ui::Rect{footer->frame().minX(), footer->frame().minY(), table.bounds().width(), 63}));
    ASSERT_EQ(footer->subviews().size(), 1u);
    auto button = std::dynamic_pointer_cast<ui::Button>(footer->subviews().front());
    ASSERT_TRUE(button);
    // The button is inset by 11 points on both sides, hence the width less 22. Starting at 8 with
    // a height of 44 it leaves 11 of the footer's 63 points below it.
    EXPECT_EQ(button->frame(), (ui::Rect{11, 8, table.bounds().width() - 22, 44}));
    EXPECT_EQ(button->titleForState(ui::ControlStateNormal), "Create a new collection");
    auto header = table.tableHeaderView();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame().height(), 12);
    EXPECT_FALSE(header->isHidden());
    // The header's hairline, one device pixel high, runs along its bottom edge in the light hairline grey over
    // the clear strip: pictured at the screen's own scale.
    table.setContentOffset({0, -table.contentInset().top});
    scope.advance(0.5);
    const ui::Rect strip = header->convertRectToView(header->bounds(), nullptr);
    const double scale = ui::Screen::mainScreen()->scale();
    auto shown = shot(scale);
    const int midX = int(scale * (strip.minX() + strip.width() / 2));
    // The strip's bottom edge times the scale is the first pixel row beneath it, so one less is
    // the hairline and two less the strip above. At a scale of 2 with the edge at 76, those are
    // rows 151 and 150.
    EXPECT_TRUE(near(pixelOf(shown, midX, int(scale * strip.maxY()) - 1), {218, 218, 218}));
    EXPECT_TRUE(near(pixelOf(shown, midX, int(scale * strip.maxY()) - 2), {246, 249, 250}));
    // Scrolls to the end so that the footer is on screen; the maximum with 0 keeps the offset in
    // place when the content is shorter than the table.
    table.setContentOffset({0, std::max(0.0, table.contentSize().height - table.bounds().height())});
    scope.advance(0.5);
    png("collections_footer_button");
    // A blue button with its title in white.
    shown = shot();
    const ui::Rect drawn = button->convertRectToView(button->bounds(), nullptr);
    int blue = 0, white = 0;
    // The picture is taken at scale 1, so points serve as pixels. The margins of 2 and 4 points
    // leave out the button's edges, where its colour may blend with the background.
    for (int y = int(drawn.minY()) + 2; y < int(drawn.maxY()) - 2; ++y)
        for (int x = int(drawn.minX()) + 4; x < int(drawn.maxX()) - 4; ++x) {
            const auto p = pixelOf(shown, x, y);
            blue += near(p, {0, 92, 255});
            white += p[0] > 240 && p[1] > 240 && p[2] > 240;
        }
    // More than half of the button's area must be blue, which leaves room for the title and the
    // skipped edges; the white count then shows that the title was really drawn.
    EXPECT_GT(blue, int(drawn.width() * drawn.height() / 2));
    EXPECT_GT(white, 40) << "the white title";
    // The button opens the prompt.
    const ui::Rect r = button->convertRectToView(button->bounds(), nullptr);
    touches.tap({r.minX() + r.width() / 2, r.minY() + r.height() / 2});
    scope.advance(1);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Create a new collection");
}

TEST_F(CollectionsTest, TheFooterAddsTheTabHeightOnlyOnAPhoneOutsideShuffleMode)
{
    struct Case {
        ns::Device::Idiom idiom;
        bool shuffle;
        double height;
    };
    // The screen leaves its tab height at 0; 20 here shows where it would count.
    for (const auto& c : {Case{ns::Device::Idiom::Phone, false, 83}, Case{ns::Device::Idiom::Phone, true, 63},
                          Case{ns::Device::Idiom::Pad, false, 63}, Case{ns::Device::Idiom::Pad, true, 63}}) {
        ns::Device::setUserInterfaceIdiom(c.idiom);
        // The screen stands alone here, without a window or navigation; asking for its view is
        // what loads it and builds the footer.
        auto alone = Screen::createWithProject(project(), c.shuffle);
        (void)alone->view();
        EXPECT_EQ(alone->tabViewHeight(), 0);
        alone->setTabViewHeight(20);
        // 63 is the footer's own height, and only the phone outside shuffle mode adds the tab
        // height: 63 + 20 = 83. The value is read after the tab height is set, so the setter has
        // to take effect on a view that is already loaded.
        EXPECT_EQ(alone->footerView()->frame().height(), c.height) << c.shuffle;
    }
}

TEST_F(CollectionsTest, APhoneLoadsWhenItsViewLoadsAndAPadWhenItAppears)
{
    for (auto idiom : {ns::Device::Idiom::Phone, ns::Device::Idiom::Pad}) {
        ns::Device::setUserInterfaceIdiom(idiom);
        auto alone = Screen::createWithProject(project(), false);
        (void)alone->view();
        EXPECT_EQ(alone->isLoading(), idiom == ns::Device::Idiom::Phone);
        // The screen is in no window, so its appearance is played through by hand. For the pad
        // this starts the load; for the phone it must not start a second one.
        alone->beginAppearanceTransition(true, false);
        alone->endAppearanceTransition();
        EXPECT_TRUE(alone->isLoading());
        ASSERT_TRUE(until([&] { return !alone->isLoading(); }));
        EXPECT_EQ(alone->items().size(), 12u);
    }
    // One request for each screen. A third would mean that the phone asked again on appearing,
    // although its load was already running.
    EXPECT_EQ(pagesAsked("1"), 2);
}

TEST_F(CollectionsTest, AnEmptyNameIsRefusedAndNothingIsSent)
{
    open(ns::Device::Idiom::Phone);
    screen->goAddCollection();
    scope.advance(1);
    auto prompt = shownAlert();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->title(), "Create a new collection");
    EXPECT_EQ(prompt->message(), "Enter a title");
    ASSERT_EQ(prompt->textFields().size(), 1u);
    ASSERT_EQ(prompt->actions().size(), 2u);
    EXPECT_EQ(prompt->actions()[0]->title(), "OK");
    EXPECT_EQ(prompt->actions()[1]->title(), "Cancel");
    EXPECT_EQ(prompt->actions()[1]->style(), ui::AlertActionStyle::Cancel);
    // Chooses OK with the text field untouched, which is how the empty name comes about.
    prompt->chooseAction(*prompt->actions()[0]);
    scope.advance(1);
    // This message is a ui::AlertView, so it is looked up among the visible alerts; shownAlert()
    // follows presented controllers and is not the way to find it.
    const auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front()->title(), "Error");
    EXPECT_EQ(alerts.front()->message(), "You must enter a title for the new collection.");
    EXPECT_EQ(alerts.front()->buttonTitleAtIndex(alerts.front()->cancelButtonIndex()), "OK");
    alerts.front()->dismissWithClickedButtonIndex(0, false);
    scope.advance(1);
    // Called directly with an empty name: no request and no completion.
    bool completed = false;
    // Goes past the prompt to show that the method itself refuses an empty name. The completion
    // must stay uncalled, so a caller cannot count on it to learn of the refusal.
    screen->addCollectionWithName(std::string(), [&](const auto&) { completed = true; });
    scope.advance(1);
    for (const auto& alert : ui::AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(0, false);
    roundTrip();
    EXPECT_FALSE(completed);
    // The path is compared in full, because here the creation itself is meant and not a membership
    // change below "/v2/collections/".
    for (const auto& r : server.requests())
        EXPECT_FALSE(r.method == "POST" && r.path == "/v2/collections");
    EXPECT_TRUE(screen->selectedIds().empty());
}

TEST_F(CollectionsTest, ANewCollectionIsSentWithItsTitleShowsMarkedAfterTheReloadAndTakesTheProject)
{
    // The emoji and the accented letters lie outside ASCII, so the title comes back equal from
    // Python's reading of the form only if it was encoded correctly on the way out.
    const std::string title = "Moodboard \U0001F3A8 \u00e9t\u00e9";
    // A second page asked before the creation answers only after the reload: its rows belong to the old list.
    const std::string secondPage = "/v2/users/U1@VoruzaID/collections?page=2";
    server.holdPath(secondPage);
    open(ns::Device::Idiom::Phone);
    // A pending addition made before the prompt survives it and the reload.
    tapRow(6);
    // Scrolling to row 6 may already have asked for page 2. Calling loadMore() just when the
    // screen is idle makes sure that the request is waiting at the server either way.
    if (!screen->isLoading())
        screen->loadMore();
    ASSERT_TRUE(until([&] { return server.waitingAt(secondPage) == 1; }));
    screen->goAddCollection();
    scope.advance(1);
    auto prompt = shownAlert();
    ASSERT_TRUE(prompt);
    auto field = prompt->textFields().front();
    field->insertText(title);
    scope.advance(0.5);
    png("collections_create_prompt");
    // Counted just before the creation, so the later comparison with one more isolates the reload
    // it causes.
    const long firstPages = pagesAsked("1");
    prompt->chooseAction(*prompt->actions()[0]);
    ASSERT_TRUE(until([&] { return listener->heard("created c61"); }));
    ASSERT_TRUE(until([&] { return !screen->isLoading(); }));
    // Page 2 is let go after the reload has finished, so its rows arrive when the list they
    // belonged to has been replaced. The two round trips give this late answer time to reach the
    // client before the list is counted.
    server.releasePath(secondPage);
    ASSERT_TRUE(until([&] { return server.waitingAt(secondPage) == 0; }));
    roundTrip();
    roundTrip();
    scope.advance(0.5);
    EXPECT_EQ(screen->items().size(), 12u) << "the old list's second page stays out";
    EXPECT_EQ(screen->collections().size(), 12u);
    std::vector<std::string> creations;
    for (const auto& r : server.requests())
        if (r.method == "POST" && r.path == "/v2/collections")
            creations.push_back(publish_testing::formByPython(r.body));
    EXPECT_EQ(creations, (std::vector<std::string>{"title=" + title}));
    EXPECT_EQ(pagesAsked("1"), firstPages + 1) << "the list reloads from page 1";
    ASSERT_FALSE(screen->collections().empty());
    // The server puts the new collection first, so the others move down by one: c1 is now in row 1
    // and c7 in row 7. The pending addition follows the id and not the row.
    EXPECT_EQ(screen->collections().front()->collectionId, "c61");
    EXPECT_EQ(std::dynamic_pointer_cast<GXCheckSelectableItem>(screen->items().front())->text, title);
    EXPECT_TRUE(cellAt(0)->isSelected());
    EXPECT_TRUE(cellAt(1)->isSelected()) << "c1 still holds the project";
    EXPECT_TRUE(cellAt(7)->isSelected()) << "c7, one row further down now, is still pending";
    // The prompt covers the screen without making it go away, so it must not set off the sending
    // of pending changes.
    EXPECT_TRUE(changesSent().empty()) << "nothing went out while the prompt showed";
    leave();
    ASSERT_TRUE(until([&] { return listener->heard("added c61 42") && listener->heard("added c7 42"); }));
    EXPECT_EQ(asSet(changesSent()), (std::set<std::string>{"POST /v2/collections/c61/projects projects=42",
                                                           "POST /v2/collections/c7/projects projects=42"}));
    // The new collection needs its own addition: creating it marks it as pending, and the project
    // enters it when the screen leaves.
    EXPECT_EQ(server.collectionsHolding(42), (std::vector<std::string>{"c61", "c1", "c2", "c3", "c7"}));
}

TEST_F(CollectionsTest, ACreationRefusedByTheServerShowsItsFirstMessage)
{
    // Two messages are sent so that the alert shows which one is chosen: the first, not the last
    // and not both joined.
    server.script("POST", "/v2/collections",
                  Answer{500, R"({"valid":0,"messages":[{"message":"Titles must be unique."},{"message":"Other"}]})"});
    open(ns::Device::Idiom::Phone);
    screen->goAddCollection();
    scope.advance(1);
    auto prompt = shownAlert();
    ASSERT_TRUE(prompt);
    prompt->textFields().front()->insertText("Inks");
    prompt->chooseAction(*prompt->actions()[0]);
    ASSERT_TRUE(until([&] { return listener->heard("create failed 500"); }));
    scope.advance(1);
    // The server's refusal comes as a presented alert controller, unlike the message for an empty
    // name.
    auto error = shownAlert();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->title(), "Error");
    EXPECT_EQ(error->message(), "Titles must be unique.");
    ASSERT_EQ(error->actions().size(), 1u);
    EXPECT_EQ(error->actions()[0]->title(), "OK");
    png("collections_create_error");
    error->chooseAction(*error->actions()[0]);
    scope.advance(1);
    // A collection that was never created has no id to add the project to, so nothing may be left
    // pending.
    EXPECT_TRUE(screen->selectedIds().empty());
}

TEST_F(CollectionsTest, OfTwoChangesOnlyTheFailedOneIsSentAgainOnTheNextDeparture)
{
    const std::string removal = "DELETE /v2/collections/c2/projects/42";
    const std::string addition = "POST /v2/collections/c7/projects projects=42";
    // Each case fails one of the same two changes. "failed" and "succeeded" are requests, the
    // "heard" fields the listener's lines, and the two sets what must still be pending after the
    // first departure.
    struct Case {
        const char* method;
        const char* path;
        std::string failed, succeeded, heardFailure, heardSuccess, heardRetry;
        std::set<std::string> selected, deselected;
    };
    const Case cases[] = {
        {"DELETE",
         "/v2/collections/c2/projects/42",
         removal,
         addition,
         "remove failed 500 c2 42",
         "added c7 42",
         "removed c2 42",
         {},
         {"c2"}},
        {"POST",
         "/v2/collections/c7/projects",
         addition,
         removal,
         "add failed 500 c7 42",
         "removed c2 42",
         "added c7 42",
         {"c7"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failed);
        publish_testing::PortfolioServer fresh;
        ns::testing::ConfigurationFile::use(fresh.writeSettings());
        (void)VoruzaPublishAPIClient::installShared();
        // The final 1 limits the scripted failure to a single request, so the retry reaches the
        // server's normal answer.
        fresh.script(c.method, c.path, Answer{500, R"({"valid":0})"}, 1);
        listener->calls.clear();
        open(ns::Device::Idiom::Phone);
        tapRow(1);
        tapRow(6);
        leave();
        ASSERT_TRUE(until([&] { return listener->heard(c.heardSuccess) && listener->heard(c.heardFailure); }));
        EXPECT_TRUE(listener->heard(c.heardSuccess));
        EXPECT_TRUE(listener->heard(c.heardFailure));
        // The failed change stays in the set it came from and the successful one is gone, which
        // leaves one target to deal with.
        EXPECT_EQ(screen->selectedIds(), c.selected);
        EXPECT_EQ(screen->deselectedIds(), c.deselected);
        EXPECT_EQ(screen->numCollectionTargetsRemainingForProject(), 1u);
        // Shown again and left again: the failed change alone goes out, and now succeeds.
        navigation->pushViewController(screen, false);
        scope.advance(1);
        // The expectation is the same in both cases, since a mark looks alike whether it comes
        // from the network or from a change still pending.
        EXPECT_EQ(cellAt(6)->isSelected(), true) << "c7: added, or still pending";
        EXPECT_EQ(cellAt(1)->isSelected(), false) << "c2: removed, or still pending removal";
        leave();
        ASSERT_TRUE(until([&] { return listener->heard(c.heardRetry); }));
        roundTrip();
        std::vector<std::string> sent;
        for (const auto& r : fresh.requests())
            if (r.path.rfind("/v2/collections/", 0) == 0 && (r.method == "POST" || r.method == "DELETE"))
                sent.push_back(r.method + " " + pathByPython(r.rawPath) +
                               (r.body.empty() ? "" : " " + publish_testing::formByPython(r.body)));
        // The first departure sends both, in any order; the second the failed one alone.
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(asSet({sent[0], sent[1]}), (std::set<std::string>{removal, addition}));
        EXPECT_EQ(sent[2], c.failed);
        EXPECT_EQ(fresh.collectionsHolding(42), (std::vector<std::string>{"c1", "c3", "c7"}));
        EXPECT_TRUE(screen->selectedIds().empty());
        EXPECT_TRUE(screen->deselectedIds().empty());
        presenter->dismissViewControllerAnimated(false);
        scope.advance(1);
        // Dropped here because the fixture's member would otherwise keep this case's screen beyond
        // the life of its server.
        screen.reset();
    }
    ns::testing::ConfigurationFile::use(server.writeSettings());
    (void)VoruzaPublishAPIClient::installShared();
}

TEST_F(CollectionsTest, APageAnswered401PostsTheSessionExpiredNoticeOnce)
{
    int notices = 0;
    auto connection = ns::NotificationCenter::defaultCenter().addObserver(
        VoruzaPublishSessionExpiredNotification, nullptr, [&](const ns::Notification&) { ++notices; });
    server.script("GET", "/v2/users/[^/]+/collections", Answer{401, R"({"valid":0,"code":401})"});
    open(ns::Device::Idiom::Phone);
    // Just the list request is answered with 401 while the membership succeeds, so one expired
    // page must lead to one notice and not to several.
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(listener->heard("page failed 401"));
    EXPECT_TRUE(screen->collections().empty());
    EXPECT_TRUE(screen->errorView() && !screen->errorView()->isHidden());
}

TEST_F(CollectionsTest, SignedOutTheMembershipAndTheChangesFailAtOnceWithoutARequest)
{
    open(ns::Device::Idiom::Phone);
    tapRow(1);
    tapRow(6);
    // The taps are made while signed in and the departure comes after signing out, so the changes
    // are attempted without a session.
    auth->signOut();
    leave();
    // There is no wait for a reply: the failures are already in when leave() returns. The 401 is
    // produced on the client's side, as the server's record stays empty of changes.
    EXPECT_TRUE(listener->heard("add failed 401 c7 42"));
    EXPECT_TRUE(listener->heard("remove failed 401 c2 42"));
    auto signedOut = Screen::createWithProject(project(), false);
    EXPECT_FALSE(signedOut->projectCollectionIds());
    roundTrip();
    long memberships = 0;
    for (const auto& r : server.requests())
        memberships += r.path == "/v2/projects/42/collections";
    EXPECT_EQ(memberships, 1) << "the signed-in screen's only";
    EXPECT_TRUE(changesSent().empty());
    // Changes refused for lack of a session stay pending like those refused by the server, so they
    // are not lost.
    EXPECT_EQ(screen->selectedIds(), (std::set<std::string>{"c7"}));
    EXPECT_EQ(screen->deselectedIds(), (std::set<std::string>{"c2"}));
}

TEST_F(CollectionsTest, APersonWithoutCollectionsSeesTheHintWithoutHeaderFooterOrLink)
{
    useAccount(Collections::kNoCollectionsAccount);
    open(ns::Device::Idiom::Phone);
    EXPECT_TRUE(screen->items().empty());
    auto hint = screen->emptyView();
    ASSERT_TRUE(hint);
    EXPECT_FALSE(hint->isHidden());
    auto configuration = hint->hintConfiguration();
    ASSERT_TRUE(configuration);
    EXPECT_EQ(configuration->title, "You don\u2019t have any collections");
    EXPECT_EQ(configuration->body, "With collections, you can\ngroup together different projects\nunder a common "
                                   "theme, or just\ncollect your favorites.");
    EXPECT_FALSE(configuration->linkText);
    EXPECT_FALSE(configuration->linkURL);
    EXPECT_GT(configuration->image.width(), 0) << "empty_icon_collections from the kit's bundle";
    auto& table = *screen->tableView();
    // Both an absent view and a hidden one are accepted, since either way nothing shows around the
    // hint.
    EXPECT_TRUE(!table.tableHeaderView() || table.tableHeaderView()->isHidden());
    EXPECT_TRUE(!table.tableFooterView() || table.tableFooterView()->isHidden());
    png("collections_empty_hint");

    // In the network's own application the hint carries the link, which opens the prompt; other links are the
    // kit's.
    GXKitBundle::setIsFolivoApp(true);
    // The hint on screen was configured before the flag changed, so a new configuration is asked
    // for to see the link.
    auto linked = screen->hintConfigurationForEmpty();
    EXPECT_EQ(linked->linkText, "Create a new collection");
    EXPECT_EQ(linked->linkURL, "folivo://collections/new");
    ui::TextView& text = *hint->textView();
    // False tells the text view not to open the link itself, because the screen has handled it by
    // showing the prompt. For the help address further down the answer is true and no prompt
    // appears.
    EXPECT_FALSE(screen->textViewShouldInteractWithURL(text, "folivo://collections/new", {}));
    scope.advance(1);
    auto prompt = shownAlert();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->title(), "Create a new collection");
    // The action at index 1 is Cancel, which closes the prompt so that the last check can show
    // that no new one opens.
    prompt->chooseAction(*prompt->actions()[1]);
    scope.advance(1);
    EXPECT_TRUE(screen->textViewShouldInteractWithURL(text, "https://net.example/help", {}));
    EXPECT_FALSE(shownAlert());
}

TEST(CollectionsMarkRule, APendingRemovalWinsThenAPendingAdditionThenTheNetwork)
{
    struct Case {
        std::set<std::string> selected, deselected;
        // No value stands for a membership that is not known; it marks nothing by itself, but a
        // pending addition still does.
        std::optional<std::set<std::string>> network;
        bool marked;
    };
    // The last case has the id in both pending sets and expects no mark, which fixes the order:
    // the removals are consulted before the additions. In the first case a removal likewise
    // overrides the network's own mark.
    const Case cases[] = {
        {{}, {"c"}, std::set<std::string>{"c"}, false},
        {{}, {}, std::set<std::string>{"c"}, true},
        {{"c"}, {}, std::nullopt, true},
        {{}, {}, std::nullopt, false},
        {{}, {}, std::set<std::string>{"d"}, false},
        {{"c"}, {"c"}, std::nullopt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Screen::isMarked("c", c.selected, c.deselected, c.network), c.marked);
}

} // namespace collections_tests
