/*
 * Follows the account view and the shown cloud through the catalogue as a user would meet them.
 * The fixture signs a user in, replaces the common account scene with a double and holds back
 * sign-in answers until a test gives them. The tests then cover the tablet's popover, the phone's
 * pushed view with a sign-out, and the choice of cloud after an update. Time moves only when a
 * test advances the application's clock, so steps placed before an advance happen as one quick
 * burst.
 */
#include "CatalogueTestSupport.h"

#include "model/network/VoruzaCloudManager.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/testing/TouchDriver.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/testing/AccountMenuDouble.h"

namespace {

using cataloguetest::CatalogueTest;
using voruza::testing::AccountMenuDouble;
using Auth = voruza::testing::VoruzaAuthDouble;

// A signed-in user whose account view is the double of the common scene.
class CatalogueAccountTest : public CatalogueTest {
public:
    CatalogueAccountTest()
    {
        // Registered before any test opens the catalogue, so the container gets the double when it
        // asks for the account scene by name.
        VoruzaUXCommon::registerCommonScene("VoruzaCommonAccountViewController",
                                            [] { return AccountMenuDouble::create(); });
        auth.signIn("user@VoruzaID");
        auth.auth().setAccountSwitchability(0);
        // The sign-in stays open until answer() is called, which lets a test look at the state in
        // between and change the default cloud first.
        auth.auth().setSignInAnswer(Auth::SignInAnswer::WhenAnswered);
    }
    // Close is the first button on the left of the container's bar; it is off while the popover
    // shows.
    bool closeEnabled() const { return container()->navigationItem()->leftBarButtonItems()[0]->isEnabled(); }
};

TEST_F(CatalogueAccountTest, OnATabletQuickTapsShowOnePopoverThatATapOutsideDismissesThroughTheContainer)
{
    auto shownContainer = openLoaded();
    ASSERT_TRUE(shownContainer);
    // Both calls come before the clock moves, like two taps during the opening animation. The
    // popover is taken between them, so the pointer check below shows that the second call made no
    // new one.
    shownContainer->presentAccountPopover();
    auto popover = shownContainer->toolbarPopoverController();
    shownContainer->presentAccountPopover();
    app.advance(1);
    ASSERT_TRUE(popover);
    EXPECT_EQ(shownContainer->toolbarPopoverController(), popover) << "the second tap made no other";
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_TRUE(shownContainer->showingMyAccountView());
    EXPECT_FALSE(closeEnabled());
    auto menu = std::dynamic_pointer_cast<AccountMenuDouble>(shownContainer->myAccountMenu());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->cloud(), cloud);
    EXPECT_TRUE(menu->delegated);
    snapshot("app_catalogue_account_popover");

    // A tap beside the popover goes through the container, which dismisses it and gives Close back.
    ui::testing::TouchDriver touches(window);
    // A point outside the popover but inside the window, so the touch lands on what lies behind
    // it.
    touches.tap({900, 700});
    app.advance(1);
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_FALSE(shownContainer->showingMyAccountView());
    EXPECT_TRUE(closeEnabled());
    EXPECT_TRUE(shown()) << "the catalogue stays";
}

TEST_F(CatalogueAccountTest, OnAPhoneTheAccountViewIsPushedAndASignOutPopsItAndAsksForSignIn)
{
    // Set before opening, because the idiom decides the storyboard, and again at sign-out, where
    // only a phone pops the pushed view.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    auto shownContainer = openLoaded();
    ASSERT_TRUE(shownContainer);
    EXPECT_TRUE(
        std::dynamic_pointer_cast<VoruzaAppLibraryTableViewController>(shownContainer->currentEmbeddedViewController()))
        << "a phone lists rows";
    snapshot("app_catalogue_phone_table");
    shownContainer->presentAccountPopover();
    app.advance(1);
    auto main = shown();
    ASSERT_TRUE(main);
    EXPECT_TRUE(std::dynamic_pointer_cast<AccountMenuDouble>(main->topViewController()));

    // Signed out while it shows: popped at once, and a sign-in over the container; its success brings the default
    // cloud and a new account view.
    const int loginsBefore = auth.auth().logins();
    auth.auth().postLoggedOut();
    app.advance(1);
    EXPECT_EQ(main->topViewController(), shownContainer);
    ASSERT_EQ(auth.auth().logins(), loginsBefore + 1);
    ASSERT_FALSE(auth.auth().animatedLogins().empty());
    // The parent must be the container itself, which shows that the account view was popped before
    // the sign-in was asked for.
    EXPECT_EQ(auth.auth().animatedLogins().back().parent.lock(), shownContainer);
    auto fresh = VoruzaCloud::create();
    fresh->setGUID("cloud-2");
    // The default changes before the answer, because the success handler reads the default at that
    // moment; the other way round the container would keep the old cloud.
    manager->current = fresh;
    auth.auth().answer(true);
    app.advance(1);
    EXPECT_EQ(shownContainer->cloud(), fresh);
    EXPECT_FALSE(shownContainer->myAccountMenu()) << "the next tap makes a new account view";
}

TEST_F(CatalogueAccountTest, ACloudsUpdateKeepsTheShownCloudElseTakesTheDefaultElseTheFirst)
{
    open();
    auto presenter = VoruzaUXAppLibrary::sharedLibrary()->appLibraryImpl();
    ASSERT_TRUE(presenter);
    // Carries the shown cloud's GUID but is a different object, so the pointer checks below can
    // tell the new record from the old one.
    auto renewed = VoruzaCloud::create();
    renewed->setGUID("cloud-1");
    auto other = VoruzaCloud::create();
    other->setGUID("cloud-3");
    auto fallback = VoruzaCloud::create();
    fallback->setGUID("cloud-4");
    // Each case starts with cloud-1 shown. With cloud-3 and cloud-1 listed, the new cloud-1 record
    // wins although it is second and a default exists. With only cloud-3 listed, the default
    // cloud-4 wins although it is not in the list. With cloud-3 and cloud-4 listed and no default,
    // cloud-3 wins as the first.
    const struct Case {
        const char* name;
        VoruzaCloudManager::Clouds list;
        std::shared_ptr<VoruzaCloud> defaultCloud;
        std::shared_ptr<VoruzaCloud> expected;
    } cases[] = {
        {"the shown GUID is still listed: its new record", {other, renewed}, fallback, renewed},
        {"the GUID is gone: the default", {other}, fallback, fallback},
        {"gone and no default: the first", {other, fallback}, nullptr, other},
    };
    for (const auto& c : cases) {
        manager->list = c.list;
        manager->current = c.defaultCloud;
        // The handlers run inside the post, so the checks follow without advancing the clock.
        ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaCloudManagerCloudsUpdatedNotification);
        // The cloud is held in three places, the presenter, the navigation controller and the
        // container, and an update must reach them all.
        EXPECT_EQ(presenter->cloud(), c.expected) << c.name;
        EXPECT_EQ(presenter->mainController()->cloud(), c.expected) << c.name;
        EXPECT_EQ(container()->cloud(), c.expected) << c.name;
        // The next case starts from the shown cloud again.
        manager->list = {renewed};
        manager->current = renewed;
        // Brings cloud-1 back from any outcome. After the second case, for example, cloud-4 is
        // shown and not listed, so the default, the cloud-1 record, is taken.
        ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaCloudManagerCloudsUpdatedNotification);
    }
}

} // namespace
