/*
 * Drives the theme browser as a host application would: a factory call makes the navigation
 * controller, a window shows it, and real touches, segues, notices and setters act on it. The
 * shared fixture gives each test its own temporary directory, window and clock, and the tests read
 * the result from the palette, the search screen, the error screens or the navigation bar. Work
 * that the screens put off shows only after settle(), so nearly every action is followed by it
 * before the checks. Lists handed back by the search screen collect in one record that the tests
 * clear between rounds. The registered font names are the exception to per-test state, as they are
 * gathered once for the whole process.
 */
#include "color/firstgen/VoruzaTintara.h"
#include "color/firstgen/VoruzaTintaraNavigationController.h"
#include "color/firstgen/VoruzaTintaraNetworkErrorViewController.h"
#include "color/firstgen/VoruzaTintaraPaletteViewController.h"
#include "color/firstgen/VoruzaTintaraSearchPaletteBaseTableViewController.h"
#include "color/firstgen/VoruzaTintaraSearchPaletteContainerViewController.h"
#include "color/firstgen/VoruzaTintaraSearchPaletteMyThemesMainViewController.h"
#include "color/firstgen/VoruzaTintaraViewConstants.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/containers/Storyboard.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace voruza_tintara_shell_test {

namespace {

// The faces the browser registers, as the common interface's loader hears them; installed before any test
// runs, since registering happens once per process.
std::vector<std::string>& registeredFonts()
{
    // A function-local static is built on first use, so it is ready whichever static initialiser
    // or callback asks first. It is not cleared between tests, so names pile up over the whole
    // run.
    static std::vector<std::string> names;
    return names;
}

// SetUp of a global environment runs once before the first test and TearDown once after the last,
// unlike the fixture's, which run around each test. The loader has to be in place before a test
// opens a browser, or the names would go unheard.
struct FontLoaderEnvironment : ::testing::Environment {
    void SetUp() override
    {
        twk::setCustomFontLoader([](const std::string& name) { registeredFonts().push_back(name); });
    }
    void TearDown() override { twk::setCustomFontLoader(nullptr); }
};
// The initialiser is what matters: it adds the environment during static initialisation, before
// the tests are started. googletest takes ownership of the object and deletes it, so nothing here
// may delete it.
[[maybe_unused]] auto* const fontLoaderEnvironment = ::testing::AddGlobalTestEnvironment(new FontLoaderEnvironment);

// Sets only the name and the id; whatever else a theme holds stays as create() leaves it.
VoruzaTintaraThemePtr theme(const char* name, std::int64_t id)
{
    auto t = VoruzaTintaraTheme::create();
    t->name = name;
    t->themeId = id;
    return t;
}

// Keeps the list's own order, so comparing the result checks order as well as content. A theme
// without a name becomes "?", which shows up as a mismatch instead of reading an empty optional.
// The list and its inner array must not be null, as both are dereferenced.
std::vector<std::string> namesOf(const std::shared_ptr<VoruzaTintaraThemes>& list)
{
    std::vector<std::string> names;
    for (const auto& t : *list->tintarathemesMutable())
        names.push_back(t->name.value_or("?"));
    return names;
}

// A browser in a 330-point-wide window, as a popover holds it, at scale 2 on the manual clock.
class TintaraShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // PELLOC_SOURCE_DIR has to be a string literal, because the path is formed by joining
        // adjacent literals at compile time. Bundle and fonts are set before any window or browser
        // exists, so that whatever loads later finds them.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ui::AppearanceRecorder::shared().reset();
        // mkdtemp overwrites the trailing X characters in place, so the pattern must be a writable
        // array and not a pointer to a literal. The finished path is then copied into the member
        // and outlives this function.
        char pattern[] = "/tmp/pelloc-tintara-shell-XXXXXX";
        dir = mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        // The screen gets its size before the window is made, because the window copies its frame
        // from the screen's bounds.
        ui::Screen::mainScreen()->setBounds({0, 0, 330, 500});
        ui::Screen::mainScreen()->setScale(2);
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        window->makeKeyAndVisible();
        touches = std::make_unique<ui::testing::TouchDriver>(window);
    }
    void TearDown() override
    {
        // Teardown runs against the order of creation: the touch driver was built on the window,
        // so it goes first, then the window, then the browser it showed.
        touches = nullptr;
        window = nullptr;
        browser = nullptr;
        ui::AppearanceRecorder::shared().reset();
        // These settings are process-wide and would carry over into the next test. The
        // built-resources path is reset here for every test although only one changes it. The file
        // roots leave the temporary directory before it is deleted.
        ns::Bundle::setMainBundlePath("");
        ns::Bundle::setBuiltResourcesPath("");
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(dir);
    }
    // Returns void because ASSERT_TRUE leaves the function with a plain return. Tests that need
    // other bundle paths must set them before calling this, since the browser is created here.
    void open()
    {
        browser = VoruzaTintara::factoryInitialTintaraNavigationController();
        ASSERT_TRUE(browser);
        window->setRootViewController(browser);
        settle();
    }
    // Advances the manual clock first, so that posted work and transitions run, and lays out
    // afterwards, so that frames reflect what they changed. Reading a frame or tapping before this
    // could use stale positions.
    void settle()
    {
        app.advance(1);
        window->layoutIfNeeded();
    }
    // Takes the bottom of the navigation stack, so it finds the palette whatever has been pushed
    // over it, whereas top() follows the visible screen. The cast gives null if the root is of
    // another class.
    std::shared_ptr<VoruzaTintaraPaletteViewController> palette() const
    {
        return std::dynamic_pointer_cast<VoruzaTintaraPaletteViewController>(browser->viewControllers().front());
    }
    // Gives null when the top screen is not a T, so a test can check which screen is showing just
    // by asserting the result.
    template <class T> std::shared_ptr<T> top() const
    {
        return std::dynamic_pointer_cast<T>(browser->topViewController());
    }
    // The search screen made by the storyboard, given recording completions, pushed over the palette.
    std::shared_ptr<VoruzaTintaraSearchPaletteContainerViewController> pushSearch()
    {
        // Instantiated directly instead of through the palette's segue, so the completions are the
        // test's own. Each one adds its tag with the list, which tells the tests which of the
        // three lists was handed back and how many times.
        auto search = std::dynamic_pointer_cast<VoruzaTintaraSearchPaletteContainerViewController>(
            VoruzaTintara::storyboard()->instantiateViewControllerWithIdentifier(tintara::kSearchScene));
        search->setTintaraRandomThemesCompletion([this](const auto& l) { handed.emplace_back("random", l); });
        search->setTintaraPopularThemesCompletion([this](const auto& l) { handed.emplace_back("popular", l); });
        search->setTintaraMyThemesCompletion([this](const auto& l) { handed.emplace_back("mine", l); });
        browser->pushViewController(search, true);
        settle();
        return search;
    }
    void tapSegment(VoruzaTintaraSearchPaletteContainerViewController& search, int segment)
    {
        auto control = search.segmentedControlMainChoices();
        const ui::Rect frame = control->convertRectToView(control->bounds(), window.get());
        // Aims at the middle of the segment, taking three of equal width. With a width of 300,
        // segment 2 gives 300 * 2.5 / 3 = 250, the centre of the last third. The frame is
        // converted to window coordinates first, as the touch driver works on the window.
        touches->tap({frame.origin.x + frame.size.width * (segment + 0.5) / 3, frame.origin.y + frame.size.height / 2});
        settle();
    }
    void render(const std::string& name)
    {
        window->layoutIfNeeded();
        // The drawing happens on every run, so the compositor is exercised even when no file is
        // wanted. A PNG is written only if PELLOC_TEST_PNG_DIR is set; the dir in that condition
        // hides the fixture's member of the same name.
        const cg::Image image = ca::Compositor::renderImage(*window->layer(), 2);
        if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(image, (std::filesystem::path(dir) / (name + ".png")).string(), cg::ImageType::PNG);
    }

    // Declared first, so it is constructed before the other members and destroyed after them: the
    // window and browser never outlive the application scope.
    ui::testing::ApplicationScope app;
    std::string dir;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::testing::TouchDriver> touches;
    std::shared_ptr<VoruzaTintaraNavigationController> browser;
    // One entry per completion call, in call order: the tag and the list as received. It keeps
    // growing within a test until cleared.
    std::vector<std::pair<std::string, std::shared_ptr<VoruzaTintaraThemes>>> handed;
};

} // namespace

