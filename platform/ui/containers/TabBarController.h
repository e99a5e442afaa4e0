#pragma once

#include "platform/ui/kernel/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

class Button;
class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    // Asked before a tap on the bar selects a child; not asked when the index is set by code.
    virtual bool tabBarControllerShouldSelectViewController(TabBarController&, ViewController&) { return true; }
    virtual void tabBarControllerDidSelectViewController(TabBarController&, ViewController&) {}
};

// The bar along the bottom: one button per child, titled with the child's title, the selected one tinted.
class TabBar : public View {
public:
    static constexpr double kHeight = 49;
    static std::shared_ptr<TabBar> create();
    const char* className() const override { return "TabBar"; }
    Size sizeThatFits(Size size) const override { return {size.width, kHeight}; }
    void layoutSubviews() override;

protected:
    friend class View;
    friend class TabBarController;
    TabBar() = default;

private:
    std::vector<std::shared_ptr<Button>> buttons_;
};

// Holds its children side by side and shows the selected one's view above the bar; with the bar hidden the
// child fills the whole view. Only the shown child is on screen and hears of appearing.
class TabBarController : public ViewController {
public:
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
    static std::shared_ptr<TabBarController> create();
    const char* className() const override { return "TabBarController"; }

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return controllers_; }
    // The selection stays at its index when it is still in range, else goes to the first child.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    // kNotFound without children.
    std::size_t selectedIndex() const { return selected_; }
    // An index past the children is ignored.
    void setSelectedIndex(std::size_t index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& controller);

    std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TabBar> tabBar();

    void loadView() override;
    void viewDidLayoutSubviews() override;

protected:
    friend class ViewController;
    TabBarController() = default;

private:
    void show(std::size_t index);
    void rebuildBar();
    void tapped(std::size_t index);
    Rect childFrame();

    std::vector<std::shared_ptr<ViewController>> controllers_;
    std::size_t selected_ = kNotFound;
    // The child whose view is in this one's now.
    std::weak_ptr<ViewController> shown_;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
    std::shared_ptr<TabBar> tabBar_;
};

} // namespace ui
