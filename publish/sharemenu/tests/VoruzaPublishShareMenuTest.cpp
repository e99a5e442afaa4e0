/*
 * Drives the publish share menu as a user and its host would: a recording delegate plays the host,
 * doubles play the account and the clouds, and a loopback server answers the editor's look-ups.
 * The fixture installs these in process-wide singletons before each test and takes them back
 * afterwards, so the order of its steps matters. A test usually sets the host's answers, shows the
 * menu, picks a row by index and compares the host's log, the alert over the root controller, or
 * the state of the publish or share sheet. Time is stepped on with app.advance, which lets
 * presentations finish before they are looked at or photographed.
 */
#include "publish/sharemenu/VoruzaPublishShareMenu.h"
#include "publish/sharemenu/VoruzaPublishShareMenuSupport.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/testing/VoruzaCloudManagerDouble.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/net/testing/URLConnections.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/system/Activity.h"
#include "platform/ui/system/ActivityViewController.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/PhotoDoubles.h"
#include "publish/VoruzaPublishComponent.h"
#include "publish/VoruzaPublishWIPViewController.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/testing/PortfolioServer.h"
#include "publish/people/VoruzaPublishColors.h"
#include "publish/sharemenu/VoruzaPublishShareMenuActions.h"
#include "publish/sharemenu/VoruzaPublishShareMenuCommands.h"
#include "publish/testing/PublishDoubles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

