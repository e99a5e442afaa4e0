#pragma once

#include "platform/foundation/Device.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/TouchDriver.h"
#include "sharedui/settings/OGQSettingsViewController.h"
#include "sharedui/testing/RecordingSettingsData.h"
#include "sharedui/testing/RecordingSettingsDelegate.h"

#include <memory>
#include <string>

class OGQSettingsMenuView;
class OGQSettingsPanel;

namespace ogq::testing {

// The screens the settings are tried on: a 1024 × 768 pad, a 667 × 375 phone and a 480 × 320 (short) phone,
// all at scale 2.
enum class SettingsDevice { Pad, Phone, ShortPhone };

// The settings of scripted data and a recording delegate, in a window of the device's size as a host shows
// them, driven by touches. The run loop's clock must be a manual one (the test's scope). The device, screen and
// alerts go back as they were when the host goes.
class SettingsPanelHost {
public:
    explicit SettingsPanelHost(SettingsDevice device);
    ~SettingsPanelHost();
    SettingsPanelHost(const SettingsPanelHost&) = delete;
    SettingsPanelHost& operator=(const SettingsPanelHost&) = delete;

    // Makes the controller from `data` and `delegate`, adds its view to the window and opens it, animated,
    // letting the clock run past the slide.
    void open();
    // Closes it as the host does: animated, and the view leaves the window in the completion.
    void close();
    OGQSettingsPanel& panel() const;

    // The cell shown at that place of a menu view, laid out first; null when it is not on screen.
    std::shared_ptr<ui::CollectionViewCell> cell(OGQSettingsMenuView& view, long section, long item) const;
    // A finger on the middle of a view of the window (scrolled into sight when it is a row).
    void tap(const ui::View& view);
    void tapAt(ui::Point point);
    void tapItem(OGQSettingsMenuView& view, long section, long item);
    // Taps a button of the alert on top.
    void tapAlertButton(long index);
    void advance(double seconds);
    // The screen as the host shows it (the window and any alert over it), at scale 2, into $PELLOC_TEST_PNG_DIR when
    // set.
    void writePng(const std::string& name) const;

    std::shared_ptr<RecordingSettingsData> data = std::make_shared<RecordingSettingsData>();
    std::shared_ptr<RecordingSettingsDelegate> delegate = std::make_shared<RecordingSettingsDelegate>();
    std::shared_ptr<OGQSettingsViewController> controller;
    std::shared_ptr<ui::Window> window;

private:
    ns::Device::Idiom idiom_;
    ui::Rect screenBounds_;
    double screenScale_;
    std::unique_ptr<::ui::testing::TouchDriver> touches_;
};

} // namespace ogq::testing
