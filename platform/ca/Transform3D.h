#pragma once

#include "platform/graphics/Geometry.h"

namespace ca {

// The platform's 4x4 layer transform, acting on row vectors (x, y, z, 1): a point (x, y) of a layer maps to
// ((x*m11 + y*m21 + m41) / q, (x*m12 + y*m22 + m42) / q) with q = x*m14 + y*m24 + m44.
struct Transform3D {
    double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    double m41 = 0, m42 = 0, m43 = 0, m44 = 1;

    static Transform3D identity() { return {}; }
    static Transform3D makeTranslation(double tx, double ty, double tz);
    static Transform3D makeScale(double sx, double sy, double sz);
    // Radians about the axis (x, y, z); a zero axis gives the identity.
    static Transform3D makeRotation(double angle, double x, double y, double z);
    static Transform3D makeAffineTransform(const cg::AffineTransform& t);

    // a.concat(b) applies a, then b.
    Transform3D concat(const Transform3D& then) const;
    // t.translate(...) moves first, then applies t; scale and rotate likewise.
    Transform3D translate(double tx, double ty, double tz) const { return makeTranslation(tx, ty, tz).concat(*this); }
    Transform3D scale(double sx, double sy, double sz) const { return makeScale(sx, sy, sz).concat(*this); }
    Transform3D rotate(double angle, double x, double y, double z) const
    {
        return makeRotation(angle, x, y, z).concat(*this);
    }
    // The inverse; a transform without one is returned unchanged, as on the platform.
    Transform3D inverted() const;

    bool isIdentity() const { return *this == Transform3D(); }
    bool isAffine() const;
    // The part that acts within the plane (a, b, c, d, tx, ty), depth and perspective dropped.
    cg::AffineTransform affineTransform() const { return {m11, m12, m21, m22, m41, m42}; }
    // A point of the plane z = 0, perspective divided.
    cg::Point apply(cg::Point p) const;

    bool operator==(const Transform3D&) const = default;
};

} // namespace ca
