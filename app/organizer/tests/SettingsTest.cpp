/*
 * Checks what the settings show and what their actions do, first through the data and delegate
 * objects alone and then through the whole panel with touches. The fixture puts doubles and a
 * signed-in account behind the shared instances that the settings read, so a test changes the
 * account or the context and looks at the result, or calls an action and looks at the host's log,
 * the context or the account. The backing-up box links the two sides: it follows the account's
 * network and sign-in state until it is cancelled or the account signs out. Animations and polls
 * need the clock to be advanced.
 */
#include "app/organizer/SettingsDelegate.h"

#include "app/analytics/AnalyticService.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "app/core/base/testing/RecordingRootViewHost.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "imagepanel/MYRActivityIndicatorView.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/account/TWKFolivoUser.h"
#include "kit/testing/TWKAssetKitDouble.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/net/NetworkInterfaces.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "platform/ui/containers/AlertView.h"
#include "sharedui/OGQFolivoUser.h"
#include "sharedui/rows/OGQSettingsMenuAvatarCell.h"
#include "sharedui/rows/OGQSettingsMenuLabelCellBase.h"
#include "sharedui/settings/OGQSettingsMenuView.h"
#include "sharedui/settings/OGQSettingsPanel.h"
#include "sharedui/base/OGQNetwork.h"
#include "sharedui/tutorials/OGQTutorialPageView.h"
#include "sharedui/tutorials/OGQTutorialPageViewController.h"
#include "ui/assets/testing/AppLibraryDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A signed-in account, a model with an asset context, the kit's double and a recording root view.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // mkdtemp writes the final name into this buffer, so it has to be a writable array and not
        // a literal.
        char pattern[] = "/tmp/pelloc-settings-XXXXXX";
        dir = mkdtemp(pattern);
        // The file roots move into the new directory before the user defaults are reset and the
        // model is created, so that both start with the test's own roots.
        ns::testing::FileRoots::use(dir);
        ns::UserDefaults::resetStandardUserDefaults();
        TWKAssetKit::setShared(kit);
        ns::ErrorPtr error;
        model = Model::createWithStoragePath("/store", 1, "client", std::string("u1"), nullptr, &error);
        ASSERT_TRUE(model && model->appData());
        Model::setInstance(model);
        context = std::make_shared<kittest::ContextDouble>(TWKAssetContextParameters{});
        model->setAssetContext(context);
        account = TWKAccountModel::create();
        account->setAuthenticationState(TWKAuthenticationState::SignedIn);
        account->setNetworkState(1);
        TWKAccountModel::setInstance(account);
        // The box and other overlays take their size from this view, so the frames expected below
        // follow from 1024 by 768.
        root->view = ui::View::create({0, 0, 1024, 768});
        RootViewHost::setCurrent(root);
    }
    void TearDown() override
    {
        // The shared instances outlive a test, so each one set here is cleared before the next
        // test runs. The bundle path is put back because a test may have pointed it into `dir`,
        // which is removed last.
        RootViewHost::setCurrent({});
        TWKAccountModel::setInstance(nullptr);
        Model::setInstance(nullptr);
        TWKAssetKit::setShared(nullptr);
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::testing::removeTree(dir);
    }
    std::shared_ptr<AppState> state() const { return model->appData()->appState(); }
    static void writePng(const ui::View& view, const std::string& name)
    {
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*view.layer(), 1), (fs::path(out) / name).string(),
                               cg::ImageType::PNG);
    }

    // Members are built in this order and destroyed in reverse, so the application and sign-in
    // scopes exist before the model, context and account and are still there when those are
    // released.
    ui::testing::ApplicationScope app;
    voruza::testing::AuthScope auth;
    std::string dir;
    std::shared_ptr<kittest::AssetKitDouble> kit = std::make_shared<kittest::AssetKitDouble>();
    std::shared_ptr<Model> model;
    std::shared_ptr<kittest::ContextDouble> context;
    std::shared_ptr<TWKAccountModel> account;
    std::shared_ptr<RecordingRootViewHost> root = std::make_shared<RecordingRootViewHost>();
};

