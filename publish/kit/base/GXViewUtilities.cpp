#include "publish/kit/base/GXViewUtilities.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"

#include <algorithm>
#include <cstring>

const char* const GXStatusBarShouldShowNotification = "GXStatusBarShouldShowNotification";
const char* const GXStatusBarShouldHideNotification = "GXStatusBarShouldHideNotification";

std::shared_ptr<ui::View> GXViewUtilities::sharedView(ui::View& view)
{
    return std::static_pointer_cast<ui::View>(view.shared_from_this());
}

ui::View* GXViewUtilities::superviewOf(const ui::View& view)
{
    return view.superviewPtr().get();
}

void GXViewUtilities::removeAllSubviewsFromView(ui::View& view)
{
    while (!view.subviews().empty())
        view.subviews().back()->removeFromSuperview();
}

std::shared_ptr<ui::View> GXViewUtilities::findFirstResponderInView(ui::View& view)
{
    if (view.isFirstResponder())
        return sharedView(view);
    // A copy: a search changes nothing, but the list must not move under the walk.
    const auto subviews = view.subviews();
    for (const auto& subview : subviews)
        if (auto found = findFirstResponderInView(*subview))
            return found;
    return nullptr;
}

std::shared_ptr<ui::ViewController> GXViewUtilities::viewControllerForView(const ui::View& view)
{
    for (ui::Responder* responder = view.nextResponder(); responder; responder = responder->nextResponder())
        if (auto* controller = dynamic_cast<ui::ViewController*>(responder))
            return std::static_pointer_cast<ui::ViewController>(controller->shared_from_this());
    return nullptr;
}

std::shared_ptr<ui::ViewController>
GXViewUtilities::topMostViewControllerFromViewController(const std::shared_ptr<ui::ViewController>& controller)
{
    auto current = controller;
    if (!current)
        return nullptr;
    while (auto presented = current->presentedViewController()) {
        if (presented->isBeingDismissed())
            break;
        current = presented;
    }
    if (auto* navigation = dynamic_cast<ui::NavigationController*>(current.get()))
        return navigation->topViewController();
    return current;
}

std::shared_ptr<ui::View> GXViewUtilities::subviewWithClassNameInView(ui::View& view, const std::string& className)
{
    if (className == view.className())
        return sharedView(view);
    const auto subviews = view.subviews();
    for (const auto& subview : subviews)
        if (auto found = subviewWithClassNameInView(*subview, className))
            return found;
    return nullptr;
}

std::shared_ptr<ui::View> GXViewUtilities::ancestorWithClassNameInView(ui::View& view, const std::string& className)
{
    for (ui::View* v = &view; v; v = superviewOf(*v))
        if (className == v->className())
            return sharedView(*v);
    return nullptr;
}

bool GXViewUtilities::isViewVisible(const ui::View& view, GXViewVisibility visibility)
{
    const ui::Window* window = view.window();
    const ui::Rect bounds = view.bounds();
    const ui::Rect frame = view.frame();
    if (view.isHidden() || view.alpha() == 0 || !window || !view.superviewPtr() ||
        (bounds.size.width == 0 && bounds.size.height == 0) || (frame.size.width == 0 && frame.size.height == 0))
        return false;
    // The view's own bounds against the window's, with no conversion between the two.
    const ui::Rect w = window->bounds();
    const double left = std::max(bounds.minX(), w.minX()), right = std::min(bounds.maxX(), w.maxX());
    const double top = std::max(bounds.minY(), w.minY()), bottom = std::min(bounds.maxY(), w.maxY());
    const bool meets = right > left && bottom > top;
    if (visibility == GXViewVisibility::Partly)
        return meets;
    return meets && right - left == w.width() && bottom - top == w.height();
}

void GXViewUtilities::showStatusBar()
{
    ns::NotificationCenter::defaultCenter().postNotificationName(GXStatusBarShouldShowNotification);
}

void GXViewUtilities::hideStatusBar()
{
    ns::NotificationCenter::defaultCenter().postNotificationName(GXStatusBarShouldHideNotification);
}
