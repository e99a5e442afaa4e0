/*
 * Checks that the shared disconnect alert appears once however many reports come in, and that its
 * retry button reaches the screen presenting it. show raises the showing flag at once, while the
 * alert itself appears when app_ is advanced. The flag outlives the alert: it stays up after the
 * retry until setShowing(false), and falls by itself when the presenter is gone before the alert
 * could appear. Since the alert object is shared, the fixture drops it before and after a test.
 */
#include "ui/assets/common/VoruzaCommonDisconnectAlert.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/common/tests/CommonScreensPng.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A screen that retries when told, as the file browser does.
class RetryingScreen : public ui::ViewController, public VoruzaCommonDisconnectAlertDelegate {
public:
    static std::shared_ptr<RetryingScreen> create() { return make<RetryingScreen>(); }
    void alertViewClickedButtonAtIndex(ui::AlertView* alertView, long buttonIndex) override
    {
        retries.emplace_back(alertView, buttonIndex);
    }
    // The alert view pointers are only compared, never followed, so they may outlive the alert.
    std::vector<std::pair<ui::AlertView*, long>> retries;

protected:
    // make builds the screen through the base class, which needs this to reach the protected
    // constructor.
    friend class ui::ViewController;
    RetryingScreen() = default;
};

class DisconnectAlertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Common.bundle, which holds the alert's texts, is looked up from this folder, so the path
        // is set before an alert is made.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // A showing flag left up by an earlier test would make show do nothing here.
        ns::testing::SharedInstance<VoruzaCommonDisconnectAlert>::drop();
        for (int i = 0; i < 3; ++i) {
            screens_.push_back(RetryingScreen::create());
            windows_.push_back(ui::Window::create({0, 0, 1024, 768}));
            windows_.back()->setRootViewController(screens_.back());
            windows_.back()->makeKeyAndVisible();
        }
    }
    void TearDown() override { ns::testing::SharedInstance<VoruzaCommonDisconnectAlert>::drop(); }

    std::vector<std::shared_ptr<ui::AlertController>> shownAlerts() const
    {
        std::vector<std::shared_ptr<ui::AlertController>> alerts;
        // A screen presenting nothing, or something other than an alert, fails the cast and is
        // passed over.
        for (const auto& screen : screens_)
            if (auto alert = std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController()))
                alerts.push_back(alert);
        return alerts;
    }

    // Declared first and so destroyed last: the windows and screens go while the application still
    // exists.
    ui::testing::ApplicationScope app_;
    std::vector<std::shared_ptr<RetryingScreen>> screens_;
    std::vector<std::shared_ptr<ui::Window>> windows_;
};

