/*
 * Takes an event's touches through a fixed sequence: new touches are hit-tested and given
 * recognisers, the recognisers hear their shares, then the views hear what is not held back.
 * Touches that a recogniser holds stay in held_ and reach their views either in a later sendEvent
 * or through deliverHeldTouches. The process-wide dispatch function and the list of windows with
 * held touches live in function-local statics. The rest keeps the application's window list, the
 * key window, the root controller's appearance and the alert dimming in step with a window's
 * visibility and level.
 */
#include "platform/ui/kernel/Window.h"

#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/ViewController.h"

#include <algorithm>
#include <map>
#include <optional>

namespace ui {

std::shared_ptr<Window> Window::create(const Rect& frame)
{
    auto window = make<Window>();
    window->setFrame(frame);
    window->setHidden(true);
    return window;
}

Window::~Window()
{
    // The null check lets a window be destroyed when there is no application, without creating one
    // just to report it.
    if (auto app = Application::sharedApplicationIfMade()) {
        app->windowGone(this);
    }
    // Comes after windowGone, so the dimming is worked out from the application's list as that
    // call leaves it.
    updateAlertDimming();
}

void Window::setWindowLevel(double level)
{
    windowLevel_ = level;
    updateAlertDimming();
}

void Window::setDimsWindowsBelow(bool dims)
{
    dimsWindowsBelow_ = dims;
    updateAlertDimming();
}

// Works in two passes over the application's windows: find the highest level among visible dimming
// windows, then dim whatever lies strictly below it. With windows at 0, 1000 and a visible dimming
// one at 2000, the first two dim and the third does not. A second dimming window at 1000 would
// itself be dimmed.
void Window::updateAlertDimming()
{
    auto app = Application::sharedApplicationIfMade();
    if (!app) {
        return;
    }
    const auto windows = app->windows();
    std::optional<double> front;
    for (const auto& w : windows) {
        if (!w->isHidden() && w->dimsWindowsBelow_) {
            // value_or starts the maximum from the first match's own level, so negative levels
            // work too.
            front = std::max(front.value_or(w->windowLevel_), w->windowLevel_);
        }
    }
    for (const auto& w : windows) {
        // With no visible dimming window, front is empty and dim is false for every window, which
        // ends earlier dimming.
        const bool dim = front && w->windowLevel_ < *front;
        // Windows whose state is unchanged are skipped, so begin and end calls alternate for a
        // window however often this runs.
        if (w->dimmedByAlert_ == dim) {
            continue;
        }
        w->dimmedByAlert_ = dim;
        if (dim) {
            w->beginFrontDimming();
        } else {
            w->endFrontDimming();
        }
    }
}

Responder* Window::nextResponder() const
{
    return Application::sharedApplication().get();
}

void Window::makeKeyAndVisible()
{
    setHidden(false);
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    // setHidden(false) and makeKeyWindow report the same window as well, so windowDidAppear has to
    // tolerate repeats.
    Application::sharedApplication()->windowDidAppear(self);
    makeKeyWindow();
    // Must follow setHidden(false), because it returns early while the window is hidden.
    appearRootIfNeeded();
}

void Window::setHidden(bool hidden)
{
    // The base class goes first, so that updateAlertDimming below reads the new hidden state.
    View::setHidden(hidden);
    if (!hidden) {
        // shared_from_this needs a window already owned by a shared_ptr, so a constructor cannot
        // show its window.
        Application::sharedApplication()->windowDidAppear(std::static_pointer_cast<Window>(shared_from_this()));
    } else if (auto app = Application::sharedApplicationIfMade()) {
        app->windowHidden(this);
    }
    updateAlertDimming();
}

void Window::makeKeyWindow()
{
    auto app = Application::sharedApplication();
    app->windowDidAppear(std::static_pointer_cast<Window>(shared_from_this()));
    app->windowBecameKey(this);
}

bool Window::isKeyWindow() const
{
    auto key = Application::sharedApplication()->keyWindow();
    return key.get() == this;
}

void Window::setRootViewController(const std::shared_ptr<ViewController>& controller)
{
    if (controller == root_) {
        return;
    }
    // Keeps the outgoing controller alive until the function returns, even after root_ is
    // overwritten.
    auto old = root_;
    if (old && old->isViewLoaded()) {
        bool appeared = rootAppeared_;
        // The disappearance calls bracket the removal of the view and are sent only if this root
        // was told it appeared.
        if (appeared) {
            old->beginAppearanceTransition(false, false);
        }
        old->viewIfLoaded()->removeFromSuperview();
        if (appeared) {
            old->endAppearanceTransition();
        }
    }
    root_ = controller;
    // The flag belongs to the current root, so it is reset before appearRootIfNeeded considers the
    // new one.
    rootAppeared_ = false;
    if (controller) {
        auto view = controller->view();
        view->setFrame(bounds());
        addSubview(view);
        appearRootIfNeeded();
    }
}

void Window::appearRootIfNeeded()
{
    if (!root_ || rootAppeared_ || isHidden()) {
        return;
    }
    // Set before the callbacks, so that a controller calling back into the window does not start a
    // second appearance.
    rootAppeared_ = true;
    root_->beginAppearanceTransition(true, false);
    root_->endAppearanceTransition();
}

namespace {
bool windowTouchIsOver(const Touch& t)
{
    return t.phase() == TouchPhase::Ended || t.phase() == TouchPhase::Cancelled;
}
} // namespace

// Requires a non-null hit. If one finger is down on an exclusive view A, a second finger on B is
// blocked, while one on A is let through because both share the view. It works the same way if B
// is the exclusive one.
bool Window::blockedByExclusiveTouch(const View* hit) const
{
    for (const auto& w : liveTouches_) {
        auto t = w.lock();
        if (!t || windowTouchIsOver(*t)) {
            continue;
        }
        auto other = t->view();
        if (other && other.get() != hit && (other->isExclusiveTouch() || hit->isExclusiveTouch())) {
            return true;
        }
    }
    return false;
}

namespace {

Window::SendEventImplementation& sendEventImplementation()
{
    static Window::SendEventImplementation implementation = [](Window& window, Event& event) {
        window.sendEvent(event);
    };
    return implementation;
}

// Whether no recogniser of the touch holds back the next phase its view would hear.
bool nothingHolds(const Touch& touch)
{
    // A view that has not heard the beginning would hear that next, so Began is what gets tested,
    // even for a touch that has already moved.
    const TouchPhase next = touch.viewSawBegan() ? touch.phase() : TouchPhase::Began;
    for (const auto& r : touch.gestureRecognizers()) {
        if (r->holdsTouchPhase(next)) {
            return false;
        }
    }
    return true;
}

std::vector<std::weak_ptr<Window>>& windowsHolding()
{
    static std::vector<std::weak_ptr<Window>> windows;
    return windows;
}

// Lists each window once, dropping expired entries on the way, and installs the release hook when
// it adds one.
void noteHolding(const std::shared_ptr<Window>& window)
{
    auto& list = windowsHolding();
    std::erase_if(list, [](const auto& w) { return w.expired(); });
    for (const auto& w : list) {
        if (w.lock() == window) {
            return;
        }
    }
    list.push_back(window);
    GestureRecognizer::setHeldTouchRelease(&Window::deliverHeldTouches);
}

} // namespace

View* viewOfWindow(Window* window)
{
    return window;
}

void Window::deliverHeldTouches()
{
    // Iterates over a copy, since a view's handler may send an event that adds to the list.
    auto list = windowsHolding();
    for (const auto& w : list) {
        if (auto window = w.lock()) {
            window->deliverHeld();
        }
    }
    // Prunes the live list afterwards, keeping windows that still hold touches for the next
    // release.
    std::erase_if(windowsHolding(), [](const auto& w) {
        auto window = w.lock();
        return !window || window->held_.empty();
    });
}

void Window::deliverHeld()
{
    // Keeps the window alive if a view's handler drops the last other reference to it.
    auto self = shared_from_this();
    auto held = held_;
    for (const auto& touch : held) {
        auto view = touch->view();
        // These touches have nothing more to tell a view, so they just leave the held list.
        if (!view || touch->isCancelledForView() || touch->viewSawEnd()) {
            std::erase(held_, touch);
            continue;
        }
        if (!nothingHolds(*touch)) {
            continue;
        }
        // Removed before any handler runs, so a nested release does not pick the same touch up
        // again.
        std::erase(held_, touch);
        const TouchSet one{touch};
        // A touch that moved while held is reported as begun at its present position; the moves in
        // between are not replayed. The event is null because no event is being dispatched for it
        // here.
        if (!touch->viewSawBegan()) {
            touch->setViewSawBegan(true);
            view->touchesBegan(one, nullptr);
        }
        // Cancellation is checked again because touchesBegan may have changed it.
        if (windowTouchIsOver(*touch) && !touch->isCancelledForView()) {
            touch->setViewSawEnd(true);
            if (touch->phase() == TouchPhase::Ended) {
                view->touchesEnded(one, nullptr);
            } else {
                view->touchesCancelled(one, nullptr);
            }
        }
        // sendEvent leaves the recognisers on an ended touch while it is held, so they are cleared
        // here instead.
        if (windowTouchIsOver(*touch)) {
            touch->mutableGestureRecognizers().clear();
        }
    }
}

Window::SendEventImplementation Window::replaceSendEventImplementation(SendEventImplementation replacement)
{
    SendEventImplementation previous = std::move(sendEventImplementation());
    sendEventImplementation() = std::move(replacement);
    return previous;
}

void Window::dispatchEvent(Window& window, Event& event)
{
    // A copy: the implementation may be replaced while an event is on its way.
    SendEventImplementation implementation = sendEventImplementation();
    implementation(window, event);
}

namespace {

// The recognisers a new touch on `hit` will be seen by: those of the view and its superviews that take it.
void pickRecognizersForNewTouch(Touch& touch, View* hit)
{
    auto& list = touch.mutableGestureRecognizers();
    list.clear();
    bool overControl = false;
    // Walks from the hit view upwards, so recognisers of the deepest view come first. A null hit
    // leaves the list empty.
    for (View* v = hit; v; v = v->superview()) {
        for (const auto& r : v->gestureRecognizers()) {
            if (!r->acceptsNewTouches()) {
                continue;
            }
            // As on the platform, a control's own tap action wins over a single tap above it.
            if (overControl && r->isSingleTap()) {
                continue;
            }
            if (auto d = r->delegate(); d && !d->gestureRecognizerShouldReceiveTouch(*r, touch)) {
                continue;
            }
            list.push_back(r);
        }
        // Updated after the view's own recognisers, so a control's own single tap is kept and only
        // those higher up are skipped.
        overControl = overControl || v->winsOverSingleTaps();
    }
}

// One recogniser's share of an event's touches, sorted by phase.
struct RecognizerShare {
    std::shared_ptr<GestureRecognizer> recognizer;
    TouchSet began, moved, ended, cancelled;
};

// Recognisers keep the order in which they are first met. If touch 1 moved with recognisers A and
// B, and touch 2 began with B and C, the result is A with moved 1, B with began 2 and moved 1, and
// C with began 2.
std::vector<RecognizerShare> recognizerShares(const TouchSet& touches)
{
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    for (const auto& touch : touches) {
        for (const auto& r : touch->gestureRecognizers()) {
            if (std::find(recognizers.begin(), recognizers.end(), r) == recognizers.end()) {
                recognizers.push_back(r);
            }
        }
    }
    std::vector<RecognizerShare> shares;
    for (const auto& r : recognizers) {
        RecognizerShare& share = shares.emplace_back(RecognizerShare{r, {}, {}, {}, {}});
        // These references are valid for this pass only, because the next emplace_back may
        // reallocate the vector.
        TouchSet &began = share.began, &moved = share.moved, &ended = share.ended, &cancelled = share.cancelled;
        for (const auto& touch : touches) {
            const auto& list = touch->gestureRecognizers();
            if (std::find(list.begin(), list.end(), r) == list.end()) {
                continue;
            }
            switch (touch->phase()) {
            case TouchPhase::Began:
                began.push_back(touch);
                break;
            case TouchPhase::Moved:
                moved.push_back(touch);
                break;
            case TouchPhase::Ended:
                ended.push_back(touch);
                break;
            case TouchPhase::Cancelled:
                cancelled.push_back(touch);
                break;
            case TouchPhase::Stationary:
                break;
            }
        }
    }
    return shares;
}

// The touches each view hears, by phase, in the order the views first come up.
struct ViewShares {
    // Owns the views whose raw pointers key byView, and supplies the order, which a map sorted by
    // address would lose.
    std::vector<std::shared_ptr<View>> views;
    std::map<View*, std::map<TouchPhase, TouchSet>> byView;
};

// A touch a recogniser holds back from its view joins `held`; one no longer held leaves it. A view that had not
// heard a held touch begin hears the beginning first.
ViewShares viewShares(const TouchSet& touches, std::vector<std::shared_ptr<Touch>>& held)
{
    ViewShares shares;
    auto& views = shares.views;
    auto& byView = shares.byView;
    for (const auto& touch : touches) {
        auto view = touch->view();
        if (!view || touch->isCancelledForView() || touch->phase() == TouchPhase::Stationary || touch->viewSawEnd()) {
            continue;
        }
        const bool sawBegan = touch->viewSawBegan();
        const bool wasHeld = std::find(held.begin(), held.end(), touch) != held.end();
        if (!nothingHolds(*touch)) {
            if (!wasHeld) {
                held.push_back(touch);
            }
            continue;
        }
        std::erase(held, touch);
        if (!byView.count(view.get())) {
            views.push_back(view);
        }
        TouchPhase phase = touch->phase();
        if (!sawBegan) {
            // Held until now: the view hears the beginning first, where the touch is now.
            byView[view.get()][TouchPhase::Began].push_back(touch);
            touch->setViewSawBegan(true);
            // A move is absorbed into the beginning, whereas an end or cancel falls through and is
            // filed as well. A touch released at Ended thus appears under both Began and Ended.
            if (phase == TouchPhase::Began || phase == TouchPhase::Moved) {
                continue;
            }
        }
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
            // Marked before delivery, so a release triggered by a handler does not report the end
            // twice.
            touch->setViewSawEnd(true);
        }
        byView[view.get()][phase].push_back(touch);
    }
    return shares;
}

void deliverViewShares(ViewShares& shares, Event& event)
{
    // A view hears its beginnings before its ends, which a touch filed under both relies on.
    for (const auto& view : shares.views) {
        auto& phases = shares.byView[view.get()];
        if (auto it = phases.find(TouchPhase::Began); it != phases.end()) {
            view->touchesBegan(it->second, &event);
        }
        if (auto it = phases.find(TouchPhase::Moved); it != phases.end()) {
            view->touchesMoved(it->second, &event);
        }
        if (auto it = phases.find(TouchPhase::Ended); it != phases.end()) {
            view->touchesEnded(it->second, &event);
        }
        if (auto it = phases.find(TouchPhase::Cancelled); it != phases.end()) {
            view->touchesCancelled(it->second, &event);
        }
    }
}

} // namespace

