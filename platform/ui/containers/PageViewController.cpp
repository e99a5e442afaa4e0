/*
 * Shows one page at a time and turns to a neighbour either by call, through setViewControllers, or
 * by a horizontal drag. A drag runs through didPan, which brings a neighbour in and moves both
 * pages with the finger, and then endTurn, which animates to the end or back and settles the
 * state. turning_ is set from the start of a drag until that animation completes, and ending_
 * covers the animation alone. Both routes finish by calling prepareNeighbours, so the next drag
 * normally finds its page ready.
 */
#include "platform/ui/containers/PageViewController.h"

#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
constexpr double kTurnDuration = 0.3;
// A drag shorter than this share of the width, and slower than the flick speed, lets the page fall back.
constexpr double kTurnShare = 0.25;
constexpr double kFlickSpeed = 500; // points per second
} // namespace

std::shared_ptr<PageViewController> PageViewController::create(PageViewControllerTransitionStyle style,
                                                               PageViewControllerNavigationOrientation orientation)
{
    return make<PageViewController>(style, orientation);
}

PageViewController::PageViewController(PageViewControllerTransitionStyle style,
                                       PageViewControllerNavigationOrientation orientation)
    : style_(style), orientation_(orientation)
{
}

// Pages may be set before the view exists; setViewControllers then only records them, and the loop
// here puts them in place.
void PageViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setClipsToBounds(true);
    auto pan = PanGestureRecognizer::create();
    auto self = std::static_pointer_cast<PageViewController>(shared_from_this());
    pan->addAction(self, &PageViewController::didPan);
    pan->setDelegate(self);
    view()->addGestureRecognizer(pan);
    // Kept so that gestureRecognizerShouldBegin can tell this recognizer from others that ask the
    // same delegate.
    pan_ = pan;
    for (const auto& page : pages_) {
        placePage(page, 0);
    }
}

bool PageViewController::gestureRecognizerShouldBegin(GestureRecognizer& recognizer)
{
    // Other recognizers are let through. For the page drag the comparison is strict, so a movement
    // of 10 across and 10 down does not begin a turn.
    if (&recognizer != pan_.get()) {
        return true;
    }
    const Point t = static_cast<PanGestureRecognizer&>(recognizer).translationInView(view().get());
    return std::abs(t.x) > std::abs(t.y);
}

void PageViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    // During a turn the drag or its animation sets the frames; placing the page at 0 here would
    // make it jump back under the finger.
    if (!turning_ && !pages_.empty()) {
        placePage(pages_.front(), 0);
    }
}

// Puts a page at full size, shifted sideways by offset: in a view 320 wide, 320 is just off the
// right edge and -320 just off the left. The view is added only if it isn't already a subview, so
// repeated calls during a drag just change the frame.
void PageViewController::placePage(const std::shared_ptr<ViewController>& page, double offset)
{
    auto v = view();
    auto pageView = page->view();
    const Rect b = v->bounds();
    if (pageView->superview() != v.get()) {
        v->addSubview(pageView);
    }
    pageView->setFrame({b.minX() + offset, b.minY(), b.width(), b.height()});
}

