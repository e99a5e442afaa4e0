/*
 * Tests the tool bar's pen button, the connection centre and the settings page against a simulated
 * Bluetooth radio, a pen double and a recording hub. One base fixture puts the button in a window
 * with the radio on; two derived fixtures add a stand-alone connection centre and a helper that
 * builds fresh settings pages. The pen's connection status links the parts: holds on the button
 * change it, while the icons, texts and popups follow it. The button also carries the flags that
 * decide which optional rows the page shows, so the page tests need it too.
 */
#include "device/ui/VoruzaDevicePenSettingButton.h"

#include "PenMenuFixture.h"
#include "device/kit/core/VoruzaDeviceBluetoothManager.h"
#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/ui/VoruzaDeviceAnimatableImageView.h"
#include "device/ui/VoruzaDevicePenConnectionCenterView.h"
#include "device/ui/VoruzaDevicePenSettingNavigationController.h"
#include "device/ui/VoruzaDevicePenSettingViewController.h"
#include "device/ruler/VoruzaDeviceStraven.h"
#include "platform/bluetooth/testing/BluetoothScope.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/testing/Command.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"

#include <algorithm>
#include <cmath>

namespace {

// The tool bar's pen button at the window's top right, Bluetooth powered on, the application active.
class PenSettingButtonTest : public PenMenuFixture {
protected:
    void SetUp() override
    {
        // The resource path is set before anything else is built, because the button and the pages
        // take their pictures from this bundle.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        PenMenuFixture::SetUp();
        // The button ignores status changes while the application is inactive, so it has to be
        // active before a test starts.
        ui::Application::sharedApplication()->becomeActive();
        bar = ui::View::create({0, 0, 1024, 60});
        window->addSubview(bar);
        button = VoruzaDevicePenSettingButton::create();
        button->setFrame({900, 9, 40, 40});
        bar->addSubview(button);
        app.advance(0.01);
    }
    void TearDown() override
    {
        // The fixture's references go before the base is torn down. The bundle path is cleared
        // last, so objects released on the way can still look up resources.
        button.reset();
        bar.reset();
        PenMenuFixture::TearDown();
        ns::Bundle::setMainBundlePath("");
    }
    void tap() { press(0.1); }
    void press(double seconds)
    {
        // The button's frame starts at (900, 9) and is 40 by 40, in a bar at the window's origin,
        // so (920, 29) is its middle.
        const int finger = fingers->down({920, 29});
        fingers->advance(seconds);
        fingers->up(finger);
        // This short advance runs the work that the release has queued.
        app.advance(0.01);
    }
    // The popover pointer is checked first, since there is none until the button has been used.
    bool popoverOpen() const
    {
        return button->penMenuPopoverController() && button->penMenuPopoverController()->isPopoverVisible();
    }
    // 0 means idle, 1 scanning and 2 connected.
    long status() const { return pen->manager->connectionStatus(); }
    bool pulsing() const
    {
        // The settings are checked as well as the presence of the animation, so a pulse that
        // played once or at another speed would count as not pulsing.
        auto pulse = button->penScanningImageView()->layer()->animationForKey("pulse");
        return pulse && pulse->autoreverses() && pulse->repeatCount() == 100000 && pulse->duration() == 0.5;
    }

