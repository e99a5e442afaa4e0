/*
 * Drives the theme browser through its real screens: the palette, the search lists, the my-themes
 * page and the error scenes. The fixture opens the browser in a window, feeds it from two loopback
 * servers, and moves it with synthetic touches on a manual clock. Results are read from the
 * controllers' lists, the table cells, the servers' recorded hits and the archive on disk.
 * Animations and timers need the clock, while network answers and merges arrive as posts to the
 * main loop, so a test picks its wait by what it is waiting for. The fixture's overrides are
 * process-wide, and TearDown undoes them.
 */
#include "color/firstgen/VoruzaTintara.h"
#include "color/firstgen/VoruzaTintaraCommon.h"
#include "color/firstgen/VoruzaTintaraNavigationController.h"
#include "color/firstgen/VoruzaTintaraNetworkErrorViewController.h"
#include "color/firstgen/VoruzaTintaraPaletteInformationNoColorsViewController.h"
#include "color/firstgen/VoruzaTintaraPaletteViewController.h"
#include "color/firstgen/VoruzaTintaraSearchPaletteBaseTableViewController.h"
#include "color/firstgen/VoruzaTintaraSearchPaletteContainerViewController.h"
#include "color/firstgen/VoruzaTintaraSearchPaletteMyThemesMainViewController.h"
#include "color/firstgen/VoruzaTintaraSearchPaletteTableViewCell.h"
#include "color/firstgen/tests/TintaraArchiveReader.h"
#include "color/service/testing/VoruzaColorThemeServer.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/Reachability.h"
#include "platform/net/testing/URLConnections.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace voruza_tintara_screens_test {

