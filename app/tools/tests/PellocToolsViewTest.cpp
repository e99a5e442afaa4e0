/*
 * Drives the pelloc tool bar with simulated touches, app-mode switches and changes to the edit
 * state, then checks its layout, slides, alerts and what reaches the rest of the app. The bar, the
 * window and the models come from the ToolBarTest fixture, and most tests begin with open()
 * because the header starts above the screen. Time passes in runFor: pairs such as 0.29 and 0.02
 * seconds put one check just before a slide ends and one just after it. The share-menu and
 * comment-badge tests also install app-wide instances, so their bodies end with cleanup.
 */
#include "app/tools/PellocToolsView.h"

#include "app/organizer/sharing/ShareMenuDelegate.h"
#include "kit/account/TWKAccountModel.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/testing/VoruzaCloudManagerDouble.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/ui/controls/Label.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/testing/PortfolioServer.h"
#include "publish/comments/VoruzaPublishCommentPanelButton.h"
#include "publish/testing/PublishDoubles.h"

#include "app/drawing/commands/ImageCommands.h"
#include "app/drawing/views/ImageControllerView.h"
#include "app/tools/GestureEnableButton.h"
#include "app/tools/PellocMarkingToolEditView.h"
#include "app/tools/tests/ToolBarFixtures.h"
#include "device/ui/VoruzaDevicePenSettingButton.h"
#include "imagepanel/MYRActivityIndicatorView.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/controls/Button.h"

using namespace toolbar_testing;

