#include "platform/host/EventPump.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"

#include <SDL.h>

namespace desktop {

EventPump::EventPump()
{
    // Touches that are down when the application resigns end as cancelled, whatever made it resign.
    ns::NotificationCenter::defaultCenter().addObserver(this, ui::ApplicationWillResignActiveNotification, nullptr,
                                                        [this](const ns::Notification&) { touches_.cancelAll(); });
}

EventPump::~EventPump()
{
    ns::NotificationCenter::defaultCenter().removeObserver(this);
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
    while (SDL_PollEvent(&event)) {
        ++count;
        auto app = ui::Application::sharedApplication();
        if (app->isClosing())
            continue;
        if (event.type == SDL_QUIT) {
            app->requestClose();
        } else if (event.type == SDL_WINDOWEVENT) {
            handleWindowEvent(event.window.event);
        } else {
            touches_.handle(event);
        }
    }
    return count;
}

void EventPump::handleWindowEvent(int event)
{
    auto app = ui::Application::sharedApplication();
    switch (event) {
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
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        exposed_ = true;
        break;
    default:
        break;
    }
}

} // namespace desktop