namespace {

using Answer = VoruzaColorThemeServer::Answer;

// Gives all swatches of the theme the same colour; the default 0x808080 is a mid grey of 128/255
// in each channel.
VoruzaTintaraThemePtr theme(const char* name, std::int64_t id, std::uint32_t rgb = 0x808080)
{
    auto t = VoruzaTintaraTheme::create();
    t->name = name;
    t->themeId = id;
    for (auto& swatch : t->swatches->swatchArray)
        swatch->swatchColor =
            cg::Color{((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, 1};
    return t;
}

std::shared_ptr<VoruzaTintaraThemes> listOf(std::vector<VoruzaTintaraThemePtr> themes)
{
    auto list = VoruzaTintaraThemes::create();
    list->setTintarathemesMutable(std::move(themes));
    return list;
}

// Turns a list into names that compare and print easily. A null entry, which the palette keeps
// where a row has been lifted, reads as "DUMMY"; a theme without a name reads as "?", and a null
// list gives no names.
std::vector<std::string> namesOf(const std::shared_ptr<VoruzaTintaraThemes>& list)
{
    std::vector<std::string> names;
    if (list)
        for (const auto& t : *list->tintarathemesMutable())
            names.push_back(t ? t->name.value_or("?") : "DUMMY");
    return names;
}

// The browser in a 330-point window against both loopback theme servers, signed in, its files in a fresh
// folder, on the manual clock.
class TintaraScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resources and fonts are in place before a screen is built, since the restore-title test
        // measures real text.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ui::AppearanceRecorder::shared().reset();
        char pattern[] = "/tmp/pelloc-tintara-screens-XXXXXX";
        dir = mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        // The flags are set before the provider is installed, so the first query already finds the
        // network reachable.
        reachability->setFlags(ns::kReachabilityFlagsReachable);
        ns::setReachabilityProvider(reachability);
        // Both servers run before their host() strings are written into the configuration below.
        production.start();
        staging.start();
        // Six themes are the production server's answer until a test sets another one.
        production.setAnswer({200, VoruzaColorThemeServer::themesAnswer(6)});
        auto config = ns::Dictionary::create();
        config->setObject(ns::Value(production.host()), ns::AppConfiguration::kTintaraProductionURL);
        config->setObject(ns::Value(staging.host()), ns::AppConfiguration::kTintaraStagingURL);
        config->setObject(ns::Value(std::string("https://site.pelloc.invalid/")), kTintaraSiteURLKey);
        ASSERT_TRUE(ns::PropertyListSerialization::writePropertyList(ns::Value(config), dir + "/Configuration.plist",
                                                                     ns::PropertyListFormat::XML));
        ns::testing::ConfigurationFile::use(dir + "/Configuration.plist");
        // The sign-in lives in two places, the auth double and the client info's token. Tests that
        // change one change the other with it.
        auth.signIn("user-1", "token-1");
        info->accessToken = "token-1";
        info->tintaraRESTApiKey = "key-1";
        // The width matters to the taps: a fifth of 330 is 66, the width of one colour bar in a
        // palette row.
        ui::Screen::mainScreen()->setBounds({0, 0, 330, 600});
        ui::Screen::mainScreen()->setScale(2);
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        window->makeKeyAndVisible();
        // The driver sends its touches to this window, so a test that replaces the window has to
        // replace the driver too.
        touches = std::make_unique<ui::testing::TouchDriver>(window);
    }
    // The screens are let go first, then the connections they started settle while the servers
    // still run, and then the servers stop. The file, configuration and reachability overrides
    // follow, and the temporary folder goes last, once nothing is directed at it.
    void TearDown() override
    {
        touches = nullptr;
        window = nullptr;
        browser = nullptr;
        ns::testing::settleURLConnections();
        production.stop();
        staging.stop();
        ui::AppearanceRecorder::shared().reset();
        // The pen-mode test switches this preference on; left set, it would send the saves of
        // later tests to another folder.
        ns::UserDefaults::standardUserDefaults()->removeObjectForKey("enabled_preference");
        ns::testing::ConfigurationFile::use("");
        ns::setReachabilityProvider(nullptr);
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
        (void)ns::testing::removeTree(dir);
    }

    // The browser as a host opens it: client info, flags and defaults, then on screen.
    void open(bool penIsSource = false, bool penOwner = false, std::shared_ptr<VoruzaTintaraThemes> defaults = nullptr)
    {
        // Everything is handed over before the browser becomes the window's root, because that is
        // when the palette loads its view and builds its first list from these values.
        browser = VoruzaTintara::factoryInitialTintaraNavigationController();
        browser->setTintaraClientInfo(info);
        browser->setIsPenTheSource(penIsSource);
        browser->setIsPenTheCirraneAccountOwner(penOwner);
        // Without a list of its own a test gets d1 and d2, the two rows many expectations below
        // count on.
        browser->defaultThemesForTintara(defaults ? defaults : listOf({theme("d1", 101), theme("d2", 102)}));
        browser->setTintaraCompletion([this](const auto&, const VoruzaTintaraThemePtr& t) { picked.push_back(t); });
        window->setRootViewController(browser);
        settle();
    }
    std::shared_ptr<VoruzaTintaraPaletteViewController> palette() const
    {
        // The palette is the bottom of the navigation stack, so this finds it whatever has been
        // pushed above. It needs a browser, so open() or the factory comes first.
        return std::dynamic_pointer_cast<VoruzaTintaraPaletteViewController>(browser->viewControllers().front());
    }
    // Gives null when a controller of another class is on top, so it also serves as a question.
    template <class T> std::shared_ptr<T> top() const
    {
        return std::dynamic_pointer_cast<T>(browser->topViewController());
    }
    // On top, its push or pop over.
    template <class T> bool shown() const { return top<T>() && !browser->isTransitioning(); }
    // The main loop for that long on the manual clock.
    void settle(double seconds = 1)
    {
        // Layout runs after the clock's step, so frames and cells read next match the state that
        // step produced.
        app.advance(seconds);
        window->layoutIfNeeded();
    }
    // Until `done` holds. The screens move on by the clock (animations, delayed calls) and by what other
    // threads post to main (a connection's answer, a merge run aside): the clock takes a step, the main loop
    // waits for the next post, and the clock's next step follows at once for what that post started. A round
    // waits out its second only when nothing is posted in it: what it needed came during the clock's step.
    // Real time bounds only a failure.
    bool waitFor(const std::function<bool()>& done)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < giveUp) {
            // The clock moves before the first check, so even a condition that already holds costs
            // a quarter second. Tests that must not let time pass use advanceUntil or runMainUntil
            // instead.
            settle(0.25);
            if (done())
                return true;
            // The flag ends the wait at the predicate's second look: the first call returns false
            // and sets it, the next returns true even if `done` does not hold yet.
            bool posted = false;
            (void)ns::testing::runMainUntil([&] { return done() || std::exchange(posted, true); },
                                            std::chrono::seconds(1));
        }
        return done();
    }
    // Until `done` holds, on the clock alone: for screens that change by animations and timers, with nothing
    // awaited from another thread.
    bool advanceUntil(const std::function<bool()>& done)
    {
        // At most 100 steps of 0.05, five seconds on the clock. The check comes before the step,
        // so a state already reached takes no time.
        for (int i = 0; i < 100; ++i) {
            if (done())
                return true;
            settle(0.05);
        }
        return done();
    }
    std::shared_ptr<VoruzaTintaraSearchPaletteContainerViewController> openSearch()
    {
        // The wait ends as soon as the search screen is on top, which can be before its push
        // animation is over.
        palette()->performSegueWithIdentifier(tintara::kSearchSegue, nullptr);
        EXPECT_TRUE(waitFor([&] { return bool(top<VoruzaTintaraSearchPaletteContainerViewController>()); }));
        return top<VoruzaTintaraSearchPaletteContainerViewController>();
    }
    std::shared_ptr<VoruzaTintaraSearchPaletteBaseTableViewController>
    list(VoruzaTintaraSearchPaletteContainerViewController& search, int segment)
    {
        // Segment 0 is the randomly sorted list, 1 the popular one and 2 the my-themes page. That
        // last page wraps its list in a container, so the inner list is fetched from it.
        auto page = search.tabBarController()->viewControllers()[std::size_t(segment)];
        if (auto mine = std::dynamic_pointer_cast<VoruzaTintaraSearchPaletteMyThemesMainViewController>(page))
            return mine->myThemesList();
        return std::dynamic_pointer_cast<VoruzaTintaraSearchPaletteBaseTableViewController>(page);
    }
    void tapSegment(VoruzaTintaraSearchPaletteContainerViewController& search, int segment)
    {
        auto control = search.segmentedControlMainChoices();
        const ui::Rect f = control->convertRectToView(control->bounds(), window.get());
        // Aims at the middle of one of three equal parts: segment 1 is hit at 1.5/3, half the
        // control's width.
        touches->tap({f.origin.x + f.size.width * (segment + 0.5) / 3, f.origin.y + f.size.height / 2});
        settle();
    }
    // The offsets count from the row's top left corner, and 45 is about the middle of a 91-point
    // row. They are not clamped, so a large dy reaches past the row on purpose.
    void tapRow(ui::TableView& table, long row, double x = 100, double dy = 45)
    {
        const ui::Rect r =
            table.convertRectToView(table.rectForRowAtIndexPath(ns::IndexPath::indexPathForRow(row, 0)), window.get());
        touches->tap({r.origin.x + x, r.origin.y + dy});
        settle(0.5);
    }
    // Counts matching parameters over both servers, walking equal_range because a query may repeat
    // a key. The servers' hits add up during a test, so one that loops compares with an earlier
    // count.
    std::size_t hitsWith(const std::string& key, const std::string& value)
    {
        std::size_t n = 0;
        for (auto* server : {&production, &staging})
            for (const auto& hit : server->hits())
                for (auto [it, end] = hit.query.equal_range(key); it != end; ++it)
                    n += it->second == value;
        return n;
    }
    // The drawing runs in every case; the picture is written just when the environment names a
    // folder for it.
    void render(const std::string& name)
    {
        window->layoutIfNeeded();
        const cg::Image image = ca::Compositor::renderImage(*window->layer(), 2);
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(image, (std::filesystem::path(out) / (name + ".png")).string(), cg::ImageType::PNG);
    }
    std::string savedPath(const char* file = "tintara") const
    {
        // The palette saves under this fixed user folder, so the loader is asked for
        // "tintaraSavedDirectory" where a test reads the list back.
        return ns::FileManager::defaultManager()->documentsDirectory() + "/tintara/tintaraSavedDirectory/" + file +
               ".plist";
    }

    // Declared first and so destroyed last: the windows, screens and touch driver below go while
    // the application scope still stands.
    ui::testing::ApplicationScope app;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    voruza::testing::AuthScope auth;
    std::string dir;
    VoruzaColorThemeServer production, staging;
    VoruzaTintaraClientInfoPtr info = VoruzaTintaraClientInfo::create();
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::testing::TouchDriver> touches;
    std::shared_ptr<VoruzaTintaraNavigationController> browser;
    // Collects the themes that the browser hands to its host, in the order they were picked.
    std::vector<VoruzaTintaraThemePtr> picked;
};

} // namespace

