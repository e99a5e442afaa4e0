/*
 * Records the triangles that the circular and ortho strokes send to a RecordingReceiver and checks
 * their area, winding, vertex data and the returned bounds. The straight and halfCircle builders
 * make strokes of known length, and draw runs one through a renderer of its own with whole-piece
 * counts taken from the data. The dot and coincident-point tests build the renderer themselves,
 * because their points are written by hand. Each test repeats its checks for both kinds of stroke.
 */
#include "engine/operators/SweptCurveRenderer.h"

#include "SweptTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using renderer::SweptCurveRenderer;
using testing_swept::RecordingReceiver;
using V2 = geom::Vector<2, float>;
using V3 = geom::Vector<3, float>;
using Box = geom::Box<float>;

namespace {

// For n pieces there are 3n + 1 points and n + 1 triples of width, flow and distance. Distance
// starts at half the width rather than 0, which leaves room for the starting cap.
struct Stroke {
    std::vector<V2> points; // cubic pieces
    std::vector<V3> data;   // one triple per knot
    float length;
};

// A straight stroke, and a half circle as four 45-degree cubic arcs.
Stroke straight(float L, float w)
{
    // Control points at the thirds make the cubic advance evenly, so distance stays linear in the
    // curve parameter.
    return {{{0, 0}, {L / 3, 0}, {2 * L / 3, 0}, {L, 0}}, {{w, 1, w / 2}, {w, 1, L + w / 2}}, L};
}

Stroke halfCircle(float R, float w)
{
    Stroke s;
    const int n = 4;
    // k is the usual handle length for a cubic arc. With R = 50 and 45-degree steps, tan(step / 4)
    // is about 0.199, so k is about 13.26.
    const float step = float(M_PI) / n, k = 4.0f / 3.0f * std::tan(step / 4) * R;
    s.points.push_back({R, 0});
    s.data.push_back({w, 1, w / 2});
    for (int i = 0; i < n; ++i) {
        const float a0 = step * float(i), a1 = a0 + step;
        const V2 p0{R * std::cos(a0), R * std::sin(a0)}, p1{R * std::cos(a1), R * std::sin(a1)};
        // Both handles lie on the circle's tangents, forward from p0 and backward from p1, so
        // neighbouring pieces join without a corner.
        s.points.push_back(p0 + k * V2{-std::sin(a0), std::cos(a0)});
        s.points.push_back(p1 - k * V2{-std::sin(a1), std::cos(a1)});
        s.points.push_back(p1);
        s.data.push_back({w, 1, w / 2 + R * a1});
    }
    s.length = float(M_PI) * R;
    return s;
}

const V3 dataTolerances{0.25f, 0.1f, 0.5f};

Box draw(bool ortho, const RecordingReceiver& r, const Stroke& s, const Box& clip, float w)
{
    // The renderer takes the clip's address. A caller may still pass a temporary box, since it
    // lives until the whole expression with the draw call ends.
    SweptCurveRenderer renderer(r, 3, 1, &clip);
    const int segments = int(s.data.size()) - 1;
    return ortho
               ? renderer.orthoStroke(s.points.data(), 0.25f, s.data.data(), dataTolerances, segments, w, 1.4f, 0.025f)
               : renderer.circularStroke(s.points.data(), 0.25f, s.data.data(), dataTolerances, segments, w, 1.4f,
                                         0.025f);
}

} // namespace

