#include "color/ui/themes/VoruzaColorExploreViewController.h"

#include "PanelTestSupport.h"

#include "color/model/VoruzaColor.h"
#include "color/service/VoruzaColorClient.h"
#include "color/service/VoruzaColorClientInfo.h"
#include "color/service/VoruzaColorEndpointModel.h"
#include "color/service/VoruzaColorSyncManager.h"
#include "color/service/testing/VoruzaColorThemeServer.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/net/testing/URLConnections.h"
#include "platform/net/Reachability.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/controls/MenuController.h"

#include <atomic>
#include <functional>

namespace {

class ExploreHost : public VoruzaColorExploreDelegate {
public:
    void editExploreTheme(const VoruzaColorThemeModelPtr& theme) override { log.push_back("edit:" + theme->label()); }
    void setColorTheme(const VoruzaColorThemeModelPtr& theme) override { log.push_back("theme:" + theme->label()); }
    void designerColorSet(const std::shared_ptr<VoruzaColor>&) override { log.push_back("colour"); }
    void colorChosen() override { log.push_back("chosen"); }
    std::vector<std::string> log;
};

// The explore tab against the loopback theme service through the real sync manager and its store.
class ExploreTest : public colorui::testing::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // The shared monitor tells of changes from its own queue: each change here waits for its notice, so
        // none reaches the screen later by surprise.
        ASSERT_TRUE(VoruzaNetworkReachability::sharedNetworkReachability()->startNotifier());
        reachability->setFlags(ns::kReachabilityFlagsReachable);
        waitForNotice(VoruzaNetworkReachabilityOnlineNotification, [&] { ns::setReachabilityProvider(reachability); });
        server.start();
        info->setVoruzaColorHost(server.host());
        sync().setVoruzaColorClientInfo(info);
        // A 500 is not tried again: a retry waits on the clock, after the test that asked for it.
        sync().colorClient()->cem()->setRetryOn5xxDelays({});
        sync().initializeLocalStorage();
        community()->setCollection(VoruzaColorThemeOrderedSet::create());
        // No host themes: the host section stays empty and headless.
        VoruzaColorAppModel::sharedModel().appThemeCollection->removeAllObjects();
        server.setAnswer({200, VoruzaColorThemeServer::themesAnswer(100)});
        // The reachability notices of the provider's change reach this loop before the screen opens.
        app.advance(0.5);
    }
    void TearDown() override
    {
        // Fetches still on their way (an appearance not waited for) end here, not in the next test.
        settleFetches();
        ui::MenuController::sharedMenuController().setMenuVisible(false, false);
        window->setRootViewController(nullptr);
        screen.reset();
        sync().closeLocalStorage();
        sync().setVoruzaColorClientInfo(nullptr);
        VoruzaColorThemeModel::setStoreOperations({});
        community()->setCollection(VoruzaColorThemeOrderedSet::create());
        server.stop();
        info->setVoruzaColorHost(VoruzaColorClientInfo::configuredHost());
        // No notice of the provider's going reaches a later test.
        VoruzaNetworkReachability::sharedNetworkReachability()->stopNotifier();
        ns::setReachabilityProvider(nullptr);
        PanelTest::TearDown();
    }
    static VoruzaColorSyncManager& sync() { return VoruzaColorSyncManager::sharedManager(); }
    // Turns the main loop until every fetch asked for so far has ended, completion and its posts to main
    // included. The client's queue is one wide, so a request queued now ends after all of them.
    void settleFetches()
    {
        auto client = sync().colorClient();
        ASSERT_TRUE(client);
        auto done = std::make_shared<std::atomic<bool>>(false);
        ns::URLRequest barrier;
        barrier.setURL(*ns::URL::URLWithString(server.barrierURL()));
        (void)client->cem()->getResponseForDataRequest(barrier, 0, {}, [done](const auto&) {
            *done = true;
            ns::testing::wakeMain();
        });
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return done->load(); }));
        ns::testing::settleURLConnections();
    }
    // Runs `change` and turns the main loop until the monitor's notice of it has been posted there.
    void waitForNotice(const char* name, const std::function<void()>& change)
    {
        bool seen = false;
        auto& center = ns::NotificationCenter::defaultCenter();
        center.addObserver(&seen, name, nullptr, [&seen](const ns::Notification&) { seen = true; });
        change();
        EXPECT_TRUE(ns::testing::runMainUntil([&] { return seen; })) << name;
        center.removeObserver(&seen);
    }
    void setFlags(std::uint32_t flags)
    {
        waitForNotice(
            flags ? VoruzaNetworkReachabilityOnlineNotification : VoruzaNetworkReachabilityOfflineNotification, [&] {
                reachability->setFlags(flags);
                reachability->fireChange();
            });
    }
    static std::shared_ptr<VoruzaColorThemeCollection> community()
    {
        return VoruzaColorAppModel::sharedModel().exploreThemeCollection();
    }
    void open(double width = 320, std::uint64_t options = 7, std::uint64_t harmony = 3, bool cloud = true)
    {
        useScreen(width, 600);
        screen = VoruzaColorExploreViewController::create();
        screen->setDelegate(host);
        screen->setColorPickerOptions(options);
        screen->setHarmonyOptions(harmony);
        screen->setCloudFeaturesEnabled(cloud);
        window->setRootViewController(screen);
        app.advance(0.1);
        window->layoutIfNeeded();
    }
    // Turns the main loop until the service was asked `hits` times and its answer reached the list.
    void waitForFetch(std::size_t hits)
    {
        // The main loop keeps turning: a completion waits for it before the next request goes out.
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return server.hitCount() >= hits; }));
        // The list fills before the completion posts its table reload to main: wait for the fetch's end and
        // let the reload run, so none lands in the middle of a later gesture.
        settleFetches();
        EXPECT_EQ(rows(), 100);
        app.advance(0.1);
        window->layoutIfNeeded();
    }
    long rows() { return screen->themeTable->numberOfRowsInSection(1); }
    std::shared_ptr<VoruzaColorExploreThemeTableCell> row(long r)
    {
        return std::dynamic_pointer_cast<VoruzaColorExploreThemeTableCell>(
            screen->themeTable->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(r, 1)));
    }
    ui::Point inWindow(ui::View& view) { return view.convertPointToView(centre(view.bounds()), window.get()); }
    void swipeLeft(ui::View& strip)
    {
        const ui::Point mid = inWindow(strip);
        touches->drag(mid, {mid.x - 150, mid.y}, 10, 0.3);
        app.advance(0.4);
    }

    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    VoruzaColorThemeServer server;
    std::shared_ptr<VoruzaColorClientInfo> info = VoruzaColorClientInfo::sharedInstance();
    std::shared_ptr<ExploreHost> host = std::make_shared<ExploreHost>();
    std::shared_ptr<VoruzaColorExploreViewController> screen;
};

