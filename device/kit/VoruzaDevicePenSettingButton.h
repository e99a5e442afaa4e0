#pragma once

#include "platform/ui/Button.h"

#include <memory>

// The tool bar's pen button: a pen glyph in the kit's accent colour while a pen is connected, grey
// otherwise. Its pen-settings popover comes with the pen settings; until then a press opens nothing.
class VoruzaDevicePenSettingButton : public ui::Button {
public:
    static std::shared_ptr<VoruzaDevicePenSettingButton> create();
    ~VoruzaDevicePenSettingButton() override;
    const char* className() const override { return "VoruzaDevicePenSettingButton"; }

    bool showStravenToggleInMenu() const { return showStravenToggle_; }
    void setShowStravenToggleInMenu(bool show) { showStravenToggle_ = show; }
    // Closes the pen-settings popover when it is shown.
    void dismissNibbetSettingsMenuAnimated(bool animated);
    // Follows the pen manager's connection status.
    void updateConnectionState();
    bool isShowingConnected() const { return connected_; }

protected:
    friend class ui::View;
    VoruzaDevicePenSettingButton() = default;

private:
    bool showStravenToggle_ = false;
    bool connected_ = false;
};
