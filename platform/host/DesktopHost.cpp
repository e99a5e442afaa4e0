#include "platform/host/DesktopHost.h"

#include "platform/host/ClipboardImages.h"

#include "platform/ca/DisplayLink.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OnDemandLibrary.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/gl/WindowSystemDisplay.h"
#include "platform/host/ContextThread.h"
#include "platform/host/FramePresenter.h"
#include "platform/host/InputWatcher.h"
#include "platform/host/SharedMemoryPresenter.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstddef>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace desktop {

namespace {
// Xvfb's swap does not wait for a display, so the host paces itself.
constexpr double kFrameSeconds = 1.0 / 60;
constexpr auto kFrameInterval =
    std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(kFrameSeconds));

// eglSwapBuffersWithDamageKHR and its EXT twin: the rectangles count from the surface's bottom left.
using SwapBuffersWithDamage = EGLBoolean (*)(EGLDisplay, EGLSurface, const EGLint*, EGLint);

double now()
{
    return std::chrono::duration<double>(ns::Clock::current()->now().time_since_epoch()).count();
}

ns::Clock::Duration seconds(double s)
{
    return std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(s));
}

// The engine's display made on the window system ahead of the host's start, on the main thread's behalf.
std::future<void*>& prepared()
{
    static std::future<void*> display;
    return display;
}

// Making the engine's display on the window system loads the GL driver, which takes as long as SDL's own start: it
// is made meanwhile, where SDL is to be on X (the window's surface is made on it), after the libraries asked for
// ahead before it (SDL's among them), which it would otherwise hold up. Empty where it will not.
std::future<void*> beginSharedDisplay()
{
    const char* named = std::getenv("SDL_VIDEODRIVER");
    const bool onX =
        (!named || std::string(named) == "x11") && std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    if (!onX)
        return {};
    auto made = std::make_shared<std::promise<void*>>();
    std::future<void*> display = made->get_future();
    ns::loadAhead([made] { made->set_value(gles::useX11Display()); });
    return display;
}
} // namespace

void DesktopHost::prepare()
{
    if (!prepared().valid())
        prepared() = beginSharedDisplay();
}