TEST_F(TintaraScreensTest, SearchListsLoadOnEachAppearanceAndReplaceTheirRowsOnlyWhenTheAnswerDiffers)
{
    open();
    auto search = openSearch();
    ASSERT_TRUE(search);
    // The search opens on segment 1, so the popular list loads without a tap.
    auto popular = list(*search, 1);
    ASSERT_TRUE(waitFor([&] { return popular->tintaraThemes()->totalCount() == 6; }));
    EXPECT_EQ(hitsWith("sort", "like_count"), 1u);
    EXPECT_EQ(hitsWith("maxNumber", "100"), 1u);
    EXPECT_EQ(popular->tableView()->numberOfRowsInSection(0), 6);
    EXPECT_TRUE(popular->tableView()->isUserInteractionEnabled());
    EXPECT_FALSE(search->activityIndicatorViewMain()->isAnimating());
    render("tintara_search_popular");

    tapSegment(*search, 0);
    ASSERT_TRUE(waitFor([&] { return hitsWith("sort", "random") == 1; }));
    auto all = list(*search, 0);
    ASSERT_TRUE(waitFor([&] { return all->tintaraThemes()->totalCount() == 6; }));

    // The same answer again: the shown list stays, the table takes touches again.
    const auto shown = popular->tintaraThemes();
    tapSegment(*search, 1);
    // The wait is on the request count, since an equal answer leaves no change in the list to wait
    // for.
    ASSERT_TRUE(waitFor([&] { return hitsWith("sort", "like_count") == 2; }));
    ASSERT_TRUE(waitFor([&] { return popular->tableView()->isUserInteractionEnabled(); }));
    // Pointers are compared: the very same list object is still shown, not an equal copy.
    EXPECT_EQ(popular->tintaraThemes(), shown);

    struct Case {
        std::size_t themes;
        long rows;
    };
    // The list shrinks from 6 to 2, empties, and grows again from nothing. Each round leaves the
    // segment and returns, because a list loads when it appears.
    for (const Case& c : {Case{2, 2}, Case{0, 0}, Case{3, 3}}) {
        production.setAnswer({200, VoruzaColorThemeServer::themesAnswer(c.themes)});
        tapSegment(*search, 0);
        tapSegment(*search, 1);
        ASSERT_TRUE(waitFor([&] { return popular->tableView()->numberOfRowsInSection(0) == c.rows; })) << c.themes;
        EXPECT_EQ(popular->tintaraThemes()->totalCount(), c.rows);
        // The index paths collected for the row changes are cleared afterwards; leftovers would be
        // applied again at the next answer.
        EXPECT_TRUE(popular->insertedIndexPaths().empty() && popular->deletedIndexPaths().empty());
    }
}

TEST_F(TintaraScreensTest, TickedRowsSwitchTheButtonAndArriveOnThePaletteInRowOrder)
{
    open();
    auto search = openSearch();
    auto popular = list(*search, 1);
    ASSERT_TRUE(waitFor([&] { return popular->tintaraThemes()->totalCount() == 6; }));
    settle(); // the rows' insertion has ended: views being animated take no touches
    auto table = popular->tableView();
    auto item = search->navigationItem()->rightBarButtonItem();

    // One tick turns the bar button's image from close to check, and undoing the last tick turns
    // it back.
    tapRow(*table, 2);
    EXPECT_EQ(item->image().data(), search->imageCheck().data());
    tapRow(*table, 2);
    EXPECT_EQ(item->image().data(), search->imageClose().data()) << "the only tick undone";
    // Row 5 is the last and 91 points high, so 200 points below its top lies in the empty part of
    // the table.
    tapRow(*table, 5, 100, 200);
    EXPECT_TRUE(popular->selectingTintaraThemes().empty()) << "below the last row";

    // Ticked out of order, so that the result 1, 3, 5 can only come from ordering by row.
    for (long row : {5, 1, 3})
        tapRow(*table, row);
    EXPECT_EQ(item->image().data(), search->imageCheck().data());
    auto cell = std::dynamic_pointer_cast<VoruzaTintaraSearchPaletteTableViewCell>(
        table->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(1, 0)));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->imageViewCheckMark()->isHidden());
    render("tintara_search_ticks");
    // The names are read before the button is pressed, while the search list is known to be the
    // one that was ticked.
    std::vector<std::string> expected;
    for (long row : {1, 3, 5})
        expected.push_back(popular->tintaraThemes()->tintarathemesMutable()->at(std::size_t(row))->name.value_or(""));

    item->sendAction(nullptr);
    ASSERT_TRUE(waitFor([&] { return browser->topViewController() == palette(); }));
    EXPECT_EQ(namesOf(popular->selectedTintaraThemes()), expected);
    auto owned = namesOf(palette()->ownedTintaraThemes());
    // Guards the iterator arithmetic on the next line, which needs at least three entries.
    ASSERT_GE(owned.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(owned.begin(), owned.begin() + 3), expected) << "the chosen themes first";

    // A segment change clears the ticks.
    search = openSearch();
    // This is a new search screen with lists of its own, so the old pointer has to be replaced.
    popular = list(*search, 1);
    ASSERT_TRUE(waitFor([&] { return popular->tintaraThemes()->totalCount() == 6; }));
    settle();
    tapRow(*popular->tableView(), 0);
    tapSegment(*search, 0);
    EXPECT_TRUE(popular->selectingTintaraThemes().empty());
    // The tick is stored on the theme as well as in the selection; if it stayed there, the row
    // would look ticked with nothing selected.
    EXPECT_FALSE(popular->tintaraThemes()->tintarathemesMutable()->front()->isChecked);
    EXPECT_EQ(search->navigationItem()->rightBarButtonItem()->image().data(), search->imageClose().data());
}

TEST_F(TintaraScreensTest, AFailedLoadLeadsToTheSceneOfItsCodeAndRetryLoadsAgain)
{
    struct Case {
        const char* name;
        bool offline;
        Answer answer;
        long code; // what the list's error completion gets
        bool noConnection;
    };
    // The completion gets positive codes: 1009 and 1001 are the magnitudes of Foundation's
    // not-connected and timed-out errors, and an HTTP failure passes its status. The offline case
    // is given a good answer because its first attempt does not reach the server, so the retry
    // takes the first answer in the queue.
    const Case cases[] = {
        {"not connected", true, {200, VoruzaColorThemeServer::themesAnswer(3)}, 1009, true},
        {"server error", false, {500, "{}"}, 500, false},
        {"timed out", false, {200, "{}", VoruzaColorThemeServer::Kind::Hold}, 1001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reachability->setFlags(c.offline ? ns::ReachabilityFlags(0) : ns::kReachabilityFlagsReachable);
        // The retry's answer follows the failing one.
        production.setAnswers({c.answer, {200, VoruzaColorThemeServer::themesAnswer(3)}});
        open();
        const std::size_t before = production.hitCount();
        // The segue is performed directly and not through openSearch(), whose wait steps the
        // clock: the error completion has to be in place before the list loads.
        palette()->performSegueWithIdentifier(tintara::kSearchSegue, nullptr);
        // Pushed at once, the search screen asks for its list once it has appeared.
        auto pushed = top<VoruzaTintaraSearchPaletteContainerViewController>();
        ASSERT_TRUE(pushed);
        auto popular = list(*pushed, 1);
        // Shared, since the list may outlive this round.
        auto codes = std::make_shared<std::vector<long>>();
        const std::vector<long>& heard = *codes;
        // A null error is recorded as -1, which matches no case and so fails the comparison below.
        popular->setTintaraErrorCompletion([codes](const ns::ErrorPtr& e) { codes->push_back(e ? e->code() : -1); });
        // Offline, the error can come before the push is over, so either event ends this wait.
        ASSERT_TRUE(
            advanceUntil([&] { return !heard.empty() || shown<VoruzaTintaraSearchPaletteContainerViewController>(); }));
        if (c.answer.kind == VoruzaColorThemeServer::Kind::Hold) {
            // The server holds its answer while the request's ten seconds pass on the clock.
            production.waitUntilHeld();
            settle(11);
        }
        // The error may be posted from another thread, so the main loop runs here while the clock
        // stands still.
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return !heard.empty(); }));
        // Released after the error was heard; earlier, the answer could arrive ahead of the
        // timeout.
        if (c.answer.kind == VoruzaColorThemeServer::Kind::Hold)
            production.release();
        // Compares the whole vector, so an error reported twice fails as well.
        EXPECT_EQ(heard, std::vector<long>{c.code});
        ASSERT_TRUE(advanceUntil([&] { return shown<VoruzaTintaraNetworkErrorViewController>(); }));
        auto error = top<VoruzaTintaraNetworkErrorViewController>();
        // The two scenes differ in which label exists at all: the one that does not belong to the
        // scene is null.
        EXPECT_EQ(bool(error->labelYouAreNotConnectedToTheInternet()), c.noConnection);
        EXPECT_EQ(bool(error->labelItLooksLikeSomethingWentWrong()), !c.noConnection);

        // The network is back before the button is pressed, otherwise the offline case would fail
        // a second time.
        reachability->setFlags(ns::kReachabilityFlagsReachable);
        error->buttonPressed();
        ASSERT_TRUE(advanceUntil([&] { return shown<VoruzaTintaraSearchPaletteContainerViewController>(); }));
        auto search = top<VoruzaTintaraSearchPaletteContainerViewController>();
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return list(*search, 1)->tintaraThemes()->totalCount() == 3; }));
        // Offline, the failed attempt left no hit, so the retry is the single one; in the other
        // cases both attempts reached the server.
        EXPECT_EQ(production.hitCount(), before + (c.offline ? 1u : 2u)) << "a second GET";
        // Takes this round's screens off the window before the next round opens its own browser.
        window->setRootViewController(nullptr);
        settle();
    }
}