namespace {

using Dismiss = VoruzaPublishShareMenuPopoverBaseStrategyItem::Dismiss;

// Writes down the menu's calls in order; its optional answers are the test's.
class RecordingHost : public VoruzaPublishShareMenuDelegate {
public:
    void willPresentInView(ui::View&, ui::Rect rect) override
    {
        // Logs just the x origin, cut to an int, so a menu shown from the fixture's rectangle at x
        // = 774 reads "willPresent 774".
        log.push_back("willPresent " + std::to_string(int(rect.origin.x)));
    }
    void shareMenuDismissed() override { log.push_back("dismissed"); }
    std::optional<VoruzaPublishShareItems> shareItemsForDestination(const std::string& d) override
    {
        // Logged before the answer is given, so the question shows in the log even when items is
        // empty and the action has to stop.
        log.push_back("items " + d);
        return items;
    }
    void shareStarted(const std::string& d) override { log.push_back("started " + d); }
    std::shared_ptr<ui::ViewController> shareCompleted(bool completed, const VoruzaPublishShareItems& got,
                                                       const ns::DictionaryPtr& returned,
                                                       const std::optional<std::string>& d,
                                                       const ns::ErrorPtr& error) override
    {
        log.push_back("completed " + d.value_or("<none>") + (completed ? " YES " : " NO ") +
                      std::to_string(got.size()) + (error ? " error" : ""));
        // Holds the dictionary of the latest completion and is not cleared between publishes, so a
        // test should read it right after the completion it means.
        returnedData = returned;
        return answer;
    }
    // The default is one item with a name and no image. That is enough to answer the question but
    // not to open the editor, so tests that publish put in an item with a picture.
    std::optional<VoruzaPublishShareItems> items =
        VoruzaPublishShareItems{{{kVoruzaPublishShareMenuItemKeyName, std::string("n")}}};
    std::vector<std::string> log;
    ns::DictionaryPtr returnedData;
    // Handed back from shareCompleted. It starts out null, and the publish test sets it to check
    // that the controller travels back through the publish to its caller.
    std::shared_ptr<ui::ViewController> answer;
};

// A host that answers every optional question.
class AnsweringHost : public RecordingHost {
public:
    void shareDestinationChosen(const std::string& d, std::function<void(bool)> go) override
    {
        log.push_back("chosen " + d);
        // Unless holds is set, go runs inside this call with goOn, so the outcome of a choice is
        // there as soon as choose() returns. With goOn false the host declines and the action
        // stops after asking.
        if (holds)
            held = std::move(go);
        else
            go(goOn);
    }
    bool useRevisionTextInMenu() override { return revision; }
    bool useSaveToPSD() override { return saveToPSD; }
    std::vector<std::shared_ptr<ui::Activity>> activityTypesForMore() override { return activities; }
    std::vector<std::string> excludedActivityTypesForMore() override { return excluded; }
    void openAppURL(const std::optional<ns::URL>& app, const std::optional<ns::URL>&) override
    {
        // Writes down the first URL alone; when there is none the entry is "open " with nothing
        // after it.
        log.push_back("open " + (app ? app->absoluteString() : std::string()));
    }
    bool revision = false, saveToPSD = false, goOn = true, holds = false;
    std::function<void(bool)> held;
    std::vector<std::shared_ptr<ui::Activity>> activities;
    std::vector<std::string> excluded;
};

// An application activity of the host's.
class HostActivity : public ui::Activity {
public:
    std::string activityType() const override { return "com.example.post"; }
    std::string activityTitle() const override { return "Post"; }
    cg::Image activityImage() const override { return {}; }
    bool canPerformWithActivityItems(const std::vector<std::any>&) const override { return true; }
    // Keeps its own copy of the items, so the test can check their order and types after the sheet
    // has gone.
    void prepareWithActivityItems(const std::vector<std::any>& items) override { prepared = items; }
    // Finishes at once and successfully, which is what makes the sheet report a completed share to
    // the host.
    void performActivity() override { activityDidFinish(true); }
    std::vector<std::any> prepared;
};

// Tests tell these pictures apart by their size, so nothing is drawn into them.
std::shared_ptr<const cg::Image> picture(int width, int height)
{
    auto image = cg::Image::create(width, height, cg::PixelFormat::RGBA8Premultiplied);
    return std::make_shared<const cg::Image>(image);
}

// Shared set-up for all the tests. Most of what it touches outlives a single test, so whatever
// SetUp replaces is either set again for the next test or put back in TearDown.
class ShareMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the unique name over the six X characters in place, so this has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/pelloc-sharemenu-XXXXXX";
        dir = ::mkdtemp(pattern);
        // The file roots, bundle path and fonts come first, since the objects made further down
        // may read files, texts and images through them.
        ns::testing::FileRoots::use(dir);
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        // The idiom is a process-wide setting, so the old value is kept here for TearDown to put
        // back.
        idiom = ns::Device::userInterfaceIdiom();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        // The editor's look-ups go to the loopback server, never out to the network.
        ns::testing::ConfigurationFile::use(server.writeSettings());
        (void)VoruzaPublishAPIClient::installShared();
        window = ui::Window::create({0, 0, 1024, 768});
        // The root controller doubles as the probe of the tests: alerts, the editor and the
        // phone's sheet are all found as its presented controller.
        presenter = ui::ViewController::create();
        window->setRootViewController(presenter);
        window->makeKeyAndVisible();
        auto cloud = VoruzaCloud::create();
        // This name shows up in the second row, as in "Copy to Cloud One".
        cloud->setName(std::string("Cloud One"));
        clouds->current = cloud;
        ns::testing::SharedInstance<VoruzaCloudManager>::set(clouds);
        auth->signIn();
        VoruzaUXAuthManager::setSharedManager(auth);
        // The publish test switches this off to get the no-network alert, so each test begins by
        // switching it on.
        publish_testing::setOnline(true);
        // Made once the main bundle is known: its texts are looked up then.
        menu = VoruzaPublishShareMenu::sharedInstance();
        // The menu is a shared instance that earlier tests have used as well, so its delegate and
        // accent colour are set anew each time.
        menu->setDelegate(host);
        menu->setAccentColor(VoruzaPublishUIColorWithHex(0xFF321D, 1));
        // One test ends with the null presenter in place. Setting the alert presenter here keeps
        // the alert checks of later tests from failing because of it.
        VoruzaPublishShareMenuErrorPresenter::setInstance(VoruzaPublishShareMenuErrorPresenter::alertPresenter());
    }
    void TearDown() override
    {
        // Presented controllers and the popover go first, while the doubles and the delegate they
        // may call are still in place.
        if (presenter->presentedViewController())
            presenter->dismissViewControllerAnimated(false);
        // Both calls are made: the first takes the popover down, the second tells the menu that it
        // is gone, so the next test does not find a menu still shown.
        if (menu->popover()) {
            menu->popover()->dismissPopoverAnimated(false);
            menu->dismissedPopover();
        }
        menu->setDelegate({});
        app.advance(1);
        // The running publish is a shared instance, and while it uploads a new one is refused with
        // an alert. Ending it here as unsuccessful lets the next test start from a fresh one; the
        // menu's delegate has been cleared by this point.
        if (auto running = VoruzaPublishShareMenuPublishWip::existing())
            (void)running->publishFinishedSuccessfully(false, nullptr, nullptr);
        VoruzaUXAuthManager::setSharedManager(nullptr);
        ns::testing::SharedInstance<VoruzaCloudManager>::drop();
        ns::Device::setUserInterfaceIdiom(idiom);
        // Held paths are released before the connections are settled, because a request to a held
        // path gets no answer until then.
        for (const auto& path : held)
            server.releasePath(path);
        ns::testing::settleURLConnections();
        // The settings and the folder go last, once no request is left that could still need them.
        ns::testing::ConfigurationFile::use("");
        (void)ns::testing::removeTree(dir); // a folder left behind only costs space
    }
    // The rectangle lies inside the 1024 by 768 window, near its top right corner. The tests
    // expect exactly this rectangle, its x in the host's log, and an arrow pointing up on the Pad.
    void show() { menu->showIn(presenter, {774, 14, 44, 44}, ui::PopoverArrowDirectionUp); }
    // The publish whose editor the facade presented over the root; the editor is taken down again without a
    // close, as a publish under way would have it.
    std::shared_ptr<VoruzaPublishShareMenuPublishWip> takeEditor()
    {
        // Lets the presentation finish, so that the editor can be found over the root controller.
        // Without an editor the result is null, which callers catch with ASSERT_TRUE.
        app.advance(1);
        auto editor = publish_testing::presentedWIPEditor(*presenter);
        if (!editor)
            return nullptr;
        // The editor's delegate is the publish itself. It is taken before the dismissal, and the
        // returned pointer keeps the publish alive for the caller even after the editor is gone.
        auto publish = std::dynamic_pointer_cast<VoruzaPublishShareMenuPublishWip>(editor->delegate());
        presenter->dismissViewControllerAnimated(false);
        app.advance(1);
        return publish;
    }
    bool editorShown() const { return publish_testing::presentedWIPEditor(*presenter) != nullptr; }
    // Returns one entry for each active item, in row order. An entry is null where the list has no
    // cell of the expected type, so the first test checks each row before using it.
    std::vector<std::shared_ptr<VoruzaPublishShareMenuPopoverBaseCell>> cells()
    {
        std::vector<std::shared_ptr<VoruzaPublishShareMenuPopoverBaseCell>> out;
        auto list = menu->viewController()->menu();
        // Cells are made by layout, so it is forced here; otherwise a freshly shown list might
        // have none to return.
        list->layoutIfNeeded();
        for (long row = 0; row < long(menu->viewController()->strategy()->activeItems().size()); ++row)
            out.push_back(std::dynamic_pointer_cast<VoruzaPublishShareMenuPopoverBaseCell>(
                list->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(row, 0))));
        return out;
    }
    void choose(long row)
    {
        auto list = menu->viewController()->menu();
        // Calls the selection handler directly instead of sending a touch. Rows count from 0: 0
        // publishes, 1 copies to the cloud, 4 is More.
        menu->viewController()->collectionViewDidSelectItemAtIndexPath(*list, ns::IndexPath::indexPathForItem(row, 0));
    }
    // Null both when nothing is presented and when the presented controller is not an alert, so it
    // also serves to check that no alert is up.
    std::shared_ptr<ui::AlertController> alert() const
    {
        return std::dynamic_pointer_cast<ui::AlertController>(presenter->presentedViewController());
    }
    void savePicture(const std::string& name)
    {
        // Pictures are written just when the environment variable names a folder. They are for
        // looking at and are not compared with anything, so an ordinary run skips the rendering.
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR")) {
            window->layoutIfNeeded();
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1),
                               (std::filesystem::path(out) / name).string(), cg::ImageType::PNG);
        }
    }

    std::string dir;
    publish_testing::PortfolioServer server;
    std::vector<std::string> held;
    // Members are destroyed in reverse order of declaration, so the application scope outlives the
    // window, the controllers and the menu pointer declared below it. Keep it above them.
    ui::testing::ApplicationScope app;
    ns::Device::Idiom idiom{};
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> presenter;
    std::shared_ptr<kittest::VoruzaCloudManagerDouble> clouds = std::make_shared<kittest::VoruzaCloudManagerDouble>(
        kittest::VoruzaCloudManagerDouble::DefaultCloudNotice::None,
        kittest::VoruzaCloudManagerDouble::RefreshAnswer::WhenAnswered);
    std::shared_ptr<voruza::testing::VoruzaAuthDouble> auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
    std::shared_ptr<AnsweringHost> host = std::make_shared<AnsweringHost>();
    std::shared_ptr<VoruzaPublishShareMenu> menu;
};