TEST_F(ExploreTest, EachAppearanceAsksForTheFirstHundredAndAFailureKeepsTheRows)
{
    open();
    waitForFetch(1);
    EXPECT_EQ(rows(), 100);
    EXPECT_EQ(screen->themeTable->numberOfRowsInSection(0), 0);
    EXPECT_EQ(screen->themeTable->rectForHeaderInSection(0).height(), 0);
    auto hits = server.hits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].method, "GET");
    auto value = [&](const char* key) {
        auto found = hits[0].query.find(key);
        return found == hits[0].query.end() ? std::string("-") : found->second;
    };
    EXPECT_EQ(value("startIndex"), "0");
    EXPECT_EQ(value("maxNumber"), "100");
    EXPECT_EQ(row(0)->themeAuthorLabel->text().rfind("by ", 0), 0u);

    // Shown again with the service failing: the appearance asks once more, and the rows stay.
    server.setAnswer({500, "{}"});
    window->setRootViewController(nullptr);
    app.advance(0.1);
    window->setRootViewController(screen);
    app.advance(0.1);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return server.hitCount() >= 2; }));
    settleFetches();
    app.advance(0.1);
    EXPECT_EQ(server.hitCount(), 2u);
    EXPECT_EQ(rows(), 100);
}

TEST_F(ExploreTest, OfflineShowsTheBannerAndTheNetworkComingBackFetchesAgain)
{
    setFlags(0);
    open();
    EXPECT_FALSE(screen->internetConnectionBanner->isHidden());
    EXPECT_EQ(screen->internetConnectionBanner->currentTitle(), std::optional<std::string>("No internet connection"));
    // The refused request is not the server's.
    EXPECT_EQ(server.hitCount(), 0u);
    {
        const cg::Image image = render(*screen->view(), "colour_explore_offline.png");
        auto& banner = *screen->internetConnectionBanner;
        const ui::Rect b = banner.convertRectToView(banner.bounds(), screen->view().get());
        // The lightest pixel between two x's of the banner, by its darkest channel: white text or icon is 255.
        auto whitest = [&](double x0, double x1) {
            int best = 0;
            for (int y = int(2 * b.minY()); y < int(2 * b.maxY()); ++y) {
                for (int x = int(2 * x0); x < int(2 * x1); ++x) {
                    const auto p = pixel(image, x, y);
                    best = std::max(best, std::min({p[0], p[1], p[2]}));
                }
            }
            return best;
        };
        EXPECT_LT(whitest(b.minX(), b.minX() + 10), 128) << "a dark banner";
        EXPECT_GE(whitest(b.minX(), b.minX() + b.width() / 2), 250) << "its title is white";
        EXPECT_GE(whitest(b.maxX() - 30, b.maxX()), 250) << "its icon sits at the right end";
        EXPECT_EQ(banner.imageView()->frame().minX(), b.width() - 30);
    }

    setFlags(ns::kReachabilityFlagsReachable);
    EXPECT_TRUE(screen->internetConnectionBanner->isHidden());
    waitForFetch(1);
    EXPECT_EQ(rows(), 100);
    render(*screen->view(), "colour_explore.png");
    setFlags(0);
    EXPECT_FALSE(screen->internetConnectionBanner->isHidden());
}

