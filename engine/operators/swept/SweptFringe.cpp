/*
 * Takes a batch of swept triangles, copies it into one shared strip record and passes that record
 * by reference through a chain of stages, each changing it before calling the next. The
 * constructor wires the chain from its end backwards, skipping stages whose option is off. Merging
 * comes first and the output stage last, where the remaining triangles are sent out in up to three
 * calls. A batch that cannot be read as edges goes to the receiver unchanged.
 */
#include "engine/operators/swept/SweptFringe.h"

#include "engine/operators/swept/SweptStripMath.h"

#include <algorithm>
#include <cmath>

namespace renderer {

using namespace sweptstrips;

// Loads a batch and resets the per-batch state, since the record is reused. An edge is two
// consecutive vertices, so a float count that leaves half an edge is refused before anything is
// copied.
bool SweptStrips::take(const float* v, std::size_t floatCount, const std::uint16_t* i, std::size_t indexCount)
{
    edges = floatCount / (2 * kFloats);
    if (edges * 2 * kFloats != floatCount) {
        return false;
    }
    vertices.assign(v, v + floatCount);
    indices.assign(i, i + indexCount);
    // An edge is joined to the one before when a triangle uses both; strips are runs of joined edges.
    joined.assign(edges, 0);
    for (std::size_t k = 0; k + 2 < indexCount; k += 3) {
        // Halving a vertex index gives its edge: vertices 2, 3 and 4 lie on edges 1, 1 and 2,
        // which marks edge 2 as joined to edge 1.
        const std::size_t a = i[k] / 2, b = i[k + 1] / 2, c = i[k + 2] / 2;
        for (const std::size_t e : {a, b, c}) {
            if (e > 0 && e < edges && (a == e - 1 || b == e - 1 || c == e - 1)) {
                joined[e] = 1;
            }
        }
    }
    pairs = edges;
    joins.clear();
    codesInData = false;
    interiorIndices.clear();
    joinedIndices.clear();
    return true;
}

void SweptJoinedRoute::operator()(SweptStrips& s) const
{
    // The provoking vertex, the last, gives a triangle its code.
    std::vector<std::uint16_t>& indices = s.indices;
    s.joinedIndices.clear();
    std::size_t out = 0;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        // A nonzero last float sends the triangle to the joined list; the others are packed
        // towards the front, where out never overtakes t.
        if (s.vertices[std::size_t(indices[t + 2]) * kFloats + 7] != 0) {
            s.joinedIndices.insert(s.joinedIndices.end(), indices.begin() + long(t), indices.begin() + long(t) + 3);
        } else {
            std::copy(indices.begin() + long(t), indices.begin() + long(t) + 3, indices.begin() + long(out));
            out += 3;
        }
    }
    indices.resize(out);
    next_(s);
}

void SweptStripsOut::operator()(SweptStrips& s) const
{
    // The lists index the same vertex array, so each call passes all of it.
    next_(s.vertices.data(), s.vertices.size(), s.indices.data(), s.indices.size());
    if (joined_ && !s.joinedIndices.empty()) {
        (*joined_)(s.vertices.data(), s.vertices.size(), s.joinedIndices.data(), s.joinedIndices.size());
    }
    if (interior_ && !s.interiorIndices.empty()) {
        (*interior_)(s.vertices.data(), s.vertices.size(), s.interiorIndices.data(), s.interiorIndices.size());
    }
}

namespace {

// The stage after another, or the one after that where it is left out.
const SweptStage& either(bool kept, const SweptStage& stage, const SweptStage& after)
{
    return kept ? stage : after;
}

} // namespace

// Stages keep the order of their declarations, last stage first, so each is built after the one it
// refers to.
SweptFringe::SweptFringe(const TriDataReceiver& next, float fringe, bool overlapLegs, const TriDataReceiver* interior,
                         const TriDataReceiver* joined)
    : next_(next), fringe_(fringe), out_(next, interior, joined), route_(out_),
      split_(either(joined != nullptr, route_, out_), fringe),
      close_(either(interior != nullptr, split_, either(joined != nullptr, route_, out_)), fringe),
      overlap_(close_, fringe), rims_(either(overlapLegs, overlap_, close_), fringe),
      codes_(rims_, fringe, joined ? SweptJoinCodes::Codes::InData : SweptJoinCodes::Codes::None),
      merge_(codes_, fringe)
{
}

int SweptFringe::endCode(float angle, bool runsOn)
{
    // The ranges stay apart and fit 11 bits: running on gives 1 to 1009 (505 at angle 0), stopping
    // gives 1025 to 2047, leaving 0 for no join.
    return runsOn ? 1 + int(std::lround((std::clamp(angle, -0.63f, 0.63f) + 0.63f) * 800))
                  : 1536 + int(std::lround(std::clamp(angle, -2.69f, 2.69f) * 190));
}

float SweptFringe::joinCode(int power, int end, int start)
{
    if (end == 0 && start == 0) {
        return 0;
    }
    // Two 11-bit codes fill at most 22 of the float's 23 fraction bits, so they are held exactly
    // and never disturb the exponent.
    return std::ldexp(1 + float(end + 2048 * start) * 0x1p-23f, std::clamp(power, -64, 63));
}

void SweptFringe::operator()(const float* vertices, std::size_t floatCount, const std::uint16_t* indices,
                             std::size_t indexCount) const
{
    if (fringe_ <= 0 || !strips_.take(vertices, floatCount, indices, indexCount)) {
        next_(vertices, floatCount, indices, indexCount);
        return;
    }
    merge_(strips_);
}

} // namespace renderer
