#include "engine/operators/swept/CircularSweptCurveTriangulator.h"
#include "engine/operators/swept/OrthoSweptCurveTriangulator.h"

#include "SweptTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>

using renderer::CircularSweptCurveTriangulator;
using renderer::OrthoSweptCurveTriangulator;
using testing_swept::RecordingReceiver;
using V2 = geom::Vector<2, float>;
using V3 = geom::Vector<3, float>;

namespace {

// Feeds a polyline as a line flattener would: every point with the left normal of the chord that reaches it.
template <class Tri> void sweep(Tri& tri, const std::vector<V2>& points, float width, bool caps = true)
{
    auto normalOf = [](V2 a, V2 b) {
        const V2 d = b - a;
        return V2{-d[1], d[0]} / geom::length(d);
    };
    float distance = width / 2;
    tri.moveTo(points[0], normalOf(points[0], points[1]), {width, 1, distance}, caps);
    for (std::size_t i = 1; i < points.size(); ++i) {
        distance += geom::distance(points[i - 1], points[i]);
        tri.lineTo(points[i], normalOf(points[i - 1], points[i]), 0, {width, 1, distance});
    }
    tri.end(caps);
}

std::vector<V2> polyline(std::initializer_list<V2> corners, float step)
{
    std::vector<V2> out{*corners.begin()};
    for (auto it = corners.begin() + 1; it != corners.end(); ++it) {
        const V2 a = *(it - 1), b = *it;
        const int n = int(std::ceil(geom::distance(a, b) / step));
        for (int i = 1; i <= n; ++i)
            out.push_back(a + (b - a) * (float(i) / float(n)));
    }
    return out;
}

// Triangles that share vertices form one strip (or one stamp).
std::size_t stripCount(const RecordingReceiver& r)
{
    std::size_t total = 0;
    for (const auto& f : r.flushes) {
        std::vector<std::size_t> parent(f.vertices.size() / 8);
        std::iota(parent.begin(), parent.end(), 0);
        auto find = [&](std::size_t x) {
            while (parent[x] != x)
                x = parent[x] = parent[parent[x]];
            return x;
        };
        for (std::size_t k = 0; k < f.indices.size(); k += 3) {
            parent[find(f.indices[k + 1])] = find(f.indices[k]);
            parent[find(f.indices[k + 2])] = find(f.indices[k]);
        }
        for (std::size_t i = 0; i < parent.size(); ++i)
            total += find(i) == i ? 1 : 0;
    }
    return total;
}

double summedArea(const RecordingReceiver& r)
{
    double s = 0;
    for (const auto& t : r.triangles())
        s += t.signedArea();
    return s;
}

const CircularSweptCurveTriangulator::Params circularParams(0.25f, 0.034906585f, 0.125f, 0.025f);
const OrthoSweptCurveTriangulator::Params orthoParams(0.25f, 0.034906585f, 0.125f, 0.025f);

} // namespace

TEST(SweptCurveTriangulators, StraightCappedStrokeCoversLengthPlusWidthTimesWidth)
{
    const float L = 100, w = 4;
    const auto points = polyline({{0, 0}, {L, 0}}, 1);
    RecordingReceiver circular, ortho;
    {
        CircularSweptCurveTriangulator tri(circular, circularParams, w, 2 * (L + w));
        sweep(tri, points, w);
    }
    {
        OrthoSweptCurveTriangulator tri(ortho, orthoParams, w, 2 * (L + w));
        sweep(tri, points, w);
    }
    for (const RecordingReceiver* r : {&circular, &ortho}) {
        EXPECT_EQ(stripCount(*r), 1u);
        const double area = summedArea(*r);
        EXPECT_NEAR(area, (L + w) * w, 0.005 * (L + w) * w);
        // No triangle folds back.
        for (const auto& t : r->triangles())
            EXPECT_GE(t.signedArea(), 0);
        // The strip runs from half a width behind the first point to half a width beyond the last.
        float xmin = 1e9f, xmax = -1e9f;
        for (const auto& t : r->triangles())
            for (const auto& p : t.p) {
                xmin = std::min(xmin, p[0]);
                xmax = std::max(xmax, p[0]);
            }
        EXPECT_FLOAT_EQ(xmin, -w / 2);
        EXPECT_FLOAT_EQ(xmax, L + w / 2);
    }
    // With caps, the start distance is rebased to 0 at the extended start.
    const auto& f = circular.flushes[0];
    EXPECT_FLOAT_EQ(f.vertices[2], 0);
}

