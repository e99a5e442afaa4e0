/*
 * Drives the shared RootViewController in a 1024 by 768 window and checks what it shows, in what
 * stacking order and for how long. The fixture installs a signed-in account, the root and the
 * window, and starts in the organizer; the tests then call the root as the application would.
 * Animations and presentations finish when the test advances the ApplicationScope, so a check
 * before an advance sees the state in motion and one after it sees the end state. The settings,
 * the overlay and the mail composer are each followed from opening to removal.
 */
#include "CoreTestSupport.h"

#include "app/core/CrashReporter.h"
#include "app/core/ProgressIndicator.h"
#include "app/core/RootViewController.h"
#include "app/drawing/views/PageArtworkView.h"
#include "app/drawing/views/PellocCanvasView.h"
#include "app/drawing/PellocContainerView.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/OrganizerView.h"
#include "app/tools/HUDView.h"
#include "app/tools/PellocToolsView.h"
#include "device/kit/VoruzaDevice.h"
#include "imagepanel/MYRActivityIndicatorView.h"
#include "kit/account/TWKAccountModel.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/ca/Animation.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/system/MailComposeViewController.h"
#include "platform/ui/kernel/Window.h"
#include "app/core/testing/RootViewControllerScope.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/MailAccountScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "sharedui/rows/OGQSettingsMenuAvatarCell.h"
#include "sharedui/settings/OGQSettingsMenuView.h"
#include "sharedui/settings/OGQSettingsPanel.h"
#include "sharedui/settings/OGQSettingsViewController.h"

#include <optional>

namespace {

// Builds the screen anew for each test, in an order that matters: account, root, window, then
// mode. TearDown lets go of the window and the root before it ends the scope that provides the
// root.
class RootViewControllerTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        account = TWKAccountModel::create();
        // Signed in from the start, so that signing out later is a real change for the root to
        // react to.
        account->setAuthenticationState(TWKAuthenticationState::SignedIn);
        TWKAccountModel::setInstance(account);
        // Held in an optional because it must begin after the base SetUp and the account, and end
        // in the middle of TearDown; a plain member would do neither.
        rootScope.emplace();
        root = RootViewController::instance();
        window = ui::Window::create({0, 0, 1024, 768});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // The settings open in this mode and are refused in Drawing.
        model->setAppMode(AppMode::Organizer);
    }
    void TearDown() override
    {
        // The window goes first because it holds the root as its view controller; the fixture's
        // own pointer follows, and then the scope.
        window.reset();
        root.reset();
        rootScope.reset();
        // The device kit made with the drawing screen holds the window it works in.
        ns::testing::SharedInstance<VoruzaDevice>::drop();
        TWKAccountModel::setInstance(nullptr);
        CoreTest::TearDown();
    }

    bool ignoring() const { return ui::Application::sharedApplication()->isIgnoringInteractionEvents(); }

    // The settings' account menu lists the cloud manager's clouds, which needs a configured identity client.
    voruza::testing::AuthScope auth;
    // Looks at the direct subviews of the parent and no deeper, so a grandchild gives false. The
    // child pointer is compared and never dereferenced.
    static bool inTree(const ui::View& parent, const ui::View* child)
    {
        for (const auto& v : parent.subviews())
            if (v.get() == child)
                return true;
        return false;
    }
    std::shared_ptr<AppState> state() const { return model->appData()->appState(); }

    // Declared before the account, the root and the window, and so destroyed after them.
    ui::testing::ApplicationScope scope;
    std::shared_ptr<TWKAccountModel> account;
    std::optional<RootViewControllerScope> rootScope;
    std::shared_ptr<RootViewController> root;
    std::shared_ptr<ui::Window> window;
};

} // namespace