TEST_F(ExploreTest, RowHeightsAndButtonsFollowTheWidthTheOptionsAndTheSignIn)
{
    struct Case {
        double width;
        std::uint64_t options, harmony;
        bool cloud;
        double height;
        bool editHidden, copyHidden, copyEnabled;
    };
    const Case cases[] = {
        {414, 7, 3, true, 102, false, false, true},  {375, 7, 3, true, 92, false, false, true},
        {320, 5, 3, true, 92, true, true, true},     {320, 7, 2, true, 92, true, false, true},
        {320, 7, 3, false, 92, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width * 100 + static_cast<double>(c.options * 10 + c.harmony));
        open(c.width, c.options, c.harmony, c.cloud);
        // The first opening fills the community list; later ones show it while they fetch again.
        if (&c == &cases[0]) {
            waitForFetch(1);
        }
        ASSERT_GT(rows(), 0);
        EXPECT_EQ(screen->themeTable->rectForRowAtIndexPath(ns::IndexPath::indexPathForRow(0, 1)).height(), c.height);
        EXPECT_EQ(row(0)->editButton->isHidden(), c.editHidden);
        EXPECT_EQ(row(0)->themeCopyButton->isHidden(), c.copyHidden);
        EXPECT_EQ(row(0)->themeCopyButton->isEnabled(), c.copyEnabled);
    }
}