TEST_F(ShareMenuTest, TheMenuShowsItsFiveRowsByIdiomAndTheHostsAnswers)
{
    // answers picks which host is the delegate: true for the one that overrides the optional
    // questions, false for the plain one that leaves them at their defaults. In no_answers the
    // flags are still set on the other host, which shows that a host that is not the delegate has
    // no say in the texts.
    struct Case {
        const char* name;
        ns::Device::Idiom idiom;
        bool answers, revision, psd;
        std::string first, second;
    } cases[] = {
        {"pad", ns::Device::Idiom::Pad, true, false, false, "Publish Work in Progress", "Copy to Cloud One"},
        {"pad_revision_psd", ns::Device::Idiom::Pad, true, true, true, "Add Revision to Work in Progress",
         "Save PSD to Cloud One"},
        {"no_answers", ns::Device::Idiom::Pad, false, true, true, "Publish Work in Progress", "Copy to Cloud One"},
        {"phone", ns::Device::Idiom::Phone, true, false, false, "Publish Work in Progress", "Copy to Cloud One"},
    };
    auto plain = std::make_shared<RecordingHost>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ns::Device::setUserInterfaceIdiom(c.idiom);
        host->revision = c.revision;
        host->saveToPSD = c.psd;
        if (c.answers)
            menu->setDelegate(host);
        else
            menu->setDelegate(plain);
        show();
        auto popover = menu->popover();
        ASSERT_TRUE(popover && popover->isPopoverVisible());
        const bool phone = c.idiom == ns::Device::Idiom::Phone;
        // On the phone the menu takes the full width of the screen, on the Pad a fixed 360. Its
        // height is five rows of 50, so 250 in both.
        const double width = phone ? ui::Screen::mainScreen()->bounds().width() : 360;
        EXPECT_EQ(popover->popoverContentSize(), (ui::Size{width, 250}));
        // The phone's menu has no arrow as it is pinned to the bottom edge, yet the rectangle it
        // was shown from is still kept, as the next check expects.
        EXPECT_EQ(popover->popoverArrowDirection(),
                  phone ? ui::PopoverArrowDirectionUnknown : ui::PopoverArrowDirectionUp);
        EXPECT_EQ(popover->presentedRect(), (ui::Rect{774, 14, 44, 44}));
        EXPECT_EQ(popover->backgroundColor(), (ui::Color{1, 1, 1, 1})) << "a white popover";
        // The origin is read after the presentation has had a second to finish, since it is the
        // resting place that is checked.
        app.advance(1);
        if (phone)
            EXPECT_EQ(popover->popoverContentOrigin(),
                      (ui::Point{0, ui::Screen::mainScreen()->bounds().height() - 250}))
                << "pinned to the bottom";
        const auto rows = cells();
        ASSERT_EQ(rows.size(), 5u);
        const std::vector<std::string> icons = {"shareFolivo", "shareCirrane", "shareTamsor", "shareLinovar",
                                                "shareMore"};
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_TRUE(rows[i]) << i;
            texts.push_back(rows[i]->menuLabel()->text());
            EXPECT_EQ(rows[i]->menuLabel()->textColor(), (ui::Color{0x33 / 255.0, 0x33 / 255.0, 0x33 / 255.0, 1}))
                << "dark grey words, not black";
            EXPECT_EQ(rows[i]->strategyItem()->imageName, icons[i]);
            EXPECT_TRUE(rows[i]->imageView()->image()) << icons[i] << " is in the kit's bundle";
            // Dividers separate rows, so just the last one, index 4, goes without.
            EXPECT_EQ(rows[i]->dividerHidden(), i == 4) << i;
            // Rows are stacked without gaps: index 3 starts at 150, and index 4 covers 200 to 250,
            // the bottom of the popover.
            EXPECT_EQ(rows[i]->frame(), (ui::Rect{0, 50.0 * double(i), width, 50})) << i;
        }
        EXPECT_EQ(texts, (std::vector<std::string>{c.first, c.second, "Send to Tamsor", "Send to Linovar", "More..."}));
        auto copy = std::dynamic_pointer_cast<VoruzaPublishShareMenuStoringAction>(
            menu->viewController()->strategy()->activeItems()[1]->action);
        ASSERT_TRUE(copy);
        // The label and the action have to agree. With the plain host the action must answer false
        // although psd is true in that case.
        EXPECT_EQ(copy->useSaveToPSD(), c.answers && c.psd);
        savePicture(std::string("share_menu_") + c.name + ".png");
        // Closes the menu so that the next case builds its rows anew for its own idiom and
        // delegate.
        menu->dismiss();
    }
    // Nobody signed in, no default cloud: row 2 names the public cloud its sign-in leads to.
    clouds->current = nullptr;
    menu->setDelegate(host);
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    // The second round leaves its menu open, because the highlight check below needs live rows.
    for (const bool psd : {false, true}) {
        host->saveToPSD = psd;
        show();
        EXPECT_EQ(cells()[1]->menuLabel()->text(), psd ? "Save PSD to Cirrane" : "Copy to Cirrane");
        if (!psd)
            menu->dismiss();
    }
    // The highlighted row.
    cells()[2]->setHighlighted(true);
    EXPECT_EQ(cells()[2]->backgroundColor(), VoruzaPublishUIColorWithHex(0xD9D9D9, 1));
    app.advance(1);
    savePicture("share_menu_highlighted_row.png");
    cells()[2]->setHighlighted(false);
}

