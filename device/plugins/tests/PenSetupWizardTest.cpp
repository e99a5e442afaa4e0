// The pen setup wizard over the simulated pen: the facade presents it in the modal card, the pages move through
// touches on the manual clock, and what it writes is read back from the pen's memory.
#include "device/kit/VoruzaDevice.h"
#include "device/kit/core/VoruzaDeviceClipboardWaitIndicator.h"
#include "device/kit/core/testing/RecordingClipboardDataService.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenVendorPluginFactory.h"
#include "device/pen/testing/TemporaryDefaults.h"
#include "device/plugins/VoruzaDeviceSimulatedPenPlugin.h"
#include "device/setup/VoruzaDeviceModalNavigationController.h"
#include "device/setup/VoruzaDevicePenSetupAuthViewController.h"
#include "device/setup/VoruzaDevicePenSetupButton.h"
#include "device/setup/VoruzaDevicePenSetupColorViewController.h"
#include "device/setup/VoruzaDevicePenSetupNameViewController.h"
#include "device/setup/VoruzaDevicePenSetupPages.h"
#include "device/setup/VoruzaDevicePenSetupViewController.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloud.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/SharedInstance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

// SetUp leaves a connected pen but no wizard. open() fills in wizard and fingers, so view(),
// tap(), next() and step() need it to have run first.
class PenSetupWizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        VoruzaUXAuthManager::setSharedManager(auth);
        // The old device is dropped and the factory entry registered before sharedInstance()
        // builds a new one, so installed() below can find the plug-in.
        ns::testing::SharedInstance<VoruzaDevice>::drop();
        VoruzaDeviceSimulatedPenPlugin::registerFactoryEntry();
        device = VoruzaDevice::sharedInstance();
        auto cloud = VoruzaCloud::create();
        cloud->setGUID(std::string("public"));
        device->setCloud(cloud);
        plugin = VoruzaDeviceSimulatedPenPlugin::installed();
        ASSERT_TRUE(plugin);
        // Advancing by zero lets the connection finish without moving the clock, which the
        // assertion after it relies on.
        plugin->connect();
        app.advance(0);
        ASSERT_TRUE(device->penManager()->connectedPen());
        ns::NotificationCenter::defaultCenter().addObserver(this, VoruzaDevicePenSetupMenuDismissed, nullptr,
                                                            [this](const ns::Notification&) { ++notices; });
    }
    void TearDown() override
    {
        // The observer's block writes to this fixture, so it is removed before anything else is
        // taken down. The device reference is released before the shared instance is dropped.
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        fingers.reset();
        wizard.reset();
        device.reset();
        ns::testing::SharedInstance<VoruzaDevice>::drop();
        VoruzaDevicePenVendorPluginFactory::unregisterEntry(VoruzaDeviceSimulatedPenPlugin::kFactoryEntry);
        VoruzaUXAuthManager::setSharedManager(nullptr);
        ns::Bundle::setMainBundlePath("");
    }
    void open()
    {
        // The completion is merely counted here. Tests compare it with the dismissal notices to
        // show that closing reports exactly once through both routes.
        device->presentNibbetSetupAnimated(true, [this] { ++completions; });
        app.advance(0.3);
        // The facade hands out the modal navigation controller; the wizard is the first controller
        // inside it.
        auto navigation = std::dynamic_pointer_cast<VoruzaDeviceModalNavigationController>(device->setupController());
        ASSERT_TRUE(navigation);
        wizard = std::dynamic_pointer_cast<VoruzaDevicePenSetupViewController>(navigation->viewControllers().front());
        ASSERT_TRUE(wizard);
        // The driver is tied to the top window, so it is made after the presentation. The layout
        // pass gives the buttons their frames, and the further 0.6 s lets the card settle before
        // the first tap.
        fingers.emplace(device->topWindow());
        device->topWindow()->layoutIfNeeded();
        app.advance(0.6);
    }
    std::shared_ptr<VoruzaDevicePenSetupView> view() { return wizard->setupView(); }
    // Taps the centre of the view in window coordinates, which is what converting to a null view
    // yields. Bounds of 100 by 40 at the origin give the point (50, 20) before conversion. Layout
    // is brought up to date first so that the conversion uses current frames, and 0.6 s then
    // passes so that a page change is over before the next check.
    void tap(const std::shared_ptr<ui::View>& v)
    {
        device->topWindow()->layoutIfNeeded();
        const ui::Rect b = v->bounds();
        fingers->tap(v->convertPointToView({b.minX() + b.width() / 2, b.minY() + b.height() / 2}, nullptr));
        app.advance(0.6);
    }
    void next() { tap(view()->nextButton()); }
    // Finds the first page controller of the given type, or null when the wizard has no such page,
    // as with the sign-in page of a linked pen.
    template <class Step> std::shared_ptr<Step> step()
    {
        for (const auto& s : wizard->stepControllers())
            if (auto found = std::dynamic_pointer_cast<Step>(s))
                return found;
        return nullptr;
    }
    // Writes a picture only if the environment variable names a directory, so an ordinary run
    // leaves no files. The layout pass happens either way.
    void writePng(const std::string& name)
    {
        device->topWindow()->layoutIfNeeded();
        if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*device->topWindow()->layer(), 1),
                               (std::filesystem::path(dir) / name).string(), cg::ImageType::PNG);
    }
    std::string nextTitle() { return view()->nextButton()->textLabel()->text(); }

    device_testing::TemporaryDefaults defaults;
    ui::testing::ApplicationScope app;
    device_testing::RecordingClipboardDataService service;
    std::shared_ptr<voruza::testing::VoruzaAuthDouble> auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
    std::shared_ptr<VoruzaDevice> device;
    std::shared_ptr<VoruzaDeviceSimulatedPenPlugin> plugin;
    std::shared_ptr<VoruzaDevicePenSetupViewController> wizard;
    std::optional<ui::testing::TouchDriver> fingers;
    // Completions counts the callback given to open(), notices the dismissal notification. They
    // are kept apart so that a double report on either route shows up.
    int completions = 0, notices = 0;
};

