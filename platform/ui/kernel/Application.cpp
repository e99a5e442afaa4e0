/*
 * Keeps the state of the process's one application object and the entry that runs it.
 * ApplicationMain blocks the terminate signals, installs the object, launches it and runs the main
 * loop, while a waiting thread turns a signal into requestClose(). The lifecycle methods move
 * state_ between Active, Inactive and Background, each telling the delegate first and the
 * notification centre second. state_ and backgroundSince_ also drive one expiry timer shared by
 * the background tasks. Windows are held weakly in the order they appeared, and drawing, hit
 * testing, key handling and event delivery work from that list.
 */
#include "platform/ui/kernel/Application.h"

#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/Termination.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/ca/Compositor.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <thread>

namespace ui {

// Each value is the constant's own name with UI in front; post() hands it to the notification
// centre as the name observers listen for.
const char* const ApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
const char* const ApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const ApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
const char* const ApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
const char* const ApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const ApplicationDidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";
const char* const ApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

namespace {
// The zero point of this clock does not matter here: readings are only subtracted from one
// another, as in backgroundTimeRemaining().
double secondsNow()
{
    return std::chrono::duration<double>(ns::Clock::current()->now().time_since_epoch()).count();
}
} // namespace

Application::Application() = default;

Application::~Application()
{
    // The timer's block holds the application weakly, so a timer left behind would stay in the
    // main loop with nothing to do.
    stopExpiryTimer();
}

ns::SharedSlot<Application>& Application::sharedSlot()
{
    // Allocated once and never deleted, so code that runs during static destruction can still
    // reach the slot.
    static auto* slot = new ns::SharedSlot<Application>;
    return *slot;
}

std::shared_ptr<Application> Application::sharedApplication()
{
    return sharedSlot().get([] { return std::make_shared<Application>(); });
}

bool Application::installSharedApplication(std::shared_ptr<Application> application)
{
    return sharedSlot().install(std::move(application));
}

int ApplicationMain(const std::function<std::shared_ptr<Application>()>& makeApplication,
                    std::shared_ptr<ApplicationDelegate> delegate, ns::DictionaryPtr launchOptions)
{
    // The requests are taken by a waiting thread, so nothing of the program runs in a signal handler.
    sigset_t requests;
    sigemptyset(&requests);
    sigaddset(&requests, SIGTERM);
    sigaddset(&requests, SIGINT);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &requests, &previous);
    // A request already waiting (a program that blocks both from its first line holds one that came while it
    // started) ends the entry before the launch: nothing is open yet, so nothing needs saving, and the launch and
    // its first screen would hold the exit up for seconds on a busy machine.
    const timespec noWait{0, 0};
    // With a zero timeout this only polls: it gives the signal's number when one is pending and -1
    // when none is.
    if (sigtimedwait(&requests, nullptr, &noWait) > 0) {
        ns::noteTerminationRequested();
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return 0;
    }

    if (makeApplication) {
        auto made = makeApplication();
        // A factory may return the object that is already shared. The install is then refused, but
        // the pointers match and nothing is logged.
        if (!Application::installSharedApplication(made) && Application::sharedApplication() != made) {
            // Someone asked for the shared application first and got a plain one; the program's own would be
            // dropped without a word.
            ns::log(ns::LogLevel::Error, "ApplicationMain: a shared application was made before the program's; the "
                                         "program's application is not used");
        }
    }
    // This strong reference keeps the application alive until the function returns, past the
    // waiter and the release of the delegate.
    auto app = Application::sharedApplication();
    app->setDelegate(std::move(delegate));

