/*
 * Runs the account popover against live local servers: the fixture signs a user in, starts two TLS
 * portfolio servers and a storage server, and show() puts the controller on screen as an app
 * would. The tests script answers first, show the popover, then turn the main loop until a
 * condition holds, because the answers arrive asynchronously. Repeated shows within one test share
 * one storage cache, which is how asking with entity tags is exercised. Three things are checked:
 * what the servers saw, what the cache holds and what the rows display. The usage text and the
 * answer-handling functions are tested without the fixture.
 */
#include "platform/foundation/testing/SharedInstance.h"
#include "ui/auth/VoruzaCommonAccountViewController.h"

#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/URLSession.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "ui/assets/VoruzaCommonPopoverController.h"
#include "ui/assets/common/VoruzaCommonToolBarViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/VoruzaUXNotifications.h"
#include "ui/auth/VoruzaCommonAccountAnswers.h"
#include "ui/auth/tests/ScriptedPortfolioServer.h"
#include "ui/auth/tests/SignInTestFixture.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/net/testing/RecordedRequests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace {

using voruza::testing::ScriptedPortfolioServer;
using Answer = ScriptedPortfolioServer::Answer;
using Controller = VoruzaCommonAccountViewController;

// Holds the user id that SetUp signs in with, so the two must change together. The locale query is
// recorded separately and is not part of this path.
const std::string kProfilePath = "/v2/users/U1@VoruzaID";

// A picture of one colour, 46 by 46 pixels, encoded as PNG. Tests recognise it by its width or by
// its colour in a rendering.
std::string avatarPNG(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::vector<std::uint8_t> pixels;
    // Appends 2,116 pixels of four bytes, 8,464 bytes in all. With alpha at 255 the premultiplied
    // values equal the plain colour, so the channels passed in are the ones a rendering shows.
    for (int i = 0; i < 46 * 46; ++i)
        pixels.insert(pixels.end(), {r, g, b, 255});
    const auto image = cg::Image::create(46, 46, cg::PixelFormat::RGBA8Premultiplied, pixels, 46 * 4);
    const auto bytes = cg::encodeImage(image, cg::ImageType::PNG);
    return std::string(bytes.begin(), bytes.end());
}

// The address goes into the JSON unescaped, so it must hold no quote or backslash. The "50" entry
// is deliberately no usable address: the tests pass only if the "115" one is picked.
std::string profileWithAvatar(const std::string& address)
{
    return R"({"user":{"id":"U1@VoruzaID","images":{"50":"x","115":")" + address + R"("}}})";
}

