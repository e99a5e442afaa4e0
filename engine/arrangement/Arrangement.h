#pragma once

#include "engine/arrangement/Curve.h"
#include "engine/arrangement/List.h"
#include "engine/arrangement/SkipList.h"

#include <array>
#include <cstdint>
#include <utility>

namespace rarrangement {

class edge;
class vertex;
class branch;
class compound_branch;
class half_edge_iterator;

// Orders of the edges around a vertex v (negative: e1 first, 0: equivalent, positive: e2 first). Both
// edges must begin (or end) at v's position, otherwise basic::error is thrown.
int begin_edge_order(const vertex& v, const edge& e1, const edge& e2);
int end_edge_order(const vertex& v, const edge& e1, const edge& e2);
// Edges of one segment by the position of their polyline range, ascending or (reverse) descending; edges
// of different segments by segment identity.
int segment_edge_order(const edge& e1, const edge& e2, bool reverse);

struct begin_edge_comparator {
    const vertex* at = nullptr;
    int operator()(const edge* a, const edge* b) const { return begin_edge_order(*at, *a, *b); }
};
struct end_edge_comparator {
    const vertex* at = nullptr;
    int operator()(const edge* a, const edge* b) const { return end_edge_order(*at, *a, *b); }
};
struct segment_edge_comparator {
    bool reverse = false;
    int operator()(const edge* a, const edge* b) const { return segment_edge_order(*a, *b, reverse); }
};
// Half-edges by edge identity, then side.
struct half_edge_comparator {
    int operator()(const half_edge_iterator& a, const half_edge_iterator& b) const;
};

using begin_edge_list = basic::skip_list<edge*, begin_edge_comparator>;
using end_edge_list = basic::skip_list<edge*, end_edge_comparator>;
using segment_edge_list = basic::skip_list<edge*, segment_edge_comparator>;
using half_edge_set = basic::skip_list<half_edge_iterator, half_edge_comparator>;

class vertex {
public:
    explicit vertex(rartwork::point at);
    vertex(const vertex&) = delete;
    vertex& operator=(const vertex&) = delete;

    rartwork::point position;
    // Edges leaving the vertex, from straight down counter-clockwise to straight up.
    begin_edge_list begin_edges;
    // Edges arriving at the vertex, from straight up counter-clockwise to straight down.
    end_edge_list end_edges;
    // Every edge touching the vertex, for finding the continuation of a segment across it.
    segment_edge_list forward_segment_edges;
    segment_edge_list backward_segment_edges;

    // True when the unerased edges at the vertex belong to more than one compound branch.
    bool multiple_compound_branch_point() const;
};

// A piece of a segment between two vertices. Edges run in sweep order: the begin vertex is the smaller by
// x, then y. The segment's polyline points first and last lie on the edge's two vertices.
class edge {
public:
    const rartwork::segment* segment = nullptr;
    std::size_t first = 0;
    std::size_t last = 0;
    vertex* begin = nullptr;
    vertex* end = nullptr;
    begin_edge_list::iterator begin_position;
    end_edge_list::iterator end_position;
    branch* owner = nullptr;
    // Paint of the side on the left of the walk from begin to end ([0]) and from end to begin ([1]).
    std::uint32_t color[2] = {0, 0};

    const rartwork::curve* curve() const { return segment ? segment->owner : nullptr; }
    // Whether the begin vertex sits at polyline point first (the segment runs in sweep order).
    bool begins_at_first() const;
    // The point next to vertex v (its begin or end) along the edge.
    rartwork::point step_point(const vertex& v) const;
    // Erased and gap curves are invisible to extraction.
    bool invisible() const;
};

// An edge walked from one of its ends: side false walks from begin to end, side true from end to begin.
class half_edge_iterator {
public:
    using run = std::pair<half_edge_iterator, half_edge_iterator>;

    half_edge_iterator() : edge_(nullptr), side_(false) {}
    half_edge_iterator(edge* e, bool s) : edge_(e), side_(s) {}

    edge* get_edge() const { return edge_; }
    bool side() const { return side_; }
    explicit operator bool() const { return edge_ != nullptr; }
    friend bool operator==(const half_edge_iterator&, const half_edge_iterator&) = default;

