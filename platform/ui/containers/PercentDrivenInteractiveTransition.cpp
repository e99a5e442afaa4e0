/*
 * Drives an animator's transition by a fraction instead of by time. Starting a gesture records the
 * container's views, lets the animator run once against a wrapped context, records the views again
 * and then rewinds them to where they began. Each update writes a blend of the two records, and
 * ending the gesture animates the rest of the way in either direction. The wrapper holds the
 * animator's completion until that last animation is done, so the platform hears one result, and
 * hears it late. Updates and endings count only between a start and the first ending that follows
 * it.
 */
#include "platform/ui/containers/PercentDrivenInteractiveTransition.h"

#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <functional>

namespace ui {

// Speaks for the platform's context while the gesture runs: interactive, cancelled once cancel() was called, and
// holding the animator's completion back until the gesture has ended.
class PercentDrivenInteractiveTransition::Context : public ViewControllerContextTransitioning {
public:
    explicit Context(ViewControllerContextTransitioning& inner) : inner_(inner) {}
    std::shared_ptr<View> containerView() const override { return inner_.containerView(); }
    std::shared_ptr<ViewController> viewControllerForKey(const std::string& key) const override
    {
        return inner_.viewControllerForKey(key);
    }
    std::shared_ptr<View> viewForKey(const std::string& key) const override { return inner_.viewForKey(key); }
    Rect initialFrameForViewController(const ViewController* vc) const override
    {
        return inner_.initialFrameForViewController(vc);
    }
    Rect finalFrameForViewController(const ViewController* vc) const override
    {
        return inner_.finalFrameForViewController(vc);
    }
    bool isAnimated() const override { return inner_.isAnimated(); }
    bool isInteractive() const override { return !ended_; }
    bool transitionWasCancelled() const override { return cancelled_; }
    void completeTransition(bool didComplete) override
    {
        // While the gesture runs only the fact of the call is kept, not its argument: the outcome
        // is not known yet and comes from end().
        if (!ended_) {
            held_ = true;
            return;
        }
        // The held completion and a late one from the animator can both arrive here; the
        // platform's context must get just one.
        if (forwarded_) {
            return;
        }
        forwarded_ = true;
        // An animator that reports success after a cancelled gesture is still passed on as not
        // completed.
        inner_.completeTransition(didComplete && !cancelled_);
    }
    // The gesture is over: the held completion goes through now, or when the animator sends it.
    void end(bool cancelled)
    {
        // Both flags must be set before the held completion is sent, or it would be held a second
        // time and would not know of the cancellation.
        ended_ = true;
        cancelled_ = cancelled;
        if (held_) {
            completeTransition(!cancelled);
        }
    }

private:
    // Not owned: the platform's context has to stay alive until the completion has been forwarded,
    // which can be after the closing animation.
    ViewControllerContextTransitioning& inner_;
    bool ended_ = false;
    bool cancelled_ = false;
    bool held_ = false;
    bool forwarded_ = false;
};

namespace {

// Adds the view first and then its subtree, depth first. The view must not be null.
void collect(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& out)
{
    out.push_back(view);
    for (const auto& sub : view->subviews()) {
        collect(sub, out);
    }
}

// Linear blend: from 100 to 300 at 0.25 gives 100 + 200 * 0.25 = 150.
double mix(double a, double b, double f)
{
    return a + (b - a) * f;
}

Rect mix(const Rect& a, const Rect& b, double f)
{
    return {mix(a.minX(), b.minX(), f), mix(a.minY(), b.minY(), f), mix(a.width(), b.width(), f),
            mix(a.height(), b.height(), f)};
}

} // namespace

PercentDrivenInteractiveTransition::~PercentDrivenInteractiveTransition() = default;

void PercentDrivenInteractiveTransition::startInteractiveTransition(
    ViewControllerContextTransitioning& context, const std::shared_ptr<ViewControllerAnimatedTransitioning>& animator)
{
    context_ = std::make_shared<Context>(context);
    percent_ = 0;
    views_.clear();
    std::vector<std::shared_ptr<View>> before;
    if (auto container = context.containerView()) {
        collect(container, before);
    }
    // The start values have to be read before the animator runs, since it overwrites them.
    for (const auto& view : before) {
        Snapshot s;
        s.view = view;
        s.startFrame = view->frame();
        s.startAlpha = view->alpha();
        s.startBackground = view->backgroundColor();
        views_.push_back(std::move(s));
    }
    duration_ = animator ? animator->transitionDuration(context_.get()) : 0;
    // The animator gets the wrapper, not the platform's context, so it sees an interactive
    // transition and its completion can be held.
    if (animator) {
        animator->animateTransition(*context_);
    }
    // Views the animator added start where it put them.
    std::vector<std::shared_ptr<View>> after;
    // The tree is walked again because the animator may have added or removed views.
    if (auto container = context.containerView()) {
        collect(container, after);
    }
    for (const auto& view : after) {
        auto it = std::find_if(views_.begin(), views_.end(), [&](const Snapshot& s) { return s.view == view; });
        if (it == views_.end()) {
            Snapshot s;
            s.view = view;
            s.startFrame = view->frame();
            s.startAlpha = view->alpha();
            s.startBackground = view->backgroundColor();
            // The iterator is moved to the new entry so that the end values below land in it.
            // Start and end are then equal, and apply() leaves such a view alone.
            it = views_.insert(views_.end(), std::move(s));
        }
        it->endFrame = view->frame();
        it->endAlpha = view->alpha();
        it->endBackground = view->backgroundColor();
    }
    // A view the animator took out keeps its start as its end.
    for (auto& s : views_) {
        // Without this the end fields would keep their defaults, and the blend would pull a
        // removed view towards them.
        if (std::find(after.begin(), after.end(), s.view) == after.end()) {
            s.endFrame = s.startFrame;
            s.endAlpha = s.startAlpha;
            s.endBackground = s.startBackground;
        }
    }
    // The animator has left its final values in the views; this puts them back at the start before
    // the first update.
    apply(0);
}

void PercentDrivenInteractiveTransition::apply(double f)
{
    View::performWithoutAnimation([&] {
        for (const auto& s : views_) {
            // Only properties the animator changed are written, so a value set elsewhere on an
            // unchanged property survives the gesture.
            if (s.startFrame != s.endFrame) {
                s.view->setFrame(mix(s.startFrame, s.endFrame, f));
            }
            if (s.startAlpha != s.endAlpha) {
                s.view->setAlpha(mix(s.startAlpha, s.endAlpha, f));
            }
            if (s.startBackground != s.endBackground) {
                // A missing background blends as transparent black: from none to opaque white at
                // 0.5, all four components are 0.5.
                const Color a = s.startBackground.value_or(Color{0, 0, 0, 0});
                const Color b = s.endBackground.value_or(Color{0, 0, 0, 0});
                s.view->setBackgroundColor(Color{mix(a.red, b.red, f), mix(a.green, b.green, f), mix(a.blue, b.blue, f),
                                                 mix(a.alpha, b.alpha, f)});
            }
        }
    });
}

void PercentDrivenInteractiveTransition::updateInteractiveTransition(double percentComplete)
{
    if (!context_) {
        return;
    }
    percent_ = std::clamp(percentComplete, 0.0, 1.0);
    apply(percent_);
}

void PercentDrivenInteractiveTransition::finishInteractiveTransition()
{
    end(true);
}

void PercentDrivenInteractiveTransition::cancelInteractiveTransition()
{
    end(false);
}

// Finishing and cancelling share this path; only the target values and the time left differ.
void PercentDrivenInteractiveTransition::end(bool completed)
{
    if (!context_) {
        return;
    }
    // Taking the state out first makes isInteracting() false at once, turns a second ending into a
    // no-op and leaves the members free for a new transition while this one runs out.
    auto context = std::move(context_);
    auto views = std::move(views_);
    views_.clear();
    // Time in proportion to the way left: with 0.4 seconds at 0.75, finishing takes 0.1 and
    // cancelling 0.3.
    const double remaining = duration_ * (completed ? 1 - percent_ : percent_);
    View::animateWithDuration(
        remaining,
        [&] {
            // This block refers to locals, so it must run before the call returns; the completion
            // holds its own share of the context because it can run later.
            for (const auto& s : views) {
                if (s.startFrame != s.endFrame) {
                    s.view->setFrame(completed ? s.endFrame : s.startFrame);
                }
                if (s.startAlpha != s.endAlpha) {
                    s.view->setAlpha(completed ? s.endAlpha : s.startAlpha);
                }
                if (s.startBackground != s.endBackground) {
                    // The recorded optional is written, not a blend, so a view that had no
                    // background ends with none again.
                    s.view->setBackgroundColor(completed ? s.endBackground : s.startBackground);
                }
            }
        },
        [context, completed](bool) { context->end(!completed); });
}

} // namespace ui
