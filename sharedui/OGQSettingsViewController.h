#pragma once

#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

namespace ui {
class Button;
class View;
} // namespace ui

// What the settings panel is given by the application: its delegate and its data source.
class OGQSettingsDelegate {
public:
    virtual ~OGQSettingsDelegate() = default;
    // The account menu's "Sign Out" row was chosen.
    virtual void settingsDidAskToSignOut() {}
    // The "My Account" row was chosen; the account popover points at the row.
    virtual void settingsDidAskForAccount(ui::ViewController& /*panel*/, ui::View& /*row*/) {}
};

class OGQSettingsDataSource {
public:
    virtual ~OGQSettingsDataSource() = default;
};

// The settings panel that moves in from the edge of the screen. Until the settings screens are built it
// shows two rows of the account menu, "Sign Out" and "My Account"; opening and closing move it over the run
// loop's clock.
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
    void viewDidLoad() override;
    const std::shared_ptr<ui::Button>& signOutRow() const { return signOutRow_; }
    void signOut();
    const std::shared_ptr<ui::Button>& accountRow() const { return accountRow_; }
    void showAccount();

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
    std::shared_ptr<ui::Button> signOutRow_;
    std::shared_ptr<ui::Button> accountRow_;
};