namespace {

class PellocToolsViewTest : public ToolBarTest {
public:
    // Pictures placed over the drawing: inserted, then sent to the foreground in image mode.
    void placeInForeground(std::initializer_list<std::pair<std::uint32_t, cg::Point>> pictures)
    {
        // Sending to the foreground belongs to image mode, so the helper enters it and goes back
        // to drawing afterwards. Each switch is given 0.35 seconds, a little longer than the bar's
        // slide, so no transition is still running when the next step starts.
        AppModeCommands::setAppMode(AppMode::Image);
        runFor(0.35);
        for (const auto& [rgb, at] : pictures) {
            // sendImageToForeground takes no argument and works on the selection, so the picture
            // just inserted has to be selected first.
            ImageCommands::selectImage(insert(200, 200, rgb, at));
            ImageCommands::sendImageToForeground();
            // Pending tasks are run after each picture, so one has been dealt with before the next
            // is inserted and selected.
            drainTasks();
        }
        AppModeCommands::setAppMode(AppMode::Drawing);
        runFor(0.35);
        // A fatal assertion needs a function that returns void. If it fails it ends this helper,
        // not the test that called it. It checks that each picture really reached the foreground
        // view before the caller samples colours from it.
        ASSERT_EQ(container->foregroundImageView()->imagesCount(), pictures.size());
    }
};

// Gives the centre as the view itself reports it, which suits layout checks. Touches and hit tests
// need window coordinates and go through centreInWindow instead.
ui::Point centre(const ui::View& view)
{
    return view.center();
}

TEST_F(PellocToolsViewTest, TheBarIsBuiltInItsOrderAndItsHeaderComesInOverAThirdOfASecond)
{
    // The whole list is compared, so an added, absent or reordered subview fails the test. Order
    // matters because later siblings lie in front of earlier ones.
    const std::vector<const ui::View*> order = {bar->editMenuView().get(),        bar->headerBar().get(),
                                                bar->showToolsButton().get(),     bar->historySliderView().get(),
                                                bar->imageControllerView().get(), bar->gestureEnableButton().get(),
                                                bar->eyedropperMenuView().get()};
    std::vector<const ui::View*> subviews;
    for (const auto& v : bar->subviews())
        subviews.push_back(v.get());
    EXPECT_EQ(subviews, order);
    EXPECT_EQ(bar->headerBar()->bounds(), (ui::Rect{0, 0, 1024, 64}));
    // The header is 64 high and moved up by 64, so it starts exactly above the top edge with
    // nothing of it on screen.
    EXPECT_EQ(bar->headerBar()->transform(), cg::AffineTransform::translation(0, -64));
    EXPECT_EQ(bar->closePellocButton()->frame().origin, (ui::Point{15, 12}));
    EXPECT_EQ(*bar->closePellocButton()->currentTitle(), "Close");
    // The tool menu runs from 328 to 328 + 408 = 736 across and fills the header's full height of
    // 64.
    EXPECT_EQ(bar->markingToolMenu()->frame(), (ui::Rect{328, 0, 408, 64}));
    EXPECT_EQ(bar->editMenuView()->frame().size.height, 44);
    EXPECT_TRUE(bar->historySliderView()->isHidden());
    EXPECT_TRUE(bar->eyedropperMenuView()->isHidden());
    // No active-stylus support here: the pen button is hidden and share and image take its place.
    EXPECT_TRUE(bar->voruzaDeviceSettingsButton()->isHidden());
    // Share lands at 1024 - 250 + 22 + 50 = 846 and image at 896. The last 50 is the shift into
    // the room left by the hidden pen button; with active-stylus support share stays at 796.
    EXPECT_EQ(centre(*bar->shareButton()), (ui::Point{1024 - 250 + 22 + 50, 36}));
    EXPECT_EQ(centre(*bar->imageButton()), (ui::Point{1024 - 200 + 22 + 50, 37}));
    EXPECT_EQ(centre(*bar->activityIndicatorView()), centre(*bar->shareButton()));
    // The palm button sits at the left edge for a right-handed writer.
    EXPECT_EQ(centre(*bar->gestureEnableButton()), (ui::Point{29, 133}));

    auto app = ui::Application::sharedApplication();
    bar->setHidden(false);
    bar->enterPellocMode();
    // Touches are ignored for the whole application while the header slides in, so a tap cannot
    // land on a control that is still moving.
    EXPECT_TRUE(app->isIgnoringInteractionEvents());
    runFor(0.29);
    // The open flag must still be false at 0.29 seconds and true at 0.31: it reports the end of
    // the slide, not its start.
    EXPECT_FALSE(bar->isHeaderBarOpen());
    EXPECT_TRUE(app->isIgnoringInteractionEvents());
    runFor(0.02);
    EXPECT_TRUE(bar->isHeaderBarOpen());
    EXPECT_FALSE(app->isIgnoringInteractionEvents());
    EXPECT_EQ(bar->headerBar()->transform(), cg::AffineTransform::identity());
    writeScreen("toolbar_open");
}

TEST_F(PellocToolsViewTest, ShareAndImageStayInPlaceWithActiveStylusSupportAndTheSpinnerStandsInForShare)
{
    // Support is set before the bar is made again, so the new bar is laid out with it. The bar
    // from the fixture's setup was built without it and is taken out of the window first.
    styli->supported = true;
    bar->removeFromSuperview();
    makeBar();
    EXPECT_EQ(centre(*bar->shareButton()), (ui::Point{1024 - 250 + 22, 36}));
    EXPECT_TRUE(bar->voruzaDeviceSettingsButton()->isHidden()) << "connecting is switched off";
    // Only the shared state is changed here, with no call on the bar. The bar has to notice by
    // itself and swap the button for the spinner, and back again when the share ends.
    full->setSharingInProgress(true);
    EXPECT_TRUE(bar->shareButton()->isHidden());
    EXPECT_TRUE(bar->activityIndicatorView()->isAnimating());
    full->setSharingInProgress(false);
    EXPECT_FALSE(bar->shareButton()->isHidden());
    EXPECT_TRUE(bar->activityIndicatorView()->isHidden());
}

TEST_F(PellocToolsViewTest, TheShareButtonOpensTheShareMenuUnderItButNotWhileAShareRuns)
{
    auto clouds = std::make_shared<kittest::VoruzaCloudManagerDouble>(
        kittest::VoruzaCloudManagerDouble::DefaultCloudNotice::None,
        kittest::VoruzaCloudManagerDouble::RefreshAnswer::WhenAnswered);
    // The double is installed before the delegate and the bar are made, so whatever they ask of
    // the shared cloud manager goes to it. It is dropped again at the end of the test.
    ns::testing::SharedInstance<VoruzaCloudManager>::set(clouds);
    // The root controller presents over the whole window.
    auto presenter = ui::ViewController::create();
    presenter->setView(window);
    root->presenting = presenter;
    auto delegate = ShareMenuDelegate::init();
    bar->removeFromSuperview();
    // The delegate is handed over at construction, so this test needs a bar of its own. The host
    // has to point at the new bar as well, otherwise it would keep working with the removed one.
    bar = PellocToolsView::initWithFrame({0, 0, 1024, 768}, delegate);
    host->bar = bar;
    window->addSubview(bar);
    open();
    auto menu = VoruzaPublishShareMenu::sharedInstance();
    full->setSharingInProgress(true);
    // The same tap is made during and after a share. The second one opening the menu shows that
    // the first was refused because of the share, and not because it missed the button.
    tap(*bar->shareButton());
    EXPECT_FALSE(menu->isShown()) << "a share runs";
    full->setSharingInProgress(false);
    tap(*bar->shareButton());
    ASSERT_TRUE(menu->isShown());
    ASSERT_EQ(menu->viewController()->strategy()->activeItems().size(), 5u);
    auto list = menu->viewController()->view();
    // Converting to a null view gives window coordinates, the same space as centreInWindow, so the
    // list and the button can be compared directly.
    const ui::Point top = list->convertPointToView({0, 0}, nullptr);
    EXPECT_GE(top.y, 58) << "under the button";
    // Left edge plus half the width is the middle of the list. It may lie up to 40 points to
    // either side of the button's centre.
    EXPECT_LE(std::abs(top.x + list->bounds().width() / 2 - centreInWindow(*bar->shareButton()).x), 40);
    runFor(0.5);
    writeScreen("toolbar_share_menu");
    bar->dismissAllPopoversAnimated(false, true);
    // The menu counts as closed at once, while its view may still be fading. That is why the
    // window check comes a second later.
    EXPECT_FALSE(menu->isShown());
    runFor(1);
    EXPECT_EQ(list->window(), nullptr) << "faded out of the window";
    root->presenting.reset();
    ns::testing::SharedInstance<VoruzaCloudManager>::drop();
}

TEST_F(PellocToolsViewTest, TheCommentBadgeFollowsTheWorkInProgress)
{
    // The portfolio network on the loopback address, signed in.
    publish_testing::PortfolioServer server;
    auto auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
    auth->signIn();
    VoruzaUXAuthManager::setSharedManager(auth);
    // The sign-in and the settings that lead to the loopback server are both in place before the
    // client is installed, so the client works with them from its first request.
    ns::testing::ConfigurationFile::use(server.writeSettings());
    auto client = VoruzaPublishAPIClient::installShared();
    // Counts the requests for the unread number of one work in progress. The lambda marked looks
    // at the path without the final part; the two are told apart because the server is expected to
    // match whole paths.
    const auto counted = [&](long id) {
        return server.requestsTo("/v2/notifications/wips/" + std::to_string(id) + "/comments/count").size();
    };
    const auto marked = [&] { return server.requestsTo("/v2/notifications/wips/42/comments"); };
    server.setUnreadComments("wips/42", 3);
    // The badge asks only while online.
    publish_testing::setOnline(true);

    auto account = TWKAccountModel::create();
    TWKAccountModel::setInstance(account);
    open();
    EXPECT_FALSE(bar->commentButton()) << "no work in progress yet";
    // Setting the id is enough to create the badge, and it is there as soon as the call returns,
    // though its tracking starts later.
    contents->setWipId(ns::Value(std::int64_t(42)));
    auto badge = bar->commentButton();
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->superview(), bar->headerBar().get());
    EXPECT_EQ(badge->frame().origin.x, bar->closePellocButton()->frame().maxX() + 13);
    EXPECT_EQ(badge->frame().origin.y, 12);
    EXPECT_TRUE(badge->isStartPending()) << "tracking from the next turn";
    EXPECT_FALSE(badge->animateLeft()) << "left of the other header items, it grows on both sides";
    EXPECT_EQ(badge->tintColor(), ViewConstants::accentColor());
    // The answer comes over a real loopback connection, so the test runs the main loop until the
    // number arrives instead of waiting a fixed time.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return badge->tracker()->unreadCommentCount().integerValue() == 3; }));
    EXPECT_TRUE(badge->isPolling());
    // Exactly one request so far: creating the badge and starting its tracking must not each ask
    // for the number.
    EXPECT_EQ(counted(42), 1u);
    runFor(0.3);
    EXPECT_EQ(badge->commentCountLabel()->text(), "3");
    writeScreen("toolbar_comment_badge_3");

