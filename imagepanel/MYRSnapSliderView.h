#pragma once

#include "platform/foundation/runloop/Timer.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/kernel/View.h"

#include <memory>
#include <optional>

namespace ui {
class ImageView;
}

// A slider that catches its default: a value set within 2.5 % of the range from the default becomes the
// default. With fading on, a catch flashes the filled track in the accent colour and fades it back to grey.
class MYRSnapSlider : public ui::Slider {
public:
    static std::shared_ptr<MYRSnapSlider> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "MYRSnapSlider"; }
    static constexpr double kSnapShare = 0.025;
    // The filled track's resting grey.
    static ui::Color unsnappedColor() { return {0.39, 0.39, 0.39, 1}; }

    using ui::Slider::setValue;
    // The value snapped, through the slider's own setter; a drag's values come here too.
    void setValue(double value, bool animated) override;
    // The value as it is; with fading and no animation the filled track is grey again.
    void setValueWithoutSnapping(double value, bool animated);
    // A slider whose range is empty catches nothing.
    double snapValue(double value);

    double defaultValue() const { return defaultValue_; }
    void setDefaultValue(double value) { defaultValue_ = value; }
    bool shouldFade() const { return shouldFade_; }
    void setShouldFade(bool fade) { shouldFade_ = fade; }
    const std::optional<ui::Color>& accentColor() const { return accentColor_; }
    void setAccentColor(std::optional<ui::Color> color) { accentColor_ = std::move(color); }

    void flashForSnappedToDefault();
    void fadeSnappedColor();
    void fadeSnappedColorTick();
    void setMinTrackToUnsnappedColor();

protected:
    friend class ui::View;
    MYRSnapSlider() = default;

private:
    double defaultValue_ = 0;
    bool shouldFade_ = false;
    std::optional<ui::Color> accentColor_;
    std::shared_ptr<ns::Timer> fadeTimer_;
};

// A snap slider with a small marker above its track where the default lies.
class MYRSnapSliderView : public ui::View {
public:
    static std::shared_ptr<MYRSnapSliderView> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "MYRSnapSliderView"; }

    const std::shared_ptr<MYRSnapSlider>& slider() const { return slider_; }
    // A null slider is ignored; the new one goes on top.
    void setSlider(std::shared_ptr<MYRSnapSlider> slider);
    double defaultValue() const { return defaultValue_; }
    // Also the slider's; the marker moves under the thumb's centre at that value (the track's start for a
    // slider with an empty range).
    void setDefaultValue(double value);
    void setValueWithoutSnapping(double value, bool animated);
    const std::optional<ui::Color>& accentColor() const { return accentColor_; }
    void setAccentColor(std::optional<ui::Color> color) { accentColor_ = std::move(color); }

    const std::shared_ptr<ui::ImageView>& defaultIndicator() const { return defaultIndicator_; }

protected:
    friend class ui::View;
    MYRSnapSliderView() = default;

private:
    std::shared_ptr<MYRSnapSlider> slider_;
    std::shared_ptr<ui::ImageView> defaultIndicator_;
    double defaultValue_ = 0;
    std::optional<ui::Color> accentColor_;
};
