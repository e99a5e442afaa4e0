#pragma once

#include "platform/ui/kernel/Geometry.h"

#include <functional>
#include <memory>

namespace ui {

class View;

// The side of the target rectangle through which a genie transition enters it.
enum class GenieEdge { Top, Left, Bottom, Right };

// Pours a view into a rectangle of its superview, drawn frame by frame on the clock: the edge nearest the
// target narrows and moves in first, the far edge follows, and at the end the view covers exactly `target`
// (its transform maps its frame there). The completion runs once, on the clock, with true when the
// transition ran to its end and false when the view was gone before.
void genieTransition(const std::shared_ptr<View>& view, double duration, const Rect& target, GenieEdge edge,
                     std::function<void(bool)> completion = nullptr);

// The quadrilateral (top left, top right, bottom right, bottom left of the view) the transition shows at
// `progress` from 0 to 1; at 1 it is the target's corners.
struct GenieQuad {
    Point corners[4];
};
GenieQuad genieQuadAt(const Rect& source, const Rect& target, GenieEdge edge, double progress);

} // namespace ui
