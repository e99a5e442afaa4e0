/*
 * Loads controllers' views on demand, tells controllers when they appear and disappear, links
 * parents with children, and presents one controller over another. A request to present or dismiss
 * climbs to the topmost parent, which then chooses a window of its own, a popover or a transition
 * in the window. Transitions go through runTransition, and its finish callback resets the flags,
 * ends the appearance calls and runs the completion. The links presented_ and presenting_ and the
 * flags transitioning_, beingPresented_ and beingDismissed_ decide whether a request runs, waits
 * or is dropped, so they must change together.
 */
#include "platform/ui/kernel/ViewController.h"

#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/Window.h"

#include <algorithm>
#include <utility>

namespace ui {

// The context compares these keys by their characters, not by address, so an equal string built
// elsewhere finds the same entry.
const char* const TransitionContextFromViewControllerKey = "UITransitionContextFromViewControllerKey";
const char* const TransitionContextToViewControllerKey = "UITransitionContextToViewControllerKey";
const char* const TransitionContextFromViewKey = "UITransitionContextFromViewKey";
const char* const TransitionContextToViewKey = "UITransitionContextToViewKey";

namespace {

class TransitionContext;
std::vector<std::shared_ptr<TransitionContext>>& liveContexts()
{
    // Owns each running context from just before its animator starts until completeTransition
    // takes it out. The animator gets a plain reference, so without this list the context would be
    // gone once runTransition returned.
    static std::vector<std::shared_ptr<TransitionContext>> contexts;
    return contexts;
}

// Keeps its own copy of the transition, so the controllers, container and animator stay alive as
// long as the animation does. It can be completed once; later calls have no effect.
class TransitionContext : public ViewControllerContextTransitioning {
public:
    TransitionContext(ViewController::Transition transition, std::function<void(bool)> finish)
        : t_(std::move(transition)), finish_(std::move(finish))
    {
    }
    std::shared_ptr<View> containerView() const override { return t_.container; }
    std::shared_ptr<ViewController> viewControllerForKey(const std::string& key) const override
    {
        if (key == TransitionContextFromViewControllerKey) {
            return t_.from;
        }
        // An unknown key gives null.
        return key == TransitionContextToViewControllerKey ? t_.to : nullptr;
    }
    std::shared_ptr<View> viewForKey(const std::string& key) const override
    {
        if (key == TransitionContextFromViewKey) {
            // view() loads the view when it is missing, so merely asking for it here can run
            // viewDidLoad.
            return t_.from ? t_.from->view() : nullptr;
        }
        return key == TransitionContextToViewKey && t_.to ? t_.to->view() : nullptr;
    }
    Rect initialFrameForViewController(const ViewController* vc) const override
    {
        // Just the from-controller has a known start and, below, just the to-controller a known
        // end. Asking for the other one gives a default Rect, which an animator must not take for
        // a real position.
        return vc == t_.from.get() ? t_.fromStart : Rect();
    }
    Rect finalFrameForViewController(const ViewController* vc) const override
    {
        return vc == t_.to.get() ? t_.toEnd : Rect();
    }
    bool isAnimated() const override { return t_.animated; }
    bool transitionWasCancelled() const override { return cancelled_; }
    void completeTransition(bool didComplete) override
    {
        // An animator may report its end twice, for instance from a gesture and from an
        // animation's completion. The first report wins, so finish runs once.
        if (done_) {
            return;
        }
        done_ = true;
        // Set before finish runs, so that code called from there and animationEnded already read
        // the right answer from transitionWasCancelled.
        cancelled_ = !didComplete;
        // Held here until this call returns, no longer by the list.
        std::shared_ptr<TransitionContext> self;
        auto& live = liveContexts();
        for (auto it = live.begin(); it != live.end(); ++it) {
            if (it->get() == this) {
                self = std::move(*it);
                // The erase invalidates the iterator, so the loop has to stop here.
                live.erase(it);
                break;
            }
        }
        // Moved into a local so that the views and controllers captured by the callback are let go
        // when this call ends, even if someone still holds the context.
        auto finish = std::move(finish_);
        auto animator = t_.animator;
        finish(didComplete);
        if (animator) {
            // Comes after finish: by now the views are settled and the presenting or dismissing
            // flags are reset.
            animator->animationEnded(didComplete);
        }
    }

private:
    ViewController::Transition t_;
    std::function<void(bool)> finish_;
    bool done_ = false;
    bool cancelled_ = false;
};

// Runs a dismissal's animator through the interaction its transitioning delegate gave for it.
class InteractiveAnimator : public ViewControllerAnimatedTransitioning {
public:
    InteractiveAnimator(std::shared_ptr<ViewControllerAnimatedTransitioning> animator,
                        std::shared_ptr<ViewControllerInteractiveTransitioning> interaction)
        : animator_(std::move(animator)), interaction_(std::move(interaction))
    {
    }
    double transitionDuration(ViewControllerContextTransitioning* context) override
    {
        return animator_->transitionDuration(context);
    }
    void animateTransition(ViewControllerContextTransitioning& context) override
    {
        interaction_->startInteractiveTransition(context, animator_);
    }
    // The context knows this wrapper as its animator, so the end must be passed on for the real
    // one to hear of it.
    void animationEnded(bool completed) override { animator_->animationEnded(completed); }

private:
    std::shared_ptr<ViewControllerAnimatedTransitioning> animator_;
    std::shared_ptr<ViewControllerInteractiveTransitioning> interaction_;
};

// Does nothing when the view is already in the container, so a plain move can call it at the start
// and again when it settles without changing the order of the views.
void placeToView(const ViewController::Transition& t)
{
    auto toView = t.to->view();
    if (toView->superview() == t.container.get()) {
        return;
    }
    auto fromView = t.from ? t.from->viewIfLoaded() : nullptr;
    // With toBelow the arriving view goes under the leaving one, which stays visible while it
    // moves away. If the leaving view is not in this container there is nothing to go under, and
    // the arriving view is added on top.
    if (t.toBelow && fromView && fromView->superview() == t.container.get()) {
        t.container->insertSubviewBelow(toView, fromView.get());
    } else {
        t.container->addSubview(toView);
    }
}

} // namespace

// Takes one of three ways: an animator with its context, an immediate change, or a plain move of
// frames and alpha. All of them end in settle, which puts the views in their final state before
// finish is told. The transition is captured by copy because the caller's one may be gone when an
// animation ends.
void ViewController::runTransition(const Transition& t, std::function<void(bool)> finish)
{
    // Read before anything moves, since afterwards it could not be told whether the transition
    // itself added the view.
    bool toWasThere = t.to->view()->superview() == t.container.get();
    auto settle = [t, finish, toWasThere](bool completed) {
        auto toView = t.to->view();
        auto fromView = t.from ? t.from->viewIfLoaded() : nullptr;
        if (completed) {
            // leaveToView protects the place of a view that is on screen. One without a superview
            // is still added and given its end frame, or the container would stay empty.
            if (!t.leaveToView || !toView->superview()) {
                placeToView(t);
                toView->setFrame(t.toEnd);
            }
            if (t.removeFromView && fromView) {
                fromView->removeFromSuperview();
            }
        } else {
            // Only a view the transition put into the container leaves it: a presenter that stayed on screen
            // elsewhere stays.
            if (!toWasThere && toView->superview() == t.container.get()) {
                toView->removeFromSuperview();
            }
            if (fromView) {
                fromView->setFrame(t.fromStart);
            }
        }
        finish(completed);
    };
    if (t.animated && t.animator) {
        // The context lives until the animator completes it.
        auto context = std::make_shared<TransitionContext>(t, settle);
        // Listed before the animator starts, because an animator may complete within this very
        // call and completeTransition must find its entry. Added afterwards, a finished context
        // would stay in the list for good.
        liveContexts().push_back(context);
        t.animator->animateTransition(*context);
        return;
    }
    auto toView = t.to->view();
    auto fromView = t.from ? t.from->viewIfLoaded() : nullptr;
    // Without animation everything, finish included, has run by the time this function returns.
    // Dismissing a nested presentation first, without animation, builds on that.
    if (!t.animated) {
        settle(true);
        return;
    }
    // The start frame is set before the view enters the container, so it does not show at an old
    // position.
    toView->setFrame(t.toStart);
    placeToView(t);
    if (t.fade == Transition::Fade::In) {
        toView->setAlpha(0);
    }
    // The first block reads the locals by reference and so belongs to this call, while the
    // completion may run later and carries its own copies.
    View::animateWithDuration(
        t.duration,
        [&] {
            toView->setFrame(t.toEnd);
            if (fromView) {
                fromView->setFrame(t.fromEnd);
            }
            if (t.fade == Transition::Fade::In) {
                toView->setAlpha(1);
            } else if (t.fade == Transition::Fade::Out && fromView) {
                fromView->setAlpha(0);
            }
        },
        [settle, fromView, fade = t.fade](bool) {
            // The animation's own flag is ignored: a plain move cannot be called back, so an
            // interrupted one still settles as completed. Settling comes before the alpha is
            // restored, so a view that is removed here does not flash back at the end of its fade.
            settle(true);
            // A faded-out view is whole again for its next showing.
            if (fade == Transition::Fade::Out && fromView) {
                fromView->setAlpha(1);
            }
        });
}

ViewController::ViewController() = default;
// Children, a presented controller and the view may outlive this one, held elsewhere: they no longer point to it.
ViewController::~ViewController()
{
    // The comparison with this leaves alone a child that meanwhile belongs to another parent; the
    // presented controller and the view are checked in the same way.
    for (auto& child : children_)
        if (child && child->parent_ == this)
            child->parent_ = nullptr;
    if (presented_ && presented_->presenting_ == this)
        presented_->presenting_ = nullptr;
    // A view left in a window would otherwise ask a freed controller to lay it out and answer its events.
    if (view_ && view_->viewDelegate() == this)
        view_->setViewDelegate(nullptr);
}

std::shared_ptr<ViewController> ViewController::create()
{
    // The constructor is protected, out of reach of std::make_shared, hence the helper that uses
    // new inside the class.
    return make<ViewController>();
}

namespace {
// Main thread only: every controller that loaded its view, for the memory warning.
std::vector<std::weak_ptr<ViewController>>& loadedControllers()
{
    // Weak entries, so being listed does not keep a controller alive. Expired ones stay until the
    // next memory warning clears them.
    static std::vector<std::weak_ptr<ViewController>> controllers;
    return controllers;
}
} // namespace

void ViewController::sendMemoryWarningToLoadedControllers()
{
    auto& all = loadedControllers();
    std::erase_if(all, [](const std::weak_ptr<ViewController>& c) { return c.expired(); });
    // A copy: a controller may load another's view while it is told.
    const auto controllers = all;
    // The lock keeps the controller alive while it is told. The view is checked again because
    // setView(nullptr) may have dropped it since it was listed.
    for (const auto& weak : controllers)
        if (auto controller = weak.lock(); controller && controller->isViewLoaded())
            controller->didReceiveMemoryWarning();
}

// The first call loads the view and later ones return it. view_ is set before viewDidLoad runs, so
// an override that calls view() gets the view at once instead of starting a second load.
std::shared_ptr<View> ViewController::view()
{
    if (!view_) {
        loadView();
        // An overridden loadView may leave no view behind; an empty one of the screen's size takes
        // its place, so callers need not check for null.
        if (!view_) {
            setView(View::create(Screen::mainScreen()->bounds()));
        }
        // Gives null rather than throwing when no shared_ptr owns the controller; it then still
        // gets its view but no memory warnings.
        if (auto self = std::dynamic_pointer_cast<ViewController>(weak_from_this().lock()))
            loadedControllers().push_back(self);
        // Runs before viewDidLoad, so an override can count on the embed segues having been
        // performed.
        performEmbedSegues();
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view)
{
    // A view that has since been given another delegate keeps it. Passing null unloads the view:
    // the next view() loads again and calls viewDidLoad again.
    if (view_ && view_->viewDelegate() == this) {
        view_->setViewDelegate(nullptr);
    }
    view_ = std::move(view);
    if (view_) {
        view_->setViewDelegate(this);
    }
}

void ViewController::loadView()
{
    setView(View::create(Screen::mainScreen()->bounds()));
}

unsigned long ViewController::supportedInterfaceOrientations() const
{
    return InterfaceOrientationMaskAll;
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child)
{
    if (!child || child.get() == this || child->parent_ == this) {
        return;
    }
    // Leaves the old parent first, so the child is never in two lists at once. During
    // willMoveToParentViewController the child's parent is therefore still null. Only the
    // will-move call is sent here, whereas removal sends only the did-move one.
    child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = this;
}

void ViewController::removeFromParentViewController()
{
    ViewController* parent = parent_;
    if (!parent) {
        return;
    }
    // The parent's list may hold the last reference, so this one keeps the controller alive
    // through the erase and the call below. The view is not touched and stays where it is.
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    parent_ = nullptr;
    didMoveToParentViewController(nullptr);
}

NavigationController* ViewController::navigationController() const
{
    // A navigation controller answers itself; any other parent asks further up.
    return parent_ ? parent_->navigationController() : nullptr;
}

void ViewController::forwardAppearance(bool begin, bool isAppearing, bool animated)
{
    // Iterates over a copy, since the appearance hooks may add or remove children.
    auto children = children_;
    for (auto& child : children) {
        auto childView = child->viewIfLoaded();
        // A child whose view is not loaded or lies outside this view is not on screen through this
        // controller, so it is not told.
        if (!childView || !view_ || !childView->isDescendantOfView(view_.get())) {
            continue;
        }
        if (begin) {
            child->beginAppearanceTransition(isAppearing, animated);
        } else {
            child->endAppearanceTransition();
        }
    }
}

// Moves the state to Appearing or Disappearing, and endAppearanceTransition finishes it. A
// repeated begin in the same direction is ignored, but the opposite one is accepted midway. A
// cancelled presentation thus goes Appearing, Disappearing, Disappeared: the controller hears
// will-appear, will-disappear and did-disappear, and no did-appear.
void ViewController::beginAppearanceTransition(bool isAppearing, bool animated)
{
    // Kept because endAppearanceTransition has no argument to tell its hooks whether the change
    // was animated.
    appearanceAnimated_ = animated;
    if (isAppearing) {
        if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared) {
            return;
        }
        // Loads the view first, so viewDidLoad comes before viewWillAppear.
        view();
        appearance_ = Appearance::Appearing;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared) {
            return;
        }
        appearance_ = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    forwardAppearance(true, isAppearing, animated);
}

void ViewController::endAppearanceTransition()
{
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        // An end without a begin, or a second end, is dropped and does not reach the children
        // either.
        return;
    }
    forwardAppearance(false, false, appearanceAnimated_);
}

