#pragma once

#include "platform/ca/GradientLayer.h"
#include "platform/ui/controls/Slider.h"

// The wheel picker's horizontal brightness slider: a rounded track with a two-colour gradient from the
// minimum end to the maximum, under the platform slider's thumb. It takes touches up to 16 points outside.
class VoruzaColorBrightnessSlider : public ui::Slider {
public:
    // Both colours opaque black.
    static std::shared_ptr<VoruzaColorBrightnessSlider> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaColorBrightnessSlider"; }

    ui::Color startColor() const { return startColor_; }
    ui::Color endColor() const { return endColor_; }
    void setStartColor(const ui::Color& start, const ui::Color& endColor);
    // The value under x of the slider's coordinates, the track running from x 2 to width − 2.
    double valueForPointOnTrack(double x) const;

    const ca::LayerPtr& trackLayer() const { return trackLayer_; }
    const std::shared_ptr<ca::GradientLayer>& trackGradientLayer() const { return trackGradientLayer_; }

    void layoutSubviews() override;
    bool pointInside(ui::Point point, ui::Event* event) const override;
    // Builds the gradient track again over blank platform tracks.
    void style();

protected:
    friend class ui::View;
    VoruzaColorBrightnessSlider() = default;

private:
    void createSliderGradient();
    void resizeTrack();

    ui::Color startColor_{0, 0, 0, 1};
    ui::Color endColor_{0, 0, 0, 1};
    ca::LayerPtr trackLayer_;
    std::shared_ptr<ca::GradientLayer> trackGradientLayer_;
};
