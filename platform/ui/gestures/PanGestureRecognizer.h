#pragma once

#include "platform/ui/kernel/GestureRecognizer.h"

#include <cstddef>

namespace ui {

// Drags: begins once the centroid has moved `threshold` points (10 by default) from where it went down.
class PanGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<PanGestureRecognizer> create()
    {
        return std::shared_ptr<PanGestureRecognizer>(new PanGestureRecognizer());
    }
    const char* className() const override { return "PanGestureRecognizer"; }
    std::size_t minimumNumberOfTouches() const { return minTouches_; }
    void setMinimumNumberOfTouches(std::size_t n) { minTouches_ = n < 1 ? 1 : n; }
    std::size_t maximumNumberOfTouches() const { return maxTouches_; }
    void setMaximumNumberOfTouches(std::size_t n) { maxTouches_ = n; }
    double threshold() const { return threshold_; }
    void setThreshold(double points) { threshold_ = points; }

    // Since the touches went down (or the last setTranslation), in the view's coordinates.
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second, from the last two movements, timed by the touches' own stamps.
    Point velocityInView(const View* view) const;
    // Once ended: seconds the touches rested between their last movement and the lift, by their stamps.
    double stillBeforeEnd() const;

protected:
    PanGestureRecognizer() = default;
    void touchesBegan(const TouchSet&, Event*) override;
    void touchesMoved(const TouchSet&, Event*) override;
    void touchesEnded(const TouchSet&, Event*) override;
    void reset() override;

private:
    Point centroid() const; // window coordinates
    void restart(double time);
    std::size_t minTouches_ = 1;
    std::size_t maxTouches_ = static_cast<std::size_t>(-1);
    double threshold_ = 10;
    Point origin_;        // window coordinates of zero translation
    Point last_;          // last centroid
    double lastTime_ = 0; // the last movement's stamp
    double endTime_ = 0;  // the lift's stamp
    Point velocity_;      // window points per second
};

} // namespace ui