// Records the new page at once, then swaps the views, sliding or not. An empty list leaves the
// current page alone and completes with false; otherwise only the first controller is used.
void PageViewController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers,
                                            PageViewControllerNavigationDirection direction, bool animated,
                                            std::function<void(bool)> completion)
{
    if (controllers.empty()) {
        if (completion) {
            completion(false);
        }
        return;
    }
    auto old = pages_.empty() ? nullptr : pages_.front();
    auto page = controllers.front();
    pages_ = {page};
    // Setting the page already shown skips the parenting calls here and the removal further down,
    // so it stays a child throughout.
    if (old != page) {
        addChildViewController(page);
        page->didMoveToParentViewController(this);
    }
    // Without a view there is nothing to place or animate, so only the parent links change and
    // completion runs right away.
    if (!isViewLoaded()) {
        if (old && old != page) {
            old->removeFromParentViewController();
        }
        prepareNeighbours();
        if (completion) {
            completion(true);
        }
        return;
    }
    // Read once and reused in finish, so each begun appearance transition gets its matching end
    // even if visibility changes during the slide.
    const bool visible = isVisible();
    const double width = view()->bounds().width();
    const bool slide = animated && old && old != page && visible;
    const double side = direction == PageViewControllerNavigationDirection::Forward ? 1 : -1;
    if (visible) {
        page->beginAppearanceTransition(true, slide);
        if (old && old != page) {
            old->beginAppearanceTransition(false, slide);
        }
    }
    placePage(page, slide ? side * width : 0);
    // Shared by the sliding and the immediate path. It captures by value because it can run after
    // this method returns, and the strong self keeps the controller alive until then. The
    // animation's own flag is ignored, so completion gets true here.
    auto finish = [self = std::static_pointer_cast<PageViewController>(shared_from_this()), old, page, visible,
                   completion](bool) {
        if (old && old != page) {
            if (auto v = old->viewIfLoaded()) {
                v->removeFromSuperview();
            }
            if (visible) {
                old->endAppearanceTransition();
            }
            old->removeFromParentViewController();
        }
        if (visible) {
            page->endAppearanceTransition();
        }
        self->prepareNeighbours();
        if (completion) {
            completion(true);
        }
    };
    if (!slide) {
        finish(true);
        return;
    }
    // The changes block captures locals by reference, so it must run before this call returns.
    // Going forward at width 320, the new page moves from 320 to 0 and the old one from 0 to -320.
    View::animateWithDuration(
        kTurnDuration,
        [&] {
            placePage(page, 0);
            if (auto v = old->viewIfLoaded()) {
                const Rect f = v->frame();
                v->setFrame({f.minX() - side * width, f.minY(), f.width(), f.height()});
            }
        },
        finish);
}

// Follows the drag from state to state. The neighbour is looked up only when the drag's side
// changes, not at each movement, so the data source and delegate aren't called again for every
// step.
void PageViewController::didPan(GestureRecognizer& recognizer)
{
    auto& pan = static_cast<PanGestureRecognizer&>(recognizer);
    // While a turn slides to its end, drags wait for it; a drag with no neighbour is still followed to its end.
    if (pages_.empty() || ending_) {
        return;
    }
    auto current = pages_.front();
    const double width = view()->bounds().width();
    const double dx = pan.translationInView(view().get()).x;
    auto self = std::static_pointer_cast<PageViewController>(shared_from_this());
    switch (pan.state()) {
    case GestureRecognizerState::Began:
        if (turning_) {
            return;
        }
        turning_ = true;
        pending_.reset();
        pendingSide_ = 0;
        // The movement that started the drag is already in dx, so it is handled as a first change.
        [[fallthrough]];
    case GestureRecognizerState::Changed: {
        if (!turning_) {
            return;
        }
        // Dragging left (dx of -30) gives 1, the next page; dragging right gives -1. At exactly 0
        // the side chosen earlier stays.
        const int side = dx < 0 ? 1 : (dx > 0 ? -1 : 0);
        if (side != 0 && side != pendingSide_) {
            // The finger has crossed its starting point, so the neighbour from the other side is
            // taken out before a new one is brought in.
            if (pending_) {
                if (auto v = pending_->viewIfLoaded()) {
                    v->removeFromSuperview();
                }
                pending_->removeFromParentViewController();
                pending_.reset();
            }
            pendingSide_ = side;
            // The prepared neighbours count only for the page they were asked for. If that side
            // was empty, the data source is asked again below.
            if (neighboursOf_ == current.get()) {
                pending_ = side > 0 ? after_ : before_;
            }
            if (auto source = dataSource(); source && !pending_) {
                pending_ = side > 0 ? source->pageViewControllerAfter(*this, *current)
                                    : source->pageViewControllerBefore(*this, *current);
            }
            if (pending_) {
                addChildViewController(pending_);
                pending_->didMoveToParentViewController(this);
                if (auto d = delegate()) {
                    d->pageViewControllerWillTransition(*this, {pending_});
                }
            }
        }
        // Without a neighbour the page only gives a little at the edge.
        const double shift = pending_ ? dx : dx / 3;
        // The pages must track the finger directly, without easing. At width 320 with dx at -100,
        // the current page sits at -100 and the next at 220, edge to edge; with no neighbour, a dx
        // of 90 moves the page by 30.
        View::performWithoutAnimation([&] {
            placePage(current, shift);
            if (pending_) {
                placePage(pending_, shift + pendingSide_ * width);
            }
        });
        return;
    }
    case GestureRecognizerState::Ended: {
        if (!turning_) {
            return;
        }
        const double speed = pan.velocityInView(view().get()).x;
        // Either test is enough. At width 320 a drag of 81 points turns the page at any speed, and
        // one of 30 points does so at 600 points per second.
        const bool far = std::abs(dx) > width * kTurnShare || std::abs(speed) > kFlickSpeed;
        // The finger must still be on the side of the neighbour it brought in.
        const bool towards = pendingSide_ > 0 ? dx < 0 : dx > 0;
        endTurn(pending_ && far && towards);
        return;
    }
    case GestureRecognizerState::Cancelled:
    case GestureRecognizerState::Failed:
        // An interrupted drag falls back however far it went.
        if (turning_) {
            endTurn(false);
        }
        return;
    case GestureRecognizerState::Possible:
        return;
    }
}

