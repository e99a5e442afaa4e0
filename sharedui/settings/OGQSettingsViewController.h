#pragma once

#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/kernel/ViewController.h"
#include "sharedui/settings/OGQSettingsData.h"
#include "sharedui/settings/OGQSettingsDelegate.h"

#include <functional>
#include <memory>
#include <string>

class OGQSettingsPanel;

// The one object a host makes for its settings: it owns the settings panel, sizes it from the settings data's
// x offset to the application frame's right edge, and slides it open and closed over 0.3 s. It keeps neither
// the delegate nor the data; the panel holds both weakly.
class OGQSettingsViewController : public ui::ViewController {
public:
    static std::shared_ptr<OGQSettingsViewController>
    initWithSettingsDelegate(const std::shared_ptr<OGQSettingsDelegate>& delegate,
                             const std::shared_ptr<OGQSettingsData>& settingsData);
    const char* className() const override { return "OGQSettingsViewController"; }

    static constexpr double kAnimationDuration = 0.3;
    // The completion runs once the panel has moved: at once without animation, else on the clock. A nil
    // completion still moves it.
    void showOpenModeAnimated(bool animated, std::function<void()> completion);
    void showCloseModeAnimated(bool animated, std::function<void()> completion);
    // Passed to the panel.
    void registerCustomCellClass(ui::CollectionView::CellMaker maker, const std::string& identifier);
    void reloadAccountData();
    void reloadMainMenuListing();
    void loadView() override;

    const std::shared_ptr<OGQSettingsPanel>& settingsPanel() const { return settingsPanel_; }
    const ui::Rect& rootViewFrame() const { return rootViewFrame_; }

protected:
    friend class ui::ViewController;
    OGQSettingsViewController() = default;

private:
    void move(bool open, bool animated, std::function<void()> completion);

    std::shared_ptr<OGQSettingsPanel> settingsPanel_;
    ui::Rect rootViewFrame_;
};
