#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/controls/ImageView.h"

#include <memory>
#include <string_view>

namespace ns {
class Timer;
}
namespace ui {
class ActivityIndicatorView;
}

// A colour from "#rrggbb" or "rrggbb" text. A pair that is missing or does not read as hexadecimal is 0;
// characters after the sixth digit are ignored.
struct VoruzaCommonColorWithHexString {
    [[nodiscard]] static cg::Color colorWithHexString(std::string_view hex, double alpha);
};

// An image view that turns its image a step every 0.034 s (a whole turn in 15 steps) while it is started, fading
// in as it starts and out as it stops.
class VoruzaStorageSpinnerView : public ui::ImageView {
public:
    // As an image view of the image, without autoresizing.
    static std::shared_ptr<VoruzaStorageSpinnerView> create(const cg::Image& image = {});
    const char* className() const override { return "VoruzaStorageSpinnerView"; }
    ~VoruzaStorageSpinnerView() override;

    // Fades in over the duration after the delay and turns. Started again, it comes back to angle 0 first and
    // keeps one timer.
    void start(double duration, double withDelay);
    // Fades out over the duration, then hides, stops turning and comes back to angle 0.
    void stop(double duration);
    // One step of the timer.
    void spinnerHandler(ns::Timer& timer);

    const std::shared_ptr<ns::Timer>& animationTimer() const { return animationTimer_; }
    // The current angle, in radians.
    double rotations() const { return rotations_; }

protected:
    friend class ui::View;
    VoruzaStorageSpinnerView() = default;

private:
    void reset();

    std::shared_ptr<ns::Timer> animationTimer_;
    double rotations_ = 0;
};

// The platform's activity indicator, started and stopped with a fade.
struct VoruzaActivityIndicator {
    // Starts it at alpha 0 and fades it in over the duration after the delay.
    static void start(ui::ActivityIndicatorView& indicator, double duration, double withDelay);
    // Fades it out over the duration, then stops and hides it and puts its alpha back to 1.
    static void stop(ui::ActivityIndicatorView& indicator, double duration);
};

// A picture of the view's layers at the main screen's size in points, one pixel a point; what lies beyond the
// screen is cut off.
struct VoruzaCommonScreenShot {
    [[nodiscard]] static cg::Image captureScreenShot(ui::View& view);
};

// The darkened, blurred copy of a picture that sits under an overlay: blurred by 20 points, its colours
// strengthened 1.8 times, then covered with grey 0.11 at alpha 0.73. Premultiplied RGBA, at the picture's scale.
struct VoruzaStorageImageEffects {
    [[nodiscard]] static cg::Image applyDarkEffect(const cg::Image& image);
};
