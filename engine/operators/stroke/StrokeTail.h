#pragma once

#include "engine/operators/stroke/StrokeSection.h"

namespace operators::dynamicstroke {

// The predicted run past the last sample, kept between strokes so that its capacity is reused.
class StrokeTail {
public:
    void begin(const Vec2& start) { curve_.begin(3, start); }
    void append(const Vec2* points) { curve_.append(points[0], points[1], points[2]); }
    // Cuts the tail at its first corner (a turn of at least `cornerCos` from `incoming`) or where the budget runs
    // out; returns the kept length.
    float truncate(const Vec2& incoming, float budget, float cornerCos);

    int size() const { return curve_.segmentCount(); }
    const Vec2* piece(int i) const { return curve_.points().data() + 3 * i; }

private:
    geom::BezierSpline<Vec2> curve_;
};

} // namespace operators::dynamicstroke