TEST_F(TintaraScreensTest, TheMyThemesPageShowsItsStateAndItsButtonsSignIn)
{
    struct Case {
        const char* name;
        bool signedIn;
        std::size_t themes;
        bool list, noThemes, notSignedIn;
        std::size_t requests;
    };
    // Signed out, the page must not ask for themes at all, hence zero requests; signed in, one
    // request decides between the list and the no-themes view.
    for (const Case& c :
         {Case{"signed out", false, 0, false, false, true, 0}, Case{"no themes", true, 0, false, true, false, 1},
          Case{"with themes", true, 4, true, false, false, 1}}) {
        SCOPED_TRACE(c.name);
        if (c.signedIn) {
            auth.signIn("user-1", "token-1");
            info->accessToken = "token-1";
        } else {
            auth.signOut();
            info->accessToken = "";
        }
        // Both servers get the same answer, and the hits are summed over both, so the test does
        // not depend on which one the page asks.
        production.setAnswer({200, VoruzaColorThemeServer::themesAnswer(c.themes)});
        staging.setAnswer({200, VoruzaColorThemeServer::themesAnswer(c.themes)});
        open();
        auto search = openSearch();
        // The popular list's load has ended, and its spinner with it.
        ASSERT_TRUE(waitFor([&] { return !search->activityIndicatorViewMain()->isAnimating(); }));
        // Earlier rounds have left their hits on the servers, so the expectations use the
        // difference.
        const std::size_t before = hitsWith("filter", "my_themes");
        tapSegment(*search, 2);
        // With zero requests expected, the wait below holds at once; this time lets an unwanted
        // request show itself.
        settle();
        settle();
        auto page = std::dynamic_pointer_cast<VoruzaTintaraSearchPaletteMyThemesMainViewController>(
            search->tabBarController()->viewControllers()[2]);
        ASSERT_TRUE(waitFor([&] { return hitsWith("filter", "my_themes") - before >= c.requests; }));
        (void)waitFor([&] {
            return !page->containerViewMyThemesTableViewController()->isHidden() == c.list &&
                   !page->viewNoThemes()->isHidden() == c.noThemes;
        });
        // Counted again once the views have changed: the wait above accepts more requests than
        // expected, this does not.
        EXPECT_EQ(hitsWith("filter", "my_themes") - before, c.requests);
        EXPECT_EQ(!page->containerViewMyThemesTableViewController()->isHidden(), c.list);
        EXPECT_EQ(!page->viewNoThemes()->isHidden(), c.noThemes);
        EXPECT_EQ(!page->viewNotSignedIn()->isHidden(), c.notSignedIn);
        render(std::string("tintara_my_themes_") + (c.list ? "list" : c.noThemes ? "none" : "signed_out"));
        window->setRootViewController(nullptr);
        settle();
    }

    // Sign-up starts the double's sign-in and tells; without a client id only the completion and the notice.
    auto page = VoruzaTintaraSearchPaletteMyThemesMainViewController::create();
    int signUps = 0, notices = 0;
    page->setTintaraCirraneSignUpCompletion([&] { ++signUps; });
    // The counter's address serves as the observer's identity. The block refers to local
    // variables, so the observer is removed before the test ends.
    ns::NotificationCenter::defaultCenter().addObserver(&notices, kVoruzaTintaraCirraneSignUpNotification, nullptr,
                                                        [&](const ns::Notification&) { ++notices; });
    const int logins = auth.auth().logins();
    page->buttonSignUpCirrane();
    EXPECT_EQ(auth.auth().logins(), logins + 1);
    // With no client id the button starts no login, yet the completion and the notification still
    // come, which brings both counts to 2.
    auth.auth().setClientID(std::nullopt);
    page->buttonSignUpCirrane();
    EXPECT_EQ(auth.auth().logins(), logins + 1);
    EXPECT_EQ(signUps, 2);
    EXPECT_EQ(notices, 2);
    ns::NotificationCenter::defaultCenter().removeObserver(&notices);
}

TEST_F(TintaraScreensTest, APaletteWithoutPenShowsAndSavesTheHostDefaultsAndHandsPicksToTheHost)
{
    open();
    auto root = palette();
    // The palette's list is built and saved after it appears, so the file is the sign that both
    // are done.
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(savedPath()); }));
    settle();
    EXPECT_EQ(namesOf(root->tintaraThemes()), (std::vector<std::string>{"d1", "d2"}));
    EXPECT_EQ(namesOf(VoruzaTintaraLearnedThemes::getPersistentThemes("tintaraSavedDirectory")),
              (std::vector<std::string>{"d1", "d2"}));
    // The defaults get a file of their own beside the palette's list, so later edits to the
    // palette leave them as they were.
    EXPECT_TRUE(std::filesystem::exists(savedPath("defaultThemes")));
    EXPECT_EQ(root->tableView()->numberOfRowsInSection(0), 2);
    // python's reader finds the list's and the themes' class names, and the themes in order.
    const std::string script = std::string(kTintaraArchiveReader) + R"PY(
objects = list(archived(root['$top']))
classes = {o['$class'] for o in objects} & {'VoruzaTintaraThemes', 'VoruzaTintaraTheme', 'VoruzaTintaraSwatches',
                                            'VoruzaTintaraSwatch'}