bool DesktopHost::windowSystemNamed()
{
    return std::getenv("SDL_VIDEODRIVER") || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

std::unique_ptr<DesktopHost> DesktopHost::start(std::string* failure, HostDisplay display)
{
    auto host = openWindow(failure, display);
    if (host && !host->finishStart(failure))
        return nullptr;
    return host;
}

std::unique_ptr<DesktopHost> DesktopHost::openWindow(std::string* failure, HostDisplay display)
{
    std::string reason;
    std::unique_ptr<DesktopHost> host(new DesktopHost());
    if (!host->open(display, reason)) {
        if (failure)
            *failure = reason;
        return nullptr;
    }
    return host;
}

void DesktopHost::beginFinish()
{
    if (contextMade_.valid() || !onX_)
        return;
    // What the surface needs of SDL's connection is read here, on the main thread; the rest is EGL's, on the
    // engine's display or a connection of the host's own.
    WindowTarget target;
    std::string reason;
    if (!readWindowTarget(target, reason)) {
        std::promise<std::string> failed;
        failed.set_value(reason);
        contextMade_ = failed.get_future();
        return;
    }
    contextMade_ = std::async(std::launch::async, [this, target] {
        std::string failure;
        return makeContext(target, failure) ? std::string() : failure.empty() ? "no window context" : failure;
    });
}

bool DesktopHost::finishStart(std::string* failure)
{
    std::string reason;
    if (!openContext(reason)) {
        if (failure)
            *failure = reason;
        return false;
    }
    return true;
}

bool DesktopHost::open(HostDisplay display, std::string& failure)
{
    displayChoice_ = display;
    // Without a window system to talk to, SDL would fall back to its offscreen driver, and probing for one
    // that is not there prints complaints of its own; a driver the user names is tried as asked.
    if (!windowSystemNamed()) {
        failure = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    // SIGTERM and Ctrl-C stay with the program's own waiter, which makes them the same close request as
    // the window's button.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Each pointer arrives once: no mouse made from touches, no touches made from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // A press that comes as the window takes the focus is a touch like any other: SDL would drop one read within
    // 10 ms of the focus, so whether the first stroke into a window just clicked into began hung on when the
    // events were read.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (display == HostDisplay::SharedWithEngine)
        sharedDisplay_ = prepared().valid() ? std::move(prepared()) : beginSharedDisplay();
    sdlStarted_ = true;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        failure = SDL_GetError();
        return false;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
        failure = "SDL found no window system, only its " + driver + " driver";
        return false;
    }
    // On X the window's surface is made on an EGL display of ours, so SDL brings up no GL of its own; elsewhere
    // SDL's context serves.
    const bool onX = driver == "x11";
    if (!onX) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    }
    window_ = SDL_CreateWindow("Pelloc", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth, kWindowHeight,
                               (onX ? 0 : SDL_WINDOW_OPENGL) | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN |
                                   SDL_WINDOW_RESIZABLE);
    if (!window_) {
        failure = SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
    onX_ = onX;

    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
    // The window's own pixel density, as the window system reports it through SDL.
    density_ = width > 0 ? static_cast<double>(drawableWidth_) / width : 1.0;
    ui::scaleScreenToHost({kWindowWidth, kWindowHeight}, density_);
    EventPump::resize(width, height);
    return true;
}

bool DesktopHost::openContext(std::string& failure)
{
    if (onX_) {
        beginFinish();
        // What it found before any of it was made, or what making it found.
        failure = contextMade_.get();
        if (!failure.empty())
            return false;
    } else if (!openSdlContext(failure) || !makeContext(std::nullopt, failure)) {
        return false;
    }
    choosePresentPath();
    // The window system's own stamps of input events come through SDL's system events.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    ca::DisplayLink::setFramesPresentedByHost(true);
    ca::DisplayLink::setFrameRequestHandler([this] {
        ns::RunLoop::performOnMainThread(ns::Selector(this, "frameRequest", [this] { scheduleFrame(); }), false,
                                         ns::RunLoopMode::Common);
    });
    watchInput();
    scheduleFrame();
    return true;
}

bool DesktopHost::makeContext(const std::optional<WindowTarget>& target, std::string& failure)
{
    if (target && !openWindowSurface(displayChoice_, *target, failure))
        return false;
    // The window's context stays current on a thread of its own, so no frame binds the window's surface anew.
    contextThread_ = std::make_unique<ContextThread>(display_, surface_, context_);
    if (!contextThread_->bound()) {
        failure = "the window's GL context cannot be made current (EGL error " + std::to_string(eglGetError()) + ")";
        return false;
    }
    // Where the display can keep the window's pixels between swaps, a frame draws only what changed: a
    // software rasteriser otherwise draws the whole window again for every frame.
    if (!eglSurfaceAttrib(display_, surface_, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED))
        (void)eglGetError(); // not offered: each frame draws the whole drawable, which needs no error kept
    // Where the display takes the damage with the swap, only that part travels to the window system.
    const char* listed = eglQueryString(display_, EGL_EXTENSIONS);
    const std::string extensions = listed ? listed : "";
    const auto offers = [&](const char* name) {
        const std::string padded = " " + extensions + " ";
        return padded.find(std::string(" ") + name + " ") != std::string::npos;
    };
    if (offers("EGL_KHR_swap_buffers_with_damage"))
        swapWithDamage_ = reinterpret_cast<void*>(eglGetProcAddress("eglSwapBuffersWithDamageKHR"));
    else if (offers("EGL_EXT_swap_buffers_with_damage"))
        swapWithDamage_ = reinterpret_cast<void*>(eglGetProcAddress("eglSwapBuffersWithDamageEXT"));
    bool ready = false;
    const bool ran = contextThread_->run([&] {
        // The frame timer paces; a swap that waited would sleep outside the run loop.
        if (!eglSwapInterval(display_, 0))
            (void)eglGetError(); // a swap that waits for the display then paces itself, which loses nothing
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        glVersion_ = version ? version : "";
        presenter_ = std::make_unique<FramePresenter>();
        ready = presenter_->isReady();
    });
    if (!ran || !ready) {
        failure = "the host's shader does not build on " + glVersion_;
        return false;
    }
    return true;
}

bool DesktopHost::readWindowTarget(WindowTarget& target, std::string& failure)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) {
        failure = "the window is not an X window";
        return false;
    }
    ::Display* x = info.info.x11.display;
    target.window = info.info.x11.window;
    target.server = DisplayString(x);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(x, info.info.x11.window, &attributes) || !attributes.visual) {
        failure = "the X window's visual is unknown";
        return false;
    }
    target.visual = XVisualIDFromVisual(attributes.visual);
    return true;
}