Responder* ViewController::nextResponder() const
{
    // Events climb the view tree while the view has a superview; a controller whose view has none
    // hands them to its parent.
    if (view_ && view_->superview()) {
        return view_->superview();
    }
    return parent_;
}

Window* ViewController::hostWindow()
{
    // Reads view_ directly, so asking for the window does not load the view.
    return view_ ? view_->window() : nullptr;
}

namespace {
// One controller holds the presentation for its whole tree: asked by a page inside a navigation
// controller inside a tab controller, the tab controller presents.
ViewController* presentationRoot(ViewController* vc)
{
    while (vc->parentViewController()) {
        vc = vc->parentViewController();
    }
    return vc;
}

// A presentation or dismissal without a transition of its own tells its completion when the platform's would end.
void completeAsATransitionWould(bool animated, const std::function<void()>& completion)
{
    // Even without animation the completion goes through the animation call, with a duration of 0,
    // rather than being called directly here.
    if (completion) {
        View::animateWithDuration(
            animated ? 0.2 : 0, [] {}, [completion](bool) { completion(); });
    }
}
} // namespace

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion)
{
    ViewController* presenter = presentationRoot(this);
    if (presenter != this) {
        presenter->presentViewController(controller, animated, std::move(completion));
        return;
    }
    Window* window = hostWindow();
    // Must come before the checks below: during a dismissal presented_ and transitioning_ are
    // still set, and they would refuse the request instead of letting it wait.
    if (followsTheDismissal(controller, animated, completion)) {
        return;
    }
    // The platform refuses a second presentation and one from a controller that is not on screen or leaving it: one
    // shown over a controller being dismissed would stay on the screen, its controller gone with the dismissed one.
    if (!controller || presented_ || controller->presenting_ || controller.get() == this || !window || transitioning_ ||
        beingDismissed_) {
        // A refused request is dropped entirely and its completion is not called.
        return;
    }
    if (controller->showsInOwnWindow()) {
        presentInOwnWindow(controller, animated, completion);
        return;
    }
    // A false answer leaves the links as they were, so the same controller can go on to an
    // ordinary presentation.
    if (presentAsPopover(controller, animated, completion)) {
        return;
    }
    presentOverWindow(controller, *window, animated, completion);
}