TEST_F(TintaraShellTest, TheFactoryGivesTheNavigationControllerWithThePaletteOnTopAndItsBarTitles)
{
    open();
    auto root = palette();
    ASSERT_TRUE(root);
    EXPECT_EQ(browser->paletteViewController(), root);
    EXPECT_EQ(browser->navigationBarTintaraNavigationBar(), browser->navigationBar());
    // Both the attributes and the font inside them are optional, so they are asserted before being
    // dereferenced.
    const auto title = browser->navigationBar()->titleTextAttributes();
    ASSERT_TRUE(title && title->font);
    EXPECT_EQ(*title->font, VoruzaTintaraViewConstants::uiLightFontWithSize(21));
    EXPECT_EQ(title->foregroundColor, (cg::Color{1, 1, 1, 1}));
    EXPECT_EQ(root->navigationItem()->title(), "Color Themes");
    EXPECT_NE(VoruzaTintara::factoryInitialTintaraNavigationController(), browser) << "a second, separate browser";

    // The extra factory call just above has already run, so a second registration would show here
    // as six names instead of three. Because the record covers the whole process, the check also
    // holds when other tests opened browsers earlier.
    EXPECT_EQ(registeredFonts(),
              (std::vector<std::string>{"VoruzaClean-Regular", "VoruzaClean-Light", "VoruzaClean-Bold"}))
        << "in this order, once per process";
    EXPECT_EQ(VoruzaTintaraViewConstants::uiBoldFontWithSize(14), *cg::Font::fontWithName("VoruzaClean-Bold", 14));
    EXPECT_EQ(VoruzaTintaraViewConstants::panelBorderPadding(), 5.0);
}

