/*
 * Drives the account menu of a settings panel on a pad host and reads back its rows, its alerts
 * and the log of calls the host received. The host's data and the network state are the inputs: a
 * test sets them, opens the panel, taps or moves the clock, and compares. The network state lives
 * in a shared instance, so a value set by one case lasts until the next one is set; the fixture
 * puts it to Wi-Fi before a test and to none afterwards.
 */
#include "sharedui/menus/OGQAccountMenuCollection.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "sharedui/OGQHUDView.h"
#include "sharedui/rows/OGQSettingsMenuBackupProgressCell.h"
#include "sharedui/rows/OGQSettingsMenuSwitchCell.h"
#include "sharedui/settings/OGQSettingsMenuView.h"
#include "sharedui/settings/OGQSettingsPanel.h"
#include "sharedui/base/OGQNetwork.h"
#include "sharedui/testing/SettingsPanelHost.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using ogq::testing::RecordingSettingsData;
using ogq::testing::SettingsDevice;
using ogq::testing::SettingsPanelHost;

class OGQAccountMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        OGQNetwork::instance()->setNetworkState(OGQNetwork::WiFi);
    }
    void TearDown() override
    {
        OGQNetwork::instance()->setNetworkState(OGQNetwork::None);
        ns::Bundle::setMainBundlePath("");
    }
    // A pad host whose settings open with the account menu beside the main menu.
    std::unique_ptr<SettingsPanelHost> padHost()
    {
        auto made = std::make_unique<SettingsPanelHost>(SettingsDevice::Pad);
        made->data->cloud = RecordingSettingsData::makeCloud("Voruza Cloud", false);
        // The default cloud and the list's one entry are the same object; a test that replaces the
        // default has to replace the list too.
        made->data->cloudList = {made->data->cloud};
        made->data->used = 3;
        made->data->quota = 20;
        return made;
    }
    static OGQAccountMenuCollection& menu(SettingsPanelHost& h)
    {
        // A cast to a reference throws std::bad_cast if type 1 is some other collection, so
        // callers never get a null menu.
        return dynamic_cast<OGQAccountMenuCollection&>(*h.panel().menuCollectionForMenuType(1));
    }
    static std::vector<std::string> alertTitles()
    {
        std::vector<std::string> titles;
        for (const auto& alert : ui::AlertView::visibleAlerts())
            titles.push_back(alert->title());
        return titles;
    }

    ui::testing::ApplicationScope app;
};

