#include "engine/operators/swept/SweptStrips.h"

#include "SweptTestSupport.h"

#include "engine/operators/swept/SweptCurveRenderer.h"
#include "engine/operators/swept/SweptFringe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using renderer::SweptStrips;
using testing_swept::RecordingReceiver;
using V2 = geom::Vector<2, float>;
using V3 = geom::Vector<3, float>;

namespace {

// Keeps what reaches the end of a chain.
struct KeptStrips final : renderer::SweptStage {
    mutable SweptStrips kept;
    mutable int calls = 0;
    void operator()(SweptStrips& strips) const override
    {
        kept = strips;
        ++calls;
    }
};

// The strips of a polyline of the given width as the circular triangulator lays them, in one batch.
SweptStrips stagesStripsOf(const std::vector<V2>& points, float w)
{
    std::vector<V3> data;
    float along = 0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        along += k == 0 ? 0 : geom::length(points[k] - points[k - 1]);
        data.push_back({w, 1, along});
    }
    RecordingReceiver raw;
    const geom::Box<float> clip = geom::Box<float>::unbounded();
    renderer::SweptCurveRenderer(raw, 1, 1, &clip)
        .circularStroke(points.data(), 0.25f, data.data(), {0.25f, 0.1f, 0.5f}, int(points.size()) - 1, w, 1.4f,
                        0.025f);
    SweptStrips strips;
    EXPECT_EQ(raw.flushes.size(), 1u);
    if (!raw.flushes.empty()) {
        const auto& f = raw.flushes[0];
        EXPECT_TRUE(strips.take(f.vertices.data(), f.vertices.size(), f.indices.data(), f.indices.size()));
    }
    return strips;
}

const float* stagesVertex(const SweptStrips& s, std::size_t edge, int side)
{
    return s.vertices.data() + (2 * edge + std::size_t(side)) * 8;
}

V2 stagesAt(const SweptStrips& s, std::size_t edge, int side)
{
    const float* v = stagesVertex(s, edge, side);
    return {v[0], v[1]};
}

const std::vector<V2> kRightAngle = {{0, 0}, {50, 0}, {50, 50}};

std::vector<V2> gentleTurn(float degrees)
{
    const float turn = degrees * float(M_PI) / 180;
    return {{0, 0}, {80, 0}, {80 + 80 * std::cos(turn), 80 * std::sin(turn)}};
}

} // namespace

TEST(SweptStages, TakingABatchFindsItsStripsAndRefusesBrokenEdges)
{
    const SweptStrips line = stagesStripsOf({{0, 0}, {100, 0}}, 8);
    ASSERT_GE(line.edges, 2u);
    EXPECT_TRUE(line.isFirst(0));
    EXPECT_TRUE(line.isLast(line.edges - 1));
    for (std::size_t e = 1; e < line.edges; ++e)
        EXPECT_FALSE(line.isFirst(e)) << e;
    // At the right angle the triangulator ends one strip and starts the next.
    const SweptStrips corner = stagesStripsOf(kRightAngle, 8);
    int strips = 0;
    for (std::size_t e = 0; e < corner.edges; ++e)
        strips += corner.isFirst(e) ? 1 : 0;
    EXPECT_EQ(strips, 2);

    SweptStrips broken;
    const std::vector<float> vertices(3 * 8, 0);
    const std::uint16_t indices[3] = {0, 1, 2};
    EXPECT_FALSE(broken.take(vertices.data(), vertices.size(), indices, 3));
}