void Window::sendEvent(Event& event)
{
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    TouchSet touches = event.allTouches();

    // New touches find their view and the recognisers that will see them.
    for (const auto& touch : touches) {
        if (touch->phase() != TouchPhase::Began || touch->view()) {
            continue;
        }
        touch->setWindow(self);
        auto hit = hitTest(touch->windowLocation(), &event);
        if (hit && blockedByExclusiveTouch(hit.get())) {
            // A blocked touch is still tracked, but with no view and no recognisers it reaches
            // nobody.
            hit = nullptr;
        }
        touch->setView(hit);
        liveTouches_.push_back(touch);
        pickRecognizersForNewTouch(*touch, hit.get());
    }

    // Recognisers first. Each recogniser's share is taken before any hears its touches: a recogniser that ends may
    // hand held touches to their views, which clears an ended touch's recognisers before those after it heard the
    // end.
    // The shares, like the views' below, hold their recognisers and views until the event is through.
    const std::vector<RecognizerShare> recognizers = recognizerShares(touches);
    for (const RecognizerShare& share : recognizers) {
        share.recognizer->deliverTouches(share.began, share.moved, share.ended, share.cancelled, &event);
    }

    // Then the views, unless a recogniser took the touch from them or holds it back.
    ViewShares views = viewShares(touches, held_);
    deliverViewShares(views, event);
    if (!held_.empty()) {
        noteHolding(self);
    }

    for (const auto& touch : touches) {
        // A held touch keeps its recognisers, because nothingHolds has to ask them again before it
        // can be released.
        if (windowTouchIsOver(*touch) && std::find(held_.begin(), held_.end(), touch) == held_.end()) {
            touch->mutableGestureRecognizers().clear();
        }
    }
    std::erase_if(liveTouches_, [](const auto& w) {
        auto t = w.lock();
        return !t || windowTouchIsOver(*t);
    });
    // Comes last, since the holding checks above still query the recognisers.
    GestureRecognizer::resetFinishedRecognizers();
}

} // namespace ui