    // Without a network: the single-button alert, once.
    account->setNetworkState(0);
    tap(*badge);
    // The second tap comes while the alert is still up and must not stack another one; the count
    // of visible alerts below checks this.
    tap(*badge);
    ASSERT_TRUE(bar->noNetworkAlert());
    EXPECT_EQ(bar->noNetworkAlert()->title(), "Reviewing Comments Requires an Active Network Connection");
    EXPECT_EQ(bar->noNetworkAlert()->numberOfButtons(), 1);
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    bar->noNetworkAlert()->dismissWithClickedButtonIndex(0, false);

    // With one the viewer opens over the root's presenter.
    account->setNetworkState(1);
    publish_testing::setOnline(true);
    // The cast to TestComponent below relies on the viewers this scope provides, so it has to be
    // in place before the badge is tapped.
    publish_testing::TestViewersScope viewers;
    auto presenting = ui::ViewController::create();
    // The presenter's view goes in at the back, index 0, so that it does not cover the bar and the
    // badge can still take the tap.
    window->insertSubview(presenting->view(), 0);
    root->presenting = presenting;
    tap(*badge);
    runFor(0.3);
    auto& kit = VoruzaPublish::sharedInstance();
    auto viewer = std::dynamic_pointer_cast<publish_testing::TestComponent>(kit.currentComponentController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->identifier.integerValue(), 42);
    EXPECT_EQ(kit.currentComponentActionType(), VoruzaPublishActionTypeWIPView);
    EXPECT_TRUE(presenting->presentedViewController());
    // The bar's own dismissal takes it away without telling the bar.
    bar->dismissAllPopoversAnimated(false, false);
    runFor(0.3);
    EXPECT_FALSE(presenting->presentedViewController());
    // Waiting for the client's queue makes the empty list mean that no mark-read request was sent,
    // and not that one is still on its way.
    client->operationQueue()->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(marked().empty());