TEST_F(DisconnectAlertTest, ReportsFromThreeThreadsShowOneAlertWhoseRetryTellsThePresenter)
{
    auto shared = VoruzaCommonDisconnectAlert::sharedDisconnectAlert();
    EXPECT_EQ(VoruzaCommonDisconnectAlert::sharedDisconnectAlert(), shared);
    std::atomic<bool> go{false};
    std::vector<std::thread> reporters;
    for (int i = 0; i < 3; ++i)
        reporters.emplace_back([&, i] {
            // Holds the threads until the three have been started, so that their calls can
            // overlap. The lambda copies i because the loop goes on changing it.
            while (!go)
                std::this_thread::yield();
            VoruzaCommonDisconnectAlert::sharedDisconnectAlert()->show(screens_[i]);
        });
    go = true;
    // After the joins show has returned on the three threads, and the flag is already up although
    // app_ has not been advanced.
    for (auto& reporter : reporters)
        reporter.join();
    EXPECT_TRUE(shared->isShowing());
    app_.advance(0.5);
    auto alerts = shownAlerts();
    ASSERT_EQ(alerts.size(), 1u) << "one alert however many reports";

    auto alert = alerts.front();
    const auto common = VoruzaUXCommon::frameworkBundle();
    ASSERT_TRUE(common);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), common->localizedString("IDS_CAPTION_DISCONNECT_MESSAGE"));
    // Without this the line above would also hold if the lookup failed and gave the bare key on
    // both sides.
    EXPECT_NE(alert->message(), "IDS_CAPTION_DISCONNECT_MESSAGE") << "the text is in Common.bundle's table";
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "TRY AGAIN");
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Cancel);
    ASSERT_TRUE(alert->alertView());
    commonscreens::writeAndReadBack(*alert->alertView()->alertWindow(), "disconnect_alert");

    // Which thread wins is not fixed, so the presenter is found from the alert.
    RetryingScreen* presenter = nullptr;
    for (const auto& screen : screens_)
        if (screen->presentedViewController() == alert)
            presenter = screen.get();
    ASSERT_TRUE(presenter);
    alert->chooseAction(*alert->actions()[0]);
    app_.advance(0.5);
    ASSERT_EQ(presenter->retries.size(), 1u);
    // On this path the delegate gets nullptr for the alert view, so a presenter must not follow
    // the pointer unchecked; the older alert view passes itself.
    EXPECT_EQ(presenter->retries[0], (std::pair<ui::AlertView*, long>{nullptr, 0}));
    EXPECT_TRUE(shownAlerts().empty());

    // Still showing until the presenter clears it: a report meanwhile shows nothing.
    shared->show(screens_[0]);
    app_.advance(0.5);
    EXPECT_TRUE(shownAlerts().empty());
    // Dismissing the alert did not lower the flag; this does, and the next show works again.
    shared->setShowing(false);
    shared->show(screens_[0]);
    app_.advance(0.5);
    EXPECT_EQ(shownAlerts().size(), 1u) << "the next report shows it again";
}

// A system before alert controllers shows the older alert view: the title, the message and the retry as its
// cancel button, whose tap hands the presenter that alert view and index 0.
TEST_F(DisconnectAlertTest, BeforeAlertControllersTheOlderAlertViewIsTitledAndHandsItselfToThePresenter)
{
    // Saved so that it can be put back before the first ASSERT, which on failure would leave the
    // test with 7.1 still set. The visible alerts are collected before that.
    const std::string version = ns::Device::systemVersion();
    ns::Device::setSystemVersion("7.1");
    auto shared = VoruzaCommonDisconnectAlert::sharedDisconnectAlert();
    shared->show(screens_[2]);
    app_.advance(0.5);
    EXPECT_TRUE(shownAlerts().empty()) << "no alert controller";
    auto shown = ui::AlertView::visibleAlerts();
    ns::Device::setSystemVersion(version);
    ASSERT_EQ(shown.size(), 1u);
    auto alert = shown.front();
    const auto common = VoruzaUXCommon::frameworkBundle();
    EXPECT_EQ(alert->title(), common->localizedString("IDS_CAPTION_DISCONNECT_TITLE"));
    EXPECT_EQ(alert->message(), common->localizedString("IDS_CAPTION_DISCONNECT_MESSAGE"));
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "TRY AGAIN");
    // Without animation the delegate is told within this call, so the retry can be checked before
    // app_ is advanced.
    alert->dismissWithClickedButtonIndex(0, false);
    ASSERT_EQ(screens_[2]->retries.size(), 1u);
    EXPECT_EQ(screens_[2]->retries[0], (std::pair<ui::AlertView*, long>{alert.get(), 0}));
    EXPECT_TRUE(shared->isShowing()) << "until the presenter clears it";
    app_.advance(0.5);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

TEST_F(DisconnectAlertTest, APresenterGoneBeforeTheAlertLeavesItFree)
{
    auto gone = RetryingScreen::create();
    auto shared = VoruzaCommonDisconnectAlert::sharedDisconnectAlert();
    shared->show(gone);
    // The test's only reference goes before app_ is advanced, so the alert's turn comes with no
    // presenter left. Were the flag to stay up then, the second show below would be ignored.
    gone.reset();
    app_.advance(0.5);
    EXPECT_FALSE(shared->isShowing());
    shared->show(screens_[1]);
    app_.advance(0.5);
    EXPECT_EQ(shownAlerts().size(), 1u);
}

} // namespace
