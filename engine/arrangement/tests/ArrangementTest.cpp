#include "engine/arrangement/Arrangement.h"
#include "engine/arrangement/Error.h"

#include "ArrangementFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace arrangement_fixture;
using rarrangement::half_edge_iterator;

std::vector<point> targetsAround(half_edge_iterator start, bool increasing)
{
    std::vector<point> out;
    half_edge_iterator h = start;
    do {
        out.push_back(h.target()->position);
        h = increasing ? h.vertex_inc() : h.vertex_dec();
    } while (!(h == start) && out.size() < 20);
    return out;
}

TEST(Arrangement, NewArrangementHoldsOnlyTheSentinelAndTheUnboundedBoundary)
{
    rarrangement::rarrangement arr(1);
    EXPECT_EQ(arr.capacity, 1u);
    ASSERT_EQ(arr.vertices.size(), 1u);
    EXPECT_EQ(arr.vertices.front().position, (point{-2147483649.0, -2147483649.0}));
    EXPECT_EQ(arr.first_vertex, &arr.vertices.front());
    EXPECT_EQ(arr.last_vertex, &arr.vertices.front());
    EXPECT_TRUE(arr.edges.empty());
    EXPECT_TRUE(arr.second_edges.empty());
    EXPECT_TRUE(arr.faces.empty());
    EXPECT_EQ(arr.unbounded_face, arr.faces.end());
    EXPECT_TRUE(arr.boundaries.empty());
    EXPECT_TRUE(arr.branches.empty());
    EXPECT_TRUE(arr.compound_faces.empty());
    EXPECT_TRUE(arr.compound_branches.empty());
    EXPECT_FALSE(arr.unbounded_boundary.rep);
    EXPECT_TRUE(arr.unbounded_boundary.empty());
    EXPECT_EQ(arr.unbounded_boundary.box,
              (std::array<int, 4>{-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647}));
}

TEST(Arrangement, EdgesAroundAVertexRunCounterClockwiseFromStraightDown)
{
    // Eight directions out of the origin, plus two that differ by a cross product of -1 at a magnitude where
    // the plain double products round alike.
    const std::vector<IntPoint> ends = {{0, -10},
                                        {10, -10},
                                        {10, 0},
                                        {10, 10},
                                        {0, 10},
                                        {-10, 10},
                                        {-10, 0},
                                        {-10, -10},
                                        {100000000, 99999999},
                                        {99999999, 99999998}};
    std::vector<CurveInput> curves;
    for (IntPoint e : ends)
        curves.push_back({{{0, 0}, e}});
    auto built = build(curves);
    rarrangement::vertex* o = built->at(0, 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->begin_edges.size(), 6u);
    EXPECT_EQ(o->end_edges.size(), 4u);

    const half_edge_iterator first(*o->begin_edges.begin(), false);
    const std::vector<point> ccw = {
        {10, -10},  {10, 0}, {99999999, 99999998}, {100000000, 99999999}, {10, 10}, {0, 10}, {-10, 10}, {-10, 0},
        {-10, -10}, {0, -10}};
    EXPECT_EQ(targetsAround(first, true), ccw);
    std::vector<point> cw(ccw.rbegin(), ccw.rend());
    cw.insert(cw.begin(), cw.back());
    cw.pop_back();
    EXPECT_EQ(targetsAround(first, false), cw);

    // The orders reject an edge that does not begin (or end) at the vertex.
    rarrangement::edge* away = *built->at(10, 10)->end_edges.begin();
    rarrangement::edge* other = *built->at(99999999, 99999998)->end_edges.begin();
    EXPECT_THROW(rarrangement::begin_edge_order(*built->at(10, 10), *away, *other), basic::error);
    EXPECT_THROW(rarrangement::end_edge_order(*o, *away, *other), basic::error);
    EXPECT_EQ(rarrangement::begin_edge_order(*o, *away, *away), 0);
}