    // Whoever comes first, the request or the end of the run, ends the waiter's part.
    std::atomic<bool> ending{false};
    // Started after the mask is set, so the thread inherits the blocked signals, which sigwait
    // needs. It borrows `ending` and `requests` from this stack frame, so it must be joined before
    // the function returns. The application is captured weakly, so the waiter does not prolong its
    // life.
    std::thread waiter([&ending, &requests, weak = std::weak_ptr<Application>(app)] {
        int signal = 0;
        sigwait(&requests, &signal);
        if (ending.exchange(true)) {
            return;
        }
        // Heard at once by waits that hold the main thread (a keychain call on a silent keyring).
        ns::noteTerminationRequested();
        // Common modes: a request that comes while a touch is tracked is not held back.
        ns::RunLoop::performOnMainThread(
            [weak] {
                if (auto application = weak.lock()) {
                    application->requestClose();
                } else {
                    ns::RunLoop::main().stop();
                }
            },
            false, ns::RunLoopMode::Common);
    });

    app->launch(std::move(launchOptions));
    ns::RunLoop::main().run();
    // Stopped some other way: wake the waiter so it can go.
    if (!ending.exchange(true)) {
        // Aimed at the waiter alone, where SIGTERM is blocked, so sigwait takes it and the default
        // action does not end the process. The waiter then finds `ending` already true and returns
        // without asking for a close.
        pthread_kill(waiter.native_handle(), SIGTERM);
    }
    waiter.join();
    // The delegate and its windows go while the application object still exists to hear of it.
    app->setDelegate(nullptr);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return 0;
}

// Unlike sharedApplication(), this hands the slot no maker, so asking does not bring an
// application into being.
std::shared_ptr<Application> Application::sharedApplicationIfMade()
{
    return sharedSlot().current();
}

void Application::stopShared()
{
    // The old object keeps no windows or tasks.
    stopExpiryTimer();
}

void Application::post(const char* name)
{
    ns::NotificationCenter::defaultCenter().postNotificationName(name, this);
}

// Runs once; later calls return at the flag. state_ is set before the delegate is called, so a
// background launch is seen as one from the first callback, and its allowance is counted from
// here.
void Application::launch(ns::DictionaryPtr options, ApplicationLaunch how)
{
    if (launched_) {
        return;
    }
    launched_ = true;
    if (how == ApplicationLaunch::Background) {
        state_ = ApplicationState::Background;
        backgroundSince_ = secondsNow();
    } else {
        state_ = ApplicationState::Inactive;
    }
    if (delegate_) {
        delegate_->applicationDidFinishLaunchingWithOptions(*this, options);
    }
    post(ApplicationDidFinishLaunchingNotification);
    if (how == ApplicationLaunch::Foreground) {
        // Passes only from Inactive, so if a launch callback has already changed the state this
        // does nothing.
        becomeActive();
    }
}

// The state changes last: the delegate and the observers still read Active while they are told it
// is about to end.
void Application::resignActive()
{
    if (state_ != ApplicationState::Active) {
        return;
    }
    if (delegate_) {
        delegate_->applicationWillResignActive(*this);
    }
    post(ApplicationWillResignActiveNotification);
    state_ = ApplicationState::Inactive;
}

// From Active the sequence is resign, then background. From Inactive the resign step returns at
// once and only the background callbacks are sent.
void Application::enterBackground()
{
    if (state_ == ApplicationState::Background) {
        return;
    }
    resignActive();
    // State and start time are set before the delegate hears of it, so a task begun inside the
    // callback starts the expiry timer with the right time left.
    state_ = ApplicationState::Background;
    backgroundSince_ = secondsNow();
    if (delegate_) {
        delegate_->applicationDidEnterBackground(*this);
    }
    post(ApplicationDidEnterBackgroundNotification);
    // Covers tasks begun while still in the foreground, which started no timer of their own.
    if (!tasks_.empty()) {
        startExpiryTimer();
    }
}

// Mirror of enterBackground(): the callbacks still read Background, then the state passes through
// Inactive because becomeActive() accepts no other.
void Application::enterForeground()
{
    if (state_ != ApplicationState::Background) {
        return;
    }
    stopExpiryTimer();
    if (delegate_) {
        delegate_->applicationWillEnterForeground(*this);
    }
    post(ApplicationWillEnterForegroundNotification);
    state_ = ApplicationState::Inactive;
    becomeActive();
}

