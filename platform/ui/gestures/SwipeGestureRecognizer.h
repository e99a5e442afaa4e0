#pragma once

#include "platform/ui/kernel/GestureRecognizer.h"

namespace ui {

enum SwipeGestureRecognizerDirection : unsigned {
    SwipeGestureRecognizerDirectionRight = 1 << 0,
    SwipeGestureRecognizerDirectionLeft = 1 << 1,
    SwipeGestureRecognizerDirectionUp = 1 << 2,
    SwipeGestureRecognizerDirectionDown = 1 << 3,
};

// A quick stroke: recognised once the fingers have moved 50 points in an allowed direction within 0.5 s
// of going down (by the touches' stamps), mostly along it (within 30 degrees); fails on anything else. Every finger
// must go that way: one that has moved 10 points elsewhere fails it at once, so fingers spreading in a pinch are no
// swipe.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<SwipeGestureRecognizer> create()
    {
        return std::shared_ptr<SwipeGestureRecognizer>(new SwipeGestureRecognizer());
    }
    const char* className() const override { return "SwipeGestureRecognizer"; }
    unsigned direction() const { return direction_; }
    void setDirection(unsigned direction) { direction_ = direction; }
    long numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(long touches) { touchesRequired_ = touches < 1 ? 1 : touches; }

    static constexpr double kMinimumDistance = 50;
    static constexpr double kMaximumDuration = 0.5;
    static constexpr double kFingerTolerance = 10;

protected:
    SwipeGestureRecognizer() = default;
    void touchesBegan(const TouchSet&, Event*) override;
    void touchesMoved(const TouchSet&, Event*) override;
    void touchesEnded(const TouchSet&, Event*) override;
    void reset() override { starts_.clear(); }

private:
    Point centroid() const;
    // Whether a movement heads in an allowed direction, within 30 degrees.
    bool alongAllowedDirection(Point moved) const;
    std::map<const Touch*, Point> starts_;
    unsigned direction_ = SwipeGestureRecognizerDirectionRight;
    long touchesRequired_ = 1;
    Point start_;
    double startTime_ = 0;
};

} // namespace ui