TEST_F(TintaraShellTest, WithoutTheBundleTheMainBundleServesAndTextsShowTheirKeys)
{
    char pattern[] = "/tmp/pelloc-tintara-nobundle-XXXXXX";
    // This local hides the fixture's dir, so the fixture's own directory is still removed by
    // TearDown and this one at the end of the test.
    const std::string dir = mkdtemp(pattern);
    ns::Bundle::setMainBundlePath(dir);
    ns::Bundle::setBuiltResourcesPath(dir + "/built");
    // The directory just made is empty, so there is no separate framework bundle to find and the
    // lookup falls back to the main one.
    EXPECT_EQ(VoruzaTintara::getFrameworkBundle()->bundlePath(), ns::Bundle::mainBundle()->bundlePath());
    open();
    ASSERT_TRUE(palette());
    EXPECT_EQ(ui::Storyboard::storyboardWithName(VoruzaTintara::kStoryboardName, ns::Bundle::mainBundle()),
              VoruzaTintara::storyboard());
    // The error screen serves as the sample because it has both a label and a title. With no
    // string tables to read, a lookup returns the key it was given, so the raw identifiers appear.
    palette()->performSegueWithIdentifier(tintara::kInternetOutSegue, nullptr);
    settle();
    auto error = top<VoruzaTintaraNetworkErrorViewController>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->labelYouAreNotConnectedToTheInternet()->text(),
              "IDS_CAPTION_NETWORK_ERROR_NO_CONNECTION_TO_INTERNET");
    EXPECT_EQ(error->navigationItem()->title(), "IDS_CAPTION_NAVIGATIONBAR_TEXT");
    (void)ns::testing::removeTree(dir);
}