TEST(SweptStages, JoinMergeMeetsTheCapsAtTheCornerOrDropsTheLaterOne)
{
    // A right angle of width 8: the first strip's cap edge comes back to the corner and the second's start edge
    // forward to it, one join between them. A hairpin keeps the first cap and drops only the second.
    struct Case {
        const char* what;
        std::vector<V2> points;
        std::size_t joins;
    };
    const Case cases[] = {{"right angle", kRightAngle, 1}, {"hairpin", {{0, 0}, {50, 0}, {0, 0}}, 0}};
    for (const Case& c : cases) {
        SweptStrips s = stagesStripsOf(c.points, 8);
        const SweptStrips before = s;
        KeptStrips end;
        renderer::SweptJoinMerge(end, 1)(s);
        ASSERT_EQ(end.calls, 1) << c.what;
        const SweptStrips& out = end.kept;
        ASSERT_EQ(out.joins.size(), c.joins) << c.what;
        std::size_t a = 0;
        while (!before.isLast(a))
            ++a;
        const std::size_t b = a + 1;
        for (int side = 0; side < 2; ++side) {
            // The later cap's edge moves half a width along its strip, its u with it.
            EXPECT_NEAR(geom::length(stagesAt(out, b, side) - stagesAt(before, b, side)), 4, 1e-4f) << c.what;
            EXPECT_FLOAT_EQ(stagesVertex(out, b, side)[2], stagesVertex(before, b, side)[2] + 4) << c.what;
            const float moved = geom::length(stagesAt(out, a, side) - stagesAt(before, a, side));
            EXPECT_NEAR(moved, c.joins == 1 ? 4 : 0, 1e-4f) << c.what;
            EXPECT_FLOAT_EQ(stagesVertex(out, a, side)[4], stagesVertex(before, a, side)[4] + (c.joins == 1 ? 4 : 0))
                << c.what;
        }
        if (c.joins == 1) {
            const SweptStrips::Join& j = out.joins[0];
            EXPECT_EQ(j.a, a);
            EXPECT_EQ(j.b, b);
            EXPECT_NEAR(j.centre.x, 50, 1e-3f);
            EXPECT_NEAR(j.centre.y, 0, 1e-3f);
            EXPECT_NEAR(j.angle, float(M_PI) / 2, 1e-4f);
            EXPECT_FLOAT_EQ(j.h, 4);
        }
    }
}

TEST(SweptStages, JoinCodesRunGentleJoinsOnAndCodeEachStrip)
{
    // Width 32: the gentle join's strips run on by 2^6 (past four half widths) towards it, with or without codes;
    // with codes each strip carries its run on and its ends' turns in place of the distance. A corner runs
    // nothing on.
    using Codes = renderer::SweptJoinCodes::Codes;
    const float gentle = 20 * float(M_PI) / 180;
    struct Case {
        const char* what;
        std::vector<V2> points;
        Codes codes;
        float on;
        float codeBefore, codeAfter; // of every vertex of the strip before and after; NAN where unchanged
    };
    const int runs = renderer::SweptFringe::endCode(gentle, true),
              stops = renderer::SweptFringe::endCode(float(M_PI) / 2, false);
    const Case cases[] = {
        {"gentle, codes", gentleTurn(20), Codes::InData, 64, renderer::SweptFringe::joinCode(6, runs, 0),
         renderer::SweptFringe::joinCode(6, 0, runs)},
        {"gentle, no codes", gentleTurn(20), Codes::None, 64, NAN, NAN},
        {"corner, codes", kRightAngle, Codes::InData, 0, renderer::SweptFringe::joinCode(0, stops, 0),
         renderer::SweptFringe::joinCode(0, 0, stops)},
    };
    for (const Case& c : cases) {
        SweptStrips s = stagesStripsOf(c.points, 32);
        KeptStrips end;
        const renderer::SweptJoinCodes codes(end, 1, c.codes);
        const renderer::SweptJoinMerge merge(end, 1);
        merge(s);
        SweptStrips merged = end.kept;
        ASSERT_EQ(merged.joins.size(), 1u) << c.what;
        const SweptStrips in = merged;
        codes(merged);
        const SweptStrips& out = end.kept;
        const SweptStrips::Join& j = out.joins[0];
        EXPECT_EQ(out.codesInData, c.codes == Codes::InData) << c.what;
        EXPECT_EQ(j.onA, c.on) << c.what;
        EXPECT_EQ(j.onB, c.on) << c.what;
        for (std::size_t e = 0; e < out.edges; ++e)
            for (int side = 0; side < 2; ++side) {
                const bool before = e <= j.a;
                const float* was = stagesVertex(in, e, side);
                const float* now = stagesVertex(out, e, side);
                EXPECT_FLOAT_EQ(now[before ? 4 : 2], was[before ? 4 : 2] + c.on) << c.what << " edge " << e;
                const float code = before ? c.codeBefore : c.codeAfter;
                EXPECT_EQ(now[7], std::isnan(code) ? was[7] : code) << c.what << " edge " << e;
            }
    }
}

