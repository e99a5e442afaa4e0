/*
 * Stands in for the root view in tests: commands append their name to a log, and queries answer
 * from public fields. The modal calls also keep the view and its close block, and the settings
 * calls flip a flag, so a test can follow both states. Nothing is drawn or animated.
 */
#pragma once

#include "app/core/base/RootViewHost.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Logs the root view calls by name; the view and the organizer delegate are what the test gives.
class RecordingRootViewHost : public RootViewHost {
public:
    std::shared_ptr<ui::View> rootView() const override { return view; }
    std::shared_ptr<OrganizerViewDelegate> organizerViewDelegate() const override { return organizer; }
    void showModalView(const std::shared_ptr<ui::View>& view, bool, std::function<void()> onClose) override
    {
        log.push_back("showModalView");
        modalView = view;
        // Showing again before a hide replaces the earlier block without calling it.
        onModalClose = std::move(onClose);
    }
    // As the root view closes it: the completion, then the shower's close block.
    void hideModalViewAnimated(bool, std::function<void()> completion) override
    {
        // Logged, and the completion run, even when no modal view is showing.
        log.push_back("hideModalView");
        // Cleared before the callbacks, so a completion that looks at modalView finds null.
        modalView.reset();
        if (completion)
            completion();
        // The block leaves the member before it runs, so onClose may show another modal view
        // without losing that view's block, and a second hide does not call this one again.
        if (auto onClose = std::move(onModalClose)) {
            // A moved-from std::function has an unspecified value; the assignment makes it surely
            // empty.
            onModalClose = nullptr;
            onClose();
        }
    }
    void showSaveToQJFinishedHUD() override { log.push_back("showSaveToQJFinishedHUD"); }
    void showSendToDesktopFinishedHUD() override { log.push_back("showSendToDesktopFinishedHUD"); }
    std::shared_ptr<ui::ViewController> presentingViewController() override { return presenting; }
    // The panel opens and closes at once.
    bool isSettingsOpen() const override { return settingsOpen; }
    void openSettingsAnimated(bool) override
    {
        log.push_back("openSettings");
        settingsOpen = true;
    }
    void closeSettingsAnimated(bool) override
    {
        log.push_back("closeSettings");
        settingsOpen = false;
    }
    void resetTooltips() override { log.push_back("resetTooltips"); }
    void sendEmail() override { log.push_back("sendEmail"); }
    void setAnalyticsOptIn(bool optIn) override
    {
        // The one entry that carries its argument; the animated flags are dropped.
        log.push_back(optIn ? "setAnalyticsOptIn 1" : "setAnalyticsOptIn 0");
    }
    void releasePellocToolsView() override { log.push_back("releasePellocToolsView"); }
    void enterDrawingScreen() override { log.push_back("enterDrawingScreen"); }

    std::shared_ptr<ui::View> view;
    std::shared_ptr<OrganizerViewDelegate> organizer;
    std::shared_ptr<ui::View> modalView;
    std::shared_ptr<ui::ViewController> presenting;
    std::function<void()> onModalClose;
    bool settingsOpen = false;
    // Oldest call first; the queries add no entry.
    std::vector<std::string> log;
};