    // Opened again and closed by the person: the notices are marked read, then the badge asks again.
    tap(*badge);
    runFor(0.3);
    ASSERT_TRUE(presenting->presentedViewController());
    // Counted before the close: the mark-read's answer may come back, and the badge ask, within the close.
    client->operationQueue()->waitUntilAllOperationsAreFinished();
    ns::RunLoop::main().runUntilIdle();
    // The number of requests so far depends on how often the badge has asked, so the test takes it
    // as a base and expects exactly one more after the close.
    const std::size_t asked = counted(42);
    kit.dismissPublishComponent();
    runFor(0.3);
    EXPECT_FALSE(kit.currentComponentController());
    EXPECT_FALSE(presenting->presentedViewController());
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return counted(42) == asked + 1; })) << "the badge reloads";
    // The recount follows the mark-read, so once the recount has been seen the DELETE must already
    // be recorded, and only once even though the viewer was opened twice.
    ASSERT_EQ(marked().size(), 1u);
    EXPECT_EQ(marked()[0].method, "DELETE");
    // The test never sets the unread number back itself. It falls from 3 to 0 because the server
    // handled the DELETE and the badge asked again.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return badge->tracker()->unreadCommentCount().integerValue() == 0; }))
        << "all read now";
    runFor(0.3);
    EXPECT_EQ(badge->commentCountLabel()->text(), "");
    EXPECT_EQ(badge->frame().width(), VoruzaPublishCommentPanelButton::kSize) << "back to the outlined square";
    writeScreen("toolbar_comment_badge_none");

    // Gone from the network: the id goes, and the badge with it.
    bar->publishedAssetDeleted(ns::Value(std::int64_t(42)));
    EXPECT_TRUE(contents->wipId().isNull());
    EXPECT_FALSE(bar->commentButton());

    // After the eyedropper the badge stays away until the id changes.
    contents->setWipId(ns::Value(std::int64_t(43)));
    ASSERT_TRUE(bar->commentButton());
    // The id stays 43 through the eyedropper and back, so returning to drawing gives the bar no
    // change of id to act on. Setting 44 below brings a badge back.
    AppModeCommands::setAppMode(AppMode::Eyedropper);
    runFor(0.35);
    EXPECT_FALSE(bar->commentButton());
    AppModeCommands::setAppMode(AppMode::Drawing);
    runFor(0.35);
    EXPECT_FALSE(bar->commentButton());

    // A work in progress the network no longer has answers 404: the bar lets it go.
    server.script("GET", "/v2/notifications/wips/44/comments/count", {404, R"({"valid":false,"code":0})"});
    contents->setWipId(ns::Value(std::int64_t(44)));
    // The badge appears before the answer is in. It goes, together with the id, once the 404 has
    // been handled on the main loop.
    EXPECT_TRUE(bar->commentButton());
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return contents->wipId().isNull(); }));
    EXPECT_FALSE(bar->commentButton());

    // The order matters: requests finish first, then the main loop delivers what they left, and
    // after that the shared objects are taken away. Otherwise a late answer could arrive in the
    // next test, or after the local server is gone.
    client->operationQueue()->waitUntilAllOperationsAreFinished();
    ns::RunLoop::main().runUntilIdle();
    ns::testing::ConfigurationFile::use("");
    VoruzaUXAuthManager::setSharedManager(nullptr);
    TWKAccountModel::setInstance(nullptr);
}