// A signed-in user (Ada Lovelace) on the production endpoint, the portfolio interface on a TLS server of
// its own, the storage service's quota on the scripted storage server, and a window that presents.
class AccountViewTest : public ::testing::Test {
protected:
    // The order matters: the directory and certificate come before the servers that use them, and
    // the portfolio server before the settings file that quotes its address. Everything must stand
    // before show() creates a controller.
    void SetUp() override
    {
        // mkdtemp writes the name it chose into pattern_ itself, which is why that member is a
        // writable array and not a constant.
        dir_ = ::mkdtemp(pattern_);
        ASSERT_TRUE(makeLoopbackCertificate(dir_));
        // Both servers are made from this same directory, so one authority file covers them both.
        ns::setCertificateAuthorityFile(dir_ + "/cert.pem");
        portfolio_ = std::make_unique<ScriptedPortfolioServer>(dir_);
        elsewhere_ = std::make_unique<ScriptedPortfolioServer>(dir_);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before the next one puts it to use.
        std::ofstream(dir_ + "/settings.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
            << "<key>FolivoServiceProductionURL</key><string>" << portfolio_->url("/") << "</string>"
            << "<key>IMSPublicSiteURL</key><string>https://site.example.com/</string></dict></plist>";
        ns::testing::ConfigurationFile::use(dir_ + "/settings.plist");
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::testing::FileRoots::use(dir_);
        voruza::testing::installReachabilityOnce();
        // show() fetches the controller by its identifier from the common storyboards, which works
        // only once the scene is registered.
        Controller::registerScene();
        // Fixes the number format of the usage texts and the "locale=en_US" query that the profile
        // request is expected to carry.
        ns::Locale::setCurrentLocaleIdentifier("en_US");
        // The token returns in the expected "Bearer token-1" header, and the client ID set below
        // in the expected API key.
        auth_.signIn("U1@VoruzaID", "token-1");
        auth_.auth().setUserProfile(profile("ada@example.com"));
        auth_.auth().setClientID(std::string("PellocClient"));
        VoruzaStorageSession::registerSessionClass();
        // The tests look for the profile and avatar entries under this same cache id, so it has to
        // be configured before the first show().
        EXPECT_TRUE(VoruzaCommonCache::sharedCache()->configureCache(VoruzaStorageSessionCacheID, 1 << 20, 1 << 22,
                                                                     VoruzaCommonCacheEvictionLRU));
        window_ = ui::Window::create({0, 0, 1024, 768});
        parent_ = ui::ViewController::create();
        window_->setRootViewController(parent_);
        window_->makeKeyAndVisible();
        app_ = ui::Application::sharedApplication();
        app_->registerURLScheme("https");
    }
    // Takes things down from the screen inwards: the popover and any presented controller go
    // first, then the main loop runs dry, and only then are the cache and the servers dropped.
    // Work still queued on the main loop thus finds them alive.
    void TearDown() override
    {
        if (popover_)
            popover_->dismissPopoverAnimated(false);
        if (parent_->presentedViewController())
            parent_->dismissViewControllerAnimated(false);
        window_->setHidden(true);
        ns::RunLoop::main().runUntilIdle();
        // The cache is shared by the whole process. Without the drop, the next test would be
        // handed this instance with its profile and avatar entries.
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        portfolio_.reset();
        elsewhere_.reset();
        // These settings are process-wide, and several point into the directory removed at the
        // end, so they are cleared before it goes.
        ns::setCertificateAuthorityFile("");
        ns::Locale::setCurrentLocaleIdentifier("");
        ns::testing::ConfigurationFile::use("");
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
        (void)ns::testing::removeTree(dir_);
    }
    // Only the e-mail address varies between tests. Passing an empty one stands for an account
    // without an address.
    static std::shared_ptr<VoruzaAuthUserProfile> profile(const std::string& email)
    {
        return VoruzaAuthUserProfile::initWithVoruzaID("U1@VoruzaID", "Ada", "Ada", "Lovelace", email, "true");
    }
    // A cloud as the cloud service describes it, its storage on the scripted storage server.
    VoruzaCloudPtr cloud(bool quota)
    {
        // Every storage link leads to the one scripted server, so the quota flag is the only
        // difference between two clouds made here. It decides whether the usage row exists: four
        // rows with it, three without.
        const std::string uri = R"({"uri":")" + storage_.baseURL() + R"("})";
        const std::string description = R"({"id":"cloud-1","name":"Cloud","parameters":{"quota":)" +
                                        std::string(quota ? "true" : "false") + R"(},"features":{"files":{"storage":)" +
                                        uri + R"(,"archive":)" + uri + R"(},"assets":{"storage":)" + uri +
                                        R"(},"libraries":{"storage":)" + uri + "}}}";
        auto made = VoruzaCloud::create();
        EXPECT_TRUE(made->updateFromData(ns::Data::fromString(description)));
        return made;
    }
    // Turns the main loop until `done`; the servers wake it as they answer.
    template <class Done> [[nodiscard]] bool turnUntil(Done done) { return ns::testing::runMainUntil(done); }
    // The view inside a navigation controller in a popover beside the top left of the parent's view.
    std::shared_ptr<Controller> show(const VoruzaCloudPtr& shown)
    {
        auto controller = std::dynamic_pointer_cast<Controller>(
            VoruzaUXCommon::instantiateViewControllerWithIdentifier("VoruzaCommonAccountViewController"));
        EXPECT_TRUE(controller) << "the common storyboards make the scene";
        if (!controller)
            return nullptr;
        // Given before any view is loaded, because the rows depend on the cloud's quota flag.
        controller->setCloud(shown);
        controller->setDismissBlock([this] { ++dismissals_; });
        auto navigation = ui::NavigationController::create(controller);
        static_cast<void>(navigation->view()); // the bar joins the view as it loads
        navigation->navigationBar()->setTranslucent(false);
        // Only the latest popover is held here and TearDown dismisses only that one, so a test
        // that calls show() again dismisses the earlier popover first.
        popover_ = VoruzaCommonPopoverController::initWithContentViewController(navigation);
        static_cast<void>(controller->view());
        // Adds 44 points for the navigation bar to the height of the rows: three rows of 152
        // points make a popover of 246 by 196.
        popover_->setPopoverContentSize(
            {controller->preferredContentSize().width, controller->preferredContentSize().height + 44}, false);
        popover_->presentPopoverFromRect({40, 40, 10, 10}, parent_->view(), PopoverArrowDirectionAny, false);
        // Lays the table out at once, so a test can ask for cells as soon as show() returns.
        window_->layoutIfNeeded();
        return controller;
    }
    // Answers "(none)" when the table has no cell for the row, so that a wait can call it at any
    // moment without touching a null cell.
    std::string rowText(const std::shared_ptr<Controller>& controller, long row)
    {
        auto cell = controller->tableView()->cellForRowAtIndexPath({0, row});
        return cell ? cell->textLabel()->text() : std::string("(none)");
    }
    // Null when the row has no cell or a cell of another class, so callers assert the result
    // before using it.
    std::shared_ptr<VoruzaCommonAccountInfoTableViewCell> accountRow(const std::shared_ptr<Controller>& controller)
    {
        return std::dynamic_pointer_cast<VoruzaCommonAccountInfoTableViewCell>(
            controller->tableView()->cellForRowAtIndexPath({0, 0}));
    }
    // Looks at the data source's item and not at the cell, so the answer does not depend on
    // layout. Only the presence of the key counts, and a missing item or missing userInfo reads as
    // no avatar.
    bool hasAvatar(const std::shared_ptr<Controller>& controller)
    {
        const auto* item = controller->dataSource()->dictionaryForItemAtIndexPath({0, 0});
        return item && item->userInfo && item->userInfo->count(Controller::kAvatarKey);
    }
    // The two amounts are pasted in as JSON numbers, so they must be written as such. A later call
    // for the same path takes over from the earlier one, which lets a test change the answer
    // between two requests.
    void quota(const std::string& used, const std::string& total)
    {
        const std::string body =
            R"({"storage_used":)" + used + R"(,"storage_available":1,"storage_quota":)" + total + "}";
        // The body is captured by value because the route answers long after this function has
        // returned.
        storage_.route("GET", "/profile/quota", [body](const voruza::testing::RecordedRequest&) {
            return voruza::testing::StorageAnswer{200, {}, body};
        });
    }

    // Declared first and therefore destroyed last, after the window, the controllers and the
    // popover declared below it.
    ui::testing::ApplicationScope scope_;
    voruza::testing::AuthScope auth_;
    voruza::testing::ScriptedStorageServer storage_;
    char pattern_[32] = "/tmp/pelloc-account-XXXXXX";
    std::string dir_;
    std::unique_ptr<ScriptedPortfolioServer> portfolio_;
    std::unique_ptr<ScriptedPortfolioServer> elsewhere_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::ViewController> parent_;
    std::shared_ptr<ui::Application> app_;
    std::shared_ptr<VoruzaCommonPopoverController> popover_;
    // Raised by the dismiss block that show() installs, so it counts across all the controllers a
    // test shows.
    int dismissals_ = 0;
};

// Needs no server or window, but does need the resources, from which the localized wording around
// the numbers is taken. It sets and clears the bundle path itself because it does not use the
// fixture.
TEST(AccountUsageTextTest, ThePercentageOfTheQuotaInTheLocaleCappedAtAHundred)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    struct Case {
        const char* locale;
        float used, quota;
        std::string text;
    };
    // The UTF-8 bytes of U+00A0, the no-break space that German formatting puts before the percent
    // sign. An ordinary space would not compare equal.
    const std::string nbsp = "\xc2\xa0";
    // The share is used / max(quota, 1), capped at 1: 2.5 / 20 gives 12.50%, 0.5 / 1 gives 50.00%,
    // while 5 / 1 and 30 / 20 both end at 100.00%. The raised quota serves the division alone, so
    // the text still reads "0.00 GB".
    const Case cases[] = {
        {"en_US", 2.5f, 20, "12.50% (2.50 of 20.00 GB)"},
        {"en_US", 0.5f, 0, "50.00% (0.50 of 0.00 GB)"}, // a quota below 1 counts as 1
        {"en_US", 5, 0, "100.00% (5.00 of 0.00 GB)"},
        {"en_US", 30, 20, "100.00% (30.00 of 20.00 GB)"},
        {"de_DE", 2.5f, 20, "12,50" + nbsp + "% (2,50 of 20,00 GB)"},
    };
    for (const auto& c : cases) {
        ns::Locale::setCurrentLocaleIdentifier(c.locale);
        auto controller = Controller::create(); // its formatters take the locale when made
        const cg::AttributedString text = controller->usageText(c.used, c.quota);
        EXPECT_EQ(text.string(), c.text) << c.locale << " " << c.used << "/" << c.quota;
        // The first character belongs to the percentage and the last to the fraction, so checking
        // these two is enough to tell the parts' colours apart.
        const cg::Color dark{63 / 255.0, 76 / 255.0, 86 / 255.0, 1}, light{161 / 255.0, 179 / 255.0, 177 / 255.0, 1};
        EXPECT_EQ(text.attributesAtIndex(0).foregroundColor, dark);
        EXPECT_EQ(text.attributesAtIndex(text.length() - 1).foregroundColor, light);
    }
    ns::Locale::setCurrentLocaleIdentifier("");
    ns::Bundle::setMainBundlePath("");
}