bool ViewController::followsTheDismissal(const std::shared_ptr<ViewController>& controller, bool animated,
                                         const std::function<void()>& completion)
{
    // One asked while the controller this one presents is on its way out follows once it has gone: a flow that goes on
    // as its sign-in screen closes (an editor after the sign-in it needed) is not lost. One alone waits.
    const bool follows = controller && transitioning_ && presented_ && presented_->beingDismissed_ &&
                         presented_ != controller && !afterDismissal_ && !beingDismissed_;
    // Asking again for the very controller that is leaving does not wait either; it falls through
    // to the ordinary checks, which refuse it.
    if (!follows) {
        return false;
    }
    // The callback is stored in this controller, so a strong reference to it would be a cycle that
    // keeps it alive. The controller to present is held strongly, as nobody else may own it until
    // then.
    std::weak_ptr<ViewController> weakSelf = std::static_pointer_cast<ViewController>(shared_from_this());
    afterDismissal_ = [weakSelf, controller, animated, completion] {
        // Goes through the full presentation again, so window, flags and style are judged as they
        // are at that later moment.
        if (auto self = weakSelf.lock())
            self->presentViewController(controller, animated, completion);
    };
    return true;
}

void ViewController::presentInOwnWindow(const std::shared_ptr<ViewController>& controller, bool animated,
                                        const std::function<void()>& completion)
{
    presented_ = controller;
    controller->presenting_ = this;
    // Remembered so that the dismissal hides the window instead of running a transition.
    // transitioning_ stays false on this path, so a dismissal can follow at once.
    controller->shownInOwnWindow_ = true;
    controller->showOwnWindow(animated);
    completeAsATransitionWould(animated, completion);
}

