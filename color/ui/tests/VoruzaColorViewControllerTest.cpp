/*
 * Runs the whole colour panel as a window's root controller and checks its tabs, its library
 * button, the colours it sends to its host, the host's themes and its link to the stored and
 * fetched themes. Most tests call open, which picks the device and options and lets the panel
 * settle, then act on the panel and read its state or the recording host's log. Phone and tablet
 * differ in when the view loads and when colours are sent, so the device is set before the panel
 * exists. Themes, client info and the store are shared by the process, so what a test puts there
 * has to be taken out again.
 */
#include "color/ui/VoruzaColorViewController.h"

#include "PanelTestSupport.h"

#include "color/model/VoruzaColor.h"
#include "color/ui/VoruzaColorDesignerMainViewController.h"
#include "color/ui/sliders/VoruzaColorRGBSliderViewController.h"
#include "color/ui/VoruzaColorWheelViewController.h"
#include "color/service/VoruzaColorClientInfo.h"
#include "color/service/VoruzaColorSyncManager.h"
#include "color/service/testing/VoruzaColorThemeServer.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/net/Reachability.h"

#include <atomic>
#include "color/ui/VoruzaColorViewConstants.h"
#include "model/storage/library/VoruzaColorTheme.h"
#include "platform/foundation/objects/NotificationCenter.h"

#include <cmath>

