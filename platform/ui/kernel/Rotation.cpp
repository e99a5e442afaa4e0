// Turning the interface and following the screen's size.

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/InterfaceOrientation.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"

#include <algorithm>
#include <cmath>

namespace ui {

// Both notices carry an orientation under the user info key: the first the one to come, the second
// the one just left.
const char* const ApplicationWillChangeStatusBarOrientationNotification =
    "UIApplicationWillChangeStatusBarOrientationNotification";
const char* const ApplicationDidChangeStatusBarOrientationNotification =
    "UIApplicationDidChangeStatusBarOrientationNotification";
const char* const ApplicationStatusBarOrientationUserInfoKey = "UIApplicationStatusBarOrientationUserInfoKey";

// The landscapes cross over because the interface turns against the device: a device turned left
// shows its interface landscape right. Orientations without a counterpart give Unknown, which
// screenDidChangeSize() takes as no turn.
InterfaceOrientation interfaceOrientationForDeviceOrientation(ns::Device::Orientation orientation)
{
    switch (orientation) {
    case ns::Device::Orientation::Portrait:
        return InterfaceOrientation::Portrait;
    case ns::Device::Orientation::PortraitUpsideDown:
        return InterfaceOrientation::PortraitUpsideDown;
    case ns::Device::Orientation::LandscapeLeft:
        return InterfaceOrientation::LandscapeRight;
    case ns::Device::Orientation::LandscapeRight:
        return InterfaceOrientation::LandscapeLeft;
    default:
        return InterfaceOrientation::Unknown;
    }
}

void ViewControllerTransitionCoordinator::runAnimations()
{
    // The list is moved out first, so a block that adds another while running cannot upset the
    // loop. What it adds is not run by this call.
    auto animations = std::move(animations_);
    for (auto& a : animations) {
        a(*this);
    }
}

void ViewControllerTransitionCoordinator::runCompletions()
{
    auto completions = std::move(completions_);
    for (auto& c : completions) {
        c(*this);
    }
}

InterfaceOrientation ViewController::interfaceOrientation() const
{
    return Application::sharedApplication()->statusBarOrientation();
}

// Keeps the current orientation if the controller supports it, otherwise takes the first supported
// one in the order below. With portrait and landscape left supported while the interface is upside
// down, it answers landscape left. A mask that matches nothing leaves the current one.
InterfaceOrientation ViewController::preferredInterfaceOrientationForPresentation() const
{
    const InterfaceOrientation current = interfaceOrientation();
    const unsigned long mask = supportedInterfaceOrientations();
    if (mask & interfaceOrientationMaskOf(current)) {
        return current;
    }
    for (auto o : {InterfaceOrientation::LandscapeRight, InterfaceOrientation::LandscapeLeft,
                   InterfaceOrientation::Portrait, InterfaceOrientation::PortraitUpsideDown}) {
        if (mask & interfaceOrientationMaskOf(o)) {
            return o;
        }
    }
    return current;
}

void ViewController::viewWillTransitionToSize(Size size, ViewControllerTransitionCoordinator& coordinator)
{
    // Loops over a copy, since a child's override may add or remove children. The children get the
    // same size as the parent; an override that gives them another must pass it on itself.
    for (const auto& child : std::vector<std::shared_ptr<ViewController>>(childViewControllers())) {
        child->viewWillTransitionToSize(size, coordinator);
    }
    if (auto presented = presentedViewController()) {
        presented->viewWillTransitionToSize(size, coordinator);
    }
}

namespace {

// Every controller on screen under a root: its children and what it presents, parents first.
void eachController(const std::shared_ptr<ViewController>& controller,
                    const std::function<void(ViewController&)>& visit)
{
    // Ends the recursion, and covers a window without a root controller.
    if (!controller) {
        return;
    }
    visit(*controller);
    for (const auto& child : std::vector<std::shared_ptr<ViewController>>(controller->childViewControllers())) {
        eachController(child, visit);
    }
    eachController(controller->presentedViewController(), visit);
}

// Decides how far allowsInterfaceOrientation() climbs: a controller presented in any other style
// leaves the choice to its presenter.
bool coversTheScreen(ModalPresentationStyle style)
{
    return style == ModalPresentationStyle::FullScreen || style == ModalPresentationStyle::OverFullScreen ||
           style == ModalPresentationStyle::Custom;
}

// A square counts as landscape, so placeInterface() tests for squares separately.
bool isLandscapeShape(Size size)
{
    return size.width >= size.height;
}

// The quarter turns between two orientations, in the order the interface goes round.
int quarterTurns(InterfaceOrientation from, InterfaceOrientation to)
{
    auto step = [](InterfaceOrientation o) {
        switch (o) {
        case InterfaceOrientation::Portrait:
            return 0;
        case InterfaceOrientation::LandscapeRight:
            return 1;
        case InterfaceOrientation::PortraitUpsideDown:
            return 2;
        case InterfaceOrientation::LandscapeLeft:
            return 3;
        default:
            return 0;
        }
    };
    // Adding 4 keeps the remainder from going negative. Three steps one way are one step the
    // other: portrait to landscape left gives 3 and so 1, while portrait to upside down stays 2.
    const int d = (step(to) - step(from) + 4) % 4;
    return d == 3 ? 1 : d;
}

} // namespace

// The orientation must be in both the controller's mask and the application's mask for the window,
// and the controller must agree to autorotate. Without a controller the application's mask alone
// decides.
bool Application::allowsInterfaceOrientation(InterfaceOrientation orientation)
{
    // The key window's topmost full-screen controller decides, with the delegate.
    auto key = keyWindow();
    if (!key) {
        const auto all = windows();
        key = all.empty() ? nullptr : all.front();
    }
    std::shared_ptr<ViewController> top = key ? key->rootViewController() : nullptr;
    // Stops at the first presentation that does not cover the screen, even if that one presents a
    // full-screen controller in turn.
    while (top && top->presentedViewController() &&
           coversTheScreen(top->presentedViewController()->modalPresentationStyle())) {
        top = top->presentedViewController();
    }
    const unsigned long allowed = (top ? top->supportedInterfaceOrientations() : InterfaceOrientationMaskAll) &
                                  supportedInterfaceOrientationsForWindow(key.get());
    return (allowed & interfaceOrientationMaskOf(orientation)) && (!top || top->shouldAutorotate());
}

namespace {

// The windows that fill the screen: they follow it to its new size.
std::vector<std::shared_ptr<Window>> windowsFillingTheScreen(const std::vector<std::shared_ptr<Window>>& windows,
                                                             const Rect& screenBounds)
{
    std::vector<std::shared_ptr<Window>> filling;
    for (const auto& w : windows) {
        // The match is exact, so it must be made against the old bounds before the screen takes
        // the new ones. Windows of another size or on a second screen keep their frames.
        if (w->frame() == screenBounds && Screen::showsOnMainScreen(*w)) {
            filling.push_back(w);
        }
    }
    return filling;
}

// Where the interface shows in the host's part of `size`, turned to an orientation, and the bounds it is laid out in.
struct InterfacePlacement {
    ScreenFit fit;
    // In the interface's own points, with its origin at zero; `placed` is in the host's points.
    Rect bounds;
    Rect placed;
};

InterfacePlacement placeInterface(Size size, InterfaceOrientation to)
{
    // An orientation the window's shape does not have keeps to the largest centred rectangle of its own shape: a
    // square, or the design's proportions where the host scales the interface.
    Rect placed{0, 0, size.width, size.height};
    // Without host scaling the ratio is 1: landscape in a part of 400 by 800 gets a height of
    // min(800, 400) and is placed at (0, 200) as 400 by 400. With a ratio of 1.5, portrait in 1000
    // by 600 gets a width of min(1000, 400) and sits at (300, 0).
    if (interfaceOrientationIsLandscape(to) != isLandscapeShape(size) && size.width != size.height) {
        const double ratio = screenDesignProportion();
        if (interfaceOrientationIsLandscape(to)) {
            const double height = std::min(size.height, size.width / ratio);
            placed = Rect{0, std::floor((size.height - height) / 2), size.width, height};
        } else {
            const double width = std::min(size.width, size.height / ratio);
            placed = Rect{std::floor((size.width - width) / 2), 0, width, size.height};
        }
    }
    // A host that scales the interface lays it out for a screen of the design's proportions, centred in the part.
    const ScreenFit fit = fitScreenInHost(placed.size);
    const Rect bounds{0, 0, fit.size.width, fit.size.height};
    // fitScreenInHost() rounds to whole points, so the shown size can miss the part by a fraction
    // and is centred again. For a design of 1024 by 768 in 1000 by 700, the screen is 1097 by 768
    // and shows about 999.87 wide, which moves it right by about 0.07.
    const Size shown{fit.size.width * fit.hostScale, fit.size.height * fit.hostScale};
    placed = {placed.minX() + (placed.width() - shown.width) / 2, placed.minY() + (placed.height() - shown.height) / 2,
              shown.width, shown.height};
    return {fit, bounds, placed};
}

auto orientationUserInfo(InterfaceOrientation o)
{
    auto d = ns::Dictionary::create();
    d->setObject(ns::Value(static_cast<std::int64_t>(o)), ApplicationStatusBarOrientationUserInfoKey);
    return d;
}

void eachFillingController(const std::vector<std::shared_ptr<Window>>& filling,
                           const std::function<void(ViewController&)>& visit)
{
    for (const auto& w : filling) {
        eachController(w->rootViewController(), visit);
    }
}

// The screen, its place in the host and the windows that fill it take the new bounds, and the windows lay out.
void followTheScreen(Screen& screen, const InterfacePlacement& placement, Size size,
                     const std::vector<std::shared_ptr<Window>>& filling)
{
    // Must come before setPlacementInHost(), because setBounds() drops any placement. None is set
    // when an unscaled interface fills the host, as the bounds then serve for both.
    screen.setBounds(placement.bounds);
    if (!(placement.placed.size == size) || screenScalesToHost()) {
        screen.setPlacementInHost(size, placement.placed);
    }
    setScreenHostScale(placement.fit.hostScale);
    for (const auto& w : filling) {
        w->setFrame(placement.bounds);
        if (auto root = w->rootViewController()) {
            root->view()->setFrame(w->bounds());
        }
        // Laid out here rather than later, so that on a turn the changes fall inside the caller's
        // animation block.
        w->layoutIfNeeded();
    }
}

// The turn ends on the clock; the controllers hear of it then, and the coordinator's completions run.
void endTheTurnOnTheClock(const Application& application, const std::vector<std::shared_ptr<Window>>& filling,
                          ViewControllerTransitionCoordinator&& coordinator, InterfaceOrientation from, double duration)
{
    // The block outlives this call, so the coordinator moves to shared storage that the block
    // keeps alive. The caller must not use its own afterwards.
    auto held = std::make_shared<ViewControllerTransitionCoordinator>(std::move(coordinator));
    // Held weakly: a window that goes away during the turn is skipped, not kept alive. The
    // completions run all the same.
    std::vector<std::weak_ptr<Window>> windows(filling.begin(), filling.end());
    ns::RunLoop::main().performSelector(
        ns::Selector(&application, "didRotateFromInterfaceOrientation",
                     [windows, held, from] {
                         for (const auto& weak : windows) {
                             if (auto w = weak.lock()) {
                                 eachController(w->rootViewController(),
                                                [&](ViewController& c) { c.didRotateFromInterfaceOrientation(from); });
                             }
                         }
                         held->runCompletions();
                     }),
        std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(duration)),
        ns::RunLoopMode::Common);
}

} // namespace