TEST_F(ShareMenuTest, RowsOneToFourDismissBeforeTheirActionMoreDoesNotAndOneMenuIsShownAtATime)
{
    // With the host declining, each action stops after asking, so no editor or sheet gets in the
    // way of the next row.
    host->goOn = false;
    for (long row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        host->log.clear();
        show();
        choose(row);
        // Entry 0 is the "willPresent" of show(), so entry 1 is the first thing the choice caused.
        // The size check keeps a silent row from reading past the end and makes it fail as an
        // empty string.
        const auto& first = host->log.size() > 1 ? host->log[1] : std::string();
        if (row < 4)
            EXPECT_EQ(first, "dismissed") << "the menu goes before the action asks";
        else
            EXPECT_EQ(first, std::string("chosen ") + kVoruzaPublishShareMenuDestinationMore);
        // Holds for More too: it asks with the menu still open, and the host's refusal then closes
        // it.
        EXPECT_FALSE(menu->isShown());
    }
    // A second showing dismisses the first at once; its host hears so.
    host->log.clear();
    show();
    auto first = menu->popover();
    show();
    EXPECT_FALSE(first->isPopoverVisible());
    // Each showing has a popover of its own. Holding the first pointer keeps that object alive, so
    // the new one cannot merely have taken over its address.
    EXPECT_NE(menu->popover(), first);
    EXPECT_TRUE(menu->isShown());
    EXPECT_EQ(host->log, (std::vector<std::string>{"willPresent 774", "dismissed", "willPresent 774"}));
    menu->dismiss();
    host->log.clear();
    menu->dismiss();
    EXPECT_EQ(host->log, std::vector<std::string>{"dismissed"}) << "also with nothing shown";
}

TEST_F(ShareMenuTest, ANewAccentColourReTintsTheShownIconsAtOnce)
{
    show();
    app.advance(1);
    auto icon = cells()[0]->imageView();
    auto colourOf = [&] {
        // Renders the icon's own layer, so neither the row's background nor its text can supply
        // the pixel that is found.
        const cg::Image image = ca::Compositor::renderImage(*icon->layer(), 1);
        // The brightest-covered pixel's colour: the icon's stroke.
        std::array<int, 3> found{0, 0, 0};
        int alpha = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const std::uint8_t* p = image.row(y) + 4 * x;
                // The strict comparison keeps the first pixel with the highest alpha, so soft
                // edges lose to the solid stroke. An icon that draws nothing leaves black, which
                // matches neither expected colour.
                if (p[3] > alpha) {
                    alpha = p[3];
                    found = std::array<int, 3>{p[2], p[1], p[0]}; // stored blue first
                }
            }
        return found;
    };
    // This is the accent colour from SetUp, 0xFF321D, split into its red, green and blue bytes.
    EXPECT_EQ(colourOf(), (std::array<int, 3>{0xFF, 0x32, 0x1D}));
    menu->setAccentColor(ui::Color{0, 0, 1, 1});
    EXPECT_EQ(colourOf(), (std::array<int, 3>{0, 0, 0xFF}));

    // Rows follow the class's "sharedInstance.accentColor" from their making, shown or not, as any observer does.
    auto spare = VoruzaPublishShareMenuPopoverBaseCell::initWithFrame({0, 0, 360, 50});
    int heard = 0;
    // The observer is registered on the class under a key path through sharedInstance. The
    // returned watch is held in a local so that the observation lasts until the end of the test.
    auto watch = ns::ClassObject::named("VoruzaPublishShareMenu")
                     ->addObserver("sharedInstance.accentColor", [&](const std::string&, ns::Object&) { ++heard; });
    menu->setAccentColor(ui::Color{0, 1, 0, 1});
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(spare->imageView()->tintColor(), (ui::Color{0, 1, 0, 1}));
    // The cell is released before the next change, so that change has to go through with one of
    // its former observers gone.
    spare.reset();
    menu->setAccentColor(VoruzaPublishUIColorWithHex(0xFF321D, 1));
    EXPECT_EQ(heard, 2);
}

