/*
 * Checks Matrix4 by multiplying known points through it and comparing the results with answers
 * worked out by hand. The first test goes through a table of matrices, so a new case is just a new
 * row. The second reads the raw array behind a matrix, whose column order the point tests cannot
 * see.
 */
#include "platform/gl/Matrix4.h"

#include <gtest/gtest.h>

#include <array>
#include <numbers>

namespace gles {
namespace {

using Vec4 = std::array<float, 4>;

// Treats v as a column vector on the right of the matrix: component r[row] sums m(row, i) * v[i],
// so r has to start at zero.
Vec4 apply(const Matrix4& m, Vec4 v)
{
    Vec4 r{};
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 4; ++i)
            r[row] += m(row, i) * v[i];
    return r;
}

TEST(Matrix4Test, MapsPointsAsGLDoes)
{
    const float quarter = std::numbers::pi_v<float> / 2;
    struct Case {
        const char* name;
        Matrix4 matrix;
        Vec4 point, expected;
    };
    // In the flipped ortho case x = 50 of 0..200 gives 2 * 50 / 200 - 1 = -0.5, and y = 0 is now
    // the top edge, so it gives 1.
    const Case cases[] = {
        {"identity", Matrix4::identity(), {1, 2, 3, 1}, {1, 2, 3, 1}},
        {"ortho lower left near", Matrix4::ortho(0, 200, 0, 100, 1, 11), {0, 0, -1, 1}, {-1, -1, -1, 1}},
        {"ortho upper right far", Matrix4::ortho(0, 200, 0, 100, 1, 11), {200, 100, -11, 1}, {1, 1, 1, 1}},
        {"ortho flipped y", Matrix4::ortho(0, 200, 100, 0, -1, 1), {50, 0, 0, 1}, {-0.5f, 1, 0, 1}},
        {"translation moves points", Matrix4::translation(1, -2, 3), {1, 1, 1, 1}, {2, -1, 4, 1}},
        {"translation keeps directions", Matrix4::translation(1, -2, 3), {1, 1, 1, 0}, {1, 1, 1, 0}},
        {"scale", Matrix4::scale(2, 3, -1), {1, 1, 1, 1}, {2, 3, -1, 1}},
        {"rotation about z", Matrix4::rotation(quarter, 0, 0, 1), {1, 0, 0, 1}, {0, 1, 0, 1}},
        {"rotation about a long axis", Matrix4::rotation(quarter, 0, 0, 5), {0, 1, 0, 1}, {-1, 0, 0, 1}},
        {"rotation about x", Matrix4::rotation(quarter, 1, 0, 0), {0, 1, 0, 1}, {0, 0, 1, 1}},
        {"rotation about no axis", Matrix4::rotation(quarter, 0, 0, 0), {1, 2, 3, 1}, {1, 2, 3, 1}},
        {"product applies the right factor first",
         Matrix4::translation(10, 0, 0) * Matrix4::scale(2, 2, 2),
         {1, 1, 1, 1},
         {12, 2, 2, 1}},
        {"product the other way",
         Matrix4::scale(2, 2, 2) * Matrix4::translation(10, 0, 0),
         {1, 1, 1, 1},
         {22, 2, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec4 r = apply(c.matrix, c.point);
        // A tolerance is needed because the cosine of a float quarter turn is not exactly 0.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(r[i], c.expected[i], 1e-5f) << "component " << i;
    }
}

TEST(Matrix4Test, StoresColumnsOneAfterAnother)
{
    // Element (row, column) sits at data()[4 * column + row], so the translation is at 12 to 14.
    // Multiplied the other way round, it would be doubled to 8, 10, 12.
    const Matrix4 m = Matrix4::translation(4, 5, 6) * Matrix4::scale(2, 2, 2);
    EXPECT_EQ(m.data()[0], 2);
    EXPECT_EQ(m.data()[12], 4);
    EXPECT_EQ(m.data()[13], 5);
    EXPECT_EQ(m.data()[14], 6);
    EXPECT_EQ(m(0, 3), 4);
}

} // namespace
} // namespace gles