bool ViewController::presentAsPopover(const std::shared_ptr<ViewController>& controller, bool animated,
                                      const std::function<void()>& completion)
{
    // A popover stays a popover unless its delegate adapts it; it shows beside its source, over the window.
    auto* popover = controller->popover_.get();
    if (!popover) {
        return false;
    }
    auto d = popover->delegate();
    const ModalPresentationStyle adapted =
        d ? d->adaptivePresentationStyleForPresentationController(*popover) : ModalPresentationStyle::None;
    // None and Popover both keep the popover. A delegate that answers FullScreen, for example,
    // sends the controller on to presentOverWindow.
    if (adapted != ModalPresentationStyle::None && adapted != ModalPresentationStyle::Popover) {
        return false;
    }
    // Linked before the popover shows, so code that runs while it comes up already sees the
    // presentation; the lines after a failure undo all three.
    presented_ = controller;
    controller->presenting_ = this;
    controller->shownAsPopover_ = true;
    if (popover->present(animated)) {
        completeAsATransitionWould(animated, completion);
        return true;
    }
    // Without a source in a window there is nothing to point at: it shows as a full-screen presentation.
    presented_ = nullptr;
    controller->presenting_ = nullptr;
    controller->shownAsPopover_ = false;
    return false;
}

void ViewController::presentOverWindow(const std::shared_ptr<ViewController>& controller, Window& window, bool animated,
                                       const std::function<void()>& completion)
{
    // Held by the callback, so the presenter lives until the transition has finished.
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    presented_ = controller;
    controller->presenting_ = this;
    controller->beingPresented_ = true;
    transitioning_ = true;
    dimBehindPresented(true);

    const Transition t = presentationTransition(controller, window, animated);
    // Read once and used at both ends. If the style changed during the animation, a second reading
    // could begin a disappearance for the presenter and never end it, or the reverse.
    const bool keep = controller->presentationKeepsPresenter();
    controller->beginAppearanceTransition(true, animated);
    if (!keep) {
        beginAppearanceTransition(false, animated);
    }
    runTransition(t, [self, controller, animated, completion, keep](bool completed) {
        // The flags are cleared before any hook or completion runs, so those can present or
        // dismiss in turn.
        self->transitioning_ = false;
        controller->beingPresented_ = false;
        if (!completed) {
            self->presented_ = nullptr;
            controller->presenting_ = nullptr;
            // Called back midway: the appearance is reversed here, and the shared end calls below
            // then report the controller as gone and the presenter as back.
            controller->beginAppearanceTransition(false, animated);
            if (!keep) {
                self->beginAppearanceTransition(true, animated);
            }
            controller->endPresentationChrome();
            self->dimBehindPresented(false);
        }
        controller->endAppearanceTransition();
        if (!keep) {
            self->endAppearanceTransition();
        }
        if (completed && completion) {
            completion();
        }
        // A presentation called back (an interactive one) leaves nothing to dismiss: the waiting dismissal is dropped,
        // as it would otherwise dismiss this controller in its place.
        if (auto next = std::exchange(self->afterPresentation_, nullptr); next && completed) {
            next();
        }
    });
}

