#include "platform/host/DesktopHost.h"

#include "platform/ca/Compositor.h"
#include "platform/ca/DisplayLink.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/host/FramePresenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#define EGL_NO_X11
#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <exception>

namespace desktop {

namespace {
// Xvfb's swap does not wait for a display, so the host paces itself.
constexpr auto kFrameInterval =
    std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(1.0 / 60));
} // namespace

std::unique_ptr<DesktopHost> DesktopHost::start(std::string* failure)
{
    std::string reason;
    std::unique_ptr<DesktopHost> host(new DesktopHost());
    if (!host->open(reason)) {
        if (failure)
            *failure = reason;
        return nullptr;
    }
    return host;
}

bool DesktopHost::open(std::string& failure)
{
    // SIGTERM and Ctrl-C stay with the program's own waiter, which makes them the same close request as
    // the window's button.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Each pointer arrives once: no mouse made from touches, no touches made from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Without a window system to talk to, SDL would fall back to its offscreen driver, and probing for one
    // that is not there prints complaints of its own; a driver the user names is tried as asked.
    const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    if (!driverChosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        failure = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        failure = SDL_GetError();
        return false;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
        failure = "SDL found no window system, only its " + driver + " driver";
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = SDL_CreateWindow("Pelloc", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth, kWindowHeight,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    if (!window_) {
        failure = SDL_GetError();
        return false;
    }
    previousDisplay_ = eglGetCurrentDisplay();
    previousDraw_ = eglGetCurrentSurface(EGL_DRAW);
    previousRead_ = eglGetCurrentSurface(EGL_READ);
    previousContext_ = eglGetCurrentContext();
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        failure = SDL_GetError();
        return false;
    }
    if (SDL_GL_MakeCurrent(window_, context_) != 0) {
        failure = SDL_GetError();
        return false;
    }
    // The frame timer paces; a swap that waited would sleep outside the run loop.
    SDL_GL_SetSwapInterval(0);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    glVersion_ = version ? version : "";
    presenter_ = std::make_unique<FramePresenter>();
    const bool ready = presenter_->isReady();
    releaseCurrent();
    if (!ready) {
        failure = "the host's shader does not build on " + glVersion_;
        return false;
    }

    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
    scale_ = width > 0 ? static_cast<double>(drawableWidth_) / width : 1.0;
    auto screen = ui::Screen::mainScreen();
    screen->setBounds({0, 0, static_cast<double>(width), static_cast<double>(height)});
    screen->setScale(scale_);

    ca::DisplayLink::setFramesPresentedByHost(true);
    timer_ = ns::Timer::create(kFrameInterval, true, [this](ns::Timer&) { tick(); });
    ns::RunLoop::main().addTimer(timer_, ns::RunLoopMode::Common);
    return true;
}

DesktopHost::~DesktopHost()
{
    if (timer_) {
        timer_->invalidate();
        ca::DisplayLink::setFramesPresentedByHost(false);
    }
    if (presenter_ && makeCurrent()) {
        presenter_.reset();
        releaseCurrent();
    }
    if (context_)
        SDL_GL_DeleteContext(context_);
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_Quit();
}

bool DesktopHost::makeCurrent()
{
    // Whatever the engine had current on this thread is put back after the frame.
    previousDisplay_ = eglGetCurrentDisplay();
    previousDraw_ = eglGetCurrentSurface(EGL_DRAW);
    previousRead_ = eglGetCurrentSurface(EGL_READ);
    previousContext_ = eglGetCurrentContext();
    return SDL_GL_MakeCurrent(window_, context_) == 0;
}

void DesktopHost::releaseCurrent()
{
    // Released through SDL, so that it never thinks its context is still current once the engine's is.
    SDL_GL_MakeCurrent(window_, nullptr);
    if (previousContext_ != EGL_NO_CONTEXT && previousDisplay_ != EGL_NO_DISPLAY)
        eglMakeCurrent(previousDisplay_, previousDraw_, previousRead_, previousContext_);
    previousContext_ = nullptr;
    previousDisplay_ = nullptr;
}

void DesktopHost::tick()
{
    pump_.pump();
    auto app = ui::Application::sharedApplication();
    // A minimised window shows nothing, and nothing is presented after the close request.
    if (app->isClosing() || app->applicationState() == ui::ApplicationState::Background)
        return;
    const bool exposed = pump_.takeExposed();
    if (!exposed && !ca::DisplayLink::hasRunningLinks() && ca::Layer::changeCount() == lastChange_)
        return;
    presentFrame();
    ca::DisplayLink::framePresented();
}

void DesktopHost::presentFrame()
{
    present(composite());
}

cg::Image DesktopHost::composite()
{
    // Read before the layers are: a change made while they are drawn (the engine's threads present into GL
    // layers at any time) is then presented by the next frame instead of being taken as shown.
    const auto change = ca::Layer::changeCount();
    cg::Image picture;
    if (auto window = ui::Application::sharedApplication()->keyWindow()) {
        try {
            picture = ca::Compositor::renderImage(*window->layer(), scale_);
        } catch (const std::exception& e) {
            ns::log(ns::LogLevel::Error, std::string("desktop host: compositing failed: ") + e.what());
        }
    }
    lastChange_ = change;
    return picture;
}

void DesktopHost::present(const cg::Image& picture)
{
    if (!makeCurrent()) {
        ns::log(ns::LogLevel::Error, std::string("desktop host: ") + SDL_GetError());
        releaseCurrent();
        return;
    }
    presenter_->draw(picture, drawableWidth_, drawableHeight_);
    SDL_GL_SwapWindow(window_);
    releaseCurrent();
    ++frames_;
}

} // namespace desktop
