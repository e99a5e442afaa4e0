#pragma once

#include "platform/ui/kernel/Geometry.h"

namespace ui {

class View;

enum class StackAxis { Row, Column };

// Frames one after another along a row (left to right) or a column (top to bottom) of an area, inside its insets
// and with the spacing between neighbours set once, so a screen writes each of its numbers once. A child gives
// its length along the axis; across, it fills the inset breadth unless it gives a breadth of its own, set in by
// an offset from the inset edge.
class StackLayout {
public:
    StackLayout(StackAxis axis, const Rect& area, const EdgeInsets& insets = {}, double spacing = 0);

    // The next frame along the axis, across the whole inset breadth.
    Rect next(double length);
    Rect next(double length, double breadth, double offset = 0);
    // The next frame, given to the view.
    Rect place(View& view, double length);
    Rect place(View& view, double length, double breadth, double offset = 0);
    // Extra space before the next child, beside the spacing.
    void skip(double distance) { position_ += distance; }
    // The far edge of the last child along the axis; the inset start before the first.
    double end() const { return position_; }

private:
    StackAxis axis_;
    Rect inner_;
    double spacing_;
    double position_;
    bool first_ = true;
};

} // namespace ui