TEST_F(PellocToolsViewTest, TouchesBetweenTheControlsReachTheCanvas)
{
    open();
    const auto canvas = container->canvasView();
    // The points lie in the gaps: two left of the tool menu, which begins at 328, one well below
    // the header, and one right of the menu's end at 736. A touch there must pass through the bar,
    // although the bar covers the whole window.
    for (ui::Point p : {ui::Point{250, 30}, ui::Point{300, 60}, ui::Point{600, 400}, ui::Point{760, 30}})
        EXPECT_EQ(window->hitTest(p, nullptr), canvas) << p.x << "," << p.y;
    EXPECT_EQ(window->hitTest(centreInWindow(*bar->closePellocButton()), nullptr), bar->closePellocButton());
    auto pen = bar->markingToolMenu()->markingButtons().at(kMarkingTypePen);
    // The deepest view under the point may be a part inside the tool button, so any descendant
    // counts. The close button above must be hit itself.
    EXPECT_TRUE(window->hitTest(centreInWindow(*pen), nullptr)->isDescendantOfView(pen.get()));
}

TEST_F(PellocToolsViewTest, TheOptionsPanelLeavesForTheEyedropperAndComesBack)
{
    open();
    bar->startEditingMarkingTool(kMarkingTypePencil, true);
    runFor(0.3);
    // An offset of 74 puts the panel 10 below the header, which is 64 high.
    EXPECT_EQ(bar->editMenuView()->transform(), cg::AffineTransform::translation(0, 74));
    AppModeCommands::setAppMode(AppMode::Eyedropper);
    runFor(0.35);
    EXPECT_EQ(bar->editMenuView()->transform(), cg::AffineTransform::translation(0, -64));
    // The panel is out of sight now, but this flag remembers that it was open, and the return to
    // drawing brings it back to 74 on that ground.
    EXPECT_TRUE(bar->wasEditMenuViewShowing());
    EXPECT_EQ(bar->headerBar()->transform(), cg::AffineTransform::translation(0, -64));
    EXPECT_FALSE(bar->eyedropperMenuView()->isHidden());
    EXPECT_EQ(bar->eyedropperMenuView()->alpha(), 1);
    AppModeCommands::setAppMode(AppMode::Drawing);
    runFor(0.35);
    EXPECT_EQ(bar->editMenuView()->transform(), cg::AffineTransform::translation(0, 74));
    EXPECT_EQ(bar->headerBar()->transform(), cg::AffineTransform::identity());
    EXPECT_TRUE(bar->eyedropperMenuView()->isHidden());
    EXPECT_EQ(bar->eyedropperView(), nullptr);
}

TEST_F(PellocToolsViewTest, FullScreenHidesTheHeaderForTheShowToolsButtonWhichImageModeAlsoMovesAway)
{
    open();
    bar->startEditingMarkingTool(kMarkingTypePen, true);
    runFor(0.3);
    tap(*bar->fullScreenButton());
    runFor(0.31);
    EXPECT_FALSE(bar->isHeaderBarOpen());
    EXPECT_EQ(bar->headerBar()->transform(), cg::AffineTransform::translation(0, -64));
    EXPECT_EQ(bar->editMenuView()->transform(), cg::AffineTransform::translation(0, -64)) << "the panel goes too";
    runFor(0.31);
    EXPECT_EQ(bar->showToolsButton()->alpha(), 1);
    writeScreen("toolbar_full_screen");

    // The bottom edge is read before image mode moves the button, because a frame includes the
    // transform. A button ending at 60, for instance, would be moved by -60 and end at 0, just off
    // the screen.
    const double bottom = bar->showToolsButton()->frame().maxY();
    AppModeCommands::setAppMode(AppMode::Image);
    runFor(0.35);
    EXPECT_EQ(bar->showToolsButton()->transform(), cg::AffineTransform::translation(0, -bottom));
    EXPECT_EQ(bar->showToolsButton()->frame().maxY(), 0);
    // The on-screen ruler turned on in image mode goes back to drawing.
    auto onScreen = VoruzaDeviceTouchStraven::create(ruler);
    // The ruler's callback is called directly and no mode is set here, so the return to drawing is
    // the bar's own doing.
    bar->touchStravenDidTurnOn(*onScreen);
    runFor(0.35);
    EXPECT_EQ(full->appMode(), AppMode::Drawing);
    EXPECT_EQ(bar->showToolsButton()->transform(), cg::AffineTransform::identity());
    EXPECT_FALSE(bar->isHeaderBarOpen()) << "the header stays closed";

    tap(*bar->showToolsButton());
    runFor(0.31);
    EXPECT_TRUE(bar->isHeaderBarOpen());
    EXPECT_EQ(bar->showToolsButton()->alpha(), 0);
    EXPECT_EQ(bar->editMenuView()->transform(), cg::AffineTransform::translation(0, 74)) << "and the panel with it";
}