namespace {

// Logs the host callbacks with the colour's hex, or "nil".
class RecordingHost : public VoruzaColorPickerControllerDelegate {
public:
    void colorPickerControllerColorChanged(const std::optional<ui::Color>& color) override { note("changed", color); }
    void colorPickerControllerColorSet(const std::optional<ui::Color>& color) override { note("set", color); }
    void dismissColorPickerController(VoruzaColorViewController&) override { log.push_back("dismiss"); }
    void colorPickerColorHistoryCleared() override { log.push_back("cleared"); }
    std::vector<std::string> log;

private:
    // The colour is written as a decimal number, so 0x00ff00 is logged as "changed:65280". The
    // fixture's hex() formats the expected values in the same way.
    void note(const char* what, const std::optional<ui::Color>& color)
    {
        log.push_back(std::string(what) + ":" +
                      (color ? std::to_string(VoruzaColor::initWithColor(*color)->hex()) : std::string("nil")));
    }
};

class PanelRootTest : public colorui::testing::PanelTest {
protected:
    void TearDown() override
    {
        // The test lets go of the panel before the shared themes are emptied and the base fixture
        // is taken down.
        panel.reset();
        // The host themes live in the process's model: no later test starts with these.
        VoruzaColorAppModel::sharedModel().appThemeCollection->removeAllObjects();
        PanelTest::TearDown();
    }
    // Makes a fresh panel and shows it; a test may call it again, and the host with its log
    // carries over. Device and screen come first because a tablet loads its view during create. A
    // phone loads it on becoming the root controller, when the options are already set. The second
    // that follows lets pending work finish before anything is checked.
    void open(ns::Device::Idiom idiom, std::uint64_t options, std::uint64_t initialView = 0)
    {
        ns::Device::setUserInterfaceIdiom(idiom);
        useScreen(idiom == ns::Device::Idiom::Pad ? 320 : 320, idiom == ns::Device::Idiom::Pad ? 600 : 568);
        panel = VoruzaColorViewController::create();
        panel->setDelegate(host);
        panel->setColorPickerViewOptions(options);
        panel->setInitialColorPickerView(initialView);
        window->setRootViewController(panel);
        app.advance(1.0);
        window->layoutIfNeeded();
    }
    std::shared_ptr<VoruzaColorWheelViewController> wheel() const { return panel->colorPickerVC()->colorWheelVC(); }
    static std::string hex(unsigned long v) { return std::to_string(v); }

    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    std::shared_ptr<VoruzaColorViewController> panel;
};

TEST_F(PanelRootTest, OptionsChooseTheTabsAndTheFirstOne)
{
    // The options are bits: 1 is the wheel, 2 My Themes and 4 Explore, while views are numbered 0,
    // 1 and 2 in that order. Options 6 lack the wheel, so a first view of 0 becomes 1; options 5
    // lack My Themes, so 1 becomes 0.
    struct Case {
        std::uint64_t options, initialView;
        std::size_t buttons;
        bool header;
        std::uint64_t shown;
    };
    // 0 reads as 7; one tab has no header; a missing tab moves the first view to another.
    const Case cases[] = {{0, 0, 3, true, 0},  {1, 0, 0, false, 0}, {2, 0, 0, false, 1},
                          {4, 0, 0, false, 2}, {6, 0, 2, true, 1},  {5, 1, 2, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        // A phone loads the view when it is shown, after the options are set.
        open(ns::Device::Idiom::Phone, c.options, c.initialView);
        EXPECT_EQ(panel->colorPickerViewOptions(), c.options ? c.options : 7u);
        EXPECT_EQ(panel->headerButtons().size(), c.buttons);
        EXPECT_EQ(panel->subHeaderHeightConstraint->constant(), c.header ? 45 : 0);
        EXPECT_EQ(panel->initialColorPickerView(), c.shown);
        const std::shared_ptr<ui::ViewController> wanted =
            c.shown == 2   ? std::static_pointer_cast<ui::ViewController>(panel->exploreVC())
            : c.shown == 1 ? std::static_pointer_cast<ui::ViewController>(panel->myThemesVC())
                           : std::static_pointer_cast<ui::ViewController>(panel->pickerNavVC());
        EXPECT_EQ(panel->currentVC(), wanted);
    }
}

TEST_F(PanelRootTest, ALongLibraryNameGivesAButtonOneHundredWideAndTheRowIsCentredAsForMyThemes)
{
    // Named before opening, so that the first layout already has the long title.
    library->setName("An exceedingly long library name for the header");
    open(ns::Device::Idiom::Phone, 7);
    app.advance(0.1);
    const auto& buttons = panel->headerButtons();
    ASSERT_EQ(buttons.size(), 3u);
    // The library button is the third in the row, although its view has number 1.
    EXPECT_EQ(buttons[2]->frame().width(), 100);
    const cg::Font font = VoruzaColorViewConstants::uiLightFontWithSize(14);
    auto width = [&](const std::string& t) { return cg::measureText(t, cg::TextStyle{font}).width; };
    long total = 0;
    // Rebuilds the row's expected width: each title's text plus 10, cut to a whole number after
    // every addition. "My Themes" is measured in place of the real library name, so the long name
    // does not move the row.
    for (const std::string& title : {std::string("Color Wheel"), std::string("Explore"), std::string("My Themes")}) {
        total = static_cast<long>(total + width(title) + 10);
    }
    // The row starts at half of what the total and 52 leave of 320, without the fraction. A total
    // of 200 would give (320 - 252) × 0.5 = 34.
    EXPECT_EQ(buttons[0]->frame().minX(), std::trunc((320 - (total + 52.0)) * 0.5));

    // The notice retitles it; the same name again changes nothing.
    library->setName("Sea");
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaColorDesignCurrentLibraryChangedNotification);
    app.advance(0.1);
    EXPECT_EQ(panel->myThemesButton->currentTitle(), std::optional<std::string>("Sea"));
    const ui::Rect placed = buttons[0]->frame();
    EXPECT_GT(placed.minX(), std::trunc((320 - (total + 52.0)) * 0.5)) << "re-centred for the shorter name";
    // A frame that no layout would produce: if it survives the call, nothing was laid out.
    buttons[0]->setFrame({0, 0, 1, 1});
    panel->handleLibraryNameChange();
    app.advance(0.1);
    EXPECT_EQ(buttons[0]->frame(), (ui::Rect{0, 0, 1, 1})) << "the same name lays nothing out";
}

TEST_F(PanelRootTest, TheLibraryTabFollowsTheSignInWhateverTheLibraryIsCalled)
{
    for (const bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn);
        // The sign-in is settled before the panel opens, so the tab is first built from it and
        // must then keep that state through the renaming.
        if (signedIn)
            auth.signIn("user-1");
        else
            auth.signOut();
        open(ns::Device::Idiom::Phone, 7);
        app.advance(0.1);
        EXPECT_EQ(panel->myThemesButton->isEnabled(), signedIn);
        // A new library name retitles the tab and leaves it as the sign-in has it.
        library->setName(signedIn ? "Sea" : "Sky");
        ns::NotificationCenter::defaultCenter().postNotificationName(
            VoruzaColorDesignCurrentLibraryChangedNotification);
        app.advance(0.1);
        EXPECT_EQ(panel->myThemesButton->currentTitle(), std::optional<std::string>(signedIn ? "Sea" : "Sky"));
        EXPECT_EQ(panel->myThemesButton->isEnabled(), signedIn);
    }
}

