#pragma once

#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

// What the settings panel is given by the application: its delegate and its data source.
class OGQSettingsDelegate {
public:
    virtual ~OGQSettingsDelegate() = default;
};

class OGQSettingsDataSource {
public:
    virtual ~OGQSettingsDataSource() = default;
};

// The settings panel that moves in from the edge of the screen. Until the settings screens are built it
// shows an empty panel; opening and closing move it over the run loop's clock.
class OGQSettingsViewController : public ui::ViewController {
public:
    static std::shared_ptr<OGQSettingsViewController>
    initWithSettingsDelegate(std::shared_ptr<OGQSettingsDelegate> delegate,
                             std::shared_ptr<OGQSettingsDataSource> settingsData);
    const char* className() const override { return "OGQSettingsViewController"; }

    static constexpr double kAnimationDuration = 0.3;
    // The completion runs once the panel has moved: at once without animation, else on the clock.
    void showOpenModeAnimated(bool animated, std::function<void()> completion);
    void showCloseModeAnimated(bool animated, std::function<void()> completion);
    void reloadAccountData() { ++accountDataReloads_; }
    int accountDataReloads() const { return accountDataReloads_; }
    bool isOpenMode() const { return open_; }

    const std::shared_ptr<OGQSettingsDelegate>& settingsDelegate() const { return delegate_; }
    const std::shared_ptr<OGQSettingsDataSource>& settingsData() const { return data_; }

protected:
    friend class ui::ViewController;
    OGQSettingsViewController() = default;

private:
    void move(bool open, bool animated, std::function<void()> completion);

    std::shared_ptr<OGQSettingsDelegate> delegate_;
    std::shared_ptr<OGQSettingsDataSource> data_;
    int accountDataReloads_ = 0;
    bool open_ = false;
};