TEST_F(SettingsTest, TheDataShowsTheApplicationsTextsAccountAndSyncChoice)
{
    // A bundle of version 2.1.
    const fs::path bundle = fs::path(dir) / "bundle";
    fs::create_directories(bundle);
    {
        // The inner scope closes the stream, so the property list is completely written before the
        // bundle path is pointed at it.
        std::ofstream info(bundle / "Info.plist");
        info << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
             << "<key>CFBundleShortVersionString</key><string>2.1</string></dict></plist>";
    }
    ns::Bundle::setMainBundlePath(bundle.string());

    SettingsData data;
    EXPECT_EQ(data.xOffset(), 62);
    EXPECT_EQ(data.buttonHeight(), 55);
    EXPECT_EQ(data.accentColor(), (ui::Color{0x22 / 255.0, 0x87 / 255.0, 0xB9 / 255.0, 1}));
    // The number comes from the CFBundleShortVersionString written above, so this also shows that
    // the texts are read from the current main bundle.
    EXPECT_EQ(data.appDescriptionTitle(), "Version 2.1");
    EXPECT_EQ(data.appDescriptionHeader(), "What\u2019s New");
    EXPECT_EQ(data.aboutMenuTitle(), "About Pelloc");
    EXPECT_EQ(data.appName(), "Pelloc");
    EXPECT_NE(data.appUsageLearnMoreText().find("Pelloc sends Voruza information"), std::string::npos);

    // Five sections; the last is the one whose keys are numbered 6.
    auto sections = data.appDescription();
    ASSERT_TRUE(sections);
    const std::vector<std::string> subHeaders = {"CUSTOMIZE YOUR DRAWING TOOLS", "CIRRANE LIBRARIES", "EYEDROPPER",
                                                 "CREATE LAYERED TAMSOR FILES", "BUG FIXES"};
    ASSERT_EQ(sections->count(), subHeaders.size());
    for (std::size_t i = 0; i < subHeaders.size(); ++i) {
        auto section = sections->objectAtIndex(i).dictionary();
        ASSERT_TRUE(section);
        EXPECT_EQ(section->objectForKey("subHeader").stringOr(), subHeaders[i]);
        EXPECT_FALSE(section->objectForKey("body").stringOr().empty());
    }
    EXPECT_EQ(sections->objectAtIndex(4).dictionary()->objectForKey("body").stringOr(),
              "We\u2019ve improved overall performance and stability.");

    // Cellular sync only for the state 2.
    for (const auto& [networkState, mobile] : std::vector<std::pair<int, bool>>{{1, false}, {2, true}, {0, false}}) {
        // The same data object is asked each time, so its answer has to come from the context at
        // that moment and not from a value kept since its creation.
        context->networkState = networkState;
        EXPECT_EQ(data.minimumNetworkStateForSynchronizingIsMobile(), mobile) << networkState;
    }

    // Pending uploads: the model's context first, else the contexts the kit still keeps.
    EXPECT_FALSE(data.hasPendingUploads());
    // Either source is enough: first only the kit's manager reports uploads, then only the
    // context. Once the model lets go of the context the answer is false, although the double's
    // own flag is still set, because the context is reached through the model.
    kit->manager->pendingUploads = true;
    EXPECT_TRUE(data.hasPendingUploads());
    kit->manager->pendingUploads = false;
    context->pendingUploads = true;
    EXPECT_TRUE(data.hasPendingUploads());
    model->setAssetContext(nullptr);
    EXPECT_FALSE(data.hasPendingUploads());

    // The network is asked about cellular once per process.
    int asked = 0;
    // The source counts how often it is asked. An earlier test in the same process may already
    // have caused the single ask, so the count after the first call can be 0 or 1 and the value of
    // `first` is not fixed. What must hold is that a second data object gives the same answer
    // without raising the count.
    ns::setInterfaceAddressSource([&asked] {
        ++asked;
        return std::optional<std::vector<ns::InterfaceAddress>>(
            std::vector<ns::InterfaceAddress>{{"wwan0", ns::InterfaceAddress::Family::IPv4, true, false}});
    });
    const bool first = data.cellularAvailable();
    const int afterFirst = asked;
    EXPECT_EQ(SettingsData().cellularAvailable(), first);
    // The source captures the local counter by reference, so it is taken out before the counter
    // goes out of scope.
    ns::setInterfaceAddressSource({});
    EXPECT_LE(afterFirst, 1);
    EXPECT_EQ(asked, afterFirst) << "kept after the first ask";

    // The account's values, the portfolio user through its dictionary.
    auto user = TWKFolivoUser::create();
    user->userId = "42";
    user->displayName = "Ada Lovelace";
    user->occupation = "Analyst";
    user->website = "https://example.com/ada";
    account->setFolivoUser(user);
    account->setStorageUsed(1.5e9);
    account->setStorageQuota(2e10);
    account->setProfileEmail(std::string("ada@example.com"));
    // The account holds one record type and the settings show another. Comparing the dictionaries
    // covers every key, not only the fields named here, so a key that exists on one side alone
    // makes the test fail.
    auto shown = data.folivoUser();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->userId, "42");
    EXPECT_EQ(shown->displayName, "Ada Lovelace");
    EXPECT_EQ(shown->website, "https://example.com/ada");
    EXPECT_TRUE(*shown->toDictionary() == *user->toDictionary()) << "both records carry the same keys";
    EXPECT_EQ(data.storageUsed(), 1.5e9);
    EXPECT_EQ(data.storageQuota(), 2e10);
    EXPECT_EQ(data.profileEmail(), "ada@example.com");
}

