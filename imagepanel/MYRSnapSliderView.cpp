#include "imagepanel/MYRSnapSliderView.h"

#include "platform/ui/Control.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<MYRSnapSlider> MYRSnapSlider::create(const ui::Rect& frame)
{
    auto slider = make<MYRSnapSlider>();
    slider->setUp();
    slider->setFrame(frame);
    // The first target, so every later one reads the snapped value.
    std::weak_ptr<MYRSnapSlider> weak = slider;
    slider->addTarget(ns::Selector(slider.get(), "snap",
                                   [weak] {
                                       if (auto self = weak.lock())
                                           self->setValue(self->snapped(self->value()));
                                   }),
                      ui::ControlEventValueChanged);
    return slider;
}

double MYRSnapSlider::snapped(double value) const
{
    const double range = maximumValue() - minimumValue();
    return std::abs(value - defaultValue_) <= kSnapShare * range ? defaultValue_ : value;
}

std::shared_ptr<MYRSnapSliderView> MYRSnapSliderView::initWithFrame(const ui::Rect& frame)
{
    auto view = make<MYRSnapSliderView>();
    view->setFrame(frame);
    view->defaultMark_ = ui::View::create();
    view->defaultMark_->setBackgroundColor(ui::Color{0.75, 0.75, 0.75, 1});
    view->defaultMark_->setUserInteractionEnabled(false);
    view->addSubview(view->defaultMark_);
    view->slider_ = MYRSnapSlider::create();
    view->addSubview(view->slider_);
    view->layoutSubviews();
    return view;
}

void MYRSnapSliderView::setDefaultValue(double value)
{
    slider_->setDefaultValue(value);
    setNeedsLayout();
    layoutSubviews();
}

void MYRSnapSliderView::setValueWithoutSnapping(double value, bool animated)
{
    slider_->setValue(value, animated);
}

void MYRSnapSliderView::layoutSubviews()
{
    const ui::Rect b = bounds();
    slider_->setFrame({0, std::round((b.height() - ui::Slider::kHeight) / 2), b.width(), ui::Slider::kHeight});
    const double range = slider_->maximumValue() - slider_->minimumValue();
    const double share = range > 0 ? (slider_->defaultValue() - slider_->minimumValue()) / range : 0;
    // The thumb's centre runs between half a thumb from each end.
    const double half = ui::Slider::kThumbSize / 2;
    const double x = half + std::clamp(share, 0.0, 1.0) * (b.width() - 2 * half);
    defaultMark_->setFrame({std::round(x) - 1, slider_->frame().maxY() - 6, 2, 6});
}
