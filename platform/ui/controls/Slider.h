#pragma once

#include "platform/ui/controls/Control.h"

#include <map>
#include <memory>
#include <optional>

namespace ui {

// A horizontal track with a thumb. Dragging the thumb moves the value and sends value-changed actions;
// the slider is highlighted while its thumb is held. A touch on the track outside the thumb does nothing
// by itself, as on the platform.
class Slider : public Control {
public:
    static std::shared_ptr<Slider> create(const Rect& frame = {});
    const char* className() const override { return "Slider"; }
    // The platform's slider is this tall whatever frame it is given a height of.
    static constexpr double kHeight = 31;
    static constexpr double kThumbSize = 28;

    double value() const { return value_; }
    // Clamped to the range; sends no action. A drag sets its values through here too.
    void setValue(double value) { setValue(value, false); }
    virtual void setValue(double value, bool animated);
    double minimumValue() const { return minimumValue_; }
    void setMinimumValue(double v);
    double maximumValue() const { return maximumValue_; }
    void setMaximumValue(double v);

    std::optional<Color> minimumTrackTintColor() const { return minimumTrackTint_; }
    void setMinimumTrackTintColor(std::optional<Color> color);
    std::optional<Color> maximumTrackTintColor() const { return maximumTrackTint_; }
    void setMaximumTrackTintColor(std::optional<Color> color);

    // A track image for the normal state takes the place of that side's tint; an empty image leaves only the
    // thumb to see.
    void setMinimumTrackImage(cg::Image image, unsigned long state);
    void setMaximumTrackImage(cg::Image image, unsigned long state);

    // A thumb image for a state takes the place of the round white thumb, at the image's size; a state
    // without one shows the normal state's.
    void setThumbImage(cg::Image image, unsigned long state);
    cg::Image thumbImageForState(unsigned long state) const;
    // The thumb image of the slider's state now; empty while it draws the round thumb.
    cg::Image currentThumbImage() const;

    // The thumb's rectangle in the slider's coordinates.
    Rect thumbRect() const;

    Size sizeThatFits(Size size) const override { return {size.width, kHeight}; }
    void layoutSubviews() override;
    void tintColorDidChange() override { layoutSubviews(); }
    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;

protected:
    friend class View;
    Slider() = default;
    // Makes the tracks and the thumb; every create() of a slider calls it once.
    void setUp();

private:
    double valueAtX(double x) const;
    Size thumbSize() const;
    // Stores the value clamped, without asking a subclass.
    void applyValue(double value, bool animated);

    double value_ = 0;
    double minimumValue_ = 0;
    double maximumValue_ = 1;
    std::optional<Color> minimumTrackTint_;
    std::optional<Color> maximumTrackTint_;
    std::shared_ptr<View> minimumTrack_;
    std::shared_ptr<View> maximumTrack_;
    std::shared_ptr<View> thumb_;
    std::optional<cg::Image> minimumTrackImage_;
    std::optional<cg::Image> maximumTrackImage_;
    std::map<unsigned long, cg::Image> thumbImages_;
    bool draggingThumb_ = false;
    double grabOffset_ = 0;
};

} // namespace ui
