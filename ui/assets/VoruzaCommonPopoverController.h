#pragma once

#include "platform/ui/kernel/Geometry.h"
#include "platform/ui/kernel/PopoverBackgroundView.h"
#include "platform/ui/containers/PopoverController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class VoruzaCommonPopoverController;
namespace ui {
class BarButtonItem;
class View;
class ViewController;
} // namespace ui

class VoruzaCommonPopoverControllerDelegate {
public:
    virtual ~VoruzaCommonPopoverControllerDelegate() = default;
    // Asked when the user taps outside; no keeps it shown.
    virtual bool popoverControllerShouldDismissPopover(VoruzaCommonPopoverController&) { return true; }
    // The user dismissed the popover (not sent for dismissPopoverAnimated).
    virtual void popoverControllerDidDismissPopover(VoruzaCommonPopoverController&) {}
};

// A popover background class that draws its body in the colour the popover is given.
class VoruzaCommonPopoverBackgroundViewProtocol {
public:
    virtual ~VoruzaCommonPopoverBackgroundViewProtocol() = default;
    virtual cg::Color bodyColor() const = 0;
    virtual void setBodyColor(const cg::Color& color) = 0;
};

// The popover's directions and background classes are the platform's.
using ui::PopoverArrowDirection;
using ui::PopoverBackgroundViewClass;
using enum ui::PopoverArrowDirection;

// The application-wide popover: a content controller in a panel with an arrow, shown through the platform's
// popover next to a rectangle of a view or a bar button item, which it remembers.
class VoruzaCommonPopoverController : public std::enable_shared_from_this<VoruzaCommonPopoverController>,
                                      public ui::PopoverControllerDelegate {
public:
    static std::shared_ptr<VoruzaCommonPopoverController>
    initWithContentViewController(std::shared_ptr<ui::ViewController> content);
    ~VoruzaCommonPopoverController() override;

    const std::shared_ptr<ui::ViewController>& contentViewController() const { return content_; }
    // Nothing happens for the same controller; a shown popover shows the new content in its place.
    void setContentViewController(std::shared_ptr<ui::ViewController> content, bool animated);
    std::shared_ptr<VoruzaCommonPopoverControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaCommonPopoverControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::optional<ui::Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<ui::Color> color);
    const PopoverBackgroundViewClass& popoverBackgroundViewClass() const { return backgroundViewClass_; }
    void setPopoverBackgroundViewClass(PopoverBackgroundViewClass viewClass);
    // The margins kept between the popover and the window's edges.
    void setPopoverLayoutMargins(const ui::EdgeInsets& margins);
    // The content's preferred size until set.
    ui::Size popoverContentSize() const;
    void setPopoverContentSize(ui::Size size, bool animated);
    // Moves the content's top left corner to the point of the window, and keeps it there when the content's size
    // changes, until other content comes in.
    void setPopoverContentOrigin(ui::Point origin, bool animated);
    const std::optional<ui::Point>& popoverContentOrigin() const { return contentOrigin_; }

    void presentPopoverFromRect(const ui::Rect& rect, const std::shared_ptr<ui::View>& inView,
                                unsigned long permittedArrowDirections, bool animated);
    void presentPopoverFromBarButtonItem(const std::shared_ptr<ui::BarButtonItem>& item,
                                         unsigned long permittedArrowDirections, bool animated);
    // The delegate is not told.
    void dismissPopoverAnimated(bool animated);
    // What the user's tap outside the popover does: asks the delegate, dismisses and tells it.
    void dismissByUser();
    // On a phone only: the content slides up from below the screen until its bottom lies on the screen's.
    void pinPopoverToPhoneScreenBottomAnimated(bool animated);

    bool isPopoverVisible() const;
    const ui::Rect& presentedRect() const { return presentedRect_; }
    std::shared_ptr<ui::View> presentedView() const { return presentedView_.lock(); }
    std::shared_ptr<ui::BarButtonItem> presentedBarButtonItem() const { return presentedItem_.lock(); }
    unsigned long permittedArrowDirections() const { return arrowDirections_; }
    // The direction in use while shown, else the permitted ones.
    unsigned long popoverArrowDirection() const;
    // The platform's popover while one is made.
    const std::shared_ptr<ui::PopoverController>& platformPopover() const { return popover_; }

    // The platform popover's questions.
    bool popoverControllerShouldDismissPopover(ui::PopoverController&) override;
    void popoverControllerDidDismissPopover(ui::PopoverController&) override;

private:
    void makePlatformPopover();
    void applyContentOrigin(bool animated);

    std::shared_ptr<ui::ViewController> content_;
    std::weak_ptr<VoruzaCommonPopoverControllerDelegate> delegate_;
    std::optional<ui::Color> backgroundColor_;
    PopoverBackgroundViewClass backgroundViewClass_;
    std::optional<ui::Size> contentSize_;
    std::optional<ui::EdgeInsets> layoutMargins_;
    std::optional<ui::Point> contentOrigin_;
    std::shared_ptr<ui::PopoverController> popover_;
    ui::Rect presentedRect_;
    std::weak_ptr<ui::View> presentedView_;
    std::weak_ptr<ui::BarButtonItem> presentedItem_;
    unsigned long arrowDirections_ = 0;
    // Shown and not dismissed since: what was asked, also where the platform could not show it.
    bool visible_ = false;
};
