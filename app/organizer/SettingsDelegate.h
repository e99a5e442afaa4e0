#pragma once

#include "sharedui/OGQSettingsViewController.h"

#include <memory>

// The settings panel's delegate and data source, kept by the root view controller after the panel closes.
class SettingsDelegate : public OGQSettingsDelegate {
public:
    static std::shared_ptr<SettingsDelegate> init() { return std::make_shared<SettingsDelegate>(); }
    // Signs out through the sync commands.
    void settingsDidAskToSignOut() override;
};

class SettingsData : public OGQSettingsDataSource {
public:
    static std::shared_ptr<SettingsData> init() { return std::make_shared<SettingsData>(); }
};
