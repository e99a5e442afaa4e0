/*
 * Drives a complete settings panel on a simulated pad or phone and compares its layout, submenu
 * state and outgoing messages with expected values. Tests take a filled host from host(), adjust
 * its data and then call open(), since the first menu, listing and footer depend on what the data
 * holds at that moment. Taps go in through the host, and slides run on a clock moved with
 * advance(), so a check placed before advance() sees the slide in progress and one placed after it
 * sees the result. Outcomes are read from view transforms, the current submenu type, the
 * delegate's log and the counters kept in the data.
 */
#include "sharedui/settings/OGQSettingsPanel.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "sharedui/menus/OGQMainMenuCollection.h"
#include "sharedui/rows/OGQSettingsMenuAvatarCell.h"
#include "sharedui/rows/OGQSettingsMenuDrillDownCell.h"
#include "sharedui/rows/OGQSettingsMenuLabelCellBase.h"
#include "sharedui/settings/OGQSettingsMenuView.h"
#include "sharedui/settings/OGQSettingsViewController.h"
#include "sharedui/base/OGQViewConstants.h"
#include "sharedui/testing/SettingsPanelHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using ogq::testing::SettingsDevice;
using ogq::testing::SettingsPanelHost;

// A host's own menu of one row that counts what its menu view tells it.
class PanelProbeMenu : public OGQSettingsMenuCollectionProtocol {
public:
    explicit PanelProbeMenu(long type) : type_(type) {}
    long menuType() const override { return type_; }
    std::string menuTitle() const override { return "Probe " + std::to_string(type_); }
    // The probe holds the view weakly, so it does not keep it alive and returns null once the view
    // is gone.
    std::shared_ptr<ui::CollectionView> currentlyAssociatedCollectionView() const override { return view_.lock(); }
    void setCurrentlyAssociatedCollectionView(std::weak_ptr<ui::CollectionView> view) override
    {
        view_ = std::move(view);
    }
    // The probe drops the delegate, data and settings view it is handed and reports null for all
    // three; its one row needs nothing but its own title.
    std::shared_ptr<OGQSettingsDelegate> settingsDelegate() const override { return nullptr; }
    void setSettingsDelegate(std::weak_ptr<OGQSettingsDelegate>) override {}
    std::shared_ptr<OGQSettingsData> settingsData() const override { return nullptr; }
    void setSettingsData(std::weak_ptr<OGQSettingsData>) override {}
    std::shared_ptr<ui::View> settingsView() const override { return nullptr; }
    void setSettingsView(std::weak_ptr<ui::View>) override {}
    // One letter is appended per call, so the string shows how often and in what order the menu
    // was told. "A" means told once that it appears; a repeated message would make it "AA" and
    // fail the comparison.
    void willAppear() override { heard += "A"; }
    void willDisappear() override { heard += "D"; }
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long) override { return 1; }
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                 const ns::IndexPath& path) override
    {
        // Relies on a label cell class being registered with the view under this identifier; the
        // probe registers none itself.
        auto cell = std::dynamic_pointer_cast<OGQSettingsMenuLabelCellBase>(
            view.dequeueReusableCellWithReuseIdentifier(OGQSettingsMenuLabelCellBase::identifier(), path));
        cell->setText(menuTitle());
        return cell;
    }

    std::string heard;

private:
    long type_;
    std::weak_ptr<ui::CollectionView> view_;
};

// Builds one row of a host listing under the keys the main menu reads. The accessibility label is
// derived from the text, so "About" gives "AboutButton". The menu type decides what a tap does,
// and the drill-down flag asks for a row that can show an open submenu.
ns::DictionaryPtr settingsMenuRow(const std::string& text, long type, bool drillDown)
{
    auto row = ns::Dictionary::create();
    row->setObject(ns::Value(text), kOGQMainMenuRowText);
    row->setObject(ns::Value(type), kOGQMainMenuRowMenuType);
    row->setObject(ns::Value(text + "Button"), kOGQMainMenuRowLabel);
    row->setObject(ns::Value(drillDown), kOGQMainMenuRowDrillDown);
    return row;
}

