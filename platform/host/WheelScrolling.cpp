#include "platform/host/WheelScrolling.h"

#include "platform/host/TouchMapper.h"

#include "platform/ui/kernel/Application.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/kernel/Window.h"

namespace desktop {

namespace {
constexpr double kNotch = 40;
} // namespace

bool scrollViewTakesWheel(const SDL_MouseWheelEvent& w, SDL_Keymod modifiers)
{
    if (w.which == SDL_TOUCH_MOUSEID || (modifiers & KMOD_CTRL))
        return false;
    double dx = w.preciseX, dy = w.preciseY;
    if (w.direction == SDL_MOUSEWHEEL_FLIPPED) {
        dx = -dx;
        dy = -dy;
    }
    if ((modifiers & KMOD_SHIFT) && dx == 0) {
        dx = -dy;
        dy = 0;
    }
    // The wheel turned away from the user shows what is above: the offset goes down.
    const ui::Point delta{dx * kNotch, -dy * kNotch};
    const ui::Point at = interfacePoint({double(w.mouseX), double(w.mouseY)});
    auto app = ui::Application::sharedApplication();
    auto window = app->windowAtScreenPoint(at);
    if (!window)
        window = app->keyWindow();
    if (!window)
        return false;
    const auto under = window->hitTest(at, nullptr);
    for (ui::View* view = under.get(); view; view = view->superview()) {
        auto* scroll = dynamic_cast<ui::ScrollView*>(view);
        if (scroll && scroll->canScrollBy(delta)) {
            scroll->scrollByWheel(delta);
            return true;
        }
    }
    // Where nothing under the pointer moves that way, a plain wheel turns a sideways pager, as most mice have
    // no sideways wheel.
    const ui::Point sideways{delta.y, 0};
    if (delta.x == 0 && delta.y != 0) {
        for (ui::View* view = under.get(); view; view = view->superview()) {
            auto* scroll = dynamic_cast<ui::ScrollView*>(view);
            if (scroll && scroll->isPagingEnabled() && scroll->canScrollBy(sideways)) {
                scroll->scrollByWheel(sideways);
                return true;
            }
        }
    }
    // A list that scrolls that way but stands at its end keeps the notch, as a desktop's list stops there: the
    // pan the wheel would become pulled it on past its end, half a notch at a time, between the screen's pixels.
    for (ui::View* view = under.get(); view; view = view->superview()) {
        auto* scroll = dynamic_cast<ui::ScrollView*>(view);
        if (scroll && scroll->canScrollBy({-delta.x, -delta.y}))
            return true;
    }
    return false;
}

} // namespace desktop
