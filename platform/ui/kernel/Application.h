#pragma once

#include "platform/foundation/objects/Object.h"
#include "platform/foundation/objects/SharedSlot.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Image.h"
#include "platform/ui/kernel/Geometry.h"
#include "platform/ui/kernel/InterfaceOrientation.h"
#include "platform/ui/kernel/Responder.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ns {
class Timer;
}

namespace ca {
class Backing;
struct PixelRect;
} // namespace ca

namespace ui {

class Application;
class Screen;
class Window;
class Event;

extern const char* const ApplicationDidFinishLaunchingNotification;
extern const char* const ApplicationWillResignActiveNotification;
extern const char* const ApplicationDidEnterBackgroundNotification;
extern const char* const ApplicationWillEnterForegroundNotification;
extern const char* const ApplicationDidBecomeActiveNotification;
extern const char* const ApplicationDidReceiveMemoryWarningNotification;
extern const char* const ApplicationWillTerminateNotification;

enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };
// How the host launched the process: into the foreground, or straight into the background.
enum class ApplicationLaunch { Foreground, Background };

using BackgroundTaskIdentifier = unsigned long;
constexpr BackgroundTaskIdentifier BackgroundTaskInvalid = 0;

enum InterfaceOrientationMask : unsigned long {
    InterfaceOrientationMaskPortrait = 1 << 1,
    InterfaceOrientationMaskPortraitUpsideDown = 1 << 2,
    InterfaceOrientationMaskLandscapeRight = 1 << 3,
    InterfaceOrientationMaskLandscapeLeft = 1 << 4,
    InterfaceOrientationMaskLandscape = (1 << 3) | (1 << 4),
    InterfaceOrientationMaskAll = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4),
};

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(Application&, ns::DictionaryPtr /*options*/) { return true; }
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationDidReceiveMemoryWarning(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    virtual bool applicationOpenURL(Application&, const std::string& /*url*/, ns::DictionaryPtr /*options*/)
    {
        return false;
    }
    virtual unsigned long applicationSupportedInterfaceOrientationsForWindow(Application&, Window*)
    {
        return InterfaceOrientationMaskAll;
    }
};

// The process's application object. Lifecycle events come from the host (or a test), which calls the
// entry points below; each tells the delegate, then posts its notification, in the platform's order.
class Application : public Responder {
public:
    static std::shared_ptr<Application> sharedApplication();
    // Installs the process's application object (a subclass that wraps event delivery, say); an object
    // already made stays.
    static bool installSharedApplication(std::shared_ptr<Application> application);

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    // The application object holds its delegate for the life of the process, as the platform does.
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    ApplicationState applicationState() const { return state_; }

    // Entry points of the host. A launch into the background (as for a location event): the delegate and the
    // launch notice see the background state, and the application stays there until enterForeground().
    void launch(ns::DictionaryPtr options = nullptr, ApplicationLaunch how = ApplicationLaunch::Foreground);
    void resignActive();
    void enterBackground(); // resigns active first when needed
    void enterForeground();
    void becomeActive();
    void receiveMemoryWarning();
    void terminate();
    // The desktop's one way to quit, whether asked by the window, SIGTERM or Ctrl-C: resigns active, enters
    // the background (where open work is saved), terminates and stops the main loop. Later requests are
    // ignored.
    void requestClose();
    bool isClosing() const { return closing_; }
    // A URL handed to the application from outside.
    bool handleOpenURL(const std::string& url, ns::DictionaryPtr options = nullptr);

    // Background tasks: while any runs, the process may keep working in the background for
    // backgroundTimeAllowance() seconds on the clock; then every running task's handler is called once,
    // on the main thread. A handler should end its task.
    BackgroundTaskIdentifier beginBackgroundTaskWithExpirationHandler(std::function<void()> handler);
    void endBackgroundTask(BackgroundTaskIdentifier identifier);
    std::size_t runningBackgroundTaskCount() const { return tasks_.size(); }
    double backgroundTimeRemaining() const;
    double backgroundTimeAllowance() const { return backgroundAllowance_; }
    void setBackgroundTimeAllowance(double seconds) { backgroundAllowance_ = seconds; }
    // Runs out the background time at once.
    void expireBackgroundTasks();

    // Interaction events are dropped while the count is above zero.
    void beginIgnoringInteractionEvents() { ++ignoring_; }
    void endIgnoringInteractionEvents();
    bool isIgnoringInteractionEvents() const { return ignoring_ > 0; }