TEST_F(ExploreTest, ACopyGoesIntoTheCurrentLibraryAndSaysCopiedOnlyWhenItWasTaken)
{
    auth.auth().setSignedIn(true);
    bridge()->registerLibraryManagerDelegate(VoruzaColorLibrarySync::Skip);
    open();
    waitForFetch(1);
    // The row's cell is looked up at each step: a reload may hand the row another cell.
    swipeLeft(*row(0)->expandedTheme);
    // The first row's theme (a later fetch may have replaced the list's objects with equal ones).
    const auto source = screen->shrinkedTheme();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->themeID(), 1);
    const auto sourceId = source->themeID();
    render(*screen->view(), "colour_explore_open_row.png");
    touches->tap(inWindow(*row(0)->themeCopyButton));
    app.advance(0.5);
    auto& menu = ui::MenuController::sharedMenuController();
    ASSERT_TRUE(screen->isDeleteMenuVisible());
    EXPECT_EQ(menu.menuItems().at(0).title, "Copy to Sketches");
    touches->tap(centre(menu.menuFrame()));
    app.advance(0.1);
    EXPECT_EQ(elementCount(), 1u);
    // The library holds a copy; the listed theme keeps its service identity.
    EXPECT_EQ(source->themeID(), sourceId);
    ASSERT_EQ(bridge()->currentLibraryThemes()->count(), 1u);
    EXPECT_EQ(bridge()->currentLibraryThemes()->objects()[0]->label(), source->label());
    EXPECT_EQ(bridge()->currentLibraryThemes()->objects()[0]->authorName(), sync().authorName());

    // 0.8 s later the row closes and says so; the label stays whole for a second between its fades.
    // The row closes 0.8 s later and the label shows; it fades in for 0.4 s, stays whole for 1.0 s and
    // fades out for 0.4 s, on the clock.
    double fadingIn = 0, whole = 0, fadingOut = 0;
    bool sawClosed = false, checkedShade = false;
    for (int step = 0; step < 80; ++step) {
        const auto& label = *row(0)->themeCopiedLabel;
        const bool animating = !label.layer()->animationKeys().empty();
        sawClosed = sawClosed || row(0)->themeConstraint()->constant() == 0;
        if (!label.isHidden()) {
            (label.alpha() == 1 ? (animating ? fadingIn : whole) : fadingOut) += 0.05;
        }
        if (!label.isHidden() && label.alpha() == 1 && !animating && !checkedShade) {
            // Right of the centred text the label darkens the strip under it to 40 percent.
            checkedShade = true;
            auto& strip = *row(0)->expandedTheme;
            const ui::Point at =
                label.convertPointToView({label.bounds().width() - 3, label.bounds().height() / 2}, &strip);
            const auto shown = pixel(render(strip, "colour_explore_copied.png"), int(2 * at.x), int(2 * at.y));
            row(0)->themeCopiedLabel->setHidden(true);
            const auto under = pixel(render(strip, "colour_explore_copied_under.png"), int(2 * at.x), int(2 * at.y));
            row(0)->themeCopiedLabel->setHidden(false);
            ASSERT_GT(std::max({under[0], under[1], under[2]}), 60) << "a patch light enough to show the shade";
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(shown[c], 0.4 * under[c], 1.5) << c;
            }
        }
        app.advance(0.05);
    }
    EXPECT_TRUE(sawClosed);
    EXPECT_TRUE(checkedShade);
    EXPECT_NEAR(fadingIn, 0.4, 0.06);
    EXPECT_NEAR(whole, 1.0, 0.06);
    EXPECT_NEAR(fadingOut, 0.4, 0.06);
    EXPECT_TRUE(row(0)->themeCopiedLabel->isHidden());
    EXPECT_EQ(row(0)->themeCopiedLabel->text(), "Copied to Sketches");
    EXPECT_LE(row(0)->themeCopiedLabel->frame().width(), 320 - 40);

    // With no current library nothing is taken and nothing says copied.
    bridge()->logoutUser();
    swipeLeft(*row(0)->expandedTheme);
    touches->tap(inWindow(*row(0)->themeCopyButton));
    app.advance(0.5);
    touches->tap(centre(menu.menuFrame()));
    app.advance(2);
    EXPECT_EQ(elementCount(), 1u);
    EXPECT_TRUE(row(0)->themeCopiedLabel->isHidden());
    EXPECT_EQ(row(0)->themeConstraint()->constant(), 0);
}

TEST_F(ExploreTest, APatchTapPicksTheColourAndEditOpensTheOpenTheme)
{
    open();
    waitForFetch(1);
    const auto second = community()->collection()->objects()[1];
    touches->tap(inWindow(*row(1)->swatches[3]));
    app.advance(0.5);
    EXPECT_EQ(second->selectedIndex(), 3u);
    EXPECT_EQ(host->log, (std::vector<std::string>{"colour", "theme:" + second->label(), "chosen"}));
    host->log.clear();
    swipeLeft(*row(1)->expandedTheme);
    touches->tap(inWindow(*row(1)->editButton));
    app.advance(0.5);
    EXPECT_EQ(second->harmonyRule(), 6);
    EXPECT_EQ(host->log, (std::vector<std::string>{"colour", "edit:" + second->label()}));
}

} // namespace