TEST_F(SettingsTest, TheActionsReachTheirCommands)
{
    auto delegate = SettingsDelegate::init();
    delegate->provideFeedback();
    delegate->resetTooltips();
    delegate->closeSettings();
    delegate->setAnalyticsOptIn(true);
    delegate->setAnalyticsOptIn(false);
    // The log is compared as a whole, so a missing, doubled or reordered command fails. The opt-in
    // flag is logged as 1 or 0.
    EXPECT_EQ(root->log, (std::vector<std::string>{"sendEmail", "resetTooltips", "closeSettings", "setAnalyticsOptIn 1",
                                                   "setAnalyticsOptIn 0"}));

    // Wi-Fi only is 1, any network 2; sync now asks the context to update.
    delegate->setMinimumNetworkStateForSynchronizingIsWifi(false);
    EXPECT_EQ(context->networkState, 2);
    delegate->setMinimumNetworkStateForSynchronizingIsWifi(true);
    EXPECT_EQ(context->networkState, 1);
    delegate->updateSyncAssets();
    EXPECT_EQ(context->updates, 1);

    // The edited profile and the default cloud reach the account.
    auto edited = OGQFolivoUser::createFromDictionary(ns::Dictionary::create());
    edited->userId = "7";
    edited->displayName = "Grace Hopper";
    delegate->profileEditDidCompleteWithFolivoUser(edited);
    ASSERT_TRUE(account->folivoUser());
    EXPECT_EQ(account->folivoUser()->userId, "7");
    EXPECT_EQ(account->folivoUser()->displayName, "Grace Hopper");
    auto cloud = kittest::makeDistinctCloud();
    delegate->setDefaultCloud(cloud);
    EXPECT_EQ(account->defaultCloud(), cloud);
}

TEST_F(SettingsTest, TheAppsCatalogueComesUpOnceAtATime)
{
    // The double keeps the callbacks of each request, so the test decides when and how a
    // presentation ends. Until one of them is called, the delegate counts the catalogue as coming
    // up.
    auto catalogue = std::make_shared<voruza::testing::AppLibraryDouble>();
    ns::testing::SharedInstance<VoruzaUXAppLibrary>::set(catalogue);
    auto delegate = SettingsDelegate::init();
    delegate->downloadApps();
    delegate->downloadApps();
    ASSERT_EQ(catalogue->requests.size(), 1u) << "a second tap while it comes up does nothing";
    // Both endings have to clear the delegate's flag. The error is proved by the next tap making a
    // second request, the completion by reading the flag. If either left it set, every later tap
    // would be ignored.
    catalogue->requests[0].onError(ns::Error::create(VoruzaAssetErrorDomain, 2));
    delegate->downloadApps();
    ASSERT_EQ(catalogue->requests.size(), 2u) << "the error freed the next tap";
    catalogue->requests[1].completion();
    EXPECT_FALSE(delegate->isPresentingAppLibrary());
    ns::testing::SharedInstance<VoruzaUXAppLibrary>::drop();

    // The real catalogue with no window to show over: its error on the next turn frees the tap.
    delegate->downloadApps();
    // The error does not arrive inside the call, so the flag is still set here and falls only when
    // the run loop has delivered it.
    EXPECT_TRUE(delegate->isPresentingAppLibrary());
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(delegate->isPresentingAppLibrary());
}

TEST_F(SettingsTest, TutorialsComeFromTheRootAndTheirDismissalMarksThemSeen)
{
    auto window = ui::Window::create({0, 0, 1024, 768});
    // The viewer is presented from the controller that the host names, so that controller needs a
    // visible window before the delegate is called.
    root->presenting = ui::ViewController::create();
    window->setRootViewController(root->presenting);
    window->makeKeyAndVisible();
    auto delegate = SettingsDelegate::init();
    delegate->showTutorials();
    auto viewer = std::dynamic_pointer_cast<OGQTutorialViewController>(root->presenting->presentedViewController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->modalPresentationStyle(), ui::ModalPresentationStyle::Custom);
    std::vector<std::string> headings;
    for (const auto& page : viewer->pages())
        headings.push_back(page->pageView()->headingText());
    EXPECT_EQ(headings,
              (std::vector<std::string>{"Undo and Redo", "Custom Brushes and Brush Options", "Send to Tamsor QJ"}));
    app.advance(1);
    // A second after opening, the flag is still unset: showing the tutorials does not count as
    // having seen them. It is read again only after the dismissal has had its time to finish.
    EXPECT_FALSE(state()->hasSeenPellocModeVideoTutorialView());
    viewer->closeButtonTapped();
    app.advance(1);
    EXPECT_EQ(root->presenting->presentedViewController(), nullptr);
    EXPECT_TRUE(state()->hasSeenPellocModeVideoTutorialView());
}