TEST_F(TintaraShellTest, TheSearchScreenOpensOnThePopularListWithTheCloseImageAndAStoppedSpinner)
{
    open();
    // Without a client the lists load nothing, so the screen stays as it opened.
    palette()->performSegueWithIdentifier(tintara::kSearchSegue, nullptr);
    settle();
    auto search = top<VoruzaTintaraSearchPaletteContainerViewController>();
    ASSERT_TRUE(search);
    auto tabs = search->tabBarController();
    ASSERT_TRUE(tabs);
    // The tab bar stays hidden because the segmented control does the switching; the tab
    // controller only holds the three pages.
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    EXPECT_EQ(search->segmentedControlMainChoices()->selectedSegmentIndex(), 1);
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    auto popular =
        std::dynamic_pointer_cast<VoruzaTintaraSearchPalettePopularTableViewController>(tabs->selectedViewController());
    ASSERT_TRUE(popular);
    EXPECT_EQ(popular->cellIdentifier(), "popularThemesTableViewCell");
    // Being selected is not enough: the list's view must also sit inside the container view, or
    // nothing of it would be seen.
    EXPECT_TRUE(popular->view()->isDescendantOfView(search->viewContainerView().get()));

    EXPECT_EQ(search->navigationItem()->title(), "Tap themes to add them");
    EXPECT_TRUE(search->navigationItem()->hidesBackButton());
    EXPECT_EQ(search->segmentedControlMainChoices()->titleForSegmentAtIndex(2), "My Themes");
    EXPECT_EQ(search->segmentedControlMainChoices()->titleTextAttributesForState(ui::ControlStateHighlighted)->font,
              VoruzaTintaraViewConstants::uiBoldFontWithSize(14));
    auto item = search->navigationItem()->rightBarButtonItem();
    ASSERT_EQ(item, search->barButtonItem());
    ASSERT_TRUE(search->imageClose() && search->imageCheck());
    EXPECT_TRUE(search->doShowButtonClosedX());
    // The picture and its rendering mode are checked apart: the data tells which picture is shown,
    // and the mode keeps the bar from tinting it.
    EXPECT_EQ(item->image().data(), search->imageClose().data());
    EXPECT_EQ(item->image().renderingMode(), cg::ImageRenderingMode::AlwaysOriginal);
    EXPECT_FALSE(search->activityIndicatorViewMain()->isAnimating());
    EXPECT_EQ(browser->navigationBar()->bounds(), (ui::Rect{0, 0, 330, 47}));
    render("tintara_search_close");

    // The lists' notices change the button and the spinner on a later pass of the main loop.
    auto& centre = ns::NotificationCenter::defaultCenter();
    // The value for kDoShowClosedX picks the picture: false gives the check image, true the close
    // image.
    centre.postNotificationName(kSearchTintaraPaletteSelectedButtonNotification, nullptr,
                                ns::Dictionary::create({{kDoShowClosedX, ns::Value(false)}}));
    centre.postNotificationName(kSearchTintaraPaletteSelectedActivityIndicatorNotification, nullptr,
                                ns::Dictionary::create({{kDoStartSpinner, ns::Value(true)}}));
    // Posting a notification calls its observers before returning, so an unchanged image here
    // shows that the screen itself defers the update. It takes effect in the settle() that
    // follows.
    EXPECT_EQ(item->image().data(), search->imageClose().data()) << "not at once";
    settle();
    EXPECT_EQ(item->image().data(), search->imageCheck().data());
    EXPECT_TRUE(search->activityIndicatorViewMain()->isAnimating());
    render("tintara_search_check");

    // Segment and tab stay equal, each way.
    for (int segment : {0, 2, 1, 2, 0}) {
        // The screen starts on segment 1, so the order 0, 2, 1, 2, 0 changes the selection at each
        // step and covers neighbouring moves as well as jumps across the middle. A tap that failed
        // to register would leave the old index and fail at once.
        tapSegment(*search, segment);
        EXPECT_EQ(search->segmentedControlMainChoices()->selectedSegmentIndex(), segment);
        EXPECT_EQ(tabs->selectedIndex(), std::size_t(segment));
    }
    // The third tab is a page that wraps its list, so the list is reached through myThemesList()
    // and not by casting the tab itself.
    auto page =
        std::dynamic_pointer_cast<VoruzaTintaraSearchPaletteMyThemesMainViewController>(tabs->viewControllers()[2]);
    ASSERT_TRUE(page && page->myThemesList());

    // Gone from the screen, it hears no more notices.
    centre.postNotificationName(kSearchTintaraPaletteSelectedButtonNotification, nullptr,
                                ns::Dictionary::create({{kDoShowClosedX, ns::Value(false)}}));
    // The flag must be false before the pop, because the last notice asks for true: a screen that
    // still listened would flip it and fail the final check.
    ASSERT_FALSE(search->doShowButtonClosedX());
    // The local pointer keeps the popped screen alive, so its flag can still be read after it has
    // left the stack.
    browser->popViewControllerAnimated(false);
    settle();
    centre.postNotificationName(kSearchTintaraPaletteSelectedButtonNotification, nullptr,
                                ns::Dictionary::create({{kDoShowClosedX, ns::Value(true)}}));
    EXPECT_FALSE(search->doShowButtonClosedX());
}

