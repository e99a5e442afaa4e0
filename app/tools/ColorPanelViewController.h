#pragma once

#include "color/ui/VoruzaColorViewController.h"
#include "device/kit/core/VoruzaDevicePenContentViewControllerDelegate.h"

#include <memory>

class ColorData;

// The application's colour panel: the colour interface's panel limited to the wheel and the RGB sliders,
// prepared from the stored colour data. The tool bar shows it in a popover and the pen menu as its colour
// node's content, whose node it paints in the current tool's colour.
class ColorPanelViewController : public VoruzaColorViewController, public VoruzaDevicePenContentViewControllerDelegate {
public:
    // The wheel (1) and the RGB sliders (2); never the CMYK sliders (4).
    static constexpr std::uint64_t kPickerTypes = 3;

    static std::shared_ptr<ColorPanelViewController> create();
    ~ColorPanelViewController() override;
    const char* className() const override { return "ColorPanelViewController"; }

    void setColorData(const std::shared_ptr<ColorData>& colorData);
    void updateNodeBackgroundColor();

    // The pen menu's questions.
    std::shared_ptr<VoruzaDeviceNodeAppearance> nodeAppearance() const override;
    unsigned long popoverArrowDirection() const override { return popoverArrowDirection_; }
    void setPopoverArrowDirection(unsigned long direction) { popoverArrowDirection_ = direction; }
    std::shared_ptr<VoruzaDevicePenMenuPopoverDelegate> popoverDelegate() const override
    {
        return popoverDelegate_.lock();
    }
    // Held weakly: the pen menu holds this panel.
    void setPopoverDelegate(std::weak_ptr<VoruzaDevicePenMenuPopoverDelegate> delegate) override
    {
        popoverDelegate_ = std::move(delegate);
    }
    bool hasPopoverContent() const override { return true; }

protected:
    friend class ui::ViewController;
    ColorPanelViewController() = default;

private:
    void init();

    // Made on the first request.
    mutable std::shared_ptr<VoruzaDeviceNodeAppearance> nodeAppearance_;
    std::weak_ptr<VoruzaDevicePenMenuPopoverDelegate> popoverDelegate_;
    unsigned long popoverArrowDirection_ = 0;
};