TEST(SweptCurveTriangulators, CircularRightAngleGivesTwoOverlappingStripsOfOneWinding)
{
    const float w = 4;
    for (float step : {1.0f, 50.0f}) {
        RecordingReceiver r;
        {
            CircularSweptCurveTriangulator tri(r, circularParams, w, 2 * (100 + w));
            sweep(tri, polyline({{0, 0}, {50, 0}, {50, 50}}, step), w);
        }
        EXPECT_EQ(stripCount(r), 2u) << step;
        for (const auto& t : r.triangles())
            EXPECT_GT(t.signedArea(), 0) << step;
        // Each strip reaches half a width past the corner, so their union is the L shape with square ends:
        // two 54 × 4 strips sharing a 4 × 4 square.
        const double union_ = testing_swept::coveredArea(r.triangles(), -3, 53, -3, 53, 0.1f);
        EXPECT_NEAR(union_, 2 * 54 * 4 - 16, 0.005 * 416) << step;
        EXPECT_GT(summedArea(r), union_ + 15) << step; // the corner square is covered twice
    }
}

TEST(SweptCurveTriangulators, OrthoRightAngleJoinIsBridgedByNineteenStamps)
{
    // 90° between the normals: 1.5707964 / 0.08726646 = 18.000002 in single precision, so 19 stamps; the
    // 10-width gap between the committed points allows far more than that.
    const float w = 1;
    RecordingReceiver r;
    {
        OrthoSweptCurveTriangulator tri(r, orthoParams, w, 100);
        tri.moveTo({0, 0}, {0, 1}, {w, 1, 0.5f}, true);
        tri.lineTo({10, 0}, {0, 1}, 0, {w, 1, 10.5f});
        tri.lineTo({10, -10}, {1, 0}, 0, {w, 1, 20.5f});
        tri.lineTo({10, -20}, {1, 0}, 0, {w, 1, 30.5f});
        tri.end(true);
    }
    // Capped strip (4 edges), 19 one-quad stamps, capped strip (4 edges).
    EXPECT_EQ(stripCount(r), 21u);
    EXPECT_EQ(r.vertexCount(), 8u + 19u * 4u + 8u);
    for (const auto& t : r.triangles())
        EXPECT_GT(t.signedArea(), 0);
}

TEST(SweptCurveTriangulators, OrthoBreaksOnFastDataChangeEvenWhenStraight)
{
    struct Case {
        V3 nextData;
        std::size_t strips;
    };
    // Over one unit of travel: width +0.4 keeps the strip, +0.6 breaks it; flow +0.2 breaks it.
    const Case cases[] = {{{2.4f, 1, 0}, 1}, {{2.6f, 1, 0}, 0}, {{2, 1.2f, 0}, 0}};
    for (const auto& c : cases) {
        RecordingReceiver r;
        {
            OrthoSweptCurveTriangulator tri(r, orthoParams, 2, 100);
            tri.moveTo({0, 0}, {0, 1}, {2, 1, 0}, true);
            tri.lineTo({1, 0}, {0, 1}, 0, c.nextData);
            tri.lineTo({2, 0}, {0, 1}, 0, c.nextData);
            tri.end(true);
        }
        if (c.strips == 1)
            EXPECT_EQ(stripCount(r), 1u);
        else
            EXPECT_GT(stripCount(r), 2u); // strip, stamps, strip
    }
}

TEST(SweptCurveTriangulators, PointsWithinTheMinimumStepWaitForTheEnd)
{
    // A stroke shorter than the minimum step: nothing is committed until end.
    RecordingReceiver circular, ortho;
    const CircularSweptCurveTriangulator::Params cp(5, 0.034906585f, 0.125f, 0);
    const OrthoSweptCurveTriangulator::Params op(5, 0.034906585f, 0.125f, 0);
    CircularSweptCurveTriangulator ct(circular, cp, 2, 20);
    OrthoSweptCurveTriangulator ot(ortho, op, 2, 20);
    ct.moveTo({0, 0}, {0, 1}, {2, 1, 1}, true);
    ot.moveTo({0, 0}, {0, 1}, {2, 1, 1}, true);
    for (float x : {1.0f, 2.0f, 3.0f}) {
        ct.lineTo({x, 0}, {0, 1}, 0, {2, 1, 1 + x});
        ot.lineTo({x, 0}, {0, 1}, 0, {2, 1, 1 + x});
    }
    EXPECT_TRUE(circular.flushes.empty());
    EXPECT_TRUE(ortho.flushes.empty());
    ct.end(true);
    ot.end(true);
    for (const RecordingReceiver* r : {&circular, &ortho}) {
        ASSERT_EQ(r->flushes.size(), 1u);
        EXPECT_NEAR(summedArea(*r), (3 + 2) * 2, 1e-4);
    }
}

