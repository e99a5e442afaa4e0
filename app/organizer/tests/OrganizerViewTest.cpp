/*
 * Drives the home screen and its tool strip through model changes, scroll commands and simulated
 * touches, then checks the views, the recording hosts and the store. Delays and fades move on with
 * app.advance, so a test can look just before and just after a moment. An alpha reads its end
 * value as soon as a fade starts, while hiding a cover or swapping the picture waits for a later
 * step. Whatever the screen has to find at its start goes into the store and the model before
 * showHome builds it. ToolStripTest instead puts a strip straight into the window and lets a
 * recorder stand as the organizer.
 */
#include "app/organizer/OrganizerView.h"

#include "app/organizer/OrganizerToolsView.h"
#include "app/organizer/projects/ProjectCollectionView.h"
#include "app/organizer/tests/HomeScreenFixture.h"
#include "app/organizer/testing/RecordingOrganizerViewDelegate.h"

#include "app/page/PageRendition.h"
#include "app/page/ProjectCommands.h"
#include "imagepanel/MYRPopupMenu.h"
#include "kit/account/TWKAccountService.h"
#include "model/network/testing/VoruzaCloudManagerDouble.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/graphics/Image.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using home_testing::HomeScreenTest;

// A page's blurred picture, set as the rendition store would have made it: a flat colour.
void giveBlurredPicture(const std::shared_ptr<PageRendition>& rendition, std::uint8_t grey)
{
    // Four bytes a pixel, 64 * 48 * 4 = 12288 in all, each first set to the grey, the alpha bytes
    // too.
    std::vector<std::uint8_t> pixels(64 * 48 * 4, grey);
    // Every fourth byte from index 3 is an alpha. At 255 the pixel is opaque, so its premultiplied
    // colour equals the plain grey.
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    rendition->setBlurredImage(std::make_shared<const cg::Image>(
        cg::Image::create(64, 48, cg::PixelFormat::RGBA8Premultiplied, std::move(pixels))));
}

// Asks the model's rendition store for page 0, so the project needs at least one page. The tests
// compare the result by pointer with the home screen's backgroundRendition, which relies on the
// store giving the same object for the same page.
std::shared_ptr<PageRendition> firstPageRendition(Model& model, const std::shared_ptr<TWKProjectAsset>& project)
{
    return model.pageRenditions()->getRendition(project->documentAtIndex(0));
}

// The add-project tooltip, which must come 0.3 s after it was asked for and not before, pointing at the add
// button; null (a failure) when it did not come.
std::shared_ptr<MYRPopupMenu> addProjectTooltipThreeTenthsLater(ui::testing::ApplicationScope& app)
{
    // The two steps straddle the delay: 0.29 s is still too early, and 0.29 + 0.02 = 0.31 s is
    // just past it. The caller must not let time pass between its last request and this call.
    app.advance(0.29);
    EXPECT_FALSE(OrganizerToolsView::toolTipMenu()) << "before 0.3 s";
    app.advance(0.02);
    auto tip = OrganizerToolsView::toolTipMenu();
    // ADD_FAILURE with a null return is used because the ASSERT macros need a function that
    // returns void. A caller that goes on to use the tooltip has to check for null first.
    if (!tip || !tip->popover()) {
        ADD_FAILURE() << "no tooltip with its popover 0.3 s later";
        return nullptr;
    }
    // The rectangle is the add button's frame in the strip. The strip sits at the window's origin,
    // so the same numbers hold in both coordinate systems.
    EXPECT_EQ(tip->popover()->presentedRect(), (ui::Rect{0, 355, 62, 55}));
    return tip;
}