// Every text the push and copy entries show comes from the kit's strings table, never as its bare key.
TEST_F(ShareMenuTest, ThePushAndCopyAlertsReadFromTheStringsTable)
{
    // Reads the sources themselves, so a key added to either of them later is checked without
    // touching this test.
    std::ifstream source(PELLOC_SOURCE_DIR "/publish/sharemenu/VoruzaPublishShareMenuSendToCirrane.cpp");
    std::ifstream push(PELLOC_SOURCE_DIR "/publish/sharemenu/VoruzaPublishShareMenuP2D.cpp");
    const std::string code =
        std::string(std::istreambuf_iterator<char>(source), {}) + std::string(std::istreambuf_iterator<char>(push), {});
    // A set, because a key may be used in several places and needs one look-up.
    std::set<std::string> keys;
    // Searching with the opening quote skips mentions outside a literal. In f("IDS_A") the quote
    // is at 2 and the closing one at 8, so 8 - 2 - 1 = 5 characters are taken from 3 on, which
    // gives IDS_A.
    for (std::size_t at = code.find("\"IDS_"); at != std::string::npos; at = code.find("\"IDS_", at + 1))
        keys.insert(code.substr(at + 1, code.find('"', at + 1) - at - 1));
    // If the sources could not be read, the set would be empty and the loop below would pass
    // without checking anything; this line makes that a failure.
    EXPECT_GE(keys.size(), 8u);
    for (const auto& key : keys)
        EXPECT_NE(voruzapublishsharemenu::kitText(key, ""), key) << "no text for " << key;
}

TEST_F(ShareMenuTest, RespondersAndCommandErrors)
{
    struct Target {
        void onResult(const std::any& v) { results.push_back(std::any_cast<int>(v)); }
        // A missing error is recorded as -1, so it can be told from an error with code 0.
        void onFault(const ns::ErrorPtr& e) { faults.push_back(e ? e->code() : -1); }
        std::vector<int> results;
        std::vector<long> faults;
    };
    auto target = std::make_shared<Target>();
    auto forward = VoruzaPublishShareMenuCommandResponder::withTarget(target, &Target::onResult, &Target::onFault);
    forward->result(std::any(7));
    forward->fault(ns::Error::create("d", 3));
    EXPECT_EQ(target->results, std::vector<int>{7});
    EXPECT_EQ(target->faults, std::vector<long>{3});
    // A second owner is added and both are dropped in turn, so the target is gone by the next call
    // unless the responder itself keeps it alive.
    auto kept = target;
    target.reset();
    kept.reset();
    forward->result(std::any(8)); // a released target: nothing happens
    forward->fault(ns::Error::create("d", 4));

    auto second = std::make_shared<Target>();
    auto chained = VoruzaPublishShareMenuCommandResponder::chain(
        nullptr, VoruzaPublishShareMenuCommandResponder::withTarget(second, &Target::onResult, &Target::onFault));
    chained->result(std::any(9));
    EXPECT_EQ(second->results, std::vector<int>{9}) << "no first still reaches the second";

    // errorResponder: the caller first, then the presenter's alert.
    show();
    // The menu has been shown once over the root controller and is closed again. The alert below
    // must still find its way to that controller.
    menu->dismiss();
    auto caller = std::make_shared<Target>();
    auto responder = VoruzaPublishShareMenuAnyCommand::errorResponder(
        VoruzaPublishShareMenuCommandResponder::withTarget(caller, &Target::onResult, &Target::onFault));
    responder->fault(
        voruzapublishsharemenu::NSCommandFailed("IDS_SHARE_MENU_ERROR_TITLE_CANNOT_PUBLISH", "c", nullptr));
    // The caller hears of the fault as well as the user; code 1 is the one command errors carry,
    // as the table below checks again.
    EXPECT_EQ(caller->faults, std::vector<long>{1});
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "Error") << "no title key: the default title";
    EXPECT_EQ(alert()->message(), "The drawing could not be published.");
    app.advance(1);
    savePicture("share_menu_error_alert.png");
    // Takes the alert down so that the last check of this test, that no alert is up, starts from
    // an empty root controller.
    presenter->dismissViewControllerAnimated(false);

    struct ErrorCase {
        const char* name;
        ns::ErrorPtr error;
        // The first case has a user info that is present but empty and still gives its
        // description, so the text does not come from an entry there. The second has one entry,
        // and its description is its own text and the underlying one joined by a line break:
        // "OK\nbelow".
        std::size_t userInfoCount;
        std::string description;
        std::optional<std::string> title;
    } errors[] = {
        {"alone", voruzapublishsharemenu::NSCommandFailed("IDS_SHARE_MENU_OK_BTN", "c", nullptr), 0, "OK",
         std::nullopt},
        {"underlying",
         voruzapublishsharemenu::NSCommandFailed(
             "IDS_SHARE_MENU_OK_BTN", "c", "IDS_SHARE_MENU_ERROR_TITLE_PUSH_NOTIFICATION_FAILED", "t",
             ns::Error::create("x", 2, ns::Dictionary::create({{ns::kLocalizedDescriptionKey, std::string("below")}}))),
         1, "OK\nbelow", std::string("Could Not Send")},
        {"another domain", ns::Error::create("x", 2), 0, "", std::nullopt},
    };
    for (const ErrorCase& c : errors) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.error->userInfo());
        EXPECT_EQ(c.error->userInfo()->count(), c.userInfoCount);
        // Limits these checks to command errors without an entry. The error from another domain
        // has its own code, 2, and is checked for its missing title alone.
        if (c.userInfoCount == 0 && c.error->domain() == voruzapublishsharemenu::kCommandErrorDomain) {
            EXPECT_EQ(c.error->code(), 1);
            EXPECT_EQ(c.error->localizedDescription(), c.description);
        }
        if (c.userInfoCount == 1)
            EXPECT_EQ(c.error->localizedDescription(), c.description);
        EXPECT_EQ(voruzapublishsharemenu::NSErrorLocalizedTitle(c.error), c.title);
    }

    // The same presenter set again stays; another replaces it.
    auto presenterNow = VoruzaPublishShareMenuErrorPresenter::instance();
    VoruzaPublishShareMenuErrorPresenter::setInstance(presenterNow);
    EXPECT_EQ(VoruzaPublishShareMenuErrorPresenter::instance(), presenterNow);
    // From here on errors go to a presenter that shows nothing. SetUp puts the alert presenter
    // back for the next test.
    VoruzaPublishShareMenuErrorPresenter::setInstance(VoruzaPublishShareMenuErrorPresenter::nullPresenter());
    VoruzaPublishShareMenuAnyCommand::presentError(ns::Error::create("x", 1));
    EXPECT_FALSE(alert()) << "the null presenter shows nothing";
}

