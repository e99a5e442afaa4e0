/*
 * Checks how the catalogue is presented over a root controller, refused with an error, closed, and
 * shown while loading, failed or offline, and what its bar holds. The tests open it through the
 * shared library object, move the manual clock forward and then read the controllers found from
 * the fixture's root. Waits for the loopback server end on a condition instead, because its
 * answers come through the main loop and not from the clock. A test that opens more than once
 * dismisses and advances in between, so the next opening finds the root free.
 */
#include "CatalogueTestSupport.h"

#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ca/Animation.h"
#include "platform/ui/kernel/View.h"

namespace {

using cataloguetest::CatalogueServer;
using cataloguetest::CatalogueTest;

// An error without user info reads as empty details, so the table can compare every refusal the
// same way.
std::string detailsOf(const ns::ErrorPtr& error)
{
    return error && error->userInfo() ? error->userInfo()->objectForKey(VoruzaErrorDetailsStringKey).stringOr() : "";
}

TEST_F(CatalogueTest, TheEntryPresentsOverTheRootOrSaysWhyItCannot)
{
    // One row of the table: arrange may be null and runs before request. The error fields are
    // compared when presented is false; for a presented row the error list must be empty instead.
    struct Case {
        const char* name;
        std::function<void(CatalogueTest&)> arrange;
        std::function<void(CatalogueTest&)> request;
        bool presented;
        std::string errorDomain;
        long errorCode;
        std::string details;
    };
    auto fromSettings = [](CatalogueTest& t) { t.open(); };
    const Case cases[] = {
        {"from the settings: over the root, shuffled, unfiltered", nullptr, fromSettings, true, "", 0, ""},
        {"signed out with no cloud: at once", [](CatalogueTest& t) { t.manager->current = nullptr; }, fromSettings,
         true, "", 0, ""},
        {"a plain view as the parent", nullptr,
         [](CatalogueTest& t) {
             VoruzaUXAppLibrary::sharedLibrary()->popupAppLibraryWithParent(
                 ui::View::create(), nullptr, VoruzaAppLibraryFilterType::None, VoruzaAppLibraryOrder::Shuffle, {},
                 [&t] { ++t.closes; }, [&t](const ns::ErrorPtr& error) { t.errors.push_back(error); });
             // The call has returned but the error block must not have run yet. After the clock
             // moves, the loop below expects exactly one error.
             EXPECT_TRUE(t.errors.empty()) << "the error comes on a later turn";
             t.app.advance(1);
         },
         false, VoruzaAssetErrorDomain, 2, "Could not get parent"},
        {"signed in with no default cloud and a failing refresh",
         [](CatalogueTest& t) {
             // Both halves matter: with no cloud but signed out, the row above presents at once,
             // while a signed-in user makes the entry ask for a cloud refresh first.
             t.manager->current = nullptr;
             t.auth.signIn("user@VoruzaID");
         },
         [](CatalogueTest& t) {
             t.open();
             // A failed ASSERT here leaves this lambda and not the test, so the loop still checks
             // the row and resets the fixture.
             ASSERT_EQ(t.manager->refreshes.size(), 1u);
             // The manager double holds its answer until this call, which lets the refresh be
             // counted first. The failed answer is what turns the request into the network error.
             t.manager->answerRefresh(false);
             t.app.advance(1);
         },
         false, "VoruzaNetworkErrorDomain", 1, ""},
    };
    for (const auto& c : cases) {
        // The fixture's list outlives a row, so an error from the row before would spoil the count
        // of one.
        errors.clear();
        if (c.arrange)
            c.arrange(*this);
        c.request(*this);
        auto main = shown();
        EXPECT_EQ(bool(main), c.presented) << c.name;
        if (c.presented && main) {
            EXPECT_EQ(main->order(), VoruzaAppLibraryOrder::Shuffle) << c.name;
            EXPECT_EQ(main->filterType(), VoruzaAppLibraryFilterType::None) << c.name;
            EXPECT_FALSE(main->filter()) << c.name;
            ASSERT_TRUE(container()) << c.name;
            EXPECT_EQ(container()->dataSource()->order(), VoruzaAppLibraryOrder::Shuffle) << c.name;
            EXPECT_TRUE(errors.empty()) << c.name;
        } else {
            ASSERT_EQ(errors.size(), 1u) << c.name;
            EXPECT_EQ(errors[0]->domain(), c.errorDomain) << c.name;
            EXPECT_EQ(errors[0]->code(), c.errorCode) << c.name;
            EXPECT_EQ(detailsOf(errors[0]), c.details) << c.name;
        }
        // Puts back what a row may have changed: the presented controller, the signed-in user and
        // the current cloud. The clock must run after the dismissal, or the next row could find
        // the old controller still under the root.
        root->dismissViewControllerAnimated(false);
        app.advance(1);
        auth.signOut();
        manager->current = cloud;
    }
}

TEST_F(CatalogueTest, CloseRunsTheSuccessBlockOnceAfterTheParentWasAskedAndRestoresTheAlerts)
{
    // Starts from off, so that the catalogue turning alerts on and later restoring them are both
    // visible. Starting from on would hide either change.
    auth.auth().setShowAlerts(false);
    std::vector<std::string> order;
    VoruzaUXAppLibrary::sharedLibrary()->popupAppLibrary(
        [&] {
            // Records the state at the moment the block runs, since after the dismissal it can no
            // longer be told. A controller that is on its way out counts as closed.
            order.push_back(root->presentedViewController() && !root->presentedViewController()->isBeingDismissed()
                                ? "closed while still shown"
                                : "closed");
            order.push_back(auth.auth().showAlerts() ? "alerts on" : "alerts off");
        },
        [&](const ns::ErrorPtr& error) { errors.push_back(error); });
    app.advance(1);
    EXPECT_TRUE(auth.auth().showAlerts()) << "alerts show while the catalogue is up";
    auto shownContainer = container();
    ASSERT_TRUE(shownContainer);
    // Closes through the container's own route, which runs the success block; other tests dismiss
    // from the root just to clean up.
    shownContainer->dismissAppLibrary();
    app.advance(1);
    // The host's block ran after the dismissal was asked, before the setting came back.
    EXPECT_EQ(order, (std::vector<std::string>{"closed", "alerts on"}));
    // Off again, though the block still saw it on: the order is dismissal asked, block run,
    // setting restored. The two entries in the list also prove that the block ran once.
    EXPECT_FALSE(auth.auth().showAlerts());
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(errors.empty());
}

TEST_F(CatalogueTest, TheContainerShowsLoadingThenTheListOrTheFailedState)
{
    // A held answer keeps the load in flight, so the loading state can be examined for as long as
    // needed.
    voruza::testing::CatalogueAnswer held;
    held.held = true;
    server.setAnswer("GET", CatalogueServer::kCataloguePath, held);
    open();
    auto loading = container();
    ASSERT_TRUE(loading);
    EXPECT_TRUE(loading->spinner->isAnimating());
    EXPECT_FALSE(loading->spinner->isHidden());
    // The standing answer is removed before the waiting request is let go, so requests made later
    // are not held too.
    server.clearAnswers();
    server.release();
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return !loading->spinner->isAnimating(); }));
    app.advance(1);
    EXPECT_TRUE(loading->spinner->isHidden());
    EXPECT_TRUE(loading->emptyStateView->isHidden());
    EXPECT_FALSE(loading->containerView->isHidden());
    ASSERT_TRUE(grid());
    // Twelve is the number of applications the fixture gives the server.
    EXPECT_EQ(grid()->collectionView()->numberOfItemsInSection(0), 12) << "the list was refreshed";
    EXPECT_TRUE(errors.empty());
    root->dismissViewControllerAnimated(false);
    app.advance(1);

    // An error page: the failed state, the spinner stopped and gone from over its picture.
    server.setAnswer("GET", CatalogueServer::kCataloguePath, {500, "{}"});
    (void)VoruzaCommonCache::sharedCache()->clearCache(VoruzaAppLibrarySessionCacheID);
    // The first half left a good catalogue in the session's cache. It was emptied above so that
    // this opening has to meet the error page and cannot show the stored list.
    open();
    auto failed = container();
    ASSERT_TRUE(failed);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return !failed->spinner->isAnimating(); }));
    app.advance(1);
    EXPECT_TRUE(failed->spinner->isHidden()) << "no still spinner over the failure's picture";
    EXPECT_FALSE(failed->emptyStateView->isHidden());
    EXPECT_TRUE(failed->containerView->isHidden());
    EXPECT_EQ(failed->emptyStateTitleLabel->text(),
              VoruzaUXAppLibraryImpl::frameworkBundle()->localizedString("IDS_APPLIBRARY_ERROR", ""));
    // Comparing with the localized string alone would also pass if both were empty.
    EXPECT_FALSE(failed->emptyStateTitleLabel->text().empty());
    auto picture = VoruzaUXAppLibraryImpl::imageNamed("empty-collection-no-assets");
    ASSERT_TRUE(picture);
    EXPECT_EQ(failed->emptyStateImage->image().size(), picture->size());
    EXPECT_TRUE(errors.empty()) << "the host is not told";
    EXPECT_TRUE(failed->emptyStateImage->window()) << "the picture is on screen";
    ASSERT_TRUE(failed->view()->backgroundColor());
    EXPECT_EQ(*failed->view()->backgroundColor(), (ui::Color{1, 1, 1, 1}));
    EXPECT_EQ(failed->spinner->color(), (cg::Color{0.75, 0.75, 0.75, 1}));
    snapshot("app_catalogue_failed");
}

