/*
 * Keeps a stack of view controllers and shows the top one, with a navigation bar whose items are
 * rebuilt from the stack at each change. Push, pop and set change the stack and the bar first,
 * then show() runs the move between the two views, and its completion settles parents and
 * appearance calls or undoes a cancelled push or pop. While a transition runs, transitioning_ is
 * true and further changes wait in queued_; transitionEnded runs them in order. The bar is made on
 * first use and its back button comes back here as a controller pop.
 */
#include "platform/ui/containers/NavigationController.h"

#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>

namespace ui {

namespace {
constexpr double kBarHeight = NavigationBar::kHeight;

// The bar's back button pops the controller, which takes the bar's item with it.
class BackPopper : public NavigationBarDelegate {
public:
    // The bar holds its delegate weakly, so the controller keeps this object in barDelegate_.
    explicit BackPopper(NavigationController& nav) : nav_(nav) {}
    bool navigationBarShouldPopItem(NavigationBar&, NavigationItem&) override
    {
        (void)nav_.popViewControllerAnimated(true);
        // The controller's pop has already given the bar its new items, or is queued to do so.
        // Answering yes would make the bar pop a second item by itself.
        return false;
    }

private:
    NavigationController& nav_;
};

// In seconds, for both push and pop.
constexpr double kTransitionDuration = 0.35;

Rect shifted(const Rect& r, double dx)
{
    return {r.minX() + dx, r.minY(), r.width(), r.height()};
}
} // namespace

std::shared_ptr<NavigationController> NavigationController::create(const std::shared_ptr<ViewController>& root)
{
    auto nav = make<NavigationController>();
    // The bar does not exist yet, so nothing is synced here; navigationBar() reads the stack when
    // it makes the bar. A null root leaves the stack empty.
    if (root) {
        nav->stack_.push_back(root);
        nav->addChildViewController(root);
        root->didMoveToParentViewController(nav.get());
    }
    return nav;
}

void NavigationController::loadView()
{
    auto view = View::create(Screen::mainScreen()->bounds());
    // Set before the bar and the content are placed, since both are measured from the loaded view
    // and fall back to the screen without one.
    setView(view);
    // A bar asked for before the view loaded has no superview yet.
    view->addSubview(navigationBar());
    if (auto top = topViewController()) {
        placeContent(*top);
        // Content goes in below the bar, so the bar stays on top where the two overlap.
        view->insertSubviewBelow(top->view(), navigationBar_.get());
    }
}

// An opaque bar takes its space from the top; with a translucent, hidden or absent bar the content
// fills the bounds. For bounds of 320 x 480 and an opaque bar from y 20 to 64, the result is {0,
// 64, 320, 416}.
Rect NavigationController::contentFrame()
{
    auto view = viewIfLoaded();
    const Rect bounds = view ? view->bounds() : Screen::mainScreen()->bounds();
    if (navigationBar_ && !navigationBarHidden_ && !navigationBar_->isTranslucent()) {
        const double bar = navigationBar_->frame().maxY();
        return {bounds.minX(), bounds.minY() + bar, bounds.width(), std::max(0.0, bounds.height() - bar)};
    }
    return bounds;
}

// How far the bar reaches down over the controller's view, never below 0. A view already inside
// ours is measured by converting the bar's bounds to it. Otherwise the result is worked out from
// where the content would go: a bar ending at 64 gives 64 when translucent and 0 when opaque.
double NavigationController::topLayoutGuideLength(const ViewController& controller)
{
    if (navigationBarHidden_) {
        return 0;
    }
    auto bar = navigationBar();
    auto own = viewIfLoaded();
    auto view = controller.viewIfLoaded();
    if (own && view && view->isDescendantOfView(own.get())) {
        return std::max(0.0, bar->convertRectToView(bar->bounds(), view.get()).maxY());
    }
    return std::max(0.0, bar->frame().maxY() - contentFrame().minY());
}

void NavigationController::placeContent(ViewController& controller)
{
    controller.view()->setFrame(contentFrame());
    // Applies when the controller's own view is a scroll view, not to one nested inside it. Its
    // frame runs under a translucent bar, so the top inset lets its content start below. The top
    // inset is overwritten at each placement; the other three sides are kept.
    if (auto* scroll = dynamic_cast<ScrollView*>(controller.view().get())) {
        EdgeInsets inset = scroll->contentInset();
        const bool under = navigationBar_ && !navigationBarHidden_ && navigationBar_->isTranslucent();
        inset.top = under ? navigationBar_->frame().maxY() : 0;
        scroll->setContentInset(inset);
    }
}

// Replaces the bar's whole list, so bar and stack agree whatever the change was. Without a bar
// there is nothing to do, as navigationBar() calls this when it makes one.
void NavigationController::syncBarItems()
{
    if (!navigationBar_) {
        return;
    }
    std::vector<NavigationItemPtr> items;
    for (const auto& vc : stack_) {
        items.push_back(vc->navigationItem());
    }
    navigationBar_->setItems(std::move(items), false);
}

void NavigationController::viewDidLayoutSubviews()
{
    auto view = viewIfLoaded();
    // The transition owns the frames while it runs; transitionEnded asks for the layout skipped
    // here.
    if (!view || transitioning_)
        return;
    const Rect bounds = view->bounds();
    if (auto top = topViewController(); top && top->isViewLoaded())
        placeContent(*top);
    if (navigationBar_) {
        const Rect bar = navigationBar_->frame();
        // Only the width follows the container; the bar's position and height are left as they
        // were set.
        navigationBar_->setFrame({bar.minX(), bar.minY(), bounds.width(), bar.height()});
    }
}

// Makes the bar on first use and brings it up to date with what was set before it existed: the
// hidden flag and the stack.
std::shared_ptr<NavigationBar> NavigationController::navigationBar()
{
    if (!navigationBar_) {
        auto width = viewIfLoaded() ? viewIfLoaded()->bounds().width() : Screen::mainScreen()->bounds().width();
        navigationBar_ = makeNavigationBar({0, 0, width, kBarHeight});
        navigationBar_->setAutoresizingMask(ViewAutoresizingFlexibleWidth);
        barDelegate_ = std::make_shared<BackPopper>(*this);
        navigationBar_->setDelegate(barDelegate_);
        navigationBar_->setHidden(navigationBarHidden_);
        syncBarItems();
        if (auto v = viewIfLoaded()) {
            v->addSubview(navigationBar_);
        }
    }
    return navigationBar_;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    // The flag changes before anything else, because contentFrame and placeContent read it in the
    // next layout. Without a bar the flag alone is kept until one is made.
    setObservedValue("navigationBarHidden", navigationBarHidden_, hidden);
    if (!navigationBar_) {
        return;
    }
    if (auto v = viewIfLoaded()) {
        v->setNeedsLayout();
    }
    auto bar = navigationBar_;
    if (!animated) {
        bar->setHidden(hidden);
        return;
    }
    // The bar has to be shown while its alpha is animated; the completion decides whether it ends
    // hidden.
    bar->setHidden(false);
    // The animation lives on the bar's own layer: it holds the bar and this controller weakly, so it keeps neither
    // alive and reads nothing of a controller released before it ends.
    std::weak_ptr<NavigationBar> weakBar = bar;
    std::weak_ptr<NavigationController> weakSelf = std::static_pointer_cast<NavigationController>(shared_from_this());
    View::animateWithDuration(
        0.2,
        [weakBar, hidden] {
            if (auto b = weakBar.lock())
                b->setAlpha(hidden ? 0 : 1);
        },
        [weakBar, weakSelf, hidden](bool) {
            auto b = weakBar.lock();
            if (!b)
                return;
            auto self = weakSelf.lock();
            // The controller's present flag wins over the captured one, since another call may
            // have changed it during the 0.2 seconds. The captured value serves when the
            // controller is gone.
            b->setHidden(self ? self->navigationBarHidden_ : hidden);
            // Hiding is done by the hidden flag, so alpha returns to 1 and a later unanimated show
            // is visible.
            b->setAlpha(1);
        });
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const
{
    auto top = topViewController();
    // A presented controller covers the stack, so it comes before the top one.
    if (auto presented = presentedViewController()) {
        return presented;
    }
    return top;
}

bool NavigationController::isOnScreen() const
{
    return isViewLoaded() && isVisible();
}

void NavigationController::runOrQueue(std::function<void()> change)
{
    if (transitioning_) {
        queued_.push_back(std::move(change));
        return;
    }
    change();
}

void NavigationController::transitionEnded()
{
    // Cleared before the queue runs, or the queued changes would just queue themselves again.
    transitioning_ = false;
    // The container may have changed size while the transition ran on the sizes it started with.
    if (auto view = viewIfLoaded())
        view->setNeedsLayout();
    // Checked at each turn because a queued change may start a transition of its own; the rest
    // then waits for that one to end. With two queued pops, the second runs after the first has
    // finished.
    while (!transitioning_ && !queued_.empty()) {
        auto next = std::move(queued_.front());
        // Taken off the queue before it runs, so that a change which ends its transition at once
        // and comes back here is not run twice.
        queued_.pop_front();
        next();
    }
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated)
{
    if (transitioning_) {
        // The queue belongs to this controller, so the entry holds it weakly to avoid a cycle; the
        // pushed controller is held strongly and lives until its turn.
        std::weak_ptr<NavigationController> weakSelf =
            std::static_pointer_cast<NavigationController>(shared_from_this());
        queued_.push_back([weakSelf, controller, animated] {
            if (auto self = weakSelf.lock()) {
                self->pushViewController(controller, animated);
            }
        });
        return;
    }
    // Null and a controller already in the stack are ignored.
    if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) {
        return;
    }
    auto from = topViewController();
    stack_.push_back(controller);
    addChildViewController(controller);
    syncBarItems();
    // With nothing to move from, or no view yet, there is no transition: the view is put in place
    // directly if ours is loaded, and the controller hears of its parent now and not in show()'s
    // completion.
    if (!from || !isViewLoaded()) {
        if (isViewLoaded()) {
            placeContent(*controller);
            viewIfLoaded()->insertSubviewBelow(controller->view(), navigationBar().get());
        }
        controller->didMoveToParentViewController(this);
        return;
    }
    show(from, controller, NavigationControllerOperation::Push, animated, {});
}

// Returns null when the pop is queued, although it may still happen later, and when only the root
// is left, which is never popped.
std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated)
{
    if (transitioning_) {
        std::weak_ptr<NavigationController> weakSelf =
            std::static_pointer_cast<NavigationController>(shared_from_this());
        queued_.push_back([weakSelf, animated] {
            if (auto self = weakSelf.lock()) {
                self->popViewControllerAnimated(animated);
            }
        });
        return nullptr;
    }
    if (stack_.size() < 2) {
        return nullptr;
    }
    auto popped = popToViewController(stack_[stack_.size() - 2].get(), animated);
    // Popping to the one below the top removes a single controller, so the last in the list is the
    // former top.
    return popped.empty() ? nullptr : popped.back();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated)
{
    if (stack_.empty()) {
        return {};
    }
    return popToViewController(stack_.front().get(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController* target,
                                                                                       bool animated)
{
    if (transitioning_) {
        std::weak_ptr<NavigationController> weakSelf =
            std::static_pointer_cast<NavigationController>(shared_from_this());
        // The raw pointer may be dangling by the time the queue runs, so the target is looked up
        // now and held weakly. A target not in the stack leaves this empty, and the queued change
        // then does nothing.
        std::weak_ptr<ViewController> weakTarget;
        for (const auto& vc : stack_) {
            if (vc.get() == target) {
                weakTarget = vc;
            }
        }
        queued_.push_back([weakSelf, weakTarget, animated] {
            auto self = weakSelf.lock();
            auto t = weakTarget.lock();
            if (self && t) {
                self->popToViewController(t.get(), animated);
            }
        });
        return {};
    }
    auto it = std::find_if(stack_.begin(), stack_.end(), [&](const auto& vc) { return vc.get() == target; });
    // Empty result for a target that is not in the stack or is already on top.
    if (it == stack_.end() || it + 1 == stack_.end()) {
        return {};
    }
    auto to = *it;
    auto from = stack_.back();
    // Copied before the erase, in stack order. With A, B, C, D and target B, popped is C, D, the
    // stack becomes A, B, and the transition runs from D to B.
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
    stack_.erase(it + 1, stack_.end());
    syncBarItems();
    for (const auto& vc : popped) {
        // Tells them they are about to leave; they are taken from their parent at the end of the
        // transition, or right below when no view is loaded.
        vc->willMoveToParentViewController(nullptr);
    }
    if (!isViewLoaded()) {
        for (const auto& vc : popped) {
            vc->removeFromParentViewController();
        }
        return popped;
    }
    // Controllers between the two never show; their views leave at once.
    for (const auto& vc : popped) {
        if (vc != from && vc->isViewLoaded()) {
            vc->viewIfLoaded()->removeFromSuperview();
        }
    }
    show(from, to, NavigationControllerOperation::Pop, animated, popped);
    return popped;
}

// Replaces the whole stack and works out which controllers leave, which are new and whether the
// change looks like a push or a pop. From A, B, C to A, D: B and C leave, D is added, and since D
// was not there before it is a push. From A, B, C to A, B it is a pop.
void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated)
{
    if (transitioning_) {
        std::weak_ptr<NavigationController> weakSelf =
            std::static_pointer_cast<NavigationController>(shared_from_this());
        queued_.push_back([weakSelf, controllers, animated] {
            if (auto self = weakSelf.lock()) {
                self->setViewControllers(controllers, animated);
            }
        });
        return;
    }
    auto oldTop = topViewController();
    auto old = stack_;
    std::vector<std::shared_ptr<ViewController>> leaving;
    for (const auto& vc : old) {
        if (std::find(controllers.begin(), controllers.end(), vc) == controllers.end()) {
            vc->willMoveToParentViewController(nullptr);
            leaving.push_back(vc);
        }
    }
    stack_.clear();
    std::vector<std::shared_ptr<ViewController>> added;
    for (const auto& vc : controllers) {
        // Nulls are dropped and a repeated controller keeps its first place. Those that are
        // children already are not added a second time.
        if (vc && std::find(stack_.begin(), stack_.end(), vc) == stack_.end()) {
            stack_.push_back(vc);
            if (vc->parentViewController() != this) {
                addChildViewController(vc);
                added.push_back(vc);
            }
        }
    }
    syncBarItems();
    auto newTop = topViewController();
    // A transition needs a loaded view and two different tops; if the top stays the same, the
    // controllers below change unseen.
    bool transition = isViewLoaded() && oldTop && newTop && newTop != oldTop;
    bool wasThere = std::find(old.begin(), old.end(), newTop) != old.end();
    for (const auto& vc : added) {
        // A pushed new top hears it when its transition ends.
        if (!(transition && !wasThere && vc == newTop)) {
            vc->didMoveToParentViewController(this);
        }
    }
    if (!transition) {
        for (const auto& vc : leaving) {
            // Removes views that sit directly in ours and leaves one that has been moved
            // elsewhere.
            if (vc->isViewLoaded() && vc->viewIfLoaded()->superview() == viewIfLoaded().get()) {
                vc->viewIfLoaded()->removeFromSuperview();
            }
            vc->removeFromParentViewController();
        }
        // Covers an empty stack that gets its first top, whose view is not in ours yet.
        if (isViewLoaded() && newTop && newTop->view()->superview() != viewIfLoaded().get()) {
            placeContent(*newTop);
            viewIfLoaded()->insertSubviewBelow(newTop->view(), navigationBar().get());
        }
        return;
    }
    show(oldTop, newTop, wasThere ? NavigationControllerOperation::Pop : NavigationControllerOperation::Push, animated,
         leaving);
}

// Describes the move between two views, starts it, and finishes or undoes the change in the
// completion. The caller has changed the stack and the bar already. `leaving` lists the
// controllers that lose their parent if the transition completes.
void NavigationController::show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                                NavigationControllerOperation operation, bool animated,
                                std::vector<std::shared_ptr<ViewController>> leaving)
{
    // Captured strongly by the completion, so the controller lives until the transition is over.
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    bool visible = isOnScreen();
    auto d = delegate();
    to->view(); // loaded before anyone hears of the change
    if (visible && d) {
        d->navigationControllerWillShowViewController(*this, *to, animated);
    }
    placeContent(*to);
    Rect bounds = contentFrame();
    Transition t;
    t.container = viewIfLoaded();
    t.from = from;
    t.to = to;
    t.fromStart = t.toEnd = bounds;
    bool push = operation == NavigationControllerOperation::Push;
    // The upper view travels the full width and the lower one 0.3 of it. At width 320 a push
    // brings the new view in from 320 and sends the old one to -96; a pop runs from -96 and to
    // 320, with the returning view below.
    t.toStart = shifted(bounds, push ? bounds.width() : -0.3 * bounds.width());
    t.fromEnd = shifted(bounds, push ? -0.3 * bounds.width() : bounds.width());
    t.toBelow = !push;
    // Off screen nothing is animated, and the delegate is not asked for an animator either.
    t.animated = animated && visible;
    t.duration = kTransitionDuration;
    if (t.animated && d) {
        t.animator = d->navigationControllerAnimationControllerForOperation(*this, operation, *from, *to);
    }
    // Each begin here is matched by an end in the completion, which tests the same captured
    // `visible`.
    if (visible) {
        from->beginAppearanceTransition(false, animated);
        to->beginAppearanceTransition(true, animated);
    }
    // Set before the start: a transition that ended at once would clear the flag first, and
    // setting it afterwards would block later changes.
    transitioning_ = true;
    runTransition(t, [self, from, to, push, visible, animated, leaving](bool completed) {
        if (completed) {
            for (const auto& vc : leaving) {
                vc->removeFromParentViewController();
            }
            if (push) {
                to->didMoveToParentViewController(self.get());
            }
        } else {
            // Cancelled: the stack (and the bar) as before.
            if (push) {
                auto& stack = self->stack_;
                stack.erase(std::remove(stack.begin(), stack.end(), to), stack.end());
                to->removeFromParentViewController();
            } else {
                // After a cancelled pop the leaving controllers go back on in stack order: A, B
                // plus C, D gives A, B, C, D again. didMove with this parent answers the earlier
                // willMove with null.
                for (const auto& vc : leaving) {
                    self->stack_.push_back(vc);
                    vc->didMoveToParentViewController(self.get());
                }
            }
        }
        if (visible) {
            // A cancelled change turns the appearance round before it ends, so `from` finishes as
            // appearing and `to` as disappearing.
            if (!completed) {
                from->beginAppearanceTransition(true, animated);
                to->beginAppearanceTransition(false, animated);
            }
            from->endAppearanceTransition();
            to->endAppearanceTransition();
        }
        if (!completed) {
            // The bar was given the new stack's items before the transition, so it must be set
            // back.
            self->syncBarItems();
        }
        if (self->navigationBar_) {
            // The transition's views must not be left lying over the bar.
            self->viewIfLoaded()->bringSubviewToFront(self->navigationBar_.get());
        }
        // Asked for again, as the delegate may have changed or gone while the transition ran.
        auto d = self->delegate();
        if (visible && d && completed) {
            d->navigationControllerDidShowViewController(*self, *to, animated);
        }
        // Comes last, so a queued change starts only once parents, bar and delegate calls are
        // settled.
        self->transitionEnded();
    });
}

} // namespace ui
