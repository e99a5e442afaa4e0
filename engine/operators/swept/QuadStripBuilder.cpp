/*
 * Collects indexed triangles for many strips in one batch, two vertices per edge. begin opens a
 * strip and notes where it starts in the buffers, append_convex joins each new edge to the last,
 * and end_strip or abort_strip finishes or removes it. Closed strips stay in the batch until
 * clear, and output sends them without emptying it.
 */
#include "engine/operators/swept/QuadStripBuilder.h"

#include "engine/operators/swept/TriDataReceiver.h"

#include <algorithm>

namespace renderer {

// A vertex is position, then u, v, w, then data; end_strip relies on u at offset 2 and w at offset
// 4. Indices are 16 bits wide, so callers check reserveEdges beforehand.
std::uint16_t TriListBuilder::push_vtx(const geom::Vector<2, float>& position, const geom::Vector<3, float>& strip,
                                       const geom::Vector<3, float>& data)
{
    const auto index = std::uint16_t(vertexCount());
    const float v[vertexFloats] = {position[0], position[1], strip[0], strip[1], strip[2], data[0], data[1], data[2]};
    vertices_.insert(vertices_.end(), v, v + vertexFloats);
    return index;
}

std::size_t TriListBuilder::push_tri(std::uint16_t i0, std::uint16_t i1, std::uint16_t i2)
{
    const std::size_t before = indices_.size();
    indices_.push_back(i0);
    indices_.push_back(i1);
    indices_.push_back(i2);
    return before;
}

void TriListBuilder::clear()
{
    vertices_.clear();
    indices_.clear();
}

void TriListBuilder::release()
{
    std::vector<float>().swap(vertices_);
    std::vector<std::uint16_t>().swap(indices_);
}

void TriListBuilder::truncate(std::size_t triangles, std::size_t vertices)
{
    indices_.resize(std::min(3 * triangles, indices_.size()));
    vertices_.resize(std::min(std::size_t(vertexFloats) * vertices, vertices_.size()));
}

void TriListBuilder::output(const TriDataReceiver& receiver) const
{
    if (!indices_.empty())
        receiver(vertices_.data(), vertices_.size(), indices_.data(), indices_.size());
}

void QuadStripBuilder::begin(const Vec2& minus, const Vec2& plus, const Vec3& data, float u, float v, float w)
{
    stripEdges_ = 1;
    firstTriangle_ = builder_.indexCount() / 3;
    firstVertex_ = builder_.vertexCount();
    // Plus goes in before minus on every edge, an order that assign_back depends on when it
    // overwrites the last two vertices.
    lastPlus_ = builder_.push_vtx(plus, {u, v, w}, data);
    lastMinus_ = builder_.push_vtx(minus, {u, -v, w}, data);
}

void QuadStripBuilder::append_convex(const Vec2& minus, const Vec2& plus, const Vec3& data, float u, float v, float w)
{
    ++stripEdges_;
    const std::uint16_t p = builder_.push_vtx(plus, {u, v, w}, data);
    const std::uint16_t m = builder_.push_vtx(minus, {u, -v, w}, data);
    // Both triangles share the diagonal from lastMinus_ to p and wind the same way. Nothing here
    // tests for folding; the caller has to do that.
    builder_.push_tri(p, lastPlus_, lastMinus_);
    builder_.push_tri(lastMinus_, m, p);
    lastMinus_ = m;
    lastPlus_ = p;
}

void QuadStripBuilder::assign_back(const Vec2& minus, const Vec2& plus, const Vec3& data, float u, float v, float w)
{
    float* last = builder_.vertices().data() + builder_.vertices().size() - TriListBuilder::vertexFloats;
    float* beforeLast = last - TriListBuilder::vertexFloats;
    const float p[TriListBuilder::vertexFloats] = {plus[0], plus[1], u, v, w, data[0], data[1], data[2]};
    const float m[TriListBuilder::vertexFloats] = {minus[0], minus[1], u, -v, w, data[0], data[1], data[2]};
    std::copy(p, p + TriListBuilder::vertexFloats, beforeLast);
    std::copy(m, m + TriListBuilder::vertexFloats, last);
}

// The reference points into the vertex buffer, so read it before appending, which may reallocate
// the storage.
TriListBuilder::VtxRef QuadStripBuilder::back_vertex(int side)
{
    const std::uint16_t i = side == 0 ? lastMinus_ : lastPlus_;
    return {builder_.vertices().data() + std::size_t(i) * TriListBuilder::vertexFloats};
}

// Only tests the limit and allocates nothing. For n of 2, up to 65532 vertices may already be
// present, keeping the highest index at 65535.
bool QuadStripBuilder::reserveEdges(int n) const
{
    return long(builder_.vertexCount()) <= 65536L - 2L * n;
}

void QuadStripBuilder::end_strip(float startOffset, float startLimit, float endOffset, float endLimit, int count)
{
    stripEdges_ = 0;
    const std::size_t n = builder_.vertexCount();
    if (n <= firstVertex_)
        return;
    float* v = builder_.vertices().data();
    auto u = [&](std::size_t i) -> float& { return v[i * TriListBuilder::vertexFloats + 2]; };
    auto w = [&](std::size_t i) -> float& { return v[i * TriListBuilder::vertexFloats + 4]; };

    // Shifts u so that the strip's first vertex lands on startOffset: values 50, 50, 60, 60 with
    // an offset of 0 become 0, 0, 10, 10. Shifting stops once a moved value would reach
    // startLimit.
    const float d = startOffset - u(firstVertex_);
    std::size_t i = firstVertex_;
    while (i < n && u(i) + d < startLimit)
        u(i++) += d;
    // Carries the shift count vertices past the limit; a count of 2 covers one more edge.
    for (int k = 0; k < count && i < n; ++k)
        u(i++) += d;

    // The same from the far end: w is shifted backwards from the last vertex, which lands on
    // endOffset.
    const float e = endOffset - w(n - 1);
    std::size_t j = n; // one past the vertex to look at
    while (j > firstVertex_ && w(j - 1) + e < endLimit)
        w(--j) += e;
    for (int k = 0; k < count && j > firstVertex_; ++k)
        w(--j) += e;
}

void QuadStripBuilder::abort_strip()
{
    // Cuts both buffers back to where begin found them, leaving earlier strips in the batch
    // intact.
    builder_.truncate(firstTriangle_, firstVertex_);
    stripEdges_ = 0;
}

void QuadStripBuilder::clear()
{
    builder_.clear();
    stripEdges_ = 0;
    firstTriangle_ = firstVertex_ = 0;
    lastMinus_ = lastPlus_ = 0;
}

} // namespace renderer