TEST(Arrangement, TwoCrossingSegmentsMakeBranchesAndNoFace)
{
    auto built = build({{{{0, 0}, {10, 10}}}, {{{0, 10}, {10, 0}}}});
    rarrangement::rarrangement& arr = *built->arrangement;
    EXPECT_EQ(arr.vertices.size(), 6u); // the sentinel, four ends and the crossing
    EXPECT_EQ(arr.edges.size(), 4u);
    EXPECT_EQ(arr.last_vertex->position, (point{10, 10}));
    EXPECT_TRUE(built->faces.empty());
    ASSERT_EQ(built->cycles.size(), 1u); // one walk around the whole cross
    EXPECT_EQ(built->cycles[0].size(), 8u);
    EXPECT_EQ(built->unboundedBoundaries.size(), 1u);

    rarrangement::vertex* c = built->at(5, 5);
    EXPECT_EQ(targetsAround(half_edge_iterator(*c->begin_edges.begin(), false), true),
              (std::vector<point>{{10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    EXPECT_TRUE(c->multiple_compound_branch_point());
    EXPECT_FALSE(built->at(0, 0)->multiple_compound_branch_point());

    // Along the segment across the crossing, in both directions; the ends have no continuation.
    const half_edge_iterator up = built->half_edge({0, 0}, {5, 5});
    EXPECT_EQ(up.segment_inc(), built->half_edge({5, 5}, {10, 10}));
    EXPECT_EQ(built->half_edge({10, 10}, {5, 5}).segment_inc(), built->half_edge({5, 5}, {0, 0}));
    EXPECT_FALSE(built->half_edge({5, 5}, {10, 10}).segment_inc());
    EXPECT_FALSE(built->half_edge({5, 5}, {10, 10}).curve_inc());

    ASSERT_EQ(arr.compound_branches.size(), 2u);
    const rarrangement::compound_branch& first = arr.compound_branches.front();
    ASSERT_EQ(first.branches.size(), 1u);
    EXPECT_EQ(first.branches.front()->edges.size(), 2u);
    EXPECT_FALSE(first.branches.front()->gap_or_erased());
    EXPECT_EQ(up.branch_rep(), up);
    EXPECT_EQ(up.branch_inc(), built->half_edge({5, 5}, {10, 10}));
    EXPECT_EQ(built->half_edge({10, 10}, {5, 5}).branch_rep(), built->half_edge({5, 5}, {0, 0}));
    EXPECT_TRUE(up.erased_mergeable()); // both sides are the unpainted outside
    const half_edge_iterator::run rest = up.mergeable_branch_inc();
    EXPECT_EQ(rest.first, built->half_edge({5, 5}, {10, 10}));
    EXPECT_EQ(rest.second, rest.first);
    EXPECT_FALSE(rest.second.mergeable_branch_inc().first);
    EXPECT_TRUE(up.branch_mergeable(up.branch_inc()));
    EXPECT_FALSE(up.compound_branch_mergeable(up.branch_inc())); // the crossing joins two compound branches

    // The two pieces of each segment are written as one line; the crossing does not split it.
    EXPECT_EQ(extractBranch(arr, first, true).text(), "M 0 0 L 10 10");
    EXPECT_EQ(extractBranch(arr, first, false).text(), "M 10 10 L 0 0");
    EXPECT_EQ(extractBranch(arr, arr.compound_branches.back(), true).text(), "M 0 10 L 10 0");
}

TEST(Arrangement, GapAndErasedCurvesAreLeftOutOfBranches)
{
    CurveInput gap{{{0, 10}, {10, 0}}};
    gap.gap = true;
    CurveInput erased{{{0, 5}, {10, 5}}};
    erased.state = rartwork::erased_state;
    auto built = build({{{{0, 0}, {10, 10}}}, gap, erased});
    rarrangement::rarrangement& arr = *built->arrangement;
    ASSERT_EQ(arr.compound_branches.size(), 3u);
    auto it = arr.compound_branches.begin();
    const rarrangement::compound_branch& line = *it++;
    const rarrangement::compound_branch& gapBranch = *it++;
    const rarrangement::compound_branch& erasedBranch = *it;
    EXPECT_FALSE(line.branches.front()->gap_or_erased());
    EXPECT_TRUE(gapBranch.branches.front()->gap_or_erased());
    EXPECT_TRUE(erasedBranch.branches.front()->gap_or_erased());
    EXPECT_EQ(extractBranch(arr, gapBranch, true).text(), "");
    EXPECT_EQ(extractBranch(arr, erasedBranch, true).text(), "");
    // The erased curve crosses the line at (5, 5) but does not count there; the gap curve does.
    EXPECT_TRUE(built->at(5, 5)->multiple_compound_branch_point());
    EXPECT_FALSE(built->at(10, 5)->multiple_compound_branch_point());
    // The erased edges are passed over when looking for an unerased representative.
    const half_edge_iterator e = built->half_edge({5, 5}, {10, 5});
    ASSERT_TRUE(e);
    const half_edge_iterator rep = e.boundary_rep_unerased();
    ASSERT_TRUE(rep);
    EXPECT_FALSE(rep.get_edge()->curve()->erased());
    EXPECT_EQ(rep.origin(), e.origin());
}

TEST(Arrangement, TriangleOfOneCurveIsOneFaceWithItsCornersKept)
{
    auto built = build({{{{0, 0}, {10, 0}, {0, 10}, {0, 0}}}}, {{{2, 2}, 7}});
    rarrangement::rarrangement& arr = *built->arrangement;
    EXPECT_EQ(arr.vertices.size(), 4u);
    EXPECT_EQ(arr.edges.size(), 3u);
    ASSERT_EQ(built->faces.size(), 1u);
    EXPECT_EQ(built->faces[0]->boundaries.size(), 1u);
    EXPECT_FALSE(built->faces[0]->empty());
    ASSERT_EQ(arr.compound_faces.size(), 1u);
    EXPECT_FALSE(arr.compound_faces.front().empty());
    EXPECT_TRUE(arr.compound_branches.empty());

    // The walk keeps the face on its left and turns at each corner.
    const half_edge_iterator bottom = built->half_edge({0, 0}, {10, 0});
    EXPECT_EQ(bottom.color(), 7u);
    EXPECT_EQ(bottom.twin().color(), 0u);
    EXPECT_FALSE(bottom.erased_mergeable());
    EXPECT_EQ(bottom.boundary_inc(), built->half_edge({10, 0}, {0, 10}));
    EXPECT_EQ(bottom.boundary_dec(), built->half_edge({0, 10}, {0, 0}));
    // The curve continues across the corner into its next piece.
    EXPECT_FALSE(bottom.segment_inc());
    EXPECT_EQ(bottom.curve_inc(), built->half_edge({10, 0}, {0, 10}));
    EXPECT_EQ(built->half_edge({10, 0}, {0, 0}).curve_inc(), half_edge_iterator());

    // Each piece is a line of its own: a run never joins pieces into one cubic.
    EXPECT_EQ(extractFace(arr, arr.compound_faces.front()).text(), "M 0 0 L 10 0 L 0 10 L 0 0");
}

TEST(Arrangement, CurvedPieceAcrossTwoSegmentsIsWrittenAsOneCubic)
{
    // A lens: a straight line under one cubic piece, flattened as two monotone segments split at its top.
    const std::vector<int> arch = {0, 0, 0, 100, 100, 100, 100, 0};
    auto sample = [&](double t) {
        return point{std::nearbyint(rartwork::bezier_evaluate(arch.data(), t)),
                     std::nearbyint(rartwork::bezier_evaluate(arch.data() + 1, t))};
    };
    CurveInput cubic;
    cubic.curvedPiece = arch;
    for (auto [t0, t1] : {std::pair{0.0, 0.5}, std::pair{0.5, 1.0}}) {
        CurvedSegment s{t0, t1, {}, {}};
        for (int i = 0; i <= 4; ++i) {
            s.polyline.push_back(sample(t0 + (t1 - t0) * i / 4));
            s.u.push_back(i / 4.0);
        }
        cubic.curved.push_back(s);
    }
    auto built = build({{{{0, 0}, {100, 0}}}, cubic}, {{{50, 30}, 9}});
    rarrangement::rarrangement& arr = *built->arrangement;
    EXPECT_EQ(arr.vertices.size(), 4u); // the sentinel, the two ends and the top
    EXPECT_EQ(arr.edges.size(), 3u);
    ASSERT_EQ(built->faces.size(), 1u);

    const half_edge_iterator down = built->half_edge({100, 0}, {50, 75});
    EXPECT_FALSE(down.segment_inc());
    EXPECT_EQ(down.curve_inc(), built->half_edge({50, 75}, {0, 0}));
    EXPECT_TRUE(down.branch_mergeable(down.curve_inc()));
    EXPECT_EQ(extractFace(arr, arr.compound_faces.front()).text(), "M 0 0 L 100 0 C 100 100 0 100 0 0");
}

TEST(Arrangement, NestedSquaresMakeARingWithAHoleAndAnInnerFace)
{
    const CurveInput outer{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}};
    const CurveInput inner{{{3, 3}, {7, 3}, {7, 7}, {3, 7}, {3, 3}}};
    {
        auto built = build({outer, inner}, {{{1, 1}, 1}, {{5, 5}, 2}});
        rarrangement::rarrangement& arr = *built->arrangement;
        EXPECT_EQ(arr.vertices.size(), 9u);
        EXPECT_EQ(arr.edges.size(), 8u);
        EXPECT_EQ(built->cycles.size(), 4u);
        ASSERT_EQ(built->faces.size(), 2u);
        EXPECT_EQ(built->faces[0]->boundaries.size(), 2u); // the ring: its outline and its hole
        EXPECT_EQ(built->faces[1]->boundaries.size(), 1u);
        EXPECT_EQ(built->unboundedBoundaries.size(), 1u);
        ASSERT_EQ(arr.compound_faces.size(), 2u);
        EXPECT_EQ(extractFace(arr, arr.compound_faces.front()).text(),
                  "M 0 0 L 10 0 L 10 10 L 0 10 L 0 0 M 7 3 L 3 3 L 3 7 L 7 7 L 7 3");
        EXPECT_EQ(extractFace(arr, arr.compound_faces.back()).text(), "M 3 3 L 7 3 L 7 7 L 3 7 L 3 3");
    }
    {
        // Painted alike, the inner square separates nothing: the two faces are written as the outer square.
        auto built = build({outer, inner}, {{{1, 1}, 1}, {{5, 5}, 1}});
        rarrangement::rarrangement& arr = *built->arrangement;
        ASSERT_EQ(arr.compound_faces.size(), 1u);
        EXPECT_EQ(arr.compound_faces.front().faces.size(), 2u);
        EXPECT_TRUE(built->half_edge({3, 3}, {7, 3}).erased_mergeable());
        EXPECT_EQ(extractFace(arr, arr.compound_faces.front()).text(), "M 0 0 L 10 0 L 10 10 L 0 10 L 0 0");
    }
}

TEST(Arrangement, CurveTouchingAnotherAtItsEndpoint)
{
    // A stroke from the middle of a square's bottom side into the square.
    auto built = build({{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}}, {{{5, 0}, {5, 5}}}}, {{{1, 8}, 3}});
    rarrangement::rarrangement& arr = *built->arrangement;
    EXPECT_EQ(arr.vertices.size(), 7u);
    EXPECT_EQ(arr.edges.size(), 6u);
    ASSERT_EQ(built->faces.size(), 1u);
    EXPECT_EQ(built->cycles.size(), 2u);
    EXPECT_EQ(built->cycles[0].size(), 7u); // the face's walk goes up the stroke and back

    rarrangement::vertex* touch = built->at(5, 0);
    EXPECT_EQ(targetsAround(half_edge_iterator(*touch->begin_edges.begin(), false), true),
              (std::vector<point>{{10, 0}, {5, 5}, {0, 0}}));
    // The bottom side continues across the touching point along its segment.
    EXPECT_EQ(built->half_edge({0, 0}, {5, 0}).segment_inc(), built->half_edge({5, 0}, {10, 0}));

    // A boundary represented at the stroke's free end encloses nothing; one at a corner does.
    EXPECT_TRUE(rarrangement::boundary(built->half_edge({5, 5}, {5, 0})).empty());
    EXPECT_FALSE(rarrangement::boundary(built->half_edge({0, 0}, {5, 0})).empty());

    // The stroke has the face's paint on both sides, so the face's outline leaves it out.
    EXPECT_TRUE(built->half_edge({5, 0}, {5, 5}).erased_mergeable());
    ASSERT_EQ(arr.compound_faces.size(), 1u);
    EXPECT_EQ(extractFace(arr, arr.compound_faces.front()).text(), "M 5 0 L 10 0 L 10 10 L 0 10 L 0 0 L 5 0");
    ASSERT_EQ(arr.compound_branches.size(), 1u);
    EXPECT_EQ(extractBranch(arr, arr.compound_branches.front(), true).text(), "M 5 0 L 5 5");
    EXPECT_EQ(extractBranch(arr, arr.compound_branches.front(), false).text(), "M 5 5 L 5 0");
}

TEST(Arrangement, FacesOfOnePaintSplitByAnEdgeAreJoined)
{
    auto built =
        build({{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}}, {{{0, 0}, {10, 10}}}}, {{{8, 2}, 4}, {{2, 8}, 4}});
    rarrangement::rarrangement& arr = *built->arrangement;
    ASSERT_EQ(built->faces.size(), 2u);
    ASSERT_EQ(arr.compound_faces.size(), 1u);
    const Recorder r = extractFace(arr, arr.compound_faces.front());
    EXPECT_EQ(r.polygons(), (std::vector<std::vector<std::pair<int, int>>>{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}));

    // Walking the joined outline steps over the diagonal and clears what it passes from the pending set.
    rarrangement::half_edge_set pending;
    const half_edge_iterator right = built->half_edge({10, 0}, {10, 10});
    const half_edge_iterator top = built->half_edge({10, 10}, {0, 10});
    pending.insert(top);
    EXPECT_EQ(right.unerased_boundary_inc(), top);
    EXPECT_EQ(top.unerased_boundary_dec(), right);
    EXPECT_EQ(right.boundary_inc(), built->half_edge({10, 10}, {0, 0}));
    const half_edge_iterator::run next = right.unerased_mergeable_boundary_inc(&pending);
    EXPECT_EQ(next.first, top);
    EXPECT_EQ(next.second, top);
    EXPECT_TRUE(pending.empty());
}

} // namespace