TEST_F(HomeScreenTest, TheTreeStandsInOrderAndAnEmptyStoreRestsOnTheGalleryWithoutPicture)
{
    showHome();
    const auto& views = organizer->subviews();
    // An ASSERT, because the fixed indices below would run past the end of a shorter list. The
    // order matters as well as the count: later subviews lie over earlier ones, so the covers come
    // last to dim the rest.
    ASSERT_EQ(views.size(), 6u);
    EXPECT_EQ(organizer->backgroundColor(), std::optional<ui::Color>(ui::Color{1, 1, 1, 1}));
    auto gradient = std::dynamic_pointer_cast<ui::ImageView>(views[0]);
    ASSERT_TRUE(gradient);
    EXPECT_TRUE(gradient->image()) << "organizer_background.png";
    EXPECT_EQ(views[1], organizer->backgroundImageView());
    EXPECT_EQ(views[2], organizer->projectCollectionView());
    EXPECT_EQ(views[3], organizer->organizerToolsView());
    EXPECT_EQ(views[4], organizer->projectEditModeLeftCoverView());
    EXPECT_EQ(views[5], organizer->projectEditModeRightCoverView());
    // Leaves out the strip and the two covers, so the full-window frame is required of the
    // gradient, the picture and the project list.
    for (const auto& v : views)
        if (v != organizer->organizerToolsView() && v != views[4] && v != views[5]) {
            EXPECT_EQ(v->frame(), (ui::Rect{0, 0, 1024, 768})) << v->className();
        }
    EXPECT_EQ(organizer->organizerToolsView()->frame(), (ui::Rect{0, 0, 62, 768}));
    EXPECT_EQ(views[4]->frame(), (ui::Rect{0, 0, 179, 768}));
    // The right cover ends at the window's edge, 845 + 179 = 1024, and the pair leaves 845 - 179 =
    // 666 points uncovered between them.
    EXPECT_EQ(views[5]->frame(), (ui::Rect{845, 0, 179, 768}));
    EXPECT_TRUE(views[4]->isHidden() && views[5]->isHidden());
    EXPECT_FALSE(organizer->gridCollectionView());

    // No project: the list rests on the gallery card, and there is no picture behind it.
    EXPECT_EQ(organizer->projectCollectionView()->contentOffset(), (ui::Point{0, 0}));
    // The gallery card is not counted as an item, so an empty store gives 0 although the list
    // still has a card to rest on.
    EXPECT_EQ(organizer->projectCollectionView()->numberOfItemsInSection(0), 0);
    EXPECT_FALSE(organizer->backgroundRendition());
    EXPECT_FALSE(organizer->backgroundImageView()->image());
    EXPECT_EQ(organizer->backgroundImageView()->alpha(), 1);
    app.advance(1);
    png("home_empty");
}

TEST_F(HomeScreenTest, AScrollFadesThePictureOutAndBackAtHalfWithTheNewFocusedProjectsFirstPage)
{
    auto trip = newProject("Trip");
    auto older = newProject("Older");
    // Two clearly different greys let the pictures be told apart in the written screenshots. They
    // are set before showHome so that the first picture is there as soon as the screen is built.
    giveBlurredPicture(firstPageRendition(*model, trip), 40);
    giveBlurredPicture(firstPageRendition(*model, older), 200);
    // Makes the focused project differ from the one at the front of the store, so the picture has
    // to follow the model's project and not the list's order.
    model->setProject(TWKProjectAssetHandle(older));
    showHome();
    EXPECT_EQ(organizer->backgroundRendition(), firstPageRendition(*model, older));
    EXPECT_EQ(organizer->backgroundImageView()->alpha(), 1) << "until the first scroll";
    ASSERT_TRUE(organizer->backgroundImageView()->image());
    app.advance(1);
    png("home_at_rest");

    ProjectCommands::startScrolling();
    // No time has passed since the scroll began. The alpha already holds the fade's target, not
    // the value on screen.
    EXPECT_EQ(organizer->backgroundImageView()->alpha(), 0);
    app.advance(0.5);
    // The project changes while the picture is faded out, as it would during a scroll. The old
    // rendition stays until the scroll has stopped and one more turn has run.
    model->setProject(TWKProjectAssetHandle(trip));
    ProjectCommands::stopScrolling();
    EXPECT_EQ(organizer->backgroundRendition(), firstPageRendition(*model, older)) << "until the next turn";
    // A hundredth of a second is enough to run the work put off to the next turn. The alpha then
    // reads 0.5, the level kept after a scroll, though the fade itself has only begun.
    app.advance(0.01);
    EXPECT_EQ(organizer->backgroundRendition(), firstPageRendition(*model, trip));
    EXPECT_EQ(organizer->backgroundImageView()->alpha(), 0.5);
    EXPECT_EQ(organizer->backgroundImageView()->image().size(), (ui::Size{64, 48}));

    // Stops in a burst give one fade.
    ProjectCommands::startScrolling();
    ProjectCommands::stopScrolling();
    ProjectCommands::startScrolling();
    ProjectCommands::stopScrolling();
    // Long enough for the work left by both stops to finish, so the value read is the settled one,
    // with the picture back at half and not left at 0 by the second start.
    app.advance(0.6);
    EXPECT_EQ(organizer->backgroundImageView()->alpha(), 0.5);
}