// The duration of the view's running opacity animation, 0 without one.
double fadeDuration(const ui::View& view)
{
    // The key an animation is stored under is not relied on: all keys are tried and the first
    // basic animation on opacity is taken. Others, such as the one that slides the list, are
    // passed over.
    for (const auto& key : view.layer()->animationKeys())
        if (auto animation = std::dynamic_pointer_cast<ca::BasicAnimation>(view.layer()->animationForKey(key));
            animation && animation->keyPath() == "opacity")
            return animation->duration();
    return 0;
}

TEST_F(CatalogueTest, TheOfflineBannerFadesInOverTheListAndOutAgain)
{
    auto shownContainer = openLoaded();
    ASSERT_TRUE(shownContainer);
    auto& banner = *shownContainer->offlineBannerBar;
    EXPECT_TRUE(banner.isHidden());
    setOnline(false);
    EXPECT_FALSE(banner.isHidden());
    // The alpha is already at its final value while the fade runs, because an animation changes
    // what is drawn and not the property. Only the animation on the layer shows that there is a
    // fade.
    EXPECT_DOUBLE_EQ(banner.alpha(), 1);
    EXPECT_EQ(fadeDuration(banner), 0.3) << "it fades in";
    EXPECT_FALSE(shownContainer->containerView->layer()->animationKeys().empty()) << "the list slides down with it";
    // Just past the fade's 0.3 seconds, so the animation has been taken off the layer.
    app.advance(0.35);
    EXPECT_EQ(fadeDuration(banner), 0) << "the fade has ended";
    // Frames are read after a layout pass, so they reflect the new constraints: the list now
    // begins where the banner ends.
    shownContainer->view()->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(shownContainer->containerView->frame().minY(), banner.frame().maxY());
    EXPECT_GT(banner.frame().height(), 0);
    snapshot("app_catalogue_offline_banner");

    setOnline(true);
    EXPECT_EQ(fadeDuration(banner), 0.3) << "it fades out";
    // 0.25 is short of the 0.3 second fade and the further 0.1 makes 0.35, past it. Hiding the
    // banner at the start would cut the fade off.
    app.advance(0.25);
    EXPECT_FALSE(banner.isHidden()) << "hidden only once the fade ends";
    app.advance(0.1);
    EXPECT_TRUE(banner.isHidden());
    shownContainer->view()->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(shownContainer->containerView->frame().minY(), 0);
}