// Records the device's orientation, decides whether the interface turns, then fits the filling
// windows to the new size. On a turn the order is: will-change notice, viewWillTransitionToSize,
// willRotate, the new status bar orientation, layout with willAnimateRotation and the
// coordinator's animations, did-change notice, and after the duration didRotate and the
// completions.
void Application::screenDidChangeSize(Size size, ns::Device::Orientation deviceOrientation)
{
    // The negated comparisons also catch NaN, which a plain `<= 0` would let through. Nothing has
    // been changed yet at this point.
    if (!(size.width > 0) || !(size.height > 0) || !std::isfinite(size.width) || !std::isfinite(size.height)) {
        return;
    }
    // Keeps the application alive through the callbacks below, any of which could drop the last
    // other reference.
    auto self = std::static_pointer_cast<Application>(shared_from_this());
    auto screen = Screen::mainScreen();
    const Rect oldBounds = screen->bounds();
    const InterfaceOrientation from = statusBarOrientation_;
    const std::vector<std::shared_ptr<Window>> filling = windowsFillingTheScreen(windows(), oldBounds);

    ns::Device::setOrientation(deviceOrientation);
    const InterfaceOrientation wanted = interfaceOrientationForDeviceOrientation(deviceOrientation);
    // A refused or unknown orientation does not stop the resize: the interface keeps `from` and is
    // placed for it in the new size.
    const bool turn = wanted != InterfaceOrientation::Unknown && wanted != from && allowsInterfaceOrientation(wanted);
    const InterfaceOrientation to = turn ? wanted : from;
    const InterfacePlacement placement = placeInterface(size, to);
    const bool resized = !(placement.bounds == oldBounds);

    // 0.4 seconds for each quarter turn: portrait to either landscape takes 0.4, one landscape to
    // the other 0.8.
    const double duration = turn ? 0.4 * quarterTurns(from, to) : 0;
    ViewControllerTransitionCoordinator coordinator(duration);
    if (turn) {
        ns::NotificationCenter::defaultCenter().postNotificationName(
            ApplicationWillChangeStatusBarOrientationNotification, this, orientationUserInfo(to));
    }
    // A turn counts even when the bounds stay the same, as in a half turn. Only the roots are told
    // here; the default implementation passes it down.
    if (resized || turn) {
        for (const auto& w : filling) {
            if (auto root = w->rootViewController()) {
                root->viewWillTransitionToSize(placement.bounds.size, coordinator);
            }
        }
    }
    if (turn) {
        eachFillingController(filling, [&](ViewController& c) { c.willRotateToInterfaceOrientation(to, duration); });
        // Changed after willRotate and before layout, so the former still finds the old
        // orientation and the latter the new one.
        statusBarOrientation_ = to;
    }
    // Captures locals by reference, so it must run before this method returns.
    auto follow = [&] {
        followTheScreen(*screen, placement, size, filling);
        if (turn) {
            eachFillingController(
                filling, [&](ViewController& c) { c.willAnimateRotationToInterfaceOrientation(to, duration); });
        }
        coordinator.runAnimations();
    };
    if (turn) {
        View::animateWithDuration(duration, follow);
    } else {
        // A resize without a turn is applied at once, even if the caller is inside an animation.
        View::performWithoutAnimation(follow);
    }
    if (turn) {
        // Posted once the animation has been set up, not when it ends; the controllers' didRotate
        // comes later, on the clock.
        ns::NotificationCenter::defaultCenter().postNotificationName(
            ApplicationDidChangeStatusBarOrientationNotification, this, orientationUserInfo(from));
        endTheTurnOnTheClock(*this, filling, std::move(coordinator), from, duration);
    } else {
        // With no turn there is nothing to wait for.
        coordinator.runCompletions();
    }
    (void)self;
}

} // namespace ui
