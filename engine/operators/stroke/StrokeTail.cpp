/*
 * Shortens the predicted tail in place by walking its pieces in order, stopping at the first sharp
 * join or where the length budget is used up.
 */
#include "engine/operators/stroke/StrokeTail.h"

#include "engine/geom/Bezier2f.h"

namespace operators::dynamicstroke {

float StrokeTail::truncate(const Vec2& incoming, float budget, float cornerCos)
{
    float total = 0;
    Vec2 before = incoming;
    const int n = curve_.segmentCount();
    for (int i = 0; i < n; ++i) {
        const Vec2* c = curve_.points().data() + 3 * i;
        // Both `incoming` and `before` point back along the stroke, so going straight on gives a
        // dot of -1 and a sharper turn raises it.
        if (geom::dot(before, geom::Bezier2f::tangent(c, 1)) >= cornerCos) {
            curve_.resize(i);
            return total;
        }
        const float l = pieceLength(c);
        if (total + l > budget) {
            // With 3 of 4 units used and a piece 10 long, the cut falls 1 unit into it.
            const float u = geom::Bezier2f::length_to_t(c, budget - total, lengthTolerance);
            if (u > 0 && u < 1) {
                curve_.insert(i, u);
                curve_.resize(i + 1);
            } else if (u <= 0) {
                curve_.resize(i);
            } else {
                curve_.resize(i + 1);
            }
            return budget;
        }
        total += l;
        before = geom::Bezier2f::tangent(c + 3, -1);
    }
    return total;
}

} // namespace operators::dynamicstroke
