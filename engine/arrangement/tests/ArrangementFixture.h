/*
 * Turns curve descriptions into a linked arrangement in stages, each using what the one before
 * left behind. Straight pieces are intersected and cut, the cut points and segment ends become
 * vertices, and edges join them. Walking the half-edges gives closed cycles, whose signed areas
 * separate outer boundaries from holes. Paint is then spread from faces to edge sides, and those
 * colours decide the compound faces and branches. The result owns the curves together with the
 * arrangement that points into them, and Recorder captures what the arrangement extracts from it.
 */
#pragma once

// Builds small arrangements for the tests: curves of straight pieces (cut where they meet) and curved
// pieces given with their own flattened segments. The vertex lists are filled through the arrangement's own
// edge orders and the faces are found by walking its half-edges, so the tests exercise the traversal.

#include "engine/arrangement/Arrangement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace arrangement_fixture {

using rartwork::point;

// 64-bit coordinates leave room for the products in intersect. They are narrowed to int when
// stored in a curve, so they must fit one.
struct IntPoint {
    std::int64_t x, y;
};

// A flattened monotone segment of a curved piece: its global parameter range and its polyline with the
// parameters of the points along the segment.
struct CurvedSegment {
    // The polyline and u have one entry per point, with u running from 0 at t0 to 1 at t1.
    double t0, t1;
    std::vector<point> polyline;
    std::vector<double> u;
};

// The implicit constructor lets a plain point list stand for a curve; to close it, repeat the
// first point at the end. Leave points empty when curvedPiece is set: build collects straight
// pieces from points for every input, but does not step past them for a curved one, and later
// curves would get the wrong cuts.
struct CurveInput {
    CurveInput(std::vector<IntPoint> p = {}) : points(std::move(p)) {}

    std::vector<IntPoint> points;      // straight pieces between consecutive points
    std::vector<int> curvedPiece;      // or one curved piece: eight ints ...
    std::vector<CurvedSegment> curved; // ... and its segments
    int state = 0;
    bool gap = false;
};

// The sample picks the smallest face around it. Color 0 means unpainted, so a face given 0 joins
// no compound face.
struct Paint {
    point sample;
    std::uint32_t color;
};