TEST_F(PellocToolsViewTest, PalmRejectionComesBackAfterImageOrEyedropperModeOnlyIfItWasOn)
{
    auto pen = std::make_shared<STYStylus>();
    pen->setSupportsPalmRejection(true);
    // A pen that supports palm rejection has to be active before the setting is switched, because
    // the setter takes effect only where it is supported.
    styli->stylus = pen;
    styli->setActiveStylus(pen);
    open();
    for (AppMode mode : {AppMode::Image, AppMode::Eyedropper}) {
        // Both starting values are needed: true catches a setting that is not restored, and false
        // catches one that is switched on regardless.
        for (bool was : {true, false}) {
            SCOPED_TRACE(std::string(mode == AppMode::Image ? "image" : "eyedropper") +
                         (was ? ", on before" : ", off before"));
            styli->setEnablePalmRejectionIfSupported(was);
            // Confirms that the starting value really took hold; otherwise the "on before" round
            // could not show that the mode lifts it.
            ASSERT_EQ(styli->palmRejectionEnabled(), was);
            AppModeCommands::setAppMode(mode);
            runFor(0.35);
            EXPECT_FALSE(styli->palmRejectionEnabled()) << "lifted for the mode";
            AppModeCommands::setAppMode(AppMode::Drawing);
            runFor(0.35);
            EXPECT_EQ(styli->palmRejectionEnabled(), was);
        }
    }
}

TEST_F(PellocToolsViewTest, TheOnScreenRulerIsPutAwayForImageModeAndComesBackOnlyIfItWasOn)
{
    open();
    // The app state and the ruler hold separate values. In image mode the ruler is off while the
    // state keeps the earlier setting, and the way back to drawing reads it from there.
    auto state = Model::instance()->appData()->appState();
    for (bool was : {true, false}) {
        SCOPED_TRACE(was ? "on before" : "off before");
        ruler->setTouchStravenOn(was);
        AppModeCommands::setAppMode(AppMode::Image);
        runFor(0.35);
        EXPECT_FALSE(ruler->touchStravenOn()) << "no ruler over the pictures";
        EXPECT_EQ(state->stravenEnabled(), was) << "remembered for the way back";
        AppModeCommands::setAppMode(AppMode::Drawing);
        runFor(0.35);
        EXPECT_EQ(ruler->touchStravenOn(), was);
    }
}

TEST_F(PellocToolsViewTest, AHistoryScrubShowsTheIndicatorAndLocksTheBar)
{
    open();
    // The scrub starts with three steps to undo and one to redo, so the indicator has history on
    // both sides of the present point.
    editState->setUndoCountDrawingLayers(3);
    editState->setRedoCountDrawingLayers(1);
    editState->setHistoryScrubInProgress(true);
    runFor(0.3);
    EXPECT_FALSE(bar->historySliderView()->isHidden());
    EXPECT_FALSE(bar->isUserInteractionEnabled());
    writeScreen("toolbar_history_scrub");
    editState->setHistoryScrubInProgress(false);
    runFor(0.3);
    EXPECT_TRUE(bar->historySliderView()->isHidden());
    EXPECT_TRUE(bar->isUserInteractionEnabled());
    // Each flag is raised alone through a pointer to its setter, so each must lock the bar by
    // itself. No time passes between the setter and the check: the lock has to follow within the
    // call.
    for (auto flag : {&PageEditState::setEditInProgress, &PageEditState::setViewBeingAnimated,
                      &PageEditState::setViewBeingTransformed}) {
        ((*editState).*flag)(true);
        EXPECT_FALSE(bar->isUserInteractionEnabled());
        ((*editState).*flag)(false);
        EXPECT_TRUE(bar->isUserInteractionEnabled());
    }
}

// Closing.