names = [o['$fields']['name'] for o in objects if o['$class'] == 'VoruzaTintaraTheme']
print(root['$archiver'], ' '.join(sorted(classes)), ' '.join(names))
)PY";
    // The error output is joined to the normal output, so a python traceback appears in the
    // failure message.
    const auto read = ns::testing::runCommand(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                                              ns::testing::shellQuoted(savedPath()) + " 2>&1");
    EXPECT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(
        read.output,
        "PellocKeyedArchiver VoruzaTintaraSwatch VoruzaTintaraSwatches VoruzaTintaraTheme VoruzaTintaraThemes d1 d2\n");
    render("tintara_palette_rows");

    // The third bar picks its colour; the name area picks nothing.
    auto table = root->tableView();
    // x = 66 * 2 + 30 = 162 lies in the third bar, from 132 to 198, and y = 60 lies below the
    // name. The bars count from 0, so the pick is index 2.
    tapRow(*table, 0, 66 * 2 + 30, 60);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0]->name, "d1");
    EXPECT_EQ(picked[0]->swatches->swatchSelected, 2);
    // Ten points down is still the name area: no pick is handed over, and -1 says that no swatch
    // is selected.
    tapRow(*table, 1, 100, 10);
    EXPECT_EQ(picked.size(), 1u);
    EXPECT_EQ(root->tintaraThemes()->tintarathemesMutable()->at(1)->swatches->swatchSelected, -1);
}

TEST_F(TintaraScreensTest, SavingFollowsThePenMode)
{
    struct Case {
        const char* name;
        bool source, owner;
        bool writesList;
        bool syncs;
    };
    // A guest's pen neither saves nor syncs, the owner's pen does both, and without a pen the list
    // is saved but not synced.
    for (const Case& c : {Case{"guest pen", true, false, false, false}, Case{"owner pen", true, true, true, true},
                          Case{"no pen", false, false, true, false}}) {
        SCOPED_TRACE(c.name);
        // Without this the file from an earlier case would satisfy the check for the next one.
        std::filesystem::remove_all(ns::FileManager::defaultManager()->documentsDirectory() + "/tintara");
        std::vector<std::vector<std::string>> synced;
        // Set up by hand because the sync completion has to be in place before the browser is
        // shown, and open() shows it at once.
        browser = VoruzaTintara::factoryInitialTintaraNavigationController();
        browser->setTintaraClientInfo(info);
        browser->setIsPenTheSource(c.source);
        browser->setIsPenTheCirraneAccountOwner(c.owner);
        // d1 is given twice as separate objects with equal name and id, so the synced list shows
        // whether duplicates were dropped.
        browser->defaultThemesForTintara(listOf({theme("d1", 101), theme("d1", 101), theme("d2", 102)}));
        browser->setTintaraSyncToCloudCompletion([&](const auto& l) { synced.push_back(namesOf(l)); });
        window->setRootViewController(browser);
        // Where no file is expected there is no event to wait for, so the clock just gets time in
        // which a wrong save would happen.
        if (c.writesList)
            ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(savedPath()) && (!c.syncs || !synced.empty()); }));
        else
            settle();
        EXPECT_EQ(std::filesystem::exists(savedPath()), c.writesList);
        EXPECT_EQ(!synced.empty(), c.syncs);
        if (c.syncs) {
            EXPECT_EQ(synced.back(), (std::vector<std::string>{"d1", "d2"})) << "de-duplicated";
        }
        auto root = palette();
        // The add button, deleting and reordering follow one rule: they are available unless the
        // palette shows a pen that belongs to someone else.
        EXPECT_EQ(root->barButtonItemRightButton()->isEnabled(), !c.source || c.owner);
        EXPECT_EQ(root->isDeleteButtonHidden(), c.source && !c.owner);
        EXPECT_EQ(root->isTableReOrderable(), !c.source || c.owner);
        window->setRootViewController(nullptr);
        settle();
    }

    // With the preference on, the list is saved in another folder, testSubdirectory.
    ns::UserDefaults::standardUserDefaults()->setBool(true, "enabled_preference");
    open();
    EXPECT_TRUE(waitFor([&] {
        return std::filesystem::exists(ns::FileManager::defaultManager()->documentsDirectory() +
                                       "/tintara/testSubdirectory/tintara.plist");
    }));
}

TEST_F(TintaraScreensTest, AddedThemesShowTheBannerUntilTheFirstScrollAndDeletesSave)
{
    open();
    auto root = palette();
    ASSERT_TRUE(waitFor([&] { return root->tintaraThemes()->totalCount() == 2; }));

    struct Case {
        std::vector<VoruzaTintaraThemePtr> chosen;
        std::optional<std::string> banner;
    };
    // No theme shows no banner, one theme the singular text and two the plural. The rounds build
    // on each other in the same palette.
    const Case cases[] = {
        {{}, std::nullopt},
        {{theme("one", 1, 0xff0000)}, "A theme was added to your palette."},
        {{theme("two", 2, 0x00ff00), theme("three", 3, 0x0000ff)}, "Themes were added to your palette."}};
    for (const Case& c : cases) {
        root->performModelUpdate(listOf(c.chosen));
        if (c.banner) {
            ASSERT_TRUE(waitFor([&] {
                // The text can still be null before the banner's first showing, so it is tested
                // before it is read.
                auto text = root->textFieldThemeAdditions()->attributedText();
                return !root->viewThemeAdditions()->isHidden() && text && text->string() == *c.banner;
            }));
        }
        settle();
        EXPECT_EQ(!root->viewThemeAdditions()->isHidden(), c.banner.has_value());
        if (c.banner) {
            ASSERT_TRUE(root->textFieldThemeAdditions()->attributedText());
            EXPECT_EQ(root->textFieldThemeAdditions()->attributedText()->string(), *c.banner);
            // The table rests at its very top, where the banner is in view.
            EXPECT_EQ(root->tableView()->contentOffset().y, 0);
        }
    }
    // Each update goes in front as a block in its own order: first one, d1, d2, then two, three,
    // one, d1, d2.
    EXPECT_EQ(namesOf(root->tintaraThemes()), (std::vector<std::string>{"two", "three", "one", "d1", "d2"}));
    render("tintara_palette_banner");

    // The first scroll hides the banner at offset 32.
    root->scrollViewDidScroll(*root->tableView());
    settle();
    EXPECT_TRUE(root->viewThemeAdditions()->isHidden());
    EXPECT_EQ(root->tableView()->contentOffset().y, 32);
    EXPECT_FALSE(root->isTableCellResetInProgress());

    // Delete saves the list without the row; the last one shows the empty view, whose restore brings the defaults.
    auto cellAt = [&](long row) {
        return std::dynamic_pointer_cast<VoruzaTintaraPaletteTableViewCell>(
            root->tableView()->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(row, 0)));
    };
    ASSERT_TRUE(cellAt(0));
    cellAt(0)->buttonDeleteCell();
    settle();
    EXPECT_EQ(namesOf(root->tintaraThemes()), (std::vector<std::string>{"three", "one", "d1", "d2"}));
    EXPECT_EQ(namesOf(VoruzaTintaraLearnedThemes::getPersistentThemes("tintaraSavedDirectory")),
              (std::vector<std::string>{"three", "one", "d1", "d2"}));
    // Removes row 0 until none is left; the settle in between lets the table bring the next
    // theme's cell into that place.
    while (root->tintaraThemes()->totalCount() > 0) {
        cellAt(0)->buttonDeleteCell();
        settle();
    }
    EXPECT_FALSE(root->viewNoThemesErrorScreens()->isHidden());
    render("tintara_palette_empty");
    auto noColours = std::dynamic_pointer_cast<VoruzaTintaraPaletteInformationNoColorsViewController>(
        root->childViewControllers().front());
    ASSERT_TRUE(noColours);
    const auto title = noColours->buttonTapHereToRestoreTheDefaults()->titleLabel();
    const double width = title->bounds().width();
    // The title's natural width times the scale the label applies must fit its bounds. Half a
    // point is allowed for rounding.
    EXPECT_LE(title->sizeThatFits({1e6, 1e6}).width * title->fontScaleForWidth(width), width + 0.5)
        << "the whole restore title shows";
    // The restore reads the defaults, so d1 and d2 return although both were deleted from the
    // palette.
    noColours->buttonRestorDefaultColors();
    ASSERT_TRUE(waitFor([&] { return root->tintaraThemes()->totalCount() == 2; }));
    EXPECT_EQ(namesOf(root->tintaraThemes()), (std::vector<std::string>{"d1", "d2"}));
    EXPECT_TRUE(root->viewNoThemesErrorScreens()->isHidden());
}