TEST_F(SettingsTest, TheBackingUpBoxWaitsForTheUploadsOrACancel)
{
    auto delegate = SettingsDelegate::init();
    int cancelled = 0;
    delegate->showBackingUpViewWithCancelAction([&cancelled] { ++cancelled; });
    ASSERT_EQ(root->view->subviews().size(), 1u);
    auto overlay = std::dynamic_pointer_cast<SettingsBackingUpView>(root->view->subviews()[0]);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->frame(), (ui::Rect{0, 0, 1024, 768}));
    ASSERT_EQ(overlay->subviews().size(), 2u);
    EXPECT_EQ(overlay->subviews()[0]->backgroundColor(), (ui::Color{0, 0, 0, 0.4}));
    EXPECT_EQ(overlay->subviews()[0]->frame(), overlay->bounds()) << "the shade covers the whole screen";
    EXPECT_EQ(overlay->subviews()[1], overlay->alertView());
    // Centred in the screen: (1024 - 300) / 2 = 362 and (768 - 110) / 2 = 329. Inside, the label
    // runs from 80 to the right edge, 80 + 220 = 300, and the 60-point text row and the 50-point
    // button together fill the height of 110.
    EXPECT_EQ(overlay->alertView()->frame(), (ui::Rect{362, 329, 300, 110}));
    EXPECT_TRUE(overlay->alertView()->layer()->mask()) << "rounded";
    EXPECT_EQ(overlay->activityIndicatorView()->center(), (ui::Point{40, 30}));
    EXPECT_TRUE(overlay->activityIndicatorView()->isAnimating());
    EXPECT_EQ(overlay->alertLabel()->frame(), (ui::Rect{80, 0, 220, 60}));
    EXPECT_EQ(overlay->cancelButton()->frame(), (ui::Rect{0, 60, 300, 50}));
    EXPECT_EQ(overlay->cancelButton()->titleForState(ui::ControlStateNormal), "Cancel switching users");
    EXPECT_EQ(overlay->cancelButton()->titleColorForState(ui::ControlStateNormal), ViewConstants::accentColor());

    // The text follows the network.
    EXPECT_EQ(overlay->alertLabel()->text(), "Completing backup...");
    writePng(*overlay, "settings_backing_up.png");
    // The open box has to change its text by itself, since nothing but the account is touched
    // here. State 0 means no connection; 2 gives the same text as the 1 from the set-up.
    account->setNetworkState(0);
    EXPECT_EQ(overlay->alertLabel()->text(), "Reconnecting to network...");
    account->setNetworkState(2);
    EXPECT_EQ(overlay->alertLabel()->text(), "Completing backup...");

    // Cancel runs the block, removes the box and leaves the account signed in.
    overlay->cancelButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(root->view->subviews().empty());
    EXPECT_EQ(account->authenticationState(), TWKAuthenticationState::SignedIn);

    // Again; this time the account signs out and the box goes by itself, without the cancel block.
    delegate->showBackingUpViewWithCancelAction([&cancelled] { ++cancelled; });
    ASSERT_EQ(root->view->subviews().size(), 1u);
    // A weak pointer, so the test does not keep the box alive itself. `overlay` still holds the
    // first box, so this one can expire only if the delegate made a new view and let go of it when
    // the account signed out.
    std::weak_ptr<ui::View> second = root->view->subviews()[0];
    account->setAuthenticationState(TWKAuthenticationState::SigningIn);
    EXPECT_EQ(root->view->subviews().size(), 1u) << "only signed out counts";
    account->setAuthenticationState(TWKAuthenticationState::SignedOut);
    EXPECT_TRUE(root->view->subviews().empty());
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(second.expired()) << "nothing else holds it";
}