TEST_F(HomeScreenTest, PageChangesSwapThePictureOnlyWhenTheFirstPagesRenditionChanged)
{
    auto trip = newProject("Trip");
    model->setProject(TWKProjectAssetHandle(trip));
    showHome();
    auto first = organizer->backgroundRendition();
    // The later checks compare against this pointer, and a null here would let them pass without a
    // picture ever having been chosen.
    ASSERT_TRUE(first);
    // Settled at half after a scroll.
    ProjectCommands::startScrolling();
    ProjectCommands::stopScrolling();
    app.advance(1);
    ASSERT_EQ(organizer->backgroundImageView()->alpha(), 0.5);

    // A page added after the first leaves the picture alone.
    trip->addDocument();
    // Checked without advancing the clock: a fade-out would show at once as an alpha of 0, so 0.5
    // means that none was started.
    EXPECT_EQ(organizer->backgroundImageView()->alpha(), 0.5);
    EXPECT_EQ(organizer->backgroundRendition(), first);

    // A new first page fades the picture out, swaps it and fades it back in.
    trip->moveDocumentAtIndex(1, 0);
    // Guards the test itself: if both pages shared one rendition there would be nothing to swap,
    // and the checks below would mean nothing.
    ASSERT_NE(firstPageRendition(*model, trip), first);
    EXPECT_EQ(organizer->backgroundImageView()->alpha(), 0);
    EXPECT_EQ(organizer->backgroundRendition(), first) << "swapped once faded out";
    app.advance(0.5);
    EXPECT_EQ(organizer->backgroundRendition(), firstPageRendition(*model, trip));
    EXPECT_EQ(organizer->backgroundImageView()->alpha(), 0.5);
}

TEST_F(HomeScreenTest, EditModesDimBothSidesAndATapOnASideLeavesThem)
{
    auto trip = newProject("Trip");
    model->setProject(TWKProjectAssetHandle(trip));
    showHome();
    auto left = organizer->projectEditModeLeftCoverView();
    auto right = organizer->projectEditModeRightCoverView();
    // The modes follow one another without a return to the organizer mode, so the covers must also
    // stay up when one edit mode gives way to another.
    for (AppMode mode : {AppMode::Project, AppMode::PagesSelected, AppMode::NameEditing}) {
        model->setAppMode(mode);
        EXPECT_FALSE(left->isHidden() || right->isHidden()) << static_cast<int>(mode);
        EXPECT_EQ(left->alpha(), 0.6);
        EXPECT_EQ(right->alpha(), 0.6);
        app.advance(0.25);
        if (mode == AppMode::Project)
            png("home_edit_mode");
    }
    // The point lies in the left cover, which spans x from 0 to 179. The loop has left the model
    // in NameEditing, so this tap ends that mode.
    touches->tap({90, 400});
    EXPECT_EQ(model->appMode(), AppMode::Organizer);
    EXPECT_EQ(left->alpha(), 0);
    // Hiding a cover at once would cut its fade short, so it stays unhidden at alpha 0 until the
    // animation is over.
    EXPECT_FALSE(left->isHidden()) << "until the fade ends";
    app.advance(0.25);
    EXPECT_TRUE(left->isHidden() && right->isHidden());

    model->setAppMode(AppMode::PagesSelected);
    app.advance(0.25);
    // x = 950 falls in the right cover, which spans 845 to 1024, so each side is shown to leave
    // the edit mode by itself.
    touches->tap({950, 400});
    EXPECT_EQ(model->appMode(), AppMode::Organizer);
}