TEST_F(PenSetupWizard, AColourIsFoundOnTheWheelLightsThePenAndReachesThePage)
{
    open();
    auto colour = step<VoruzaDevicePenSetupColorViewController>();
    auto wheel = colour->colorView()->colorChooser();
    using W = VoruzaDevicePenColorChooserView;
    // A colour a little off the wheel's own at a grid point; the first grid point, column by column, whose
    // colour rounds the same is where the ring goes.
    const cg::Color sample = wheel->colorOfPoint({200, 40});
    // Full alpha shows that the sample lies on the wheel; a point off it comes back clear, as the
    // end of this test relies on.
    ASSERT_EQ(sample.alpha, 1);
    // The clamp keeps red in range: 0.995 would otherwise become 1.005.
    const cg::Color wanted{std::min(1.0, sample.red + 0.01), sample.green, sample.blue, 1};
    std::optional<ui::Point> first;
    // The grid runs from 0 to 312 in steps of 8, so 40 by 40 points. Testing first in both loop
    // conditions stops the outer loop too, which keeps the earliest match rather than one from a
    // later column.
    for (int x = 0; x < 320 && !first; x += 8)
        for (int y = 0; y < 320 && !first; y += 8) {
            const cg::Color c = wheel->colorOfPoint({double(x), double(y)});
            // Channels are compared after rounding because the wanted red is shifted by up to 0.01
            // and an exact comparison could miss. The alpha test keeps out points that are off the
            // wheel.
            if (c.alpha == 1 && W::round(c.red) == W::round(wanted.red) &&
                W::round(c.green) == W::round(wanted.green) && W::round(c.blue) == W::round(wanted.blue))
                first = ui::Point{double(x), double(y)};
        }
    ASSERT_TRUE(first);
    wheel->selectColor(wanted);
    // Checked straight after the call, before the main queue has had a chance to deliver the
    // answer and show the ring again.
    EXPECT_TRUE(wheel->selectionView()->isHidden()) << "hidden while the search runs";
    // The search runs on a worker; its answer comes back through the main queue.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return wheel->currentPoint() == *first; }));
    const ui::Point found = *first;
    const cg::Color there = wheel->colorOfPoint(found);
    // The wheel takes the colour it really has at the found point, not the one asked for, so the
    // current colour may differ slightly from wanted.
    EXPECT_EQ(wheel->currentColor(), there) << "the wheel's own colour there";
    EXPECT_TRUE(wheel->colorChanged());

    // Taken before the clock moves, so the later differences count just the previews caused by
    // this test's picks.
    const std::size_t lightsBefore = plugin->lights().size();
    // Long enough for one tick, which is when a pick is passed on to the pen's light and to the
    // page.
    app.advance(0.21);
    const auto lights = plugin->lights();
    ASSERT_EQ(lights.size(), lightsBefore + 1) << "one preview";
    EXPECT_EQ(lights.back().color, there);
    EXPECT_EQ(colour->selectedColor(), std::optional<cg::Color>(there));
    writePng("setup_colour.png");

    // Black, transparent and no colour change nothing.
    for (const std::optional<cg::Color>& ignored :
         {std::optional<cg::Color>(cg::Color{0, 0, 0, 1}), std::optional<cg::Color>(cg::Color{1, 0, 0, 0}),
          std::optional<cg::Color>()}) {
        wheel->selectColor(ignored);
        // A tick passes for each ignored colour, so a preview wrongly queued by it would have been
        // sent by the time the lights are counted.
        app.advance(0.21);
        EXPECT_EQ(wheel->currentPoint(), found);
        // An accepted colour hides the ring while the search runs. Still seeing it shows that no
        // search was begun.
        EXPECT_FALSE(wheel->selectionView()->isHidden());
    }
    EXPECT_EQ(plugin->lights().size(), lightsBefore + 1);

    // Several picks in one interval: one preview, one hand-over, the last colour; a lift off the wheel is clear.
    wheel->setCurrentColorAndLocation({160, 20});
    // Replaces the pick at (160, 20) before the tick arrives, so the first colour reaches neither
    // the pen nor the page.
    wheel->setCurrentColorAndLocation({300, 160});
    const cg::Color last = wheel->currentColor();
    app.advance(0.21);
    EXPECT_EQ(plugin->lights().size(), lightsBefore + 2);
    EXPECT_EQ(plugin->lights().back().color, last);
    EXPECT_EQ(colour->selectedColor(), std::optional<cg::Color>(last));
    // The corner point (2, 2) lies off the wheel, so the page ends up with a colour of zero alpha
    // instead of keeping the previous pick.
    wheel->setCurrentColorAndLocation({2, 2});
    app.advance(0.21);
    EXPECT_EQ(colour->selectedColor(), std::optional<cg::Color>(cg::Color{0, 0, 0, 0}));
}

