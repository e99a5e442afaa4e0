/*
 * Navigates a planar arrangement of curve edges and writes its faces and branches out as paths. A
 * half-edge is an edge plus a side, where side false leaves from the edge's begin vertex and side
 * true from its end. Turning around a vertex and following a segment or curve both rely on the
 * sorted edge lists kept in the vertices. On top of these steps, the mergeable tests decide which
 * successive half-edges form one run, and the two extract methods pass each run to a writer that
 * emits a single line or cubic through the callbacks.
 */
#include "engine/arrangement/Arrangement.h"

#include "engine/arrangement/Arithmetic.h"
#include "engine/arrangement/Error.h"

#include <functional>
#include <iterator>
#include <vector>

namespace rarrangement {

namespace {

using rartwork::point;

// Sweep order: by x, then by y for points on one vertical. An edge's begin and end follow this
// order.
bool sweepLess(point a, point b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

int signOf(double v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Sign of cross(w2 - w1, v - w1), exactly.
int crossSign(point w1, point w2, point v)
{
    return signOf(rintersect::sign_1_1_1_1(w2.x - w1.x, v.y - w1.y, w2.y - w1.y, v.x - w1.x));
}

// Null for an edge without a branch and for a branch without a compound branch.
const compound_branch* compoundOf(const edge* e)
{
    return e->owner ? e->owner->owner : nullptr;
}

bool curveErased(const edge* e)
{
    const rartwork::curve* c = e->curve();
    return c && c->erased();
}

// Previous element of e in a skip list, or nullptr when e is the first.
template <class List> edge* predecessor(const List& list, const edge* e)
{
    edge* previous = nullptr;
    for (edge* x : list) {
        if (x == e)
            break;
        previous = x;
    }
    return previous;
}

template <class List> edge* lastOf(const List& list)
{
    edge* last = nullptr;
    for (edge* x : list)
        last = x;
    return last;
}

// The half-edge of e that starts at v. An edge with both ends at v yields its begin side.
half_edge_iterator leaving(edge* e, const vertex* v)
{
    return {e, e->begin != v};
}

} // namespace

// Orders two edges that begin at v by the direction in which they set off, lowest slope first.
// With v at (0,0), w1 = (2,1) and w2 = (1,2), the cross product is 3, so the result is -1 and e1
// comes first. Zero means that the directions cannot be told apart. Throws when either edge does
// not begin at v's position.
int begin_edge_order(const vertex& v, const edge& e1, const edge& e2)
{
    if (!e1.begin || !e2.begin || !(e1.begin->position == v.position) || !(e2.begin->position == v.position))
        throw basic::error();
    const point p = v.position;
    const point w1 = e1.step_point(*e1.begin), w2 = e2.step_point(*e2.begin);
    // A begin edge should step forward in the sweep. Those that step backward are put before all
    // others and count as equal among themselves.
    const bool back1 = w1.x < p.x || (w1.x == p.x && w1.y < p.y);
    const bool back2 = w2.x < p.x || (w2.x == p.x && w2.y < p.y);
    if (back1)
        return back2 ? 0 : -1;
    if (back2)
        return 1;
    // One neighbour above v and the other level or below settles the order without the exact sign
    // test.
    if (w1.y <= p.y && p.y < w2.y)
        return -1;
    if (w2.y <= p.y && p.y < w1.y)
        return 1;
    return -crossSign(w1, w2, p);
}

// Counterpart for edges that end at v, whose next points lie behind it in the sweep. Here the
// upper edge comes first: with v at (0,0), w1 = (-2,1) and w2 = (-1,2), the result is 1 and e2
// leads. Reading begin_edges and then end_edges thus keeps turning the same way around v, which
// vertex_inc and vertex_dec depend on.
int end_edge_order(const vertex& v, const edge& e1, const edge& e2)
{
    if (!e1.end || !e2.end || !(e1.end->position == v.position) || !(e2.end->position == v.position))
        throw basic::error();
    const point p = v.position;
    const point w1 = e1.step_point(*e1.end), w2 = e2.step_point(*e2.end);
    const bool ahead1 = w1.x > p.x || (w1.x == p.x && w1.y > p.y);
    const bool ahead2 = w2.x > p.x || (w2.x == p.x && w2.y > p.y);
    if (ahead1)
        return ahead2 ? 0 : -1;
    if (ahead2)
        return 1;
    if (w1.y < p.y && p.y <= w2.y)
        return 1;
    if (w2.y < p.y && p.y <= w1.y)
        return -1;
    return -crossSign(w1, w2, p);
}

// Groups edges by segment address, then sorts by first polyline index. reverse flips only the
// index part, so edges of one segment stay together in both directions.
int segment_edge_order(const edge& e1, const edge& e2, bool reverse)
{
    if (e1.segment != e2.segment)
        return std::less<const rartwork::segment*>()(e1.segment, e2.segment) ? -1 : 1;
    const int order = e1.first < e2.first ? -1 : (e1.first > e2.first ? 1 : 0);
    return reverse ? -order : order;
}

// A total order by edge address, then side, with no geometric meaning. It serves for sets of
// half-edges, so their iteration order can differ between runs of the program.
int half_edge_comparator::operator()(const half_edge_iterator& a, const half_edge_iterator& b) const
{
    if (a.get_edge() != b.get_edge())
        return std::less<const edge*>()(a.get_edge(), b.get_edge()) ? -1 : 1;
    return int(a.side()) - int(b.side());
}

vertex::vertex(rartwork::point at)
    : position(at), begin_edges(begin_edge_comparator{this}), end_edges(end_edge_comparator{this}),
      forward_segment_edges(segment_edge_comparator{false}), backward_segment_edges(segment_edge_comparator{true})
{
}

// True when visible-curve edges of at least two different compound branches meet here. Edges of
// erased curves and edges outside any compound branch are ignored. compound_branch_mergeable uses
// this to keep a run from passing through such a junction.
bool vertex::multiple_compound_branch_point() const
{
    const compound_branch* seen = nullptr;
    auto differs = [&seen](const edge* e) {
        if (curveErased(e) || !compoundOf(e))
            return false;
        if (!seen)
            seen = compoundOf(e);
        return compoundOf(e) != seen;
    };
    for (const edge* e : begin_edges)
        if (differs(e))
            return true;
    for (const edge* e : end_edges)
        if (differs(e))
            return true;
    return false;
}

// Tells whether the edge's begin vertex lies at the low or the high end of its polyline range,
// since the curve may run against the sweep.
bool edge::begins_at_first() const
{
    return sweepLess(segment->polyline[first], segment->polyline[last]);
}

// The point next to v along the edge, which gives its direction at v. v is matched by address, so
// anything other than the begin vertex is treated as the end.
point edge::step_point(const vertex& v) const
{
    const bool atBegin = &v == begin;
    // With fewer than two polyline steps there is no point in between, so the opposite vertex is
    // the next point. A range 3..5 has one inner point, 4, and both ends return it.
    if (last - first < 2)
        return atBegin ? end->position : begin->position;
    const bool atFirst = atBegin == begins_at_first();
    return atFirst ? segment->polyline[first + 1] : segment->polyline[last - 1];
}

// An edge without a curve counts as visible.
bool edge::invisible() const
{
    const rartwork::curve* c = curve();
    return c && (c->erased() || c->gap);
}

// Turns to the next half-edge leaving the same origin, through begin_edges and then end_edges, as
// a ring. A half-edge alone at its vertex returns itself, so loops that turn around a vertex have
// to stop on their starting half-edge.
half_edge_iterator half_edge_iterator::vertex_inc() const
{
    const vertex* v = origin();
    if (!side_) {
        auto next = edge_->begin_position;
        if (++next != v->begin_edges.end())
            return {*next, false};
    } else {
        auto next = edge_->end_position;
        if (++next != v->end_edges.end())
            return {*next, true};
    }
    // Wrap from the end of one list to the start of the other.
    if (!side_ && !v->end_edges.empty())
        return {*v->end_edges.begin(), true};
    if (side_ && !v->begin_edges.empty())
        return {*v->begin_edges.begin(), false};
    // The other list is empty, so the ring closes on the start of its own list.
    return side_ ? half_edge_iterator{*v->end_edges.begin(), true} : half_edge_iterator{*v->begin_edges.begin(), false};
}

// Inverse of vertex_inc. The predecessor is found by scanning the list from its start, so a step
// costs time in proportion to the number of edges at the vertex.
half_edge_iterator half_edge_iterator::vertex_dec() const
{
    const vertex* v = origin();
    if (!side_) {
        if (edge* previous = predecessor(v->begin_edges, edge_))
            return {previous, false};
        if (!v->end_edges.empty())
            return {lastOf(v->end_edges), true};
        return {lastOf(v->begin_edges), false};
    }
    if (edge* previous = predecessor(v->end_edges, edge_))
        return {previous, true};
    if (!v->begin_edges.empty())
        return {lastOf(v->begin_edges), false};
    return {lastOf(v->end_edges), true};
}

// Turns around the origin to a half-edge whose curve is not erased, preferring this one. The
// result is empty when every curve at the vertex is erased.
half_edge_iterator half_edge_iterator::boundary_rep_unerased() const
{
    if (!curveErased(edge_))
        return *this;
    for (half_edge_iterator h = vertex_dec(); h != *this; h = h.vertex_dec())
        if (!curveErased(h.edge_))
            return h;
    return {};
}

// Next half-edge on the same segment in the walking direction, or empty at the segment's last edge
// here. If edges 0..4 and 4..9 meet at v, walking forward from the first finds the second in the
// ascending list, and walking backward from the second finds the first in the descending one.
half_edge_iterator half_edge_iterator::segment_inc() const
{
    const vertex* v = target();
    const segment_edge_list& list = forward() ? v->forward_segment_edges : v->backward_segment_edges;
    auto next = list._find_upper(edge_);
    if (next == list.end() || (*next)->segment != edge_->segment)
        return {};
    return leaving(*next, v);
}

half_edge_iterator half_edge_iterator::curve_inc() const
{
    if (half_edge_iterator next = segment_inc())
        return next;
    const vertex* v = target();
    // Polyline index at which this half-edge arrives, used to ask for the segment joined at that
    // end. Getting the same segment back means that the curve stops here.
    const std::size_t position = forward() ? edge_->last : edge_->first;
    const auto [adjacent, at] = edge_->segment->adjacent_segment(position);
    if (adjacent == edge_->segment)
        return {};
    // Entering the adjacent segment at its first point walks it forwards, at its last point backwards.
    edge probe;
    // The probe needs only the two fields that segment_edge_order compares.
    probe.segment = adjacent;
    probe.first = at;
    const bool entersForward = at == 0;
    const segment_edge_list& list = entersForward ? v->forward_segment_edges : v->backward_segment_edges;
    auto found = list._find_lower(&probe);
    if (found == list.end() || (*found)->segment != adjacent)
        return {};
    edge* e = *found;
    // The lookup yields the nearest edge in order, which must also touch the joint. Entering
    // backward at point 8, with edges 0..5 and 5..8, the probe 8 lands on the edge with first 5,
    // and its last is 8, so it matches.
    if (entersForward ? e->first != at : e->last != at)
        return {};
    return leaving(e, v);
}

// Maps the half-edge to the branch's front edge while keeping its direction relative to the
// branch, so that one edge can answer for the colours of the whole branch. Half-edges without a
// branch represent themselves.
half_edge_iterator half_edge_iterator::branch_rep() const
{
    const branch* b = edge_->owner;
    if (!b || b->edges.empty())
        return *this;
    const bool along = side_ == b->along_side(edge_);
    edge* front = b->edges.front();
    const bool frontSide = b->along_side(front);
    return {front, along ? frontSide : !frontSide};
}

// Follows the branch in the direction this half-edge already has: down the list when it runs along
// the branch, up the list when it runs against it. Empty at either end, with no wrap even for a
// closed branch.
half_edge_iterator half_edge_iterator::branch_inc() const
{
    const branch* b = edge_->owner;
    if (!b)
        return {};
    auto it = b->edges.begin();
    while (it != b->edges.end() && *it != edge_)
        ++it;
    if (it == b->edges.end())
        return {};
    if (side_ == b->along_side(edge_)) {
        if (++it == b->edges.end())
            return {};
        return {*it, b->along_side(*it)};
    }
    if (it == b->edges.begin())
        return {};
    --it;
    return {*it, !b->along_side(*it)};
}

// True for an edge that divides nothing: its curve is erased, or both sides of its branch have the
// same colour. Outlines of merged faces pass over such edges.
bool half_edge_iterator::erased_mergeable() const
{
    if (curveErased(edge_))
        return true;
    const half_edge_iterator rep = branch_rep();
    return rep.color() == rep.twin().color();
}

bool half_edge_iterator::mergeable_with(const half_edge_iterator& next) const
{
    // Runs stay inside one piece: a stretch across a join of pieces has no single cubic.
    return next && edge_->curve() == next.edge_->curve() && color() == next.color() &&
           twin().color() == next.twin().color() && forward() == next.forward() &&
           edge_->segment->piece == next.edge_->segment->piece && curve_inc() == next;
}

// Also demands the same owning branch, so a run ends where one branch hands over to another.
bool half_edge_iterator::branch_mergeable(const half_edge_iterator& next) const
{
    return mergeable_with(next) && edge_->owner == next.edge_->owner;
}

// Lets a run continue from one branch into the next of the same compound branch, except at a
// vertex where another compound branch meets it.
bool half_edge_iterator::compound_branch_mergeable(const half_edge_iterator& next) const
{
    return mergeable_with(next) && compoundOf(edge_) == compoundOf(next.edge_) &&
           !target()->multiple_compound_branch_point();
}

// Collects the run that starts just after this half-edge, which is not itself part of it. The run
// ends before stop, before a half-edge that cannot merge, or once a fully mergeable loop is back
// at its first member. Only later members are compared with stop, so callers compare the returned
// first to see that the outline has closed.
half_edge_iterator::run half_edge_iterator::mergeable_boundary_inc(half_edge_iterator stop) const
{
    const half_edge_iterator first = boundary_inc();
    half_edge_iterator last = first;
    for (;;) {
        const half_edge_iterator next = last.boundary_inc();
        if (next == first || next == stop || !last.branch_mergeable(next))
            return {first, last};
        last = next;
    }
}

// Mirror of mergeable_boundary_inc: grows backward from the previous half-edge, yet returns the
// run in walking order.
half_edge_iterator::run half_edge_iterator::mergeable_boundary_dec(half_edge_iterator stop) const
{
    const half_edge_iterator last = boundary_dec();
    half_edge_iterator first = last;
    for (;;) {
        const half_edge_iterator previous = first.boundary_dec();
        if (previous == last || previous == stop || !previous.branch_mergeable(first))
            return {first, last};
        first = previous;
    }
}

// Next half-edge of the outline with dividing-nothing edges left out. It turns around the target,
// starting from the way back, until it meets an edge that separates something. If there is none,
// it returns the way back, so the walk turns around at a dead end.
half_edge_iterator half_edge_iterator::unerased_boundary_inc() const
{
    const half_edge_iterator back = twin();
    half_edge_iterator next = back.vertex_dec();
    while (next != back && next.erased_mergeable())
        next = next.vertex_dec();
    return next;
}

// Undoes unerased_boundary_inc by turning the other way around the origin and taking the half-edge
// that arrives there.
half_edge_iterator half_edge_iterator::unerased_boundary_dec() const
{
    half_edge_iterator previous = vertex_inc();
    while (previous != *this && previous.erased_mergeable())
        previous = previous.vertex_inc();
    return previous.twin();
}

// As mergeable_boundary_inc, but over merged outlines. Each half-edge taken into the run is
// removed from pending, so it will not start a second copy of the same outline.
half_edge_iterator::run half_edge_iterator::unerased_mergeable_boundary_inc(half_edge_set* pending,
                                                                            half_edge_iterator stop) const
{
    const half_edge_iterator first = unerased_boundary_inc();
    if (pending)
        pending->erase(first);
    half_edge_iterator last = first;
    for (;;) {
        const half_edge_iterator next = last.unerased_boundary_inc();
        if (next == first || next == stop || !last.branch_mergeable(next))
            return {first, last};
        if (pending)
            pending->erase(next);
        last = next;
    }
}

half_edge_iterator::run half_edge_iterator::unerased_mergeable_boundary_dec(half_edge_set* pending,
                                                                            half_edge_iterator stop) const
{
    const half_edge_iterator last = unerased_boundary_dec();
    if (pending)
        pending->erase(last);
    half_edge_iterator first = last;
    for (;;) {
        const half_edge_iterator previous = first.unerased_boundary_dec();
        if (previous == last || previous == stop || !previous.branch_mergeable(first))
            return {first, last};
        if (pending)
            pending->erase(previous);
        first = previous;
    }
}

half_edge_iterator::run half_edge_iterator::mergeable_branch_inc() const
{
    const half_edge_iterator first = branch_inc();
    if (!first)
        return {};
    half_edge_iterator last = first;
    for (half_edge_iterator next = last.branch_inc(); next && last.branch_mergeable(next); next = last.branch_inc())
        last = next;
    return {first, last};
}

// Skips invisible edges before the run and ends the run at the next one. Skipped edges leave
// pending too, since they are dealt with. Empty when no visible edge remains on the branch.
half_edge_iterator::run half_edge_iterator::unerased_mergeable_branch_inc(half_edge_set* pending) const
{
    half_edge_iterator first = branch_inc();
    while (first && first.edge_->invisible()) {
        if (pending)
            pending->erase(first);
        first = first.branch_inc();
    }
    if (!first)
        return {};
    if (pending)
        pending->erase(first);
    half_edge_iterator last = first;
    for (half_edge_iterator next = last.branch_inc(); next && !next.edge_->invisible() && last.branch_mergeable(next);
         next = last.branch_inc()) {
        if (pending)
            pending->erase(next);
        last = next;
    }
    return {first, last};
}

// Detects a boundary that encloses no area where it starts. At most two half-edges may leave the
// representative's origin, both on the same side, and the edge order must find them equal, as for
// two edges lying on each other. A boundary without a representative is empty as well.
bool boundary::empty() const
{
    if (!rep)
        return true;
    const half_edge_iterator neighbour = rep.vertex_inc();
    if (neighbour.vertex_inc() != rep || neighbour.side() != rep.side())
        return false;
    const vertex& v = *rep.origin();
    return rep.side() ? end_edge_order(v, *rep.get_edge(), *neighbour.get_edge()) == 0
                      : begin_edge_order(v, *rep.get_edge(), *neighbour.get_edge()) == 0;
}

// A face with no boundaries is empty too.
bool face::empty() const
{
    for (const boundary* b : boundaries)
        if (!b->empty())
            return false;
    return true;
}

bool compound_face::empty() const
{
    for (const face_iterator& f : faces)
        if (!f->empty())
            return false;
    return true;
}

bool branch::gap_or_erased() const
{
    for (const edge* e : edges)
        if (!e->invisible())
            return false;
    return true;
}

// The side that e has when the branch is walked from front to back: false for begin to end, true
// for end to begin. It is worked out from the vertex shared with the neighbouring edge, so edges
// must be stored in connected order. A lone edge, or one not in the branch, gives false.
bool branch::along_side(const edge* e) const
{
    auto it = edges.begin();
    while (it != edges.end() && *it != e)
        ++it;
    if (it == edges.end() || edges.size() == 1)
        return false;
    auto next = std::next(it);
    if (next != edges.end()) {
        // Walking along, e leaves through the vertex it shares with the next edge.
        const bool endShared = e->end == (*next)->begin || e->end == (*next)->end;
        return !endShared;
    }
    // The last edge has no successor, so it is judged by the vertex through which the walk enters
    // it.
    const edge* previous = *std::prev(it);
    const bool beginShared = e->begin == previous->begin || e->begin == previous->end;
    return !beginShared;
}

namespace {

// Turns one run into path output. It holds the caller's context and callbacks and keeps no
// position, so the caller says when a new subpath begins.
struct Writer {
    void* context;
    point_callback moveTo;
    point_callback lineTo;
    point_callback curveTo;

    // The polyline edge that holds the half-edge's origin, and the one that holds its target.
    static std::size_t rangeAtOrigin(const half_edge_iterator& h)
    {
        // For polyline points 3..7, a forward half-edge starts in step 3 and arrives in step 6; a
        // backward one swaps the two.
        return h.forward() ? h.get_edge()->first : h.get_edge()->last - 1;
    }
    static std::size_t rangeAtTarget(const half_edge_iterator& h)
    {
        return h.forward() ? h.get_edge()->last - 1 : h.get_edge()->first;
    }

    void write(const half_edge_iterator::run& r, bool first) const
    {
        const half_edge_iterator& h1 = r.first;
        const half_edge_iterator& h2 = r.second;
        // Four x, y pairs: start, two control points, end.
        int out[8];
        // A single edge lies within one segment. A longer run can cross segments of the same
        // piece, so the curve has to rebuild it from both ends.
        if (h1 == h2) {
            h1.get_edge()->segment->reconstruct_curve(rangeAtOrigin(h1), h1.origin()->position, rangeAtTarget(h1),
                                                      h1.target()->position, out);
        } else {
            h1.get_edge()->curve()->reconstruct_curve(h1.get_edge()->segment, rangeAtOrigin(h1), h1.origin()->position,
                                                      h2.get_edge()->segment, rangeAtTarget(h2), h2.target()->position,
                                                      out);
        }
        if (first)
            moveTo(context, out);
        // Control points that coincide with the end points describe a straight line. The start is
        // passed on only by moveTo, so lineTo gets one point and curveTo three.
        if (out[0] == out[2] && out[1] == out[3] && out[4] == out[6] && out[5] == out[7])
            lineTo(context, out + 6);
        else
            curveTo(context, out + 2);
    }
};

} // namespace

rarrangement::rarrangement(unsigned capacityHint) : capacity(capacityHint)
{
    // The order matters, since the second call reads the epsilon stored by the first.
    arithmetic::initialize();
    rintersect::initialize();
    // One below the smallest coordinate, so it comes first in the sweep.
    vertex& sentinel = vertices.emplace_back(point{-2147483649.0, -2147483649.0});
    first_vertex = last_vertex = &sentinel;
    // The lowest int is written as a subtraction because 2147483648 does not fit in an int
    // literal. The box covers the whole int range.
    unbounded_boundary.box = {-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647};
    unbounded_face = faces.end();
}

// Containers whose elements list other elements are cleared before what they list: compound faces
// before faces, faces before boundaries, and vertices, with their edge lists, before the edges.
rarrangement::~rarrangement()
{
    compound_branches.clear();
    compound_faces.clear();
    branches.clear();
    faces.clear();
    boundaries.clear();
    vertices.clear();
    edges.clear();
    second_edges.clear();
}

// Writes the outlines of a compound face in two passes. Boundaries whose edges all separate
// something are written directly. The others are only scanned for starting points, and the second
// pass then traces the outlines that remain once the dividing-nothing edges are left out.
void rarrangement::extract_compound_face(const compound_face& f, void* context, point_callback move_to,
                                         point_callback line_to, point_callback curve_to) const
{
    const Writer writer{context, move_to, line_to, curve_to};
    // Every walk visits each half-edge at most once; the bound only protects against a malformed structure.
    const std::size_t limit = 2 * (edges.size() + second_edges.size()) + 2;
    half_edge_set pending;
    for (const face_iterator& fi : f.faces) {
        if (fi == unbounded_face)
            continue;
        for (const boundary* b : fi->boundaries) {
            const half_edge_iterator start = b->rep;
            if (!start)
                continue;
            bool separates = false; // the boundary runs along an edge that divides nothing
            std::size_t steps = 0;
            half_edge_iterator h = start;
            do {
                // A half-edge whose neighbour around the origin divides nothing is where a merged
                // outline departs from the plain boundary, so it is queued as a starting point.
                if (h.erased_mergeable())
                    separates = true;
                else if (h.vertex_inc().erased_mergeable())
                    pending.insert(h);
                h = h.boundary_inc();
            } while (h != start && ++steps < limit);
            if (separates)
                continue; // its real half-edges are written with the merged outlines below
            // Begin at the start of the run that holds the boundary's half-edge.
            half_edge_iterator first = start;
            // Without this step back, a cubic that spans the arbitrary representative would be
            // written as two pieces. Reaching start again means that the whole boundary merges.
            for (std::size_t k = 0; k < limit; ++k) {
                const half_edge_iterator previous = first.boundary_dec();
                if (previous == start || !previous.branch_mergeable(first))
                    break;
                first = previous;
            }
            // The run search begins after the half-edge it is called on, so stepping back once
            // makes first the opening member. Passing first as stop keeps later runs from wrapping
            // past the beginning.
            half_edge_iterator::run r = first.boundary_dec().mergeable_boundary_inc(first);
            writer.write(r, true);
            for (std::size_t k = 0; k < limit; ++k) {
                r = r.second.mergeable_boundary_inc(first);
                if (r.first == first)
                    break;
                writer.write(r, false);
            }
        }
    }
    // Outlines that join faces of the same paint across the edges that separate nothing.
    while (!pending.empty()) {
        // Any queued half-edge will do as a start. Those met while tracing are removed, so each
        // outline is written once even if it has several starting points.
        const half_edge_iterator start = *pending.begin();
        pending.erase(start);
        half_edge_iterator::run r{start, start};
        // The opening run is grown here because the run methods would leave out start itself.
        for (std::size_t k = 0; k < limit; ++k) {
            const half_edge_iterator next = r.second.unerased_boundary_inc();
            if (next == start || !r.second.branch_mergeable(next))
                break;
            pending.erase(next);
            r.second = next;
        }
        writer.write(r, true);
        for (std::size_t k = 0; k < limit; ++k) {
            r = r.second.unerased_mergeable_boundary_inc(&pending, start);
            if (r.first == start)
                break;
            writer.write(r, false);
        }
    }
}

// Writes the visible parts of a compound branch in the requested direction. The branches are first
// flattened into one list of directed half-edges, which is then cut into runs. A run is written
// only when the next one begins, at an invisible edge, or after the loop.
void rarrangement::extract_compound_branch(const compound_branch& b, bool forward, void* context,
                                           point_callback move_to, point_callback line_to,
                                           point_callback curve_to) const
{
    const Writer writer{context, move_to, line_to, curve_to};
    std::vector<half_edge_iterator> walk;
    auto add = [&walk, forward](const branch* br) {
        if (forward) {
            for (edge* e : br->edges)
                walk.push_back({e, br->along_side(e)});
        } else {
            // Walking backward reverses the order of branches, the order of edges and the side of
            // each edge; all three are needed for each target to meet the next origin.
            for (auto it = br->edges.end(); it != br->edges.begin();) {
                edge* e = *--it;
                walk.push_back({e, !br->along_side(e)});
            }
        }
    };
    if (forward) {
        for (const branch* br : b.branches)
            add(br);
    } else {
        for (auto it = b.branches.end(); it != b.branches.begin();)
            add(*--it);
    }

    half_edge_iterator::run current;
    bool startsChain = true;
    half_edge_iterator previous;
    for (const half_edge_iterator& h : walk) {
        // An invisible edge closes the run and clears previous, so the next visible edge counts as
        // unconnected and opens a new subpath.
        if (h.get_edge()->invisible()) {
            if (current.first)
                writer.write(current, startsChain);
            current = {};
            previous = {};
            continue;
        }
        // Vertices are compared by identity, not by position.
        const bool connected = previous && previous.target() == h.origin();
        const bool sameBranch = current.first && current.second.get_edge()->owner == h.get_edge()->owner;
        const bool continues =
            current.first && connected &&
            (sameBranch ? current.second.branch_mergeable(h) : current.second.compound_branch_mergeable(h));
        if (continues) {
            current.second = h;
        } else {
            if (current.first)
                writer.write(current, startsChain);
            // A run that joins the one before needs no moveTo, since the path already stands at
            // its origin.
            startsChain = !connected;
            current = {h, h};
        }
        previous = h;
    }
    if (current.first)
        writer.write(current, startsChain);
}

} // namespace rarrangement