TEST_F(AccountViewTest, ThreeRowsWithoutQuotaFourWithItAndTheUsageArrives)
{
    // With a 404 and nothing cached there is no avatar address, so this test deals with the rows
    // alone.
    portfolio_->answer(kProfilePath, {Answer{404, {}, {}}});
    auto plain = show(cloud(false));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_FALSE(plain->usageCellPath());
    // The expected heights of the two shows differ by 44 points, the height of the usage row: 152
    // + 44 = 196.
    EXPECT_EQ(plain->preferredContentSize(), (ui::Size{246, 152}));
    EXPECT_EQ(rowText(plain, 1), "Account Settings");
    EXPECT_EQ(rowText(plain, 2), "Switch Accounts");
    EXPECT_EQ(plain->navigationItem()->title(), "My Account");
    popover_->dismissPopoverAnimated(false);

    // Scripted before the popover is shown, because the controller asks for the usage while it is
    // being set up.
    quota("2.5", "20");
    auto withQuota = show(cloud(true));
    EXPECT_EQ(withQuota->tableView()->numberOfRowsInSection(0), 4);
    EXPECT_EQ(withQuota->preferredContentSize(), (ui::Size{246, 196}));
    EXPECT_EQ(rowText(withQuota, 1), "Working out storage used…");
    // A missing cell would end this wait as well, as "(none)" also differs from the placeholder.
    // The exact comparison that follows rules that out.
    ASSERT_TRUE(turnUntil([&] { return rowText(withQuota, 1) != "Working out storage used…"; }));
    EXPECT_EQ(rowText(withQuota, 1), "12.50% (2.50 of 20.00 GB)");
    const auto* usage = withQuota->dataSource()->dictionaryForItemAtIndexPath({0, 1});
    EXPECT_FALSE(usage->title) << "the update replaces the whole item";
    EXPECT_EQ(storage_.requestsTo("/profile/quota").size(), 1u) << "the cloud without quota asked nothing";

    // Coming back online asks again.
    quota("5", "0");
    // Stands in for the network returning: the notification leads the controller to ask for the
    // usage a second time.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaNetworkReachabilityOnlineNotification);
    // rfind with position 0 tests for a prefix. A use of 5 over a quota of 0 is divided by 1 and
    // capped, hence "100.00%".
    ASSERT_TRUE(turnUntil([&] { return rowText(withQuota, 1).rfind("100.00%", 0) == 0; }));
    EXPECT_EQ(storage_.requestsTo("/profile/quota").size(), 2u);

    // The last row's separator keeps only its last 16 points; a footer ends the rows.
    auto last = withQuota->tableView()->cellForRowAtIndexPath({0, 3});
    EXPECT_EQ(last->separatorInset().right, withQuota->tableView()->bounds().width() - 16);
    EXPECT_TRUE(withQuota->tableView()->tableFooterView());
}