TEST_F(PenSetupWizard, ANewPenWalksThePagesAndIsWrittenWhenTheSignInPageAndTheSummaryShow)
{
    open();
    // The pages are colour, name, writing style, sign-in and summary, with indexes 0 to 4 in that
    // order.
    ASSERT_EQ(wizard->stepControllers().size(), 5u) << "an unlinked pen gets the sign-in page";
    EXPECT_TRUE(wizard->editFlag()) << "a factory-fresh pen";
    EXPECT_EQ(view()->currentPage(), 0);
    EXPECT_EQ(nextTitle(), "Next");
    EXPECT_TRUE(view()->backButton()->isHidden());
    ASSERT_TRUE(view()->navBar()->topItem());
    EXPECT_TRUE(view()->navBar()->topItem()->leftBarButtonItem()) << "Cancel";
    // A colour picked on the wheel reaches the page at the next tick.
    auto wheel = step<VoruzaDevicePenSetupColorViewController>()->colorView()->colorChooser();
    wheel->setCurrentColorAndLocation({160, 24});
    const cg::Color picked = wheel->currentColor();
    // The page learns of the pick at the tick, not when the wheel changes, so the clock has to
    // move before its selected colour is compared.
    app.advance(0.21);
    ASSERT_EQ(step<VoruzaDevicePenSetupColorViewController>()->selectedColor(), std::optional<cg::Color>(picked));

    next();
    EXPECT_EQ(view()->currentPage(), 1);
    EXPECT_FALSE(view()->backButton()->isHidden());
    auto name = step<VoruzaDevicePenSetupNameViewController>();
    EXPECT_EQ(name->selectedName(), VoruzaDeviceSimulatedPenPlugin::kFriendlyName) << "seeded from the pen";
    // Changes the name on the page. The pen's own name is not checked until the sign-in page
    // shows, because that is when it is written.
    name->nameView()->updateName("Ada's pen");
    writePng("setup_name.png");

    next();
    EXPECT_EQ(view()->currentPage(), 2);
    writePng("setup_writing_style.png");
    // Read while the writing style page shows, before the write. Without this earlier value the
    // test could not tell a written colour from one the pen already had.
    const cg::Color before = plugin->readIdentityColorFromPen(nullptr);

    next();
    EXPECT_EQ(view()->currentPage(), 3);
    EXPECT_EQ(nextTitle(), "Skip") << "only on the sign-in page";
    EXPECT_EQ(plugin->readFriendlyNameFromPen(nullptr), std::optional<std::string>("Ada's pen"))
        << "written when the sign-in page shows";
    const cg::Color written = plugin->readIdentityColorFromPen(nullptr);
    EXPECT_NE(written, before);
    // The colour read back need not match the pick exactly. Each channel may be off by a
    // hundredth, so 0.800 read as 0.795 passes.
    EXPECT_NEAR(written.red, picked.red, 1e-2);
    EXPECT_NEAR(written.green, picked.green, 1e-2);
    EXPECT_NEAR(written.blue, picked.blue, 1e-2);
    writePng("setup_sign_in.png");

    // The button reads Skip here, so this moves on without linking the pen, which is why the
    // summary reports no account.
    next();
    EXPECT_EQ(view()->currentPage(), 4);
    auto summary = step<VoruzaDevicePenSetupSummaryViewController>();
    EXPECT_EQ(summary->penName(), "Ada's pen");
    EXPECT_EQ(summary->emailAddress(), "Not linked to an account");
    EXPECT_TRUE(view()->navBar()->topItem()->rightBarButtonItem()) << "Done";
    // Full alpha means the view with the reset and edit choices is completely shown on the
    // summary.
    EXPECT_EQ(view()->resetEditNavigationView()->alpha(), 1);
    writePng("setup_summary.png");

    // Done closes the card: the facade hears it once, hides its window and calls the completion.
    const auto& done = view()->navBar()->topItem()->rightBarButtonItem();
    // The bar item's action is sent directly, so this step does not depend on where the button is
    // laid out.
    done->sendAction(nullptr);
    app.advance(0.1);
    // The short advance lets the close finish. After it the facade has let go of the controller,
    // so a new wizard could be presented.
    EXPECT_FALSE(device->setupController());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(device->topWindow()->isHidden());
}

