#pragma once

#include "engine/geom/Vector.h"

namespace geom {

struct Predicates {
    // [d strictly left of a->b] - [c strictly left of a->b], in plain float arithmetic (not exact).
    static constexpr int crosses(const Vector<2, float>& a, const Vector<2, float>& b, const Vector<2, float>& c,
                                 const Vector<2, float>& d)
    {
        const float dx = b.c[0] - a.c[0], dy = b.c[1] - a.c[1];
        const float k = dx * a.c[1] - dy * a.c[0];
        return int(dx * d.c[1] - dy * d.c[0] > k) - int(dx * c.c[1] - dy * c.c[0] > k);
    }
};

} // namespace geom
