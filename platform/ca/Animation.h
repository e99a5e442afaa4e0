#pragma once

#include "platform/ca/Transform3D.h"
#include "platform/foundation/runloop/Clock.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace ca {

class Animation;

// The value of an animated property, as far as the layer tree has such properties.
using AnimationValue = std::variant<std::monostate, bool, double, cg::Point, cg::Size, cg::Rect, cg::AffineTransform,
                                    Transform3D, cg::Color, cg::Image>;

class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStart(Animation&) {}
    virtual void animationDidStop(Animation&, bool /*finished*/) {}
};

enum class TimingFunction { Linear, EaseIn, EaseOut, EaseInEaseOut, Default };

// The copies and the value setters are out of line: inline, the value variant's copy and assignment were made in
// every unit that includes this header, and with no key function each unit wrote the vtables too.

// An animation does not move anything here: the model value is already final when it is added, and the
// animation only marks the time until it completes on the run loop's clock.
class Animation : public std::enable_shared_from_this<Animation> {
public:
    virtual ~Animation() = default;
    static std::shared_ptr<Animation> create();
    virtual std::shared_ptr<Animation> copy() const;

    // Seconds; 0 stands for the default of 0.25.
    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    // Seconds after adding at which the animation starts.
    double beginTimeOffset() const { return beginTimeOffset_; }
    void setBeginTimeOffset(double seconds) { beginTimeOffset_ = seconds; }
    TimingFunction timingFunction() const { return timingFunction_; }
    void setTimingFunction(TimingFunction function) { timingFunction_ = function; }
    // Played backwards after each forward run, so a run lasts twice the duration.
    bool autoreverses() const { return autoreverses_; }
    void setAutoreverses(bool autoreverses) { autoreverses_ = autoreverses; }
    // Runs of the duration; infinity repeats until the animation is removed, so it never completes.
    double repeatCount() const { return repeatCount_; }
    void setRepeatCount(double count) { repeatCount_ = count; }
    bool repeatsForever() const;
    bool isRemovedOnCompletion() const { return removedOnCompletion_; }
    void setRemovedOnCompletion(bool removed) { removedOnCompletion_ = removed; }

    // Strong, as the platform's animation holds its delegate.
    std::shared_ptr<AnimationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<AnimationDelegate> delegate) { delegate_ = std::move(delegate); }
    // Told once when the animation stops: true when it ran to its end, false when it was removed first.
    const std::function<void(bool)>& completion() const { return completion_; }
    void setCompletion(std::function<void(bool)> completion) { completion_ = std::move(completion); }

    // The time from adding to completion on the clock (for an animation that repeats forever, one run).
    ns::Clock::Duration activeDuration() const;

protected:
    Animation() = default;
    Animation(const Animation&) = default;

private:
    double duration_ = 0;
    double beginTimeOffset_ = 0;
    TimingFunction timingFunction_ = TimingFunction::Default;
    double repeatCount_ = 0;
    bool autoreverses_ = false;
    bool removedOnCompletion_ = true;
    std::shared_ptr<AnimationDelegate> delegate_;
    std::function<void(bool)> completion_;
};

class PropertyAnimation : public Animation {
public:
    const std::string& keyPath() const { return keyPath_; }
    void setKeyPath(std::string keyPath) { keyPath_ = std::move(keyPath); }

protected:
    PropertyAnimation() = default;
    PropertyAnimation(const PropertyAnimation&) = default;

private:
    std::string keyPath_;
};

class BasicAnimation : public PropertyAnimation {
public:
    static std::shared_ptr<BasicAnimation> animationWithKeyPath(std::string keyPath);
    std::shared_ptr<Animation> copy() const override;

    const AnimationValue& fromValue() const { return fromValue_; }
    void setFromValue(AnimationValue value);
    const AnimationValue& toValue() const { return toValue_; }
    void setToValue(AnimationValue value);

protected:
    BasicAnimation() = default;
    BasicAnimation(const BasicAnimation&) = default;

private:
    AnimationValue fromValue_;
    AnimationValue toValue_;
};

// A damped spring. Its duration is the one it is given (block animations pass theirs).
class SpringAnimation : public BasicAnimation {
public:
    static std::shared_ptr<SpringAnimation> animationWithKeyPath(std::string keyPath);
    std::shared_ptr<Animation> copy() const override;

    double damping() const { return damping_; }
    void setDamping(double damping) { damping_ = damping; }
    double initialVelocity() const { return initialVelocity_; }
    void setInitialVelocity(double velocity) { initialVelocity_ = velocity; }

private:
    SpringAnimation() = default;
    SpringAnimation(const SpringAnimation&) = default;
    double damping_ = 1.0;
    double initialVelocity_ = 0;
};

// A change of the whole layer's contents shown as a transition; "fade" cross-fades the old into the new.
class Transition : public Animation {
public:
    static std::shared_ptr<Transition> create();
    std::shared_ptr<Animation> copy() const override;

    const std::string& type() const { return type_; }
    void setType(std::string type) { type_ = std::move(type); }

    static constexpr const char* kTypeFade = "fade";
    // The key a layer keeps its running transition under.
    static constexpr const char* kLayerKey = "transition";

private:
    Transition() = default;
    Transition(const Transition&) = default;
    std::string type_ = kTypeFade;
};

// Groups the property changes of a block: their implicit animations' duration, whether actions run at all,
// and a block told when every animation added inside has stopped. Transactions nest; settings are read from
// the innermost one that has them.
class Transaction {
public:
    static void begin();
    static void commit();
    static double animationDuration(); // 0.25 outside any transaction
    static void setAnimationDuration(double seconds);
    static bool disableActions();
    static void setDisableActions(bool disable);
    static TimingFunction animationTimingFunction();
    static void setAnimationTimingFunction(TimingFunction function);
    // Runs once the animations added in this transaction have all stopped (on the next turn of the run loop
    // when there are none).
    static void setCompletionBlock(std::function<void()> block);
    // The same, told whether every animation ran to its end.
    static void setCompletionBlockWithFinished(std::function<void(bool)> block);

    // For the layer tree: the group an animation added now belongs to (nullptr outside transactions).
    struct Group;
    static std::shared_ptr<Group> currentGroup();
    static void groupAnimationStarted(const std::shared_ptr<Group>& group);
    static void groupAnimationStopped(const std::shared_ptr<Group>& group, bool finished);
};

} // namespace ca
