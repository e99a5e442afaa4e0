#pragma once

#include "platform/ui/controls/Control.h"

#include <optional>

namespace ui {

class View;

// An on/off switch, 51 x 31 points whatever frame it is given. A tap toggles it; a drag leaves it in the half
// its thumb ends in; either sends value-changed once when the value changes. Setting the value by code sends
// nothing.
class Switch : public Control {
public:
    static constexpr double kWidth = 51;
    static constexpr double kHeight = 31;

    static std::shared_ptr<Switch> create(const Rect& frame = {});
    const char* className() const override { return "Switch"; }

    bool isOn() const { return on_; }
    void setOn(bool on) { setOn(on, false); }
    void setOn(bool on, bool animated);

    // The track's colour while on (green by default), the border while off, the thumb (white).
    std::optional<Color> onTintColor() const { return onTint_; }
    void setOnTintColor(std::optional<Color> color);
    std::optional<Color> tintColorWhileOff() const { return offTint_; }
    void setTintColorWhileOff(std::optional<Color> color);
    std::optional<Color> thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(std::optional<Color> color);

    void setFrame(const Rect& frame) override;
    Size sizeThatFits(Size) const override { return {kWidth, kHeight}; }
    Size intrinsicContentSize() const override { return {kWidth, kHeight}; }
    void layoutSubviews() override;

    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;

protected:
    friend class View;
    Switch() = default;

private:
    void setUp();
    void finish(bool on);
    bool on_ = false;
    std::optional<Color> onTint_;
    std::optional<Color> offTint_;
    std::optional<Color> thumbTint_;
    std::shared_ptr<View> track_;
    std::shared_ptr<View> thumb_;
    Point touchStart_;
    bool dragged_ = false;
    std::optional<double> dragX_; // the thumb's centre while dragged
};

} // namespace ui
