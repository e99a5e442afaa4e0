/*
 * Turns vertical drags into a value from 0 to 1 and places the thumb from that value.
 * setLayerFrames reads the travel that measureTrack stores, so setup and layoutSubviews measure
 * first. A drag starts in beginTrackingWithTouch, which decides whether the thumb was hit; later
 * steps change the value and end in updateForValue, which moves the thumb and sends the event.
 */
#include "color/ui/sliders/VoruzaColorChannelSlider.h"

#include "color/model/VoruzaColorAppModel.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Touch.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<VoruzaColorChannelSlider> VoruzaColorChannelSlider::create(const ui::Rect& frame)
{
    auto slider = make<VoruzaColorChannelSlider>();
    // setup sizes its layers from the bounds, so the frame must be set first.
    slider->setFrame(frame);
    slider->setup();
    return slider;
}

void VoruzaColorChannelSlider::measureTrack()
{
    // A height of 240 leaves 200 points of travel and an inverse of 0.005.
    validTrackLength_ = bounds().height() - kThumbTrackHeight;
    // A control no taller than its thumb has no travel: it keeps its value and a drag sends nothing.
    validTrackLengthInv_ = validTrackLength_ > 0 ? 1 / validTrackLength_ : 0;
}

void VoruzaColorChannelSlider::setup()
{
    setExclusiveTouch(true);
    const double width = bounds().width();
    thumbLayer_ = ca::Layer::create();
    thumbLayer_->setFrame({0, 0, width, kThumbTrackHeight});
    layer()->addSublayer(thumbLayer_);

    const double scale = ui::Screen::mainScreen()->scale();
    const cg::Image image =
        ui::imageNamed("slider-channel-thumb-stretchable.png", VoruzaColorAppModel::getFrameworkBundle());
    // Pixels to points. Without the image the height is 0 and no thumb picture shows, yet the
    // 40-point thumb layer still takes touches.
    thumbHeight_ = image ? image.height() / scale : 0;
    thumbImageLayer_ = ca::Layer::create();
    thumbImageLayer_->setContentsScale(scale);
    if (image) {
        // One column, six points from the left edge, stretches across the width.
        const double w = image.size().width;
        thumbImageLayer_->setContentsCenter({6 / w, 0, 1 / w, 0});
        thumbImageLayer_->setContents(image);
    }
    thumbImageLayer_->setFrame({0, (kThumbTrackHeight - thumbHeight_) / 2, frame().width(), thumbHeight_});
    thumbLayer_->addSublayer(thumbImageLayer_);

    measureTrack();
    trackLayer_ = ca::GradientLayer::create();
    // The track spans the thumb picture's extreme positions: with height 240 and a 30-point
    // picture it runs from y 5 to 235. The maximum keeps a short control from giving a negative
    // height.
    trackLayer_->setFrame(
        {0, (kThumbTrackHeight - thumbHeight_) / 2, width, std::max(0.0, validTrackLength_ + thumbHeight_)});
    trackLayer_->setStartPoint({0.5, 1});
    trackLayer_->setEndPoint({0.5, 0});
    layer()->insertSublayer(trackLayer_, 0);
    layer()->setBackgroundColor(ui::Color{0, 0, 0, 0});
    setLayerFrames();
}

void VoruzaColorChannelSlider::setValue(double value)
{
    setObservedValue("value", value_, value);
    setLayerFrames();
}

void VoruzaColorChannelSlider::setGradientWithColors(const std::vector<cg::Color>& colors)
{
    trackLayer_->setColors(colors);
}

void VoruzaColorChannelSlider::layoutSubviews()
{
    ui::Control::layoutSubviews();
    const ui::Rect b = bounds();
    thumbLayer_->setFrame({0, 0, b.width(), kThumbTrackHeight});
    thumbImageLayer_->setFrame({0, (kThumbTrackHeight - thumbHeight_) / 2, b.width(), thumbHeight_});
    measureTrack();
    trackLayer_->setFrame(
        {0, (kThumbTrackHeight - thumbHeight_) / 2, frame().width(), std::max(0.0, validTrackLength_ + thumbHeight_)});
    setLayerFrames();
}

void VoruzaColorChannelSlider::setLayerFrames()
{
    // With 200 points of travel, value 0.25 puts the thumb at y 150 and value 1 at y 0. As
    // setValue checks nothing, a value that isn't finite is drawn at the top.
    double y = validTrackLength_ * (1 - value_);
    if (!std::isfinite(y)) {
        y = 0;
    }
    thumbLayer_->setFrame({0, y, bounds().width(), kThumbTrackHeight});
    thumbLayer_->setNeedsDisplay();
}

bool VoruzaColorChannelSlider::beginTrackingWithTouch(ui::Touch& touch, ui::Event*)
{
    previousTouchPoint_ = touch.locationInView(this);
    thumbHit_ = validTrackLength_ > 0 && ui::rectContainsPoint(thumbLayer_->frame(), previousTouchPoint_);
    if (thumbHit_) {
        thumbLayer_->setNeedsDisplay();
    }
    return thumbHit_;
}

bool VoruzaColorChannelSlider::continueTrackingWithTouch(ui::Touch& touch, ui::Event*)
{
    const ui::Point point = touch.locationInView(this);
    // Inside the control the value moves by the distance since the last point. Outside it is set
    // from the position, and previousTouchPoint_ stays at the last inside point, from which the
    // first step after a return is measured.
    if (point.y >= 0 && point.y <= bounds().height()) {
        updateValueAndThumb(point);
        previousTouchPoint_ = point;
    } else {
        // Above the top gives 1 at once, below the bottom 0.
        value_ = 1 - std::clamp(point.y * validTrackLengthInv_, lowerValue_, upperValue_);
        updateForValue();
    }
    return thumbHit_;
}

void VoruzaColorChannelSlider::updateValueAndThumb(ui::Point point)
{
    if (thumbHit_) {
        // Moving down lowers the value: 20 points over 200 of travel take off about 0.1.
        const float moved = static_cast<float>(point.y - previousTouchPoint_.y);
        const float step = static_cast<float>(moved * validTrackLengthInv_);
        value_ = std::clamp(value_ - step, lowerValue_, upperValue_);
    }
    updateForValue();
}

void VoruzaColorChannelSlider::updateForValue()
{
    ca::Transaction::begin();
    // Without this the layer's implicit animation would make the thumb lag behind the finger.
    ca::Transaction::setDisableActions(true);
    setLayerFrames();
    ca::Transaction::commit();
    // Sent last, so listeners read the new value. setValue doesn't come through here, so a
    // listener may set sliders without starting a loop.
    sendActionsForControlEvents(ui::ControlEventValueChanged);
}

void VoruzaColorChannelSlider::endTrackingWithTouch(ui::Touch* touch, ui::Event*)
{
    // The last step must precede clearing thumbHit_, since updateValueAndThumb changes the value
    // only while it is set.
    if (touch) {
        updateValueAndThumb(touch->locationInView(this));
    }
    thumbHit_ = false;
}

void VoruzaColorChannelSlider::cancelTrackingWithEvent(ui::Event*)
{
    // A cancelled drag keeps the value it had reached and sends no further event.
    thumbHit_ = false;
    setLayerFrames();
}
