/*
 * Delivers frame times to running animators and uses them to dry the newest stroke of a group. The
 * frame loop calls updateAnimations, which the coordinator passes on as an event while enabled. An
 * animator listens only between start and stop, and both adjust the running count that the
 * coordinator announces. GroupDurationAnimator turns the times into steps, counts down its
 * remaining time and stops itself when that runs out.
 */
#include "engine/artwork/Animation.h"

#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"

#include <limits>

namespace artwork {

AnimationCoordinator& AnimationCoordinator::instance()
{
    static AnimationCoordinator coordinator;
    return coordinator;
}

void AnimationCoordinator::enable(bool enabled)
{
    enabled_ = enabled;
    dispatchEvent(RunningAnimations(enabled ? running_ : 0));
}

void AnimationCoordinator::setMaximumRate(int rate)
{
    if (rate == maximumRate_) {
        return;
    }
    maximumRate_ = rate;
    dispatchEvent(ChangeAnimationRate(rate));
}

void AnimationCoordinator::updateAnimations(double time)
{
    if (enabled_) {
        dispatchEvent(UpdateAnimations(time));
    }
}

void AnimationCoordinator::changeRunning(int delta)
{
    // Counted even while disabled, so that enabling later announces the true number.
    running_ += delta;
    dispatchEvent(RunningAnimations(enabled_ ? running_ : 0));
}

Animator::~Animator()
{
    // Derived parts are gone by now; this only leaves the coordinator.
    Animator::stop();
}

void Animator::start()
{
    // Repeated starts must not register twice or count twice.
    if (active_) {
        return;
    }
    coordinator_.addEventListener(*this, &Animator::handleUpdate);
    active_ = true;
    coordinator_.changeRunning(1);
}

void Animator::stop()
{
    if (!active_) {
        return;
    }
    coordinator_.removeEventListener(*this, &Animator::handleUpdate);
    active_ = false;
    coordinator_.changeRunning(-1);
}

GroupDurationAnimator::GroupDurationAnimator(AnimationCoordinator& coordinator, graphics::Group& group)
    : Animator(coordinator), group_(group)
{
}

GroupDurationAnimator::~GroupDurationAnimator()
{
    GroupDurationAnimator::stop();
}

void GroupDurationAnimator::start()
{
    Animator::start();
    // The first update then computes a hugely negative elapsed time, so it only records the time
    // as a baseline.
    lastTime_ = std::numeric_limits<double>::max();
    // Taking a frame's step from the largest double leaves it unchanged, so this run never counts
    // down.
    remaining_ = std::numeric_limits<double>::max();
}

void GroupDurationAnimator::start(double duration)
{
    Animator::start();
    lastTime_ = std::numeric_limits<double>::max();
    remaining_ = remaining_ > duration ? remaining_ : duration;
}

void GroupDurationAnimator::stop()
{
    Animator::stop();
    remaining_ = 0;
}

namespace {

// The handle may have outlived its group; keep holds the group for the caller while it uses the
// raw result.
graphics::FigureGraphic* newestFigure(const graphics::Handle<graphics::Group>& handle,
                                      std::shared_ptr<graphics::Group>& keep)
{
    keep = handle.get();
    if (!keep || keep->numChildren() == 0) {
        return nullptr;
    }
    return dynamic_cast<graphics::FigureGraphic*>(&keep->getLastChild());
}

} // namespace

void GroupDurationAnimator::update(double time)
{
    std::shared_ptr<graphics::Group> group;
    graphics::FigureGraphic* figure = newestFigure(group_, group);
    if (!figure) {
        return;
    }
    const double elapsed = time - lastTime_;
    // After a stall of 2 seconds, drying and countdown both advance by 0.1 only.
    const double step = elapsed <= 0.1 ? elapsed : 0.1;
    if (step > 0) {
        // Counts down even when the figure is already finished, so the animator still ends.
        remaining_ -= step;
        if (!figure->simulation().finished()) {
            // Additive: more drying only adds paint, so views carry on from what they drew instead of
            // drawing the stroke again from its first stamp.
            shapes::Simulation& simulation = figure->mutableSimulation(true);
            simulation.addTimeOffset(elapsed > 0.1 ? 0.1f : float(elapsed));
            if (remaining_ <= 0) {
                simulation.setFinished(true);
            }
        }
        if (remaining_ <= 0) {
            lastTime_ = time;
            stop();
            return;
        }
    }
    lastTime_ = time;
}

void GroupDurationAnimator::finish()
{
    std::shared_ptr<graphics::Group> group;
    graphics::FigureGraphic* figure = newestFigure(group_, group);
    if (figure && !figure->simulation().finished()) {
        figure->mutableSimulation(true).setFinished(true);
    }
}

} // namespace artwork