bool DesktopHost::openWindowSurface(HostDisplay choice, const WindowTarget& target, std::string& failure)
{
    ::Window xWindow = target.window;
    EGLDisplay display = EGL_NO_DISPLAY;
    if (choice == HostDisplay::SharedWithEngine)
        display = sharedDisplay_.valid() ? sharedDisplay_.get() : gles::useX11Display();
    if (display == EGL_NO_DISPLAY) {
        // A display of the host's own, on a connection of its own that nothing else reads, let go with the host.
        ownConnection_ = XOpenDisplay(target.server.c_str());
        if (ownConnection_)
            display = eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, ownConnection_, nullptr);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
            failure = "no EGL display on the X display " + target.server;
            return false;
        }
        ownsDisplay_ = true;
    }
    display_ = display;
    // The config of the window's own visual; of those, one that can keep the pixels between swaps, and no alpha,
    // which an opaque window has no use for.
    const EGLint visual = static_cast<EGLint>(target.visual);
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_WINDOW_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_ES3_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(display, wanted, nullptr, 0, &count) || count <= 0) {
        failure = "the EGL display has no ES 3 window config";
        return false;
    }
    std::vector<EGLConfig> configs(static_cast<std::size_t>(count));
    if (!eglChooseConfig(display, wanted, configs.data(), count, &count))
        count = 0;
    EGLConfig chosen = nullptr;
    int best = -1;
    for (EGLint i = 0; i < count; ++i) {
        EGLint id = 0, surfaces = 0, alpha = 0;
        eglGetConfigAttrib(display, configs[i], EGL_NATIVE_VISUAL_ID, &id);
        eglGetConfigAttrib(display, configs[i], EGL_SURFACE_TYPE, &surfaces);
        eglGetConfigAttrib(display, configs[i], EGL_ALPHA_SIZE, &alpha);
        if (id != visual)
            continue;
        const int score = ((surfaces & EGL_SWAP_BEHAVIOR_PRESERVED_BIT) ? 2 : 0) + (alpha == 0 ? 1 : 0);
        if (score > best) {
            best = score;
            chosen = configs[i];
        }
    }
    if (!chosen) {
        failure = "no EGL config matches the window's visual";
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        failure = "EGL has no OpenGL ES";
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    context_ = eglCreateContext(display, chosen, EGL_NO_CONTEXT, contextAttributes);
    if (context_ == EGL_NO_CONTEXT) {
        context_ = nullptr;
        failure = "no ES 3 context on the window's config (EGL error " + std::to_string(eglGetError()) + ")";
        return false;
    }
    surface_ = eglCreatePlatformWindowSurface(display, chosen, &xWindow, nullptr);
    if (surface_ == EGL_NO_SURFACE) {
        surface_ = nullptr;
        failure = "no EGL surface on the window (EGL error " + std::to_string(eglGetError()) + ")";
        return false;
    }
    return true;
}

void DesktopHost::choosePresentPath()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // A swap with damage sends only the damage already; a software swap without it sends the whole window.
    if (!swapWithDamage_ && SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11)
        sharedMemory_ = SharedMemoryPresenter::open(info.info.x11.display, info.info.x11.window);
    path_ = sharedMemory_ ? PresentPath::SharedMemory : PresentPath::GLSwap;
    // The picture is drawn where the server takes it from.
    backing_.drawIn(sharedMemory_.get());
    ns::logDebug(std::string("desktop host: frames go up ") +
                 (sharedMemory_     ? "through memory shared with the X server, only what changed"
                  : swapWithDamage_ ? "by GL swaps that take the damage"
                                    : "by whole GL swaps"));
}

std::optional<FramePresenter::Placement> DesktopHost::placementFor(const ui::Size& host, const ui::Rect& part) const
{
    if (host.width <= 0 || host.height <= 0 || !hasPicture_)
        return std::nullopt;
    const double sx = drawableWidth_ / host.width, sy = drawableHeight_ / host.height;
    return FramePresenter::Placement{static_cast<int>(std::lround(part.minX() * sx)),
                                     static_cast<int>(std::lround(part.minY() * sy)), backing_.width(),
                                     backing_.height()};
}