TEST_F(ShareMenuTest, PublishOpensTheWorkInProgressEditorOnePublishAtATime)
{
    auto& kit = VoruzaPublish::sharedInstance();
    // Asks the menu each time it is called, so it gives the action of the menu as it is then and
    // not one from an earlier showing.
    auto wip = [&] { return menu->viewController()->strategy()->wipAction(); };
    // Offline: only the no-network alert.
    publish_testing::setOnline(false);
    show();
    choose(0);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "Publishing needs a network connection.");
    EXPECT_FALSE(editorShown());
    app.advance(1);
    savePicture("share_menu_offline_alert.png");
    presenter->dismissViewControllerAnimated(false);
    publish_testing::setOnline(true);
    // The editor's look-ups stay unanswered while it is checked: an answer, or a failure, arriving in between
    // would take it down first.
    for (const char* path : {"/v2/wips/5", "/v2/users/U1@VoruzaID/wips"}) {
        // Each path is also noted in held, so that TearDown can release it. The 5 is the work in
        // progress id that the revision case carries.
        server.holdPath(path);
        held.push_back(path);
    }

    struct Case {
        const char* name;
        // The presence of an id decides the kind of publish: without one a new work in progress is
        // made, with one a revision is added to it.
        std::optional<ns::Value> wipId;
        std::optional<std::vector<std::string>> tags;
    } cases[] = {{"new", std::nullopt, std::nullopt},
                 {"revision", ns::Value(std::int64_t(5)), std::vector<std::string>{"a", "b"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoruzaPublishShareItem item{{kVoruzaPublishShareMenuItemKeyImage, picture(800, 600)},
                                    {kVoruzaPublishShareMenuItemKeyName, std::string("Trip")},
                                    {kVoruzaPublishShareMenuItemKeyFacebookAppId, std::string("fb-1")}};
        // The optional keys are left out of the item altogether when the case has no value for
        // them.
        if (c.wipId)
            item[kVoruzaPublishShareMenuItemKeyWipId] = *c.wipId;
        if (c.tags)
            item[kVoruzaPublishShareMenuItemKeyProjectTags] = *c.tags;
        host->items = VoruzaPublishShareItems{item};
        show();
        choose(0);
        // The editor's record: a revision keeps its work in progress's title and collects its tags there.
        auto publish = takeEditor();
        ASSERT_TRUE(publish);
        // The editor's record is shared and can still be read after takeEditor has dismissed the
        // editor.
        auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
        EXPECT_EQ(specs->originalWIPId().isNull(), !c.wipId);
        if (c.wipId) {
            EXPECT_EQ(specs->originalWIPId().integerValue(), 5);
            // No tags at all for a revision, against an empty list for a new one. The two are
            // different values, so the optional must not be flattened to a list.
            EXPECT_FALSE(specs->tags());
            EXPECT_FALSE(specs->title());
        } else {
            EXPECT_EQ(specs->tags(), std::vector<std::string>{});
            EXPECT_EQ(specs->title(), std::optional<std::string>("Trip"));
        }
        ASSERT_TRUE(specs->wipImage());
        EXPECT_EQ(specs->wipImage()->width(), 800);
        EXPECT_EQ(kit.facebookAppId(), "fb-1");
        // The editor reports to the same publish that counts as the running one, which is how a
        // second choice further down can be refused.
        ASSERT_EQ(publish, VoruzaPublishShareMenuPublishWip::existing());

        host->log.clear();
        // Plays the editor's part by hand: from this call on the publish counts as uploading and
        // the host has been told of the start.
        publish->wipPublishDidStart();
        EXPECT_EQ(host->log,
                  std::vector<std::string>{std::string("started ") + kVoruzaPublishShareMenuDestinationFolivoWIP});
        // A second choice while it uploads: the in-progress alert, the running publish untouched.
        show();
        choose(0);
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->title(), "Another publish is in progress.");
        EXPECT_FALSE(editorShown());
        EXPECT_TRUE(publish->isPublishing());
        app.advance(1);
        savePicture("share_menu_publish_in_progress_alert.png");
        presenter->dismissViewControllerAnimated(false);

        host->log.clear();
        host->answer = presenter;
        EXPECT_EQ(publish->wipPublishDidComplete(ns::Value(std::int64_t(11)), ns::Value(std::int64_t(12))), presenter)
            << "the host's controller goes back to the facade";
        EXPECT_EQ(host->log, std::vector<std::string>{std::string("completed ") +
                                                      kVoruzaPublishShareMenuDestinationFolivoWIP + " YES 1"});
        ASSERT_TRUE(host->returnedData);
        // The first id passed at completion, 11, comes back as the work in progress and the
        // second, 12, as the revision. Swapping the two would show here.
        EXPECT_EQ(host->returnedData->objectForKey(kVoruzaPublishShareMenuItemKeyWipId).integerValue(), 11);
        EXPECT_EQ(host->returnedData->objectForKey(kVoruzaPublishShareMenuItemKeyRevisionId).integerValue(), 12);
        EXPECT_FALSE(VoruzaPublishShareMenuPublishWip::existing()) << "a fresh one for the next publish";
        // Clears the answer so that later publishes get no controller back from the host.
        host->answer = nullptr;
    }

    // Failures: the user's cancel (code 1) shows nothing; any other, or an edit failure, the cannot-publish alert.
    struct Failure {
        const char* name;
        // Chooses the callback that reports the failure. Code 1 means a cancel just for an upload;
        // the last case passes the same code as an edit failure and does get an alert.
        bool edit;
        long code;
        bool alerts;
    } failures[] = {{"cancelled upload", false, 1, false}, {"upload", false, 7, true}, {"edit", true, 1, true}};
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        host->items = VoruzaPublishShareItems{{{kVoruzaPublishShareMenuItemKeyImage, picture(800, 600)}}};
        show();
        choose(0);
        auto publish = takeEditor();
        ASSERT_TRUE(publish);
        publish->wipPublishDidStart();
        host->log.clear();
        const auto error = ns::Error::create("VoruzaPublishErrorDomain", f.code);
        if (f.edit)
            publish->wipEditDidFail(error);
        else
            publish->wipPublishDidFail(error);
        // The host is told of the failure in all three cases, also when the user cancelled and
        // sees no alert.
        EXPECT_EQ(host->log, std::vector<std::string>{std::string("completed ") +
                                                      kVoruzaPublishShareMenuDestinationFolivoWIP + " NO 1 error"});
        EXPECT_EQ(bool(alert()), f.alerts);
        if (alert()) {
            EXPECT_EQ(alert()->title(), "Error");
            EXPECT_EQ(alert()->message(), "The drawing could not be published.");
            // The alert has to go before the next round, which reads the presented controller
            // again to decide whether one came up.
            presenter->dismissViewControllerAnimated(false);
        }
    }

    // An item without an image publishes and reports nothing.
    host->items = VoruzaPublishShareItems{{{kVoruzaPublishShareMenuItemKeyName, std::string("x")}}};
    show();
    choose(0);
    // Gives an editor the time to appear, so that its absence afterwards means something.
    app.advance(1);
    EXPECT_FALSE(editorShown());

    // Closed unpublished, then chosen again: a fresh instance without the old items.
    host->items = VoruzaPublishShareItems{{{kVoruzaPublishShareMenuItemKeyImage, picture(800, 600)}}};
    show();
    choose(0);
    auto first = takeEditor();
    ASSERT_TRUE(first);
    // The publish passes this on to the host. The entry is looked for at the end, with the log
    // left uncleared in between.
    first->openAppURL(ns::URL::URLWithString("folivo://wip/1"), std::nullopt);
    first->wipPublishDidClose();
    EXPECT_FALSE(VoruzaPublishShareMenuPublishWip::existing());
    EXPECT_TRUE(first->shareItems().empty());
    show();
    choose(0);
    EXPECT_EQ(wip()->presentingViewController(), presenter);
    auto again = takeEditor();
    ASSERT_TRUE(again);
    // first still owns the closed publish, so its address cannot have been reused and a different
    // pointer really is a different publish.
    EXPECT_NE(again, first);
    EXPECT_NE(std::find(host->log.begin(), host->log.end(), "open folivo://wip/1"), host->log.end());
}

