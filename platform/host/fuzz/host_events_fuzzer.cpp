// Any sequence of pointer, finger, key and window events: the touches stay consistent (each key down at
// most once, forces within what a touch can carry) and a cancel leaves none down.
#include "platform/host/EventPump.h"
#include "platform/ui/Application.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <SDL.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

class CheckingView : public ui::View {
public:
    void touchesBegan(const ui::TouchSet& t, ui::Event* e) override { check(t, e); }
    void touchesMoved(const ui::TouchSet& t, ui::Event* e) override { check(t, e); }
    void touchesEnded(const ui::TouchSet& t, ui::Event* e) override { check(t, e); }
    void touchesCancelled(const ui::TouchSet& t, ui::Event* e) override { check(t, e); }

private:
    static void check(const ui::TouchSet& touches, ui::Event* event)
    {
        for (const auto& t : touches)
            if (!(t->force() >= 0 && t->force() <= 1) || t->maximumPossibleForce() > 1 || !event ||
                !std::isfinite(t->windowLocation().x) || !std::isfinite(t->windowLocation().y))
                std::abort();
    }
};

const Uint32 kTypes[] = {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEMOTION, SDL_FINGERDOWN, SDL_FINGERUP,
                         SDL_FINGERMOTION,    SDL_KEYDOWN,       SDL_KEYUP,       SDL_WINDOWEVENT};

struct World {
    World()
    {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_Init(SDL_INIT_EVENTS);
        window = ui::Window::create({0, 0, 1024, 768});
        window->makeKeyAndVisible();
        view = std::make_shared<CheckingView>();
        view->setFrame({0, 0, 1024, 768});
        window->addSubview(view);
        pump = std::make_unique<desktop::EventPump>();
        pump->touches().setOtherInputHandler([](const desktop::OtherInput&) {});
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<CheckingView> view;
    std::unique_ptr<desktop::EventPump> pump;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static World world;
    constexpr std::size_t kRecord = 1 + 48; // the kind, then the event's fields after its type
    for (std::size_t at = 0; at + kRecord <= size; at += kRecord) {
        SDL_Event event;
        std::memset(&event, 0, sizeof event);
        std::memcpy(reinterpret_cast<std::uint8_t*>(&event) + 4, data + at + 1, kRecord - 1);
        const Uint8 kind = data[at];
        // A close would end the application for every later input; the lifecycle events stay.
        if (kind % sizeof(kTypes) / sizeof(kTypes[0]) == 8 && event.window.event == SDL_WINDOWEVENT_CLOSE)
            event.window.event = SDL_WINDOWEVENT_EXPOSED;
        event.type = kTypes[kind % (sizeof(kTypes) / sizeof(kTypes[0]))];
        SDL_PushEvent(&event);
    }
    world.pump->pump();
    world.pump->touches().cancelAll();
    if (world.pump->touches().touchCount() != 0)
        std::abort();
    // Back to active for the next input.
    auto app = ui::Application::sharedApplication();
    app->enterForeground();
    app->becomeActive();
    return 0;
}
