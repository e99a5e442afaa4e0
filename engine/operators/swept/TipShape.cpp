/*
 * Solves the line through two radius and edge pairs for its values at radius 0 (edge0) and at the
 * tip's full radius (edge1).
 */
#include "engine/operators/swept/TipShape.h"

namespace renderer {

void TipShape::setEdge(float r1, float e1, float r2, float e2)
{
    const float a = r1 / radius, c = r2 / radius;
    edge0 = (c * e1 - a * e2) / (c - a);
    edge1 = ((1 - a) * e2 - (1 - c) * e1) / (c - a);
}

} // namespace renderer
