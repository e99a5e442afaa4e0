#pragma once

#include "platform/ui/kernel/View.h"

// A ring of usage: a track circle and, from the top clockwise, an arc for the progress, both of the ring's
// thickness (a ratio of its radius) with square ends. Progress 1 and above is a full circle.
class OGQCircularProgressView : public ui::View {
public:
    static std::shared_ptr<OGQCircularProgressView> create(const ui::Rect& frame);
    const char* className() const override { return "OGQCircularProgressView"; }

    double progress() const { return progress_; }
    void setProgress(double progress);
    const ui::Color& trackTintColor() const { return trackTint_; }
    void setTrackTintColor(ui::Color color);
    const ui::Color& progressTintColor() const { return progressTint_; }
    void setProgressTintColor(ui::Color color);
    double thicknessRatio() const { return thicknessRatio_; }
    void setThicknessRatio(double ratio);

    bool implementsDrawRect() const override { return true; }
    void drawRect(const ui::Rect& rect) override;

protected:
    friend class ui::View;
    OGQCircularProgressView() = default;

private:
    double progress_ = 0;
    ui::Color trackTint_{0.8, 0.8, 0.8, 1};
    ui::Color progressTint_{1, 1, 1, 1};
    double thicknessRatio_ = 0.3;
};