TEST(SweptCurveTriangulators, DotIsAnAxisAlignedSquareOfTheWidth)
{
    const CircularSweptCurveTriangulator::Params cp(0.25f, 0.034906585f, 0.125f, 0);
    const OrthoSweptCurveTriangulator::Params op(0.25f, 0.034906585f, 0.125f, 0.1f);
    RecordingReceiver circular, ortho;
    CircularSweptCurveTriangulator(circular, cp, 4, 8).dot({10, 20}, {4, 0.7f, 2});
    OrthoSweptCurveTriangulator(ortho, op, 4, 8).dot({10, 20}, {4, 0.7f, 2});
    for (const RecordingReceiver* r : {&circular, &ortho}) {
        ASSERT_EQ(r->flushes.size(), 1u);
        EXPECT_FLOAT_EQ(float(summedArea(*r)), 16);
        const auto& v = r->flushes[0].vertices;
        float xmin = 1e9f, xmax = -1e9f, ymin = 1e9f, ymax = -1e9f;
        for (std::size_t i = 0; i < v.size(); i += 8) {
            xmin = std::min(xmin, v[i]);
            xmax = std::max(xmax, v[i]);
            ymin = std::min(ymin, v[i + 1]);
            ymax = std::max(ymax, v[i + 1]);
        }
        EXPECT_EQ((std::vector<float>{xmin, xmax, ymin, ymax}), (std::vector<float>{8, 12, 18, 22}));
    }
    // u runs from h·s to h·(s + 2): 0 to 4 with dot scale 0, 0.2 to 4.2 with 0.1.
    EXPECT_FLOAT_EQ(circular.flushes[0].vertices[2], 0);
    EXPECT_FLOAT_EQ(circular.flushes[0].vertices[16 + 2], 4);
    EXPECT_FLOAT_EQ(ortho.flushes[0].vertices[2], 0.2f);
    EXPECT_FLOAT_EQ(ortho.flushes[0].vertices[16 + 2], 4.2f);
}

TEST(SweptCurveTriangulators, LongStrokeFlushesBeforeIndicesOverflow)
{
    // Enough points for several batches even where the circular strips merge collinear points four to an edge.
    const int n = 300000;
    std::vector<V2> points;
    points.reserve(n);
    for (int i = 0; i < n; ++i)
        points.push_back({float(i) * 0.5f, 0});
    const float w = 2, L = float(n - 1) * 0.5f;
    RecordingReceiver circular, ortho;
    {
        CircularSweptCurveTriangulator tri(circular, circularParams, w, 2 * (L + w));
        sweep(tri, points, w);
    }
    {
        OrthoSweptCurveTriangulator tri(ortho, orthoParams, w, 2 * (L + w));
        sweep(tri, points, w);
    }
    for (const RecordingReceiver* r : {&circular, &ortho}) {
        EXPECT_GE(r->flushes.size(), 2u);
        for (const auto& f : r->flushes) {
            const std::size_t vertices = f.vertices.size() / 8;
            EXPECT_LE(vertices, 65536u);
            for (std::uint16_t i : f.indices)
                ASSERT_LT(i, vertices);
        }
        // Nothing is lost at the flushes: the strips still cover the stroke.
        EXPECT_NEAR(summedArea(*r), (L + w) * w, 0.005 * (L + w) * w);
    }
    // The circular strips meet edge to edge where a batch ends, with no caps overlapping there: a translucent
    // stroke would show a blot at every cut.
    for (std::size_t k = 0; k + 1 < circular.flushes.size(); ++k) {
        auto extent = [](const RecordingReceiver::Flush& f, bool last) {
            float x = last ? -1e9f : 1e9f;
            for (std::size_t i = 0; i < f.vertices.size(); i += 8)
                x = last ? std::max(x, f.vertices[i]) : std::min(x, f.vertices[i]);
            return x;
        };
        EXPECT_FLOAT_EQ(extent(circular.flushes[k], true), extent(circular.flushes[k + 1], false)) << "batch " << k;
    }
}