// Orders by x, then by y. Vertex order and the begin and end of an edge both rest on it.
inline bool sweepLess(point a, point b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

struct PointLess {
    bool operator()(point a, point b) const { return sweepLess(a, b); }
};

class Built {
public:
    // Declared before the arrangement so that it is destroyed after it; the edges hold pointers to
    // segments in these curves.
    basic::list<rartwork::curve> curves;
    std::unique_ptr<rarrangement::rarrangement> arrangement = std::make_unique<rarrangement::rarrangement>(1);
    std::vector<rarrangement::face_iterator> faces; // bounded faces, in the order found
    // Runs parallel to faces: entry k is the paint of faces[k], or 0.
    std::vector<std::uint32_t> facePaint;
    std::vector<rarrangement::boundary*> unboundedBoundaries;
    std::vector<std::vector<rarrangement::half_edge_iterator>> cycles;

    // Compares coordinates exactly and returns null when no vertex lies there.
    rarrangement::vertex* at(double x, double y)
    {
        for (rarrangement::vertex& v : arrangement->vertices)
            if (v.position == point{x, y})
                return &v;
        return nullptr;
    }
    // The half-edge from one point to another.
    rarrangement::half_edge_iterator half_edge(point from, point to)
    {
        // Side false runs from begin to end and side true back again. If two edges join the same
        // points, the first one stored is returned; if none does, a default half-edge.
        for (rarrangement::edge& e : arrangement->edges) {
            if (e.begin->position == from && e.end->position == to)
                return {&e, false};
            if (e.end->position == from && e.begin->position == to)
                return {&e, true};
        }
        return {};
    }
};

// Exact intersection of two straight pieces, when it exists and is a single point with integer coordinates.
inline bool intersect(IntPoint p, IntPoint q, IntPoint r, IntPoint s, point& out)
{
    // Solves p + (sn / d)(q - p) = r + (un / d)(s - r) by cross products. For (0, 0)-(10, 0) and
    // (5, 0)-(5, 5), d is 50, sn is 25 and un is 0, so they meet halfway along the first, at (5,
    // 0).
    const std::int64_t dx1 = q.x - p.x, dy1 = q.y - p.y, dx2 = s.x - r.x, dy2 = s.y - r.y;
    const std::int64_t d = dx1 * dy2 - dy1 * dx2;
    if (d == 0)
        return false; // parallel: the fixtures have no overlapping pieces
    const std::int64_t sn = (r.x - p.x) * dy2 - (r.y - p.y) * dx2;
    const std::int64_t un = (r.x - p.x) * dy1 - (r.y - p.y) * dx1;
    // Tests 0 <= sn / d <= 1 without dividing, so the comparisons turn round when d is negative.
    // The ends count, so a piece that merely touches another still cuts it.
    const bool inS = d > 0 ? (sn >= 0 && sn <= d) : (sn <= 0 && sn >= d);
    const bool inU = d > 0 ? (un >= 0 && un <= d) : (un <= 0 && un >= d);
    if (!inS || !inU)
        return false;
    // These terms are cubic in the coordinates and can outgrow 64 bits even where sn and d fit.
    const __int128 nx = __int128(p.x) * d + __int128(sn) * dx1, ny = __int128(p.y) * d + __int128(sn) * dy1;
    EXPECT_TRUE(nx % d == 0 && ny % d == 0) << "fixture pieces must meet at integer points";
    out = {double(nx / d), double(ny / d)};
    return true;
}

// Shoelace sum over the vertices, taking curved edges as their chords. It is positive for a
// counterclockwise walk: the square from (0, 0) to (10, 10) gives 100. A spur walked out and back
// adds 0.
inline double signedArea(const std::vector<rarrangement::half_edge_iterator>& cycle)
{
    double a = 0;
    for (const auto& h : cycle) {
        const point p = h.origin()->position, q = h.target()->position;
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

// Counts crossings of a ray towards larger x. A horizontal edge fails the first test, so the
// division never meets a zero height, and a spur walked both ways toggles twice and cancels.
inline bool inside(const std::vector<rarrangement::half_edge_iterator>& cycle, point p)
{
    bool in = false;
    for (const auto& h : cycle) {
        const point a = h.origin()->position, b = h.target()->position;
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y))
            in = !in;
    }
    return in;
}

inline std::unique_ptr<Built> build(const std::vector<CurveInput>& inputs, const std::vector<Paint>& paints = {})
{
    auto built = std::make_unique<Built>();
    rarrangement::rarrangement& arr = *built->arrangement;

    // Pieces of all curves, with the points where other pieces meet them.
    struct PieceRef {
        std::size_t curve, piece;
        IntPoint a, b;
        std::vector<point> cuts;
    };
    std::vector<PieceRef> pieces;
    for (std::size_t c = 0; c < inputs.size(); ++c)
        for (std::size_t i = 0; i + 1 < inputs[c].points.size(); ++i)
            pieces.push_back({c, i, inputs[c].points[i], inputs[c].points[i + 1], {}});
    // Tests each pair once, including neighbours in one curve; their shared corner is recorded as
    // a cut and filtered out again when the polyline is made.
    for (std::size_t i = 0; i < pieces.size(); ++i)
        for (std::size_t j = i + 1; j < pieces.size(); ++j) {
            point x;
            if (intersect(pieces[i].a, pieces[i].b, pieces[j].a, pieces[j].b, x)) {
                pieces[i].cuts.push_back(x);
                pieces[j].cuts.push_back(x);
            }
        }

    std::vector<rartwork::curve*> curves;
    // Counts through pieces in the order they were collected, so each straight piece finds its own
    // cuts.
    std::size_t pieceIndex = 0;
    for (const CurveInput& in : inputs) {
        // List elements never move, so the pointers kept to this curve and its segments stay valid
        // as more are added.
        rartwork::curve& c = built->curves.emplace_back();
        curves.push_back(&c);
        c.state = in.state;
        c.gap = in.gap;
        rartwork::segment* previous = nullptr;
        // Appends a segment and links it to the one before. The chain starts afresh for each curve
        // and is not joined at the ends, even when the curve is closed.
        auto addSegment = [&](std::size_t piece, double t0, double t1, std::vector<point> polyline,
                              std::vector<double> u) {
            rartwork::segment& s = c.segments.emplace_back();
            s.owner = &c;
            s.piece = piece;
            s.t0 = t0;
            s.t1 = t1;
            s.polyline = std::move(polyline);
            s.parameter_scale = 1 << 20;
            // Parameters are stored as scaled integers: a cut at 0.5 becomes 524288.
            for (double v : u)
                s.parameters.push_back(std::llround(v * s.parameter_scale));
            s.previous = previous;
            if (previous)
                previous->next = &s;
            previous = &s;
        };
        if (!in.curvedPiece.empty()) {
            c.points = in.curvedPiece;
            for (const CurvedSegment& cs : in.curved)
                addSegment(0, cs.t0, cs.t1, cs.polyline, cs.u);
            continue;
        }
        for (std::size_t i = 0; i + 1 < in.points.size(); ++i, ++pieceIndex) {
            const IntPoint a = in.points[i], b = in.points[i + 1];
            // The start point is stored once, then six ints follow per piece, so one piece takes
            // eight and neighbours share an end.
            if (i == 0)
                c.points.insert(c.points.end(), {int(a.x), int(a.y)});
            // A straight piece is a cubic whose inner control points lie on its ends.
            c.points.insert(c.points.end(), {int(a.x), int(a.y), int(b.x), int(b.y), int(b.x), int(b.y)});
            // Cut points ordered along the piece, without its own ends.
            const point pa{double(a.x), double(a.y)}, pb{double(b.x), double(b.y)};
            // Fraction of the way along the piece, measured on the longer axis so the divisor is
            // not zero. A zero-length piece never gets here, as intersect finds no cuts for it.
            auto along = [&](point p) {
                return std::fabs(pb.x - pa.x) >= std::fabs(pb.y - pa.y) ? (p.x - pa.x) / (pb.x - pa.x)
                                                                        : (p.y - pa.y) / (pb.y - pa.y);
            };
            std::vector<point> cuts;
            for (point p : pieces[pieceIndex].cuts)
                if (!(p == pa) && !(p == pb))
                    cuts.push_back(p);
            std::sort(cuts.begin(), cuts.end(), [&](point p, point q) { return along(p) < along(q); });
            // A point where three pieces meet is recorded twice on each. Sorting has put the
            // copies side by side, which unique needs.
            cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
            std::vector<point> polyline{pa};
            std::vector<double> u{0};
            for (point p : cuts) {
                polyline.push_back(p);
                u.push_back(along(p));
            }
            polyline.push_back(pb);
            u.push_back(1);
            addSegment(i, double(i), double(i + 1), polyline, u);
        }
    }

    // Vertices: the ends of the segments and every cut point, in sweep order after the sentinel.
    std::set<point, PointLess> vertexPoints;
    std::set<point, PointLess> cutPoints;
    for (const PieceRef& p : pieces)
        cutPoints.insert(p.cuts.begin(), p.cuts.end());
    for (rartwork::curve* c : curves)
        for (const rartwork::segment& s : c->segments) {
            vertexPoints.insert(s.polyline.front());
            vertexPoints.insert(s.polyline.back());
            // A curved segment is not intersected with anything, so its inner points become
            // vertices only where they match a cut between straight pieces.
            for (point p : s.polyline)
                if (cutPoints.count(p))
                    vertexPoints.insert(p);
        }
    std::map<point, rarrangement::vertex*, PointLess> vertexAt;
    // The set iterates in sweep order, so the vertices are appended in that order and last_vertex
    // ends on the greatest.
    for (point p : vertexPoints) {
        rarrangement::vertex& v = arr.vertices.emplace_back(p);
        vertexAt[p] = &v;
        arr.last_vertex = &v;
    }

    // Edges between consecutive vertex points of every segment, linked into their vertices' lists.
    std::vector<std::vector<rarrangement::edge*>> curveEdges;
    for (rartwork::curve* c : curves) {
        curveEdges.emplace_back();
        for (const rartwork::segment& s : c->segments) {
            std::size_t from = 0;
            // An edge spans from one vertex to the next and passes over plain polyline points.
            // With vertices at points 0, 2 and 3, the edges cover 0 to 2 and 2 to 3.
            for (std::size_t k = 1; k < s.polyline.size(); ++k) {
                if (!vertexAt.count(s.polyline[k]))
                    continue;
                rarrangement::edge& e = arr.edges.emplace_back();
                e.segment = &s;
                e.first = from;
                e.last = k;
                rarrangement::vertex* vf = vertexAt[s.polyline[from]];
                rarrangement::vertex* vl = vertexAt[s.polyline[k]];
                // The begin of an edge is its smaller end in sweep order, whichever way the curve
                // runs.
                const bool forward = sweepLess(s.polyline[from], s.polyline[k]);
                e.begin = forward ? vf : vl;
                e.end = forward ? vl : vf;
                // Inserting compares edges, so the segment, range and ends are filled in first. A
                // false result means an equal edge was already there.
                auto [bp, newBegin] = e.begin->begin_edges.insert(&e);
                auto [ep, newEnd] = e.end->end_edges.insert(&e);
                EXPECT_TRUE(newBegin && newEnd) << "fixture edges must not overlap";
                // Skip list positions stay valid until their element is erased, so the edge can
                // keep them.
                e.begin_position = bp;
                e.end_position = ep;
                for (rarrangement::vertex* v : {e.begin, e.end}) {
                    v->forward_segment_edges.insert(&e);
                    v->backward_segment_edges.insert(&e);
                }
                curveEdges.back().push_back(&e);
                from = k;
            }
        }
    }

    // Boundaries: the closed walks that keep a face on their left.
    std::set<std::pair<const rarrangement::edge*, bool>> visited;
    for (rarrangement::edge& e : arr.edges)
        for (bool side : {false, true}) {
            // Each side of an edge belongs to one cycle, so a side already walked would only
            // repeat it.
            if (visited.count({&e, side}))
                continue;
            std::vector<rarrangement::half_edge_iterator> cycle;
            rarrangement::half_edge_iterator h(&e, side);
            // The test comes after the step because the walk starts on its own end condition. The
            // limit stops a walk that never returns, so fixture boundaries must stay below 1000
            // half-edges.
            do {
                visited.insert({h.get_edge(), h.side()});
                cycle.push_back(h);
                h = h.boundary_inc();
            } while (!(h == rarrangement::half_edge_iterator(&e, side)) && cycle.size() < 1000);
            built->cycles.push_back(cycle);
        }
    std::vector<std::size_t> outer, holes;
    // The outside walk around a component has negative area and a lone open curve has 0; both go
    // with the holes.
    for (std::size_t i = 0; i < built->cycles.size(); ++i)
        (signedArea(built->cycles[i]) > 0 ? outer : holes).push_back(i);
    // The smallest outer boundary around a point names the face there.
    auto faceAround = [&](point p) -> int {
        int best = -1;
        for (std::size_t k = 0; k < outer.size(); ++k)
            if (inside(built->cycles[outer[k]], p) &&
                (best < 0 || signedArea(built->cycles[outer[k]]) < signedArea(built->cycles[outer[best]])))
                best = int(k);
        return best;
    };
    std::vector<rarrangement::boundary*> boundaryOf(built->cycles.size());
    for (std::size_t i = 0; i < built->cycles.size(); ++i)
        boundaryOf[i] = &arr.boundaries.emplace_back(built->cycles[i].front());
    for (std::size_t k = 0; k < outer.size(); ++k) {
        auto fi = arr.faces.emplace(arr.faces.end());
        // The outer boundary goes in before the holes, so it is the first in each face's list.
        fi->boundaries.push_back(boundaryOf[outer[k]]);
        built->faces.push_back(fi);
        built->facePaint.push_back(0);
    }
    std::vector<int> faceOfCycle(built->cycles.size(), -1);
    for (std::size_t k = 0; k < outer.size(); ++k)
        faceOfCycle[outer[k]] = int(k);
    for (std::size_t i : holes) {
        point lowest = built->cycles[i].front().origin()->position;
        for (const auto& h : built->cycles[i])
            lowest = std::min(lowest, h.origin()->position, sweepLess);
        // Steps just left of the hole's smallest vertex, which leads out of the hole into the face
        // around it: (3, 3) gives (2.5, 3.25). The quarter keeps the ray off integer heights. No
        // other edge may pass between the vertex and this sample.
        const int f = faceAround({lowest.x - 0.5, lowest.y + 0.25});
        faceOfCycle[i] = f;
        if (f < 0)
            built->unboundedBoundaries.push_back(boundaryOf[i]);
        else
            built->faces[f]->boundaries.push_back(boundaryOf[i]);
    }
    for (const Paint& p : paints) {
        const int f = faceAround(p.sample);
        EXPECT_GE(f, 0) << "paint sample outside every face";
        if (f >= 0)
            built->facePaint[f] = p.color;
    }
    for (std::size_t i = 0; i < built->cycles.size(); ++i) {
        const std::uint32_t paint = faceOfCycle[i] < 0 ? 0 : built->facePaint[faceOfCycle[i]];
        // A half-edge takes the paint of the face its cycle bounds, so color[0] belongs to side
        // false and color[1] to side true. This must follow the painting above.
        for (const auto& h : built->cycles[i])
            h.get_edge()->color[h.side() ? 1 : 0] = paint;
    }

    // Compound faces: painted faces grouped by paint.
    std::map<std::uint32_t, rarrangement::compound_face*> byPaint;
    for (std::size_t k = 0; k < built->faces.size(); ++k) {
        if (built->facePaint[k] == 0)
            continue;
        // A first lookup creates a null entry, filled just below. Faces with the same paint share
        // a compound face even if they do not touch.
        rarrangement::compound_face*& cf = byPaint[built->facePaint[k]];
        if (!cf)
            cf = &arr.compound_faces.emplace_back();
        cf->faces.push_back(built->faces[k]);
    }

    // Branches: the runs of a curve's edges that bound no face; one compound branch per curve.
    for (auto& edgesOfCurve : curveEdges) {
        rarrangement::compound_branch* cb = nullptr;
        rarrangement::branch* current = nullptr;
        for (rarrangement::edge* e : edgesOfCurve) {
            // Equal colours on both sides mean no painted outline runs here, even between two
            // separate unpainted faces. An edge with differing colours ends the run, so plain,
            // outline, plain gives two branches under one compound branch.
            if (e->color[0] != e->color[1]) {
                current = nullptr;
                continue;
            }
            if (!cb)
                cb = &arr.compound_branches.emplace_back();
            if (!current) {
                current = &arr.branches.emplace_back();
                current->owner = cb;
                cb->branches.push_back(current);
            }
            current->edges.push_back(e);
            e->owner = current;
        }
    }
    return built;
}

// Records the outline calls as text: "M x y", "L x y", "C x1 y1 x2 y2 x y".
struct Recorder {
    std::vector<std::string> calls;

    // Appends n points, that is 2n ints, each with a leading space.
    static void point(std::string& s, const int* p, int n)
    {
        for (int i = 0; i < 2 * n; ++i)
            s += " " + std::to_string(p[i]);
    }
    // The callbacks are static and get the Recorder back through the context pointer.
    static void moveTo(void* c, const int* p)
    {
        std::string s = "M";
        point(s, p, 1);
        static_cast<Recorder*>(c)->calls.push_back(s);
    }
    static void lineTo(void* c, const int* p)
    {
        std::string s = "L";
        point(s, p, 1);
        static_cast<Recorder*>(c)->calls.push_back(s);
    }
    static void curveTo(void* c, const int* p)
    {
        std::string s = "C";
        point(s, p, 3);
        static_cast<Recorder*>(c)->calls.push_back(s);
    }
    std::string text() const
    {
        std::string s;
        for (const std::string& c : calls)
            s += (s.empty() ? "" : " ") + c;
        return s;
    }
    // Closed polygon outlines as point lists, each rotated to start at its smallest point, sorted; for
    // comparing outlines whose starting point the structure leaves open.
    std::vector<std::vector<std::pair<int, int>>> polygons() const
    {
        std::vector<std::vector<std::pair<int, int>>> result;
        for (const std::string& c : calls) {
            int x = 0, y = 0;
            // Only the end point of a straight call is read below, so curves cannot be compared
            // this way. The first call must be a move, since it opens the list that points are
            // added to.
            EXPECT_NE(c[0], 'C');
            std::sscanf(c.c_str() + 1, "%d %d", &x, &y);
            if (c[0] == 'M')
                result.emplace_back();
            result.back().push_back({x, y});
        }
        for (auto& poly : result) {
            EXPECT_EQ(poly.front(), poly.back()) << "outline not closed";
            // Drops the repeated closing point, so the rotation meets each corner once. The
            // direction is kept: M 5 0 L 0 0 L 5 5 L 5 0 becomes (0, 0), (5, 5), (5, 0).
            poly.pop_back();
            std::rotate(poly.begin(), std::min_element(poly.begin(), poly.end()), poly.end());
        }
        std::sort(result.begin(), result.end());
        return result;
    }
};

inline Recorder extractFace(const rarrangement::rarrangement& arr, const rarrangement::compound_face& f)
{
    Recorder r;
    arr.extract_compound_face(f, &r, Recorder::moveTo, Recorder::lineTo, Recorder::curveTo);
    return r;
}

inline Recorder extractBranch(const rarrangement::rarrangement& arr, const rarrangement::compound_branch& b,
                              bool forward)
{
    Recorder r;
    arr.extract_compound_branch(b, forward, &r, Recorder::moveTo, Recorder::lineTo, Recorder::curveTo);
    return r;
}

} // namespace arrangement_fixture