TEST_F(TintaraShellTest, TheRightBarButtonHandsTheTickedThemesBackInRowOrder)
{
    open();
    auto one = theme("one", 1), three = theme("three", 3), five = theme("five", 5);
    auto search = pushSearch();
    auto tabs = search->tabBarController();
    auto popular =
        std::dynamic_pointer_cast<VoruzaTintaraSearchPaletteBaseTableViewController>(tabs->viewControllers()[1]);
    // The keys are row numbers, entered as 5, 1, 3. The list handed back must read 1, 3, 5, so the
    // row decides the order and not the order of ticking.
    popular->selectingTintaraThemes() = {{5, five}, {1, one}, {3, three}};
    search->barButtonItem()->sendAction(nullptr);
    settle();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].first, "popular");
    EXPECT_EQ(namesOf(handed[0].second), (std::vector<std::string>{"one", "three", "five"}));
    // The list the table keeps as its selection is the very object given to the completion, not an
    // equal copy.
    EXPECT_EQ(popular->selectedTintaraThemes(), handed[0].second);
    EXPECT_EQ(browser->topViewController(), palette()) << "unwound to the palette";
    EXPECT_FALSE(palette()->shouldUpdateViewModel());

    // Nothing ticked: an empty list, which closes the screen.
    handed.clear();
    // A fresh screen is pushed each round because the button has just unwound the last one. The
    // record was cleared first, so the size check again expects exactly one call.
    search = pushSearch();
    search->barButtonItem()->sendAction(nullptr);
    settle();
    ASSERT_EQ(handed.size(), 1u);
    // The completion is called even with nothing ticked, and it gets a real list with a count of 0
    // rather than null.
    EXPECT_EQ(handed[0].second->totalCount(), 0);

    // Segment 2: the my-themes list inside its page.
    handed.clear();
    search = pushSearch();
    // The visible segment decides both which list is read and which completion is called, so this
    // tap turns the tag from "popular" into "mine".
    tapSegment(*search, 2);
    auto page = std::dynamic_pointer_cast<VoruzaTintaraSearchPaletteMyThemesMainViewController>(
        search->tabBarController()->viewControllers()[2]);
    ASSERT_TRUE(page && page->myThemesList());
    page->myThemesList()->selectingTintaraThemes() = {{0, three}};
    search->barButtonItem()->sendAction(nullptr);
    settle();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].first, "mine");
    EXPECT_EQ(namesOf(handed[0].second), std::vector<std::string>{"three"});
}

