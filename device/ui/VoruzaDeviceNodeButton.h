#pragma once

#include "device/kit/core/VoruzaDeviceNodeAppearance.h"
#include "platform/ui/controls/Button.h"

#include <memory>

// A round pen-menu node, 74 points across, styled by its appearance in the normal, highlighted and selected
// states; it follows every key of the appearance and its own state, animating colours and border.
class VoruzaDeviceNodeButton : public ui::Button {
public:
    static constexpr double kDiameter = 74;

    static std::shared_ptr<VoruzaDeviceNodeButton> createNode();
    ~VoruzaDeviceNodeButton() override;
    const char* className() const override { return "VoruzaDeviceNodeButton"; }

    const std::shared_ptr<VoruzaDeviceNodeAppearance>& appearance() const { return appearance_; }
    void setAppearance(std::shared_ptr<VoruzaDeviceNodeAppearance> appearance);
    // Whether the fill follows the kit's pen-menu colours, which also lets the selected icon be recoloured.
    bool themeBasedColorSettings() const { return themeBasedColorSettings_; }
    void setThemeBasedColorSettings(bool v) { themeBasedColorSettings_ = v; }

    enum class Animate { No, Yes };
    void invalidateAppearanceAnimated(Animate animate);

    // Where the touch being tracked was last seen, in the button's coordinates.
    ui::Point touchLocation() const { return touchLocation_; }
    bool beginTrackingWithTouch(ui::Touch& touch, ui::Event* event) override;
    bool continueTrackingWithTouch(ui::Touch& touch, ui::Event* event) override;

protected:
    friend class ui::View;
    VoruzaDeviceNodeButton() = default;
    void stateDidChange() override;

private:
    void observe();
    void stopObserving();

    std::shared_ptr<VoruzaDeviceNodeAppearance> appearance_;
    bool themeBasedColorSettings_ = true;
    ui::Point touchLocation_;
};
