#pragma once

namespace gles {

// A 4×4 float matrix in GL's column-major layout (element (row, column) at m[column·4 + row]), ready
// for glUniformMatrix4fv without transposing. Products compose right to left: (a * b) applies b first.
struct Matrix4 {
    float m[16];

    static Matrix4 identity();
    // Maps the box [left, right]×[bottom, top]×[−near, −far] onto the cube [−1, 1]³ (a GL orthographic
    // projection: z = −near goes to −1).
    static Matrix4 ortho(float left, float right, float bottom, float top, float nearZ, float farZ);
    static Matrix4 translation(float x, float y, float z);
    static Matrix4 scale(float x, float y, float z);
    // A right-handed rotation by `radians` about the axis (x, y, z), which need not be of unit length.
    static Matrix4 rotation(float radians, float x, float y, float z);

    float operator()(int row, int column) const { return m[column * 4 + row]; }
    const float* data() const { return m; }
};

Matrix4 operator*(const Matrix4& a, const Matrix4& b);

} // namespace gles