    // URLs: a scheme is openable when registered; opened URLs are recorded (and passed to the opener).
    bool canOpenURL(const std::string& url) const;
    bool openURL(const std::string& url);
    void openURL(const std::string& url, ns::DictionaryPtr options, std::function<void(bool)> completion);
    void registerURLScheme(const std::string& scheme) { schemes_.insert(scheme); }
    void setURLOpener(std::function<bool(const std::string&)> opener) { opener_ = std::move(opener); }
    const std::vector<std::string>& openedURLs() const { return opened_; }

    // Windows.
    std::vector<std::shared_ptr<Window>> windows() const;
    std::shared_ptr<Window> keyWindow() const;
    // The visible windows, lowest level first (in the order they appeared within a level): what the screen
    // shows, bottom to top.
    std::vector<std::shared_ptr<Window>> visibleWindows() const;
    // What the screen shows of `area` (in screen points): every visible window by its level, alerts and popovers
    // in windows of their own included, at `scale` pixels a point. The desktop host presents this picture and the
    // screen tests write it, so the two cannot draw apart.
    cg::Image compositeVisibleWindows(const Rect& area, double scale) const;
    // The same picture kept in `backing`, redrawn only where the layers changed since its last update: the
    // pixels redrawn.
    std::vector<ca::PixelRect> updateVisibleWindows(const Rect& area, double scale, ca::Backing& backing) const;
    // The same for a second screen: the visible windows placed on it, over its bounds.
    cg::Image compositeVisibleWindowsOnScreen(const Screen& screen, double scale) const;
    // The topmost visible window holding a point of the screen: where a new touch there goes.
    std::shared_ptr<Window> windowAtScreenPoint(Point point) const;
    // Subclasses may look at every event before and after the interface does.
    virtual void sendEvent(Event& event);
    unsigned long supportedInterfaceOrientationsForWindow(Window* window);
    // The interface's orientation; landscape right (a wide screen) until it turns.
    InterfaceOrientation statusBarOrientation() const { return statusBarOrientation_; }
    // The one entry of a screen's new size (the host's window, or a device turned): the device's orientation
    // changes, the interface turns where its topmost full-screen controller and the delegate allow, and the
    // screen, the windows that fill it and their root views follow. Where the turn is refused the interface
    // keeps its orientation in the largest centred rectangle of that shape.
    void screenDidChangeSize(Size size, ns::Device::Orientation deviceOrientation);
    // Whether the key window's topmost full-screen controller (turning at all) and the delegate allow it.
    bool allowsInterfaceOrientation(InterfaceOrientation orientation);

    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }
    long applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(long number) { badge_ = number; }

    // For windows.
    static std::shared_ptr<Application> sharedApplicationIfMade();
    void windowBecameKey(Window* window);
    void windowDidAppear(const std::shared_ptr<Window>& window);
    // The key window hidden or gone: the topmost window still shown takes the keys and becomes key.
    void windowHidden(Window* window);
    void windowGone(Window* window);

    Application();
    ~Application() override;

private:
    void passKeyOnFrom(Window* leaving);
    static cg::Image compositeWindows(const std::vector<std::shared_ptr<Window>>& windows, const Rect& area,
                                      double scale);
    template <class> friend struct ns::testing::SharedInstance;
    static ns::SharedSlot<Application>& sharedSlot();
    // What the shared instance stops once it has left its slot.
    void stopShared();

    void post(const char* name);
    void startExpiryTimer();
    void stopExpiryTimer();

    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    bool launched_ = false;
    bool closing_ = false;
    std::map<BackgroundTaskIdentifier, std::function<void()>> tasks_;
    BackgroundTaskIdentifier nextTask_ = 1;
    double backgroundAllowance_ = 180;
    std::shared_ptr<ns::Timer> expiryTimer_;
    double backgroundSince_ = 0;
    long ignoring_ = 0;
    std::set<std::string> schemes_{"http", "https"};
    std::function<bool(const std::string&)> opener_;
    std::vector<std::string> opened_;
    std::vector<std::weak_ptr<Window>> windows_;
    Window* keyWindow_ = nullptr;
    bool idleTimerDisabled_ = false;
    long badge_ = 0;
    InterfaceOrientation statusBarOrientation_ = InterfaceOrientation::LandscapeRight;
};

// The program's entry: installs the application object made by `makeApplication` (a plain one when
// empty) with the delegate, launches it and runs the main loop until it is stopped. A terminate request
// to the process (SIGTERM, or SIGINT from a terminal) is a close request (Application::requestClose):
// the delegate hears the application resign, go to the background and terminate, then the loop stops.
// Call it before any other thread is started, so that those requests reach it. Returns 0.
int ApplicationMain(const std::function<std::shared_ptr<Application>()>& makeApplication,
                    std::shared_ptr<ApplicationDelegate> delegate, ns::DictionaryPtr launchOptions = nullptr);

} // namespace ui
