#pragma once

#include "color/ui/VoruzaColorViewController.h"
#include "device/kit/core/VoruzaDevicePenContentViewControllerDelegate.h"

#include <deque>
#include <memory>
#include <optional>

class VoruzaColor;

// The colour panel as the pen menu's colour node: the node wears the last chosen colour, the panel opens in a
// popover beside it, its colour reports go on to the node's host, and the colours chosen through the node
// are kept as a short history, newest first.
class VoruzaColorComponentViewController : public VoruzaColorViewController,
                                           public VoruzaColorPickerControllerDelegate,
                                           public VoruzaDevicePenContentViewControllerDelegate {
public:
    static constexpr std::size_t kHistoryLimit = 14;
    // init, as the pen menu calls it through its colour content factory.
    static std::shared_ptr<VoruzaColorComponentViewController> create();
    // Installs the pen menu's colour content factory; the program calls it once at start-up.
    static void registerPenMenuColorContent();
    const char* className() const override { return "VoruzaColorComponentViewController"; }

    // Host side.
    std::shared_ptr<VoruzaColorPickerControllerDelegate> internalDelegate() const { return internalDelegate_.lock(); }
    // The host that owns the node (hiding the root's setter: the root's own delegate stays the component).
    void setDelegate(std::weak_ptr<VoruzaColorPickerControllerDelegate> delegate)
    {
        internalDelegate_ = std::move(delegate);
    }
    void setInitialColor(const ui::Color& color);
    void resetAppearanceWithColor(const ui::Color& color);
    const std::shared_ptr<VoruzaColor>& lastSetColor() const { return lastSetColor_; }
    ui::Point nodeButtonPosition() const { return nodeButtonPosition_; }
    bool colorHistoryManaged() const { return colorHistoryManaged_; }
    void setColorHistoryManaged(bool managed);
    // The managed history; none while unmanaged.
    const std::optional<std::deque<ui::Color>>& colorHistoryQueue() const { return colorHistoryQueue_; }
    void addToColorHistoryQueue(const ui::Color& color);
    void clearColorHistoryQueue();
    void setHasPopoverContent(bool has) { hasPopoverContent_ = has; }
    void setPopoverArrowDirection(unsigned long direction) { storedArrowDirection_ = direction; }
    const std::shared_ptr<VoruzaColorViewController>& viewController() const { return viewController_; }
    void setViewController(std::shared_ptr<VoruzaColorViewController> controller)
    {
        viewController_ = std::move(controller);
    }
    unsigned long colorHistorySize() const { return colorHistorySize_; }
    void setColorHistorySize(unsigned long size) { colorHistorySize_ = size; }
    // The root's preferred size, or 320 × 560 while it has none.
    ui::Size componentPreferredContentSize() const;

    // VoruzaDevicePenContentViewControllerDelegate
    std::shared_ptr<VoruzaDeviceNodeAppearance> nodeAppearance() const override { return nodeAppearance_; }
    unsigned long popoverArrowDirection() const override;
    std::shared_ptr<VoruzaDevicePenMenuPopoverDelegate> popoverDelegate() const override { return popoverDelegate_; }
    void setPopoverDelegate(std::weak_ptr<VoruzaDevicePenMenuPopoverDelegate> delegate) override
    {
        popoverDelegate_ = delegate.lock();
    }
    bool hasPopoverContent() const override { return true; }
    void willPresentInView(const std::shared_ptr<ui::View>& view, const ui::Rect& buttonRect) override;
    std::optional<ui::Color> popoverBackgroundColor() const override { return ui::Color{1, 1, 1, 1}; }
    void setNodeButtonPosition(ui::Point position) override { nodeButtonPosition_ = position; }
    void popoverDismissed() override;

    // VoruzaColorPickerControllerDelegate
    void colorPickerControllerColorChanged(const std::optional<ui::Color>& color) override;
    void colorPickerControllerColorSet(const std::optional<ui::Color>& color) override;
    void dismissColorPickerController(VoruzaColorViewController& controller) override;
    void colorPickerColorHistoryCleared() override;

protected:
    friend class ui::ViewController;
    VoruzaColorComponentViewController() = default;

private:
    void initWithNibName();
    void paintNode(const std::optional<ui::Color>& color);
    std::vector<ui::Color> historyList() const;

    std::weak_ptr<VoruzaColorPickerControllerDelegate> internalDelegate_;
    std::shared_ptr<VoruzaDevicePenMenuPopoverDelegate> popoverDelegate_;
    std::shared_ptr<VoruzaDeviceNodeAppearance> nodeAppearance_;
    ui::Point nodeButtonPosition_;
    std::shared_ptr<VoruzaColor> lastSetColor_;
    bool colorHistoryManaged_ = false;
    std::optional<std::deque<ui::Color>> colorHistoryQueue_;
    bool hasPopoverContent_ = true;
    unsigned long storedArrowDirection_ = 0;
    std::shared_ptr<VoruzaColorViewController> viewController_;
    unsigned long colorHistorySize_ = 0;
};