bool DesktopHost::openSdlContext(std::string& failure)
{
    const EGLDisplay previousDisplay = eglGetCurrentDisplay();
    const EGLSurface previousDraw = eglGetCurrentSurface(EGL_DRAW), previousRead = eglGetCurrentSurface(EGL_READ);
    const EGLContext previousContext = eglGetCurrentContext();
    sdlContext_ = SDL_GL_CreateContext(window_);
    if (!sdlContext_ || SDL_GL_MakeCurrent(window_, sdlContext_) != 0) {
        failure = SDL_GetError();
        return false;
    }
    // SDL's context is EGL's underneath (the hint above); from here on the host binds it through EGL, and SDL is
    // told it is no longer current so that it never releases whatever the engine has current later.
    display_ = eglGetCurrentDisplay();
    surface_ = eglGetCurrentSurface(EGL_DRAW);
    context_ = eglGetCurrentContext();
    SDL_GL_MakeCurrent(window_, nullptr);
    if (previousContext != EGL_NO_CONTEXT)
        eglMakeCurrent(previousDisplay, previousDraw, previousRead, previousContext);
    if (display_ == EGL_NO_DISPLAY || surface_ == EGL_NO_SURFACE || context_ == EGL_NO_CONTEXT) {
        failure = "SDL's GL context is not an EGL one";
        return false;
    }
    return true;
}

void DesktopHost::watchInput()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        // Everything SDL reads comes through this connection; the pump empties Xlib's queue each time, so a
        // readable connection is the only sign of new input.
        // Pictures on the clipboard come through a reader of their own on the same display.
        clipboardImages_ = ClipboardImages::open(DisplayString(info.info.x11.display));
        if (clipboardImages_)
            clipboardImages_->install();
        watcher_ = std::make_unique<InputWatcher>(ConnectionNumber(info.info.x11.display), [this] {
            ns::RunLoop::performOnMainThread(ns::Selector(this, "input", [this] { inputArrived(); }), false,
                                             ns::RunLoopMode::Common);
        });
        return;
    }
    pollTimer_ = ns::Timer::create(kFrameInterval, true, [this](ns::Timer&) { inputArrived(); });
    ns::RunLoop::main().addTimer(pollTimer_, ns::RunLoopMode::Common);
}

void DesktopHost::pumpInput()
{
    const auto change = ca::Layer::changeCount();
    const auto sent = pump_.touches().sentCount();
    const double pumped = now();
    pump_.pump();
    const auto first = pump_.touches().takeFirstEventTime();
    if (first && !unshown_)
        unshown_ = UnshownInput{*first, pumped, now(), change, sent};
}

void DesktopHost::inputArrived()
{
    pumpInput();
    if (watcher_)
        watcher_->rearm();
    scheduleFrame();
}

bool DesktopHost::frameWanted()
{
    auto app = ui::Application::sharedApplication();
    // A minimised window shows nothing, and nothing is presented after the close request.
    if (app->isClosing() || app->applicationState() == ui::ApplicationState::Background)
        return false;
    return pump_.isExposed() || ca::DisplayLink::hasRunningLinks() || ca::Layer::changeCount() != lastChange_;
}

void DesktopHost::scheduleFrame()
{
    const bool showsInput = unshown_ && ca::Layer::changeCount() > unshown_->change;
    if (frameScheduled_) {
        // The change that shows new input may come after the input, while the next frame waits for its slot (the
        // engine draws the ink on threads of its own): that frame goes up at once all the same.
        if (!frameDelayed_ || !showsInput) {
            // While input waits unshown behind a frame put off, the next change asks for the frame again.
            if (frameDelayed_ && unshown_)
                ca::DisplayLink::armFrameRequest();
            return;
        }
        ns::RunLoop::main().cancelPreviousPerformRequests(this, "frame");
        frameScheduled_ = false;
    }
    if (!frameWanted()) {
        // Asleep until input or a change: a debug line names the intervals of the repeating timers the main loop
        // still holds, each of which wakes the program again and again (a delayed perform wakes it once).
        if (ns::logThreshold() <= ns::LogLevel::Debug) {
            std::string timers;
            for (auto interval : ns::RunLoop::main().repeatingTimerIntervals(ns::RunLoopMode::Common))
                timers += " " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(interval).count());
            ns::logDebug("desktop host: asleep, repeating timers (ms):" + (timers.empty() ? " none" : timers));
        }
        return;
    }
    frameScheduled_ = true;
    // What new input changed goes up at once, not at the next sixtieth of a second; other frames keep the pace.
    const double wait = lastFrame_ < 0 || showsInput ? 0 : std::max(0.0, lastFrame_ + kFrameSeconds - now());
    frameDelayed_ = wait > 0;
    if (frameDelayed_ && unshown_)
        ca::DisplayLink::armFrameRequest();
    ns::RunLoop::main().performSelector(ns::Selector(this, "frame",
                                                     [this] {
                                                         frameScheduled_ = false;
                                                         tick();
                                                     }),
                                        seconds(wait), ns::RunLoopMode::Common);
}

