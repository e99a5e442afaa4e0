#pragma once

#include "platform/foundation/objects/Object.h"

#include <memory>
#include <string>

namespace ui {

// A change to a view driven by how the device is tilted. There is no motion sensor here, so effects are kept and
// listed but move nothing.
class MotionEffect : public ns::Object {
public:
    ~MotionEffect() override = default;

protected:
    MotionEffect() = default;
};

enum class InterpolatingMotionEffectType { TiltAlongHorizontalAxis = 0, TiltAlongVerticalAxis = 1 };

// Moves a key path ("center.x") between two relative values as the device tilts along one axis.
class InterpolatingMotionEffect : public MotionEffect {
public:
    static std::shared_ptr<InterpolatingMotionEffect> create(std::string keyPath, InterpolatingMotionEffectType type)
    {
        std::shared_ptr<InterpolatingMotionEffect> effect(new InterpolatingMotionEffect);
        effect->keyPath_ = std::move(keyPath);
        effect->type_ = type;
        return effect;
    }
    const std::string& keyPath() const { return keyPath_; }
    InterpolatingMotionEffectType type() const { return type_; }
    double minimumRelativeValue() const { return minimum_; }
    void setMinimumRelativeValue(double value) { minimum_ = value; }
    double maximumRelativeValue() const { return maximum_; }
    void setMaximumRelativeValue(double value) { maximum_ = value; }

private:
    InterpolatingMotionEffect() = default;
    std::string keyPath_;
    InterpolatingMotionEffectType type_ = InterpolatingMotionEffectType::TiltAlongHorizontalAxis;
    double minimum_ = 0;
    double maximum_ = 0;
};

} // namespace ui