// The state changes first here, the reverse of resignActive(), so the callbacks read Active.
void Application::becomeActive()
{
    if (state_ != ApplicationState::Inactive) {
        return;
    }
    state_ = ApplicationState::Active;
    if (delegate_) {
        delegate_->applicationDidBecomeActive(*this);
    }
    post(ApplicationDidBecomeActiveNotification);
}

void Application::receiveMemoryWarning()
{
    if (delegate_) {
        delegate_->applicationDidReceiveMemoryWarning(*this);
    }
    post(ApplicationDidReceiveMemoryWarningNotification);
    // Controllers come last, after the delegate and the observers have had their turn.
    ViewController::sendMemoryWarningToLoadedControllers();
}

void Application::terminate()
{
    // Stopped first, so no expiry handler is started by the timer once the delegate has been told
    // of the end. state_ is left as it is.
    stopExpiryTimer();
    if (delegate_) {
        delegate_->applicationWillTerminate(*this);
    }
    post(ApplicationWillTerminateNotification);
}

void Application::requestClose()
{
    if (closing_) {
        return;
    }
    // Set before any callback, so a delegate that asks to close again from inside one returns at
    // once.
    closing_ = true;
    // Does nothing when already in the background. Otherwise it may start the expiry timer for
    // open tasks, which terminate() stops again.
    enterBackground();
    terminate();
    ns::RunLoop::main().stop();
}

bool Application::handleOpenURL(const std::string& url, ns::DictionaryPtr options)
{
    return delegate_ && delegate_->applicationOpenURL(*this, url, options);
}

BackgroundTaskIdentifier Application::beginBackgroundTaskWithExpirationHandler(std::function<void()> handler)
{
    // Numbering starts at 1, so no task gets 0, which is BackgroundTaskInvalid. An empty handler
    // is accepted; the task still counts as running.
    BackgroundTaskIdentifier id = nextTask_++;
    tasks_[id] = std::move(handler);
    if (state_ == ApplicationState::Background) {
        startExpiryTimer();
    }
    return id;
}

// An unknown or already ended identifier erases nothing. The shared timer stops only when the last
// task is gone.
void Application::endBackgroundTask(BackgroundTaskIdentifier identifier)
{
    tasks_.erase(identifier);
    if (tasks_.empty()) {
        stopExpiryTimer();
    }
}

// Outside the background there is no limit, given as the largest double. Inside, with an allowance
// of 180, entered at 1000 and now at 1030, it gives 180 - 30 = 150, and never less than 0.
double Application::backgroundTimeRemaining() const
{
    if (state_ != ApplicationState::Background) {
        return std::numeric_limits<double>::max();
    }
    return std::max(0.0, backgroundAllowance_ - (secondsNow() - backgroundSince_));
}

// One timer serves all tasks, with its deadline counted from the entry into the background and not
// from a task's start. A task begun after the allowance has run out gets a delay of 0.
void Application::startExpiryTimer()
{
    if (expiryTimer_) {
        return;
    }
    // shared_from_this needs the application to be owned by a shared_ptr, as sharedApplication()
    // makes it.
    std::weak_ptr<Application> weakSelf = std::static_pointer_cast<Application>(shared_from_this());
    auto delay = std::chrono::duration_cast<ns::Clock::Duration>(
        std::chrono::duration<double>(std::max(0.0, backgroundTimeRemaining())));
    expiryTimer_ = ns::Timer::create(delay, false, [weakSelf](ns::Timer&) {
        if (auto self = weakSelf.lock()) {
            // Forgotten before the handlers run, so a task begun by one of them can start a fresh
            // timer.
            self->expiryTimer_ = nullptr;
            self->expireBackgroundTasks();
        }
    });
    ns::RunLoop::main().addTimer(expiryTimer_, ns::RunLoopMode::Common);
}

void Application::stopExpiryTimer()
{
    if (expiryTimer_) {
        expiryTimer_->invalidate();
        expiryTimer_ = nullptr;
    }
}