// The settings with our data in a window: the main menu's rows run the delegate's actions, and a switch of users
// with uploads that became pending while the settings were open waits for them behind the backing-up box.
TEST_F(SettingsTest, ThePanelListsTheDataAndRunsItsActions)
{
    account->setProfileEmail(std::string("ada@example.com"));
    account->setStorageUsed(1.5);
    account->setStorageQuota(20);
    // This network object is shared by the whole process and is separate from the account's
    // network state, so it is set here and put back to None at the end.
    OGQNetwork::instance()->setNetworkState(OGQNetwork::WiFi);
    auto data = SettingsData::init();
    auto delegate = SettingsDelegate::init();
    auto panel = OGQSettingsViewController::initWithSettingsDelegate(delegate, data);
    auto window = ui::Window::create({0, 0, 1024, 768});
    window->makeKeyAndVisible();
    window->addSubview(panel->view());
    // The left edge is the data's xOffset of 62, and the width is what remains, 1024 - 62 = 962.
    EXPECT_EQ(panel->view()->frame(), (ui::Rect{62, 0, 962, 768})) << "right of the tool strip";
    panel->showOpenModeAnimated(true, nullptr);
    app.advance(1);
    window->layoutIfNeeded();

    auto& settings = *panel->settingsPanel();
    auto& main = *settings.primaryView();
    auto& accountMenu = *settings.secondaryView();
    auto cell = [](OGQSettingsMenuView& view, long section, long item) {
        // Cells exist only after a layout pass, so the pass runs before each lookup. A row outside
        // the visible part could still come back null.
        view.collectionView()->layoutIfNeeded();
        return view.collectionView()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(item, section));
    };
    std::vector<std::string> texts;
    // Item 0 is the avatar row, so the labels start at 1. A row of another class is left out of
    // `texts`, which then no longer matches the expected list.
    for (long item = 1; item < 6; ++item)
        if (auto row = std::dynamic_pointer_cast<OGQSettingsMenuLabelCellBase>(cell(main, 0, item)))
            texts.push_back(row->text());
    EXPECT_EQ(texts, (std::vector<std::string>{"About Pelloc", "View Tutorials", "Reset Tooltips", "Give Us Feedback",
                                               "Download More Apps"}));
    auto avatar = std::dynamic_pointer_cast<OGQSettingsMenuAvatarCell>(cell(main, 0, 0));
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->emailLabel()->text(), "ada@example.com");
    EXPECT_EQ(accountMenu.titleLabel()->text(), "My Account");
    writePng(*window, "settings_panel.png");

    ui::testing::TouchDriver touches(window);
    auto tap = [&](const ui::View& view) {
        // The driver takes window coordinates, so the row's bounds are converted before the tap
        // lands on its centre.
        const ui::Rect frame = view.convertRectToView(view.bounds(), window.get());
        touches.tap({frame.minX() + frame.width() / 2, frame.minY() + frame.height() / 2});
    };
    // Items 3 and 4 are "Reset Tooltips" and "Give Us Feedback", one more than their positions in
    // `texts` because of the avatar row.
    tap(*cell(main, 0, 3));
    tap(*cell(main, 0, 4));
    EXPECT_EQ(root->log, (std::vector<std::string>{"resetTooltips", "sendEmail"}));

    // Uploads pending since the settings opened: "Yes" waits for them behind the box, asking for a sync on each
    // poll.
    context->pendingUploads = true;
    tap(*cell(accountMenu, 2, 0));
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "Switch Accounts");
    const ui::Rect yes = alerts[0]->buttonFrameAtIndex(0);
    // The alert has a window of its own, so it needs its own driver; touches sent to the panel's
    // window would not reach it.
    ui::testing::TouchDriver(alerts[0]->alertWindow()).tap({yes.minX() + yes.width() / 2, yes.minY() + 5});
    app.advance(0.5);
    ASSERT_EQ(root->view->subviews().size(), 1u);
    auto overlay = std::dynamic_pointer_cast<SettingsBackingUpView>(root->view->subviews()[0]);
    ASSERT_TRUE(overlay);
    app.advance(5);
    // One poll has asked for a sync in this time, and the uploads are still pending, so the
    // account stays signed in.
    EXPECT_EQ(context->updates, 1);
    EXPECT_EQ(account->authenticationState(), TWKAuthenticationState::SignedIn) << "still waiting";
    overlay->cancelButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The uploads end only after the cancel. A poll that was still running would now find nothing
    // pending and could go on with the switch, so the ten seconds show that cancelling stopped the
    // waiting and did not merely remove the box.
    context->pendingUploads = false;
    app.advance(10);
    EXPECT_EQ(account->authenticationState(), TWKAuthenticationState::SignedIn) << "cancelled: still signed in";
    EXPECT_EQ(context->updates, 1) << "no more polls";
    OGQNetwork::instance()->setNetworkState(OGQNetwork::None);
}

} // namespace
