#pragma once

#include "platform/ui/kernel/GestureRecognizer.h"

namespace ui {

// A press held for `minimumPressDuration` on the clock without any finger moving beyond `allowableMovement`
// from where it went down; then continuous until the fingers lift.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<LongPressGestureRecognizer> create()
    {
        return std::shared_ptr<LongPressGestureRecognizer>(new LongPressGestureRecognizer());
    }
    const char* className() const override { return "LongPressGestureRecognizer"; }
    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points) { allowableMovement_ = points; }
    long numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(long touches) { touchesRequired_ = touches < 1 ? 1 : touches; }

protected:
    LongPressGestureRecognizer() = default;
    void touchesBegan(const TouchSet&, Event*) override;
    void touchesMoved(const TouchSet&, Event*) override;
    void touchesEnded(const TouchSet&, Event*) override;
    void reset() override { starts_.clear(); }

private:
    std::map<const Touch*, Point> starts_;
    double minimumPressDuration_ = 0.5;
    double allowableMovement_ = 10;
    long touchesRequired_ = 1;
};

} // namespace ui