void Application::expireBackgroundTasks()
{
    stopExpiryTimer();
    // Each handler is called once; a handler may end any task, its own included.
    std::vector<std::pair<BackgroundTaskIdentifier, std::function<void()>>> expiring;
    // Handlers are moved out first because calling one may change tasks_, which would break a loop
    // over it. The entries stay with an empty handler, so the tasks still count as running until
    // ended, and a second expiry calls nothing.
    for (auto& [id, handler] : tasks_) {
        expiring.emplace_back(id, std::move(handler));
        handler = nullptr;
    }
    for (auto& [id, handler] : expiring) {
        // With tasks 1 and 2 expiring, if the handler of 1 ends 2, the count for 2 is 0 and its
        // handler is skipped.
        if (handler && tasks_.count(id)) {
            handler();
        }
    }
}

void Application::endIgnoringInteractionEvents()
{
    // An end without a begin is ignored; a negative count would swallow a later begin.
    if (ignoring_ > 0) {
        --ignoring_;
    }
}

bool Application::canOpenURL(const std::string& url) const
{
    auto colon = url.find(':');
    return colon != std::string::npos && colon > 0 && schemes_.count(url.substr(0, colon)) > 0;
}

bool Application::openURL(const std::string& url)
{
    if (!canOpenURL(url)) {
        return false;
    }
    // Recorded before the opener runs, so the list holds URLs that the opener turned down too.
    // With no opener set, a registered scheme is enough for success.
    opened_.push_back(url);
    return opener_ ? opener_(url) : true;
}

void Application::openURL(const std::string& url, ns::DictionaryPtr, std::function<void(bool)> completion)
{
    bool ok = openURL(url);
    if (completion) {
        // The result is delivered by the main loop later, so the completion does not run inside
        // this call.
        ns::RunLoop::main().performBlock([completion, ok] { completion(ok); }, ns::RunLoopMode::Common);
    }
}

std::vector<std::shared_ptr<Window>> Application::windows() const
{
    std::vector<std::shared_ptr<Window>> out;
    for (const auto& w : windows_) {
        if (auto window = w.lock()) {
            out.push_back(window);
        }
    }
    // A stable sort keeps the order of appearance within a level: A, B and C at levels 0, 2 and 0
    // come out as A, C, B.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });
    return out;
}

std::shared_ptr<Window> Application::keyWindow() const
{
    for (const auto& w : windows_) {
        // keyWindow_ is a plain pointer and is only compared, never followed, so a destroyed
        // window is not touched. A key window that is not in the list gives null.
        if (auto window = w.lock(); window && window.get() == keyWindow_) {
            return window;
        }
    }
    return nullptr;
}

void Application::windowBecameKey(Window* window)
{
    if (keyWindow_ == window) {
        return;
    }
    // The old window is looked up before the pointer is replaced, and both windows are told after,
    // so keyWindow() no longer names the old one in their callbacks. Passing null only takes the
    // key away.
    auto old = keyWindow();
    keyWindow_ = window;
    if (old) {
        old->resignKeyWindow();
    }
    if (window) {
        window->becomeKeyWindow();
    }
}

std::vector<std::shared_ptr<Window>> Application::visibleWindows() const
{
    std::vector<std::shared_ptr<Window>> out = windows();
    // A window placed on a second screen is no part of this screen's picture or touches.
    std::erase_if(out, [](const auto& w) { return w->isHidden() || !Screen::showsOnMainScreen(*w); });
    return out;
}

cg::Image Application::compositeVisibleWindows(const Rect& area, double scale) const
{
    return compositeWindows(visibleWindows(), area, scale);
}

std::vector<ca::PixelRect> Application::updateVisibleWindows(const Rect& area, double scale, ca::Backing& backing) const
{
    std::vector<ca::Backing::Placed> roots;
    // Each root is placed relative to the corner of `area`: a window at x 30 in an area starting
    // at x 10 lands at 20.
    for (const auto& window : visibleWindows())
        roots.push_back(
            {window->layer(), {window->frame().minX() - area.minX(), window->frame().minY() - area.minY()}});
    return backing.update(roots, std::max(1, int(std::ceil(area.width() * scale))),
                          std::max(1, int(std::ceil(area.height() * scale))), scale);
}

