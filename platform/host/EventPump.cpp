#include "platform/host/EventPump.h"

#include "platform/ca/Layer.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/host/WheelScrolling.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cmath>

namespace desktop {

namespace {
// A wheel whose precise turn is no number turns by its whole notches.
void keepWheelFinite(SDL_MouseWheelEvent& wheel)
{
    if (!std::isfinite(wheel.preciseX))
        wheel.preciseX = float(wheel.x);
    if (!std::isfinite(wheel.preciseY))
        wheel.preciseY = float(wheel.y);
}
// Layers that draw themselves at the screen's scale draw again at its new one, so that text and drawn shapes
// stay sharp; pictures and GL layers keep their pixels.
void pumpRedrawAtScale(ca::Layer& layer, double from, double to)
{
    if (layer.contentsScale() == from && layer.drawsInContext()) {
        layer.setContentsScale(to);
        layer.setNeedsDisplay();
    }
    for (const auto& sub : layer.sublayers())
        pumpRedrawAtScale(*sub, from, to);
    if (auto mask = layer.mask())
        pumpRedrawAtScale(*mask, from, to);
}
} // namespace

EventPump::EventPump()
{
    gestures_.setCatchUp([this] { pump(); });
    // Touches that are down when the application resigns end as cancelled, whatever made it resign.
    resignActiveObserver_ = ns::NotificationCenter::defaultCenter().addObserver(
        ui::ApplicationWillResignActiveNotification, nullptr, [this](const ns::Notification&) {
            gestures_.cancel();
            touches_.cancelAll();
        });
}

bool EventPump::takeExposed()
{
    bool exposed = exposed_;
    exposed_ = false;
    return exposed;
}

int EventPump::pump()
{
    int count = 0;
    SDL_Event event;
    const EventClock clock = EventClock::now();
    text_.sync();
    while (SDL_PollEvent(&event)) {
        ++count;
        auto app = ui::Application::sharedApplication();
        if (app->isClosing())
            continue;
        if (event.type == SDL_SYSWMEVENT) {
            noteWindowSystemEvent(event, clock);
            continue;
        }
        EventClock stamped = clock;
        stamped.exact = pendingStamp_;
        pendingStamp_.reset();
        if (event.type == SDL_MOUSEWHEEL)
            keepWheelFinite(event.wheel);
        if (event.type == SDL_QUIT) {
            app->requestClose();
        } else if (event.type == SDL_WINDOWEVENT) {
            handleWindowEvent(event);
        } else if (event.type == SDL_MOUSEWHEEL && !gestures_.isWheelPanning() &&
                   scrollViewTakesWheel(event.wheel, SDL_Keymod(heldModifiers()))) {
            // A scroll view under the pointer moved. Not while the wheel's pan runs: a list at its end that the
            // pan pulls, or that has grown meanwhile, would move by both, the pan throwing back what the notches
            // scrolled since it began.
        } else if (!text_.handle(event) && !gestures_.handle(event, stamped)) {
            touches_.handle(event, stamped);
        }
    }
    // A tap may have begun or ended editing.
    text_.sync();
    return count;
}

void EventPump::noteWindowSystemEvent(const SDL_Event& event, const EventClock& clock)
{
    pendingStamp_.reset();
#if defined(SDL_VIDEO_DRIVER_X11)
    const SDL_SysWMmsg* message = event.syswm.msg;
    if (!message || message->subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& x = message->msg.x11.event;
    Time time = 0;
    if (x.type == MotionNotify)
        time = x.xmotion.time;
    else if (x.type == ButtonPress || x.type == ButtonRelease)
        time = x.xbutton.time;
    else
        return;
    const double server = double(std::uint32_t(time)) / 1000;
    const double lag = clock.seconds - server;
    // A lag more than a second off is a new reckoning: the server's counter wrapped, or the clock jumped.
    if (!serverOffset_ || lag < *serverOffset_ || lag - *serverOffset_ > 1)
        serverOffset_ = lag;
    pendingStamp_ = server + *serverOffset_;
#else
    (void)event;
    (void)clock;
#endif
}

void EventPump::resize(double width, double height)
{
    // A wide window holds the device on its side (the interface's landscape right), a tall one upright.
    const auto orientation =
        width >= height ? ns::Device::Orientation::LandscapeLeft : ns::Device::Orientation::Portrait;
    // A desktop window's new shape is there at once: nothing animates, so the next touch and frame see it.
    auto app = ui::Application::sharedApplication();
    auto screen = ui::Screen::mainScreen();
    const double scale = screen->scale();
    ui::View::performWithoutAnimation([&] { app->screenDidChangeSize({width, height}, orientation); });
    if (screen->scale() != scale) {
        for (const auto& window : app->windows()) {
            pumpRedrawAtScale(*window->layer(), scale, screen->scale());
            ui::followScreenScale(*window);
        }
    }
}

void EventPump::handleWindowEvent(const SDL_Event& event)
{
    auto app = ui::Application::sharedApplication();
    switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        app->becomeActive();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        app->resignActive();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        app->enterBackground();
        break;
    case SDL_WINDOWEVENT_RESTORED:
        // Back from the background it also becomes active.
        app->enterForeground();
        exposed_ = true;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        app->requestClose();
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Touches that are down were made in the old layout.
        gestures_.cancel();
        touches_.cancelAll();
        resize(event.window.data1, event.window.data2);
        exposed_ = true;
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
        exposed_ = true;
        break;
    default:
        break;
    }
}

} // namespace desktop