TEST_F(PenSetupWizard, APenSetUpBeforeOpensOnTheSummaryWritesNothingAndEditGoesBackToTheFirstPage)
{
    // Both writes come before open(), because the pen's state at presentation decides which pages
    // there are and which one shows first.
    ASSERT_TRUE(plugin->writeFriendlyNameToPen("Kept", nullptr));
    ASSERT_TRUE(plugin->writeOwnerLinkToPen("device-link-1", nullptr));
    app.advance(1);
    open();
    // Without the sign-in page the four indexes run from 0 to 3, so the summary is page 3 here and
    // not page 4.
    ASSERT_EQ(wizard->stepControllers().size(), 4u) << "a linked pen has no sign-in page";
    EXPECT_FALSE(wizard->editFlag());
    EXPECT_EQ(view()->currentPage(), 3);
    // Pages are 512 wide, so the fourth starts at 3 * 512 = 1536.
    EXPECT_EQ(view()->scrollView()->contentOffset().x, 3 * 512) << "landed without scrolling";
    EXPECT_EQ(step<VoruzaDevicePenSetupSummaryViewController>()->penName(), "Kept");
    EXPECT_EQ(step<VoruzaDevicePenSetupSummaryViewController>()->emailAddress(), "Linked to your account");
    // The name is read from the pen again after opening, so this would show a write made while
    // landing on the summary.
    EXPECT_EQ(plugin->readFriendlyNameFromPen(nullptr), std::optional<std::string>("Kept"));

    // Edit takes the wizard back to the colour page and raises the flag that opening on the
    // summary had left false.
    tap(view()->editButton());
    EXPECT_EQ(view()->currentPage(), 0);
    EXPECT_TRUE(wizard->editFlag());
    // A later layout pass keeps the edit going.
    wizard->view()->setNeedsLayout();
    wizard->view()->layoutIfNeeded();
    app.advance(0.6);
    // Opening placed the wizard on the summary. If a later layout pass repeated that placement,
    // the page would be 3 again and the user's edit would be lost.
    EXPECT_EQ(view()->currentPage(), 0);
    EXPECT_TRUE(wizard->editFlag());
}

