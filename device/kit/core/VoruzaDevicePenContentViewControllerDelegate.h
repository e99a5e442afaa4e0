#pragma once

#include "device/kit/core/VoruzaDeviceNodeAppearance.h"
#include "platform/ui/kernel/Geometry.h"

#include <functional>
#include <memory>
#include <optional>

namespace ui {
class View;
class ViewController;
} // namespace ui

// What a node's content calls to close the popover it is shown in.
class VoruzaDevicePenMenuPopoverDelegate {
public:
    virtual ~VoruzaDevicePenMenuPopoverDelegate() = default;
    virtual void dismissPopover() = 0;
    virtual void dismissPopoverAnimated(bool animated) = 0;
};

// A pen-menu node's content: a view controller that also answers these. Its node appearance is observable under
// "nodeAppearance" on the controller. The optional answers have defaults that do nothing.
class VoruzaDevicePenContentViewControllerDelegate {
public:
    virtual ~VoruzaDevicePenContentViewControllerDelegate() = default;
    virtual std::shared_ptr<VoruzaDeviceNodeAppearance> nodeAppearance() const = 0;
    // The permitted arrow directions; 0 for a popover without arrow over the whole menu.
    virtual unsigned long popoverArrowDirection() const = 0;
    virtual std::shared_ptr<VoruzaDevicePenMenuPopoverDelegate> popoverDelegate() const = 0;
    virtual void setPopoverDelegate(std::weak_ptr<VoruzaDevicePenMenuPopoverDelegate> delegate) = 0;
    virtual bool hasPopoverContent() const = 0;

    virtual void nodeDidTouchUpInside() {}
    virtual void nodeDidTouchDownInsideAtLocation(ui::Point) {}
    virtual void nodeTouchMovedToLocation(ui::Point) {}
    virtual void willPresentInView(const std::shared_ptr<ui::View>&, const ui::Rect& /*buttonRect*/) {}
    // Yes: the content shows its own popover, through showPopoverWithController.
    virtual bool popoverContentManagedByNode() const { return false; }
    virtual void showPopoverWithController(const std::shared_ptr<ui::ViewController>& /*menuController*/,
                                           const ui::Rect& /*buttonRect*/)
    {
    }
    virtual std::optional<ui::Color> popoverBackgroundColor() const { return std::nullopt; }
    virtual void setNodeButtonPosition(ui::Point) {}
    virtual void popoverDismissed() {}
};

// The host of the pen menu: may the menu open now, and over which controller.
class VoruzaDevicePenMenuViewControllerDelegate {
public:
    virtual ~VoruzaDevicePenMenuViewControllerDelegate() = default;
    virtual bool shouldPresentNibbetMenu() = 0;
    virtual std::shared_ptr<ui::ViewController> willPresentInViewController() = 0;
};

// The colour and clipboard nodes' contents, made by the kits that provide them; none until one is installed, and
// a missing content is a node that shows and opens nothing.
struct VoruzaDevicePenMenuContents {
    using Factory = std::function<std::shared_ptr<ui::ViewController>()>;
    static void setColorContentFactory(Factory factory);
    static void setClipboardContentFactory(Factory factory);
    static std::shared_ptr<ui::ViewController> makeColorContent();
    static std::shared_ptr<ui::ViewController> makeClipboardContent();
};
