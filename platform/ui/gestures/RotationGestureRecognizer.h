/*
 * Declares the two-finger rotation recognizer and its tunable state. The reported rotation is
 * base_ plus the turn since initial_, so the two must change together when the rotation is set
 * from outside.
 */
#pragma once

#include "platform/ui/kernel/GestureRecognizer.h"

namespace ui {

// Two fingers turning: rotation in radians, clockwise positive on screen.
class RotationGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<RotationGestureRecognizer> create()
    {
        // The constructor is protected, out of reach of std::make_shared, hence the plain new.
        return std::shared_ptr<RotationGestureRecognizer>(new RotationGestureRecognizer());
    }
    const char* className() const override { return "RotationGestureRecognizer"; }
    double rotation() const { return rotation_; }
    void setRotation(double radians);
    double velocity() const { return velocity_; } // radians per second, by the touches' stamps

    // Must be exceeded to begin; once under way, smaller turns are reported too.
    static constexpr double kThreshold = 0.1; // radians

protected:
    RotationGestureRecognizer() = default;
    void touchesBegan(const TouchSet&, Event*) override;
    void touchesMoved(const TouchSet&, Event*) override;
    void touchesEnded(const TouchSet&, Event*) override;
    void reset() override;

private:
    double angle() const;
    double initial_ = 0;
    // Rotation last given to setRotation(), or 0 after reset().
    double base_ = 0;
    double rotation_ = 0;
    double velocity_ = 0;
    // Stamp from which the next velocity is timed.
    double lastTime_ = 0;
};

} // namespace ui