TEST_F(HomeScreenTest, AnExpiryWhileAPageIsOpenWaitsForTheHomeScreenAndShowsOneAlertThatSignsOut)
{
    account->setAccountService(std::make_shared<TWKAccountService>(1, "PellocClient", account));
    // Signing out forgets the default cloud.
    using Clouds = kittest::VoruzaCloudManagerDouble;
    // Set before anything expires, because the alert's answer signs out and so reaches the shared
    // cloud manager. It is dropped at the end of the test so that it does not stay behind for the
    // next one.
    ns::testing::SharedInstance<VoruzaCloudManager>::set(
        std::make_shared<Clouds>(Clouds::DefaultCloudNotice::None, Clouds::RefreshAnswer::AsTheManager));
    showHome();
    model->setAppMode(AppMode::Drawing);
    // The expiry comes in while the drawing mode is on and must be remembered, since nothing
    // repeats it before the return to the organizer mode brings the alert.
    account->setAuthenticationExpired(true);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    model->setAppMode(AppMode::Organizer);
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    auto alert = organizer->authExpiredAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "Your sign-in period has expired. You will need to sign in again with your Voruza ID "
                                "and password.");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    // A second kind of expiry, followed by setting the organizer mode again, gives two occasions
    // for an alert while the first is still open.
    account->setCloudAccessExpired(true);
    model->setAppMode(AppMode::Organizer);
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u) << "never a second one";

    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(account->authenticationState(), TWKAuthenticationState::SignedOut) << "signed out";
    EXPECT_FALSE(organizer->authExpiredAlert());
    // A later expiry can bring it again.
    account->setAuthenticationState(TWKAuthenticationState::SignedIn);
    // The model is already in the organizer mode, so this time the alert comes straight from the
    // expiry, without a mode change.
    account->setCloudAccessExpired(true);
    ASSERT_TRUE(organizer->authExpiredAlert());
    // This answer signs out again, so it has to come while the cloud manager double is still in
    // place.
    organizer->authExpiredAlert()->dismissWithClickedButtonIndex(0, false);
    ns::testing::SharedInstance<VoruzaCloudManager>::drop();
}

TEST_F(HomeScreenTest, TheRatingAlertWaitsForEightSavesAndItsAnswersDecideWhetherItComesAgain)
{
    showHome();
    // The local name hides the fixture's dir, hence the this-> on the right. It holds the path of
    // the configuration file, not of a folder.
    const std::string dir = (this->dir / "Configuration.plist").string();
    // The store address is the prefix with the ID put straight after it: a prefix ending in "id"
    // and the ID "42" give the "id42" expected at the end of the test.
    EXPECT_TRUE(ns::PropertyListSerialization::writePropertyList(
        ns::Dictionary::create({{"AppStoreLinkPrefix", "https://store.pelloc.invalid/app/id"}, {"AppStoreID", "42"}}),
        dir, ns::PropertyListFormat::XML));
    ns::testing::ConfigurationFile::use(dir);
    auto application = ui::Application::sharedApplication();
    application->registerURLScheme("https");

    // One below the threshold: 7 saves show nothing, and the loop below starts each round from 8,
    // which do.
    state()->setNumberOfPageSavesSinceLastAppRatingAlert(7);
    organizer->perhapsShowAppRatingAlert();
    EXPECT_FALSE(organizer->appRatingAlert()) << "7 saves";

    // One row for each button: the index pressed, whether the do-not-show flag must be set
    // afterwards, and the entry expected in the root view host's log, with an empty text for no
    // entry.
    struct Answer {
        long button;
        bool never;
        const char* log;
    };
    const Answer answers[] = {{2, false, ""}, {3, false, "sendEmail"}, {1, true, ""}, {0, true, ""}};
    for (const Answer& a : answers) {
        // Each round starts afresh, because an earlier answer may have set the flag, changed the
        // save count or left an entry in the log.
        state()->setDoNotShowAppRatingAlert(false);
        state()->setNumberOfPageSavesSinceLastAppRatingAlert(8);
        host->log.clear();
        organizer->perhapsShowAppRatingAlert();
        auto alert = organizer->appRatingAlert();
        ASSERT_TRUE(alert) << a.button;
        EXPECT_EQ(alert->title(), "Love using Voruza Tamsor Pelloc?");
        EXPECT_EQ(alert->numberOfButtons(), 4);
        if (a.button == 0)
            png("home_rating_alert");
        alert->dismissWithClickedButtonIndex(a.button, false);
        EXPECT_FALSE(organizer->appRatingAlert());
        EXPECT_EQ(state()->doNotShowAppRatingAlert(), a.never) << a.button;
        // An answer that allows another alert must put the count back to 0, or the next save would
        // bring the alert up again at once.
        if (!a.never) {
            EXPECT_EQ(state()->numberOfPageSavesSinceLastAppRatingAlert(), 0u) << "asked again after 8 more";
        }
        EXPECT_EQ(host->log, a.log[0] ? std::vector<std::string>{a.log} : std::vector<std::string>{}) << a.button;
        if (a.never) {
            // 20 is well past the threshold of 8, so it is the flag and not the count that holds
            // the alert back.
            state()->setNumberOfPageSavesSinceLastAppRatingAlert(20);
            organizer->perhapsShowAppRatingAlert();
            EXPECT_FALSE(organizer->appRatingAlert()) << "never again after " << a.button;
        }
    }
    // Checked once after the loop: of the four answers together, exactly one opens the store page.
    EXPECT_EQ(application->openedURLs(), std::vector<std::string>{"https://store.pelloc.invalid/app/id42"});
    ns::testing::ConfigurationFile::use("");
}