DesktopHost::~DesktopHost()
{
    // A context still being made is waited for: its thread writes into this host.
    if (contextMade_.valid())
        contextMade_.wait();
    watcher_.reset();
    if (pollTimer_)
        pollTimer_->invalidate();
    ca::DisplayLink::setFrameRequestHandler(nullptr);
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
    ui::stopScalingScreenToHost();
    backing_.drawIn(nullptr);
    sharedMemory_.reset();
    if (presenter_)
        ca::DisplayLink::setFramesPresentedByHost(false);
    if (presenter_ && contextThread_ && !contextThread_->run([this] { presenter_.reset(); }))
        (void)presenter_.release(); // its context was never current: it holds no GL objects to delete there
    contextThread_.reset();
    if (sdlContext_) {
        SDL_GL_DeleteContext(sdlContext_);
    } else if (display_) {
        if (surface_)
            eglDestroySurface(display_, surface_);
        if (context_)
            eglDestroyContext(display_, context_);
    }
    if (ownsDisplay_)
        eglTerminate(display_);
    if (ownConnection_)
        XCloseDisplay(static_cast<::Display*>(ownConnection_));
    if (window_)
        SDL_DestroyWindow(window_);
    if (sdlStarted_)
        SDL_Quit();
}

void DesktopHost::tick()
{
    // The latest samples go into this frame.
    pumpInput();
    if (frameWanted()) {
        // Frames begin at most 60 times a second: what a frame costs is not added to the wait for the next.
        lastFrame_ = now();
        presentFrame();
        ++frames_;
        ca::DisplayLink::framePresented();
    }
    // Changes from here on ask for the next frame themselves; those made meanwhile are caught just below.
    ca::DisplayLink::armFrameRequest();
    // The swap, or the shared put's round trip on SDL's connection, may have read window-system events into Xlib's
    // queue, where the watcher cannot see them.
    pumpInput();
    scheduleFrame();
}

void DesktopHost::presentFrame()
{
    const bool exposed = pump_.takeExposed();
    if (exposed && sharedMemory_)
        sharedMemory_->windowLost();
    const bool shown = hasPicture_;
    const std::vector<ca::PixelRect> damage = composite();
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    const bool resized = width != drawableWidth_ || height != drawableHeight_;
    // Nothing changed and nothing was lost: the screen already shows this picture.
    if (damage.empty() && !exposed && !resized && shown == hasPicture_ && swapped_ > 0)
        return;
    present(damage);
}

std::vector<ca::PixelRect> DesktopHost::composite()
{
    // Read before the layers are: a change made while they are drawn (the engine's threads present into GL
    // layers at any time) is then presented by the next frame instead of being taken as shown.
    const auto change = ca::Layer::changeCount();
    composing_ = now();
    std::vector<ca::PixelRect> damage;
    hasPicture_ = false;
    auto app = ui::Application::sharedApplication();
    // Every visible window, lowest level first, over the key window's area (alerts show over the screen).
    const auto windows = app->visibleWindows();
    auto key = app->keyWindow();
    if (!windows.empty()) {
        const ui::Rect area = key ? key->frame() : windows.back()->frame();
        try {
            damage = app->updateVisibleWindows(area, ui::Screen::mainScreen()->scale(), backing_);
            hasPicture_ = true;
        } catch (const std::exception& e) {
            ns::log(ns::LogLevel::Error, std::string("desktop host: compositing failed: ") + e.what());
            // What it left half drawn is drawn again whole.
            backing_.invalidate();
        }
    }
    lastChange_ = change;
    composed_ = now();
    return damage;
}