TEST(SweptCurveRenderer, CappedStrokesCoverLengthPlusWidthTimesWidth)
{
    const float w = 4;
    struct Case {
        const char* what;
        Stroke stroke;
        Box area; // where to sample coverage
    };
    const Case cases[] = {
        {"straight", straight(100, w), {-5, 105, -5, 5}},
        {"half circle", halfCircle(50, w), {-55, 55, -5, 55}},
    };
    for (bool ortho : {false, true}) {
        for (const auto& c : cases) {
            RecordingReceiver r;
            const Box bounds = draw(ortho, r, c.stroke, Box::unbounded(), w);
            // The caps add half a width at each end: (100 + 4) × 4 = 416 for the straight stroke,
            // and about (157.08 + 4) × 4 = 644.3 for the half circle.
            const double expected = (c.stroke.length + w) * w;
            const double covered =
                testing_swept::coveredArea(r.triangles(), c.area.xmin, c.area.xmax, c.area.ymin, c.area.ymax, 0.05f);
            EXPECT_NEAR(covered, expected, 0.005 * expected) << c.what << (ortho ? " ortho" : " circular");
            // A negative area would mean a triangle folded over against the others; the small
            // slack absorbs rounding.
            for (const auto& t : r.triangles())
                EXPECT_GE(t.signedArea(), -1e-4f) << c.what;
            // The sampling area starts 3 units outside the ink, so this asks the bounds to reach
            // the true left edge: -2 for the straight stroke, -52 for the half circle.
            EXPECT_LE(bounds.xmin, c.area.xmin + 3);
            EXPECT_FALSE(bounds.isEmpty());
        }
    }
    // The straight stroke's bounds are its box grown by half the width.
    RecordingReceiver r;
    EXPECT_EQ(draw(false, r, straight(100, w), Box::unbounded(), w), (Box{-2, 102, -2, 2}));
}

TEST(SweptCurveRenderer, OnePointStrokeIsADotWithScaledFlow)
{
    const Box clip = Box::unbounded();
    const V2 p[1] = {{10, 20}};
    const V3 d[1] = {{6, 0.5f, 3}};
    for (bool ortho : {false, true}) {
        RecordingReceiver r;
        SweptCurveRenderer renderer(r, 3, 1, &clip);
        const Box bounds = ortho ? renderer.orthoStroke(p, 0.25f, d, dataTolerances, 0, 6, 1.4f, 0.1f)
                                 : renderer.circularStroke(p, 0.25f, d, dataTolerances, 0, 6, 1.4f, 0.1f);
        EXPECT_EQ(bounds, (Box{7, 13, 17, 23}));
        ASSERT_EQ(r.flushes.size(), 1u);
        const auto& v = r.flushes[0].vertices;
        // Four vertices of eight floats each; the flow is the seventh float, here 0.5 × 1.4.
        ASSERT_EQ(v.size(), 32u);
        for (std::size_t i = 0; i < v.size(); i += 8)
            EXPECT_FLOAT_EQ(v[i + 6], 0.7f); // flow × 1.4
    }
}

TEST(SweptCurveRenderer, ClipIsGrownByHalfTheWidth)
{
    // The stroke runs 1.5 units above a clip that ends at y = 0: within half of a width of 4.
    struct Case {
        float y;
        bool drawn;
    };
    for (bool ortho : {false, true}) {
        // With a half width of 2, the stroke at -1.5 reaches up to 0.5, inside the clip, while the
        // one at -2.5 stops at -0.5 and must send nothing and return empty bounds.
        for (const Case& c : {Case{-1.5f, true}, Case{-2.5f, false}, Case{-500, false}}) {
            Stroke s = straight(100, 4);
            for (auto& p : s.points)
                p[1] = c.y;
            RecordingReceiver r;
            const Box bounds = draw(ortho, r, s, Box{0, 100, 0, 100}, 4);
            EXPECT_EQ(!r.flushes.empty(), c.drawn) << c.y;
            EXPECT_EQ(!bounds.isEmpty(), c.drawn) << c.y;
        }
    }
}

TEST(SweptCurveRenderer, StrokeOfCoincidentPointsIsASquareNotNaN)
{
    // Two equal samples make a piece of zero length; its direction is taken from the normal instead of 0 / 0.
    const Box clip = Box::unbounded();
    const V2 p[4] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
    const V3 d[2] = {{4, 1, 2}, {4, 1, 2}};
    for (bool ortho : {false, true}) {
        RecordingReceiver r;
        SweptCurveRenderer renderer(r, 3, 1, &clip);
        if (ortho)
            renderer.orthoStroke(p, 0.25f, d, dataTolerances, 1, 4, 1.4f, 0.025f);
        else
            renderer.circularStroke(p, 0.25f, d, dataTolerances, 1, 4, 1.4f, 0.025f);
        for (const auto& f : r.flushes)
            for (float v : f.vertices)
                ASSERT_TRUE(std::isfinite(v)) << ortho;
        if (!ortho) { // the circular ends push out half a width each way: a 4 × 4 square
            EXPECT_NEAR(testing_swept::coveredArea(r.triangles(), 0, 10, 0, 10, 0.05f), 16, 0.5);
        }
    }
}
