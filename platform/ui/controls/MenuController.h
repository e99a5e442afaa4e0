#pragma once

#include "platform/foundation/objects/Selector.h"
#include "platform/ui/kernel/Geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;
class Button;

// One command of the edit menu.
struct MenuItem {
    std::string title;
    ns::Selector action;
};

// The edit menu: a bar of commands over a rectangle of a view, shown in that view's window. A command
// hides the menu, then runs; a touch anywhere else only hides it. Each hide posts the did-hide notice
// (no object). Main thread.
class MenuController {
public:
    static constexpr const char* kDidHideMenuNotification = "UIMenuControllerDidHideMenuNotification";
    static MenuController& sharedMenuController();

    const std::vector<MenuItem>& menuItems() const { return items_; }
    void setMenuItems(std::vector<MenuItem> items) { items_ = std::move(items); }
    // The rectangle in the view's coordinates; the menu points at it when it next shows.
    void setTargetRect(const Rect& rect, const std::shared_ptr<View>& inView);
    bool isMenuVisible() const { return visible_; }
    // Animated, the bar fades in or out over 0.25 s on the clock.
    void setMenuVisible(bool visible, bool animated);
    // In the window's coordinates; empty while hidden.
    Rect menuFrame() const;
    // The bar's buttons in item order, while shown.
    const std::vector<std::shared_ptr<Button>>& itemButtons() const { return buttons_; }

private:
    void show(bool animated);
    void hide(bool animated);

    std::vector<MenuItem> items_;
    Rect targetRect_;
    std::weak_ptr<View> targetView_;
    bool visible_ = false;
    std::shared_ptr<View> catcher_;
    std::shared_ptr<View> bar_;
    std::vector<std::shared_ptr<Button>> buttons_;
};

} // namespace ui