TEST(SweptCurveTriangulators, OrthoJoinThatMustFlushFirstLeavesTheClosedStripAlone)
{
    // The strip fills the builder to 65,500 vertices: room for the cap, not for the 19 stamps of the corner.
    const int n = 32748;
    RecordingReceiver r;
    {
        OrthoSweptCurveTriangulator tri(r, orthoParams, 1, 1e6f);
        tri.moveTo({0, 0}, {0, 1}, {1, 1, 0.5f}, true);
        for (int i = 1; i <= n; ++i)
            tri.lineTo({float(i), 0}, {0, 1}, 0, {1, 1, 0.5f + float(i)});
        tri.lineTo({float(n), -10}, {1, 0}, 0, {1, 1, 0.5f + float(n) + 10});
        tri.lineTo({float(n), -20}, {1, 0}, 0, {1, 1, 0.5f + float(n) + 20});
        tri.end(true);
    }
    ASSERT_EQ(r.flushes.size(), 2u);
    // The first flush is the capped strip alone, its end cap added once: from -0.5 to n + 0.5.
    RecordingReceiver first;
    first.flushes.push_back(r.flushes[0]);
    EXPECT_NEAR(summedArea(first), n + 1, 1e-2);
    EXPECT_EQ(stripCount(first), 1u);
    // The second holds the stamps and the last strip.
    RecordingReceiver second;
    second.flushes.push_back(r.flushes[1]);
    EXPECT_EQ(stripCount(second), 20u);
}

TEST(SweptCurveTriangulators, DenseCollinearSamplesShareQuadsButKeepTheirWidthRamp)
{
    const float L = 100, w = 8;
    const auto points = polyline({{0, 0}, {L, 0}}, 0.25f);
    // The width swells and shrinks again, so only runs of a near-constant slope may share a quad.
    auto widthAt = [&](float x) { return w * (1 + 0.5f * std::sin(float(M_PI) * x / L)); };
    RecordingReceiver r;
    {
        CircularSweptCurveTriangulator tri(r, circularParams, w, 2 * (L + w));
        auto normalOf = [](V2 a, V2 b) {
            const V2 d = b - a;
            return V2{-d[1], d[0]} / geom::length(d);
        };
        tri.moveTo(points[0], normalOf(points[0], points[1]), {widthAt(0), 1, 0}, true);
        for (std::size_t i = 1; i < points.size(); ++i) {
            tri.lineTo(points[i], normalOf(points[i - 1], points[i]), 0, {widthAt(points[i][0]), 1, points[i][0]});
        }
        tri.end(true);
    }
    ASSERT_EQ(r.flushes.size(), 1u);
    const auto& v = r.flushes[0].vertices;
    EXPECT_LT(v.size() / 16, points.size() / 4) << "edges";
    // Every edge inside the stroke sits at the width the samples give there.
    for (std::size_t i = 0; i < v.size(); i += 8) {
        if (v[i] > 0 && v[i] < L) {
            EXPECT_NEAR(std::fabs(v[i + 3]), widthAt(v[i]) / 2, 0.01f * widthAt(v[i])) << "at x " << v[i];
        }
    }
    // Between edges the width is linear: halfway along each quad it is within 1% of the ramp.
    for (std::size_t i = 16; i + 16 <= v.size(); i += 16) {
        const float x0 = v[i - 16], x1 = v[i];
        if (x0 > 0 && x1 < L) {
            const float mid = (std::fabs(v[i - 16 + 3]) + std::fabs(v[i + 3])) / 2;
            EXPECT_NEAR(mid, widthAt((x0 + x1) / 2) / 2, 0.01f * widthAt((x0 + x1) / 2)) << "quad at x " << x0;
        }
    }
}

TEST(SweptCurveTriangulators, DenseSamplesOnACurveShareQuadsUpToTheStripsOwnTurn)
{
    // A quarter circle of radius 200 sampled every half unit: merged runs may turn as far as the strip lets
    // consecutive edges turn (2 degrees), so about 45 edges, and every vertex stays on the swept rims.
    const float R = 200, w = 32;
    std::vector<V2> points;
    const int n = int(R * float(M_PI) / 2 / 0.5f);
    for (int i = 0; i <= n; ++i) {
        const float a = float(M_PI) / 2 * float(i) / float(n);
        points.push_back({R * std::cos(a), R * std::sin(a)});
    }
    RecordingReceiver r;
    {
        CircularSweptCurveTriangulator tri(r, circularParams, w, 2 * (R * 2 + w));
        sweep(tri, points, w, false);
    }
    ASSERT_EQ(r.flushes.size(), 1u);
    const auto& v = r.flushes[0].vertices;
    const std::size_t edges = v.size() / 16;
    EXPECT_LT(edges, 60u);
    EXPECT_GT(edges, 40u);
    for (std::size_t i = 0; i < v.size(); i += 8) {
        const float radius = std::hypot(v[i], v[i + 1]);
        EXPECT_NEAR(std::fabs(radius - R), w / 2, 0.05f) << "vertex " << i / 8;
    }
}
