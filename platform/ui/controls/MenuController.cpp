#include "platform/ui/controls/MenuController.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Window.h"

#include <algorithm>

namespace ui {

namespace {

constexpr double kBarHeight = 36;
constexpr double kItemPadding = 12;
constexpr double kGap = 8;
constexpr double kFade = 0.25;

// Under the bar, over the whole window: a touch on it only hides the menu.
class MenuCatcher : public View {
public:
    static std::shared_ptr<MenuCatcher> create(const Rect& frame)
    {
        auto view = make<MenuCatcher>();
        view->setFrame(frame);
        return view;
    }
    const char* className() const override { return "MenuCatcher"; }
    void touchesBegan(const TouchSet&, Event*) override
    {
        MenuController::sharedMenuController().setMenuVisible(false, true);
    }

protected:
    friend class View;
    MenuCatcher() = default;
};

} // namespace

MenuController& MenuController::sharedMenuController()
{
    static MenuController instance;
    return instance;
}

void MenuController::setTargetRect(const Rect& rect, const std::shared_ptr<View>& inView)
{
    targetRect_ = rect;
    targetView_ = inView;
}

Rect MenuController::menuFrame() const
{
    return visible_ && bar_ ? bar_->frame() : Rect{};
}

void MenuController::setMenuVisible(bool visible, bool animated)
{
    if (visible == visible_) {
        return;
    }
    if (visible) {
        show(animated);
    } else {
        hide(animated);
    }
}

void MenuController::show(bool animated)
{
    auto view = targetView_.lock();
    Window* window = view ? view->window() : nullptr;
    if (!window || items_.empty()) {
        return;
    }
    visible_ = true;
    const Rect target = view->convertRectToView(targetRect_, nullptr);
    catcher_ = MenuCatcher::create(window->bounds());
    window->addSubview(catcher_);
    bar_ = View::create();
    bar_->setBackgroundColor(Color{0.1, 0.1, 0.1, 0.92});
    bar_->layer()->setCornerRadius(8);
    bar_->setClipsToBounds(true);
    bar_->setAccessibilityLabel("EditMenu");
    buttons_.clear();
    double x = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        auto button = Button::buttonWithType(ButtonType::Custom);
        button->setTitle(items_[i].title, ControlStateNormal);
        button->setTitleColor(Color{1, 1, 1, 1}, ControlStateNormal);
        button->titleLabel()->setFont(cg::Font::systemFont(14));
        button->setAccessibilityLabel(items_[i].title);
        const double width = std::ceil(button->sizeThatFits({0, 0}).width) + 2 * kItemPadding;
        button->setFrame({x, 0, width, kBarHeight});
        const ns::Selector action = items_[i].action;
        button->addTarget(ns::Selector(this, "menuItemTapped:",
                                       [this, action] {
                                           // The pressed button outlives the hide that removes it.
                                           auto keep = buttons_;
                                           setMenuVisible(false, false);
                                           action();
                                       }),
                          ControlEventTouchUpInside);
        bar_->addSubview(button);
        buttons_.push_back(button);
        x += width;
    }
    // Above the target, centred on it and kept inside the window; below it when there is no room above.
    const Rect bounds = window->bounds();
    const double left = std::clamp((target.minX() + target.maxX() - x) / 2, 0.0, std::max(0.0, bounds.width() - x));
    double top = target.minY() - kGap - kBarHeight;
    if (top < 0) {
        top = target.maxY() + kGap;
    }
    bar_->setFrame({left, top, x, kBarHeight});
    window->addSubview(bar_);
    if (animated) {
        bar_->setAlpha(0);
        auto bar = bar_;
        View::animateWithDuration(kFade, [bar] { bar->setAlpha(1); });
    }
}

void MenuController::hide(bool animated)
{
    visible_ = false;
    auto bar = std::move(bar_);
    auto catcher = std::move(catcher_);
    buttons_.clear();
    if (catcher) {
        catcher->removeFromSuperview();
    }
    if (bar) {
        if (animated) {
            View::animateWithDuration(
                kFade, [bar] { bar->setAlpha(0); }, [bar](bool) { bar->removeFromSuperview(); });
        } else {
            bar->removeFromSuperview();
        }
    }
    ns::NotificationCenter::defaultCenter().postNotificationName(kDidHideMenuNotification);
}

} // namespace ui