class OGQSettingsPanelTest : public ::testing::Test {
protected:
    // PELLOC_SOURCE_DIR has to be a string literal, because it is joined to "/resources" at
    // compile time. The path is global state, which is why TearDown resets it for the next test.
    void SetUp() override { ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources"); }
    void TearDown() override { ns::Bundle::setMainBundlePath(""); }

    // The host of the device with the values every test starts from.
    std::unique_ptr<SettingsPanelHost> host(SettingsDevice device)
    {
        auto made = std::make_unique<SettingsPanelHost>(device);
        auto& data = *made->data;
        if (device != SettingsDevice::Pad)
            data.x = 0; // a phone has no tool strip beside the settings
        data.aboutTitle = "About Pelloc";
        data.email = "ada@example.com";
        data.user = OGQFolivoUser::createFromDictionary(ns::Dictionary::create());
        data.user->displayName = "Ada Lovelace";
        // The list's single entry is the current cloud, so the two agree from the start.
        data.cloud = ogq::testing::RecordingSettingsData::makeCloud("Voruza Cloud", false);
        data.cloudList = {data.cloud};
        data.used = 1.5;
        data.quota = 20;
        // All three links are filled in, so a test that wants fewer badges has to clear some
        // before open().
        data.folivo = "https://folivo.pelloc.invalid/pelloc";
        data.twitter = "https://social.pelloc.invalid/pelloc";
        data.facebook = "https://friends.pelloc.invalid/pelloc";
        return made;
    }
    // Gives null when the row is of another class, such as a plain action row, so callers check
    // the result before using it.
    static std::shared_ptr<OGQSettingsMenuDrillDownCell> drillDown(SettingsPanelHost& h, long item)
    {
        return std::dynamic_pointer_cast<OGQSettingsMenuDrillDownCell>(h.cell(*h.panel().primaryView(), 0, item));
    }
    // Packs the open state of the first two rows into bits: 1 when row 0 is open, 2 when row 1 is,
    // 3 for both and 0 for neither. Rows from 2 on are not looked at and need a check of their
    // own.
    static long openRows(SettingsPanelHost& h)
    {
        long open = 0;
        for (long item = 0; item < 2; ++item)
            if (auto row = drillDown(h, item); row && row->submenuOpen())
                open |= 1 << item;
        return open;
    }

    // Built with the fixture and destroyed after TearDown, so the application outlives the hosts,
    // which are locals of the test bodies.
    ui::testing::ApplicationScope app;
};

// Each mode places the three menu views, dims the screen behind them on a pad and tells the menus whether they
// come into view.
TEST_F(OGQSettingsPanelTest, ModesPlaceTheViewsDimTheScreenAndTellTheMenus)
{
    struct Case {
        SettingsDevice device;
        std::int32_t mode;
        // Expected horizontal translations in points. NAN fills the transitioning column for
        // phones, which have no such view, and is not compared.
        double primary, secondary, transitioning;
        bool dim;
        // Also the expected scroll-to-top state, written with the same letters. Phone strings have
        // two letters because there are two views.
        const char* heard; // primary, secondary, transitioning
    };
    // Pad offsets are steps of the 332-point column: -332 is off to the left, 0 is the main menu's
    // place and 332 is beside it. Phone offsets are steps of the 667-point screen: closed waits to
    // the right, and showing the submenu pushes the main menu out to -667.
    const Case cases[] = {
        {SettingsDevice::Pad, OGQSettingsPanelModeClosed, -332, -332, -332, false, "DDD"},
        {SettingsDevice::Pad, OGQSettingsPanelModePrimary, 0, 0, 0, true, "ADD"},
        {SettingsDevice::Pad, OGQSettingsPanelModeSecondary, 0, 332, 0, true, "AAD"},
        {SettingsDevice::Pad, OGQSettingsPanelModeTransition, 0, 0, 332, true, "ADA"},
        {SettingsDevice::Phone, OGQSettingsPanelModeClosed, 667, 667, NAN, false, "DD"},
        {SettingsDevice::Phone, OGQSettingsPanelModePrimary, 0, 667, NAN, true, "AD"},
        {SettingsDevice::Phone, OGQSettingsPanelModeSecondary, -667, 0, NAN, true, "AA"},
        {SettingsDevice::Phone, OGQSettingsPanelModeTransition, 0, 0, NAN, true, "AD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.device == SettingsDevice::Pad ? "pad" : "phone") << " mode " << c.mode);
        auto h = host(c.device);
        h->open();
        auto& panel = h->panel();
        // The order here must match the order of the letters in Case::heard, since the strings
        // below are joined by index.
        std::vector<std::shared_ptr<OGQSettingsMenuView>> views = {panel.primaryView(), panel.secondaryView()};
        if (panel.transitioningView())
            views.push_back(panel.transitioningView());
        std::vector<std::shared_ptr<PanelProbeMenu>> probes;
        // The probes go in after open(), so messages sent while opening reach the earlier menus
        // and the probes start with nothing heard.
        for (const auto& view : views) {
            probes.push_back(std::make_shared<PanelProbeMenu>(20));
            view->setMenuCollection(probes.back());
        }
        panel.showMode(c.mode);
        panel.showMode(42); // not a mode: nothing changes, nobody hears
        // The main column is moved by its container, while the other two views carry their own
        // transform.
        EXPECT_EQ(panel.primaryViewContainer()->transform().tx, c.primary);
        EXPECT_EQ(panel.secondaryView()->transform().tx, c.secondary);
        if (c.device == SettingsDevice::Pad) {
            EXPECT_EQ(panel.transitioningView()->transform().tx, c.transitioning);
            // The catcher exists on a pad in the closed mode too, where it is clear at full alpha;
            // dimming changes its colour and alpha, not its presence.
            const auto catcher = panel.backgroundTapCatcher();
            ASSERT_TRUE(catcher);
            EXPECT_EQ(catcher->backgroundColor(),
                      (c.dim ? OGQViewConstants::translucentBackgroundColor() : ui::Color{0, 0, 0, 0}));
            EXPECT_DOUBLE_EQ(catcher->alpha(), c.dim ? 0.6 : 1);
        } else {
            EXPECT_FALSE(panel.backgroundTapCatcher());
            EXPECT_FALSE(panel.transitioningView());
        }
        std::string heard, scrolls;
        for (std::size_t i = 0; i < probes.size(); ++i) {
            heard += probes[i]->heard;
            // Shown views get "A" and hidden ones "D", so one expected string serves both checks.
            // With more than one scroll view claiming scroll-to-top, a hidden column could
            // otherwise take part in the status bar gesture.
            scrolls += views[i]->collectionView()->scrollsToTop() ? "A" : "D";
        }
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(scrolls, c.heard) << "scroll-to-top only while shown";
    }
}

// On a pad the settings begin at the data's x offset (0: the whole frame) and open with the main and account
// menus side by side; closing, with or without a completion, slides every column away.
TEST_F(OGQSettingsPanelTest, APadOpensMainAndAccountSideBySideAndCloses)
{
    // 62 leaves room at the left for a tool strip, giving a view 1024 - 62 = 962 wide; 0 gives the
    // full 1024.
    for (const double x : {62.0, 0.0}) {
        auto h = host(SettingsDevice::Pad);
        h->data->x = x;
        h->open();
        EXPECT_EQ(h->controller->view()->frame(), (ui::Rect{x, 0, 1024 - x, 768}));
        auto& panel = h->panel();
        // The panel fills the controller's view, so it begins at 0 in that view's coordinates
        // whatever x is.
        EXPECT_EQ(panel.frame(), (ui::Rect{0, 0, 1024 - x, 768}));
        EXPECT_TRUE(panel.layer()->masksToBounds());
        EXPECT_EQ(panel.currentSecondarySubmenuType(), OGQSettingsMenuTypeAccount);
        EXPECT_EQ(panel.secondaryView()->menuCollection()->menuType(), OGQSettingsMenuTypeAccount);
        EXPECT_EQ(panel.secondaryView()->transform().tx, 332);
        // Frames are relative to a view's own superview. Converting both columns to panel
        // coordinates makes their edges comparable: the main menu ends at 332, where the submenu
        // has to begin.
        const auto inPanel = [&panel](ui::View& view) { return view.convertRectToView(view.bounds(), &panel); };
        EXPECT_EQ(inPanel(*panel.secondaryView()).minX(), inPanel(*panel.primaryView()).maxX()) << "no gap between";
        EXPECT_EQ(panel.primaryView()->titleLabel()->text(), "Settings");
        EXPECT_EQ(panel.secondaryView()->titleLabel()->text(), "My Account");
        EXPECT_FALSE(panel.primaryView()->backButton()) << "no back button on a pad";
        EXPECT_FALSE(panel.primaryView()->statusBarStrip());
        EXPECT_EQ(panel.primaryView()->headerContainer()->frame(), (ui::Rect{0, 0, 332, 55}));
        EXPECT_EQ(openRows(*h), 1) << "the account row shows open";
        // Limited to one of the two rounds, as both would write to the same file name.
        if (x != 0)
            h->writePng("sharedui_settings_pad_open.png");

        // The completion writes to this local through a reference, so the clock is advanced past
        // the slide before the variable leaves scope.
        bool closed = false;
        h->controller->showCloseModeAnimated(true, [&closed] { closed = true; });
        EXPECT_FALSE(closed) << "on the clock";
        h->advance(0.5);
        EXPECT_TRUE(closed);
        EXPECT_EQ(panel.currentSecondarySubmenuType(), OGQSettingsMenuTypeNone);
        EXPECT_EQ(panel.primaryViewContainer()->transform().tx, -(332 + 0));
        // Opening without animation takes effect at once, so the next close can follow without an
        // advance() in between.
        h->controller->showOpenModeAnimated(false, nullptr);
        h->controller->showCloseModeAnimated(true, nullptr);
        h->advance(0.5);
        EXPECT_EQ(panel.currentSecondarySubmenuType(), OGQSettingsMenuTypeNone) << "a nil completion still closes";
        EXPECT_EQ(panel.secondaryView()->transform().tx, -332);
    }
}

// Drill-down rows open their submenu beside the main menu; the open one tapped again closes the column; two
// quick taps leave only the later menu, swapped in once; a type without a menu closes the column and a host type
// is asked for once.
TEST_F(OGQSettingsPanelTest, DrillDownRowsOpenReplaceAndCloseTheSubmenu)
{
    auto h = host(SettingsDevice::Pad);
    auto probe = std::make_shared<PanelProbeMenu>(21);
    // Types from 20 up are looked up at the host, so 21 reaches this map, whereas 5 and 7 further
    // down do not.
    h->data->customMenus[21] = probe;
    // The taps below name rows by position, not by type: item 1 is type 2, item 2 is the host's
    // type 21 and item 3 is type 5, which has no menu.
    h->data->listing = ns::Array::create(
        {ns::Value(settingsMenuRow("", 1, true)), ns::Value(settingsMenuRow("About", 2, true)),
         ns::Value(settingsMenuRow("Brushes", 21, true)), ns::Value(settingsMenuRow("Nowhere", 5, true))});
    h->open();
    auto& panel = h->panel();
    auto& main = *panel.primaryView();

    // Another row replaces the submenu once the slide is over.
    const auto first = panel.secondaryView();
    // The tap changes the current type at once, but the new menu slides out in the transitioning
    // view. The secondary view is exchanged for it when the slide ends, so type and view disagree
    // in between.
    h->tapItem(main, 0, 1);
    EXPECT_EQ(panel.currentSecondarySubmenuType(), OGQSettingsMenuTypeAbout);
    // The transform already holds its end value of 332 while the slide is still running, which is
    // why this can be checked without advance().
    EXPECT_EQ(panel.transitioningView()->transform().tx, 332) << "sliding out from under the main menu";
    EXPECT_EQ(panel.secondaryView(), first) << "not swapped before the slide ends";
    h->advance(0.4);
    EXPECT_NE(panel.secondaryView(), first);
    EXPECT_EQ(panel.secondaryView()->menuCollection()->menuType(), OGQSettingsMenuTypeAbout);
    EXPECT_EQ(panel.secondaryView()->titleLabel()->text(), "About Pelloc");
    EXPECT_EQ(openRows(*h), 2);
    h->writePng("sharedui_settings_pad_about.png");

    // The open row again: NO, and the column closes.
    EXPECT_FALSE(panel.openSecondarySubmenuOfType(OGQSettingsMenuTypeAbout, true));
    h->advance(0.4);
    EXPECT_EQ(panel.currentSecondarySubmenuType(), OGQSettingsMenuTypeNone);
    // The same toggle through taps: the first opens the column from closed, the second finds About
    // current and closes it.
    h->tapItem(main, 0, 1);
    h->advance(0.4);
    EXPECT_EQ(panel.currentSecondarySubmenuType(), OGQSettingsMenuTypeAbout);
    h->tapItem(main, 0, 1);
    h->advance(0.4);
    EXPECT_EQ(panel.currentSecondarySubmenuType(), OGQSettingsMenuTypeNone);
    EXPECT_EQ(panel.secondaryView()->transform().tx, 0) << "back under the main menu";
    EXPECT_EQ(openRows(*h), 0);

    // Two quick taps: only the transition still current swaps the views.
    h->tapItem(main, 0, 1);
    h->advance(0.4);
    // Remembered to tell one swap from two. If both slides exchanged the views, the second
    // exchange would bring this one back and the inequality check below would fail.
    const auto before = panel.secondaryView();
    h->tapItem(main, 0, 2);
    // Tapped with no advance() in between, so the slide to item 2 is still running when the one to
    // item 0 takes over.
    h->tapItem(main, 0, 0);
    EXPECT_EQ(panel.currentSecondarySubmenuType(), OGQSettingsMenuTypeAccount);
    // Both slides started at the same clock time, so this single step passes the end of each; the
    // overtaken one must do nothing when it finishes.
    h->advance(0.4);
    EXPECT_NE(panel.secondaryView(), before) << "swapped once, by the later slide";
    EXPECT_EQ(panel.secondaryView()->menuCollection()->menuType(), OGQSettingsMenuTypeAccount);
    EXPECT_EQ(panel.secondaryView()->transform().tx, 332);
    EXPECT_EQ(openRows(*h), 1);

    // A type without a menu closes the column and marks nothing.
    h->tapItem(main, 0, 3);
    h->advance(0.4);
    EXPECT_EQ(panel.currentSecondarySubmenuType(), OGQSettingsMenuTypeNone);
    EXPECT_EQ(openRows(*h), 0);
    // Row 3 lies outside the two bits of openRows(), so its cell is asked directly.
    auto nowhere = drillDown(*h, 3);
    ASSERT_TRUE(nowhere);
    EXPECT_FALSE(nowhere->submenuOpen());

    // The host's own menu is asked for once and kept.
    h->tapItem(main, 0, 2);
    h->advance(0.4);
    // Item 2 is current by now, so this tap closes it and the next opens it again. With the quick
    // tap earlier, type 21 is opened three times in this test, yet the host is asked once.
    h->tapItem(main, 0, 2);
    h->advance(0.4);
    h->tapItem(main, 0, 2);
    h->advance(0.4);
    EXPECT_EQ(panel.secondaryView()->menuCollection(), probe);
    EXPECT_EQ(h->data->customMenuAsks[21], 1);
    EXPECT_EQ(panel.menuCollectionForMenuType(7), nullptr);
    // count() is used because indexing with [] would itself add the key and hide whether the host
    // was ever asked.
    EXPECT_EQ(h->data->customMenuAsks.count(7), 0u) << "types below 20 are never the host's";
    EXPECT_TRUE(h->delegate->log.empty()) << "drill-downs tell the host nothing";
}

// On a phone the back button reads "Projects" on the main menu and leaves the settings; on a submenu it reads
// "Settings" and slides back. On a pad a tap beside the columns closes the settings, once.
TEST_F(OGQSettingsPanelTest, BackButtonsAndATapBesideThePanelLeaveOrReturn)
{
    {
        // The phone and pad parts sit in separate blocks, so the first host is gone before the
        // second is made.
        auto h = host(SettingsDevice::Phone);
        h->open();
        auto& panel = h->panel();
        // A phone shows one column at a time, so it opens on the main menu with Main as the
        // current type, where a pad starts with the account menu beside it.
        EXPECT_EQ(panel.currentSecondarySubmenuType(), OGQSettingsMenuTypeMain);
        EXPECT_EQ(panel.frame().width(), 667) << "as wide as its frame";
        EXPECT_EQ(panel.primaryView()->headerContainer()->frame().minY(), 20) << "below the status bar strip";
        // Kept for the tap at the end of this block: the main menu's button must still work after
        // a trip to a submenu and back.
        auto back = panel.primaryView()->backButton();
        ASSERT_TRUE(back);
        EXPECT_EQ(back->titleForState(ui::ControlStateNormal), "Projects");
        EXPECT_EQ(back->frame().minX(), 15);
        EXPECT_EQ(openRows(*h), 0);
        h->writePng("sharedui_settings_phone_main.png");

        h->tapItem(*panel.primaryView(), 0, 0);
        h->advance(0.4);
        EXPECT_EQ(panel.currentSecondarySubmenuType(), OGQSettingsMenuTypeAccount);
        EXPECT_EQ(panel.primaryViewContainer()->transform().tx, -667) << "pushed out to the left";
        EXPECT_EQ(panel.secondaryView()->transform().tx, 0);
        auto submenuBack = panel.secondaryView()->backButton();
        EXPECT_EQ(submenuBack->titleForState(ui::ControlStateNormal), "Settings");
        h->writePng("sharedui_settings_phone_account.png");

        // Returning from a submenu is handled inside the panel, which is why the delegate's log is
        // still empty afterwards.
        h->tap(*submenuBack);
        h->advance(0.4);
        EXPECT_EQ(panel.currentSecondarySubmenuType(), OGQSettingsMenuTypeMain);
        EXPECT_EQ(panel.primaryViewContainer()->transform().tx, 0);
        EXPECT_EQ(panel.secondaryView()->transform().tx, 667);
        EXPECT_EQ(openRows(*h), 0) << "back on the main menu with no row open";
        EXPECT_TRUE(h->delegate->log.empty());

        // The main menu's back button does not close the panel by itself but tells the delegate,
        // which leaves the closing to the host.
        h->tap(*back);
        EXPECT_EQ(h->delegate->log, (std::vector<std::string>{"closeSettings"}));
    }
    {
        auto h = host(SettingsDevice::Pad);
        h->open();
        // Closes the settings from within the tap, as a real host would. The later advance() lets
        // the closing slide run, so a second "closeSettings" sent on the way would show up in the
        // log.
        h->delegate->onClose = [&h] { h->close(); };
        // Two columns of 332 cover 664 points, so 900 lies to their right as long as the settings
        // begin less than 236 points from the left edge.
        h->tapAt({900, 400});
        h->advance(1);
        EXPECT_EQ(h->delegate->log, (std::vector<std::string>{"closeSettings"}));
    }
}

// The six default rows, or the host's listing (asked for once until it is reloaded), and the action rows by
// type alone.
TEST_F(OGQSettingsPanelTest, TheMainMenuListsItsRowsAndSendsTheActions)
{
    auto h = host(SettingsDevice::Pad);
    h->open();
    auto& main = *h->panel().primaryView();
    struct Row {
        const char* text;
        const char* label;
    };
    const Row defaults[] = {{"", "myAccountButton"},
                            {"About Pelloc", "aboutButton"},
                            {"View Tutorials", "viewTutorialsButton"},
                            {"Reset Tooltips", "resetTooltipsButton"},
                            {"Give Us Feedback", "feedbackButton"},
                            {"Download More Apps", "downloadAppsButton"}};
    ASSERT_EQ(main.collectionView()->numberOfItemsInSection(0), 6);
    for (long item = 0; item < 6; ++item) {
        // The avatar row must pass this cast as well, so it has to stay a kind of label cell.
        auto row = std::dynamic_pointer_cast<OGQSettingsMenuLabelCellBase>(h->cell(main, 0, item));
        ASSERT_TRUE(row) << item;
        EXPECT_EQ(row->text(), defaults[item].text);
        // The label is optional; comparing with a filled optional makes a missing label fail.
        EXPECT_EQ(row->accessibilityLabel(), std::optional<std::string>(defaults[item].label));
        EXPECT_EQ(row->frame().height(), item == 0 ? 99 : 47);
    }
    // The same cell object is read before and after the reload. The reload therefore has to write
    // into the cell on screen; swapping in a new cell would leave the old address here.
    auto avatar = std::dynamic_pointer_cast<OGQSettingsMenuAvatarCell>(h->cell(main, 0, 0));
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->emailLabel()->text(), "ada@example.com");
    h->data->email = "grace@example.com";
    h->controller->reloadAccountData();
    EXPECT_EQ(avatar->emailLabel()->text(), "grace@example.com") << "the host's reload reaches the row";

    // Items 0 and 1 are the drill-downs, so the loop begins at 2. These rows slide nothing and
    // need no advance(), and the open account menu stays as it is.
    for (long item = 2; item < 6; ++item)
        h->tapItem(main, 0, item);
    EXPECT_EQ(h->delegate->log,
              (std::vector<std::string>{"showTutorials", "resetTooltips", "provideFeedback", "downloadApps"}));
    EXPECT_EQ(h->panel().currentSecondarySubmenuType(), OGQSettingsMenuTypeAccount);

    // A host listing: a first row that opens nothing is a plain label, still 99 high; a tutorials row marked as a
    // drill-down only shows the tutorials.
    h->delegate->log.clear();
    h->data->listing = ns::Array::create(
        {ns::Value(settingsMenuRow("Hello", 1, false)), ns::Value(settingsMenuRow("Tips", 12, true))});
    // Changing the data alone is not enough, because the menu keeps the listing it was given. The
    // ask count is read after this reload to serve as the base for the checks below.
    h->panel().reloadMainMenuListing();
    const int asks = h->data->listingAsks;
    ASSERT_EQ(main.collectionView()->numberOfItemsInSection(0), 2);
    auto first = h->cell(main, 0, 0);
    // Compares the class name because a cast to the label cell would also accept the avatar cell.
    EXPECT_EQ(std::string(first->className()), "OGQSettingsMenuLabelCellBase");
    EXPECT_EQ(first->frame().height(), 99);
    h->tapItem(main, 0, 1);
    h->advance(0.4);
    EXPECT_EQ(h->delegate->log, (std::vector<std::string>{"showTutorials"}));
    EXPECT_EQ(h->panel().currentSecondarySubmenuType(), OGQSettingsMenuTypeAccount) << "nothing opened or closed";

    h->data->listing = ns::Array::create();
    // Redraws from the kept listing, so there are still two rows and the ask count does not move.
    main.reloadData();
    EXPECT_EQ(main.collectionView()->numberOfItemsInSection(0), 2) << "the listing is kept until it is reloaded";
    EXPECT_EQ(h->data->listingAsks, asks);
    // Goes through the controller this time, which has to drop the kept listing and ask once more.
    // An empty array counts as a listing, so it gives no rows instead of the six defaults.
    h->controller->reloadMainMenuListing();
    EXPECT_EQ(main.collectionView()->numberOfItemsInSection(0), 0) << "an empty listing: no rows";
    EXPECT_EQ(h->data->listingAsks, asks + 1);
}

// Signed out, the first row is "Sign In", a plain row that opens no account menu; signed in again, the account.
TEST_F(OGQSettingsPanelTest, ASignedOutUserSeesSignInInPlaceOfTheAccount)
{
    auto h = host(SettingsDevice::Pad);
    // Set before open(), because the submenu shown first depends on it: About takes the place of
    // the account menu.
    h->data->signedIn = false;
    h->open();
    auto& main = *h->panel().primaryView();
    ASSERT_EQ(main.collectionView()->numberOfItemsInSection(0), 6);
    auto first = std::dynamic_pointer_cast<OGQSettingsMenuLabelCellBase>(h->cell(main, 0, 0));
    ASSERT_TRUE(first);
    EXPECT_EQ(std::string(first->className()), "OGQSettingsMenuLabelCellBase");
    EXPECT_EQ(first->text(), "Sign In");
    EXPECT_EQ(first->accessibilityLabel(), std::optional<std::string>("signInButton"));
    EXPECT_EQ(h->panel().currentSecondarySubmenuType(), OGQSettingsMenuTypeAbout) << "no account menu, no sign-out";
    // Were this row treated as a drill-down, the tap would change the submenu; it sends "signIn"
    // and leaves About open.
    h->tapItem(main, 0, 0);
    h->advance(0.4);
    EXPECT_EQ(h->delegate->log, (std::vector<std::string>{"signIn"}));
    EXPECT_EQ(h->panel().currentSecondarySubmenuType(), OGQSettingsMenuTypeAbout);

    h->data->signedIn = true;
    // Reloading the rows is enough to pick up the sign-in; the listing itself need not be
    // reloaded.
    main.reloadData();
    EXPECT_TRUE(std::dynamic_pointer_cast<OGQSettingsMenuAvatarCell>(h->cell(main, 0, 0)));
}

// The follow-us footer under the main menu: plain white without links, else grey with a top divider and the
// badges centred in a row; 77 high on a short phone, else 112. Each badge opens its address.
TEST_F(OGQSettingsPanelTest, TheFooterCentresTheFollowButtonsThatHaveLinks)
{
    struct Case {
        SettingsDevice device;
        int links; // the first n of portfolio, Twitter, Facebook
        double height;
        const char* png;
    };
    const Case cases[] = {
        {SettingsDevice::Pad, 0, 112, "sharedui_settings_footer_none.png"},
        {SettingsDevice::Pad, 1, 112, "sharedui_settings_footer_one.png"},
        {SettingsDevice::Pad, 3, 112, "sharedui_settings_footer_three.png"},
        {SettingsDevice::ShortPhone, 3, 77, "sharedui_settings_footer_short_phone.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.png);
        // The links are dropped from the last to the first: with one link, Facebook and Twitter
        // are cleared and the portfolio stays. The blocks run before open(), which builds the
        // footer.
        auto h = host(c.device);
        if (c.links < 3)
            h->data->facebook.clear();
        if (c.links < 2)
            h->data->twitter.clear();
        if (c.links < 1)
            h->data->folivo.clear();
        std::vector<std::string> opened;
        ui::Application::sharedApplication()->setURLOpener([&opened](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        h->open();
        auto& panel = h->panel();
        const auto footer = panel.socialFooter();
        const double width = panel.panelWidth();
        const double height = panel.frame().height();
        // The footer takes its height off the bottom and the main menu gets the rest. On a pad 768
        // high that is a footer from 656 to 768 under a menu of 656.
        EXPECT_EQ(footer->frame(), (ui::Rect{0, height - c.height, width, c.height}));
        EXPECT_EQ(panel.primaryView()->frame().height(), height - c.height);
        const cg::Color grey = OGQViewConstants::headerFooterColor();
        EXPECT_EQ(footer->backgroundColor(),
                  (c.links ? ui::Color{grey.red, grey.green, grey.blue, 1} : ui::Color{1, 1, 1, 1}));
        // The column's right edge, and along the top only with links.
        EXPECT_EQ(footer->subviews().size(), std::size_t(1 + (c.links ? 1 + c.links : 0)));
        const auto& buttons = panel.followButtons();
        ASSERT_EQ(buttons.size(), std::size_t(c.links));
        if (c.links) {
            // Badges are 15 apart and the row is centred on whole points. Three badges 40 wide,
            // for example, would make a row of 3 * 40 + 2 * 15 = 150, which in a 332-point column
            // starts at floor(182 / 2) = 91. A single badge has no gap.
            const double badge = buttons[0]->frame().width();
            const double row = c.links * badge + (c.links - 1) * 15;
            EXPECT_EQ(buttons[0]->frame().minX(), std::floor((width - row) / 2));
            EXPECT_EQ(buttons.back()->frame().maxX(), buttons[0]->frame().minX() + row);
            EXPECT_EQ(buttons[0]->frame().minY(), std::floor((c.height - buttons[0]->frame().height()) / 2));
        }
        const std::vector<std::string> addresses = {h->data->folivo, h->data->twitter, h->data->facebook};
        const char* labels[] = {"followFolivoButton", "followTwitterButton", "followFacebookButton"};
        for (int i = 0; i < c.links; ++i) {
            EXPECT_EQ(buttons[i]->accessibilityLabel(), std::optional<std::string>(labels[i]));
            h->tap(*buttons[i]);
        }
        // Compares the first c.links addresses, in badge order; with no links both sides are
        // empty.
        EXPECT_EQ(opened, std::vector<std::string>(addresses.begin(), addresses.begin() + c.links));
        h->writePng(c.png);
        // The opener refers to the local vector above, so it is removed before that vector goes
        // out of scope at the end of the round.
        ui::Application::sharedApplication()->setURLOpener(nullptr);
    }
}

} // namespace