// The storage section has the switch row only with cellular data, and is titled by the clouds there are.
TEST_F(OGQAccountMenuTest, TheStorageSectionFollowsCellularDataAndTheClouds)
{
    struct Case {
        bool cellular;
        int clouds; // 1 public, 2 a public and a private one, -1 one private
        long rows;
        const char* title;
    };
    // Cellular data adds one row, 2 becoming 3, whatever the clouds are. The title turns on the
    // clouds alone: one public cloud gives "Storage", while a private one gives "Sync Location"
    // even when it is the only cloud.
    const Case cases[] = {
        {false, 1, 2, "Storage"},
        {true, 1, 3, "Storage"},
        {false, 2, 2, "Sync Location"},
        {true, -1, 3, "Sync Location"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cellular " << c.cellular << " clouds " << c.clouds);
        auto h = padHost();
        h->data->cellular = c.cellular;
        if (c.clouds == 2)
            h->data->cloudList.push_back(RecordingSettingsData::makeCloud("Studio", true));
        // The lone private cloud becomes the default as well, so the default is still one of the
        // listed clouds.
        if (c.clouds == -1) {
            h->data->cloud = RecordingSettingsData::makeCloud("Studio", true);
            h->data->cloudList = {h->data->cloud};
        }
        h->open();
        auto& view = *h->panel().secondaryView();
        EXPECT_EQ(view.collectionView()->numberOfItemsInSection(1), c.rows);
        ASSERT_TRUE(h->cell(view, 1, 0));
        ASSERT_TRUE(menu(*h).syncLocationHeader());
        EXPECT_EQ(menu(*h).syncLocationHeader()->title(), c.title);
        // Item 1 is the switch with three rows but the backup row with two, where the cast gives
        // null. The backup row is last either way: item 1 of 2 or item 2 of 3.
        EXPECT_EQ(bool(std::dynamic_pointer_cast<OGQSettingsMenuSwitchCell>(h->cell(view, 1, 1))), c.cellular);
        EXPECT_TRUE(std::dynamic_pointer_cast<OGQSettingsMenuBackupProgressCell>(h->cell(view, 1, c.rows - 1)));
        if (c.cellular) {
            auto wifiOnly = std::dynamic_pointer_cast<OGQSettingsMenuSwitchCell>(h->cell(view, 1, 1));
            EXPECT_TRUE(wifiOnly->on()) << "backups over Wi-Fi only while the host says so";
            // The switch was on, so the tap turns it off and the host hears 0.
            h->tap(*wifiOnly->toggle());
            EXPECT_EQ(h->delegate->log, (std::vector<std::string>{"setWifiOnly:0"}));
        }
    }
}

// The backup row's state from the uploads, the network and the Wi-Fi-only choice; a change of network moves it
// at once, and while uploads are pending the menu asks the host to sync every 5 s.
TEST_F(OGQAccountMenuTest, TheBackupRowFollowsTheUploadsAndTheNetwork)
{
    struct Case {
        bool pending;
        std::int64_t network;
        bool wifiOnly;
        long state;
    };
    // With nothing pending the row is complete, even without a network. With uploads pending it is
    // in progress on Wi-Fi, or on cellular when backups are not limited to Wi-Fi, and pending
    // otherwise.
    const Case cases[] = {
        {false, OGQNetwork::None, true, OGQBackupStateComplete},
        {false, OGQNetwork::Cellular, true, OGQBackupStateComplete},
        {true, OGQNetwork::None, false, OGQBackupStatePending},
        {true, OGQNetwork::WiFi, true, OGQBackupStateInProgress},
        {true, OGQNetwork::Cellular, false, OGQBackupStateInProgress},
        {true, OGQNetwork::Cellular, true, OGQBackupStatePending},
    };
    auto h = padHost();
    h->open();
    auto& account = menu(*h);
    ASSERT_TRUE(account.backupProgressCell());
    // One open panel serves all the cases, so the row has to move from state to state without
    // being made again. The last two cases both set cellular and differ only in the Wi-Fi-only
    // choice, which must be enough to change the result.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pending << " " << c.network << " " << c.wifiOnly);
        // The data is set before the network state, so that whatever reacts to the network already
        // finds the case's values.
        h->data->pendingUploads = c.pending;
        h->data->mobileSync = !c.wifiOnly;
        OGQNetwork::instance()->setNetworkState(c.network);
        EXPECT_EQ(account.backupProgressCell()->backupState(), c.state);
    }

    // Pending from the appearance on: Wi-Fi to cellular with Wi-Fi-only backups turns the row pending at once.
    h->close();
    // Set while the panel is closed, so the menu finds pending uploads when it appears, unlike in
    // the loop above.
    h->data->pendingUploads = true;
    h->data->mobileSync = false;
    OGQNetwork::instance()->setNetworkState(OGQNetwork::WiFi);
    // Emptied so that the count of sync requests below starts with this opening.
    h->delegate->log.clear();
    h->open();
    auto& again = menu(*h);
    EXPECT_EQ(again.backupProgressCell()->backupState(), OGQBackupStateInProgress);
    OGQNetwork::instance()->setNetworkState(OGQNetwork::Cellular);
    EXPECT_EQ(again.backupProgressCell()->backupState(), OGQBackupStatePending);
    OGQNetwork::instance()->setNetworkState(OGQNetwork::WiFi);
    // Ten seconds at one request every 5 s make two, so neither the opening nor the network
    // changes above may add one of their own.
    h->advance(10);
    EXPECT_EQ(h->delegate->count("updateSyncAssets"), 2);
    // The next tick finds nothing pending: it completes the row and stops the timer without
    // another request, so the count stays at 2.
    h->data->pendingUploads = false;
    h->advance(5);
    EXPECT_EQ(again.backupProgressCell()->backupState(), OGQBackupStateComplete);
    EXPECT_FALSE(again.isTimerRunning());
    h->advance(20);
    EXPECT_EQ(h->delegate->count("updateSyncAssets"), 2) << "no polls once nothing is pending";

    // In another collection view the cached rows go; later changes reach only the new view's rows.
    auto old = again.backupProgressCell();
    // A second menu view, outside the panel, takes over the panel's own collection. The old row is
    // still held by the test, so it can be compared after the collection has let go of it.
    auto other = OGQSettingsMenuView::initWithFrame({0, 0, 332, 768}, {}, h->data);
    h->window->addSubview(other);
    other->setMenuCollection(h->panel().menuCollectionForMenuType(1));
    EXPECT_FALSE(again.backupProgressCell()) << "dropped with the former view";
    // There is no switch row without cellular data, so item 1 is the backup row here.
    auto moved = std::dynamic_pointer_cast<OGQSettingsMenuBackupProgressCell>(h->cell(*other, 1, 1));
    ASSERT_TRUE(moved);
    EXPECT_NE(moved, old);
    // Pending uploads without a network must turn the new row pending, while the old one keeps the
    // complete state it last had.
    h->data->pendingUploads = true;
    OGQNetwork::instance()->setNetworkState(OGQNetwork::None);
    EXPECT_EQ(moved->backupState(), OGQBackupStatePending);
    EXPECT_EQ(old->backupState(), OGQBackupStateComplete);
}