TEST(SweptStages, RimsMoveEveryEdgeAndCappedEndOutByTheFringe)
{
    // A straight stroke of width 8 with a fringe of 1: both sides of every edge lie 5 from the centre line, v
    // with them, the capped ends move out along the strip by the fringe, and each capped end's quad gets an edge
    // at its stamp centre.
    SweptStrips s = stagesStripsOf({{0, 0}, {100, 0}}, 8);
    const SweptStrips before = s;
    KeptStrips end;
    renderer::SweptRims(end, 1)(s);
    const SweptStrips& out = end.kept;
    EXPECT_EQ(out.pairs, before.edges + 2);
    for (std::size_t e = 0; e < out.pairs; ++e) {
        EXPECT_FLOAT_EQ(stagesVertex(out, e, 0)[1], 5) << e;
        EXPECT_FLOAT_EQ(stagesVertex(out, e, 1)[1], -5) << e;
        EXPECT_FLOAT_EQ(stagesVertex(out, e, 0)[3], 5) << e;
        EXPECT_FLOAT_EQ(stagesVertex(out, e, 1)[3], -5) << e;
    }
    const std::size_t last = before.edges - 1;
    EXPECT_FLOAT_EQ(stagesVertex(out, 0, 0)[0], stagesVertex(before, 0, 0)[0] - 1);
    EXPECT_FLOAT_EQ(stagesVertex(out, 0, 0)[2], stagesVertex(before, 0, 0)[2] - 1);
    EXPECT_FLOAT_EQ(stagesVertex(out, last, 0)[0], stagesVertex(before, last, 0)[0] + 1);
    EXPECT_FLOAT_EQ(stagesVertex(out, last, 0)[4], stagesVertex(before, last, 0)[4] - 1);
    // The cap centres sit at the ends' stamp centres, where u (or w) is the half width.
    std::vector<float> centres;
    for (std::size_t e = before.edges; e < out.pairs; ++e)
        centres.push_back(stagesVertex(out, e, 0)[0]);
    ASSERT_EQ(centres.size(), 2u);
    EXPECT_NEAR(std::min(centres[0], centres[1]), 0, 1e-4f);
    EXPECT_NEAR(std::max(centres[0], centres[1]), 100, 1e-4f);
}

TEST(SweptStages, JoinCloseMeetsTheInnerSidesAtTheMitreAndFansTheOuterSide)
{
    // The right angle of width 8 with a fringe of 1 turns left about (50, 0): the inner rims y = 5 and x = 45 meet
    // at (45, 5), or with the legs overlapping, each runs on past it by the fringe over the sine of the half turn;
    // the fan's points lie on the outer circle of radius 5 about the corner, or at its centre. A gentle join's
    // legs do not overlap.
    const float past = std::sqrt(2.0f);
    struct Case {
        const char* what;
        bool overlap;
        V2 innerA, innerB;
    };
    const Case cases[] = {{"meeting", false, {45, 5}, {45, 5}}, {"overlapping", true, {45 + past, 5}, {45, 5 - past}}};
    for (const Case& c : cases) {
        SweptStrips s = stagesStripsOf(kRightAngle, 8);
        KeptStrips end;
        const renderer::SweptJoinClose close(end, 1);
        const renderer::SweptLegOverlap overlap(close, 1);
        const renderer::SweptRims rims(c.overlap ? static_cast<const renderer::SweptStage&>(overlap) : close, 1);
        const renderer::SweptJoinMerge merge(rims, 1);
        merge(s);
        const SweptStrips& out = end.kept;
        ASSERT_EQ(out.joins.size(), 1u) << c.what;
        const SweptStrips::Join& j = out.joins[0];
        EXPECT_FLOAT_EQ(j.pastA, c.overlap ? past : 0) << c.what;
        const V2 a = stagesAt(out, j.a, 0), b = stagesAt(out, j.b, 0);
        EXPECT_NEAR(a[0], c.innerA[0], 1e-4f) << c.what;
        EXPECT_NEAR(a[1], c.innerA[1], 1e-4f) << c.what;
        EXPECT_NEAR(b[0], c.innerB[0], 1e-4f) << c.what;
        EXPECT_NEAR(b[1], c.innerB[1], 1e-4f) << c.what;
        std::size_t fan = 0;
        for (std::size_t k = 2 * out.pairs; k < out.vertices.size() / 8; ++k, ++fan) {
            const V2 p{out.vertices[8 * k], out.vertices[8 * k + 1]};
            const float r = geom::length(p - V2{50, 0});
            EXPECT_TRUE(r < 1e-4f || std::fabs(r - 5) < 1e-4f) << c.what << " " << p[0] << ", " << p[1];
            EXPECT_TRUE(p[0] >= 50 - 1e-4f && p[1] <= 1e-4f) << c.what << " " << p[0] << ", " << p[1];
        }
        EXPECT_GT(fan, 4u) << c.what;
    }

    SweptStrips s = stagesStripsOf(gentleTurn(20), 32);
    KeptStrips end;
    const renderer::SweptLegOverlap overlap(end, 1);
    renderer::SweptJoinMerge(overlap, 1)(s);
    ASSERT_EQ(end.kept.joins.size(), 1u);
    EXPECT_EQ(end.kept.joins[0].pastA, 0);
    EXPECT_EQ(end.kept.joins[0].pastB, 0);
}