TEST_F(AccountViewTest, TheProfileAndAvatarAreAskedWithTheirTagsAndCached)
{
    const std::string red = avatarPNG(200, 30, 30);
    portfolio_->answer(kProfilePath, {Answer{200, {{"ETag", "\"p1\""}}, profileWithAvatar(portfolio_->url("/a.png"))},
                                      Answer{304, {{"ETag", "\"p1\""}}, ""}});
    // Answers are served in order. The third show below relies on the closing 304 being given
    // again for a further request.
    portfolio_->answer("/a.png", {Answer{200, {{"ETag", "\"a1\""}}, red, "image/png"}, Answer{304, {}, {}}});

    // First: nothing cached; the profile and the avatar come whole, with the credentials of the service.
    auto first = show(cloud(false));
    // The avatar is the last link of the chain: its address comes out of the profile answer. Once
    // it is there, both requests have been made and recorded.
    ASSERT_TRUE(turnUntil([&] { return hasAvatar(first); }));
    auto profiles = portfolio_->seen(kProfilePath);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0].query, "locale=en_US");
    EXPECT_EQ(profiles[0].accept, "application/json");
    EXPECT_EQ(profiles[0].ifNoneMatch, "");
    EXPECT_EQ(profiles[0].authorization, "Bearer token-1");
    EXPECT_EQ(profiles[0].apiKey, "PellocClient");
    auto avatars = portfolio_->seen("/a.png");
    ASSERT_EQ(avatars.size(), 1u);
    EXPECT_EQ(avatars[0].ifNoneMatch, "");
    EXPECT_EQ(avatars[0].authorization, "Bearer token-1") << "the service's own https host";
    EXPECT_EQ(avatars[0].apiKey, "PellocClient");
    // The row took its avatar after the last layout, so layout runs again before frames are read.
    window_->layoutIfNeeded();
    auto row = accountRow(first);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->topLabel()->text(), "Ada Lovelace");
    EXPECT_EQ(row->bottomLabel()->text(), "ada@example.com");
    // The image keeps its own 46 pixels while the view around it is 44 points wide, so the scaling
    // happens in drawing.
    EXPECT_EQ(row->avatarImageView()->image().width(), 46);
    // The avatar is a circle 44 points across, 12 points in from the row's edge, upright in its middle.
    const ui::Rect avatar = row->avatarImageView()->frame();
    EXPECT_EQ(avatar.width(), 44);
    EXPECT_EQ(avatar.height(), 44);
    EXPECT_NEAR(avatar.minY() + 22, row->contentView()->bounds().height() / 2, 1) << "whole points, rounded down";
    EXPECT_EQ(row->avatarImageView()->layer()->cornerRadius(), avatar.width() / 2);
    // Rendered at scale 1, so one pixel is one point and the frame's coordinates index the picture
    // directly.
    const auto shot = ui::testing::render(*row, 1);
    const int middle = int(avatar.minY() + avatar.height() / 2);
    // At mid-height the circle reaches its leftmost point, column 12. Index 0 is red and 1 is
    // green: the avatar's 200 and 30 pass the two limits, while column 11 must still show the
    // lighter background.
    EXPECT_GT(ui::testing::pixel(shot, 12, middle)[0], 150) << "the red's left edge";
    EXPECT_LT(ui::testing::pixel(shot, 12, middle)[1], 120);
    EXPECT_GT(ui::testing::pixel(shot, 11, middle)[1], 120) << "and nothing red before it";
    popover_->dismissPopoverAnimated(false);

    // Again: the cached profile shows its avatar, asked for with its tag (a 304: the cached bytes); the
    // profile is asked for with its tag too, and its 304 without a body changes nothing.
    auto second = show(cloud(false));
    // All three are awaited because their order is not fixed: the avatar request starts from the
    // cached profile without waiting for the profile's own answer.
    ASSERT_TRUE(turnUntil([&] {
        return hasAvatar(second) && portfolio_->seen(kProfilePath).size() == 2 &&
               portfolio_->seen("/a.png").size() == 2;
    }));
    profiles = portfolio_->seen(kProfilePath);
    EXPECT_EQ(profiles[1].ifNoneMatch, "\"p1\"");
    avatars = portfolio_->seen("/a.png");
    // Exactly two, because the profile's 304 without a body ends its handling there. Had it gone
    // on, the same avatar would have been asked for again.
    ASSERT_EQ(avatars.size(), 2u);
    EXPECT_EQ(avatars[1].ifNoneMatch, "\"a1\"");
    popover_->dismissPopoverAnimated(false);

    // A 304 whose bytes are gone from the cache shows nothing and forgets the tag: the next ask is whole.
    const auto guid = VoruzaAuthKeychain::sharedKeychain()->hashedVoruzaID();
    ASSERT_TRUE(guid);
    // Removes only the bytes and leaves the tag, which sets up the mismatch: the server says "not
    // modified" about a picture that is no longer held.
    ASSERT_TRUE(VoruzaCommonCache::sharedCache()->removeItemWithGUID(*guid, std::string(Controller::kAvatarDataKey),
                                                                     VoruzaStorageSessionCacheID));
    auto third = show(cloud(false));
    ASSERT_TRUE(turnUntil([&] {
        return portfolio_->seen("/a.png").size() == 3 &&
               !VoruzaCommonCache::sharedCache()->containsItemWithGUID(
                   *guid, std::string(Controller::kAvatarMetadataKey), VoruzaStorageSessionCacheID);
    })) << "the tag of bytes that are gone is forgotten";
    // Runs whatever is already queued on the main loop, so the check that no avatar shows is not
    // made too early.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(hasAvatar(third));
    popover_->dismissPopoverAnimated(false);
    portfolio_->answer("/a.png", {Answer{200, {}, red, "image/png"}});
    auto fourth = show(cloud(false));
    ASSERT_TRUE(turnUntil([&] { return hasAvatar(fourth); }));
    EXPECT_EQ(ns::testing::lastOf(portfolio_->seen("/a.png")).ifNoneMatch, "");
}