TEST_F(PanelRootTest, AHostHandingOverItsCloudEnablesTheLibraryTabOfTheSignedInUser)
{
    open(ns::Device::Idiom::Phone, 7);
    app.advance(0.1);
    EXPECT_FALSE(panel->myThemesButton->isEnabled());
    auth.signIn("user-1");
    // The panel gets back the cloud it already has: no new object is needed for the button to
    // follow a user who signed in after opening. It is checked at once, without letting time pass.
    panel->setCloud(panel->cloud());
    EXPECT_TRUE(panel->myThemesButton->isEnabled());
}

TEST_F(PanelRootTest, TheColourReachesTheHostAsTheDeviceSays)
{
    auto red = VoruzaColor::initWithHex(0xff0000);
    // Tablet: every change at once, a set as set then changed, and one more dismiss as it goes.
    open(ns::Device::Idiom::Pad, 7);
    panel->designerColorChanged(red);
    panel->designerColorSet(red);
    panel->viewWillDisappear(false);
    EXPECT_EQ(host->log, (std::vector<std::string>{"changed:" + hex(0xff0000), "set:" + hex(0xff0000),
                                                   "changed:" + hex(0xff0000), "dismiss"}));
    // A slider move reaches the host as a change (after the set of the marker it recolours).
    for (double value : {0.5, 0.4, 0.3}) {
        // Emptied on each pass, so the last entry must come from this move. Only the "changed:"
        // prefix is compared, as the slider value decides the colour.
        host->log.clear();
        wheel()->brightnessSlider()->setValue(value);
        wheel()->sliderChanged();
        ASSERT_FALSE(host->log.empty());
        EXPECT_EQ(host->log.back().rfind("changed:", 0), 0u);
        // Compares pointers: the panel holds the very colour object the wheel's screen holds, not
        // an equal copy.
        EXPECT_EQ(panel->currentVoruzaColor(), panel->colorPickerVC()->currentColor());
    }

    // Phone: nothing until OK, then changed, set and dismiss; the next opening starts there.
    host->log.clear();
    open(ns::Device::Idiom::Phone, 7);
    auto green = VoruzaColor::initWithHex(0x00ff00);
    panel->designerColorSet(green);
    EXPECT_TRUE(host->log.empty());
    panel->pickerColorChanged();
    EXPECT_EQ(host->log, (std::vector<std::string>{"changed:" + hex(0xff00), "set:" + hex(0xff00), "dismiss"}));
    // OK commits the colour, which makes it the starting colour from now on.
    EXPECT_EQ(panel->initialVoruzaColor()->hex(), 0xff00u);

    // Phone exit: no colour, and the committed colour stays.
    host->log.clear();
    // Blue is picked but never confirmed, so leaving drops it and the green from the OK above
    // remains.
    panel->designerColorSet(VoruzaColor::initWithHex(0x0000ff));
    panel->exitView();
    EXPECT_EQ(host->log, (std::vector<std::string>{"dismiss"}));
    EXPECT_EQ(panel->initialVoruzaColor()->hex(), 0xff00u);

    // A history colour with dismissal on a chosen colour: changed, set, then two dismisses.
    host->log.clear();
    panel->setDismissWhenColorChosen(true);
    panel->colorPickerVC()->historyColorSelected(ui::Color{1, 1, 0, 1});
    EXPECT_EQ(host->log,
              (std::vector<std::string>{"changed:" + hex(0xffff00), "set:" + hex(0xffff00), "dismiss", "dismiss"}));
}

TEST_F(PanelRootTest, OkBeforeAnyColourSendsNilAndKeepsTheLastCommittedColour)
{
    open(ns::Device::Idiom::Phone, 7);
    // A starting colour counts as committed but not as chosen, which is why OK still sends nil.
    panel->setInitialColor(ui::Color{0, 0, 1, 1});
    panel->pickerColorChanged();
    EXPECT_EQ(host->log, (std::vector<std::string>{"changed:nil", "set:nil", "dismiss"}));
    ASSERT_TRUE(panel->initialVoruzaColor());
    EXPECT_EQ(panel->initialVoruzaColor()->hex(), 0xffu);
    // With nothing chosen, the current colour is the starting blue after OK and not null, even
    // though the host was told nil.
    ASSERT_TRUE(panel->currentVoruzaColor());
    EXPECT_EQ(panel->currentVoruzaColor()->hex(), 0xffu);
    EXPECT_TRUE(panel->colorPickerVC()->initialColor());
}