TEST_F(RootViewControllerTest, TheRootViewHoldsTheOrganizerTheHiddenContainerAndTheHUDOnTop)
{
    // A reference to the live list: the same variable shows two views here and three once the
    // drawing screen has been made.
    const auto& subviews = root->view()->subviews();
    EXPECT_EQ(root->view()->frame(), ViewConstants::appFrame());
    // The drawing screen is not made until it is asked for.
    EXPECT_EQ(subviews[0], root->organizerView());
    EXPECT_EQ(subviews[1], root->hudView());
    ASSERT_EQ(subviews.size(), 2u) << "the organizer and the heads-up display make no drawing screen";
    EXPECT_FALSE(model->pageArtworkView()) << "nor the page's bridge to the engine";

    // Asking for the container is what makes it. It goes in between the organizer and the heads-up
    // display, not on top, and stays hidden until the drawing screen is entered.
    auto container = root->pellocContainerView();
    ASSERT_TRUE(container);
    auto artwork = model->pageArtworkView();
    ASSERT_TRUE(artwork) << "made with the drawing screen, for its canvas to show";
    EXPECT_EQ(root->pellocContainerView(), container) << "made once";
    EXPECT_EQ(model->pageArtworkView(), artwork);
    ASSERT_EQ(subviews.size(), 3u);
    EXPECT_EQ(subviews[0], root->organizerView());
    EXPECT_EQ(subviews[1], container);
    EXPECT_EQ(subviews[2], root->hudView());
    EXPECT_EQ(root->organizerViewDelegate(), root->organizerView());
    EXPECT_TRUE(container->isHidden());
    for (const auto& v : subviews)
        EXPECT_EQ(v->frame(), (ui::Rect{0, 0, 1024, 768})) << v->className();
    EXPECT_TRUE(root->prefersStatusBarHidden());

    // The tool bar comes on first use, hidden, over everything; a released one is made again.
    auto tools = root->pellocToolsView();
    EXPECT_EQ(root->pellocToolsView(), tools);
    EXPECT_EQ(subviews.back(), tools);
    EXPECT_TRUE(tools->isHidden());
    EXPECT_TRUE(tools->shareMenuDelegate());
    // The test still holds the released tool bar, so its address cannot be reused and the
    // inequality below proves that a new one was made.
    root->releasePellocToolsView();
    EXPECT_FALSE(inTree(*root->view(), tools.get()));
    EXPECT_NE(root->pellocToolsView(), tools);

    auto nav = ZintelNavigationController::createWithRootViewController(root);
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_TRUE(nav->prefersStatusBarHidden());
    EXPECT_EQ(nav->childViewControllerForStatusBarHidden(), nullptr);
    EXPECT_TRUE(nav->shouldAutorotate());
    EXPECT_EQ(nav->supportedInterfaceOrientations(), ui::InterfaceOrientationMaskLandscape);
}

// Made after the window has changed size, the drawing screen lies as it would had it been there from the launch:
// filling the window, under whatever has come over the root, with its page at the design's size in the middle.
TEST_F(RootViewControllerTest, ADrawingScreenMadeLateLiesAsOneMadeAtLaunch)
{
    // The tool bar is made and the window resized before the container exists. The container must
    // then find both its place in the stack and its size without having seen the change.
    auto tools = root->pellocToolsView();
    root->view()->setFrame({0, 0, 1280, 800});
    auto container = root->pellocContainerView();
    const auto& subviews = root->view()->subviews();
    ASSERT_EQ(subviews.size(), 4u);
    EXPECT_EQ(subviews[1], container);
    EXPECT_EQ(subviews.back(), tools) << "the tool bar stays over it";
    EXPECT_EQ(container->frame(), (ui::Rect{0, 0, 1280, 800}));
    EXPECT_EQ(container->canvasView()->frame(), (ui::Rect{0, 0, 1024, 768})) << "in the contents view";
    // The page keeps its size and the spare room is halved: (1280 - 1024) / 2 = 128 across and
    // (800 - 768) / 2 = 16 down.
    EXPECT_EQ(container->contentsView()->frame(), (ui::Rect{128, 16, 1024, 768}));
    EXPECT_EQ(container->pageFrame(), (ui::Rect{128, 16, 1024, 768}));
    root->view()->setFrame({0, 0, 1024, 768});
    EXPECT_EQ(container->contentsView()->frame(), (ui::Rect{0, 0, 1024, 768})) << "and follows the window";

    // Entering the drawing screen shows it.
    root->enterDrawingScreen();
    EXPECT_FALSE(container->isHidden());
    EXPECT_FALSE(tools->isHidden());
}

