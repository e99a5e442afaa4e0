/*
 * Builds, multiplies and inverts 4x4 transforms for row vectors, which is why translations sit in
 * the fourth row and the left operand of a product acts first. concat() and inverted() copy the
 * named fields into arrays to work by index and convert the result back.
 */
#include "platform/ca/Transform3D.h"

#include <cmath>

namespace ca {

Transform3D Transform3D::makeTranslation(double tx, double ty, double tz)
{
    Transform3D t;
    t.m41 = tx;
    t.m42 = ty;
    t.m43 = tz;
    return t;
}

Transform3D Transform3D::makeScale(double sx, double sy, double sz)
{
    Transform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
}

Transform3D Transform3D::makeRotation(double angle, double x, double y, double z)
{
    double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0) {
        return {};
    }
    x /= length;
    y /= length;
    z /= length;
    // The axis-angle formula laid out for row vectors: a quarter turn about z has m12 = 1 and m21
    // = -1, and takes (1, 0) to (0, 1).
    double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    Transform3D t;
    t.m11 = k * x * x + c;
    t.m12 = k * x * y + s * z;
    t.m13 = k * x * z - s * y;
    t.m21 = k * x * y - s * z;
    t.m22 = k * y * y + c;
    t.m23 = k * y * z + s * x;
    t.m31 = k * x * z + s * y;
    t.m32 = k * y * z - s * x;
    t.m33 = k * z * z + c;
    return t;
}

Transform3D Transform3D::makeAffineTransform(const cg::AffineTransform& a)
{
    Transform3D t;
    t.m11 = a.a;
    t.m12 = a.b;
    t.m21 = a.c;
    t.m22 = a.d;
    t.m41 = a.tx;
    t.m42 = a.ty;
    return t;
}

namespace {
using Matrix = double[4][4];

void toArray(const Transform3D& t, Matrix m)
{
    // Row by row, so index 6 is m[1][2], or m23. fromArray relies on the struct declaring its
    // fields in this same order.
    const double v[16] = {t.m11, t.m12, t.m13, t.m14, t.m21, t.m22, t.m23, t.m24,
                          t.m31, t.m32, t.m33, t.m34, t.m41, t.m42, t.m43, t.m44};
    for (int i = 0; i < 16; ++i) {
        m[i / 4][i % 4] = v[i];
    }
}

Transform3D fromArray(const Matrix m)
{
    return {m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3],
            m[2][0], m[2][1], m[2][2], m[2][3], m[3][0], m[3][1], m[3][2], m[3][3]};
}
} // namespace

Transform3D Transform3D::concat(const Transform3D& then) const
{
    Matrix a, b, r;
    toArray(*this, a);
    toArray(then, b);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The receiver is the left factor, so it applies first: scaling by 2 and then moving
            // by 10 takes x = 1 to 12, while the other order gives 22.
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
        }
    }
    return fromArray(r);
}

Transform3D Transform3D::inverted() const
{
    // Gauss-Jordan with partial pivoting.
    Matrix m, inv;
    toArray(*this, m);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            inv[i][j] = i == j ? 1 : 0;
        }
    }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r) {
            // The largest remaining entry of the column becomes the pivot, which avoids a zero on
            // the diagonal and limits rounding error.
            if (std::abs(m[r][col]) > std::abs(m[pivot][col])) {
                pivot = r;
            }
        }
        // The limit is absolute, so a scale of 1e-13 on one axis already counts as having no
        // inverse. The elimination works on copies, so *this is still intact to return.
        if (std::abs(m[pivot][col]) < 1e-12) {
            return *this;
        }
        for (int j = 0; j < 4; ++j) {
            std::swap(m[col][j], m[pivot][j]);
            std::swap(inv[col][j], inv[pivot][j]);
        }
        // Copied first, because the loop overwrites m[col][col] with 1 while later entries still
        // need the old divisor. The factor f below is copied for the same reason.
        double d = m[col][col];
        for (int j = 0; j < 4; ++j) {
            m[col][j] /= d;
            inv[col][j] /= d;
        }
        for (int r = 0; r < 4; ++r) {
            if (r != col && m[r][col] != 0) {
                double f = m[r][col];
                for (int j = 0; j < 4; ++j) {
                    m[r][j] -= f * m[col][j];
                    inv[r][j] -= f * inv[col][j];
                }
            }
        }
    }
    return fromArray(inv);
}

bool Transform3D::isAffine() const
{
    // Exact comparisons, with no tolerance: the third row and column and m44 must hold the
    // identity's values, so affineTransform() then loses nothing.
    return m13 == 0 && m14 == 0 && m23 == 0 && m24 == 0 && m31 == 0 && m32 == 0 && m33 == 1 && m34 == 0 && m43 == 0 &&
           m44 == 1;
}

cg::Point Transform3D::apply(cg::Point p) const
{
    // m34 plays no part because z is 0. A point where q is exactly 0 is sent very far away instead
    // of being divided by zero.
    double q = p.x * m14 + p.y * m24 + m44;
    if (q == 0) {
        q = 1e-12;
    }
    return {(p.x * m11 + p.y * m21 + m41) / q, (p.x * m12 + p.y * m22 + m42) / q};
}

} // namespace ca