// Clears the old answers first, so that with no data source or no page didPan can't pick up a
// neighbour of an earlier page. neighboursOf_ is a plain pointer that owns nothing and serves only
// for comparison.
void PageViewController::prepareNeighbours()
{
    before_.reset();
    after_.reset();
    neighboursOf_ = nullptr;
    auto source = dataSource();
    if (!source || pages_.empty()) {
        return;
    }
    auto current = pages_.front();
    neighboursOf_ = current.get();
    before_ = source->pageViewControllerBefore(*this, *current);
    after_ = source->pageViewControllerAfter(*this, *current);
}

// Slides to the turned page or back, then clears the drag's state. Passing true requires a pending
// page, which didPan checks. ending_ makes didPan ignore drags until the completion block resets
// it.
void PageViewController::endTurn(bool completed)
{
    ending_ = true;
    auto current = pages_.front();
    auto pending = pending_;
    const int side = pendingSide_;
    const double width = view()->bounds().width();
    const bool visible = isVisible();
    // Only a completed turn sends appearance calls. On a fall back the current page never left,
    // and the neighbour goes without having been told it would appear.
    if (completed && visible) {
        pending->beginAppearanceTransition(true, true);
        current->beginAppearanceTransition(false, true);
    }
    auto self = std::static_pointer_cast<PageViewController>(shared_from_this());
    View::animateWithDuration(
        kTurnDuration,
        [&] {
            // For the next page at width 320, completing puts it at 0 and the current one at -320;
            // falling back returns them to 320 and 0.
            if (completed) {
                placePage(pending, 0);
                placePage(current, -side * width);
            } else {
                placePage(current, 0);
                if (pending) {
                    placePage(pending, side * width);
                }
            }
        },
        [self, current, pending, completed, visible](bool finished) {
            // The page that ends up off screen is taken out: the old one after a turn, the
            // neighbour after a fall back, or none if the drag had no neighbour.
            auto leaving = completed ? current : pending;
            if (leaving) {
                if (auto v = leaving->viewIfLoaded()) {
                    v->removeFromSuperview();
                }
                leaving->removeFromParentViewController();
            }
            if (completed) {
                // Until this point viewControllers() still gives the old page. It must change
                // before prepareNeighbours, which asks about the front page.
                self->pages_ = {pending};
                if (visible) {
                    current->endAppearanceTransition();
                    pending->endAppearanceTransition();
                }
                self->prepareNeighbours();
            }
            // Reset before the delegate is told, so from its callback isTurning() is already
            // false.
            self->pending_.reset();
            self->pendingSide_ = 0;
            self->turning_ = false;
            self->ending_ = false;
            // A drag that brought in no neighbour is not reported. finished is the animation's own
            // flag, while completed says whether the page turned.
            if (auto d = self->delegate(); d && pending) {
                d->pageViewControllerDidFinishAnimating(*self, finished, {current}, completed);
            }
        });
}

} // namespace ui
