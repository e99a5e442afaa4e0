/*
 * Builds, chains and inverts the affine transforms that the header declares.
 */
#include "platform/graphics/Geometry.h"

#include <cmath>

namespace cg {

AffineTransform AffineTransform::rotation(double radians)
{
    double s = std::sin(radians), co = std::cos(radians);
    return {co, s, -s, co, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const
{
    // Order matters: scale(2, 2) then translation(10, 0) takes x = 1 to 12, the reverse to 22.
    return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
            c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::inverted() const
{
    double det = a * d - b * c;
    // Only an exact zero counts as singular; scale(2, 4) has det 8 and inverts to scale(0.5,
    // 0.25).
    if (det == 0)
        return *this; // a singular transform has no inverse; the platform returns it unchanged
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

} // namespace cg
