#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/PopoverBackgroundView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class VoruzaCommonPopoverController;
namespace ui {
class PopoverController;
class View;
class ViewController;
} // namespace ui

class VoruzaCommonPopoverControllerDelegate {
public:
    virtual ~VoruzaCommonPopoverControllerDelegate() = default;
    // The user dismissed the popover (not sent for dismissPopoverAnimated).
    virtual void popoverControllerDidDismissPopover(VoruzaCommonPopoverController&) {}
};

// The popover's directions and background classes are the platform's.
using ui::PopoverArrowDirection;
using ui::PopoverBackgroundViewClass;
using enum ui::PopoverArrowDirection;

// The common popover: shows a content controller next to a rectangle of a view, through the platform's
// popover, and keeps what it was asked (rectangle, view, arrows) for its owner.
class VoruzaCommonPopoverController : public std::enable_shared_from_this<VoruzaCommonPopoverController> {
public:
    static std::shared_ptr<VoruzaCommonPopoverController>
    initWithContentViewController(std::shared_ptr<ui::ViewController> content);

    const std::shared_ptr<ui::ViewController>& contentViewController() const { return content_; }
    std::shared_ptr<VoruzaCommonPopoverControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaCommonPopoverControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::optional<ui::Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<ui::Color> color);
    const PopoverBackgroundViewClass& popoverBackgroundViewClass() const { return backgroundViewClass_; }
    void setPopoverBackgroundViewClass(PopoverBackgroundViewClass viewClass)
    {
        backgroundViewClass_ = std::move(viewClass);
    }

    // The content's preferred size unless set.
    ui::Size popoverContentSize() const;
    void setPopoverContentSize(ui::Size size, bool animated);

    void presentPopoverFromRect(const ui::Rect& rect, const std::shared_ptr<ui::View>& inView,
                                unsigned long permittedArrowDirections, bool animated);
    void dismissPopoverAnimated(bool animated);
    // What the user's tap outside the popover does: dismiss and tell the delegate.
    void dismissByUser();

    bool isPopoverVisible() const { return visible_; }
    // The platform's popover, while presented.
    const std::shared_ptr<ui::PopoverController>& platformPopover() const { return platform_; }
    const ui::Rect& presentedFromRect() const { return fromRect_; }
    std::shared_ptr<ui::View> presentedInView() const { return inView_.lock(); }
    unsigned long permittedArrowDirections() const { return arrowDirections_; }

private:
    class Relay;
    void userDismissed();

    std::shared_ptr<ui::ViewController> content_;
    std::shared_ptr<ui::PopoverController> platform_;
    std::shared_ptr<Relay> relay_;
    std::optional<ui::Size> contentSize_;
    std::weak_ptr<VoruzaCommonPopoverControllerDelegate> delegate_;
    std::optional<ui::Color> backgroundColor_;
    PopoverBackgroundViewClass backgroundViewClass_;
    ui::Rect fromRect_;
    std::weak_ptr<ui::View> inView_;
    unsigned long arrowDirections_ = 0;
    bool visible_ = false;
};
