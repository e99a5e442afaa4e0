#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/kernel/PopoverBackgroundView.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class View;
class ViewController;
class Window;

// Shows a controller's view as a popover over a window: a catcher over the whole window under the popover's
// background and content. A tap on the catcher, away from the passthrough views, asks `shouldDismiss` and on
// yes dismisses and calls `didDismiss`; dismissing by code calls neither. The popover controller and the
// popover presentation share it.
class PopoverShell {
public:
    struct Settings {
        Rect rect; // in `view`'s coordinates
        std::weak_ptr<View> view;
        unsigned long permittedArrowDirections = PopoverArrowDirectionAny;
        Size contentSize;
        std::optional<Color> backgroundColor;
        std::optional<PopoverBackgroundViewClass> backgroundViewClass;
        std::vector<std::weak_ptr<View>> passthroughViews;
        EdgeInsets layoutMargins{10, 10, 10, 10};
    };

    PopoverShell();
    ~PopoverShell();

    // Nothing when the view is in no window.
    bool show(const std::shared_ptr<ViewController>& content, const Settings& settings, bool animated);
    void dismiss(bool animated);
    // The window's bounds changed: `willReposition` may move the anchor, then the popover is placed again.
    void reposition();
    // New content size or settings while shown.
    void update(const Settings& settings);

    bool isVisible() const { return visible_; }
    unsigned long arrowDirection() const { return placement_.direction; }
    const PopoverPlacement& placement() const { return placement_; }
    const std::shared_ptr<View>& popoverView() const { return popover_; }
    const std::shared_ptr<View>& backgroundView() const { return background_; }

    std::function<bool()> shouldDismiss;
    std::function<void()> didDismiss;
    std::function<void(Rect& rect, std::shared_ptr<View>& view)> willReposition;

private:
    void layout();
    void userTappedOutside();
    class Catcher;
    Settings settings_;
    std::shared_ptr<ViewController> content_;
    std::shared_ptr<View> catcher_;
    std::shared_ptr<View> popover_;
    std::shared_ptr<View> background_;
    std::weak_ptr<Window> window_;
    PopoverPlacement placement_;
    bool visible_ = false;
    ns::Connection windowBoundsObserver_; // while shown
};

} // namespace ui
