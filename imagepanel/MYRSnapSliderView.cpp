#include "imagepanel/MYRSnapSliderView.h"

#include "imagepanel/MYRResources.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ImageView.h"

#include <chrono>
#include <cmath>

namespace {

constexpr double kUnsnappedGrey = 0.39;
constexpr double kFadeEnough = 0.05;
constexpr int kFadeSteps = 15;

double distanceFromGrey(const ui::Color& c)
{
    const double r = c.red - kUnsnappedGrey, g = c.green - kUnsnappedGrey, b = c.blue - kUnsnappedGrey;
    return r * r + g * g + b * b;
}

double roundHalfAway(float value)
{
    return double(std::round(value));
}

} // namespace

std::shared_ptr<MYRSnapSlider> MYRSnapSlider::initWithFrame(const ui::Rect& frame)
{
    auto slider = make<MYRSnapSlider>();
    slider->setUp();
    slider->setFrame(frame);
    slider->setMinimumTrackTintColor(unsnappedColor());
    slider->setMaximumTrackTintColor(ui::Color{0.71, 0.71, 0.71, 1});
    slider->setThumbImage(MYRResources::imageNamed("snapSlider_sliderThumb.png"), ui::ControlStateNormal);
    return slider;
}

void MYRSnapSlider::setValue(double value, bool animated)
{
    ui::Slider::setValue(snapValue(value), animated);
}

void MYRSnapSlider::setValueWithoutSnapping(double value, bool animated)
{
    ui::Slider::setValue(value, animated);
    if (shouldFade_ && !animated)
        setMinTrackToUnsnappedColor();
}

double MYRSnapSlider::snapValue(double value)
{
    const float range = float(maximumValue()) - float(minimumValue());
    const bool caught = range > 0 && std::abs(value - defaultValue_) / range < kSnapShare;
    if (!shouldFade_)
        return caught ? defaultValue_ : value;
    if (!caught) {
        setMinTrackToUnsnappedColor();
        return value;
    }
    // Only a value just now caught flashes.
    if (this->value() != defaultValue_)
        flashForSnappedToDefault();
    return defaultValue_;
}

void MYRSnapSlider::flashForSnappedToDefault()
{
    setMinimumTrackTintColor(accentColor_);
    std::weak_ptr<MYRSnapSlider> weak = std::static_pointer_cast<MYRSnapSlider>(shared_from_this());
    ns::RunLoop::main().performSelector(ns::Selector(this, "fadeSnappedColor",
                                                     [weak] {
                                                         if (auto self = weak.lock())
                                                             self->fadeSnappedColor();
                                                     }),
                                        std::chrono::milliseconds(500));
}

void MYRSnapSlider::fadeSnappedColor()
{
    if (fadeTimer_)
        fadeTimer_->invalidate();
    std::weak_ptr<MYRSnapSlider> weak = std::static_pointer_cast<MYRSnapSlider>(shared_from_this());
    fadeTimer_ = ns::Timer::scheduledTimer(std::chrono::milliseconds(300), true, [weak](ns::Timer&) {
        if (auto self = weak.lock())
            self->fadeSnappedColorTick();
    });
}

void MYRSnapSlider::fadeSnappedColorTick()
{
    const ui::Color accent = accentColor_.value_or(unsnappedColor());
    const ui::Color current = minimumTrackTintColor().value_or(unsnappedColor());
    if (distanceFromGrey(current) <= kFadeEnough) {
        setMinTrackToUnsnappedColor();
        return;
    }
    const ui::Color next{current.red + (kUnsnappedGrey - accent.red) / kFadeSteps,
                         current.green + (kUnsnappedGrey - accent.green) / kFadeSteps,
                         current.blue + (kUnsnappedGrey - accent.blue) / kFadeSteps, 1};
    if (distanceFromGrey(next) <= kFadeEnough)
        setMinTrackToUnsnappedColor();
    else
        setMinimumTrackTintColor(next);
}

void MYRSnapSlider::setMinTrackToUnsnappedColor()
{
    if (fadeTimer_) {
        fadeTimer_->invalidate();
        fadeTimer_.reset();
    }
    setMinimumTrackTintColor(unsnappedColor());
}

std::shared_ptr<MYRSnapSliderView> MYRSnapSliderView::initWithFrame(const ui::Rect& frame)
{
    auto view = make<MYRSnapSliderView>();
    view->setFrame(frame);
    const double w = frame.width(), h = frame.height();
    const cg::Image marker = MYRResources::templateImageNamed("snapSlider_defaultIndicator.png");
    view->defaultIndicator_ = ui::ImageView::create(marker);
    const ui::Size size = marker ? marker.size() : ui::Size{0, 0};
    view->defaultIndicator_->setFrame({0, 0, size.width, size.height});
    view->defaultIndicator_->setTintColor(ui::Color{0.71, 0.71, 0.71, 1});
    view->defaultIndicator_->setCenter({roundHalfAway(float(w / 2)), roundHalfAway(float(h / 2 - 5))});
    view->defaultIndicator_->setUserInteractionEnabled(false);
    view->addSubview(view->defaultIndicator_);
    view->setSlider(MYRSnapSlider::initWithFrame({0, 0, w, h}));
    return view;
}

void MYRSnapSliderView::setSlider(std::shared_ptr<MYRSnapSlider> slider)
{
    if (!slider)
        return;
    if (slider_)
        slider_->removeFromSuperview();
    slider_ = std::move(slider);
    addSubview(slider_);
}

void MYRSnapSliderView::setDefaultValue(double value)
{
    defaultValue_ = value;
    slider_->setDefaultValue(value);
    const cg::Image thumb = slider_->currentThumbImage();
    const double t = thumb ? thumb.size().width : ui::Slider::kThumbSize;
    const float range = float(slider_->maximumValue()) - float(slider_->minimumValue());
    const double share = range > 0 ? (value - slider_->minimumValue()) / range : 0;
    const double x = t / 2 + (slider_->frame().width() - t) * share + slider_->frame().minX();
    const ui::Point centre = defaultIndicator_->center();
    defaultIndicator_->setCenter({roundHalfAway(float(x)), centre.y});
}

void MYRSnapSliderView::setValueWithoutSnapping(double value, bool animated)
{
    slider_->setValueWithoutSnapping(value, animated);
}