    vertex* origin() const { return side_ ? edge_->end : edge_->begin; }
    vertex* target() const { return side_ ? edge_->begin : edge_->end; }
    half_edge_iterator twin() const { return {edge_, !side_}; }
    // Paint of the face on the left of the walk.
    std::uint32_t color() const { return edge_->color[side_ ? 1 : 0]; }
    // Whether the walk follows the segment's polyline (and so the curve) forwards.
    bool forward() const { return side_ != edge_->begins_at_first(); }

    // The next and previous half-edge leaving the origin, counter-clockwise.
    half_edge_iterator vertex_inc() const;
    half_edge_iterator vertex_dec() const;
    // The next and previous half-edge of the boundary that keeps its face on the left.
    half_edge_iterator boundary_inc() const { return twin().vertex_dec(); }
    half_edge_iterator boundary_dec() const { return vertex_inc().twin(); }
    // This half-edge, or the first one clockwise around the origin whose curve is not erased.
    half_edge_iterator boundary_rep_unerased() const;
    // The continuation across the target along the same segment, or along the same curve.
    half_edge_iterator segment_inc() const;
    half_edge_iterator curve_inc() const;
    // The half-edge on the first edge of this edge's branch that walks the branch the same way, and the
    // next half-edge along the branch.
    half_edge_iterator branch_rep() const;
    half_edge_iterator branch_inc() const;

    bool erased_mergeable() const;
    bool branch_mergeable(const half_edge_iterator& next) const;
    bool compound_branch_mergeable(const half_edge_iterator& next) const;

    // The run of mergeable half-edges that follows (or precedes) this one; a run never takes in stop.
    run mergeable_boundary_inc(half_edge_iterator stop = {}) const;
    run mergeable_boundary_dec(half_edge_iterator stop = {}) const;
    run unerased_mergeable_boundary_inc(half_edge_set* pending, half_edge_iterator stop = {}) const;
    run unerased_mergeable_boundary_dec(half_edge_set* pending, half_edge_iterator stop = {}) const;
    run mergeable_branch_inc() const;
    run unerased_mergeable_branch_inc(half_edge_set* pending) const;

    // One step of the walk that skips erased-mergeable half-edges, keeping the merged face on the left.
    half_edge_iterator unerased_boundary_inc() const;
    half_edge_iterator unerased_boundary_dec() const;

private:
    bool mergeable_with(const half_edge_iterator& next) const;

    edge* edge_;
    bool side_;
};

class boundary {
public:
    boundary() = default;
    explicit boundary(half_edge_iterator h) : rep(h) {}

    half_edge_iterator rep;
    std::array<int, 4> box{};

    bool empty() const;
};

class face {
public:
    basic::list<boundary*> boundaries;
    bool empty() const;
};

using face_iterator = basic::list<face>::iterator;

class compound_face {
public:
    basic::list<face_iterator> faces;
    bool empty() const;
};

class branch {
public:
    basic::list<edge*> edges;
    compound_branch* owner = nullptr;

    bool gap_or_erased() const;
    // The side that walks edge e from this chain's first edge towards its last.
    bool along_side(const edge* e) const;
};

class compound_branch {
public:
    basic::list<branch*> branches;
};

using point_callback = void (*)(void* context, const int* points);

class rarrangement {
public:
    explicit rarrangement(unsigned capacity);
    rarrangement(const rarrangement&) = delete;
    rarrangement& operator=(const rarrangement&) = delete;
    ~rarrangement();

    // Writes the outline of a compound face: each closed outline starts with move_to; line_to gets one
    // point, curve_to three (two control points and the end point).
    void extract_compound_face(const compound_face& f, void* context, point_callback move_to, point_callback line_to,
                               point_callback curve_to) const;
    void extract_compound_branch(const compound_branch& b, bool forward, void* context, point_callback move_to,
                                 point_callback line_to, point_callback curve_to) const;

    unsigned capacity;
    basic::list<edge> edges;
    basic::list<edge> second_edges;
    basic::list<vertex> vertices;
    basic::list<boundary> boundaries;
    basic::list<face> faces;
    basic::list<branch> branches;
    basic::list<compound_face> compound_faces;
    basic::list<compound_branch> compound_branches;
    vertex* first_vertex = nullptr;
    vertex* last_vertex = nullptr;
    boundary unbounded_boundary;
    face_iterator unbounded_face;
};

} // namespace rarrangement