// The tool strip, on its own in the window.
class ToolStripTest : public HomeScreenTest {
protected:
    // The base set-up goes first because it makes the window and the host used here. showHome is
    // not called, so organizer stays null and the recorder receives what the strip asks of its
    // organizer.
    void SetUp() override
    {
        HomeScreenTest::SetUp();
        host->organizer = recorder;
        strip = OrganizerToolsView::initWithFrame({0, 0, 62, 768});
        window->addSubview(strip);
    }
    // The tooltip is closed while the strip it points at is still in the window, and the strip
    // leaves before the base tear-down lets go of that window.
    void TearDown() override
    {
        if (auto tip = OrganizerToolsView::toolTipMenu())
            tip->dismissMenuAnimated(false);
        strip->removeFromSuperview();
        strip = nullptr;
        HomeScreenTest::TearDown();
    }
    // Taps the middle of the view, converted to window coordinates by the null target. For the add
    // button at {0, 355, 62, 55} that is the point (31, 382.5).
    void tap(const ui::View& view)
    {
        const ui::Rect f = view.convertRectToView(view.bounds(), nullptr);
        touches->tap({f.minX() + f.width() / 2, f.minY() + f.height() / 2});
    }
    std::shared_ptr<RecordingOrganizerViewDelegate> recorder = std::make_shared<RecordingOrganizerViewDelegate>();
    std::shared_ptr<OrganizerToolsView> strip;
};

TEST_F(ToolStripTest, TheStripHoldsTheSettingsAndAddButtonsOverItsBorder)
{
    EXPECT_EQ(strip->accessibilityLabel(), std::optional<std::string>("OrganizerButtonContainer"));
    EXPECT_EQ(strip->backgroundColor(), std::optional<ui::Color>(ui::Color{1, 1, 1, 1})) << "a white strip";
    EXPECT_EQ(strip->settingsButton()->frame(), (ui::Rect{0, 0, 62, 55}));
    EXPECT_EQ(strip->settingsButton()->accessibilityLabel(), std::optional<std::string>("settingsButton"));
    // Each colour part is a byte divided by 255, so 0x22 = 34 becomes about 0.133. The same
    // expression is needed here because the colours are compared for equality.
    EXPECT_EQ(strip->settingsButton()->backgroundColor(),
              std::optional<ui::Color>(ui::Color{0x22 / 255.0, 0x87 / 255.0, 0xB9 / 255.0, 1}));
    EXPECT_EQ(strip->plusButton()->frame(), (ui::Rect{0, 355, 62, 55}));
    EXPECT_EQ(strip->plusButton()->accessibilityLabel(), std::optional<std::string>("addProjectButton"));
    ASSERT_EQ(strip->subviews().size(), 3u);
    // The border is the strip's last point column: 61 + 1 = 62, the strip's width.
    EXPECT_EQ(strip->subviews()[2]->frame(), (ui::Rect{61, 0, 1, 768}));
    EXPECT_EQ(strip->subviews()[2]->backgroundColor(),
              std::optional<ui::Color>(ui::Color{0x33 / 255.0, 0x33 / 255.0, 0x33 / 255.0, 0.1}))
        << "the border is #333 at a tenth";
}

