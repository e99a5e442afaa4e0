/*
 * Keeps a list of child controllers, the index of the selected one, and that child's view beneath
 * a bar of buttons. A tap goes through tapped, which consults the delegate, then setSelectedIndex,
 * then show, which swaps the views and marks the button; a selection made by code enters at
 * setSelectedIndex. Until the view is loaded a change only updates the list and the index, and
 * loadView then builds the bar and shows the selected child. The weak shown_ records whose view is
 * in place, so it can lag behind selected_ until show runs.
 */
#include "platform/ui/containers/TabBarController.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Screen.h"

#include <algorithm>

namespace ui {

std::shared_ptr<TabBar> TabBar::create()
{
    auto bar = make<TabBar>();
    bar->setBackgroundColor(Color{0.97, 0.97, 0.97, 1});
    return bar;
}

void TabBar::layoutSubviews()
{
    const Rect b = bounds();
    // Without buttons there is nothing to place and no count to divide by.
    if (buttons_.empty()) {
        return;
    }
    // Equal shares of the bar: 1024 wide with four buttons gives 256 each, at x 0, 256, 512 and
    // 768.
    const double width = b.size.width / static_cast<double>(buttons_.size());
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setFrame({b.origin.x + width * static_cast<double>(i), b.origin.y, width, b.size.height});
    }
}

std::shared_ptr<TabBarController> TabBarController::create()
{
    return make<TabBarController>();
}

// Made on first use, so a caller can set up the bar before the view is loaded; loadView then adds
// that same bar.
std::shared_ptr<TabBar> TabBarController::tabBar()
{
    if (!tabBar_) {
        tabBar_ = TabBar::create();
    }
    return tabBar_;
}

void TabBarController::loadView()
{
    auto root = View::create(Screen::mainScreen()->bounds());
    setView(root);
    // The bar goes in before show runs, since show puts the child's view beneath it and reads
    // tabBar_ directly.
    root->addSubview(tabBar());
    rebuildBar();
    if (selected_ != kNotFound) {
        show(selected_);
    }
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool)
{
    // A shown child that is not in the new list leaves the screen first, while it still has its
    // parent. Its disappearance calls enclose the removal of its view, and are sent only if this
    // controller is itself visible.
    if (auto shown = shown_.lock();
        shown && std::find(controllers.begin(), controllers.end(), shown) == controllers.end()) {
        const bool visible = isVisible();
        if (visible) {
            shown->beginAppearanceTransition(false, false);
        }
        if (auto v = shown->viewIfLoaded()) {
            v->removeFromSuperview();
        }
        if (visible) {
            shown->endAppearanceTransition();
        }
        shown_.reset();
    }
    // Compares against the old list, so it must run before controllers_ is overwritten. Children
    // in both lists keep their parent.
    for (auto& old : controllers_) {
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) {
            old->removeFromParentViewController();
        }
    }
    controllers_ = std::move(controllers);
    for (auto& child : controllers_) {
        addChildViewController(child);
        child->didMoveToParentViewController(this);
    }
    // With index 2 selected, a new list of two falls back to 0 and a list of three keeps 2.
    // kNotFound is the largest size_t, so it fails the range test too and the first children ever
    // set select 0.
    selected_ = controllers_.empty() ? kNotFound : (selected_ < controllers_.size() ? selected_ : 0);
    if (isViewLoaded()) {
        rebuildBar();
        if (selected_ != kNotFound) {
            show(selected_);
        }
    }
}

