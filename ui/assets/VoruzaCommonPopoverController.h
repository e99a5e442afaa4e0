#pragma once

#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/kernel/Geometry.h"
#include "platform/ui/kernel/PopoverBackgroundView.h"
#include "ui/assets/common/VoruzaCommonPopoverDefaultBackgroundView.h"

#include <memory>
#include <optional>
#include <vector>

class VoruzaCommonPopoverController;
class VoruzaCommonPopoverControllerProtocol;
class VoruzaCommonPopoverPhoneController;
namespace ui {
class BarButtonItem;
class View;
class ViewController;
} // namespace ui

// What callers of the application-wide popover hear. Every call is optional.
class VoruzaCommonPopoverControllerDelegate {
public:
    virtual ~VoruzaCommonPopoverControllerDelegate() = default;
    // Asked when the user taps outside; no keeps it shown.
    virtual bool popoverControllerShouldDismissPopover(VoruzaCommonPopoverController&) { return true; }
    // The user dismissed the popover (not sent for dismissPopoverAnimated).
    virtual void popoverControllerDidDismissPopover(VoruzaCommonPopoverController&) {}
    // The device turned: the anchor may be replaced before the popover moves to it.
    virtual void popoverControllerWillRepositionPopoverToRect(VoruzaCommonPopoverController&, ui::Rect& /*rect*/,
                                                              std::shared_ptr<ui::View>& /*view*/)
    {
    }
};

// What a popover implementation tells its owner, naming itself.
class VoruzaCommonPopoverProtocolDelegate {
public:
    virtual ~VoruzaCommonPopoverProtocolDelegate() = default;
    virtual bool popoverControllerShouldDismissPopover(VoruzaCommonPopoverControllerProtocol&) { return true; }
    virtual void popoverControllerDidDismissPopover(VoruzaCommonPopoverControllerProtocol&) {}
    virtual void popoverControllerWillRepositionPopoverToRect(VoruzaCommonPopoverControllerProtocol&, ui::Rect&,
                                                              std::shared_ptr<ui::View>&)
    {
    }
};

// The popover's directions and background classes are the platform's.
using ui::PopoverArrowDirection;
using ui::PopoverBackgroundViewClass;
using enum ui::PopoverArrowDirection;

// The operations every popover implementation offers; the wrapper forwards each of them.
class VoruzaCommonPopoverControllerProtocol {
public:
    virtual ~VoruzaCommonPopoverControllerProtocol() = default;

    virtual const std::shared_ptr<ui::ViewController>& contentViewController() const = 0;
    virtual void setContentViewController(std::shared_ptr<ui::ViewController> content, bool animated) = 0;
    virtual ui::Size popoverContentSize() const = 0;
    virtual void setPopoverContentSize(ui::Size size, bool animated) = 0;
    void setPopoverContentSize(ui::Size size) { setPopoverContentSize(size, true); }
    // Places an arrowless sheet.
    virtual ui::Point popoverContentOrigin() const = 0;
    virtual void setPopoverContentOrigin(ui::Point origin, bool animated) = 0;
    void setPopoverContentOrigin(ui::Point origin) { setPopoverContentOrigin(origin, true); }

    virtual void presentPopoverFromRect(const ui::Rect& rect, const std::shared_ptr<ui::View>& inView,
                                        unsigned long permittedArrowDirections, bool animated) = 0;
    virtual void presentPopoverFromBarButtonItem(const std::shared_ptr<ui::BarButtonItem>& item,
                                                 unsigned long permittedArrowDirections, bool animated) = 0;
    // The delegate is not told.
    virtual void dismissPopoverAnimated(bool animated) = 0;
    virtual bool isPopoverVisible() const = 0;
    // The directions permitted at presentation, as given (any stays 15).
    virtual unsigned long popoverArrowDirection() const = 0;

    virtual std::vector<std::weak_ptr<ui::View>> passthroughViews() const = 0;
    virtual void setPassthroughViews(std::vector<std::weak_ptr<ui::View>> views) = 0;
    virtual std::optional<ui::Color> backgroundColor() const = 0;
    virtual void setBackgroundColor(std::optional<ui::Color> color) = 0;
    virtual ui::EdgeInsets popoverLayoutMargins() const = 0;
    virtual void setPopoverLayoutMargins(const ui::EdgeInsets& margins) = 0;
    virtual const PopoverBackgroundViewClass& popoverBackgroundViewClass() const = 0;
    // A class without a maker stands for the default class.
    virtual void setPopoverBackgroundViewClass(PopoverBackgroundViewClass viewClass) = 0;
};