TEST_F(RootViewControllerTest, ProgressIndicatorCoversTheRootViewWithACentredSpinner)
{
    root->hideProgressIndicator(); // none yet: nothing
    EXPECT_EQ(root->progressIndicatorView(), nullptr);
    root->showProgressIndicator();
    auto indicator = root->progressIndicatorView();
    ASSERT_TRUE(indicator);
    EXPECT_EQ(root->view()->subviews().back(), indicator);
    EXPECT_FALSE(indicator->isHidden());
    EXPECT_TRUE(indicator->spinner()->isAnimating());
    EXPECT_EQ(indicator->backdrop()->backgroundColor(), (ui::Color{1, 1, 1, 0.3}));
    // Half of 1024 by 768.
    EXPECT_EQ(indicator->spinner()->center(), (ui::Point{512, 384}));
    // Centred on whole points, also after a resize to an odd size.
    indicator->setFrame({0, 0, 1001, 767});
    indicator->layoutIfNeeded();
    // Half of 1001 is 500.5 and half of 767 is 383.5; both are rounded up to a whole point.
    EXPECT_EQ(indicator->spinner()->center(), (ui::Point{501, 384}));

    root->hideProgressIndicator();
    EXPECT_TRUE(indicator->isHidden());
    EXPECT_FALSE(indicator->spinner()->isAnimating());
    EXPECT_FALSE(inTree(*root->view(), indicator.get()));
    root->showProgressIndicator();
    // Hiding takes the indicator out of the view tree, but the root keeps it and shows the same
    // one again.
    EXPECT_EQ(root->progressIndicatorView(), indicator) << "made once";
}

TEST_F(RootViewControllerTest, SettingsOpenOnlyInTheOrganizerAndOnce)
{
    model->setAppMode(AppMode::Drawing);
    // In the drawing mode the request is dropped, not put off: no panel is made.
    root->openSettingsAnimated(true);
    EXPECT_FALSE(root->isSettingsOpen());
    EXPECT_EQ(root->settingsViewController(), nullptr);

    model->setAppMode(AppMode::Organizer);
    root->openSettingsAnimated(true);
    auto panel = root->settingsViewController();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(root->isSettingsOpen());
    EXPECT_EQ(panel->parentViewController(), root.get());
    EXPECT_TRUE(inTree(*root->view(), panel->view().get()));
    EXPECT_TRUE(ignoring()) << "no touches while the panel moves";
    // Asked again while the first opening is still moving. The same panel and a single child
    // controller show that the second request adds nothing.
    root->openSettingsAnimated(true);
    EXPECT_EQ(root->settingsViewController(), panel);
    EXPECT_EQ(root->childViewControllers().size(), 1u);
    scope.advance(1);
    EXPECT_FALSE(ignoring());

    // Observed account properties reload the open panel's account data: the account row shows the new address.
    auto rows = panel->settingsPanel()->primaryView()->collectionView();
    // The layout has to run first so that the row has a cell to return.
    rows->layoutIfNeeded();
    auto avatar = std::dynamic_pointer_cast<OGQSettingsMenuAvatarCell>(rows->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(avatar);
    // The cell was fetched before the change and is read after it, so the row already on screen
    // must be updated.
    account->setProfileEmail("ann@example.com");
    EXPECT_EQ(avatar->emailLabel()->text(), "ann@example.com");

    // Signing out closes it at once, without animation.
    account->setAuthenticationState(TWKAuthenticationState::SignedOut);
    // No time is advanced between signing out and these checks, so an animated closing would fail
    // them.
    EXPECT_FALSE(root->isSettingsOpen());
    EXPECT_EQ(root->settingsViewController(), nullptr);
    EXPECT_FALSE(inTree(*root->view(), panel->view().get()));
    EXPECT_EQ(panel->parentViewController(), nullptr);
    EXPECT_FALSE(ignoring());
}

TEST_F(RootViewControllerTest, ATooltipResetWaitsForTheSettingsToCloseAndFiresOnce)
{
    // Marks the three tips as seen, so that a reset shows as a change back to false. It is used
    // again further on to find out whether a second reset takes place.
    auto seenAll = [this] {
        state()->setHasSeenNewProjectTooltip(true);
        state()->setHasSeenToolSizeTooltip(true);
        state()->setHasSeenProjectCoachingView(true);
    };
    seenAll();
    root->openSettingsAnimated(false);
    // With the panel open the request is only noted. The message appears at once, but the flags
    // keep their values until the panel has closed.
    root->resetTooltips();
    ASSERT_EQ(root->hudView()->subviews().size(), 1u);
    auto box = std::dynamic_pointer_cast<ui::Label>(root->hudView()->subviews()[0]);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "Tooltips Reset");
    EXPECT_TRUE(state()->hasSeenNewProjectTooltip()) << "not before the panel closes";
    // An animated closing counts as open until its animation ends, and the waiting reset is
    // carried out after that.
    root->closeSettingsAnimated(true);
    EXPECT_TRUE(root->isSettingsOpen()) << "still closing";
    scope.advance(1);
    EXPECT_FALSE(root->isSettingsOpen());
    EXPECT_FALSE(state()->hasSeenNewProjectTooltip());
    EXPECT_FALSE(state()->hasSeenToolSizeTooltip());
    EXPECT_FALSE(state()->hasSeenProjectCoachingView());

    seenAll();
    // A second opening and closing without a new request. Had the first reset not been used up, it
    // would clear the flags here.
    root->openSettingsAnimated(false);
    root->closeSettingsAnimated(false);
    EXPECT_TRUE(state()->hasSeenNewProjectTooltip()) << "the reset fired once";
}