TEST_F(TintaraShellTest, HostSettingsReachThePalette)
{
    open();
    auto root = palette();
    auto info = VoruzaTintaraClientInfo::create();
    browser->setTintaraClientInfo(info);
    ASSERT_TRUE(root->tintaraClient());
    EXPECT_EQ(root->tintaraClient()->tintaraClientInfo(), info);

    int signIns = 0;
    browser->setCirraneSignInCompletion([&] { ++signIns; });
    // Passing null must leave the earlier callback in place. Calling it afterwards and counting
    // one sign-in proves that it is the original closure and not just some non-empty one.
    browser->setCirraneSignInCompletion(nullptr);
    ASSERT_TRUE(root->tintaraCirraneSignInCompletion()) << "an empty sign-in completion is ignored";
    root->tintaraCirraneSignInCompletion()();
    EXPECT_EQ(signIns, 1);
    browser->setCirraneSignUpCompletion([] {});
    browser->setCirraneSignUpCompletion(nullptr);
    EXPECT_TRUE(root->tintaraCirraneSignUpCompletion());
    browser->setTintaraCompletion([](const auto&, const auto&) {});
    EXPECT_TRUE(root->tintaraCompletion());
    // Here null has the opposite effect to the sign-in and sign-up setters: it removes the
    // callback, so a host can withdraw it.
    browser->setTintaraCompletion(nullptr);
    EXPECT_FALSE(root->tintaraCompletion()) << "an empty pick completion clears";

    // Pairs a setter on the browser with a probe on the palette, so one loop covers five setters
    // of the same shape. The name goes into the failure message, since the same check serves all
    // rows.
    struct Forward {
        const char* name;
        std::function<void(VoruzaTintaraThemesBlock)> set;
        std::function<bool()> reached;
    };
    const Forward forwards[] = {
        {"sync to", [&](auto c) { browser->setTintaraSyncToCloudCompletion(c); },
         [&] { return bool(root->tintaraSyncToCloudCompletion()); }},
        {"sync from", [&](auto c) { browser->setTintaraSyncFromCloudCompletion(c); },
         [&] { return bool(root->tintaraSyncFromCloudCompletion()); }},
        {"mine", [&](auto c) { browser->setTintaraMyThemeCompletion(c); },
         [&] { return bool(root->tintaraMyThemesCompletion()); }},
        {"popular", [&](auto c) { browser->setTintaraPopularThemeCompletion(c); },
         [&] { return bool(root->tintaraPopularThemesCompletion()); }},
        {"random", [&](auto c) { browser->setTintaraRandomThemeCompletion(c); },
         [&] { return bool(root->tintaraRandomThemesCompletion()); }},
    };
    for (const auto& f : forwards) {
        // No settle() is needed between setting and probing: the browser passes the callback on
        // within the call.
        f.set([](const auto&) {});
        EXPECT_TRUE(f.reached()) << f.name;
    }
    browser->setTintaraErrorComplete([](const ns::ErrorPtr&) {});
    EXPECT_TRUE(root->tintaraErrorCompletion());

    browser->setIsPenTheSource(true);
    browser->setIsPenTheCirraneAccountOwner(true);
    EXPECT_TRUE(browser->isPenTheSource() && root->isPenTheSource());
    EXPECT_TRUE(browser->isPenTheCirraneAccountOwner() && root->isPenTheCirraneAccountOwner());

    // The lists, given before the palette loads (once loaded it rebuilds them at once).
    auto host = VoruzaTintara::factoryInitialTintaraNavigationController();
    host->setTintaraClientInfo(info);
    // This second browser is never put in a window, so its palette has no view yet. Asking for the
    // view would load it and change the case under test, hence the isViewLoaded() check.
    auto unloaded = host->paletteViewController();
    ASSERT_TRUE(unloaded && !unloaded->isViewLoaded());
    auto given = VoruzaTintaraThemes::create();
    given->setTintarathemesMutable({theme("a", 1), theme("b", 2)});
    host->setThemesForTintara(given);
    host->defaultThemesForTintara(given);
    // The palette must hold a different list object with the same themes in the same order, so
    // that later additions go into its own list.
    EXPECT_NE(unloaded->ownedTintaraThemes(), given) << "a list of its own";
    EXPECT_EQ(namesOf(unloaded->ownedTintaraThemes()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(unloaded->ownedTintaraThemes()->totalCount(), 2);
    EXPECT_EQ(namesOf(unloaded->defaultThemes()), (std::vector<std::string>{"a", "b"}));
    // A single added theme goes to the front: a, b becomes new, a, b.
    host->addThemeForTintara(theme("new", 3));
    EXPECT_EQ(namesOf(unloaded->ownedTintaraThemes()), (std::vector<std::string>{"new", "a", "b"}));
}

TEST_F(TintaraShellTest, TheBarColourAndTitleFollowTheHostAsFarAsGiven)
{
    open();
    auto bar = browser->navigationBarTintaraNavigationBar();
    const auto tint = bar->barTintColor();
    const auto titleAtLoad = bar->titleTextAttributes();
    // Takes the bar out of the view tree and puts it back, so each check sees the colours as they
    // stand after a re-entry. The captured pointer keeps the bar alive while it has no superview.
    auto reenter = [&] {
        bar->removeFromSuperview();
        browser->view()->addSubview(bar);
        window->layoutIfNeeded();
    };

    // With no colour given, the values recorded after loading must survive re-entry untouched.
    browser->setNavigationBarColor(std::nullopt, std::nullopt, std::nullopt);
    reenter();
    EXPECT_EQ(bar->barTintColor(), tint);
    EXPECT_EQ(bar->titleTextAttributes(), titleAtLoad);

    const cg::Color red{1, 0, 0, 1}, green{0, 1, 0, 1};
    // The first argument reaches the bar's tint alone; the title keeps its attributes from load.
    browser->setNavigationBarColor(red, std::nullopt, std::nullopt);
    reenter();
    EXPECT_EQ(bar->barTintColor(), red);
    EXPECT_EQ(bar->titleTextAttributes(), titleAtLoad);

    // The third argument colours the title. It replaces the whole attribute set instead of merging
    // into it, so the font set at load is dropped and the label falls back to the bar's bold
    // 17-point system font.
    browser->setNavigationBarColor(std::nullopt, std::nullopt, green);
    reenter();
    ASSERT_TRUE(bar->titleTextAttributes());
    EXPECT_EQ(bar->titleTextAttributes()->font, std::nullopt) << "the font set at load is gone";
    EXPECT_EQ(bar->titleTextAttributes()->foregroundColor, green);
    EXPECT_EQ(bar->titleLabel()->font(), cg::Font::boldSystemFont(17)) << "the bar's own default";
}

TEST_F(TintaraShellTest, EachErrorSceneShowsItsOwnTextAndRetryGoesBackToThePalette)
{
    open();
    // One row per error scene: the segue that opens it, which of the two labels it should connect,
    // the expected text and the name of the rendered picture.
    struct Scene {
        const char* segue;
        bool noConnection;
        const char* text;
        const char* png;
    };
    for (const Scene& scene : {Scene{tintara::kInternetOutSegue, true, "You are not connected to the internet.",
                                     "tintara_error_no_connection"},
                               Scene{tintara::kNetworkErrorSegue, false,
                                     "Something went wrong while loading the themes.", "tintara_error_other"}}) {
        // Adds the segue name to any failure in this round, as both scenes run through the same
        // lines.
        SCOPED_TRACE(scene.segue);
        palette()->performSegueWithIdentifier(scene.segue, nullptr);
        settle();
        auto error = top<VoruzaTintaraNetworkErrorViewController>();
        ASSERT_TRUE(error);
        // Both scenes share one controller class with two label outlets. An outlet the scene does
        // not connect stays null, which is why the other label is expected to be empty.
        auto shown = scene.noConnection ? error->labelYouAreNotConnectedToTheInternet()
                                        : error->labelItLooksLikeSomethingWentWrong();
        auto other = scene.noConnection ? error->labelItLooksLikeSomethingWentWrong()
                                        : error->labelYouAreNotConnectedToTheInternet();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->text(), scene.text);
        EXPECT_FALSE(other) << "each scene connects its own label";
        EXPECT_EQ(error->buttonTapHereToRetry()->titleForState(ui::ControlStateNormal), "Tap here to try again");
        EXPECT_TRUE(error->navigationItem()->hidesBackButton());
        EXPECT_EQ(error->barButtonItemRightButton()->image().renderingMode(), cg::ImageRenderingMode::AlwaysOriginal);
        // The switch is shared by all views, so a screen that left it off would stop animations
        // everywhere else too.
        EXPECT_TRUE(ui::View::areAnimationsEnabled());
        render(scene.png);

        const ui::Rect button =
            error->buttonTapHereToRetry()->convertRectToView(error->buttonTapHereToRetry()->bounds(), window.get());
        // Taps the centre of the button in window coordinates, so the press travels through hit
        // testing and not through a direct call to the action.
        touches->tap({button.origin.x + button.size.width / 2, button.origin.y + button.size.height / 2});
        settle();
        EXPECT_TRUE(top<VoruzaTintaraSearchPaletteContainerViewController>())
            << "the palette read the flag on the unwind and opened the search screen again";
        // Retry leaves the search screen on top, so the stack is cut back to the palette before
        // the error screen is tried again.
        browser->popToRootViewControllerAnimated(false);
        settle();

        // Pushes the same object that was pressed, kept alive by the local pointer; a new one
        // would start with a clear flag and prove nothing.
        browser->pushViewController(error, false);
        settle();
        EXPECT_FALSE(error->isRetryPressed()) << "coming back clears it";
        // Leaves the palette on top, where the next scene's segue has to start.
        browser->popViewControllerAnimated(false);
        settle();
    }
}

} // namespace voruza_tintara_shell_test