TEST_F(ShareMenuTest, MoreHandsTheItemsToTheDesktopsShareSheet)
{
    // Replaces the photo library for the whole process with a scripted one whose access status the
    // test sets itself. The last line of this test puts the default back.
    auto photos = std::make_shared<ui::testing::ScriptedLibrary>(nullptr);
    ui::AssetsLibrary::setSource(photos);
    // Taken once and used across all the showings below, so the menu has to keep the same action
    // while its popovers come and go.
    auto more = menu->viewController()->strategy()->moreAction();
    auto activity = std::make_shared<HostActivity>();
    host->activities = {activity};
    auto first = picture(30, 20), second = picture(40, 10);
    host->items = VoruzaPublishShareItems{
        {{kVoruzaPublishShareMenuItemKeyImage, first}, {kVoruzaPublishShareMenuItemKeyName, std::string("one")}},
        {{kVoruzaPublishShareMenuItemKeyImage, second}, {kVoruzaPublishShareMenuItemKeyName, std::string("two")}}};

    // The host declines: the menu closes, nothing else. No items: the menu stays.
    host->goOn = false;
    show();
    choose(4);
    EXPECT_FALSE(menu->isShown());
    EXPECT_FALSE(more->sheet());
    host->goOn = true;
    // The items are set aside while the host answers with none, and put back before the sheet is
    // tried.
    auto items = host->items;
    host->items = std::nullopt;
    show();
    choose(4);
    // Without items there is nothing to share, so the menu stays open, unlike after a refusal. The
    // next show() replaces it.
    EXPECT_TRUE(menu->isShown());
    EXPECT_FALSE(more->sheet());
    host->items = items;

    // Pad: the sheet points up where the menu pointed, the menu gone at once.
    show();
    choose(4);
    auto sheet = more->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(menu->isShown());
    EXPECT_TRUE(sheet->isShown());
    std::vector<std::string> types;
    for (const auto& a : sheet->activities())
        types.push_back(a->activityType());
    EXPECT_EQ(types.front(), "com.example.post") << "the host's activity is listed first";
    EXPECT_EQ(std::count(types.begin(), types.end(), kVoruzaPublishShareMenuPrintActivityType), 0);
    EXPECT_EQ(sheet->excludedActivityTypes(), std::vector<std::string>{kVoruzaPublishShareMenuPrintActivityType})
        << "print excluded even when the host excludes nothing";
    app.advance(1);
    savePicture("share_menu_sheet.png");
    host->log.clear();
    sheet->chooseActivity(sheet->activities().front());
    app.advance(0.1);
    // Two items with an image and a name each make four entries, in item order: item i has its
    // image at 2i and its name at 2i + 1.
    ASSERT_EQ(activity->prepared.size(), 4u);
    EXPECT_EQ(std::any_cast<std::shared_ptr<const cg::Image>>(activity->prepared[0])->width(), 30);
    EXPECT_EQ(std::any_cast<std::string>(activity->prepared[1]), "one");
    EXPECT_EQ(std::any_cast<std::shared_ptr<const cg::Image>>(activity->prepared[2])->width(), 40);
    EXPECT_EQ(std::any_cast<std::string>(activity->prepared[3]), "two");
    // The start is reported under the name of the More row, the completion under the type of the
    // activity that was picked.
    EXPECT_EQ(host->log, (std::vector<std::string>{std::string("started ") + kVoruzaPublishShareMenuDestinationMore,
                                                   "completed com.example.post YES 2"}));

    // Cancelled: no activity type. Saved to Pictures without access: completed, then the access alert.
    host->excluded = {"com.example.none"};
    show();
    choose(4);
    ASSERT_TRUE(more->sheet());
    // The host's own exclusions come first and print is added after them, not put in their place.
    EXPECT_EQ(more->sheet()->excludedActivityTypes(),
              (std::vector<std::string>{"com.example.none", kVoruzaPublishShareMenuPrintActivityType}));
    host->log.clear();
    more->sheet()->cancel();
    app.advance(0.1);
    EXPECT_EQ(host->log.back(), "completed <none> NO 2");

    photos->status = ui::AuthorizationStatus::Denied;
    show();
    choose(4);
    ASSERT_TRUE(more->sheet());
    std::shared_ptr<ui::Activity> save;
    // Looks the activity up by its type, so the test does not depend on its place in the sheet.
    for (const auto& a : more->sheet()->activities())
        if (a->activityType() == ui::kActivityTypeSaveToCameraRoll)
            save = a;
    ASSERT_TRUE(save);
    host->log.clear();
    more->sheet()->chooseActivity(save);
    // Saving answers through the main loop, so the test runs it until the host has heard
    // something. The wait ends at the first sight of an entry, and the size check below expects
    // the start and the completion to be there together.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return !host->log.empty(); }));
    EXPECT_EQ(host->log.front(), std::string("started ") + kVoruzaPublishShareMenuDestinationMore);
    ASSERT_EQ(host->log.size(), 2u);
    // rfind with position 0 finds a match at the very start or none, so this is a test for the
    // prefix. The rest of the entry is left open.
    EXPECT_EQ(host->log[1].rfind(std::string("completed ") + ui::kActivityTypeSaveToCameraRoll, 0), 0u);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "Access to Pictures Needed");
    app.advance(1);
    savePicture("share_menu_pictures_access_alert.png");

    // Phone: presented modally with the kit's transition.
    presenter->dismissViewControllerAnimated(false);
    // The access alert has been dismissed just before; otherwise the root controller would still
    // be presenting it when the sheet is due.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    show();
    choose(4);
    ASSERT_TRUE(more->sheet());
    // On the phone the sheet itself is the controller presented over the root, in a custom style
    // that relies on the transition delegate the action holds.
    EXPECT_EQ(presenter->presentedViewController(), more->sheet());
    EXPECT_EQ(more->sheet()->modalPresentationStyle(), ui::ModalPresentationStyle::Custom);
    EXPECT_TRUE(more->transitionDelegate());
    more->sheet()->cancel();
    ui::AssetsLibrary::setSource(nullptr);
}

} // namespace