TEST_F(TintaraScreensTest, ASwipeOpensOrClosesARowByItsDirectionAndWhereItIsDecided)
{
    using Swipe = VoruzaTintaraPaletteViewController::Swipe;
    struct Rule {
        double vx, x;
        Swipe swipe;
    };
    // A negative vx is leftward. The pairs lie on both sides of each limit: leftward opens at 100
    // and closes at 328, rightward opens at 50 and closes at 67, and at rest 197 opens while 198
    // closes.
    for (const Rule& r :
         {Rule{-50, 100, Swipe::Open}, Rule{-50, 328, Swipe::Close}, Rule{50, 50, Swipe::Open},
          Rule{50, 67, Swipe::Close}, Rule{0, 197, Swipe::Open}, Rule{0, 198, Swipe::Close}, Rule{0, 0, Swipe::Close}})
        EXPECT_EQ(VoruzaTintaraPaletteViewController::swipeDecision(r.vx, r.x), r.swipe) << r.vx << " " << r.x;

    // Real drags on the clock, in a 400-point palette so a leftward swipe can still be under way at x 328.
    ui::Screen::mainScreen()->setBounds({0, 0, 400, 600});
    window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->makeKeyAndVisible();
    // The old driver still points to the window that was just replaced.
    touches = std::make_unique<ui::testing::TouchDriver>(window);
    open();
    auto root = palette();
    ASSERT_TRUE(waitFor([&] { return root->tintaraThemes()->totalCount() == 2; }));
    settle();
    auto table = root->tableView();
    // Fetched at each use because the table may put a different cell in the row after a reload.
    auto row0 = [&] {
        return std::dynamic_pointer_cast<VoruzaTintaraPaletteTableViewCell>(
            table->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(0, 0)));
    };
    const ui::Rect r0 =
        table->convertRectToView(table->rectForRowAtIndexPath(ns::IndexPath::indexPathForRow(0, 0)), window.get());
    const double y = r0.origin.y + 45;
    // An open row squeezes its colour bars, and the first bar's width constraint then stands at
    // 13, which serves here as the mark of an open row.
    auto isOpen = [&] { return row0()->constraintView1Width()->constant() == 13; };
    auto close = [&] {
        // With null no cell is excepted, so whichever row is open closes.
        root->resetAllCellsExcept(nullptr);
        settle();
        ASSERT_FALSE(isOpen());
    };
    struct Drag {
        const char* name;
        std::vector<double> xs; // down at the first, moved through the rest 0.02 s apart
        double holdAfter;       // seconds still before the lift
        bool opens;
    };
    // The lift points repeat the positions of the rules above, so the same decisions are now
    // reached through real touches.
    const Drag drags[] = {
        {"leftward, lifted at x 100", {300, 250, 200, 150, 100}, 0, true},
        {"leftward, lifted at x 328", {390, 370, 350, 328}, 0, false},
        {"rightward, lifted at x 50", {20, 30, 40, 50}, 0, true},
        {"rightward, lifted at x 67", {37, 47, 57, 67}, 0, false},
        // Begun rightward at x 45: held past half a second it is decided there (open), though it ends at 150.
        {"rightward, held", {30, 45, 60, 75, 90, 105, 120, 135, 150}, 0.6, true},
        // The same path lifted at once is decided where it ends (close).
        {"rightward, quick", {30, 45, 60, 75, 90, 105, 120, 135, 150}, 0, false},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.name);
        const int finger = touches->down({d.xs.front(), y});
        // The held drag moves once, to x 45, and rests there past the decision; its other moves
        // then follow without time passing. The quick drag puts 0.02 seconds before each move,
        // which gives it a speed and ends it before the half second.
        if (d.holdAfter > 0) {
            touches->advance(0.02);
            touches->move(finger, {d.xs[1], y});
            touches->advance(d.holdAfter);
            for (std::size_t i = 2; i < d.xs.size(); ++i)
                touches->move(finger, {d.xs[i], y});
        } else {
            for (std::size_t i = 1; i < d.xs.size(); ++i) {
                touches->advance(0.02);
                touches->move(finger, {d.xs[i], y});
            }
        }
        touches->up(finger);
        settle();
        EXPECT_EQ(isOpen(), d.opens);
        if (d.opens) {
            EXPECT_EQ(row0()->constraintViewContainingColorsTrailingSpace()->constant(), 264);
            EXPECT_FALSE(row0()->viewContainingChoiceUnderColors()->isHidden());
            // Reordering is off while a row stands open, so a touch on the open row cannot lift
            // it, and it is on again when the row is closed.
            EXPECT_FALSE(root->isTableReOrderable());
            EXPECT_FALSE(table->canReorder());
            if (std::string(d.name) == "leftward, lifted at x 100") {
                // The delete button lies in the part the strip uncovered.
                auto button = row0()->buttonDeleteTheme();
                auto strip = row0()->viewContainingSqueezableViews();
                const ui::Rect b = button->convertRectToView(button->bounds(), window.get());
                const ui::Rect s = strip->convertRectToView(strip->bounds(), window.get());
                // The button starts at or beyond the strip's right edge and ends within the
                // 400-point palette, so it is neither covered nor cut off.
                EXPECT_GE(b.minX(), s.maxX());
                EXPECT_LE(b.maxX(), 400);
                render("tintara_palette_open_row");
            }
        } else {
            EXPECT_TRUE(root->isTableReOrderable());
        }
        // Each drag starts from a closed row, otherwise an open one left behind would count as
        // this drag's result.
        close();
    }

    // A vertical pan is the table's scroll, never a swipe.
    const int finger = touches->down({200, y});
    // x stays at 200 while y rises by 20 a step, 80 points in all, so the pan has no sideways
    // part.
    for (int i = 1; i <= 4; ++i) {
        touches->advance(0.02);
        touches->move(finger, {200, y - 20 * i});
    }
    touches->up(finger);
    settle();
    EXPECT_FALSE(isOpen());
}