ViewController::Transition ViewController::presentationTransition(const std::shared_ptr<ViewController>& controller,
                                                                  Window& window, bool animated)
{
    // Filled with defaults first: the window as container and a presenter that neither moves nor
    // leaves. preparePresentation gets the transition by reference afterwards and can change them.
    Transition t;
    t.container = std::static_pointer_cast<View>(window.shared_from_this());
    t.from = std::static_pointer_cast<ViewController>(shared_from_this());
    t.to = controller;
    t.fromStart = t.fromEnd = view_->frame();
    t.removeFromView = false;
    t.animated = animated;
    controller->preparePresentation(t, window);
    if (animated) {
        if (auto d = controller->transitioningDelegate()) {
            // This controller is given as both presenter and source, because the request has
            // already climbed to the root and the child that asked is no longer known.
            t.animator = d->animationControllerForPresentedController(*controller, *this, *this);
        }
    }
    return t;
}

void ViewController::dimBehindPresented(bool dim)
{
    // Keeps beginFrontDimming and endFrontDimming in pairs: a repeated request for the same state
    // does nothing.
    if (dim == dimmedBehindPresented_ || !view_) {
        return;
    }
    dimmedBehindPresented_ = dim;
    if (dim) {
        view_->beginFrontDimming();
    } else {
        view_->endFrontDimming();
    }
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    ViewController* presenter = presentationRoot(this);
    if (presenter != this) {
        presenter->dismissViewControllerAnimated(animated, std::move(completion));
        return;
    }
    // With A presenting B, a call on B finds nothing presented and passes to A, which dismisses B.
    // A controller that neither presents nor is presented does nothing, and the completion is not
    // called.
    if (!presented_) {
        if (presenting_) {
            presenting_->dismissViewControllerAnimated(animated, std::move(completion));
        }
        return;
    }
    if (transitioning_) {
        followThePresentation(animated, completion);
        return;
    }
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    auto controller = presented_;
    if (controller->shownInOwnWindow_ || controller->shownAsPopover_) {
        dismissOwnWindowOrPopover(*controller, animated, completion);
        return;
    }
    // Whatever the presented controller itself presents goes first, without animation.
    if (controller->presented_) {
        // With A presenting B and B presenting C, dismissing on A first makes B drop C, and then B
        // itself leaves with the requested animation.
        controller->dismissViewControllerAnimated(false);
    }
    controller->beingDismissed_ = true;
    transitioning_ = true;
    const Transition t = dismissalTransition(controller, animated);
    const bool keep = controller->presentationKeepsPresenter();
    controller->beginAppearanceTransition(false, animated);
    // A presenter that was kept never heard of a disappearance, so it must not hear of an
    // appearance now.
    if (!keep) {
        beginAppearanceTransition(true, animated);
    }
    runTransition(t, [self, controller, animated, completion, keep](bool completed) {
        self->transitioning_ = false;
        controller->beingDismissed_ = false;
        if (completed) {
            self->presented_ = nullptr;
            controller->presenting_ = nullptr;
            controller->endPresentationChrome();
            self->dimBehindPresented(false);
        } else {
            // Called back midway: B stays presented and linked, and both controllers' appearance
            // is turned around before the shared end calls.
            controller->beginAppearanceTransition(true, animated);
            if (!keep) {
                self->beginAppearanceTransition(false, animated);
            }
        }
        controller->endAppearanceTransition();
        if (!keep) {
            self->endAppearanceTransition();
        }
        if (completed && completion) {
            completion();
        }
        // A dismissal called back (an interactive one) leaves the waiting presentation to be refused as it comes.
        if (auto next = std::exchange(self->afterDismissal_, nullptr)) {
            next();
        }
    });
}