// An avatar answered with success that is no picture (an error page, a cut PNG) shows the placeholder and is kept
// nowhere, so the next launch asks for it again rather than finding it cached.
TEST_F(AccountViewTest, AnAvatarThatIsNoPictureShowsNoneAndIsNotKept)
{
    const std::string page = "<!DOCTYPE html><html><body>Sign in to the network</body></html>";
    const std::string png = avatarPNG(30, 30, 200);
    const auto guid = VoruzaAuthKeychain::sharedKeychain()->hashedVoruzaID();
    ASSERT_TRUE(guid);
    // The second body is the first half of a real PNG. It starts with a valid signature, so it can
    // only be refused by decoding it, not by looking at its first bytes.
    for (const std::string& body : {page, png.substr(0, png.size() / 2)}) {
        SCOPED_TRACE(body.size());
        // The server's record goes on through both rounds, so later counts are taken relative to
        // this one.
        const std::size_t asked = elsewhere_->seen("/d.png").size();
        elsewhere_->answer("/d.png", {Answer{200, {{"ETag", "\"d1\""}}, body, "image/png"}});
        portfolio_->answer(kProfilePath, {Answer{200, {}, profileWithAvatar(elsewhere_->url("/d.png"))}});
        // A profile kept from the show before asks for its avatar at once, and the profile answered afresh asks
        // again: each ask is refused.
        const std::size_t asks = VoruzaCommonCache::sharedCache()->containsItemWithGUID(
                                     *guid, std::string(Controller::kProfileMetadataKey), VoruzaStorageSessionCacheID)
                                     ? 2
                                     : 1;
        // Atomic because the log line may be written on a worker thread. Declared before the
        // capture, so it outlives the callback that counts in it.
        std::atomic<std::size_t> refused = 0;
        // Set up before show() so that no early line is missed. The callback wakes the main loop
        // itself, since the refusal comes after the server's answer and the server's wake-up may
        // already be spent.
        ns::LogCapture capture([&](ns::LogLevel, std::string_view line) {
            if (line.find("the avatar is no image") != std::string_view::npos) {
                ++refused;
                ns::testing::wakeMain();
            }
        });
        auto shown = show(cloud(false));
        ASSERT_TRUE(turnUntil([&] { return elsewhere_->seen("/d.png").size() == asked + asks && refused == asks; }));
        ns::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(hasAvatar(shown));
        // Bytes and tag must both be absent. A tag kept alone would make the next request
        // conditional and could bring a 304 with no picture to show.
        EXPECT_FALSE(VoruzaCommonCache::sharedCache()->containsItemWithGUID(
            *guid, std::string(Controller::kAvatarDataKey), VoruzaStorageSessionCacheID));
        EXPECT_FALSE(VoruzaCommonCache::sharedCache()->containsItemWithGUID(
            *guid, std::string(Controller::kAvatarMetadataKey), VoruzaStorageSessionCacheID));
        const auto seen = elsewhere_->seen("/d.png");
        // Starts at the requests of this round, skipping those recorded in the round before.
        for (std::size_t i = asked; i < seen.size(); ++i)
            EXPECT_EQ(seen[i].ifNoneMatch, "") << "no tag of bytes not kept";
        popover_->dismissPopoverAnimated(false);
    }
}

