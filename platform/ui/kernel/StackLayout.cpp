/*
 * Hands out frames along one axis by moving a cursor: the constructor puts it at the inset start,
 * next() reads and advances it, and place() does the same and sets the view's frame. The order of
 * calls is therefore the order on screen.
 */
#include "platform/ui/kernel/StackLayout.h"

#include "platform/ui/kernel/View.h"

#include <algorithm>

namespace ui {

StackLayout::StackLayout(StackAxis axis, const Rect& area, const EdgeInsets& insets, double spacing)
    : axis_(axis), spacing_(spacing),
      position_(axis == StackAxis::Row ? area.minX() + insets.left : area.minY() + insets.top)
{
    // Taken edge by edge: an area narrower than its insets has no breadth left, and its start stays put.
    inner_ = {area.minX() + insets.left, area.minY() + insets.top,
              std::max(0.0, area.width() - insets.left - insets.right),
              std::max(0.0, area.height() - insets.top - insets.bottom)};
}

Rect StackLayout::next(double length)
{
    return next(length, axis_ == StackAxis::Row ? inner_.height() : inner_.width());
}

Rect StackLayout::next(double length, double breadth, double offset)
{
    // Spacing goes before a child, not after it, so end() has no trailing gap: lengths 10 and 20
    // with spacing 5, from 0, start at 0 and 15 and end at 35.
    if (!first_)
        position_ += spacing_;
    first_ = false;
    const double start = position_;
    position_ += length;
    if (axis_ == StackAxis::Row)
        return {start, inner_.minY() + offset, length, breadth};
    return {inner_.minX() + offset, start, breadth, length};
}

Rect StackLayout::place(View& view, double length)
{
    const Rect frame = next(length);
    view.setFrame(frame);
    return frame;
}

Rect StackLayout::place(View& view, double length, double breadth, double offset)
{
    const Rect frame = next(length, breadth, offset);
    view.setFrame(frame);
    return frame;
}

} // namespace ui
