/*
 * Keeps a two-colour gradient bar beneath a platform slider's thumb. The stored colours and the
 * two layers are its state: setStartColor changes just the colours and layoutSubviews just the
 * frames, while style builds both layers anew from the stored colours.
 */
#include "color/ui/sliders/VoruzaColorBrightnessSlider.h"

namespace {
constexpr double kReach = 16;
}

std::shared_ptr<VoruzaColorBrightnessSlider> VoruzaColorBrightnessSlider::create(const ui::Rect& frame)
{
    auto slider = make<VoruzaColorBrightnessSlider>();
    slider->setUp();
    // The caller's height gives way to kHeight. The frame comes before the gradient, whose first
    // resizeTrack measures the bounds.
    slider->setFrame({frame.origin.x, frame.origin.y, frame.size.width, kHeight});
    slider->createSliderGradient();
    return slider;
}

void VoruzaColorBrightnessSlider::setStartColor(const ui::Color& start, const ui::Color& endColor)
{
    startColor_ = start;
    endColor_ = endColor;
    if (trackGradientLayer_) {
        trackGradientLayer_->setColors({startColor_, endColor_});
    }
}

double VoruzaColorBrightnessSlider::valueForPointOnTrack(double x) const
{
    // With width 204 and a range of 0 to 1, x 52 gives 50 / 200 = 0.25. Nothing is clamped: x 0
    // gives -0.01.
    return minimumValue() + (x - 2) / (bounds().width() - 4) * (maximumValue() - minimumValue());
}

void VoruzaColorBrightnessSlider::createSliderGradient()
{
    // On a repeated call the old layers must come off first, or the tracks would pile up.
    if (trackLayer_) {
        trackLayer_->removeFromSuperlayer();
    }
    if (trackGradientLayer_) {
        trackGradientLayer_->removeFromSuperlayer();
    }
    // Blank platform tracks leave only the thumb of the platform slider to see.
    setMinimumTrackImage(cg::Image(), ui::ControlStateNormal);
    setMaximumTrackImage(cg::Image(), ui::ControlStateNormal);

    trackLayer_ = ca::Layer::create();
    trackLayer_->setCornerRadius(5);
    trackGradientLayer_ = ca::GradientLayer::create();
    trackGradientLayer_->setColors({startColor_, endColor_});
    trackGradientLayer_->setStartPoint({0, 0.5});
    trackGradientLayer_->setEndPoint({1, 0.5});
    // Masking would clip the shadow, which falls outside the layer's bounds.
    trackGradientLayer_->setMasksToBounds(false);
    trackGradientLayer_->setCornerRadius(4);
    trackGradientLayer_->setShadowColor(ui::Color{135 / 255.0, 135 / 255.0, 135 / 255.0, 1});
    trackGradientLayer_->setShadowOpacity(0.5);
    trackGradientLayer_->setShadowRadius(0.5);
    trackGradientLayer_->setShadowOffset({0, -1});
    resizeTrack();
    trackLayer_->addSublayer(trackGradientLayer_);
    // Index 0 keeps the track behind the slider's other layers.
    layer()->insertSublayer(trackLayer_, 0);
}

void VoruzaColorBrightnessSlider::resizeTrack()
{
    if (!trackLayer_) {
        return;
    }
    const ui::Rect b = bounds();
    trackLayer_->setFrame({2, (b.height() - 6) * 0.5, b.width() - 4, 6});
    // The parent's bounds, not its frame, or the 2-point inset would count twice.
    trackGradientLayer_->setFrame(trackLayer_->bounds());
}

void VoruzaColorBrightnessSlider::layoutSubviews()
{
    ui::Slider::layoutSubviews();
    resizeTrack();
}

bool VoruzaColorBrightnessSlider::pointInside(ui::Point point, ui::Event*) const
{
    const ui::Rect b = bounds();
    return point.x >= b.minX() - kReach && point.x <= b.maxX() + kReach && point.y >= b.minY() - kReach &&
           point.y <= b.maxY() + kReach;
}

void VoruzaColorBrightnessSlider::style()
{
    createSliderGradient();
}
