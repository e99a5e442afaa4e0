#pragma once

#include <memory>
#include <string>

namespace ui {
class View;
class ViewController;
} // namespace ui

// Posted with no object by showStatusBar and hideStatusBar, for a host that manages the status bar.
extern const char* const GXStatusBarShouldShowNotification;
extern const char* const GXStatusBarShouldHideNotification;

enum class GXViewVisibility { Partly, Fully };

// Searches over the view and controller trees.
class GXViewUtilities {
public:
    GXViewUtilities() = delete;
    // The last subview taken out, again and again, until none is left.
    static void removeAllSubviewsFromView(ui::View& view);
    // The view itself when it is the first responder, else the first subview (depth first) that is or holds it.
    [[nodiscard]] static std::shared_ptr<ui::View> findFirstResponderInView(ui::View& view);
    // The first view controller on the view's responder chain (its own, or a superview's), or none.
    [[nodiscard]] static std::shared_ptr<ui::ViewController> viewControllerForView(const ui::View& view);
    // Up through what each presents (not what is being dismissed); a navigation controller there gives its top.
    [[nodiscard]] static std::shared_ptr<ui::ViewController>
    topMostViewControllerFromViewController(const std::shared_ptr<ui::ViewController>& controller);
    // The view itself or the first match of a depth-first search of its subviews in order, by class name.
    [[nodiscard]] static std::shared_ptr<ui::View> subviewWithClassNameInView(ui::View& view,
                                                                              const std::string& className);
    // The view itself or its nearest superview of that class name.
    [[nodiscard]] static std::shared_ptr<ui::View> ancestorWithClassNameInView(ui::View& view,
                                                                               const std::string& className);
    // The view itself or its nearest superview of that class or a subclass.
    template <class T> [[nodiscard]] static std::shared_ptr<T> ancestorWithKindOfClassInView(ui::View& view);
    // No for a hidden, transparent, windowless, parentless or empty view; otherwise whether its bounds meet
    // the window's bounds (partly) or cover them (fully), in no common space, as the callers expect.
    [[nodiscard]] static bool isViewVisible(const ui::View& view, GXViewVisibility visibility);
    static void showStatusBar();
    static void hideStatusBar();

private:
    static std::shared_ptr<ui::View> sharedView(ui::View& view);
    static ui::View* superviewOf(const ui::View& view);
};

#include "platform/ui/kernel/View.h"

template <class T> std::shared_ptr<T> GXViewUtilities::ancestorWithKindOfClassInView(ui::View& view)
{
    for (ui::View* v = &view; v; v = superviewOf(*v))
        if (auto* match = dynamic_cast<T*>(v))
            return std::static_pointer_cast<T>(sharedView(*match));
    return nullptr;
}
