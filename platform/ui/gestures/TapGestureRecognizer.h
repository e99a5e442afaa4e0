#pragma once

#include "platform/ui/kernel/GestureRecognizer.h"

#include <map>

namespace ui {

// Taps: `numberOfTapsRequired` taps of `numberOfTouchesRequired` fingers, each next tap beginning within
// 0.35 s, no finger moving more than 10 points. Recognised when the last tap lifts.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<TapGestureRecognizer> create()
    {
        return std::shared_ptr<TapGestureRecognizer>(new TapGestureRecognizer());
    }
    const char* className() const override { return "TapGestureRecognizer"; }
    bool isSingleTap() const override { return numberOfTapsRequired() == 1 && numberOfTouchesRequired() == 1; }
    long numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(long taps) { tapsRequired_ = taps < 1 ? 1 : taps; }
    long numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(long touches) { touchesRequired_ = touches < 1 ? 1 : touches; }
    Point locationInView(const View* view) const override;
    // A tap does not stop one that waits for more taps, so both fire unless one is made to wait.
    bool canPreventGestureRecognizer(const GestureRecognizer& other) const override;

    static constexpr double kMaximumTapInterval = 0.35;
    static constexpr double kAllowableMovement = 10;

protected:
    TapGestureRecognizer() = default;
    void touchesBegan(const TouchSet&, Event*) override;
    void touchesMoved(const TouchSet&, Event*) override;
    void touchesEnded(const TouchSet&, Event*) override;
    void reset() override;

private:
    long tapsRequired_ = 1;
    long touchesRequired_ = 1;
    long taps_ = 0;
    long down_ = 0;
    long maxDownInTap_ = 0;
    Point start_;
    Point location_;
    std::map<const Touch*, Point> starts_;
};

} // namespace ui
