#pragma once

#include "model/network/VoruzaCloud.h"

#include <functional>
#include <memory>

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
    // The main menu's "Sign In" row of a signed-out user.
    virtual void signIn() {}
    // The back button of the main menu, or a tap beside the columns on a pad.
    virtual void closeSettings() = 0;
    virtual void profileEditDidCompleteWithFolivoUser(const std::shared_ptr<OGQFolivoUser>& user) = 0;
    virtual void setDefaultCloud(const VoruzaCloudPtr& cloud) = 0;
    // A switch of users waits for the last uploads; the host shows that over its root view and runs the block
    // when the user cancels. A host without it gets no sign-out while uploads are pending.
    virtual bool implementsShowBackingUpViewWithCancelAction() const { return false; }
    virtual void showBackingUpViewWithCancelAction(std::function<void()> /*cancel*/) {}
};