void DesktopHost::draw(const std::vector<ca::PixelRect>& damage, const ui::Size& host, const ui::Rect& part)
{
    if (hasPicture_)
        presenter_->upload(backing_.pixels(), backing_.bytesPerRow(), backing_.width(), backing_.height(), damage);
    else
        presenter_->forget();
    const std::optional<FramePresenter::Placement> place = placementFor(host, part);
    const bool placed = place.has_value();
    const FramePresenter::Placement placement = place.value_or(FramePresenter::Placement{});
    if (placed) {
        // The surface is asked again each frame: only one that still keeps its pixels may be drawn in part.
        EGLint behaviour = 0;
        const bool keeps =
            eglQuerySurface(display_, surface_, EGL_SWAP_BEHAVIOR, &behaviour) && behaviour == EGL_BUFFER_PRESERVED;
        const KeptPicture here{drawableWidth_, drawableHeight_, placement};
        if (keeps && kept_ == here)
            presenter_->drawChanged(drawableHeight_, placement, damage);
        else
            presenter_->draw(drawableWidth_, drawableHeight_, &placement);
        kept_ = keeps ? std::optional<KeptPicture>(here) : std::nullopt;
    } else {
        presenter_->draw(drawableWidth_, drawableHeight_);
        kept_.reset();
    }
    drawn_ = now();
    // The damage is the picture's; it is the drawable's where the picture fills the drawable.
    const bool damageFits = placed && !damage.empty() && placement.x == 0 && placement.y == 0 &&
                            placement.width == drawableWidth_ && placement.height == drawableHeight_;
    if (swapWithDamage_ && damageFits) {
        std::vector<EGLint> rects;
        for (const ca::PixelRect& r : damage)
            rects.insert(rects.end(), {r.x, drawableHeight_ - r.y - r.height, r.width, r.height});
        reinterpret_cast<SwapBuffersWithDamage>(swapWithDamage_)(display_, surface_, rects.data(),
                                                                 EGLint(damage.size()));
    } else {
        eglSwapBuffers(display_, surface_);
    }
}

void DesktopHost::present(const std::vector<ca::PixelRect>& damage)
{
    // The drawable follows the window's size; the picture is the key window's, which the pump resized.
    SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
    // The interface sits in its part of the window, black around; the picture was composited at the window's
    // pixels, so it goes up one texel to a pixel.
    auto screen = ui::Screen::mainScreen();
    const ui::Size host = screen->hostSize();
    const ui::Rect part = screen->rectInHost();
    if (sharedMemory_) {
        const FramePresenter::Placement placement = placementFor(host, part).value_or(FramePresenter::Placement{});
        if (sharedMemory_->take(hasPicture_ ? backing_.pixels() : nullptr, backing_.bytesPerRow(), backing_.width(),
                                backing_.height(), damage, placement, drawableWidth_, drawableHeight_)) {
            drawn_ = now();
            sharedMemory_->put();
        } else {
            // The window's GL surface shows the same picture, only dearer.
            ns::log(ns::LogLevel::Error, "desktop host: no memory to share with the X server at " +
                                             std::to_string(backing_.width()) + " x " +
                                             std::to_string(backing_.height()) + "; frames go up by GL swaps");
            backing_.drawIn(nullptr);
            sharedMemory_.reset();
            path_ = PresentPath::GLSwap;
        }
    }
    if (!sharedMemory_ && (!contextThread_ || !contextThread_->run([&] { draw(damage, host, part); }))) {
        ns::log(ns::LogLevel::Error, "desktop host: the window's context is not current");
        return;
    }
    // A start's length to the first picture on screen reads off the log, as the launch's end does.
    if (!swapped_++)
        ns::logDebug("desktop host: first frame presented");
    noteLatency(now());
}

void DesktopHost::noteLatency(double swapped)
{
    // The first frame composed from layers changed since the input arrived is the one that shows it.
    if (!unshown_ || lastChange_ <= unshown_->change || composing_ < unshown_->handled) {
        // A frame no input brought (an animation, a clip's picture): its own cost, for bench/.
        if (!unshown_ && ns::logThreshold() <= ns::LogLevel::Debug) {
            auto us = [](double from, double to) { return std::to_string(std::lround((to - from) * 1e6)); };
            ns::logDebug("desktop host: frame composite " + us(composing_, composed_) + ", draw " +
                         us(composed_, drawn_) + ", swap " + us(drawn_, swapped) + " us");
        }
        return;
    }
    if (ns::logThreshold() <= ns::LogLevel::Debug) {
        const UnshownInput& in = *unshown_;
        auto us = [](double from, double to) { return std::to_string(std::lround((to - from) * 1e6)); };
        ns::logDebug("desktop host: input to screen " + us(in.stamp, swapped) + " us (newest " +
                     us(pump_.touches().lastEventTime(), swapped) + " us, " +
                     std::to_string(pump_.touches().sentCount() - in.sent) + " samples; queue " +
                     us(in.stamp, in.pumped) + ", handling " + us(in.pumped, in.handled) + ", wait " +
                     us(in.handled, composing_) + ", composite " + us(composing_, composed_) + ", draw " +
                     us(composed_, drawn_) + ", swap " + us(drawn_, swapped) + " us)");
    }
    unshown_.reset();
}

} // namespace desktop
