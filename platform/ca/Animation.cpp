/*
 * Works out how long animations last and keeps the nested transactions whose settings and
 * completion blocks apply to them. Each begin pushes a frame on the calling thread's stack and
 * commit pops it. The frame's group is shared with the animations started under it, so it can
 * outlive the frame. The completion block runs when the group is both committed and without
 * pending animations, whichever comes last.
 */
#include "platform/ca/Animation.h"

#include "platform/foundation/runloop/RunLoop.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

namespace ca {

namespace {
constexpr double kDefaultDuration = 0.25;

ns::Clock::Duration seconds(double s)
{
    // Negative times count as zero, and the conversion cuts off any fraction of a clock tick.
    return std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(s < 0 ? 0 : s));
}
} // namespace

std::shared_ptr<Animation> Animation::create()
{
    return std::shared_ptr<Animation>(new Animation());
}

std::shared_ptr<Animation> Animation::copy() const
{
    // The copy shares the delegate, has its own completion function and starts a separate shared
    // ownership. Subclasses override this so that their own fields are not sliced off.
    return std::shared_ptr<Animation>(new Animation(*this));
}

bool Animation::repeatsForever() const
{
    return std::isinf(repeatCount_) && repeatCount_ > 0;
}

ns::Clock::Duration Animation::activeDuration() const
{
    // Counts below 1, the default 0 included, play one whole run. With no duration set,
    // autoreverses on, a count of 3 and an offset of 1, the result is 1 + 0.25 * 2 * 3 = 2.5
    // seconds.
    const double runs = repeatsForever() || repeatCount_ < 1 ? 1 : repeatCount_;
    const double run = (duration_ > 0 ? duration_ : kDefaultDuration) * (autoreverses_ ? 2 : 1);
    return seconds(beginTimeOffset_) + seconds(run * runs);
}

std::shared_ptr<BasicAnimation> BasicAnimation::animationWithKeyPath(std::string keyPath)
{
    auto animation = std::shared_ptr<BasicAnimation>(new BasicAnimation());
    animation->setKeyPath(std::move(keyPath));
    return animation;
}

std::shared_ptr<Animation> BasicAnimation::copy() const
{
    return std::shared_ptr<Animation>(new BasicAnimation(*this));
}

void BasicAnimation::setFromValue(AnimationValue value)
{
    fromValue_ = std::move(value);
}

void BasicAnimation::setToValue(AnimationValue value)
{
    toValue_ = std::move(value);
}

std::shared_ptr<SpringAnimation> SpringAnimation::animationWithKeyPath(std::string keyPath)
{
    auto animation = std::shared_ptr<SpringAnimation>(new SpringAnimation());
    animation->setKeyPath(std::move(keyPath));
    return animation;
}

std::shared_ptr<Animation> SpringAnimation::copy() const
{
    return std::shared_ptr<Animation>(new SpringAnimation(*this));
}

std::shared_ptr<Transition> Transition::create()
{
    return std::shared_ptr<Transition>(new Transition());
}

std::shared_ptr<Animation> Transition::copy() const
{
    return std::shared_ptr<Animation>(new Transition(*this));
}

struct Transaction::Group {
    std::function<void(bool)> completion;
    long pending = 0;
    bool allFinished = true;
    // Holds the completion back while the transaction is open, since pending can fall to zero
    // before another animation is added.
    bool committed = false;
};

namespace {
struct Frame {
    std::optional<double> duration;
    std::optional<bool> disableActions;
    std::optional<TimingFunction> timing;
    std::shared_ptr<Transaction::Group> group = std::make_shared<Transaction::Group>();
};

// Interface code runs on the main thread only; the stack is per thread so that a stray worker cannot
// disturb it.
std::vector<Frame>& stack()
{
    thread_local std::vector<Frame> frames;
    return frames;
}

void finish(const std::shared_ptr<Transaction::Group>& group)
{
    if (group->completion) {
        // Moved out and cleared before the call, so the block runs once even if it leads back
        // here.
        auto block = std::move(group->completion);
        group->completion = nullptr;
        block(group->allFinished);
    }
}
} // namespace

void Transaction::begin()
{
    stack().emplace_back();
}

void Transaction::commit()
{
    auto& frames = stack();
    if (frames.empty()) {
        return;
    }
    auto group = frames.back().group;
    frames.pop_back();
    group->committed = true;
    // With nothing pending, no later stop will trigger the block, so it is queued here instead of
    // being called inside commit.
    if (group->pending == 0 && group->completion) {
        ns::RunLoop::main().performBlock([group] { finish(group); }, ns::RunLoopMode::Common);
    }
}

double Transaction::animationDuration()
{
    // Innermost frame first: if the outer transaction sets 1 second and the inner sets nothing,
    // the inner reads 1.
    for (auto it = stack().rbegin(); it != stack().rend(); ++it) {
        if (it->duration) {
            return *it->duration;
        }
    }
    return kDefaultDuration;
}

void Transaction::setAnimationDuration(double seconds)
{
    // Outside a transaction there is no frame to hold the setting, and the call does nothing.
    if (!stack().empty()) {
        stack().back().duration = seconds;
    }
}

bool Transaction::disableActions()
{
    for (auto it = stack().rbegin(); it != stack().rend(); ++it) {
        if (it->disableActions) {
            return *it->disableActions;
        }
    }
    return false;
}

void Transaction::setDisableActions(bool disable)
{
    if (!stack().empty()) {
        stack().back().disableActions = disable;
    }
}

TimingFunction Transaction::animationTimingFunction()
{
    for (auto it = stack().rbegin(); it != stack().rend(); ++it) {
        if (it->timing) {
            return *it->timing;
        }
    }
    return TimingFunction::Default;
}

void Transaction::setAnimationTimingFunction(TimingFunction function)
{
    if (!stack().empty()) {
        stack().back().timing = function;
    }
}

void Transaction::setCompletionBlock(std::function<void()> block)
{
    if (!stack().empty()) {
        // An empty block must stay an empty function: wrapped in the lambda it would look set, and
        // be called. Both setters fill the same slot, so the last one wins.
        stack().back().group->completion = block ? [block](bool) { block(); } : std::function<void(bool)>();
    }
}

void Transaction::setCompletionBlockWithFinished(std::function<void(bool)> block)
{
    if (!stack().empty()) {
        stack().back().group->completion = std::move(block);
    }
}

std::shared_ptr<Transaction::Group> Transaction::currentGroup()
{
    // An animation added in a nested transaction counts towards the inner group only, not the
    // outer one.
    return stack().empty() ? nullptr : stack().back().group;
}

void Transaction::groupAnimationStarted(const std::shared_ptr<Group>& group)
{
    if (group) {
        ++group->pending;
    }
}

void Transaction::groupAnimationStopped(const std::shared_ptr<Group>& group, bool finished)
{
    if (!group) {
        return;
    }
    group->allFinished = group->allFinished && finished;
    // Two animations started, then a commit, then stops with true and false: pending goes 2, 1, 0
    // and the block is told false. It runs directly inside this last stop.
    if (--group->pending == 0 && group->committed) {
        finish(group);
    }
}

} // namespace ca
