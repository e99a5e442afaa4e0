#pragma once

#include "sharedui/OGQSettingsViewController.h"

#include <memory>

class VoruzaCommonPopoverController;

// The settings panel's delegate and data source, kept by the root view controller after the panel closes.
class SettingsDelegate : public OGQSettingsDelegate {
public:
    static std::shared_ptr<SettingsDelegate> init() { return std::make_shared<SettingsDelegate>(); }
    // Signs out through the sync commands.
    void settingsDidAskToSignOut() override;
    // The account popover of the default cloud, beside the row, until its close button or a tap outside.
    void settingsDidAskForAccount(ui::ViewController& panel, ui::View& row) override;
    const std::shared_ptr<VoruzaCommonPopoverController>& accountPopover() const { return accountPopover_; }

private:
    std::shared_ptr<VoruzaCommonPopoverController> accountPopover_;
};

class SettingsData : public OGQSettingsDataSource {
public:
    static std::shared_ptr<SettingsData> init() { return std::make_shared<SettingsData>(); }
};
