#pragma once

#include "platform/ca/Layer.h"
#include "platform/ui/kernel/View.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ui {
class Control;
class Label;
} // namespace ui
class VoruzaDeviceAnimatableImageView;

// The connection target at the top of the pen settings: a rounded frame with a status text and the pen target.
// While the pen manager scans the target fills with the accent and plays five frames; a pen connecting during the
// scan turns the frame on screen into its connected version for two seconds.
class VoruzaDevicePenConnectionCenterView : public ui::View {
public:
    static std::shared_ptr<VoruzaDevicePenConnectionCenterView> create();
    ~VoruzaDevicePenConnectionCenterView() override;
    const char* className() const override { return "VoruzaDevicePenConnectionCenterView"; }

    std::int64_t currentState() const { return currentState_; }
    // The pen manager's connection status.
    void setCurrentState(std::int64_t state);
    void startScanningAnimation();
    void stopScanningAnimation();
    void connectedAnimation();
    void updateAccentColor();

    // Invisible, over the target: the settings page hangs its touch actions on it.
    const std::shared_ptr<ui::Control>& penTargetControl() const { return penTargetControl_; }
    void setPenTargetControl(std::shared_ptr<ui::Control> control);
    bool connectedToPenDuringCurrentScanning() const { return connectedDuringScan_; }
    void setConnectedToPenDuringCurrentScanning(bool connected) { connectedDuringScan_ = connected; }

    const ca::LayerPtr& targetBackground() const { return targetBackground_; }
    const std::shared_ptr<ui::Label>& targetStatusLabel() const { return targetStatusLabel_; }
    const std::shared_ptr<VoruzaDeviceAnimatableImageView>& penConnectionTargetImageView() const { return target_; }
    const std::vector<cg::Image>& connectingAnimImages() const { return connecting_; }
    const std::vector<cg::Image>& connectedAnimImages() const { return connected_; }

    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaDevicePenConnectionCenterView() = default;

private:
    void setUp();
    void setStatus(const char* key, const cg::Color& color);

    ca::LayerPtr targetBackground_;
    std::shared_ptr<ui::Label> targetStatusLabel_;
    std::shared_ptr<VoruzaDeviceAnimatableImageView> target_;
    std::shared_ptr<ui::Control> penTargetControl_;
    std::vector<cg::Image> connecting_, connected_;
    bool connectedDuringScan_ = false;
    std::int64_t currentState_ = 0;
};
