#pragma once

#include "platform/ui/kernel/GestureRecognizer.h"

namespace ui {

// Two fingers: scale is their distance over the distance when they went down.
class PinchGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<PinchGestureRecognizer> create()
    {
        return std::shared_ptr<PinchGestureRecognizer>(new PinchGestureRecognizer());
    }
    const char* className() const override { return "PinchGestureRecognizer"; }
    double scale() const { return scale_; }
    void setScale(double scale);
    double velocity() const { return velocity_; } // scale per second, by the touches' stamps

    static constexpr double kThreshold = 8; // points of change in the fingers' distance

protected:
    PinchGestureRecognizer() = default;
    void touchesBegan(const TouchSet&, Event*) override;
    void touchesMoved(const TouchSet&, Event*) override;
    void touchesEnded(const TouchSet&, Event*) override;
    void reset() override;

private:
    double spread() const;
    double initial_ = 0;
    double base_ = 1; // scale set from outside
    double scale_ = 1;
    double velocity_ = 0;
    double lastTime_ = 0;
};

} // namespace ui