TEST_F(PellocToolsViewTest, CloseLeavesAtOnceBelowFortyRedoStepsAndTheOrganizerHearsItAfterTheSlide)
{
    open();
    // 39 is the largest number of redo steps that closes without a question; the next test uses
    // 40, where the alert begins.
    editState->setRedoCountDrawingLayers(39);
    tap(*bar->closePellocButton());
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    EXPECT_TRUE(ui::Application::sharedApplication()->isIgnoringInteractionEvents());
    // The organizer hears nothing while the header slides out. It is told between 0.29 and 0.31
    // seconds, when touches are let through again.
    EXPECT_TRUE(heard->empty());
    runFor(0.29);
    EXPECT_TRUE(heard->empty());
    runFor(0.02);
    EXPECT_EQ(*heard, std::vector<std::string>{"Organizer.closePage"});
    EXPECT_FALSE(bar->isHeaderBarOpen());
    EXPECT_TRUE(bar->gestureEnableButton()->isHidden());
    EXPECT_FALSE(ui::Application::sharedApplication()->isIgnoringInteractionEvents());
}

TEST_F(PellocToolsViewTest, FortyRedoStepsAskToEraseTheHistoryFirst)
{
    open();
    editState->setUndoCountDrawingLayers(2);
    editState->setRedoCountDrawingLayers(40);
    tap(*bar->closePellocButton());
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "Erase History?");
    EXPECT_EQ(alerts[0]->message(), "Exiting the pelloc will erase\nyour history back to this point.\nAre you sure?");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "OK");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(1), "Cancel");
    runFor(0.3);
    EXPECT_FALSE(bar->historySliderView()->isHidden()) << "the indicator shows while the alert is up";
    writeScreen("toolbar_erase_history");

    alerts[0]->dismissWithClickedButtonIndex(1, false);
    // Half a second is longer than the closing slide, so a close wrongly started by Cancel would
    // have reached the organizer by now.
    runFor(0.5);
    EXPECT_TRUE(heard->empty()) << "Cancel stays";
    EXPECT_TRUE(bar->historySliderView()->isHidden());
    EXPECT_TRUE(bar->isHeaderBarOpen());

    // The redo count is still 40 after Cancel, so a second tap must ask again. This time index 0,
    // OK, goes through with the close.
    tap(*bar->closePellocButton());
    alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    alerts[0]->dismissWithClickedButtonIndex(0, false);
    runFor(0.35);
    EXPECT_EQ(*heard, std::vector<std::string>{"Organizer.closePage"});
}

TEST_F(PellocToolsViewTest, CloseIsIgnoredWhileAnEditRunsOrTheCanvasIsPinched)
{
    open();
    for (auto flag : {&PageEditState::setEditInProgress, &PageEditState::setViewBeingTransformed}) {
        ((*editState).*flag)(true);
        // The method is called directly because the bar takes no touches while these flags are
        // set. A tap would be stopped before it got this far and would not test the method's own
        // check.
        bar->closePellocModeButtonTapped();
        runFor(0.4);
        EXPECT_TRUE(heard->empty());
        EXPECT_TRUE(bar->isHeaderBarOpen());
        ((*editState).*flag)(false);
    }
}

// The tools.

TEST_F(PellocToolsViewTest, EachToolSelectedMovesTheSelectionBarUnderIt)
{
    open();
    const std::pair<const char*, std::int32_t> tools[] = {{"pencil", kMarkingTypePencil},
                                                          {"pen", kMarkingTypePen},
                                                          {"small_marker", kMarkingTypeSmallCopic},
                                                          {"large_marker", kMarkingTypeLargeCopic},
                                                          {"brush", kMarkingTypeBrush},
                                                          {"eraser", kMarkingTypeEraser}};
    auto menu = bar->markingToolMenu();
    for (const auto& [name, type] : tools) {
        SCOPED_TRACE(name);
        auto button = menu->markingButtons().at(type);
        tap(*button);
        runFor(0.35);
        EXPECT_EQ(currentType(), type);
        // The two twenties cancel out, so the selection bar's left edge is the button's left edge
        // rounded to a whole point: 52.5 would become 53.
        EXPECT_EQ(menu->selectionIndicatorBar()->frame().minX(), std::round(button->frame().minX() + 20 - 20));
        writeScreen(std::string("toolbar_tool_") + name);
    }
}

TEST_F(PellocToolsViewTest, APressOnAToolDropsThePanelAndDoneLiftsIt)
{
    open();
    hold(*bar->markingToolMenu()->markingButtons().at(kMarkingTypePencil), 0.4);
    runFor(0.3);
    EXPECT_TRUE(bar->wasEditMenuViewShowing());
    EXPECT_EQ(bar->editMenuView()->frame().minY(), 74);
    writeScreen("toolbar_panel_pencil");
    tap(*bar->editMenuView()->doneButton());
    runFor(0.3);
    EXPECT_FALSE(bar->wasEditMenuViewShowing());
    // With the panel's height of 44, an offset of -64 leaves its lower edge at -20, clear of the
    // screen.
    EXPECT_EQ(bar->editMenuView()->transform(), cg::AffineTransform::translation(0, -64)) << "above the screen";
}