TEST_F(PanelRootTest, HostThemesAreNamedAndFilledWithBlack)
{
    open(ns::Device::Idiom::Pad, 7);
    auto unnamed = VoruzaColorAppTheme::create();
    unnamed->swatchColors = {ui::Color{1, 0, 0, 1}, ui::Color{0, 1, 0, 1}, ui::Color{0, 0, 1, 1}};
    auto named = VoruzaColorAppTheme::create();
    named->title = "Dusk";
    named->authorName = "Ada";
    auto other = VoruzaColorAppTheme::create();
    // The list may hold other kinds of value; the string is passed over and takes no number.
    panel->setAppThemes({unnamed, named, std::string("not a theme"), other});
    // The panel already appeared in open, so its appearance is run again by hand now that the
    // themes are set.
    panel->viewWillAppear(false);
    const auto& themes = VoruzaColorAppModel::sharedModel().appThemeCollection->objects();
    ASSERT_EQ(themes.size(), 3u);
    EXPECT_EQ(themes[0]->label(), "App Theme 1");
    EXPECT_EQ(themes[1]->label(), "Dusk");
    EXPECT_EQ(themes[1]->authorName(), "Ada");
    // The number is the place among the themes kept: "Dusk" counts as the second, the string does
    // not count, so the fourth entry becomes App Theme 3.
    EXPECT_EQ(themes[2]->label(), "App Theme 3");
    const auto& colors = *themes[0]->colors();
    EXPECT_EQ(colors[0]->hex(), 0xff0000u);
    EXPECT_EQ(colors[2]->hex(), 0xffu);
    // Only three colours were given, so places 3 and 4 of the five are filled with black.
    EXPECT_EQ(colors[3]->hex(), 0u);
    EXPECT_EQ(colors[4]->hex(), 0u);
}

TEST_F(PanelRootTest, EditingAListedThemeOpensTheWheelOnItsChosenSwatch)
{
    open(ns::Device::Idiom::Pad, 7);
    auto listed = VoruzaColorAppTheme::create();
    listed->swatchColors = {ui::Color{1, 0, 0, 1}, ui::Color{0, 1, 0, 1}, ui::Color{0, 0, 1, 1}};
    panel->setAppThemes({listed});
    panel->viewWillAppear(false);
    auto theme = VoruzaColorAppModel::sharedModel().appThemeCollection->objects().at(0);
    // Chosen before editing starts, because editMyTheme opens the wheel on the swatch selected at
    // that moment. Index 1 is the second colour, green.
    theme->setSelectedIndex(1);
    panel->editMyTheme(theme);
    ASSERT_TRUE(panel->colorPickerVC()->currentColor());
    EXPECT_EQ(panel->colorPickerVC()->currentColor()->hex(), 0x00ff00u) << "the theme's chosen swatch, green";
}

TEST_F(PanelRootTest, TabsFadeInAndTheShownOneOnlyResizes)
{
    open(ns::Device::Idiom::Pad, 7);
    auto picker = panel->pickerNavVC()->view();
    ASSERT_EQ(panel->currentVC(), panel->pickerNavVC());
    // A wrong size on purpose, so that pressing the tab already shown has something visible to
    // correct.
    picker->setFrame({0, 0, 10, 10});
    panel->viewControlAction(*panel->colorWheelButton);
    EXPECT_EQ(picker->frame().size, panel->placeholderView->frame().size);
    EXPECT_TRUE(picker->isDescendantOfView(panel->placeholderView.get()));

    panel->viewControlAction(*panel->exploreButton);
    auto explore = panel->exploreVC()->view();
    EXPECT_EQ(explore->alpha(), 1) << "the final value at once";
    EXPECT_TRUE(picker->isDescendantOfView(panel->placeholderView.get())) << "the old one stays while it fades";
    // At 0.3 seconds the old view is still in place and at 0.5 it is gone, so it is removed when
    // the fade ends and not when the tab is pressed.
    app.advance(0.3);
    EXPECT_TRUE(picker->isDescendantOfView(panel->placeholderView.get()));
    app.advance(0.2);
    EXPECT_FALSE(picker->isDescendantOfView(panel->placeholderView.get()));
    EXPECT_TRUE(explore->isDescendantOfView(panel->placeholderView.get()));
    // Pressing a tab also records it as the first view, here 2 for Explore.
    EXPECT_EQ(panel->initialColorPickerView(), 2u);
}

