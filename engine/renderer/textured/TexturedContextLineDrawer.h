#pragma once

#include "engine/geom/Vector.h"

namespace renderer {

class TexturedContextState;

// Draws the textured context's lines and rectangles. The simple stroker of the drawing media provides it
// and hands it in when it is required: the media sit above this library, so it cannot call them itself.
class TexturedContextLineDrawer {
public:
    virtual ~TexturedContextLineDrawer() = default;
    // A line loop of count points.
    virtual void drawLines(TexturedContextState& state, const geom::Vector<2, float>* points, int count,
                           const geom::Vector<4, float>& color, float lineWidth) const = 0;
    // A triangle strip of count points.
    virtual void drawStrip(TexturedContextState& state, const geom::Vector<2, float>* points, int count,
                           const geom::Vector<4, float>& color) const = 0;
};

} // namespace renderer
