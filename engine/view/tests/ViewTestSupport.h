#pragma once

#include "engine/shapes/Curve.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/PaintLayer.h"
#include "engine/view/GraphicViewStrategy.h"

namespace view::testing {

// A black stroke two wide from (x0, y) to (x1, y).
inline shapes::Figure line(float x0, float x1, float y)
{
    shapes::Figure figure;
    figure.mutablePaint().setStroke(shapes::StrokeLayer({0, 0, 0, 1}, 2, false));
    figure.mutablePath().push_back(shapes::Curve{1, {{x0, y}, {x1, y}}});
    return figure;
}

// Counts a strategy's notices.
struct Counter {
    void heard(const view::GraphicViewStrategy&) { ++count; }
    int count = 0;
};

} // namespace view::testing
