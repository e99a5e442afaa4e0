/*
 * Keeps a value within a range and shows it as a thumb between two track views. thumbRect turns
 * the value into a position, and valueAtX turns a thumb position back into a value for dragging.
 * Changes to the value, range, tints or images are shown by calling layoutSubviews directly rather
 * than waiting for a layout pass. touchesBegan decides whether the thumb is grabbed, and the move,
 * end and cancel handlers do nothing unless it was.
 */
#include "platform/ui/controls/Slider.h"

#include "platform/ui/kernel/Touch.h"

#include <algorithm>

namespace ui {

namespace {
constexpr double kTrackHeight = 2;
}

std::shared_ptr<Slider> Slider::create(const Rect& frame)
{
    auto slider = make<Slider>();
    slider->setUp();
    slider->setFrame({frame.origin.x, frame.origin.y, frame.size.width, kHeight});
    return slider;
}

void Slider::setUp()
{
    minimumTrack_ = View::create();
    maximumTrack_ = View::create();
    thumb_ = View::create();
    for (const auto& part : {minimumTrack_, maximumTrack_, thumb_}) {
        part->setUserInteractionEnabled(false);
        addSubview(part);
    }
    minimumTrack_->layer()->setCornerRadius(kTrackHeight / 2);
    maximumTrack_->layer()->setCornerRadius(kTrackHeight / 2);
    thumb_->setBackgroundColor(Color{1, 1, 1, 1});
    thumb_->layer()->setCornerRadius(kThumbSize / 2);
    thumb_->layer()->setBorderWidth(0.5);
    thumb_->layer()->setBorderColor(Color{0, 0, 0, 0.2});
    layoutSubviews();
}

void Slider::setValue(double value, bool animated)
{
    applyValue(value, animated);
}

void Slider::applyValue(double value, bool animated)
{
    // The inner max keeps the upper bound from falling below the lower one, where std::clamp is
    // undefined.
    const double clamped = std::clamp(value, minimumValue_, std::max(minimumValue_, maximumValue_));
    // The value and the frames change in one closure, so that an animated call makes both changes
    // inside the animation block.
    auto apply = [this, clamped] {
        setObservedValue("value", value_, clamped);
        layoutSubviews();
    };
    if (animated) {
        View::animateWithDuration(0.2, apply);
    } else {
        apply();
    }
}

void Slider::setMinimumValue(double v)
{
    minimumValue_ = v;
    // A minimum above the maximum carries the maximum along: setting 3 on a range of 0 to 1 gives
    // 3 to 3, and the value becomes 3.
    maximumValue_ = std::max(maximumValue_, v);
    applyValue(value_, false);
}

void Slider::setMaximumValue(double v)
{
    maximumValue_ = v;
    minimumValue_ = std::min(minimumValue_, v);
    // The value is clamped again because the range may have shrunk past it: 0.8 under a new
    // maximum of 0.5 becomes 0.5.
    applyValue(value_, false);
}

void Slider::setMinimumTrackTintColor(std::optional<Color> color)
{
    minimumTrackTint_ = color;
    layoutSubviews();
}

void Slider::setMaximumTrackTintColor(std::optional<Color> color)
{
    maximumTrackTint_ = color;
    layoutSubviews();
}

void Slider::setMinimumTrackImage(cg::Image image, unsigned long state)
{
    // Images for other states are dropped; a track has one image whatever the slider's state.
    if (state == ControlStateNormal) {
        minimumTrackImage_ = std::move(image);
        layoutSubviews();
    }
}

void Slider::setMaximumTrackImage(cg::Image image, unsigned long state)
{
    if (state == ControlStateNormal) {
        maximumTrackImage_ = std::move(image);
        layoutSubviews();
    }
}

void Slider::setThumbImage(cg::Image image, unsigned long state)
{
    // An empty image removes the entry, so a highlighted slider goes back to the normal state's
    // image.
    if (image)
        thumbImages_[state] = std::move(image);
    else
        thumbImages_.erase(state);
    layoutSubviews();
}

cg::Image Slider::thumbImageForState(unsigned long state) const
{
    const auto found = thumbImages_.find(state);
    return found == thumbImages_.end() ? cg::Image() : found->second;
}

cg::Image Slider::currentThumbImage() const
{
    if (isHighlighted())
        if (cg::Image image = thumbImageForState(ControlStateHighlighted))
            return image;
    return thumbImageForState(ControlStateNormal);
}

Size Slider::thumbSize() const
{
    const cg::Image image = currentThumbImage();
    return image ? image.size() : Size{kThumbSize, kThumbSize};
}

Rect Slider::thumbRect() const
{
    const Rect b = bounds();
    const Size size = thumbSize();
    const double span = maximumValue_ - minimumValue_;
    // An empty range puts the thumb at the left instead of dividing by zero. The left edge travels
    // the width less the thumb: at 228 wide with the 28 thumb, a quarter of the range gives 0.25 *
    // 200 = 50.
    const double t = span > 0 ? (value_ - minimumValue_) / span : 0;
    const double x = b.minX() + t * std::max(0.0, b.width() - size.width);
    return {x, b.minY() + (b.height() - size.height) / 2, size.width, size.height};
}

double Slider::valueAtX(double x) const
{
    // Here x is the thumb's left edge, not the finger: 100 in a slider 228 wide with the round
    // thumb gives 100 / 200, the middle of the range. The floor of 1 avoids a division by zero
    // when the thumb fills the width.
    const double travel = std::max(1.0, bounds().width() - thumbSize().width);
    const double t = std::clamp((x - bounds().minX()) / travel, 0.0, 1.0);
    return minimumValue_ + t * (maximumValue_ - minimumValue_);
}

void Slider::layoutSubviews()
{
    // A layout that comes before setUp has no parts to place.
    if (!thumb_) {
        return;
    }
    const Rect b = bounds();
    const Rect thumb = thumbRect();
    // The two tracks meet under the thumb's centre, so the join is covered by the round thumb.
    const double mid = thumb.minX() + thumb.width() / 2;
    const double y = b.minY() + (b.height() - kTrackHeight) / 2;
    minimumTrack_->setFrame({b.minX(), y, std::max(0.0, mid - b.minX()), kTrackHeight});
    maximumTrack_->setFrame({mid, y, std::max(0.0, b.maxX() - mid), kTrackHeight});
    if (minimumTrackImage_) {
        // The tint is cleared so that it does not show through transparent parts of the image.
        minimumTrack_->setBackgroundColor(std::nullopt);
        minimumTrack_->layer()->setContents(*minimumTrackImage_);
    } else {
        minimumTrack_->setBackgroundColor(minimumTrackTint_.value_or(tintColor()));
    }
    if (maximumTrackImage_) {
        maximumTrack_->setBackgroundColor(std::nullopt);
        maximumTrack_->layer()->setContents(*maximumTrackImage_);
    } else {
        maximumTrack_->setBackgroundColor(maximumTrackTint_.value_or(Color{0.71, 0.71, 0.71, 1}));
    }
    thumb_->setFrame(thumb);
    // An image thumb shows the image alone; the round one is drawn by the view itself.
    const cg::Image image = currentThumbImage();
    // Contents, colour, corners and border are set on every pass for both cases, so taking the
    // image away brings the round thumb back.
    thumb_->layer()->setContents(image);
    thumb_->setBackgroundColor(image ? std::optional<Color>() : Color{1, 1, 1, 1});
    thumb_->layer()->setCornerRadius(image ? 0 : kThumbSize / 2);
    thumb_->layer()->setBorderWidth(image ? 0 : 0.5);
}

void Slider::touchesBegan(const TouchSet& touches, Event*)
{
    if (touches.empty() || !isEnabled()) {
        return;
    }
    const Point p = touches.front()->locationInView(this);
    const Rect thumb = thumbRect();
    // A little slack around the thumb, as the platform gives.
    if (p.x < thumb.minX() - 10 || p.x > thumb.maxX() + 10) {
        return;
    }
    draggingThumb_ = true;
    // Remembers where the thumb was gripped so it does not jump to the finger: gripped at 60 with
    // its left edge at 50 the offset is 10, and moving to 110 asks for an edge at 100.
    grabOffset_ = p.x - thumb.minX();
    setHighlighted(true);
    sendActionsForControlEvents(ControlEventTouchDown);
}

void Slider::touchesMoved(const TouchSet& touches, Event*)
{
    if (!draggingThumb_ || touches.empty()) {
        return;
    }
    // The comparison comes after clamping, so dragging on past an end sends no more value-changed
    // actions.
    const double before = value_;
    setValue(valueAtX(touches.front()->locationInView(this).x - grabOffset_));
    if (value_ != before) {
        sendActionsForControlEvents(ControlEventValueChanged);
    }
}

void Slider::touchesEnded(const TouchSet& touches, Event*)
{
    if (!draggingThumb_) {
        return;
    }
    // The drag is closed before the action goes out, so a handler finds the slider already
    // released.
    draggingThumb_ = false;
    setHighlighted(false);
    const bool inside = !touches.empty() && pointInside(touches.front()->locationInView(this), nullptr);
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Slider::touchesCancelled(const TouchSet&, Event*)
{
    if (!draggingThumb_) {
        return;
    }
    // The value stays where the drag left it; a cancel does not restore the earlier one.
    draggingThumb_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

} // namespace ui