// The go-between of the own-drawn popover and the wrapper: passes each call on to the wrapper's delegate with
// the wrapper as the popover. It holds the wrapper weakly, so a released wrapper leaves it answering yes.
class VoruzaCommonPopoverInternalDelegate : public VoruzaCommonPopoverProtocolDelegate {
public:
    explicit VoruzaCommonPopoverInternalDelegate(std::weak_ptr<VoruzaCommonPopoverController> popover)
        : popover_(std::move(popover))
    {
    }
    bool popoverControllerShouldDismissPopover(VoruzaCommonPopoverControllerProtocol&) override;
    void popoverControllerDidDismissPopover(VoruzaCommonPopoverControllerProtocol&) override;
    void popoverControllerWillRepositionPopoverToRect(VoruzaCommonPopoverControllerProtocol&, ui::Rect& rect,
                                                      std::shared_ptr<ui::View>& view) override;

private:
    std::weak_ptr<VoruzaCommonPopoverController> popover_;
};

// The application-wide popover: a content controller in a body with an arrow pointing at a rectangle of a view
// or at a bar button item, or an arrowless sheet over the dimmed screen. It drives the own-drawn popover, which
// lays plain views into the top-most controller's view, and remembers the last anchor.
class VoruzaCommonPopoverController : public std::enable_shared_from_this<VoruzaCommonPopoverController>,
                                      public VoruzaCommonPopoverControllerProtocol,
                                      public ui::PopoverControllerDelegate {
public:
    static std::shared_ptr<VoruzaCommonPopoverController>
    initWithContentViewController(std::shared_ptr<ui::ViewController> content);
    ~VoruzaCommonPopoverController() override;

    std::shared_ptr<VoruzaCommonPopoverControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaCommonPopoverControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    // The own-drawn popover.
    std::shared_ptr<VoruzaCommonPopoverControllerProtocol> popoverController() const;
    // The view the popover shows while visible: the background class's view, or the sheet's plain view.
    std::shared_ptr<ui::View> popoverView() const;

    const std::shared_ptr<ui::ViewController>& contentViewController() const override;
    void setContentViewController(std::shared_ptr<ui::ViewController> content, bool animated) override;
    void setContentViewController(std::shared_ptr<ui::ViewController> content)
    {
        setContentViewController(std::move(content), true);
    }
    ui::Size popoverContentSize() const override;
    void setPopoverContentSize(ui::Size size, bool animated) override;
    using VoruzaCommonPopoverControllerProtocol::setPopoverContentSize;
    ui::Point popoverContentOrigin() const override;
    void setPopoverContentOrigin(ui::Point origin, bool animated) override;
    using VoruzaCommonPopoverControllerProtocol::setPopoverContentOrigin;

    void presentPopoverFromRect(const ui::Rect& rect, const std::shared_ptr<ui::View>& inView,
                                unsigned long permittedArrowDirections, bool animated) override;
    void presentPopoverFromBarButtonItem(const std::shared_ptr<ui::BarButtonItem>& item,
                                         unsigned long permittedArrowDirections, bool animated) override;
    void dismissPopoverAnimated(bool animated) override;
    // What the user's tap outside the popover does: asks the delegate, dismisses and tells it.
    void dismissByUser();
    // On a phone only: the sheet's origin goes below the screen, then to where its bottom lies on the screen's.
    void pinPopoverToPhoneScreenBottomAnimated(bool animated);

    bool isPopoverVisible() const override;
    unsigned long popoverArrowDirection() const override;
    unsigned long permittedArrowDirections() const { return popoverArrowDirection(); }
    const ui::Rect& presentedRect() const { return presentedRect_; }
    std::shared_ptr<ui::View> presentedView() const { return presentedView_.lock(); }
    std::shared_ptr<ui::BarButtonItem> presentedBarButtonItem() const { return presentedItem_.lock(); }

    std::vector<std::weak_ptr<ui::View>> passthroughViews() const override;
    void setPassthroughViews(std::vector<std::weak_ptr<ui::View>> views) override;
    std::optional<ui::Color> backgroundColor() const override;
    void setBackgroundColor(std::optional<ui::Color> color) override;
    ui::EdgeInsets popoverLayoutMargins() const override;
    void setPopoverLayoutMargins(const ui::EdgeInsets& margins) override;
    const PopoverBackgroundViewClass& popoverBackgroundViewClass() const override;
    void setPopoverBackgroundViewClass(PopoverBackgroundViewClass viewClass) override;

    // The platform popover's questions, passed on with this popover.
    bool popoverControllerShouldDismissPopover(ui::PopoverController&) override;
    void popoverControllerDidDismissPopover(ui::PopoverController&) override;
    void popoverControllerWillRepositionPopoverToRect(ui::PopoverController&, ui::Rect& rect,
                                                      std::shared_ptr<ui::View>& view) override;

private:
    std::shared_ptr<VoruzaCommonPopoverPhoneController> popover_;
    std::shared_ptr<VoruzaCommonPopoverInternalDelegate> internalDelegate_;
    std::weak_ptr<VoruzaCommonPopoverControllerDelegate> delegate_;
    ui::Rect presentedRect_;
    std::weak_ptr<ui::View> presentedView_;
    std::weak_ptr<ui::BarButtonItem> presentedItem_;
};
