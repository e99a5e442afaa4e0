#pragma once

#include "model/network/VoruzaCloud.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ViewController.h"
#include "sharedui/OGQSettingsData.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class Timer;
}
namespace ui {
class Button;
class Label;
class ScrollView;
class Switch;
class View;
} // namespace ui
class OGQFolivoUser;

// What the settings panel asks the host to do, on the main thread.
class OGQSettingsDelegate {
public:
    virtual ~OGQSettingsDelegate() = default;
    virtual void setAnalyticsOptIn(bool optIn) = 0;
    virtual void provideFeedback() = 0;
    virtual void downloadApps() = 0;
    virtual void showTutorials() = 0;
    virtual void resetTooltips() = 0;
    virtual void updateSyncAssets() = 0;
    // YES: backups over Wi-Fi only.
    virtual void setMinimumNetworkStateForSynchronizingIsWifi(bool wifiOnly) = 0;
    virtual void signOut() = 0;
    virtual void closeSettings() = 0;
    virtual void profileEditDidCompleteWithFolivoUser(const std::shared_ptr<OGQFolivoUser>& user) = 0;
    virtual void setDefaultCloud(const VoruzaCloudPtr& cloud) = 0;
    // A switch of users waits for the last uploads; the host shows that over its root view and runs the
    // block when the user cancels. Without it the panel waits unseen.
    virtual void showBackingUpViewWithCancelAction(std::function<void()> /*cancel*/) {}
    // The "My Account" row was chosen; the account popover points at the row.
    virtual void settingsDidAskForAccount(ui::ViewController& /*panel*/, ui::View& /*row*/) {}
};

// The settings panel: a column right of the host's tool strip, over a dimmed screen whose tap closes it,
// listing the data's texts, account and storage, with a row for each action. Opening and closing slide the
// column over the run loop's clock. A switch of users that finds uploads pending waits for them, asking the
// data every 5 s, and signs out once they are done unless cancelled.
class OGQSettingsViewController : public ui::ViewController {
public:
    static std::shared_ptr<OGQSettingsViewController>
    initWithSettingsDelegate(std::shared_ptr<OGQSettingsDelegate> delegate,
                             std::shared_ptr<OGQSettingsData> settingsData);
    ~OGQSettingsViewController() override;
    const char* className() const override { return "OGQSettingsViewController"; }

    static constexpr double kAnimationDuration = 0.3;
    static constexpr double kPendingUploadsPollInterval = 5;
    // The completion runs once the panel has moved: at once without animation, else on the clock.
    void showOpenModeAnimated(bool animated, std::function<void()> completion);
    void showCloseModeAnimated(bool animated, std::function<void()> completion);
    // Builds the rows again from the data.
    void reloadAccountData();
    int accountDataReloads() const { return accountDataReloads_; }
    bool isOpenMode() const { return open_; }
    void loadView() override;

    // The row of a title: a button for an action, else the label or switch that shows it; null if none.
    std::shared_ptr<ui::View> rowTitled(const std::string& title) const;
    // The labels of the rows, top to bottom, for the host's screens and tests.
    std::vector<std::string> rowTexts() const;
    const std::shared_ptr<ui::View>& panelView() const { return panelView_; }
    const std::shared_ptr<ui::View>& backgroundTapCatcher() const { return backgroundTapCatcher_; }
    const std::shared_ptr<ui::ScrollView>& rowsView() const { return rowsView_; }
    std::shared_ptr<ui::View> signOutRow() const;
    std::shared_ptr<ui::View> accountRow() const;

    // The rows' actions.
    void signOut();
    void showAccount();
    bool isSignOutPending() const { return signOutPending_; }
    void pendingUploadsTimerFired();

    const std::shared_ptr<OGQSettingsDelegate>& settingsDelegate() const { return delegate_; }
    const std::shared_ptr<OGQSettingsData>& settingsData() const { return data_; }

protected:
    friend class ui::ViewController;
    OGQSettingsViewController() = default;

private:
    void move(bool open, bool animated, std::function<void()> completion);
    void place(bool open);
    void buildRows();
    void stopPendingUploadsTimer();

    std::shared_ptr<OGQSettingsDelegate> delegate_;
    std::shared_ptr<OGQSettingsData> data_;
    int accountDataReloads_ = 0;
    bool open_ = false;
    bool signOutPending_ = false;
    std::shared_ptr<ns::Timer> pendingUploadsTimer_;
    std::shared_ptr<ui::View> backgroundTapCatcher_;
    std::shared_ptr<ui::View> panelView_;
    std::shared_ptr<ui::ScrollView> rowsView_;
    // Title → row, and the texts in order.
    std::map<std::string, std::shared_ptr<ui::View>> rows_;
    std::vector<std::string> rowTexts_;
};
