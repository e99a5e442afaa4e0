#pragma once

#include "platform/ui/controls/Button.h"
#include "platform/ui/containers/PopoverController.h"

#include <memory>

namespace ns {
class Timer;
}
namespace ui {
class ImageView;
class Label;
} // namespace ui

// The tool bar's pen button. Its icon follows the pen's connection and pulses a second image while the pen
// manager scans. A tap under 0.2 s opens or closes the pen settings popover; a longer hold scans for a pen until
// the touch lifts. It registers itself with the kit's facade while it lives.
class VoruzaDevicePenSettingButton : public ui::Button, public ui::PopoverControllerDelegate {
public:
    static std::shared_ptr<VoruzaDevicePenSettingButton> create();
    static std::shared_ptr<VoruzaDevicePenSettingButton> initWithFrame(const ui::Rect& frame);
    ~VoruzaDevicePenSettingButton() override;
    const char* className() const override { return "VoruzaDevicePenSettingButton"; }

    // The icon of the current connection status, its highlight form while the popover shows.
    void invalidateIcon();
    // Starts or stops the pulse and the connecting message, then refreshes the icon.
    void invalidatePenConnectionStatus();
    // Opens the popover, or closes it when it shows.
    void penButtonPressed(ui::View& sender);
    // Closes the popover when there is one.
    void dismissNibbetSettingsMenuAnimated(bool animated);
    void updateAccentColor();
    // Reloads the five icons from the kit's images.
    void setDefaultAppearance();
    void popoverControllerDidDismissPopover(ui::PopoverController& popover) override;

    const std::shared_ptr<ui::PopoverController>& penMenuPopoverController() const { return popover_; }
    const std::shared_ptr<ui::ImageView>& penScanningImageView() const { return scanningImageView_; }
    const std::shared_ptr<ui::Label>& hudLabel() const { return hudLabel_; }
    bool isTouchDown() const { return touchDown_; }
    bool manualPenConnectInProgress() const { return manualConnect_; }
    bool showConnectingMessage() const { return showConnectingMessage_; }
    void setShowConnectingMessage(bool show) { showConnectingMessage_ = show; }
    // Read by the settings page to choose its rows; observable by key path.
    bool showStravenToggleInMenu() const { return showStravenToggle_; }
    void setShowStravenToggleInMenu(bool show)
    {
        setObservedValue("showStravenToggleInMenu", showStravenToggle_, show);
    }
    bool showPalmPreferencesInMenu() const { return showPalmPreferences_; }
    void setShowPalmPreferencesInMenu(bool show)
    {
        setObservedValue("showPalmPreferencesInMenu", showPalmPreferences_, show);
    }

    const cg::Image& penDisconnectedImage() const { return disconnected_; }
    void setPenDisconnectedImage(cg::Image image) { disconnected_ = std::move(image); }
    const cg::Image& penDisconnectedHighlightImage() const { return disconnectedHighlight_; }
    void setPenDisconnectedHighlightImage(cg::Image image) { disconnectedHighlight_ = std::move(image); }
    const cg::Image& penScanningImage() const { return scanning_; }
    void setPenScanningImage(cg::Image image) { scanning_ = std::move(image); }
    const cg::Image& penConnectedImage() const { return connected_; }
    void setPenConnectedImage(cg::Image image) { connected_ = std::move(image); }
    const cg::Image& penConnectedHighlightImage() const { return connectedHighlight_; }
    void setPenConnectedHighlightImage(cg::Image image) { connectedHighlight_ = std::move(image); }

    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaDevicePenSettingButton() = default;

private:
    void setUp();
    void penConnectButtonDown();
    void penConnectButtonUp();
    void touchDownTimerTick();
    void penConnectionStateChanged(long previousStatus);
    void deviceOrientationDidChange();
    void hideMessage();
    void forgetPopover();

    std::shared_ptr<ui::PopoverController> popover_;
    std::shared_ptr<ui::ImageView> scanningImageView_;
    std::shared_ptr<ui::Label> hudLabel_;
    std::shared_ptr<ns::Timer> touchDownTimer_;
    double touchDownTimestamp_ = 0;
    bool touchDown_ = false;
    bool manualConnect_ = false;
    bool showConnectingMessage_ = false;
    bool showStravenToggle_ = false;
    bool showPalmPreferences_ = true;
    cg::Image disconnected_, disconnectedHighlight_, scanning_, connected_, connectedHighlight_;
};