TEST_F(PenSetupWizard, ADisconnectionClosesTheCardOnceAndASecondPresentIsRefused)
{
    open();
    // Kept so that the second call can be shown to leave the very same controller in place.
    auto first = device->setupController();
    int second = 0;
    // This completion belongs to a refused call, so it is expected to stay silent, both now and
    // when the first wizard closes.
    device->presentNibbetSetupAnimated(true, [&] { ++second; });
    EXPECT_EQ(device->setupController(), first) << "one wizard at a time";
    next();
    // The pen goes away on the name page, midway through the setup, so the close comes from the
    // disconnection and not from Done.
    plugin->disconnect();
    app.advance(0.1);
    EXPECT_FALSE(device->setupController());
    // One completion and one notice for the close: the disconnection must not report it a second
    // time.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(device->topWindow()->isHidden());
}

TEST_F(PenSetupWizard, ConfirmingTheResetResetsThePenClosesAndThenSaysSo)
{
    // A written name is enough for the wizard to open on the summary, even though the pen has no
    // owner link.
    ASSERT_TRUE(plugin->writeFriendlyNameToPen("Kept", nullptr));
    open();
    // Derived from the number of pages, since an unlinked pen also has the sign-in page: five
    // pages put the summary at index 4.
    ASSERT_EQ(view()->currentPage(), std::int64_t(wizard->stepControllers().size() - 1));
    tap(view()->resetButton());
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    // Button 0 backs out of the reset and button 1, used below, confirms it.
    alerts[0]->dismissWithClickedButtonIndex(0, false);
    app.advance(0.1);
    EXPECT_TRUE(device->setupController()) << "cancelled: nothing sent";
    EXPECT_EQ(plugin->readFriendlyNameFromPen(nullptr), std::optional<std::string>("Kept"));

    // Asked a second time on the same card, which shows that backing out left the wizard usable.
    tap(view()->resetButton());
    alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    alerts[0]->dismissWithClickedButtonIndex(1, false);
    app.advance(0.1);
    EXPECT_FALSE(device->setupController()) << "closed first";
    EXPECT_EQ(completions, 1);
    // Fetched again because the question has been answered. The single alert now up is the report
    // that follows the close.
    alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "Reset Pelloc Simulated Pen");
    // Holds for a different name and for no name at all, so the test does not depend on what a
    // reset pen calls itself.
    EXPECT_NE(plugin->readFriendlyNameFromPen(nullptr), std::optional<std::string>("Kept"));
    alerts[0]->dismissWithClickedButtonIndex(0, false);
}