TEST_F(TintaraScreensTest, ADraggedRowTakesItsNewPlaceInTheOwnedAndSavedListsAndTheEdgeScrolls)
{
    std::vector<VoruzaTintaraThemePtr> many;
    std::vector<std::string> expected;
    // Ten rows of 91 points make 910, more than the 600-point window, so the list has room to
    // scroll at its edge.
    for (int i = 0; i < 10; ++i) {
        const std::string name = "t" + std::to_string(i);
        // The mask keeps 24 bits when the product grows past them: for i = 9, 0x14283c0 becomes
        // 0x4283c0.
        many.push_back(theme(name.c_str(), 200 + i, 0x204060u * std::uint32_t(i + 1) & 0xffffffu));
        expected.push_back(name);
    }
    open(false, false, listOf(many));
    auto root = palette();
    ASSERT_TRUE(waitFor([&] { return root->tintaraThemes()->totalCount() == 10; }));
    settle();
    auto table = root->tableView();
    ASSERT_TRUE(table->canReorder());
    auto middle = [&](long row) {
        const ui::Rect r = table->convertRectToView(
            table->rectForRowAtIndexPath(ns::IndexPath::indexPathForRow(row, 0)), window.get());
        return ui::Point{200, r.origin.y + 45};
    };

    const ui::Point start = middle(0);
    int finger = touches->down(start);
    // Holding still for 0.6 seconds lifts the row. Its entry in the shown list becomes null, which
    // namesOf prints as "DUMMY".
    touches->advance(0.6);
    ASSERT_EQ(namesOf(root->tintaraThemes()).front(), "DUMMY") << "lifted";
    // Each row down moves the placeholder one place.
    for (long row = 1; row <= 3; ++row) {
        // Rows are 91 points apart, so each step lands in the middle of the next row and the null
        // entry moves along with the finger.
        touches->move(finger, {start.x, start.y + 91 * double(row)});
        EXPECT_EQ(namesOf(root->tintaraThemes())[std::size_t(row)], "DUMMY") << row;
    }
    auto placeholder = std::dynamic_pointer_cast<VoruzaTintaraPaletteTableViewCell>(
        table->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(3, 0)));
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->labelThemeName()->text(), "");
    EXPECT_EQ(placeholder->viewSwatch(1)->backgroundColor().value_or(cg::Color{1, 1, 1, 1}).alpha, 0)
        << "a blank placeholder";
    EXPECT_TRUE(placeholder->viewContainingChoiceUnderColors()->isHidden());
    // Part way to the next row: the picture over the rows, the blank placeholder showing above it.
    touches->move(finger, {start.x, start.y + 91 * 3 + 40});
    settle(0.5);
    // 40 points is less than half a row, so the placeholder keeps its place at row 3.
    EXPECT_EQ(namesOf(root->tintaraThemes())[3], "DUMMY");
    render("tintara_palette_drag");
    touches->up(finger);
    settle();
    // Moves the first of the four leading names behind the other three: t0, t1, t2, t3 becomes t1,
    // t2, t3, t0.
    std::rotate(expected.begin(), expected.begin() + 1, expected.begin() + 4);
    EXPECT_EQ(namesOf(root->tintaraThemes()), expected);
    // The owned list has to follow the shown one; if it kept the old order, the next rebuild from
    // it would undo the drag.
    EXPECT_EQ(namesOf(root->ownedTintaraThemes()), expected);
    // The save may end after the lists have changed, so the file is waited for.
    ASSERT_TRUE(waitFor(
        [&] { return namesOf(VoruzaTintaraLearnedThemes::getPersistentThemes("tintaraSavedDirectory")) == expected; }));

    // A later delete takes exactly the theme of its row.
    auto cell = std::dynamic_pointer_cast<VoruzaTintaraPaletteTableViewCell>(
        table->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(3, 0)));
    ASSERT_TRUE(cell);
    // Row 3 now holds t0. A delete that still went by the order before the drag would take t3.
    cell->buttonDeleteCell();
    settle();
    expected.erase(expected.begin() + 3);
    EXPECT_EQ(namesOf(root->tintaraThemes()), expected);
    EXPECT_EQ(namesOf(root->ownedTintaraThemes()), expected);
    EXPECT_EQ(namesOf(VoruzaTintaraLearnedThemes::getPersistentThemes("tintaraSavedDirectory")), expected);

    // Held at the bottom edge the list scrolls.
    finger = touches->down(middle(1));
    touches->advance(0.6);
    // y = 590 is ten points above the window's bottom. The finger then rests, so any further
    // movement comes from the table's own scrolling.
    touches->move(finger, {200, 590});
    const double before = table->contentOffset().y;
    touches->advance(0.5);
    EXPECT_GT(table->contentOffset().y, before + 50);
    touches->up(finger);
    settle();
    // Nine themes are left after the one delete, so dropping a row after the list has scrolled
    // neither loses nor doubles one.
    EXPECT_EQ(root->tintaraThemes()->totalCount(), 9);
}

TEST_F(TintaraScreensTest, AListTheHostSetsWhileARowIsLiftedEndsTheDragAndLosesNoTheme)
{
    open(false, false, listOf({theme("d1", 101), theme("d2", 102), theme("d3", 103), theme("d4", 104)}));
    auto root = palette();
    // The first save is waited for too, so that it cannot land in the middle of the drag.
    ASSERT_TRUE(
        waitFor([&] { return root->tintaraThemes()->totalCount() == 4 && std::filesystem::exists(savedPath()); }));
    settle();
    auto table = root->tableView();
    const ui::Rect first =
        table->convertRectToView(table->rectForRowAtIndexPath(ns::IndexPath::indexPathForRow(0, 0)), window.get());
    const ui::Point start{200, first.origin.y + 45};
    const int finger = touches->down(start);
    touches->advance(0.6);
    // d1 is out of the shown list while its row is lifted, so a rebuild from that list alone would
    // lose it.
    ASSERT_EQ(namesOf(root->tintaraThemes()), (std::vector<std::string>{"DUMMY", "d2", "d3", "d4"}));

    // The rebuilt list has no placeholder for the drop to fill: the drag ends there.
    root->setOwnedTintaraThemes(listOf({theme("host", 900)}));
    EXPECT_FALSE(table->liftedRowView());
    // Five rows are the host's theme and the four defaults, with d1 among them again.
    ASSERT_TRUE(waitFor([&] { return table->numberOfRowsInSection(0) == 5; }));
    // The finger is still down when the drag has ended; its further moves and the lift must change
    // nothing.
    for (int row = 1; row <= 2; ++row)
        touches->move(finger, {start.x, start.y + 91 * row});
    touches->up(finger);
    settle();
    // The host's theme comes first, and d1 is back where it was lifted from.
    const std::vector<std::string> all{"host", "d1", "d2", "d3", "d4"};
    EXPECT_EQ(namesOf(root->tintaraThemes()), all);
    ASSERT_TRUE(waitFor(
        [&] { return namesOf(VoruzaTintaraLearnedThemes::getPersistentThemes("tintaraSavedDirectory")) == all; }));
}

