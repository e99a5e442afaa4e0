#pragma once

#include "model/network/VoruzaCloud.h"
#include "sharedui/OGQFolivoUser.h"
#include "sharedui/settings/OGQSettingsDelegate.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ogq::testing {

// A settings host that writes down what the panel asked of it, one line a call ("setAnalyticsOptIn:0",
// "setDefaultCloud:<name>", "showBackingUpView" …). With `backingUpView` off it does not offer the view.
class RecordingSettingsDelegate : public OGQSettingsDelegate {
public:
    void setAnalyticsOptIn(bool optIn) override
    {
        log.push_back(optIn ? "setAnalyticsOptIn:1" : "setAnalyticsOptIn:0");
    }
    void provideFeedback() override { log.push_back("provideFeedback"); }
    void downloadApps() override { log.push_back("downloadApps"); }
    void showTutorials() override { log.push_back("showTutorials"); }
    void resetTooltips() override { log.push_back("resetTooltips"); }
    void updateSyncAssets() override { log.push_back("updateSyncAssets"); }
    void setMinimumNetworkStateForSynchronizingIsWifi(bool wifiOnly) override
    {
        log.push_back(wifiOnly ? "setWifiOnly:1" : "setWifiOnly:0");
    }
    void signOut() override { log.push_back("signOut"); }
    void signIn() override { log.push_back("signIn"); }
    void closeSettings() override
    {
        log.push_back("closeSettings");
        if (onClose)
            onClose();
    }
    void profileEditDidCompleteWithFolivoUser(const std::shared_ptr<OGQFolivoUser>& user) override
    {
        std::string line = "profileEdit:";
        if (user)
            line += user->displayName;
        log.push_back(line);
    }
    void setDefaultCloud(const VoruzaCloudPtr& cloud) override
    {
        std::string line = "setDefaultCloud:";
        if (cloud && cloud->name())
            line += *cloud->name();
        log.push_back(line);
    }
    bool implementsShowBackingUpViewWithCancelAction() const override { return backingUpView; }
    void showBackingUpViewWithCancelAction(std::function<void()> cancel) override
    {
        log.push_back("showBackingUpView");
        cancelBackingUp = std::move(cancel);
    }

    // The calls of one kind.
    long count(const std::string& entry) const
    {
        long n = 0;
        for (const auto& line : log)
            n += line == entry;
        return n;
    }

    std::vector<std::string> log;
    bool backingUpView = true;
    // What the backing-up view's cancel button runs.
    std::function<void()> cancelBackingUp;
    // Run on closeSettings, as a host closes the panel.
    std::function<void()> onClose;
};

} // namespace ogq::testing
