#pragma once

#include "platform/ui/Slider.h"
#include "platform/ui/View.h"

#include <memory>

// A slider whose user-set values within 2.5 % of its range from the default land on the default; values set
// in code are taken as they are.
class MYRSnapSlider : public ui::Slider {
public:
    static std::shared_ptr<MYRSnapSlider> create(const ui::Rect& frame = {});
    const char* className() const override { return "MYRSnapSlider"; }
    static constexpr double kSnapShare = 0.025;

    double defaultValue() const { return defaultValue_; }
    void setDefaultValue(double value) { defaultValue_ = value; }
    // Without fading the snap shows no flash of colour.
    bool shouldFade() const { return shouldFade_; }
    void setShouldFade(bool fade) { shouldFade_ = fade; }
    // The value a user's drag to `value` ends at.
    double snapped(double value) const;

protected:
    friend class ui::View;
    MYRSnapSlider() = default;

private:
    double defaultValue_ = 0;
    bool shouldFade_ = true;
};

// A snap slider with a mark under the track where the default value lies.
class MYRSnapSliderView : public ui::View {
public:
    static std::shared_ptr<MYRSnapSliderView> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "MYRSnapSliderView"; }

    const std::shared_ptr<MYRSnapSlider>& slider() const { return slider_; }
    void setDefaultValue(double value);
    void setValueWithoutSnapping(double value, bool animated);
    void layoutSubviews() override;

protected:
    friend class ui::View;
    MYRSnapSliderView() = default;

private:
    std::shared_ptr<MYRSnapSlider> slider_;
    std::shared_ptr<ui::View> defaultMark_;
};
