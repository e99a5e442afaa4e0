#include "platform/host/WheelScrolling.h"

#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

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
    const ui::Point at{double(w.mouseX), double(w.mouseY)};
    auto app = ui::Application::sharedApplication();
    auto window = app->windowAtScreenPoint(at);
    if (!window)
        window = app->keyWindow();
    if (!window)
        return false;
    for (ui::View* view = window->hitTest(at, nullptr).get(); view; view = view->superview()) {
        auto* scroll = dynamic_cast<ui::ScrollView*>(view);
        if (scroll && scroll->canScrollBy(delta)) {
            scroll->scrollByWheel(delta);
            return true;
        }
    }
    return false;
}

} // namespace desktop