// "Sign Out" on the clock: the network alert without a network; else "Switch Accounts", whose "Yes" signs out at
// once when nothing is pending (asked again at "Yes"), or waits behind the host's backing-up view until the
// uploads are done, unless cancelled, closed or refused on a cellular network with Wi-Fi-only backups.
TEST_F(OGQAccountMenuTest, SigningOutWaitsForPendingUploads)
{
    // What happens after "Yes", before the clock moves: nothing, a cancel from the host's
    // backing-up view, or the panel closing.
    enum class Then { Nothing, Cancel, Close };
    struct Case {
        const char* name;
        std::int64_t network;
        bool pendingAtOpen, pendingAtYes, wifiOnly;
        // Empty means the data gives no answer, and the menu then waits behind the delegate's view
        // if there is one. False signs out at once despite pending uploads.
        std::optional<bool> hostShowsBackingUp; // the optional answer of the data
        bool delegateHasView;
        Then then;
        std::vector<std::string> alertsAfterYes;
        std::vector<std::string> logAfterYes;
        std::vector<std::string> logAtEnd;
    };
    const std::string network = "Signing In as Another User Requires an Active Network Connection";
    // The uploads pending at "Yes" decide, not those at opening: "finished before yes" signs out
    // at once, "pending since appearance" waits. Cancelling drops only the sign-out, so one sync
    // request still follows; closing the panel ends the requests too. Without a backing-up view,
    // or when refused on cellular, the host is still asked to sync but no sign-out comes, even
    // after the uploads finish.
    const Case cases[] = {
        {"no network", OGQNetwork::None, false, false, false, {}, true, Then::Nothing, {}, {}, {}},
        {"nothing pending",
         OGQNetwork::WiFi,
         false,
         false,
         false,
         {},
         true,
         Then::Nothing,
         {},
         {"signOut"},
         {"signOut"}},
        {"pending at appearance",
         OGQNetwork::WiFi,
         true,
         true,
         false,
         {},
         true,
         Then::Nothing,
         {},
         {"showBackingUpView"},
         {"showBackingUpView", "updateSyncAssets", "signOut"}},
        {"cancelled",
         OGQNetwork::WiFi,
         true,
         true,
         false,
         {},
         true,
         Then::Cancel,
         {},
         {"showBackingUpView"},
         {"showBackingUpView", "updateSyncAssets"}},
        {"closed",
         OGQNetwork::WiFi,
         true,
         true,
         false,
         {},
         true,
         Then::Close,
         {},
         {"showBackingUpView"},
         {"showBackingUpView"}},
        {"finished before yes",
         OGQNetwork::WiFi,
         true,
         false,
         false,
         {},
         true,
         Then::Nothing,
         {},
         {"signOut"},
         {"signOut"}},
        {"wifi only on cellular",
         OGQNetwork::Cellular,
         true,
         true,
         true,
         {},
         true,
         Then::Nothing,
         {"Cannot Continue Backup"},
         {},
         {"updateSyncAssets"}},
        {"pending since appearance",
         OGQNetwork::WiFi,
         false,
         true,
         false,
         {},
         true,
         Then::Nothing,
         {},
         {"showBackingUpView"},
         {"showBackingUpView", "updateSyncAssets", "signOut"}},
        {"host signs out at once",
         OGQNetwork::WiFi,
         true,
         true,
         false,
         false,
         true,
         Then::Nothing,
         {},
         {"signOut"},
         {"signOut"}},
        {"host without a backing-up view",
         OGQNetwork::WiFi,
         true,
         true,
         false,
         {},
         false,
         Then::Nothing,
         {},
         {},
         {"updateSyncAssets"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case gives it an empty log and a menu that appears with the case's
        // own values.
        auto h = padHost();
        h->data->pendingUploads = c.pendingAtOpen;
        h->data->mobileSync = !c.wifiOnly;
        h->data->showBackingUpView = c.hostShowsBackingUp;
        h->delegate->backingUpView = c.delegateHasView;
        OGQNetwork::instance()->setNetworkState(c.network);
        h->open();
        h->tapItem(*h->panel().secondaryView(), 2, 0);
        // Without a network the question is never asked: the network alert stands alone, and its
        // button only has to clear it before the shared checks below.
        if (c.network == OGQNetwork::None) {
            EXPECT_EQ(alertTitles(), (std::vector<std::string>{network}));
            EXPECT_FALSE(menu(*h).signOutAlert());
            h->tapAlertButton(0);
        } else {
            // Stops the test if no alert is up, since back() on an empty list is undefined.
            ASSERT_EQ(alertTitles(), (std::vector<std::string>{"Switch Accounts"}));
            auto alert = ui::AlertView::visibleAlerts().back();
            EXPECT_EQ(alert->message(), "Would you like to sign in\nas another user?");
            EXPECT_EQ(alert->buttonTitleAtIndex(0), "Yes");
            EXPECT_EQ(alert->buttonTitleAtIndex(1), "No");
            // One case also tries "No". That closes the alert, so the row is tapped again to bring
            // up a new one for the "Yes" below.
            if (std::string(c.name) == "nothing pending") {
                h->writePng("sharedui_settings_switch_accounts.png");
                h->tapAlertButton(1);
                EXPECT_TRUE(h->delegate->log.empty()) << "No does nothing";
                h->tapItem(*h->panel().secondaryView(), 2, 0);
            }
            // Changed while the alert is up, so a menu relying on what it saw at opening would
            // fail the cases where the two values differ.
            h->data->pendingUploads = c.pendingAtYes;
            h->tapAlertButton(0);
        }
        EXPECT_EQ(alertTitles(), c.alertsAfterYes);
        EXPECT_EQ(h->delegate->log, c.logAfterYes);
        if (c.then == Then::Cancel)
            h->delegate->cancelBackingUp();
        if (c.then == Then::Close)
            h->close();
        // The first 5.5 s hold one 5 s tick with uploads pending, which gives one sync request.
        // The next 5.1 s hold a tick that finds them done, when a waiting sign-out goes through.
        // The last 10 s show that nothing follows.
        h->advance(5.5);
        h->data->pendingUploads = false;
        h->advance(5.1);
        h->advance(10);
        EXPECT_EQ(h->delegate->log, c.logAtEnd);
    }
}

// Choosing the default cloud again does nothing; another one says "Sync Location Changed" over the panel and
// then tells the host once.
TEST_F(OGQAccountMenuTest, ChoosingAnotherCloudConfirmsAndTellsTheHost)
{
    auto h = padHost();
    auto studio = RecordingSettingsData::makeCloud("Studio", true);
    h->data->cloudList.push_back(studio);
    h->open();
    auto& account = menu(*h);
    // Counts the message boxes directly on the panel; the comparison adds 1 for a matching subview
    // and 0 for another.
    auto huds = [&h] {
        long n = 0;
        for (const auto& view : h->panel().subviews())
            n += std::dynamic_pointer_cast<OGQHUDView>(view) != nullptr;
        return n;
    };
    // This is a new object with the default cloud's name and kind, so the menu must recognise the
    // same cloud without relying on the pointer.
    account.didSelectCloud(RecordingSettingsData::makeCloud("Voruza Cloud", false));
    EXPECT_EQ(huds(), 0);
    EXPECT_TRUE(h->delegate->log.empty());

    account.didSelectCloud(studio);
    // Needed before back() below, which expects the box to be the panel's last and so topmost
    // subview.
    ASSERT_EQ(huds(), 1);
    auto hud = std::dynamic_pointer_cast<OGQHUDView>(h->panel().subviews().back());
    EXPECT_EQ(hud->alertText(), "Sync Location Changed");
    EXPECT_EQ(hud->frame(), h->panel().bounds());
    // The host has been told before the clock moves, while the box is still up; the size check at
    // the end shows that its going brings no second call.
    EXPECT_EQ(h->delegate->log, (std::vector<std::string>{"setDefaultCloud:Studio"}));
    h->advance(3);
    EXPECT_EQ(huds(), 0) << "the box goes once shown";
    EXPECT_EQ(h->delegate->log.size(), 1u);
}

} // namespace