TEST_F(ToolStripTest, TheTooltipComesOnlySignedInUnseenInTheOrganizerModeAndAResetBringsItBack)
{
    // The fixture marks the tooltip as seen. Clearing the flag is itself a request for it, as the
    // end of this test shows, so the sign-out has to follow before the clock moves.
    state()->setHasSeenNewProjectTooltip(false);
    // Signed out: never, whatever the flag.
    account->setAuthenticationState(TWKAuthenticationState::SignedOut);
    strip->showToolTip();
    app.advance(1);
    EXPECT_FALSE(OrganizerToolsView::toolTipMenu());

    // Outside mode 0 neither.
    account->setAuthenticationState(TWKAuthenticationState::SignedIn);
    model->setAppMode(AppMode::Project);
    strip->showToolTip();
    app.advance(1);
    EXPECT_FALSE(OrganizerToolsView::toolTipMenu());
    model->setAppMode(AppMode::Organizer);

    // 0.3 s after it is asked for (twice, one tooltip), pointing left at the add button.
    strip->showToolTip();
    app.advance(0.1);
    // The second request restarts the wait. The helper first looks 0.1 + 0.29 = 0.39 s after the
    // first request, already past its 0.3 s, and must find nothing; the tooltip is there at 0.41
    // s, which is 0.31 s after the second.
    strip->showToolTip();
    auto tip = addProjectTooltipThreeTenthsLater(app);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->popover()->permittedArrowDirections(), unsigned(ui::PopoverArrowDirectionLeft));
    EXPECT_EQ(tip->descriptors().front().width, 245);
    // The title can hold more than one type, and std::get throws if it is not the attributed
    // string, so a plain title fails the test here.
    EXPECT_EQ(std::get<cg::AttributedString>(tip->descriptors().front().title).string(),
              "Add a Project\n\nTap here to create a new collection of pellocs. We call them projects.\n\nOK, got it.");
    app.advance(0.5);
    png("home_tooltip");

    // Closing the popover as the user would must both clear the shared tooltip and mark it as
    // seen. The request after it checks that the mark is obeyed.
    tip->popover()->dismissByUser();
    EXPECT_FALSE(OrganizerToolsView::toolTipMenu());
    EXPECT_TRUE(state()->hasSeenNewProjectTooltip());
    strip->showToolTip();
    app.advance(1);
    EXPECT_FALSE(OrganizerToolsView::toolTipMenu()) << "seen";

    // The settings' reset clears the flag, which the strip hears.
    state()->setHasSeenNewProjectTooltip(false);
    app.advance(0.31);
    EXPECT_TRUE(OrganizerToolsView::toolTipMenu());
}

TEST_F(ToolStripTest, TheButtonsTakeTapsOnlyWhenTheHomeScreenRestsAndAddClosesTheSettingsFirst)
{
    tap(*strip->settingsButton());
    EXPECT_EQ(host->log, std::vector<std::string>{"openSettings"});
    tap(*strip->plusButton());
    // The settings are open from the tap before, so add has to close them as well as ask the
    // organizer for a project.
    EXPECT_EQ(host->log, (std::vector<std::string>{"openSettings", "closeSettings"}));
    EXPECT_EQ(recorder->log(), std::vector<std::string>{"Organizer.createProject"});
    // The settings button works as a switch: add has just closed the settings, so the first tap
    // opens them and the second closes them.
    tap(*strip->settingsButton());
    tap(*strip->settingsButton());
    EXPECT_EQ(host->log, (std::vector<std::string>{"openSettings", "closeSettings", "openSettings", "closeSettings"}));

    // While the list scrolls only the add button rests.
    host->log.clear();
    ProjectCommands::startScrolling();
    tap(*strip->plusButton());
    // Still the one createProject from before the scroll, so the tap on add was ignored while the
    // settings button below still answers.
    EXPECT_EQ(recorder->log().size(), 1u);
    tap(*strip->settingsButton());
    EXPECT_EQ(host->log, std::vector<std::string>{"openSettings"});
    ProjectCommands::stopScrolling();
    // Closes the settings opened during the scroll, before the log is cleared, so that the next
    // part starts with them closed.
    tap(*strip->settingsButton());

    // Outside mode 0 neither.
    host->log.clear();
    model->setAppMode(AppMode::Project);
    tap(*strip->settingsButton());
    tap(*strip->plusButton());
    EXPECT_TRUE(host->log.empty());
    EXPECT_EQ(recorder->log().size(), 1u);
    model->setAppMode(AppMode::Organizer);
    // The same tap works again once the mode is back, which shows that the taps before it were
    // refused because of the mode and did not simply miss the button.
    tap(*strip->plusButton());
    EXPECT_EQ(recorder->log().size(), 2u);
}