void ViewController::followThePresentation(bool animated, const std::function<void()>& completion)
{
    // One asked while the controller this one presents is still coming in follows once it is in: a sign-in that ends
    // before its screen is up (a browser that answers at once) still closes it. One alone waits; one asked while it is
    // on its way out has nothing left to do.
    if (!presented_->beingPresented_ || afterPresentation_) {
        // A request dropped here does not get its completion called.
        return;
    }
    std::weak_ptr<ViewController> weakSelf = std::static_pointer_cast<ViewController>(shared_from_this());
    afterPresentation_ = [weakSelf, animated, completion] {
        if (auto self = weakSelf.lock())
            self->dismissViewControllerAnimated(animated, completion);
    };
}

void ViewController::dismissOwnWindowOrPopover(ViewController& controller, bool animated,
                                               const std::function<void()>& completion)
{
    // The controller comes by reference and the caller's own pointer keeps it alive, as this line
    // may release the last other one.
    presented_ = nullptr;
    controller.presenting_ = nullptr;
    if (controller.shownInOwnWindow_) {
        controller.shownInOwnWindow_ = false;
        controller.hideOwnWindow(animated);
    } else {
        controller.shownAsPopover_ = false;
        controller.popover_->dismiss(animated);
    }
    completeAsATransitionWould(animated, completion);
}