TEST_F(PanelRootTest, RendersEachTabAt320By600)
{
    for (long tab : {0L, 1L, 2L}) {
        open(ns::Device::Idiom::Pad, 7, static_cast<std::uint64_t>(tab));
        // The history is set after opening and given a second to appear before the picture is
        // taken.
        panel->setColorHistory({ui::Color{0.9, 0.2, 0.2, 1}, ui::Color{0.2, 0.5, 0.9, 1}});
        app.advance(1.0);
        EXPECT_EQ(panel->view()->frame(), (ui::Rect{0, 0, 320, 600}));
        render(*window, "colour_panel_tab" + std::to_string(tab) + ".png");
    }
}

TEST_F(PanelRootTest, CreationReadsTheStoredThemesAndTheServiceSeesTheIdentityClientId)
{
    // Reports the network as reachable whatever the machine's real state, so the fetches from the
    // local test server do not depend on it.
    auto reachability = std::make_shared<ns::SettableReachabilityProvider>();
    reachability->setFlags(ns::kReachabilityFlagsReachable);
    ns::setReachabilityProvider(reachability);
    VoruzaColorThemeServer server;
    server.start();
    auto info = VoruzaColorClientInfo::sharedInstance();
    info->setVoruzaColorHost(server.host());
    auto& sync = VoruzaColorSyncManager::sharedManager();
    auto explore = VoruzaColorAppModel::sharedModel().exploreThemeCollection();

    // The store filled beforehand, then closed and the collection emptied.
    sync.setVoruzaColorClientInfo(info);
    sync.initializeLocalStorage();
    server.setAnswer({200, VoruzaColorThemeServer::themesAnswer(4)});
    // 0 means waiting, 1 success and 2 failure. It is atomic so that the completion may run off
    // the main thread. The empty block sent to the main queue wakes the run loop, which then looks
    // at the condition again.
    std::atomic<int> done{0};
    sync.fetchMostPopularThemesWithSuccessCompletion([&](bool ok) {
        done = ok ? 1 : 2;
        ns::dispatch::async(ns::dispatch::mainQueue(), [] {});
    });
    ns::RunLoop::main().runUntil([&] { return done != 0; });
    ASSERT_EQ(done, 1);
    sync.closeLocalStorage();
    // With the store closed and the collection empty, the four themes awaited below must have been
    // read back from storage by the new panel.
    explore->setCollection(VoruzaColorThemeOrderedSet::create());

    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    useScreen(320, 600);
    panel = VoruzaColorViewController::create();
    EXPECT_TRUE(panel->isViewLoaded()) << "a tablet loads the view as the panel is made";
    ns::RunLoop::main().runUntil([&] { return explore->collection()->count() == 4; });
    EXPECT_EQ(explore->collection()->count(), 4u);

    done = 0;
    // The first fetch ran before there was a panel. This one runs after the panel has set up the
    // service, so the last request is the one that must carry its client id.
    sync.fetchMostPopularThemesWithSuccessCompletion([&](bool ok) {
        done = ok ? 1 : 2;
        ns::dispatch::async(ns::dispatch::mainQueue(), [] {});
    });
    ns::RunLoop::main().runUntil([&] { return done != 0; });
    const auto hits = server.hits();
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.back().header("x-api-key"), "panel-client");

    // Undoes the shared state step by step: the store is closed and the client info dropped first,
    // and the server stops only after that. The host and the reachability provider are put back
    // last, so that later tests do not reach for a stopped server.
    sync.closeLocalStorage();
    sync.setVoruzaColorClientInfo(nullptr);
    VoruzaColorThemeModel::setStoreOperations({});
    explore->setCollection(VoruzaColorThemeOrderedSet::create());
    server.stop();
    info->setVoruzaColorHost(VoruzaColorClientInfo::configuredHost());
    ns::setReachabilityProvider(nullptr);
}

} // namespace
