/*
 * Builds 4×4 transforms and multiplies them. Initialisers list the matrix column by column, so
 * each group of four values is a column and translation sits in the last four.
 */
#include "platform/gl/Matrix4.h"

#include <cmath>

namespace gles {

Matrix4 Matrix4::identity()
{
    return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

Matrix4 Matrix4::ortho(float left, float right, float bottom, float top, float nearZ, float farZ)
{
    // Opposite bounds must differ, or these divisors are zero. With left 0 and right 800, x = 200
    // maps to 200 * 2 / 800 - 1 = -0.5.
    const float width = right - left, height = top - bottom, depth = farZ - nearZ;
    return {{2 / width, 0, 0, 0,  //
             0, 2 / height, 0, 0, //
             0, 0, -2 / depth, 0, //
             -(right + left) / width, -(top + bottom) / height, -(farZ + nearZ) / depth, 1}};
}

Matrix4 Matrix4::translation(float x, float y, float z)
{
    return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}};
}

Matrix4 Matrix4::scale(float x, float y, float z)
{
    return {{x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1}};
}

Matrix4 Matrix4::rotation(float radians, float x, float y, float z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    // A zero axis has no direction to normalise, so it yields no rotation.
    if (length == 0)
        return identity();
    x /= length;
    y /= length;
    z /= length;
    const float c = std::cos(radians), s = std::sin(radians), k = 1 - c;
    return {{c + k * x * x, k * x * y + s * z, k * x * z - s * y, 0, //
             k * x * y - s * z, c + k * y * y, k * y * z + s * x, 0, //
             k * x * z + s * y, k * y * z - s * x, c + k * z * z, 0, //
             0, 0, 0, 1}};
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b)
{
    Matrix4 r{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int i = 0; i < 4; ++i)
                sum += a(row, i) * b(i, column);
            // Each result column is a applied to that column of b: translation(5, 0, 0) * scale(2,
            // 1, 1) takes x = 3 to 11.
            r.m[column * 4 + row] = sum;
        }
    }
    return r;
}

} // namespace gles
