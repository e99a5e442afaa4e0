#pragma once

#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/kernel/LayoutConstraint.h"

#include <memory>
#include <vector>

namespace ui {
class PopoverController;
}
class GXNavigationBar;

// What a screen inside a popover tells before the popover closes.
class GXPopoverParent {
public:
    virtual ~GXPopoverParent() = default;
    virtual void willDismissPopover() {}
};

// The kit's navigation controller: its bar is always a GXNavigationBar; a root screen alone is pinned to its
// edges by four constraints each time it appears; and it knows the popover, if any, that holds it.
class GXNavigationController : public ui::NavigationController {
public:
    // The kit tint on the view as well as on the bar.
    static std::shared_ptr<GXNavigationController> create();
    // The bar alone is tinted.
    static std::shared_ptr<GXNavigationController>
    createWithRootViewController(const std::shared_ptr<ui::ViewController>& root);
    const char* className() const override { return "GXNavigationController"; }

    std::shared_ptr<GXNavigationBar> kitNavigationBar();
    std::shared_ptr<ui::PopoverController> popover() const { return popover_.lock(); }
    void setPopover(std::weak_ptr<ui::PopoverController> popover) { popover_ = std::move(popover); }
    std::shared_ptr<ui::ViewController> popoverParent() const { return popoverParent_.lock(); }
    void setPopoverParent(std::weak_ptr<ui::ViewController> parent) { popoverParent_ = std::move(parent); }
    const std::vector<std::shared_ptr<ui::LayoutConstraint>>& vcConstraints() const { return vcConstraints_; }

    void viewDidAppear(bool animated) override;

protected:
    friend class ui::ViewController;
    GXNavigationController() = default;
    template <class T> static std::shared_ptr<T> makeKitNavigation(const std::shared_ptr<ui::ViewController>& root)
    {
        auto navigation = make<T>();
        if (root) {
            navigation->setViewControllers({root}, false);
        }
        return navigation;
    }
    std::shared_ptr<ui::NavigationBar> makeNavigationBar(const ui::Rect& frame) override;

private:
    std::weak_ptr<ui::PopoverController> popover_;
    std::weak_ptr<ui::ViewController> popoverParent_;
    std::vector<std::shared_ptr<ui::LayoutConstraint>> vcConstraints_;
};
