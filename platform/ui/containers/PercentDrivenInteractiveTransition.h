#pragma once

#include "platform/ui/kernel/Geometry.h"
#include "platform/ui/kernel/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

class View;

// Follows a gesture through the animator's transition. At the start the animator sets its final values; the
// views of the container are then held at the fraction given by update() between where they started and those
// values. finish() moves them on to the end, cancel() puts every one back where it started and completes the
// transition as cancelled. The animator's own completion is held until one of the two.
class PercentDrivenInteractiveTransition : public ViewControllerInteractiveTransitioning {
public:
    ~PercentDrivenInteractiveTransition() override;
    void startInteractiveTransition(ViewControllerContextTransitioning& context,
                                    const std::shared_ptr<ViewControllerAnimatedTransitioning>& animator) override;
    // 0 to 1; values outside are held at the ends.
    void updateInteractiveTransition(double percentComplete);
    void finishInteractiveTransition();
    void cancelInteractiveTransition();
    double percentComplete() const { return percent_; }
    // Seconds of the animator's duration, from the start.
    double duration() const { return duration_; }
    bool isInteracting() const { return static_cast<bool>(context_); }

private:
    class Context;
    struct Snapshot {
        std::shared_ptr<View> view;
        Rect startFrame, endFrame;
        double startAlpha = 1, endAlpha = 1;
        std::optional<Color> startBackground, endBackground;
    };
    void apply(double fraction);
    void end(bool completed);

    std::shared_ptr<Context> context_;
    std::vector<Snapshot> views_;
    double percent_ = 0;
    double duration_ = 0;
};

} // namespace ui