    // As a member, the radio is in place before SetUp runs and lasts beyond TearDown, so the
    // button is created with Bluetooth on.
    bt::testing::BluetoothScope radio{bt::CentralManagerStatePoweredOn};
    std::shared_ptr<ui::View> bar;
    std::shared_ptr<VoruzaDevicePenSettingButton> button;
};

TEST_F(PenSettingButtonTest, ATapOpensThePopoverAndTheNextClosesIt)
{
    EXPECT_EQ(hub.penSettingButton(), button) << "registered";
    // Creating the button asks the system once to hide its power alert, so merely showing the tool
    // bar does not prompt the user.
    EXPECT_EQ(radio.powerAlertOptions(), std::vector<bt::PowerAlertOption>{bt::PowerAlertOption::Hide});
    // This compares the addresses of the pixel data, so the button must show the same picture and
    // not just one that looks alike.
    EXPECT_EQ(button->imageForState(ui::ControlStateNormal).data(), button->penDisconnectedImage().data());
    tap();
    ASSERT_TRUE(popoverOpen());
    EXPECT_EQ(hub.penSettingsPopover(), button->penMenuPopoverController());
    EXPECT_NE(std::dynamic_pointer_cast<VoruzaDevicePenSettingNavigationController>(
                  button->penMenuPopoverController()->contentViewController()),
              nullptr);
    EXPECT_EQ(button->imageForState(ui::ControlStateNormal).data(), button->penDisconnectedHighlightImage().data());
    // A press of 0.1 s is too short to count as a hold, so it opens the popover without starting a
    // scan.
    EXPECT_EQ(status(), 0) << "no scan";
    tap();
    EXPECT_FALSE(popoverOpen());
    EXPECT_EQ(hub.penSettingsPopover(), nullptr);
    // The hub is told once that the popover has gone, and its own pointer is then null.
    EXPECT_EQ(hub.count("setPenSettingsPopover none"), 1);

    // The bar also holds the button, so the button must leave it before the reset can destroy it.
    // The hub's pointer then turns null, which shows that the hub does not keep the button alive.
    button->removeFromSuperview();
    button.reset();
    EXPECT_EQ(hub.penSettingButton(), nullptr) << "gone with the button";
}

TEST_F(PenSettingButtonTest, AHoldScansWithThePulseAndReleaseStopsWithoutOpening)
{
    EXPECT_EQ(button->penScanningImageView()->alpha(), 0) << "the scanning picture shows only through the pulse";
    // The label over the button appears during a hold when this option is on.
    button->setShowConnectingMessage(true);
    const int finger = fingers->down({920, 29});
    // The finger is still down here, so scanning starts while the button is held and does not wait
    // for the release.
    fingers->advance(0.25);
    EXPECT_EQ(status(), 1);
    EXPECT_TRUE(button->manualPenConnectInProgress());
    EXPECT_TRUE(pulsing());
    EXPECT_FALSE(button->hudLabel()->isHidden());
    EXPECT_EQ(button->hudLabel()->text(), "Keep holding…");
    // During a hold the plain icon stays, because the highlighted one belongs to an open popover.
    EXPECT_EQ(button->imageForState(ui::ControlStateNormal).data(), button->penDisconnectedImage().data());
    fingers->up(finger);
    // 0.6 s is longer than one 0.5 s pulse, so a pulse that merely finished its current stroke has
    // ended too.
    app.advance(0.6);
    EXPECT_EQ(status(), 0);
    EXPECT_FALSE(popoverOpen());
    EXPECT_FALSE(pulsing());
    EXPECT_TRUE(button->hudLabel()->isHidden());
}

TEST_F(PenSettingButtonTest, WithBluetoothOffATapOrAHoldAsksForThePowerAlertAndScansNothing)
{
    radio.setState(bt::CentralManagerStatePoweredOff);
    // The advance lets the new radio state reach the button before it is touched.
    app.advance(0.01);
    tap();
    EXPECT_FALSE(popoverOpen());
    app.advance(0.01);
    press(0.3);
    EXPECT_EQ(status(), 0);
    // The first entry dates from the button's creation. The tap and the hold add one request each,
    // this time asking for the alert to be shown.
    EXPECT_EQ(radio.powerAlertOptions(),
              (std::vector<bt::PowerAlertOption>{bt::PowerAlertOption::Hide, bt::PowerAlertOption::Show,
                                                 bt::PowerAlertOption::Show}));
}

TEST_F(PenSettingButtonTest, StatusChangesFlashThePanelAsTheTableSays)
{
    // 1 -> 2 during a hold, popover closed: connected.
    const int finger = fingers->down({920, 29});
    // The hold brings the status to 1, so the connection that follows is a change from 1 to 2.
    fingers->advance(0.25);
    pen->connect();
    EXPECT_EQ(status(), 2);
    EXPECT_EQ(hub.count("presentNibbetConnectedPopup"), 1);
    fingers->up(finger);
    app.advance(0.01);
    EXPECT_EQ(button->imageForState(ui::ControlStateNormal).data(), button->penConnectedImage().data());

    // 2 -> 0: disconnected, popover open or not.
    tap();
    ASSERT_TRUE(popoverOpen());
    EXPECT_EQ(button->imageForState(ui::ControlStateNormal).data(), button->penConnectedHighlightImage().data());
    // The popover is open, and the disconnected popup is still presented.
    pen->disconnect();
    EXPECT_EQ(hub.count("presentNibbetDisconnectedPopup"), 1);

    // 1 -> 2 with the popover open: nothing; 1 -> 0: nothing.
    pen->manager->startPenDiscovery();
    pen->connect();
    pen->manager->stopPenDiscovery();
    // The count stays at 1 because the open popover suppresses the connected popup, whereas the
    // disconnected count below does rise to 2.
    EXPECT_EQ(hub.count("presentNibbetConnectedPopup"), 1);
    pen->disconnect();
    EXPECT_EQ(hub.count("presentNibbetDisconnectedPopup"), 2);
    pen->manager->startPenDiscovery();
    pen->manager->stopPenDiscovery();
    EXPECT_EQ(hub.count("presentNibbetDisconnectedPopup"), 2);

    // While the application is inactive nothing changes on the button.
    tap();
    ui::Application::sharedApplication()->resignActive();
    pen->manager->startPenDiscovery();
    EXPECT_FALSE(pulsing());
    pen->connect();
    pen->disconnect();
    EXPECT_EQ(hub.count("presentNibbetDisconnectedPopup"), 2);
}

TEST_F(PenSettingButtonTest, ImagesSetOnTheButtonLastUntilTheNextRefresh)
{
    // A 3 by 3 picture is easy to tell from the bundled icon by its width.
    button->setPenDisconnectedImage(cg::Image::create(3, 3, cg::PixelFormat::RGBA8Premultiplied));
    EXPECT_EQ(button->penDisconnectedImage().width(), 3);
    button->invalidateIcon();
    EXPECT_EQ(button->penDisconnectedImage().width(), VoruzaDeviceBundleManager::getImage("penDisconnected").width());
    // The refreshed icon is a template, so the view's tint colours it and not its own pixels.
    EXPECT_EQ(button->penDisconnectedImage().renderingMode(), cg::ImageRenderingMode::AlwaysTemplate);
}

class ConnectionCenterTest : public PenSettingButtonTest {
protected:
    void SetUp() override
    {
        PenSettingButtonTest::SetUp();
        center = VoruzaDevicePenConnectionCenterView::create();
        // This is the size the centre has on the settings page, 323 by 176.
        center->setFrame({100, 100, 323, 176});
        window->addSubview(center);
        center->layoutIfNeeded();
    }
    std::string text() const { return center->targetStatusLabel()->text(); }
    std::shared_ptr<VoruzaDevicePenConnectionCenterView> center;
};

TEST_F(ConnectionCenterTest, ScanningPlaysFiveFramesAndAConnectionFlashesTheInvertedFrame)
{
    EXPECT_EQ(text(), "Hold the pen tip here to connect");
    auto target = center->penConnectionTargetImageView();
    // The touch control covers exactly the picture, so the user holds what they see.
    EXPECT_EQ(center->penTargetControl()->frame(), target->frame());
    center->setCurrentState(1);
    EXPECT_EQ(text(), "Keep holding…");
    EXPECT_EQ(center->targetBackground()->borderWidth(), 0);
    ASSERT_EQ(target->images().size(), 5u);
    EXPECT_EQ(target->image().data(), center->connectingAnimImages()[0].data());
    // After 1.01 s the third frame, index 2, is on screen. The index matters below, where the
    // inverted picture must have the same one.
    app.advance(1.01);
    EXPECT_EQ(target->currentFrameIndex(), 2);
    writePng("connection_center_scanning.png");

    // The flag has to be set before the state, because the change to state 2 reads it to decide
    // whether to flash.
    center->setConnectedToPenDuringCurrentScanning(true);
    center->setCurrentState(2);
    EXPECT_EQ(target->image().data(), center->connectedAnimImages()[2].data()) << "the frame on screen, inverted";
    EXPECT_EQ(text(), "Connected");
    EXPECT_FALSE(target->isAnimating());
    // The flash lasts about two seconds: it still shows after 1.9 s and has gone by 2.1 s.
    app.advance(1.9);
    EXPECT_EQ(text(), "Connected");
    app.advance(0.2);
    EXPECT_EQ(text(), "Hold here to connect another pen");
    EXPECT_EQ(center->targetBackground()->borderWidth(), 1);

    center->setConnectedToPenDuringCurrentScanning(false);
    // The same change from 1 to 2 without the flag goes straight to the resting text.
    center->setCurrentState(1);
    center->setCurrentState(2);
    EXPECT_EQ(text(), "Hold here to connect another pen") << "no flash";
}

class SettingsPageTest : public PenSettingButtonTest {
protected:
    // A fresh popover stack; its first page, which the stack owns.
    std::shared_ptr<VoruzaDevicePenSettingViewController> page()
    {
        // The member keeps the stack alive after the helper returns. Another call replaces it, so
        // a page from an earlier call lives on just as long as the test holds it.
        navigation = VoruzaDevicePenSettingNavigationController::create();
        auto first = navigation->settingViewController();
        // Asking for the view loads it. The appearance call is then made by hand, because the page
        // is not presented in a popover here.
        first->view();
        first->viewWillAppear(false);
        return first;
    }
    std::shared_ptr<VoruzaDevicePenSettingNavigationController> navigation;
};

TEST_F(SettingsPageTest, TheHeightFollowsTheRowsTheButtonAsksForAndACloudPen)
{
    struct Case {
        bool palm, ruler, cloudPen;
        double height;
    };
    // The heights add up from 295: 44 for the writing style row, 54 for the ruler and 54 for a
    // cloud pen's set-up. With all three, 295 + 44 + 54 + 54 = 447; without the writing style,
    // 403.
    for (const Case& c : {Case{false, false, false, 295}, Case{true, false, false, 339}, Case{true, true, false, 393},
                          Case{false, true, true, 403}, Case{true, true, true, 447}}) {
        // The button keeps its flags from one case to the next, so both are set again each time.
        button->setShowPalmPreferencesInMenu(c.palm);
        button->setShowStravenToggleInMenu(c.ruler);
        // The flag is set before the pen connects and the page is built after it, so the page sees
        // the pen as it will stay.
        pen->plugin->cirraneCompatible = c.cloudPen;
        if (c.cloudPen)
            pen->connect();
        EXPECT_EQ(page()->invalidatePopoverSize(), (ui::Size{333, c.height})) << c.height;
        pen->disconnect();
    }
}

TEST_F(SettingsPageTest, BatteryLevelsPickTheirIconsAndAConnectedPenShowsItsName)
{
    pen->connect();
    auto pen_ = pen->manager->connectedPen();
    // The pen is dereferenced below, so the test must stop here if there is none.
    ASSERT_NE(pen_, nullptr);
    // Each step's first level and the one before it.
    for (auto [level, name] : std::vector<std::pair<unsigned long, const char*>>{{9, "batteryLevelIcon0"},
                                                                                 {10, "batteryLevelIcon10"},
                                                                                 {19, "batteryLevelIcon10"},
                                                                                 {20, "batteryLevelIcon20"},
                                                                                 {39, "batteryLevelIcon20"},
                                                                                 {40, "batteryLevelIcon40"},
                                                                                 {59, "batteryLevelIcon40"},
                                                                                 {60, "batteryLevelIcon60"},
                                                                                 {79, "batteryLevelIcon60"},
                                                                                 {80, "batteryLevelIcon80"},
                                                                                 {99, "batteryLevelIcon80"},
                                                                                 {100, "batteryLevelIcon100"},
                                                                                 {0, "batteryLevelIconInactive"}}) {
        pen->plugin->battery = level;
        const auto icon = VoruzaDevicePenSettingView::getBatteryLevelIconForPen(*pen_);
        const auto want = VoruzaDeviceBundleManager::getImage(name);
        ASSERT_TRUE(want) << name;
        EXPECT_EQ(cg::Image(icon).width(), want.width()) << level;
        // The bytes are compared, as several of these icons may share a width.
        EXPECT_TRUE(std::equal(icon.data(), icon.data() + icon.bytesPerRow() * icon.height(), want.data())) << level;
    }
    pen->plugin->battery = 60;
    auto first = page();
    auto view = first->penSettingView();
    view->setFrame({0, 0, 333, first->preferredContentSize().height});
    view->layoutIfNeeded();
    EXPECT_EQ(view->penLabel()->text(), pen_->identityNameOrVendorModelName().value_or("?"));
    EXPECT_EQ(view->batteryIcon()->accessibilityIdentifier(), std::optional<std::string>("batteryLifeIconView"));
    // The icon ends at 300 + 25 = 325, which leaves 8 to the right edge of the 333-wide page.
    EXPECT_EQ(view->batteryIcon()->frame(), (ui::Rect{300, 8, 25, 25}));
    // The pen's row sits 10 under the 176-high connection centre, which starts 10 under the 44-high bar.
    EXPECT_EQ(view->connectionCenterView()->frame(), (ui::Rect{5, 54, 323, 176}));
    // The row starts at 54 + 176 + 10 = 240.
    EXPECT_EQ(view->penInfoScrollView()->frame(), (ui::Rect{0, 240, 333, 44}));
    window->addSubview(view);
    writePng("pen_settings_with_pen.png");
    // The first page leaves the window so that it cannot show in the second picture.
    view->removeFromSuperview();

    pen->disconnect();
    // A fresh page is built after the disconnection, so its text comes from the state it finds on
    // opening.
    auto empty = page()->penSettingView();
    empty->setFrame({0, 0, 333, 339});
    EXPECT_EQ(empty->penLabel()->text(), "No pen connected");
    window->addSubview(empty);
    writePng("pen_settings_without_pen.png");
}

TEST_F(SettingsPageTest, ACloudPenGetsTheSetupOrEditKeyAndTheRowsFollowTheButtonAtOnce)
{
    pen->plugin->cirraneCompatible = true;
    pen->plugin->shortName = std::string("Nib");
    // The pen's state picks the wording and the hub's support decides whether the button can be
    // used. The two are independent, so the four combinations are tried.
    for (bool fresh : {true, false}) {
        pen->plugin->factoryFresh = fresh;
        pen->connect();
        for (bool clipboard : {false, true}) {
            hub.supportsClipboard = clipboard;
            // A new page is made for each value, so the hub's support is read afresh.
            auto view = page()->penSettingView();
            const auto& setup = view->setupNibbetButton();
            EXPECT_FALSE(setup->isHidden());
            EXPECT_EQ(setup->titleForState(ui::ControlStateNormal),
                      std::optional<std::string>(fresh ? "Set up Nib" : "Edit Nib"));
            EXPECT_EQ(setup->isEnabled(), clipboard) << fresh;
        }
        pen->disconnect();
    }

    auto view = page()->penSettingView();
    view->setFrame({0, 0, 333, 500});
    view->layoutIfNeeded();
    EXPECT_TRUE(view->stravenSwitch()->isHidden());
    // No layout call follows this setter, so the page has to rearrange itself as soon as the
    // button's flag changes.
    button->setShowStravenToggleInMenu(true);
    EXPECT_FALSE(view->stravenSwitch()->isHidden()) << "laid out again at once";
    EXPECT_FALSE(view->writingStyleButton()->isHidden());
    button->setShowPalmPreferencesInMenu(false);
    EXPECT_TRUE(view->writingStyleButton()->isHidden());
}

// Every row shown (writing style, a cloud pen's set-up, the ruler): the rows' labels share one left edge, the
// writing style's arrow stands 20 in from the right and the set-up button spans the page.
TEST_F(SettingsPageTest, AllRowsShownHaveTheirPartsInPlace)
{
    button->setShowPalmPreferencesInMenu(true);
    button->setShowStravenToggleInMenu(true);
    pen->plugin->cirraneCompatible = true;
    pen->plugin->battery = 60;
    pen->connect();
    auto first = page();
    auto view = first->penSettingView();
    const double w = 333;
    // The height comes from the page itself, so the rows are laid out in the space they asked for.
    view->setFrame({0, 0, w, first->preferredContentSize().height});
    window->addSubview(view);
    view->layoutIfNeeded();
    writePng("pen_settings_all_rows.png");

    const double left = view->penLabel()->frame().minX();
    EXPECT_EQ(left, 40);
    EXPECT_EQ(view->writingStyleButton()->frame().minX(), left);
    EXPECT_EQ(view->stravenLabel()->frame().minX(), left);
    // The same picture: the same size and bytes.
    auto same = [](const cg::Image& a, const cg::Image& b) {
        // The sizes are compared before the bytes, so pictures of different sizes are rejected
        // without reading past the smaller one.
        return a && b && a.width() == b.width() && a.height() == b.height() &&
               std::equal(a.data(), a.data() + a.bytesPerRow() * a.height(), b.data());
    };
    const cg::Image next = VoruzaDeviceBundleManager::getImage("NextArrow");
    std::shared_ptr<ui::View> arrow;
    // The arrow is looked up by its picture among the page's direct subviews; if several matched,
    // the last would be used.
    for (const auto& child : view->subviews())
        if (auto image = std::dynamic_pointer_cast<ui::ImageView>(child); image && same(image->image(), next))
            arrow = image;
    ASSERT_TRUE(arrow);
    // On a page 333 wide the arrow starts at 313.
    EXPECT_EQ(arrow->frame().minX(), w - 20);
    EXPECT_EQ(view->setupNibbetButton()->frame().minX(), 0);
    EXPECT_EQ(view->setupNibbetButton()->frame().width(), w);

    // The connected pen's battery and the white of the disconnect title behind the row.
    const cg::Image battery = VoruzaDeviceBundleManager::getImage("batteryLevelIcon60");
    EXPECT_TRUE(same(view->batteryIcon()->image(), battery));
    EXPECT_EQ(view->disconnectPenButton()->titleLabel()->textColor(), (ui::Color{1, 1, 1, 1}));
    view->removeFromSuperview();
}

// The rules that show, half a point high, one pixel at scale 2: under the centre and the pen's row, then around
// the next rows; a grey band, where one follows, covers the rule under the row above it.
TEST_F(SettingsPageTest, EachShownRowHasItsRules)
{
    button->setShowPalmPreferencesInMenu(true);
    button->setShowStravenToggleInMenu(true);
    const auto rule = VoruzaDevicePenSettingPageStyle::kRule;
    auto channel = [](double v) { return int(std::lround(v * 255)); };
    struct Case {
        bool cloudPen;
        std::vector<double> rules;
    };
    // The steps between rules follow the rows: 44 for a plain row, 240 to 284, and 54 where a
    // 10-point gap is added, 284 to 338. Without a cloud pen the rule at 328 shows as well, 10
    // above the next one.
    for (const Case& c : {Case{false, {240, 284, 328, 338}}, Case{true, {240, 284, 338, 392}}}) {
        SCOPED_TRACE(c.cloudPen ? "a cloud pen" : "another pen");
        pen->plugin->cirraneCompatible = c.cloudPen;
        pen->connect();
        auto first = page();
        auto view = first->penSettingView();
        view->setFrame({0, 0, 333, first->preferredContentSize().height});
        view->layoutIfNeeded();
        // At scale 2 a half-point rule fills one whole row of pixels and can be read without
        // blending.
        const cg::Image shown =
            ca::Compositor::renderImage(*view->layer(), 2).converted(cg::PixelFormat::RGBA8Premultiplied);
        for (double y : c.rules) {
            // Points are doubled to pixels: y = 240 reads row 480, and x = 200 reads pixel 400,
            // which starts at byte 1600 of the row.
            const std::uint8_t* p = shown.row(int(2 * y)) + 4 * 2 * 200;
            EXPECT_NEAR(p[0], channel(rule.red), 2) << y;
            EXPECT_NEAR(p[1], channel(rule.green), 2) << y;
            EXPECT_NEAR(p[2], channel(rule.blue), 2) << y;
        }
        pen->disconnect();
    }
}

TEST_F(SettingsPageTest, APenConnectingWhileThePageShowsFlashesConnected)
{
    auto first = page();
    // The centre is taken before the pen connects, so the text checked below must come from the
    // status change and not from building the page.
    auto center = first->penSettingView()->connectionCenterView();
    pen->connect();
    EXPECT_EQ(center->targetStatusLabel()->text(), "Connected");
}

TEST_F(SettingsPageTest, ASwipeShortOfTheCatchSpringsBackAndOnePastItShowsDisconnectForThreeAndAHalfSeconds)
{
    pen->connect();
    auto first = page();
    auto view = first->penSettingView();
    view->setFrame({0, 100, 333, first->preferredContentSize().height});
    window->addSubview(view);
    view->layoutIfNeeded();
    const auto& row = view->penInfoScrollView();
    // The width depends on the title, so distances are given relative to it and not as fixed
    // numbers.
    const double catchWidth = view->disconnectCatchWidth();
    ASSERT_GT(catchWidth, 42) << "the title and its two insets";
    // The content is wider than the row by exactly the button's width, so the furthest resting
    // offset is the one that shows the whole button.
    EXPECT_EQ(row->contentSize(), (ui::Size{333 + catchWidth, 44}));
    // The view starts at 100, the row at 240 within it and its middle 22 lower, so the finger
    // travels at y = 362 in the window.
    const double y = row->convertPointToView({0, 22}, nullptr).y;
    // A slow drag that comes to rest before the finger lifts.
    auto swipe = [&](double distance) {
        const int finger = fingers->down({250, y});
        // Ten steps of 0.05 s spread the drag over half a second.
        for (int i = 1; i <= 10; ++i) {
            fingers->advance(0.05);
            fingers->move(finger, {250 - distance * i / 10, y});
        }
        fingers->advance(0.3);
        // Repeating the last position after a pause leaves the finger without speed. Where the row
        // settles then depends on the distance alone and not on a flick.
        fingers->move(finger, {250 - distance, y});
        fingers->advance(0.3);
        fingers->up(finger);
    };

    // Stopping 20 points short of the button's width must not catch.
    swipe(catchWidth - 20);
    app.advance(0.5);
    EXPECT_EQ(row->contentOffset(), (ui::Point{0, 0})) << "sprung back";

    // The extra 40 points go past the end of the content, so the row has to come back to the exact
    // width.
    swipe(catchWidth + 40);
    app.advance(0.5);
    EXPECT_EQ(row->contentOffset().x, catchWidth) << "the button rests fully shown";
    EXPECT_TRUE(row->isScrollEnabled());
    EXPECT_EQ(view->disconnectPenButton()->frame(), (ui::Rect{333, 0, catchWidth, 44}));
    writePng("pen_settings_disconnect_shown.png");
    // Together with the 0.5 s above this makes 3.4 s since the release, just short of the limit;
    // the next second goes past it.
    app.advance(2.9);
    EXPECT_EQ(row->contentOffset().x, catchWidth);
    app.advance(1);
    EXPECT_EQ(row->contentOffset(), (ui::Point{0, 0})) << "hidden again after 3.5 s";

    // Shown again and used: the pen is disconnected and the row goes back.
    swipe(catchWidth + 40);
    app.advance(0.5);
    // The tap below needs the button uncovered, so the test stops if the row did not catch.
    ASSERT_EQ(row->contentOffset().x, catchWidth);
    // The conversion takes the scrolled offset into account: the button starts at 333 in the
    // content, beyond the row's right edge until the row is swiped.
    fingers->tap(view->disconnectPenButton()->convertPointToView({catchWidth / 2, 22}, nullptr));
    app.advance(0.5);
    EXPECT_EQ(pen->plugin->count("disconnectPen"), 1);
    EXPECT_EQ(row->contentOffset(), (ui::Point{0, 0}));
    // The tap sends a request to the pen, and the double does not drop the connection by itself.
    // Swiping is turned off when the disconnection is reported.
    pen->disconnect(); // the pen kit reports it gone
    EXPECT_FALSE(row->isScrollEnabled()) << "no pen, no swipe";
}

TEST_F(SettingsPageTest, ARulerAlreadyOnWhenThePageOpensShowsItsSwitchOn)
{
    auto ruler = VoruzaDeviceStraven::create();
    // The ruler is on before the page exists, so the switch must read its value when the page
    // opens, as no change will be announced later.
    ruler->setStravenOn(true);
    hub.setStraven(ruler);
    button->setShowStravenToggleInMenu(true);
    auto first = page();
    EXPECT_TRUE(first->penSettingView()->stravenSwitch()->isOn());
    // The hub gives up the ruler before the test ends, so it is not left behind for what runs
    // next.
    hub.setStraven(nullptr);
}

TEST_F(SettingsPageTest, TheRulerSwitchFollowsTheRulerAndTheValueItAlreadyHasWritesNothing)
{
    auto ruler = VoruzaDeviceStraven::create();
    hub.setStraven(ruler);
    button->setShowStravenToggleInMenu(true);
    auto first = page();
    auto view = first->penSettingView();
    view->setFrame({0, 100, 333, first->preferredContentSize().height});
    window->addSubview(view);
    view->layoutIfNeeded();
    const auto& toggle = view->stravenSwitch();
    EXPECT_FALSE(toggle->isOn());
    ruler->setStravenOn(true); // elsewhere
    EXPECT_TRUE(toggle->isOn());

    int sets = 0;
    // The observer is added after the change above, so the count covers just what the switch
    // writes.
    ruler->addObserver(this, "stravenOn", [&](const std::string&, ns::Object&) { ++sets; });
    // The event is sent with the switch unchanged. Skipping equal values keeps a change that came
    // from the ruler from being written back to it.
    toggle->sendActionsForControlEvents(ui::ControlEventValueChanged);
    EXPECT_EQ(sets, 0) << "the ruler already has the switch's value";

    fingers->tap(toggle->convertPointToView({30, 15}, nullptr));
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(ruler->stravenOn());
    // One tap makes one write, even though the ruler's change also comes back to the switch.
    EXPECT_EQ(sets, 1);
    // The observer captures a local counter by reference, so it must go before the test returns.
    ruler->removeObserver(this);
    // A separate process reads the preferences file, so the value must have reached the disk and
    // not just memory. Python prints False for a stored boolean and 0 for a number, so the type is
    // checked too.
    const auto read = ns::testing::runCommand(
        ns::testing::python3() + " -c " +
        ns::testing::shellQuoted(
            "import plistlib,sys\nprint(plistlib.load(open(sys.argv[1],'rb'))['VoruzaDeviceStravenOn'])") +
        " " + ns::testing::shellQuoted(defaults.path()) + " 2>&1");
    EXPECT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(read.output, "False\n");
    hub.setStraven(nullptr);
}

TEST_F(PenSettingButtonTest, RendersTheButtonInItsFourStates)
{
    bar->setBackgroundColor(ui::Color{1, 1, 1, 1});
    std::vector<std::shared_ptr<VoruzaDevicePenSettingButton>> buttons;
    // The three buttons stand 60 apart, at 100, 160 and 220, well clear of the fixture's own at
    // 900.
    for (int i = 0; i < 3; ++i) {
        auto b = VoruzaDevicePenSettingButton::create();
        b->setFrame({100 + 60.0 * i, 9, 40, 40});
        bar->addSubview(b);
        buttons.push_back(b);
    }
    pen->manager->startPenDiscovery(); // scanning: the pulse image shows over the disconnected icon
    // The scanning picture rests at alpha 0 and is normally seen through the pulse, so it is set
    // by hand to appear whatever the moment. The first button is put back to 0 to show the plain
    // icon beside it.
    for (auto& b : buttons)
        b->penScanningImageView()->setAlpha(1);
    buttons[0]->penScanningImageView()->setAlpha(0);
    writePng("pen_button_disconnected_scanning.png");
    pen->connect();
    pen->manager->stopPenDiscovery();
    // Calling the press handler directly opens this button's popover without a touch, and the
    // layout below puts it in place before the picture is taken.
    buttons[1]->penButtonPressed(*buttons[1]);
    window->layoutIfNeeded();
    writePng("pen_button_connected_and_open.png");
}

} // namespace