TEST_F(TintaraScreensTest, AThemeThatMayNotBeDeletedHasNoButtonAndSigningOutRestoresTheDefaultsOnlyWithoutAPen)
{
    auto kept = theme("kept", 7);
    // The theme itself carries this setting, so it hides the button in one row while its neighbour
    // keeps it.
    kept->canBeDeleted = false;
    open(false, false, listOf({kept, theme("d2", 102)}));
    auto root = palette();
    ASSERT_TRUE(waitFor([&] { return root->tintaraThemes()->totalCount() == 2; }));
    settle();
    auto cellAt = [&](long row) {
        return std::dynamic_pointer_cast<VoruzaTintaraPaletteTableViewCell>(
            root->tableView()->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(row, 0)));
    };
    ASSERT_TRUE(cellAt(0) && cellAt(1));
    EXPECT_TRUE(cellAt(0)->buttonDeleteTheme()->isHidden());
    EXPECT_FALSE(cellAt(1)->buttonDeleteTheme()->isHidden());

    // Adding a theme, then signing out: the list goes back to the saved defaults.
    root->performModelUpdate(listOf({theme("added", 9)}));
    // The added theme has to be in the list before the sign-out, otherwise the unchanged defaults
    // would pass as restored ones.
    ASSERT_TRUE(waitFor([&] { return root->tintaraThemes()->totalCount() == 3; }));
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAuthManagerLoggedOutNotification);
    ASSERT_TRUE(waitFor([&] { return namesOf(root->tintaraThemes()) == std::vector<std::string>{"kept", "d2"}; }));

    // With a pen the list stays as it is.
    window->setRootViewController(nullptr);
    settle();
    open(true, true, listOf({kept, theme("d2", 102)}));
    root = palette();
    ASSERT_TRUE(waitFor([&] { return root->tintaraThemes()->totalCount() == 2; }));
    root->performModelUpdate(listOf({theme("added", 9)}));
    ASSERT_TRUE(waitFor([&] { return root->tintaraThemes()->totalCount() == 3; }));
    const auto before = namesOf(root->tintaraThemes());
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAuthManagerLoggedOutNotification);
    // An unchanged list gives nothing to wait for, so the clock gets two seconds in which a wrong
    // restore would show.
    settle();
    settle();
    EXPECT_EQ(namesOf(root->tintaraThemes()), before);
}

TEST_F(TintaraScreensTest, ThePenModeAndTheAccountDecideTheAddButtonDeleteButtonsFooterAndReordering)
{
    struct Case {
        const char* name;
        bool source, owner, signedIn;
        bool add, deletes, footer, reorders;
    };
    // Adding, deleting and reordering depend on the pen alone and are off just for a guest's pen.
    // The footer also needs a signed-out account: an owner who is signed out sees it, a guest who
    // is signed out does not.
    const Case cases[] = {
        {"guest pen, signed in", true, false, true, false, false, false, false},
        {"guest pen, signed out", true, false, false, false, false, false, false},
        {"owner pen, signed in", true, true, true, true, true, false, true},
        {"owner pen, signed out", true, true, false, true, true, true, true},
        {"no pen, signed in", false, false, true, true, true, false, true},
        {"no pen, signed out", false, false, false, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.signedIn)
            auth.signIn("user-1", "token-1");
        else
            auth.signOut();
        // Kept in step with the double above, so both sources agree on whether the user is signed
        // in.
        info->accessToken = c.signedIn ? "token-1" : "";
        open(c.source, c.owner);
        auto root = palette();
        ASSERT_TRUE(waitFor([&] { return root->tintaraThemes()->totalCount() == 2; }));
        settle();
        auto cell = std::dynamic_pointer_cast<VoruzaTintaraPaletteTableViewCell>(
            root->tableView()->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(0, 0)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(root->barButtonItemRightButton()->isEnabled(), c.add);
        EXPECT_EQ(!cell->buttonDeleteTheme()->isHidden(), c.deletes);
        // Compares pointers: the palette's own footer view is either installed in the table or it
        // is not.
        EXPECT_EQ(root->tableView()->tableFooterView() == root->viewFooter(), c.footer);
        EXPECT_EQ(root->tableView()->canReorder(), c.reorders);
        window->setRootViewController(nullptr);
        settle();
    }
}

TEST_F(TintaraScreensTest, AnOwnedListSetAfterLoadRebuildsAndTwoHundredRebuildsMergeAsideWhileTheTableReads)
{
    // Built by hand because open() would show the browser, and this test first needs a palette
    // whose view has not loaded.
    browser = VoruzaTintara::factoryInitialTintaraNavigationController();
    browser->setTintaraClientInfo(info);
    browser->defaultThemesForTintara(listOf({theme("d1", 101), theme("d2", 102)}));
    auto root = palette();
    // Set before the view loads, this list is kept but not merged yet; it joins the defaults when
    // the palette appears.
    root->setOwnedTintaraThemes(listOf({theme("early", 5)}));
    settle();
    EXPECT_FALSE(root->isViewLoaded());
    EXPECT_EQ(root->tintaraThemes()->totalCount(), 0) << "no rebuild before load";
    window->setRootViewController(browser);
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(savedPath()); }));
    settle();
    // On load the defaults stand before the early theme, whereas themes set later go in front.
    EXPECT_EQ(namesOf(root->tintaraThemes()), (std::vector<std::string>{"d1", "d2", "early"}));

    // Each list the host sets now rebuilds; the merges run aside while the table reads on main.
    for (int i = 0; i < 200; ++i) {
        // i % 3 gives the names round 0 to round 2 with ids 800 to 802, so 200 lists bring just
        // four different themes, and the merges must drop the repeats.
        root->setOwnedTintaraThemes(
            listOf({theme("host", 900), theme(("round " + std::to_string(i % 3)).c_str(), 800 + i % 3)}));
        // Reloading right after the list is set makes the table read its rows while merges may
        // still be running on another thread.
        root->tableView()->reloadData();
        window->layoutIfNeeded();
        if (i % 10 == 0)
            app.advance(0.01); // some rebuilds land while others are under way
    }
    const std::vector<std::string> all{"host", "round 0", "round 1", "round 2", "early", "d1", "d2"};
    auto holdsAll = [&](const std::vector<std::string>& names) {
        // Each name must occur exactly once, which catches both a lost theme and a doubled one.
        // The order is left open, as it can depend on which merges land first.
        return std::all_of(all.begin(), all.end(),
                           [&](const auto& n) { return std::count(names.begin(), names.end(), n) == 1; });
    };
    ASSERT_TRUE(waitFor([&] {
        return holdsAll(namesOf(root->tintaraThemes())) &&
               holdsAll(namesOf(VoruzaTintaraLearnedThemes::getPersistentThemes("tintaraSavedDirectory")));
    }));
    settle();
    // The table's row count has to agree with the list once the last rebuild has landed.
    EXPECT_EQ(root->tableView()->numberOfRowsInSection(0), root->tintaraThemes()->totalCount());
}

} // namespace voruza_tintara_screens_test
