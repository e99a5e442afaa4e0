/*
 * Gathers swept strips as flat vertex and index arrays before they go to a receiver. The strip
 * layer owns one triangle list, lends it out only as const, and forwards output and release
 * straight to it. Beside the list it keeps 16-bit vertex indices and counters as state carried
 * from one call to the next.
 */
#pragma once

#include "engine/geom/Vector.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace renderer {

class TriDataReceiver;

// Vertices of 8 floats (position, strip coordinates, data) with 16-bit triangle indices.
class TriListBuilder {
public:
    // Eight 4-byte floats make the 32-byte stride that SweptCurveTriDrawer passes on, so the two
    // must change together.
    static constexpr int vertexFloats = 8;

    // A bare pointer with no ownership: if it points into the vertex vector, a push that
    // reallocates leaves it dangling.
    struct VtxRef {
        float* p;
        // Views the first two floats in place, so writing through the result moves the vertex
        // itself.
        geom::Vector<2, float>& pt() const { return *reinterpret_cast<geom::Vector<2, float>*>(p); }
    };

    // Indices past 65535 wrap; callers flush before that.
    std::uint16_t push_vtx(const geom::Vector<2, float>& position, const geom::Vector<3, float>& strip,
                           const geom::Vector<3, float>& data);
    std::size_t push_tri(std::uint16_t i0, std::uint16_t i1, std::uint16_t i2);
    void clear();
    void truncate(std::size_t triangles, std::size_t vertices);
    void output(const TriDataReceiver& receiver) const;

    // Counts whole vertices: 24 floats give 3, and a partial vertex would be rounded away.
    std::size_t vertexCount() const { return vertices_.size() / vertexFloats; }
    std::size_t indexCount() const { return indices_.size(); }
    std::vector<float>& vertices() { return vertices_; }
    const std::vector<float>& vertices() const { return vertices_; }
    const std::vector<std::uint16_t>& indices() const { return indices_; }
    void release();

private:
    std::vector<float> vertices_;
    std::vector<std::uint16_t> indices_;
};

// Strips of quads across a swept curve; each edge is a minus and a plus vertex.
class QuadStripBuilder {
public:
    using Vec2 = geom::Vector<2, float>;
    using Vec3 = geom::Vector<3, float>;

    void begin(const Vec2& minus, const Vec2& plus, const Vec3& data, float u, float v, float w);
    void append_convex(const Vec2& minus, const Vec2& plus, const Vec3& data, float u, float v, float w);
    void assign_back(const Vec2& minus, const Vec2& plus, const Vec3& data, float u, float v, float w);
    TriListBuilder::VtxRef back_vertex(int side);
    int stripEdges() const { return stripEdges_; }
    bool reserveEdges(int n) const;
    void end_strip(float startOffset, float startLimit, float endOffset, float endLimit, int count);
    void abort_strip();
    void clear();
    void output(const TriDataReceiver& receiver) const { builder_.output(receiver); }

    const TriListBuilder& builder() const { return builder_; }
    // Frees the buffers, for the end of a stroke.
    void release() { builder_.release(); }

private:
    TriListBuilder builder_;
    int stripEdges_ = 0;
    std::size_t firstTriangle_ = 0;
    std::size_t firstVertex_ = 0;
    std::uint16_t lastMinus_ = 0;
    std::uint16_t lastPlus_ = 0;
};

} // namespace renderer