TEST(SweptStages, InteriorSplitLaysTheBodyAgainWithItsMiddleApart)
{
    // A straight stroke of width 64: the split keeps the area its triangles cover and hands a middle over, which
    // lies past the rims' bands (four fringes deep) and past a tip's width from each end.
    SweptStrips s = stagesStripsOf({{0, 0}, {400, 0}}, 64);
    KeptStrips end;
    const renderer::SweptInteriorSplit split(end, 1);
    const renderer::SweptRims rims(end, 1);
    rims(s);
    SweptStrips rimmed = end.kept;
    auto area = [](const SweptStrips& t, const std::vector<std::uint16_t>& indices) {
        double sum = 0;
        for (std::size_t k = 0; k + 2 < indices.size(); k += 3) {
            const float* p[3] = {t.vertices.data() + 8 * indices[k], t.vertices.data() + 8 * indices[k + 1],
                                 t.vertices.data() + 8 * indices[k + 2]};
            sum += std::fabs(0.5 *
                             ((p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[2][0] - p[0][0]) * (p[1][1] - p[0][1])));
        }
        return sum;
    };
    const double whole = area(rimmed, rimmed.indices);
    split(rimmed);
    const SweptStrips& out = end.kept;
    ASSERT_FALSE(out.interiorIndices.empty());
    const double inside = area(out, out.interiorIndices);
    EXPECT_NEAR(area(out, out.indices) + inside, whole, 1e-4 * whole);
    EXPECT_GT(inside, 0.5 * whole);
    for (const std::uint16_t i : out.interiorIndices) {
        const float* v = out.vertices.data() + 8 * i;
        EXPECT_LE(std::fabs(v[3]), 32 + 1 - 4 + 1e-3f);
        EXPECT_GE(std::min(v[2], v[4]), 64 - 1e-3f);
    }
}

TEST(SweptStages, TrianglesGoToTheJoinsByTheirLastVertexAndEachListToItsReceiver)
{
    // Two triangles over four vertices; only the second's last vertex carries a code. Nothing goes to the
    // interior's receiver, which has no triangles.
    std::vector<float> vertices(4 * 8, 0);
    vertices[3 * 8 + 7] = 1.5f;
    vertices[2 * 8 + 0] = 1;
    vertices[3 * 8 + 1] = 1;
    const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    SweptStrips s;
    ASSERT_TRUE(s.take(vertices.data(), vertices.size(), indices, 6));
    RecordingReceiver main, interior, joined;
    const renderer::SweptStripsOut out(main, &interior, &joined);
    const renderer::SweptJoinedRoute route(out);
    route(s);
    ASSERT_EQ(main.flushes.size(), 1u);
    ASSERT_EQ(joined.flushes.size(), 1u);
    EXPECT_TRUE(interior.flushes.empty());
    EXPECT_EQ(main.flushes[0].indices, (std::vector<std::uint16_t>{0, 1, 2}));
    EXPECT_EQ(joined.flushes[0].indices, (std::vector<std::uint16_t>{2, 1, 3}));
    EXPECT_EQ(joined.flushes[0].vertices, vertices);
}