// The eyedropper.

TEST_F(PellocToolsViewTest, AHoldOnTheColourButtonSamplesEveryToolLiveAndCancelRestoresTheColours)
{
    open();
    placeInForeground({{0xD02020, {300, 300}}, {0x2040D0, {700, 500}}});
    tool(kMarkingTypeEraser)->setColor({0, 0.5, 0, 1});
    // Read after the eraser has been given its own colour. This one value, from the current tool,
    // is what pencil, eraser and brush must all show after Cancel.
    const cg::Color before = state()->currentMarkingTool()->color();
    auto colour = bar->markingToolMenu()->colorButton();
    const int finger = fingers->down(centreInWindow(*colour));
    // The hold counts at 0.4 seconds: at 0.39 the mode is still drawing, at 0.41 it is the
    // eyedropper. The finger stays down, and the same touch goes on to move the loupe.
    runFor(0.39);
    EXPECT_EQ(full->appMode(), AppMode::Drawing);
    runFor(0.02);
    EXPECT_EQ(full->appMode(), AppMode::Eyedropper);
    auto loupe = bar->eyedropperView();
    ASSERT_TRUE(loupe);
    ASSERT_TRUE(loupe->sourceImage());
    // The path ends at the point the blue picture was placed with, so the colours checked below
    // must come from the last position and not from the red picture near the start.
    for (ui::Point p : {ui::Point{320, 300}, ui::Point{500, 420}, ui::Point{700, 500}}) {
        fingers->move(finger, p);
        runFor(0.05);
    }
    EXPECT_NEAR(loupe->center().x, 700, 1) << "the loupe follows the finger";
    for (auto type : {kMarkingTypePencil, kMarkingTypeEraser, kMarkingTypeWatercolor}) {
        const cg::Color c = tool(type)->color();
        // For the blue 0x2040D0, red is 32 / 255, about 0.125, and blue 208 / 255, about 0.816. In
        // the red picture these two are the other way round, so the tolerance of 0.02 cannot
        // confuse them.
        EXPECT_NEAR(c.red, 0x20 / 255.0, 0.02);
        EXPECT_NEAR(c.blue, 0xD0 / 255.0, 0.02);
    }
    writeScreen("toolbar_eyedropper");
    // Held still, the lift keeps the colour under the finger.
    runFor(0.3);
    fingers->up(finger);
    runFor(0.05);
    EXPECT_NEAR(tool(kMarkingTypePen)->color().blue, 0xD0 / 255.0, 0.02);
    // Lifting the finger does not leave the eyedropper: its menu is still up, and Cancel is what
    // ends the mode and undoes the sampling.
    tap(*bar->eyedropperMenuView()->cancelButton());
    runFor(0.4);
    EXPECT_EQ(full->appMode(), AppMode::Drawing);
    for (auto type : {kMarkingTypePencil, kMarkingTypeEraser, kMarkingTypeBrush})
        EXPECT_EQ(tool(type)->color(), before) << "every tool takes the colour it had";
}

TEST_F(PellocToolsViewTest, WithPlacedImagesTheSampledPictureHoldsTheForegroundSnapshot)
{
    open();
    placeInForeground({{0x20C040, {512, 384}}});
    // The source picture is asked for directly, without entering eyedropper mode, so the test
    // looks at its content alone.
    const cg::Image picture = bar->createSourceImage();
    ASSERT_TRUE(picture);
    // The conversion fixes the byte order as red, green, blue, alpha with four bytes to a pixel.
    // That is why pixel x starts at 4 * x in its row and p[0] to p[2] can be read as colours.
    const cg::Image rgba = picture.converted(cg::PixelFormat::RGBA8Premultiplied);
    // The picture was placed at 512, 384, the middle of a 1024 by 768 window. Taking the middle
    // pixel finds it whatever the scale of the source picture.
    const int x = rgba.width() / 2, y = rgba.height() / 2;
    const std::uint8_t* p = rgba.row(y) + 4 * x;
    // A difference of up to 8 out of 255 is allowed, which leaves room for rounding when the
    // picture is drawn and converted.
    EXPECT_NEAR(p[0], 0x20, 8);
    EXPECT_NEAR(p[1], 0xC0, 8);
    EXPECT_NEAR(p[2], 0x40, 8);
    image_testing::writePng(picture, "toolbar_eyedropper_source");
}

} // namespace