TEST_F(AccountViewTest, AvatarsElsewhereGoWithoutCredentialsAndWithoutAnEmailNoneShows)
{
    const std::string green = avatarPNG(30, 200, 30);
    // This server's address is not the service's own, which is what makes the request go out
    // without token and API key.
    elsewhere_->answer("/b.png", {Answer{200, {}, green, "image/png"}});
    portfolio_->answer(kProfilePath, {Answer{200, {}, profileWithAvatar(elsewhere_->url("/b.png"))}});
    auto shown = show(cloud(false));
    ASSERT_TRUE(turnUntil([&] { return hasAvatar(shown); }));
    const auto seen = elsewhere_->seen("/b.png");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].authorization, "");
    EXPECT_EQ(seen[0].apiKey, "");
    popover_->dismissPopoverAnimated(false);

    // An http avatar address is never asked.
    ASSERT_TRUE(VoruzaCommonCache::sharedCache()->clearCache(VoruzaStorageSessionCacheID));
    // Dropping the five letters of "https" leaves "://" and the rest, so host, port and path stay
    // the same and only the scheme changes.
    const std::string http = "http" + elsewhere_->url("/c.png").substr(5);
    portfolio_->answer(kProfilePath, {Answer{200, {}, profileWithAvatar(http)}});
    std::atomic<bool> refusedLogged = false;
    {
        // The inner block ends the capture before the next show, whose log lines do not matter
        // here.
        ns::LogCapture capture([&](ns::LogLevel, std::string_view line) {
            if (line.find("avatar address that is not https") != std::string_view::npos) {
                refusedLogged = true;
                ns::testing::wakeMain();
            }
        });
        auto refused = show(cloud(false));
        // Two profile requests in total, one from the show before and one from this. The count
        // alone would not do: the address is examined only after the answer has arrived.
        ASSERT_TRUE(turnUntil([&] { return portfolio_->seen(kProfilePath).size() == 2 && refusedLogged; }));
        ns::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(hasAvatar(refused));
        popover_->dismissPopoverAnimated(false);
    }
    EXPECT_EQ(elsewhere_->seen("/c.png").size(), 0u);

    // Without an e-mail address the downloaded avatar is never shown, nor an empty address.
    auth_.auth().setUserProfile(profile(""));
    portfolio_->answer(kProfilePath, {Answer{200, {}, profileWithAvatar(elsewhere_->url("/b.png"))}});
    auto anonymous = show(cloud(false));
    const auto guid = VoruzaAuthKeychain::sharedKeychain()->hashedVoruzaID();
    ASSERT_TRUE(guid);
    // Nothing on screen tells that the avatar has come, so the wait watches the server's record
    // and the cache instead. Only then does its absence from the row mean anything.
    ASSERT_TRUE(turnUntil([&] {
        return elsewhere_->seen("/b.png").size() == 2 &&
               VoruzaCommonCache::sharedCache()->containsItemWithGUID(*guid, std::string(Controller::kAvatarDataKey),
                                                                      VoruzaStorageSessionCacheID);
    })) << "the avatar came and was kept";
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(hasAvatar(anonymous));
    const auto* item = anonymous->dataSource()->dictionaryForItemAtIndexPath({0, 0});
    // The key has to be missing altogether; an empty string stored under it would fail here.
    EXPECT_FALSE(item->userInfo->count(Controller::kEmailKey));
}

