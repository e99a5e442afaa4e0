/*
 * Checks the strip builder's raw output: vertex order, index order, side signs and the counts left
 * behind by each way of finishing a strip. A strip opens with begin, grows by one edge of two
 * vertices per append_convex, and then is either ended, aborted or simply followed by another
 * begin. The tests read the vertex and index arrays directly, or send them to a recording receiver
 * to see what would be drawn.
 */
#include "engine/operators/swept/QuadStripBuilder.h"

#include "SweptTestSupport.h"

#include <gtest/gtest.h>

using renderer::QuadStripBuilder;
using V2 = geom::Vector<2, float>;
using V3 = geom::Vector<3, float>;

namespace {

// Here i counts vertices and k the floats within one: 2 is u, 3 is the signed v, 4 is w and 5 to 7
// are the data.
float vtx(const QuadStripBuilder& b, std::size_t i, int k)
{
    return b.builder().vertices()[i * 8 + std::size_t(k)];
}

} // namespace

TEST(QuadStripBuilder, FirstQuadHasTwoTrianglesWithSidesSigned)
{
    QuadStripBuilder b;
    b.begin({0, -1}, {0, 1}, {2, 0.5f, 7}, 0, 1, 10);
    b.append_convex({1, -1}, {1, 1}, {2, 0.5f, 8}, 1, 1, 9);
    ASSERT_EQ(b.builder().vertexCount(), 4u);
    // plus0 = 0, minus0 = 1, plus1 = 2, minus1 = 3
    const std::vector<std::uint16_t> expected{2, 0, 1, 1, 3, 2};
    // The shared diagonal runs between vertices 1 and 2, and the second triangle takes it in the
    // opposite direction so that the winding stays the same.
    EXPECT_EQ(b.builder().indices(), expected);
    EXPECT_EQ(vtx(b, 0, 3), 1);
    EXPECT_EQ(vtx(b, 1, 3), -1);
    EXPECT_EQ(vtx(b, 2, 3), 1);
    EXPECT_EQ(vtx(b, 3, 3), -1);
    EXPECT_EQ(vtx(b, 3, 7), 8); // data travels with the edge
    EXPECT_EQ(b.back_vertex(0).pt(), (V2{1, -1}));
    EXPECT_EQ(b.back_vertex(1).pt(), (V2{1, 1}));
    // Both triangles wind the same way.
    testing_swept::RecordingReceiver r;
    b.output(r);
    for (const auto& t : r.triangles())
        EXPECT_GT(t.signedArea(), 0);
}

TEST(QuadStripBuilder, AbortRestoresCountsAndAssignBackMovesOnlyTheLastEdge)
{
    QuadStripBuilder b;
    b.begin({0, -1}, {0, 1}, {}, 0, 1, 0);
    b.append_convex({1, -1}, {1, 1}, {}, 1, 1, 0);
    // Taken while the first strip is in place, so the abort must drop the second strip's four
    // edges and leave the first strip's 4 vertices and 6 indices.
    const std::size_t vertices = b.builder().vertexCount(), indices = b.builder().indexCount();
    b.begin({5, -1}, {5, 1}, {}, 0, 1, 0);
    for (int i = 1; i <= 3; ++i)
        b.append_convex({5.0f + float(i), -1}, {5.0f + float(i), 1}, {}, float(i), 1, 0);
    b.abort_strip();
    EXPECT_EQ(b.builder().vertexCount(), vertices);
    EXPECT_EQ(b.builder().indexCount(), indices);
    EXPECT_EQ(b.stripEdges(), 0);

    b.begin({0, -1}, {0, 1}, {}, 0, 1, 0);
    b.append_convex({1, -1}, {1, 1}, {}, 1, 1, 0);
    const auto before = b.builder().indices();
    b.assign_back({3, -2}, {3, 2}, {1, 1, 1}, 4, 2, 6);
    EXPECT_EQ(b.builder().indices(), before);
    EXPECT_EQ(b.back_vertex(0).pt(), (V2{3, -2}));
    EXPECT_EQ(b.back_vertex(1).pt(), (V2{3, 2}));
    // An edge is stored plus side first, so the last vertex has v = -2 and the one before it +2.
    const std::size_t last = b.builder().vertexCount() - 1;
    EXPECT_EQ(vtx(b, last, 3), -2);
    EXPECT_EQ(vtx(b, last - 1, 3), 2);
    EXPECT_EQ(vtx(b, last - 1, 2), 4);
}

TEST(QuadStripBuilder, ReserveEdgesStopsAtSixteenBitIndices)
{
    QuadStripBuilder b;
    b.begin({0, 0}, {0, 1}, {}, 0, 1, 0);
    for (int i = 0; i < 32766; ++i)
        b.append_convex({1, 0}, {1, 1}, {}, 0, 1, 0);
    // The opening edge and 32766 more make 32767 edges. One more edge brings 65536 vertices, whose
    // highest index, 65535, still fits in 16 bits; a second would not fit.
    ASSERT_EQ(b.builder().vertexCount(), 65534u);
    EXPECT_TRUE(b.reserveEdges(1));
    EXPECT_FALSE(b.reserveEdges(2));
    testing_swept::RecordingReceiver r;
    b.output(r);
    ASSERT_EQ(r.flushes.size(), 1u);
    b.clear();
    EXPECT_EQ(b.builder().vertexCount(), 0u);
    b.output(r);
    EXPECT_EQ(r.flushes.size(), 1u); // nothing to send
}

TEST(QuadStripBuilder, EndStripRebasesStartAndEndWithinTheLimits)
{
    QuadStripBuilder b;
    // u runs 5, 55, 105, 155, 205; w runs 300 down to 100.
    b.begin({0, -1}, {0, 1}, {}, 5, 1, 300);
    for (int i = 1; i < 5; ++i)
        b.append_convex({float(i), -1}, {float(i), 1}, {}, 5.0f + 50.0f * float(i), 1, 300.0f - 50.0f * float(i));
    // The start moves by 0 - 5 = -5, so u of 105 becomes 100 while 155 and 205 stay. The end moves
    // w by -80, so 200 becomes 120 while 300 and 250 stay.
    b.end_strip(0, 100, 20, 100, 2);
    // Start: 0, 50 are below 100 (two edges = four vertices), then two more vertices shift: edge 2.
    const float expectedU[5] = {0, 50, 100, 155, 205};
    // End: e = 20 - 100 = -80; 20, 70 are below 100, then two more vertices: edge 2.
    const float expectedW[5] = {300, 250, 120, 70, 20};
    for (std::size_t edge = 0; edge < 5; ++edge)
        for (std::size_t side = 0; side < 2; ++side) {
            // Both vertices of an edge must move together, or u and w would slant across the
            // strip.
            EXPECT_FLOAT_EQ(vtx(b, edge * 2 + side, 2), expectedU[edge]) << edge;
            EXPECT_FLOAT_EQ(vtx(b, edge * 2 + side, 4), expectedW[edge]) << edge;
        }
    EXPECT_EQ(b.stripEdges(), 0);
}