TEST_F(PenSetupWizard, SignedInOkAsksToLinkWithTheAccountsAddressAndALinkMovesOnToTheSummary)
{
    // Done before opening, so that the OK button leads straight to the question about linking.
    auth->signIn();
    open();
    // Three steps pass the colour, name and writing style pages and stop at sign-in, page 3.
    for (int i = 0; i < 3; ++i)
        next();
    auto signIn = step<VoruzaDevicePenSetupAuthViewController>();
    ASSERT_TRUE(signIn);
    ASSERT_EQ(view()->currentPage(), 3);

    tap(signIn->authView()->okLetsGoButton());
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), "ada@example.com");
    alerts[0]->dismissWithClickedButtonIndex(0, false); // Cancel
    app.advance(0.1);
    // Backing out must leave both sides alone: no request to the service and no account on the
    // pen.
    EXPECT_TRUE(service.calls().empty());
    EXPECT_FALSE(device->penManager()->connectedPen()->isPenCirraneAccountConfigured());

    // Collects notification names in order. The vector's address serves as the observer, so
    // removing it later leaves the fixture's own observer registered.
    std::vector<std::string> notices;
    for (const char* name : {VoruzaSetupStartLongSetupProcessNotification, VoruzaSetupStopLongSetupProcessNotification})
        ns::NotificationCenter::defaultCenter().addObserver(
            &notices, name, nullptr, [&](const ns::Notification& n) { notices.push_back(n.name); });
    tap(signIn->authView()->okLetsGoButton());
    alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    alerts[0]->dismissWithClickedButtonIndex(1, false); // Yes
    // The clock is not advanced between the answer and these checks, so the start notice, the
    // touch block and the wait indicator must come at once.
    EXPECT_EQ(notices, std::vector<std::string>{VoruzaSetupStartLongSetupProcessNotification});
    EXPECT_FALSE(view()->isUserInteractionEnabled()) << "touches blocked while the link is made";
    EXPECT_TRUE(view()->waitIndicator()->isAnimating());
    ASSERT_EQ(service.calls().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // recorded call begins with "register".
    EXPECT_EQ(service.calls()[0].rfind("register", 0), 0u);
    // The clipboard service writes the account's link to the pen before it completes.
    bool written = false;
    // The recording service does not write to the pen, so the test puts the link there itself. It
    // comes before succeed(), as otherwise success would be reported for a pen without a link.
    device->penManager()->connectedPen()->writeCirraneOwnerLink(
        "device-link-1", [&] { written = true; }, nullptr);
    ASSERT_TRUE(written);
    service.succeed();
    app.advance(0.1);
    // The size is asserted before the second entry is read, so a missing stop notice fails the
    // test without indexing past the end.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1], VoruzaSetupStopLongSetupProcessNotification);
    EXPECT_TRUE(view()->isUserInteractionEnabled());
    // The block refers to the local vector, so it has to be unregistered before the vector goes
    // out of scope.
    ns::NotificationCenter::defaultCenter().removeObserver(&notices);
    alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "Pen linked");
    // The move to the summary is checked after the report is dismissed and 0.6 s have passed,
    // enough for the page change.
    alerts[0]->dismissWithClickedButtonIndex(0, false);
    app.advance(0.6);
    EXPECT_TRUE(signIn->isOwnerLinked());
    EXPECT_EQ(view()->currentPage(), 4) << "on to the summary";
    EXPECT_EQ(wizard->emailLink(), "Linked to your account");
}