TEST_F(AccountViewTest, TheRowsActionsTheCloseButtonAndTheNameOrder)
{
    // Keeps both calls in one list, so their order can be checked along with their number.
    struct Told : VoruzaCommonAccountViewControllerDelegate {
        void willSwitchAccount() override { steps.push_back("switch"); }
        void didSelectEditSettings() override { steps.push_back("settings"); }
        std::vector<std::string> steps;
    };
    // The controller holds its delegate weakly, so this pointer keeps it alive for the calls
    // below.
    auto told = std::make_shared<Told>();
    int switchNotices = 0;
    // The block counts in a local variable, so the observer is removed again before the test ends.
    const void* observer = ns::NotificationCenter::defaultCenter().addObserverForName(
        kVoruzaStorageWillSwitchAccountNotification, nullptr, [&](const ns::Notification&) { ++switchNotices; });
    portfolio_->answer(kProfilePath, {Answer{404, {}, {}}});
    auto shown = show(cloud(false));
    shown->setDelegate(told);
    // Without a quota, settings is row 1 and switching is row 2. A cloud with quota would move
    // both down by one.
    shown->tableViewDidSelectRowAtIndexPath(*shown->tableView(), {0, 1});
    EXPECT_EQ(told->steps, std::vector<std::string>{"settings"});
    ASSERT_FALSE(app_->openedURLs().empty());
    // Made of the public site address in the fixture's settings file followed by "account/plans".
    EXPECT_EQ(app_->openedURLs().back(), "https://site.example.com/account/plans");
    shown->tableViewDidSelectRowAtIndexPath(*shown->tableView(), {0, 2});
    EXPECT_EQ(told->steps, (std::vector<std::string>{"settings", "switch"}));
    EXPECT_EQ(switchNotices, 1);
    shown->tableViewDidSelectRowAtIndexPath(*shown->tableView(), {0, 0}); // no action
    EXPECT_EQ(told->steps.size(), 2u);
    ns::NotificationCenter::defaultCenter().removeObserver(observer);

    // The close button (presented by a controller that is no navigation controller) runs the dismiss block.
    auto close = shown->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(close);
    auto button = std::dynamic_pointer_cast<ui::Button>(close->customView());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame().size, (ui::Size{44, 44}));
    // Sends the event a finished tap would send, so the button's own wiring to the dismiss block
    // is exercised.
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(dismissals_, 1);
    popover_->dismissPopoverAnimated(false);

    // Presented by a navigation controller: no close button. Family name first where the contacts say so.
    ns::Locale::setCompositeNameOrder(ns::Locale::CompositeNameOrder::FamilyNameFirst);
    auto navigation = ui::NavigationController::create(ui::ViewController::create());
    window_->setRootViewController(navigation);
    auto inside = Controller::create();
    inside->setCloud(cloud(false));
    // Presented before the bar item is checked, because the close button depends on which kind of
    // controller does the presenting.
    navigation->presentViewController(inside, false);
    static_cast<void>(inside->view());
    EXPECT_FALSE(inside->navigationItem()->rightBarButtonItem());
    EXPECT_EQ(inside->compositeName(), "Lovelace Ada");
    // The name order is process-wide and TearDown does not touch it, so it is set back here.
    ns::Locale::setCompositeNameOrder(ns::Locale::CompositeNameOrder::GivenNameFirst);
    navigation->dismissViewControllerAnimated(false);
    // TearDown looks at parent_ for presented controllers, so the window gets it back as its root.
    window_->setRootViewController(parent_);
}

