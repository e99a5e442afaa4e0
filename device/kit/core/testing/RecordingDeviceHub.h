/*
 * Stands in for the device hub in tests, and puts itself in place on construction. Getters return
 * what the test has stored through the setters and public fields, mostly without leaving a trace.
 * Operations do nothing but add a name to calls, apart from the few that also keep a weak pointer
 * or supply a controller. Tests compare those names as plain text, so changing a string here
 * changes what they must expect.
 */
#pragma once

#include "device/kit/core/VoruzaDeviceHub.h"
#include "platform/foundation/runloop/Clock.h"

#include <memory>
#include <string>
#include <vector>

namespace device_testing {

// The facade as the kit's parts see it: installed for its lifetime, handing out what the test sets, and
// recording each operation with the clock's time.
class RecordingDeviceHub : public VoruzaDeviceHub {
public:
    struct Call {
        std::string name;
        ns::Clock::TimePoint at;
    };

    RecordingDeviceHub();
    ~RecordingDeviceHub() override;
    // The constructor installs this object's own address and the destructor removes it, so a copy
    // would be uninstalled without having been installed.
    RecordingDeviceHub(const RecordingDeviceHub&) = delete;
    RecordingDeviceHub& operator=(const RecordingDeviceHub&) = delete;

    std::shared_ptr<VoruzaDevicePenManager> penManager() const override { return penManager_; }
    std::shared_ptr<VoruzaDeviceStraven> straven() const override { return straven_; }
    std::shared_ptr<VoruzaDevicePenPasteboard> pasteboard() const override { return pasteboard_; }
    cg::Color accentColor() const override { return accent; }
    cg::Color lightAccentColor() const override { return lightAccent; }
    // The menu node shares accent with accentColor, so a test cannot set the two apart.
    cg::Color nibbetMenuNodeAccentColor() const override { return accent; }
    cg::Color nibbetMenuNodeBackgroundColor() const override { return {1, 1, 1, 1}; }
    std::shared_ptr<VoruzaCloud> cloud() override { return cloud_; }
    // Independent of cloud_: a test may claim clipboard support with no cloud set, or the reverse.
    bool cloudSupportsClipboard() override { return supportsClipboard; }
    std::shared_ptr<ui::ViewController> topViewController() override;
    void hideTopViewController() override { record("hideTopViewController"); }
    void dismissNibbetMenuAnimated(bool animated) override
    {
        // The flag becomes part of the name, so count("dismissNibbetMenu") leaves out the animated
        // calls.
        record(animated ? "dismissNibbetMenu animated" : "dismissNibbetMenu");
    }
    void presentNibbetSetupAnimated(bool animated) override
    {
        // Without animation this records the same name as the overload-like presentNibbetSetup
        // below, so the two count together.
        record(animated ? "presentNibbetSetup animated" : "presentNibbetSetup");
    }
    void handleSDKDefaultButtonOneSingleClick() override { record("buttonOneSingleClick"); }
    void handleSDKDefaultButtonOneLongClick() override { record("buttonOneLongClick"); }
    void handleSDKDefaultButtonOneDoubleClick() override { record("buttonOneDoubleClick"); }
    void handleSDKDefaultButtonOneTripleClick() override { record("buttonOneTripleClick"); }
    void handleSDKDefaultButtonOneQuadClick() override { record("buttonOneQuadClick"); }
    // Null once the button is gone, as the hub does not own it.
    std::shared_ptr<VoruzaDevicePenSettingButton> penSettingButton() const override { return button_.lock(); }
    void setPenSettingButton(std::weak_ptr<VoruzaDevicePenSettingButton> button) override
    {
        // The pointer is tested before the move below, which would leave it empty. An expired
        // pointer and one that was never set both record the "none" form.
        record(button.expired() ? "setPenSettingButton none" : "setPenSettingButton");
        button_ = std::move(button);
    }
    void setPenSettingsPopover(std::weak_ptr<ui::PopoverController> popover) override
    {
        // As with the button, the name is chosen while popover still holds its value.
        record(popover.expired() ? "setPenSettingsPopover none" : "setPenSettingsPopover");
        popover_ = std::move(popover);
    }
    // Lets a test look at the popover last handed over; null if it has since been destroyed.
    std::shared_ptr<ui::PopoverController> penSettingsPopover() const { return popover_.lock(); }
    std::optional<ui::PopoverBackgroundViewClass> nibbetMenuPopoverBackgroundViewClass() override
    {
        // Empty unless the test sets a class.
        return popoverBackground;
    }
    void presentNibbetSetup() override { record("presentNibbetSetup"); }
    void presentNibbetConnectedPopup() override { record("presentNibbetConnectedPopup"); }
    void presentNibbetDisconnectedPopup() override { record("presentNibbetDisconnectedPopup"); }
    void invalidatePenSettingButtonIcon() override { record("invalidatePenSettingButtonIcon"); }
    void dismissPenSettingsPopover(bool animated) override
    {
        record(animated ? "dismissPenSettingsPopover animated" : "dismissPenSettingsPopover");
    }
    void presentTroubleshootPopup() override { record("presentTroubleshootPopup"); }
    void presentCouldNotConnectPopup() override { record("presentCouldNotConnectPopup"); }

    void setPenManager(std::shared_ptr<VoruzaDevicePenManager> manager)
    {
        penManager_ = std::move(manager);
        // The target is read from the member because manager is empty after the move. It goes over
        // as a raw pointer, so it is renewed with each change of manager, and a null manager
        // passes a null target.
        setEventTarget(penManager_.get());
    }
    // The setters for a test's own fixtures record nothing, so preparing the hub does not add to
    // calls.
    void setStraven(std::shared_ptr<VoruzaDeviceStraven> straven) { straven_ = std::move(straven); }
    void setPasteboard(std::shared_ptr<VoruzaDevicePenPasteboard> pasteboard) { pasteboard_ = std::move(pasteboard); }
    void setCloud(std::shared_ptr<VoruzaCloud> cloud) { cloud_ = std::move(cloud); }

    // The names recorded so far, in order.
    std::vector<std::string> names() const;
    // The time of the first call of that name; the epoch when there was none.
    ns::Clock::TimePoint timeOf(const std::string& name) const;
    // Names must match in full; a name never recorded counts 0.
    int count(const std::string& name) const;

    // Public, so that a test can read the times directly or clear the list between steps.
    std::vector<Call> calls;
    // The .0 matters: 50 / 255 in integers would be 0.
    cg::Color accent{1, 50 / 255.0, 29 / 255.0, 1};
    cg::Color lightAccent{1, 95 / 255.0, 78 / 255.0, 1};
    bool supportsClipboard = false;
    std::optional<ui::PopoverBackgroundViewClass> popoverBackground;

private:
    void record(std::string name);

    std::shared_ptr<VoruzaDevicePenManager> penManager_;
    std::shared_ptr<VoruzaDeviceStraven> straven_;
    std::shared_ptr<VoruzaDevicePenPasteboard> pasteboard_;
    std::shared_ptr<VoruzaCloud> cloud_;
    // Shared ownership keeps the controller alive between calls to topViewController.
    std::shared_ptr<ui::ViewController> top_;
    // Weak, so the recorder does not prolong the life of the interface it is given, and a test can
    // see it go.
    std::weak_ptr<VoruzaDevicePenSettingButton> button_;
    std::weak_ptr<ui::PopoverController> popover_;
};

} // namespace device_testing