TEST_F(RootViewControllerTest, TheModalOverlayRisesFromBelowAndATapOnTheBackdropClosesItOnce)
{
    auto card = ui::View::create({0, 0, 200, 100});
    int closed = 0;
    root->showModalView(card, true, [&] { ++closed; });
    auto backdrop = root->overlayBlackoutView();
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(backdrop->frame(), (ui::Rect{0, 0, 1024, 768}));
    EXPECT_EQ(backdrop->backgroundColor(), (ui::Color{0, 0, 0, 1}));
    const auto& subviews = root->view()->subviews();
    // Guards the index below: size() is unsigned, so subtracting 2 from a shorter list would wrap
    // round to a huge number.
    ASSERT_GE(subviews.size(), 2u);
    EXPECT_EQ(subviews[subviews.size() - 2], backdrop);
    EXPECT_EQ(subviews.back(), card);
    // Final values at once; the animations start 60 points low and transparent.
    EXPECT_EQ(card->frame(), (ui::Rect{412, 334, 200, 100}));
    EXPECT_EQ(card->alpha(), 1);
    EXPECT_EQ(backdrop->alpha(), 0.5);
    auto rise = std::dynamic_pointer_cast<ca::BasicAnimation>(card->layer()->animationForKey("position"));
    ASSERT_TRUE(rise);
    // A layer's position is its centre here, so the start is (512, 384) moved down by 60, not a
    // corner of the frame.
    EXPECT_EQ(std::get<cg::Point>(rise->fromValue()), (cg::Point{512, 444}));
    EXPECT_DOUBLE_EQ(rise->duration(), RootViewController::kOverlayDuration);
    auto fade = std::dynamic_pointer_cast<ca::BasicAnimation>(card->layer()->animationForKey("opacity"));
    ASSERT_TRUE(fade);
    EXPECT_EQ(std::get<double>(fade->fromValue()), 0);
    scope.advance(0.5);

    ui::testing::TouchDriver fingers(window);
    // Well outside the card, which covers 412 to 612 across and 334 to 434 down, so the touch
    // lands on the backdrop.
    fingers.tap({20, 20});
    scope.advance(1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(root->overlayView(), nullptr);
    EXPECT_FALSE(inTree(*root->view(), card.get()));
    EXPECT_FALSE(inTree(*root->view(), backdrop.get()));
    EXPECT_EQ(root->overlayBlackoutView(), backdrop) << "kept for the next show";
    // With no overlay showing, hiding does nothing: the close block, already used by the tap, does
    // not run again, and a null completion is accepted.
    root->hideModalViewAnimated(false, nullptr);
    EXPECT_EQ(closed, 1);

    // Without animation: in place at once; the given block runs before the close block.
    std::vector<std::string> order;
    // The card and backdrop from the first show are used again, so this also covers a second
    // showing after a complete closing.
    root->showModalView(card, false, [&] { order.push_back("onClose"); });
    EXPECT_EQ(backdrop->alpha(), 0.5);
    EXPECT_EQ(card->layer()->animationForKey("position"), nullptr);
    root->hideModalViewAnimated(false, [&] { order.push_back("completion"); });
    EXPECT_EQ(order, (std::vector<std::string>{"completion", "onClose"}));
}

TEST_F(RootViewControllerTest, ImpossiblePresentationsAreLoggedForTheCrashReport)
{
    auto first = ui::ViewController::create();
    root->presentViewController(first, false);
    scope.advance(1);
    ASSERT_EQ(root->presentedViewController(), first);
    // A presentation that is possible leaves the log empty, so the text found below comes from the
    // refused ones.
    EXPECT_EQ(CrashReporter::readExtraLogFile(), "");

    root->presentViewController(ui::ViewController::create(), false);
    auto log = CrashReporter::readExtraLogFile();
    EXPECT_NE(log.find("<RootViewController: 0x"), std::string::npos) << log;
    EXPECT_NE(log.find(" already presenting <ViewController: 0x"), std::string::npos) << log;
    EXPECT_NE(log.find(". Can't present <ViewController: 0x"), std::string::npos) << log;
    // The second controller is new and nobody presents it, so only the presenter's half of the
    // message may appear.
    EXPECT_EQ(log.find("already presented by"), std::string::npos) << log;

    // Presenting the presented one again is both mistakes.
    CrashReporter::writeExtraLogFile("");
    // The root is busy presenting, and the controller it is given already has a presenter, which
    // is the root itself. The log was emptied first so that neither half can be left over from the
    // earlier attempt.
    root->presentViewController(first, false);
    log = CrashReporter::readExtraLogFile();
    EXPECT_NE(log.find(" already presenting "), std::string::npos) << log;
    EXPECT_NE(log.find(" already presented by <RootViewController: 0x"), std::string::npos) << log;
    EXPECT_NE(log.find(". Can't be presented by <RootViewController: 0x"), std::string::npos) << log;
    // The refused calls leave the first presentation as it was.
    EXPECT_EQ(root->presentedViewController(), first);
}

TEST_F(RootViewControllerTest, FeedbackMailNeedsADeviceThatCanSendIt)
{
    // Without a mail account the desktop's mail program is asked for the message; no composer shows.
    auto app = ui::Application::sharedApplication();
    app->registerURLScheme("mailto");
    std::vector<std::string> asked;
    app->setURLOpener([&](const std::string& address) {
        asked.push_back(address);
        return true;
    });
    root->sendEmail();
    // The opener refers to the local list, so it is removed before that list goes out of scope.
    app->setURLOpener(nullptr);
    EXPECT_EQ(root->mailComposer(), nullptr);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    ASSERT_EQ(asked.size(), 1u);
    // Addressed to the program's feedback address, as the shipped configuration names it.
    EXPECT_EQ(asked[0], "mailto:feedback@pelloc.invalid?subject=Feedback%20on%20Pelloc");

    // From here to the end of the test the device can send mail, so the same call takes the other
    // path and presents a composer.
    ui::testing::MailAccountScope mailAccount;
    root->sendEmail();
    auto composer = root->mailComposer();
    ASSERT_TRUE(composer);
    scope.advance(1);
    EXPECT_EQ(root->presentedViewController(), composer);
    EXPECT_EQ(composer->subject(), "Feedback on Pelloc");
    EXPECT_EQ(composer->toRecipients(), std::vector<std::string>{"feedback@pelloc.invalid"});
    EXPECT_EQ(composer->barTintColor(), ViewConstants::accentColor());
    // Cancelling is enough to end it: the root both dismisses the composer and forgets it, once
    // the dismissal has had time to finish.
    composer->finishWithResult(ui::MailComposeResult::Cancelled);
    scope.advance(1);
    EXPECT_EQ(root->mailComposer(), nullptr);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(RootViewControllerTest, AShakeIsLoggedOnlyWhenTheUserAskedForIt)
{
    auto nav = ZintelNavigationController::createWithRootViewController(root);
    nav->motionShakeEnded();
    // The preference has not been set yet, and an unset one counts as off.
    EXPECT_EQ(CrashReporter::readExtraLogFile().find("About to crash"), std::string::npos);
    ns::UserDefaults::standardUserDefaults()->setBool(true, "prefCrashOnShake");
    // The same navigation controller is shaken again, so the preference must be read at the shake
    // and not when the controller is made.
    nav->motionShakeEnded();
    EXPECT_NE(CrashReporter::readExtraLogFile().find("About to crash after shaking."), std::string::npos);
}
