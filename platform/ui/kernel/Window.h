#pragma once

#include "platform/ui/kernel/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class ViewController;

// The platform's window levels: higher levels show over lower ones.
inline constexpr double WindowLevelNormal = 0;
inline constexpr double WindowLevelStatusBar = 1000;
inline constexpr double WindowLevelAlert = 2000;

// The root of a view tree on the screen. Touch events enter here: each new touch is hit-tested to a view,
// and the recognisers of that view and its superviews see it before the view does.
class Window : public View {
public:
    static std::shared_ptr<Window> create(const Rect& frame);
    ~Window() override;
    const char* className() const override { return "Window"; }
    Window* window() const override { return const_cast<Window*>(this); }
    Responder* nextResponder() const override;

    // Windows start hidden; shown, a window is one of the application's windows (without becoming key).
    void makeKeyAndVisible();
    void setHidden(bool hidden) override;
    void makeKeyWindow();
    bool isKeyWindow() const;
    virtual void becomeKeyWindow() {}
    virtual void resignKeyWindow() {}
    double windowLevel() const { return windowLevel_; }
    void setWindowLevel(double level);
    // An alert's window: while it shows, the windows below its level take the dimmed tint.
    bool dimsWindowsBelow() const { return dimsWindowsBelow_; }
    void setDimsWindowsBelow(bool dims);

    // Its view fills the window; it appears while the window is visible.
    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    void setRootViewController(const std::shared_ptr<ViewController>& controller);

    virtual void sendEvent(Event& event);

    // The window class's event-dispatch implementation, through which the application hands every event
    // to its window. The process may replace it (the runtime's method replacement): the replacement gets
    // the previous implementation back and calls on it. The first one calls the window's sendEvent, so
    // subclasses that override it are covered.
    using SendEventImplementation = std::function<void(Window& window, Event& event)>;
    static SendEventImplementation replaceSendEventImplementation(SendEventImplementation replacement);
    static void dispatchEvent(Window& window, Event& event);
    // Touches a recogniser held back from their views (delaysTouchesBegan/Ended) go on to them once none
    // holds them any longer; the recognisers call this (through their held-touch release) when one is decided.
    static void deliverHeldTouches();

protected:
    Window() = default;

private:
    friend class View;
    void appearRootIfNeeded();
    static void updateAlertDimming();
    bool blockedByExclusiveTouch(const View* hit) const;
    void deliverHeld();

    std::vector<std::weak_ptr<Touch>> liveTouches_;
    // Touches whose view has not heard all of them because a recogniser holds them back.
    std::vector<std::shared_ptr<Touch>> held_;
    std::shared_ptr<ViewController> root_;
    bool rootAppeared_ = false;
    double windowLevel_ = 0;
    bool dimsWindowsBelow_ = false;
    bool dimmedByAlert_ = false;
};

} // namespace ui