cg::Image Application::compositeVisibleWindowsOnScreen(const Screen& screen, double scale) const
{
    std::vector<std::shared_ptr<Window>> shown = windows();
    // Filters the full list itself, since visibleWindows() has already dropped the windows of
    // other screens.
    std::erase_if(shown, [&](const auto& w) { return w->isHidden() || !screen.shows(*w); });
    return compositeWindows(shown, screen.bounds(), scale);
}

cg::Image Application::compositeWindows(const std::vector<std::shared_ptr<Window>>& windows, const Rect& area,
                                        double scale)
{
    // Rounded up so a partly covered pixel is kept: 100.3 points at scale 2 is 200.6, so 201
    // pixels. An empty area still gives a bitmap of one pixel.
    const int w = std::max(1, int(std::ceil(area.width() * scale)));
    const int h = std::max(1, int(std::ceil(area.height() * scale)));
    auto ctx = cg::BitmapContext::create(w, h, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, scale);
    for (const auto& window : windows) {
        // Saved and restored around each window, or its offset would add to that of the next.
        // Later windows paint over earlier ones.
        ctx->saveGState();
        ctx->translateCTM(window->frame().minX() - area.minX(), window->frame().minY() - area.minY());
        ca::Compositor::renderInContext(*window->layer(), *ctx);
        ctx->restoreGState();
    }
    return ctx->makeImage();
}

std::shared_ptr<Window> Application::windowAtScreenPoint(Point point) const
{
    const auto shown = visibleWindows();
    // Walks from the front window back, so where two overlap the one on top gets the point.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        if (rectContainsPoint((*it)->frame(), point)) {
            return *it;
        }
    }
    return nullptr;
}

// Expired entries are swept here. A window already listed keeps its place, so showing it again
// does not bring it forward within its level.
void Application::windowDidAppear(const std::shared_ptr<Window>& window)
{
    std::erase_if(windows_, [](const auto& w) { return w.expired(); });
    for (const auto& w : windows_) {
        if (w.lock() == window) {
            return;
        }
    }
    windows_.push_back(window);
}

void Application::windowHidden(Window* window)
{
    if (keyWindow_ == window) {
        // keyWindow_ still names the hidden window at this point, so windowBecameKey() finds it
        // and tells it to resign.
        passKeyOnFrom(window);
    }
}

void Application::windowGone(Window* window)
{
    std::erase_if(windows_, [&](const auto& w) {
        auto locked = w.lock();
        return !locked || locked.get() == window;
    });
    if (keyWindow_ == window) {
        // Cleared before the search, so the departing window gets no resign call and no stale
        // pointer remains when no other window is visible.
        keyWindow_ = nullptr;
        passKeyOnFrom(window);
    }
}

void Application::passKeyOnFrom(Window* leaving)
{
    // The visible windows run from the lowest level up, each level in the order they came: the last is in front.
    const auto shown = visibleWindows();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        // Compared by pointer, so the leaving window is passed over even if it still counts as
        // visible.
        if (it->get() != leaving) {
            windowBecameKey(it->get());
            return;
        }
    }
}

void Application::sendEvent(Event& event)
{
    if (isIgnoringInteractionEvents()) {
        return;
    }
    // The first touch that has a window decides, and the whole event goes there once. Events with
    // no such touch, or with no touches, go to the key window, or nowhere if there is none.
    for (const auto& touch : event.allTouches()) {
        if (auto window = touch->window()) {
            Window::dispatchEvent(*window, event);
            return;
        }
    }
    if (auto key = keyWindow()) {
        Window::dispatchEvent(*key, event);
    }
}

unsigned long Application::supportedInterfaceOrientationsForWindow(Window* window)
{
    return delegate_ ? delegate_->applicationSupportedInterfaceOrientationsForWindow(*this, window)
                     : InterfaceOrientationMaskAll;
}

} // namespace ui
