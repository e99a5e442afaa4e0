#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/foundation/objects/Object.h"
#include "platform/ui/kernel/PopoverBackgroundView.h"

#include <memory>
#include <optional>
#include <vector>

namespace ui {

class BarButtonItem;
class PopoverController;
class PopoverShell;
class View;
class ViewController;

class PopoverControllerDelegate {
public:
    virtual ~PopoverControllerDelegate() = default;
    // Asked when the user taps outside; no keeps it shown.
    virtual bool popoverControllerShouldDismissPopover(PopoverController&) { return true; }
    // After the user dismissed it (never for dismissPopoverAnimated).
    virtual void popoverControllerDidDismissPopover(PopoverController&) {}
    // The window's bounds changed: the anchor may be moved before the popover is placed again.
    virtual void popoverControllerWillRepositionPopoverToRect(PopoverController&, Rect& /*rect*/,
                                                              std::shared_ptr<View>& /*view*/)
    {
    }
};

// Shows a content controller in a popover next to a rectangle of a view, over the window.
class PopoverController : public ns::Object {
public:
    static std::shared_ptr<PopoverController> create(std::shared_ptr<ViewController> content);
    ~PopoverController() override;

    const std::shared_ptr<ViewController>& contentViewController() const { return content_; }
    void setContentViewController(std::shared_ptr<ViewController> content) { setContentViewController(content, false); }
    void setContentViewController(std::shared_ptr<ViewController> content, bool animated);
    // The content's preferred size unless set.
    Size popoverContentSize() const;
    void setPopoverContentSize(Size size) { setPopoverContentSize(size, false); }
    void setPopoverContentSize(Size size, bool animated);

    std::shared_ptr<PopoverControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PopoverControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    void presentPopoverFromRect(const Rect& rect, const std::shared_ptr<View>& inView,
                                unsigned long permittedArrowDirections, bool animated);
    // Beside the view that shows the item in its bar; nothing when the item is in no bar.
    void presentPopoverFromBarButtonItem(const BarButtonItem& item, unsigned long permittedArrowDirections,
                                         bool animated);
    void dismissPopoverAnimated(bool animated);
    bool isPopoverVisible() const;
    // Unknown until shown.
    unsigned long popoverArrowDirection() const;

    const std::vector<std::weak_ptr<View>>& passthroughViews() const { return passthroughViews_; }
    void setPassthroughViews(std::vector<std::weak_ptr<View>> views);
    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color) { backgroundColor_ = color; }
    const std::optional<PopoverBackgroundViewClass>& popoverBackgroundViewClass() const { return backgroundClass_; }
    void setPopoverBackgroundViewClass(std::optional<PopoverBackgroundViewClass> viewClass)
    {
        backgroundClass_ = std::move(viewClass);
    }
    const EdgeInsets& popoverLayoutMargins() const { return layoutMargins_; }
    void setPopoverLayoutMargins(const EdgeInsets& margins) { layoutMargins_ = margins; }

    // The views it shows while visible (the background and the whole popover), null otherwise.
    std::shared_ptr<View> popoverView() const;
    std::shared_ptr<View> backgroundView() const;

protected:
    PopoverController();

private:
    void refresh();
    enum class Apply { Show, Update };
    [[nodiscard]] bool apply(Apply how, bool animated);
    std::shared_ptr<ViewController> content_;
    ns::Connection contentSizeObserver_; // while shown
    std::optional<Size> contentSize_;
    std::weak_ptr<PopoverControllerDelegate> delegate_;
    std::vector<std::weak_ptr<View>> passthroughViews_;
    std::optional<Color> backgroundColor_;
    std::optional<PopoverBackgroundViewClass> backgroundClass_;
    EdgeInsets layoutMargins_{10, 10, 10, 10};
    Rect rect_;
    std::weak_ptr<View> view_;
    unsigned long permitted_ = PopoverArrowDirectionAny;
    std::unique_ptr<PopoverShell> shell_;
};

} // namespace ui