TEST_F(CatalogueTest, TheBarHasCloseAndTheAccountButtonUnlessAccountsCannotSwitch)
{
    // 0 gives the account button on the right and 1 leaves that side empty. The value is set
    // before each opening, and the catalogue is opened anew for each.
    for (const std::int64_t switchability : {0, 1}) {
        auth.auth().setAccountSwitchability(switchability);
        open();
        auto shownContainer = container();
        ASSERT_TRUE(shownContainer);
        auto item = shownContainer->navigationItem();
        ASSERT_EQ(item->leftBarButtonItems().size(), 1u);
        EXPECT_EQ(item->leftBarButtonItems()[0]->title(), std::optional<std::string>("Close"));
        EXPECT_EQ(item->rightBarButtonItems().size(), switchability == 0 ? 1u : 0u) << switchability;
        EXPECT_EQ(item->leftBarButtonItems()[0]->tintColor(), (cg::Color{72 / 255.0, 75 / 255.0, 78 / 255.0, 1}));
        if (switchability == 0) {
            ASSERT_TRUE(shownContainer->userInfoButton);
            EXPECT_EQ(shownContainer->userInfoButton->contentHorizontalAlignment(),
                      ui::ControlContentHorizontalAlignment::Right)
                << "the account icon at the bar's edge";
        }
        ASSERT_TRUE(item->titleView());
        EXPECT_EQ(item->titleView()->frame().size, (ui::Size{125, 40}));
        root->dismissViewControllerAnimated(false);
        app.advance(1);
    }
}

} // namespace