TEST_F(PenSetupWizard, AFailedLinkSaysSoAndStaysAndTheAnimationStopsWhenThePageIsLeft)
{
    auth->signIn();
    open();
    for (int i = 0; i < 3; ++i)
        next();
    auto signIn = step<VoruzaDevicePenSetupAuthViewController>();
    auto page = signIn->authView();
    // The pictures are in phase 1 when the page has just been reached, and 2.1 s later they are in
    // phase 2.
    EXPECT_EQ(page->phase(), 1);
    app.advance(2.1); // the arrow has run
    EXPECT_EQ(page->phase(), 2);

    tap(page->okLetsGoButton());
    // Here at(0) throws if no question is showing, so the test fails at this point instead of
    // reading past the end.
    ui::AlertView::visibleAlerts().at(0)->dismissWithClickedButtonIndex(1, false);
    // Answers the link request that confirming the question has just made.
    service.fail(ns::Error::create("Clipboard", 5));
    app.advance(0.1);
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "Pen not linked");
    alerts[0]->dismissWithClickedButtonIndex(0, false);
    // A failed link leaves the page unlinked, so the wizard must not go on to the summary as it
    // does after a success.
    EXPECT_FALSE(signIn->isOwnerLinked());
    EXPECT_EQ(view()->currentPage(), 3) << "the page stays";
    EXPECT_TRUE(page->isStopped()) << "the link stopped the pictures";

    // Shown again from the page before, it starts over at phase 1 with the connect text; leaving stops it.
    tap(view()->backButton());
    // Going back and forward makes the page appear afresh, which must undo the stop left by the
    // failed link.
    next();
    EXPECT_EQ(page->phase(), 1);
    EXPECT_FALSE(page->isStopped());
    EXPECT_EQ(page->connectMessage()->text(),
              "Link your Pelloc Simulated Pen to your account to copy and paste through the cloud.");
    // The same 2.1 s are needed again to reach phase 2, which shows that the timing restarted
    // along with the phase number.
    app.advance(2.1);
    ASSERT_EQ(page->phase(), 2);
    next();
    EXPECT_TRUE(page->isStopped());
    // Far longer than the 2.1 s that changed the phase before, so a timer left running would have
    // had time to show itself.
    app.advance(10);
    EXPECT_EQ(page->phase(), 2) << "no later phase starts";
}

TEST_F(PenSetupWizard, TheColourPageTurnsPalmRejectionOnWhileShownAndAnUnsupportedStyleLeavesTheSummary)
{
    auto manager = device->penManager();
    // Switched off first so that both changes can be seen: on while the wizard is up, and back to
    // this value, not to some default, when it closes.
    manager->setEnablePalmRejection(false);
    open();
    EXPECT_TRUE(manager->enablePalmRejection()) << "while the colour page shows";
    next();
    // All pages sit side by side in the card, so the colour page goes, and restores the setting, as it closes.
    auto style = step<VoruzaDevicePenSetupWritingStyleViewController>();
    // Moves from the name page to the writing style page, where the button is pressed next.
    next();
    // A style the simulated pen lacks: the pen refuses it and the summary keeps what it showed.
    style->writingStyleView()->writingStyleButtonPressed(*style->writingStyleView()->writingStyleButtons()[0]);
    // The page itself accepts the choice and holds 32. The refusal comes later, when the settings
    // are written to the pen.
    ASSERT_EQ(style->writingStyle(), 32u);
    // These two steps go through the sign-in page, where the write is attempted, to the summary.
    next();
    next();
    auto summary = step<VoruzaDevicePenSetupSummaryViewController>();
    EXPECT_EQ(summary->penName(), "") << "no completion: the summary was never filled";
    // Closing takes the colour page away with the rest of the card, and that is the moment its
    // palm rejection setting is put back.
    wizard->close();
    app.advance(0.1);
    EXPECT_FALSE(manager->enablePalmRejection()) << "restored";
}

} // namespace