TEST_F(AccountViewTest, ThePopoverWithAvatarAndUsageIsDrawn)
{
    VoruzaCommonToolBarViewController::loadVoruzaFonts();
    quota("2.5", "20");
    portfolio_->answer(kProfilePath, {Answer{200, {}, profileWithAvatar(portfolio_->url("/a.png"))}});
    portfolio_->answer("/a.png", {Answer{200, {}, avatarPNG(214, 120, 40), "image/png"}});
    auto shown = show(cloud(true));
    // Usage and avatar come from different servers in either order, so the picture waits for both.
    ASSERT_TRUE(turnUntil([&] { return hasAvatar(shown) && rowText(shown, 1).rfind("12.50%", 0) == 0; }));
    window_->layoutIfNeeded();
    // At scale 2 the window of 1024 by 768 points becomes 2048 by 1536 pixels.
    const cg::Image picture = ca::Compositor::renderImage(*window_->layer(), 2);
    // The picture is written to disk only when the variable names a directory. The checks below
    // run either way.
    if (const char* pngs = std::getenv("PELLOC_TEST_PNG_DIR"))
        cg::writeImageFile(picture, (std::filesystem::path(pngs) / "account_popover@2x.png").string(),
                           cg::ImageType::PNG);
    // The usage row's two colours and the avatar's are all in the picture.
    const cg::Image rgba = picture.converted(cg::PixelFormat::RGBA8Premultiplied);
    // Stops at the first pixel within 6 of the colour in each channel. The margin absorbs rounding
    // in drawing, but blended edges usually fall outside it, so some pixel must carry nearly the
    // full colour.
    auto found = [&](int r, int g, int b) {
        for (int y = 0; y < rgba.height(); ++y)
            for (int x = 0; x < rgba.width(); ++x) {
                const std::uint8_t* p = rgba.row(y) + 4 * x;
                if (std::abs(p[0] - r) <= 6 && std::abs(p[1] - g) <= 6 && std::abs(p[2] - b) <= 6)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(found(63, 76, 86)) << "the percentage";
    EXPECT_TRUE(found(161, 179, 177)) << "the fraction";
    EXPECT_TRUE(found(214, 120, 40)) << "the avatar";
}

} // namespace

namespace {

TEST(AccountAnswersTest, ProfilesAvatarAddressesAndWhereTheyMayBeAsked)
{
    using namespace voruza::account;
    // Holds nothing but a tag, by which a profile taken from the cache is told from one read out
    // of the body.
    const auto cached = ns::Dictionary::create({{"etag", ns::Value("\"p0\"")}});
    const auto body = ns::Data::fromString(profileWithAvatar("https://p.example.com/a.png"));
    struct Case {
        std::optional<int> status;
        std::optional<ns::Data> body;
        bool stop;
        bool fromBody;
    };
    // A 200 or 304 without a body stops the handling, and with a body the profile comes from it,
    // even for 304. Any other status, or none at all, falls back on the cached profile. The "[1]"
    // case is valid JSON but no object.
    const Case cases[] = {
        {200, body, false, true},
        {304, body, false, true},
        {200, ns::Data(), true, false},
        {304, std::nullopt, true, false},
        {404, body, false, false},
        {std::nullopt, std::nullopt, false, false},
        {200, ns::Data::fromString("[1]"), false, false},
    };
    for (const auto& c : cases) {
        const auto outcome = profileAfterAnswer(c.status, c.body, cached);
        EXPECT_EQ(outcome.stop, c.stop) << c.status.value_or(0);
        if (c.stop)
            continue;
        if (c.fromBody) {
            ASSERT_TRUE(outcome.profile);
            EXPECT_EQ(avatarAddress(outcome.profile)->absoluteString(), "https://p.example.com/a.png");
        } else if (c.status == 200) {
            EXPECT_FALSE(outcome.profile) << "a body that is no object leaves no profile";
        } else {
            ASSERT_TRUE(outcome.profile);
            // Compares the pointers, not the contents: the caller may change the profile it
            // receives, and the cached one must not change with it.
            EXPECT_NE(outcome.profile, cached) << "a copy of the cached profile";
            EXPECT_EQ(outcome.profile->objectForKey("etag").stringOr(), "\"p0\"");
        }
    }
    const auto base = ns::URL::URLWithString("https://p.example.com/");
    // Host names compare without regard to case, and 443 is the default port of https, so the
    // second address is still the service's own. Another port or host loses the credentials, and
    // any scheme but https is refused, even on the same host.
    const std::pair<const char*, AvatarRoute> routes[] = {
        {"https://p.example.com/a.png", AvatarRoute::WithCredentials},
        {"https://P.EXAMPLE.COM:443/a.png", AvatarRoute::WithCredentials},
        {"https://p.example.com:8443/a.png", AvatarRoute::WithoutCredentials},
        {"https://cdn.example.net/a.png", AvatarRoute::WithoutCredentials},
        {"http://p.example.com/a.png", AvatarRoute::Refused},
        {"file:///etc/passwd", AvatarRoute::Refused},
    };
    for (const auto& [address, route] : routes)
        EXPECT_EQ(avatarRoute(*ns::URL::URLWithString(address), base), route) << address;
    // Here "user" is text where a dictionary is expected. The result is no address rather than a
    // failure.
    EXPECT_FALSE(avatarAddress(ns::Dictionary::create({{"user", ns::Value("x")}})));
}

} // namespace
