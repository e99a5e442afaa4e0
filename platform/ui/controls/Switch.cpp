/*
 * Builds a two-state control from a track view and a thumb view, which layoutSubviews places and
 * colours from on_ and dragX_. While a finger drags, the touch handlers store its x in dragX_, so
 * the picture follows the finger and on_ stays as it was. On release they clear the drag state and
 * hand the resulting value to finish, which commits it through setOn. Objects must come from
 * create, since layout uses the two subviews without a null check.
 */
#include "platform/ui/controls/Switch.h"

#include "platform/ui/kernel/Touch.h"

#include <algorithm>

namespace ui {

namespace {
constexpr double kThumb = 27;
constexpr double kMargin = 2;
// Movement under this is still a tap.
constexpr double kDragSlop = 4;
const Color kDefaultOnTint{0.298, 0.851, 0.392, 1};
const Color kDefaultOffTint{0.898, 0.898, 0.898, 1};
} // namespace

std::shared_ptr<Switch> Switch::create(const Rect& frame)
{
    auto control = make<Switch>();
    // The subviews must exist before a frame is set, because layout dereferences them.
    control->setUp();
    control->setFrame(frame);
    return control;
}

void Switch::setUp()
{
    track_ = View::create();
    thumb_ = View::create();
    for (const auto& part : {track_, thumb_}) {
        // The parts ignore touches so that the switch itself receives them. The track is added
        // first and so lies under the thumb.
        part->setUserInteractionEnabled(false);
        addSubview(part);
    }
    track_->layer()->setCornerRadius(kHeight / 2);
    thumb_->layer()->setCornerRadius(kThumb / 2);
    thumb_->layer()->setShadowOpacity(0.25);
    thumb_->layer()->setShadowOffset({0, 2});
    thumb_->layer()->setShadowRadius(2);
    setNeedsLayout();
}

void Switch::setFrame(const Rect& frame)
{
    View::setFrame({frame.origin.x, frame.origin.y, kWidth, kHeight});
}

void Switch::setOn(bool on, bool animated)
{
    // Layout runs inside the closure, after the value is set, so an animated change covers the
    // thumb's move and the track's colours.
    auto apply = [this, on] {
        setObservedValue("on", on_, on);
        layoutSubviews();
    };
    if (animated) {
        View::animateWithDuration(0.2, apply);
    } else {
        apply();
    }
}

void Switch::setOnTintColor(std::optional<Color> color)
{
    onTint_ = color;
    layoutSubviews();
}

void Switch::setTintColorWhileOff(std::optional<Color> color)
{
    offTint_ = color;
    layoutSubviews();
}

void Switch::setThumbTintColor(std::optional<Color> color)
{
    thumbTint_ = color;
    layoutSubviews();
}

void Switch::layoutSubviews()
{
    const Rect b = bounds();
    track_->setFrame(b);
    // During a drag the colour follows the finger, not on_: with bounds from 0 to 51 the middle is
    // 25.5, so 30 shows on and 20 shows off.
    const bool showOn = dragX_ ? *dragX_ >= b.minX() + b.width() / 2 : on_;
    if (showOn) {
        track_->setBackgroundColor(onTint_.value_or(kDefaultOnTint));
        track_->layer()->setBorderWidth(0);
    } else {
        track_->setBackgroundColor(Color{1, 1, 1, 1});
        track_->layer()->setBorderWidth(1.5);
        track_->layer()->setBorderColor(offTint_.value_or(kDefaultOffTint));
    }
    // For a width of 51 the centre runs from 15.5 to 35.5, which leaves the margin at either end.
    const double minCenter = b.minX() + kMargin + kThumb / 2, maxCenter = b.maxX() - kMargin - kThumb / 2;
    const double cx = dragX_ ? std::clamp(*dragX_, minCenter, maxCenter) : (on_ ? maxCenter : minCenter);
    thumb_->setFrame({cx - kThumb / 2, b.minY() + (b.height() - kThumb) / 2, kThumb, kThumb});
    thumb_->setBackgroundColor(thumbTint_.value_or(Color{1, 1, 1, 1}));
}

void Switch::touchesBegan(const TouchSet& touches, Event* event)
{
    Control::touchesBegan(touches, event);
    if (touches.empty())
        return;
    touchStart_ = (*touches.begin())->locationInView(this);
    dragged_ = false;
    dragX_.reset();
}

void Switch::touchesMoved(const TouchSet& touches, Event* event)
{
    Control::touchesMoved(touches, event);
    if (touches.empty())
        return;
    const Point p = (*touches.begin())->locationInView(this);
    // Once a drag has begun the slop is no longer tested, so coming back to the start does not
    // turn it into a tap.
    if (!dragged_ && distance(p, touchStart_) < kDragSlop)
        return;
    dragged_ = true;
    dragX_ = p.x;
    layoutSubviews();
}

void Switch::touchesEnded(const TouchSet& touches, Event* event)
{
    Control::touchesEnded(touches, event);
    // Both results are read before the drag state is cleared, and it is cleared before finish,
    // whose layout would otherwise leave the thumb under the finger.
    const bool dragged = dragged_;
    const bool dragOn = dragX_ && *dragX_ >= bounds().minX() + bounds().width() / 2;
    dragged_ = false;
    dragX_.reset();
    finish(dragged ? dragOn : !on_);
}

void Switch::touchesCancelled(const TouchSet& touches, Event* event)
{
    Control::touchesCancelled(touches, event);
    dragged_ = false;
    dragX_.reset();
    // on_ was not touched by the drag, so this layout puts the thumb back.
    layoutSubviews();
}

void Switch::finish(bool on)
{
    // Compared first because setOn overwrites on_. setOn runs even without a change, to slide a
    // dragged thumb home.
    const bool changed = on != on_;
    setOn(on, true);
    if (changed)
        sendActionsForControlEvents(ControlEventValueChanged);
}

} // namespace ui