void TabBarController::setSelectedIndex(std::size_t index)
{
    // This also turns away kNotFound, so the selection can't be cleared from here.
    if (index >= controllers_.size()) {
        return;
    }
    selected_ = index;
    if (isViewLoaded()) {
        show(index);
    }
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const
{
    return selected_ < controllers_.size() ? controllers_[selected_] : nullptr;
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller)
{
    auto it = std::find(controllers_.begin(), controllers_.end(), controller);
    if (it != controllers_.end()) {
        setSelectedIndex(static_cast<std::size_t>(it - controllers_.begin()));
    }
}

Rect TabBarController::childFrame()
{
    Rect frame = view()->bounds();
    // In a 768 high view the child gets 719 above a visible bar, or all 768 when the bar is
    // hidden. A view shorter than the bar gives height 0, not a negative one.
    if (!tabBar()->isHidden()) {
        frame.size.height = std::max(0.0, frame.size.height - TabBar::kHeight);
    }
    return frame;
}

// Needs an index in range and a bar already made. When the child is already shown the swap is
// skipped, but the buttons are still marked, because rebuildBar may just have replaced them.
void TabBarController::show(std::size_t index)
{
    auto next = controllers_[index];
    auto shown = shown_.lock();
    if (shown != next) {
        const bool visible = isVisible();
        if (shown) {
            if (visible) {
                shown->beginAppearanceTransition(false, false);
            }
            if (auto v = shown->viewIfLoaded()) {
                v->removeFromSuperview();
            }
            if (visible) {
                shown->endAppearanceTransition();
            }
        }
        auto childView = next->view();
        childView->setFrame(childFrame());
        // Index 0 puts the child at the back, so the bar stays above it.
        view()->insertSubview(childView, 0);
        // Recorded before the appearance calls, so if they lead to selecting this child again it
        // counts as shown and is not inserted twice.
        shown_ = next;
        if (visible) {
            next->beginAppearanceTransition(true, false);
            next->endAppearanceTransition();
        }
    }
    for (std::size_t i = 0; i < tabBar_->buttons_.size(); ++i) {
        tabBar_->buttons_[i]->setSelected(i == index);
    }
}

// A refusal by the delegate leaves both the index and the buttons as they were. Tapping the tab
// already selected still asks and tells the delegate.
void TabBarController::tapped(std::size_t index)
{
    if (index >= controllers_.size()) {
        return;
    }
    auto d = delegate();
    if (d && !d->tabBarControllerShouldSelectViewController(*this, *controllers_[index])) {
        return;
    }
    setSelectedIndex(index);
    if (d) {
        d->tabBarControllerDidSelectViewController(*this, *controllers_[index]);
    }
}

void TabBarController::rebuildBar()
{
    auto bar = tabBar();
    for (auto& b : bar->buttons_) {
        b->removeFromSuperview();
    }
    bar->buttons_.clear();
    // The controller owns the bar and the bar its buttons, so a strong capture held by a button
    // would keep all of them alive in a cycle.
    std::weak_ptr<ns::Object> weakSelf = shared_from_this();
    for (std::size_t i = 0; i < controllers_.size(); ++i) {
        auto button = Button::buttonWithType(ButtonType::System);
        button->setTitle(controllers_[i]->title(), ControlStateNormal);
        button->setTitleColor(Color{0.57, 0.57, 0.57, 1}, ControlStateNormal);
        button->setTitleColor(bar->tintColor(), ControlStateSelected);
        // The index is part of the selector's name, tab:0, tab:1 and so on, which tells apart
        // selectors that share this controller as target.
        button->addTarget(ns::Selector(this, "tab:" + std::to_string(i),
                                       [weakSelf, i] {
                                           if (auto self =
                                                   std::static_pointer_cast<TabBarController>(weakSelf.lock())) {
                                               self->tapped(i);
                                           }
                                       }),
                          ControlEventTouchUpInside);
        bar->addSubview(button);
        bar->buttons_.push_back(button);
    }
    bar->setNeedsLayout();
}

void TabBarController::viewDidLayoutSubviews()
{
    const Rect b = view()->bounds();
    // The bar sits on the bottom edge: in a view 768 high it starts at y 719, where childFrame
    // ends the child.
    tabBar()->setFrame({b.origin.x, b.maxY() - TabBar::kHeight, b.size.width, TabBar::kHeight});
    if (auto shown = shown_.lock(); shown && shown->viewIfLoaded()) {
        shown->viewIfLoaded()->setFrame(childFrame());
    }
}

} // namespace ui
