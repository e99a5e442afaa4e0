#pragma once

#include "platform/ca/GradientLayer.h"
#include "platform/ui/controls/Control.h"

#include <vector>

// A vertical slider for one colour channel: a gradient track shows the channel's range, value 0 at the
// bottom and 1 at the top, under a stretchable thumb 40 points tall and as wide as the control. The thumb
// follows the finger's vertical movement point for point, and only a touch that starts on it drags.
class VoruzaColorChannelSlider : public ui::Control {
public:
    static constexpr double kThumbTrackHeight = 40;
    static std::shared_ptr<VoruzaColorChannelSlider> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaColorChannelSlider"; }

    double value() const { return value_; }
    // Stored unchecked; moves the thumb and sends no event.
    void setValue(double value);
    double lowerValue() const { return lowerValue_; }
    double upperValue() const { return upperValue_; }
    // The value-0 colour first, drawn at the bottom.
    void setGradientWithColors(const std::vector<cg::Color>& colors);

    double validTrackLength() const { return validTrackLength_; }
    bool thumbHit() const { return thumbHit_; }
    const std::shared_ptr<ca::GradientLayer>& trackLayer() const { return trackLayer_; }
    const ca::LayerPtr& thumbLayer() const { return thumbLayer_; }
    double thumbHeight() const { return thumbHeight_; }

    void layoutSubviews() override;
    bool beginTrackingWithTouch(ui::Touch& touch, ui::Event* event) override;
    bool continueTrackingWithTouch(ui::Touch& touch, ui::Event* event) override;
    void endTrackingWithTouch(ui::Touch* touch, ui::Event* event) override;
    void cancelTrackingWithEvent(ui::Event* event) override;

protected:
    friend class ui::View;
    VoruzaColorChannelSlider() = default;

private:
    void setup();
    void updateValueAndThumb(ui::Point point);
    void updateForValue();
    void setLayerFrames();
    // The thumb's travel and its inverse, none while the control is no taller than the thumb.
    void measureTrack();

    double value_ = 0;
    double lowerValue_ = 0;
    double upperValue_ = 1;
    double validTrackLength_ = 0;
    double validTrackLengthInv_ = 0;
    ui::Point previousTouchPoint_;
    bool thumbHit_ = false;
    std::shared_ptr<ca::GradientLayer> trackLayer_;
    ca::LayerPtr thumbLayer_;
    ca::LayerPtr thumbImageLayer_;
    double thumbHeight_ = 0;
};