ViewController::Transition ViewController::dismissalTransition(const std::shared_ptr<ViewController>& controller,
                                                               bool animated)
{
    auto container = controller->view()->superviewPtr();
    // A presented view that has been taken out of its superview still needs a container to measure
    // and move in; the presenter's view serves.
    if (!container) {
        container = view_;
    }
    Transition t;
    t.container = container;
    t.from = controller;
    t.to = std::static_pointer_cast<ViewController>(shared_from_this());
    Rect bounds = container->bounds();
    t.fromStart = controller->view()->frame();
    // The default exit is a slide just past the bottom edge: in bounds of 320 by 480 at the origin
    // the end frame is 0, 480, 320, 480.
    t.fromEnd = {bounds.minX(), bounds.maxY(), bounds.width(), bounds.height()};
    t.toStart = t.toEnd = view_->frame();
    t.toBelow = true;
    t.animated = animated;
    // Comes after the defaults, so the controller's style can replace the slide, and before the
    // delegate is asked for an animator.
    controller->prepareDismissal(t);
    if (animated) {
        if (auto d = controller->transitioningDelegate()) {
            t.animator = d->animationControllerForDismissedController(*controller);
            if (t.animator) {
                // An interaction is asked for only when there is an animator for it to drive;
                // without one the dismissal is a plain move.
                if (auto interaction = d->interactionControllerForDismissal(*t.animator)) {
                    t.animator = std::make_shared<InteractiveAnimator>(t.animator, std::move(interaction));
                }
            }
        }
    }
    return t;
}

} // namespace ui

namespace ui {

void ViewController::setModalPresentationStyle(ModalPresentationStyle style)
{
    presentationStyle_ = style;
    if (style == ModalPresentationStyle::Popover) {
        // Setting Popover again keeps the existing presentation controller with its source,
        // delegate and colors. Changing to any other style discards it with those settings, so the
        // style has to be set before the popover is configured.
        if (!popover_)
            popover_ = std::make_unique<PopoverPresentationController>(*this);
    } else {
        popover_.reset();
    }
}

} // namespace ui