TEST_F(HomeScreenTest, TheLoadedProjectsOfferTheTooltipThreeTenthsOfASecondLater)
{
    // Cleared before the strip exists, so the request comes from showHome reporting the projects
    // as loaded and not from the strip hearing the flag change.
    state()->setHasSeenNewProjectTooltip(false);
    showHome();
    EXPECT_TRUE(addProjectTooltipThreeTenthsLater(app));
}

// Through the home screen: add makes a project at the front, in mode 0 only.
TEST_F(HomeScreenTest, TheAddButtonCreatesAProjectInTheOrganizerModeOnly)
{
    showHome();
    // Tells the recording host that the settings are open, so the tap on add has something to
    // close and the log gets its entry.
    host->settingsOpen = true;
    const ui::Rect f = organizer->organizerToolsView()->plusButton()->convertRectToView(
        organizer->organizerToolsView()->plusButton()->bounds(), nullptr);
    touches->tap({f.minX() + f.width() / 2, f.minY() + f.height() / 2});
    EXPECT_EQ(host->log, std::vector<std::string>{"closeSettings"});
    ASSERT_EQ(model->rootCollection()->assetCount(), 1);
    app.advance(1);
    model->setAppMode(AppMode::Project);
    // Called directly instead of through the button, so it is the home screen's own check of the
    // mode that must refuse.
    organizer->createProject();
    EXPECT_EQ(model->rootCollection()->assetCount(), 1);
}

TEST_F(HomeScreenTest, SelectingAnotherProjectScrollsTheListToItsCardInTheOrganizerModeOnly)
{
    std::vector<std::shared_ptr<TWKProjectAsset>> projects;
    for (const char* name : {"First", "Second", "Third"})
        projects.push_back(newProject(name));
    // Cards are addressed by their place in the store and not through the vector, because new
    // projects go to the front and the store's order is the reverse of the names above.
    auto root = model->rootCollection();
    ASSERT_EQ(root->assetCount(), 3);
    const long focused = 0, other = 2;
    model->setProject(root->assetAtIndex(focused));
    showHome();
    app.advance(1);
    auto list = organizer->projectCollectionView();
    ASSERT_EQ(list->contentOffset(), list->contentOffsetForItemIndex(focused));
    // If both cards had the same offset, the checks below could not tell a scroll from none.
    ASSERT_NE(list->contentOffsetForItemIndex(other), list->contentOffsetForItemIndex(focused));

    model->setAppMode(AppMode::Project);
    organizer->selectProject(root->assetAtIndex(other));
    app.advance(1);
    EXPECT_EQ(list->contentOffset(), list->contentOffsetForItemIndex(focused)) << "not while a project is open";
    model->setAppMode(AppMode::Organizer);

    organizer->selectProject(root->assetAtIndex(other));
    app.advance(1);
    EXPECT_EQ(list->contentOffset(), list->contentOffsetForItemIndex(other));
    // Only the scroll is asked for here; the model's project changes with it, because the card the
    // list comes to rest on becomes the focused project.
    EXPECT_EQ(model->project(), root->assetAtIndex(other)) << "its card is the focused one";

    organizer->selectProject(nullptr);
    app.advance(1);
    // The three projects take the indices 0 to 2, so index 3, one past the last, is the gallery
    // card.
    EXPECT_EQ(list->contentOffset(), list->contentOffsetForItemIndex(3)) << "none: the gallery card at the end";
}

} // namespace
