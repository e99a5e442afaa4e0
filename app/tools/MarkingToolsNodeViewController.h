#pragma once

#include "device/kit/core/VoruzaDevicePenContentViewControllerDelegate.h"
#include "platform/ui/kernel/ViewController.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class PellocMarkingToolMenu;

// The pen menu's tool node: its icon shows the current tool, and its popover holds a row of tool buttons
// (no colour button, no options panel). Picking a tool closes the popover.
class MarkingToolsNodeViewController : public ui::ViewController, public VoruzaDevicePenContentViewControllerDelegate {
public:
    static std::shared_ptr<MarkingToolsNodeViewController> create();
    ~MarkingToolsNodeViewController() override;
    const char* className() const override { return "MarkingToolsNodeViewController"; }

    // Marking type to the node icon's image name; watercolour has none.
    static const std::map<std::int32_t, std::string>& nodeIcons();
    static ui::Size markingToolMenuSize();

    const std::shared_ptr<PellocMarkingToolMenu>& menu() const { return menu_; }
    void updateNodeIcon();

    std::shared_ptr<VoruzaDeviceNodeAppearance> nodeAppearance() const override { return nodeAppearance_; }
    // The popover sits above the node, its arrow pointing down.
    unsigned long popoverArrowDirection() const override { return 2; }
    std::shared_ptr<VoruzaDevicePenMenuPopoverDelegate> popoverDelegate() const override
    {
        return popoverDelegate_.lock();
    }
    // Held weakly: the pen menu holds this controller.
    void setPopoverDelegate(std::weak_ptr<VoruzaDevicePenMenuPopoverDelegate> delegate) override
    {
        popoverDelegate_ = std::move(delegate);
    }
    bool hasPopoverContent() const override { return true; }

    void loadView() override;

protected:
    friend class ui::ViewController;
    MarkingToolsNodeViewController() = default;

private:
    void init();
    void toolChanged();

    std::shared_ptr<VoruzaDeviceNodeAppearance> nodeAppearance_;
    std::weak_ptr<VoruzaDevicePenMenuPopoverDelegate> popoverDelegate_;
    std::shared_ptr<PellocMarkingToolMenu> menu_;
};
