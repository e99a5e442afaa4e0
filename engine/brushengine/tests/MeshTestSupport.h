/*
 * Builds stroke meshes for tests and measures them as pixels. A parameter set and points go
 * through a fresh Stroker to give a SplitMesh, whose index and vertex arrays are matched in pairs.
 * The mesh can be checked for valid indices, or filled into an 8-bit coverage surface and compared
 * with the same polyline stroked by cairo. The comparison gives one overlap ratio, and pictures
 * can be written for viewing by eye.
 */
#pragma once

#include "engine/brushengine/Stroker.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace brushengine_test {

using namespace BrushEngine;

// Uses a new Stroker for each call, so no settings carry over between meshes. The caller owns the
// result.
inline std::unique_ptr<SplitMesh> triangulate(const Parameters& p, const std::vector<Vec2f>& points,
                                              const std::vector<float>& pressures = {},
                                              const std::vector<ColorRGBA8>& colors = {})
{
    Stroker stroker;
    stroker.Setup(p);
    auto mesh = std::make_unique<SplitMesh>();
    // Speeds need one entry per point even where a test has no use for them, so zeros are passed.
    stroker.Triangulate(points, std::vector<float>(points.size(), 0), pressures, {}, colors, {}, *mesh);
    return mesh;
}

// Every index of a pair points into that pair's vertices, and triangles are whole.
inline void expectIndicesInPairs(const SplitMesh& mesh)
{
    // A failed ASSERT leaves only this helper; the calling test goes on. It guards the loop, which
    // uses one index for both arrays.
    ASSERT_EQ(mesh.indexArrays.size(), mesh.vertexArrays.size());
    for (std::size_t pair = 0; pair < mesh.indexArrays.size(); ++pair) {
        const auto& indices = *mesh.indexArrays[pair];
        const std::size_t vertexCount = mesh.vertexArrays[pair]->size();
        // Indices are 16 bits wide and reach vertices 0 to 65535, so a pair can address at most
        // 65536.
        EXPECT_LE(vertexCount, 65536u);
        EXPECT_EQ(indices.size() % 3, 0u);
        std::size_t bad = 0;
        for (std::uint16_t i : indices) {
            // Bad indices are counted rather than checked one by one, so a broken pair reports one
            // failure instead of thousands.
            bad += i >= vertexCount;
        }
        EXPECT_EQ(bad, 0u) << "pair " << pair;
    }
}

// An A8 surface of a size, with a helper to read coverage.
class Coverage {
public:
    Coverage(int width, int height)
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height)), m_width(width), m_height(height)
    {
    }
    ~Coverage() { cairo_surface_destroy(m_surface); }
    // The destructor releases the surface, so a copy would release it twice.
    Coverage(const Coverage&) = delete;
    Coverage& operator=(const Coverage&) = delete;

    cairo_surface_t* surface() const { return m_surface; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int at(int x, int y) const
    {
        // Cairo may hold drawing back; it must be flushed before the pixel memory is read
        // directly. The coordinates are not checked, so they must lie inside the surface.
        cairo_surface_flush(m_surface);
        // Rows may be padded, so the offset uses the stride and not the width.
        return cairo_image_surface_get_data(m_surface)[y * cairo_image_surface_get_stride(m_surface) + x];
    }

private:
    cairo_surface_t* m_surface;
    int m_width, m_height;
};

// The mesh's triangles, each wound the same way, filled as one path: the union of the triangles.
inline void fillMesh(const SplitMesh& mesh, Coverage& out)
{
    cairo_t* cr = cairo_create(out.surface());
    for (std::size_t pair = 0; pair < mesh.indexArrays.size(); ++pair) {
        const auto& v = *mesh.vertexArrays[pair];
        const auto& idx = *mesh.indexArrays[pair];
        for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
            Vec2f a = v[idx[t]].position, b = v[idx[t + 1]].position, c = v[idx[t + 2]].position;
            const float area = Cross(b - a, c - a);
            // A triangle with no area covers nothing and has no winding to correct.
            if (area == 0) {
                continue;
            }
            if (area < 0) {
                // Swapping two corners reverses the winding. Without this, two overlapping
                // triangles wound opposite ways would add up to 0 and leave a hole.
                std::swap(b, c);
            }
            cairo_move_to(cr, a.x, a.y);
            cairo_line_to(cr, b.x, b.y);
            cairo_line_to(cr, c.x, c.y);
            cairo_close_path(cr);
        }
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // One fill for the whole path avoids seams. Filled separately, two triangles that each cover
    // half of a pixel on their shared edge would give 0.5 + 0.5 × 0.5 = 0.75 instead of full
    // coverage.
    cairo_fill(cr);
    cairo_destroy(cr);
}

// Draws the reference shape. At least one point is required, as the first is read without a check.
inline void strokePolyline(const std::vector<Vec2f>& points, float width, Coverage& out)
{
    cairo_t* cr = cairo_create(out.surface());
    cairo_set_line_width(cr, width);
    // Square caps reach half the width past each end, as the ribbon's cap rows do.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) {
        cairo_line_to(cr, points[i].x, points[i].y);
    }
    cairo_stroke(cr);
    cairo_destroy(cr);
}

// Σ min / Σ max of the two coverages.
inline double intersectionOverUnion(const Coverage& a, const Coverage& b)
{
    // Both surfaces must have the same size, since the loops use only the first one's. A pixel
    // with 255 in one and 51 in the other adds 51 to the first sum and 255 to the second, a ratio
    // of 0.2. Two blank surfaces count as a full match.
    double both = 0, either = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            both += std::min(a.at(x, y), b.at(x, y));
            either += std::max(a.at(x, y), b.at(x, y));
        }
    }
    return either > 0 ? both / either : 1;
}

// With PELLOC_TEST_PNG_DIR set, writes the mesh's coverage in red over the reference's in green (yellow
// where they agree), and the mesh's triangle edges in white when asked.
inline void writeForInspection(const std::string& name, const Coverage& mesh, const Coverage* reference,
                               const SplitMesh* edges = nullptr, int zoom = 1)
{
    const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
    // An unset or empty variable ends the call here, so ordinary test runs write no files.
    if (!dir || !*dir) {
        return;
    }
    const int w = mesh.width() * zoom, h = mesh.height() * zoom;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        // RGB24 stores each pixel in a 32-bit word with red in bits 16 to 23, green in 8 to 15 and
        // blue in 0 to 7.
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            // Integer division repeats each source pixel as a zoom × zoom block.
            const std::uint32_t r = std::uint32_t(mesh.at(x / zoom, y / zoom));
            const std::uint32_t g = reference ? std::uint32_t(reference->at(x / zoom, y / zoom)) : r;
            const std::uint32_t b = reference ? 0 : r;
            row[x] = r << 16 | g << 8 | b;
        }
    }
    // Cairo has to be told that the pixels were changed directly before it draws on them again.
    cairo_surface_mark_dirty(s);
    if (edges) {
        cairo_t* cr = cairo_create(s);
        cairo_scale(cr, zoom, zoom);
        cairo_set_line_width(cr, 0.6 / zoom);
        cairo_set_source_rgba(cr, 0.2, 0.4, 1, 0.9);
        for (std::size_t pair = 0; pair < edges->indexArrays.size(); ++pair) {
            const auto& v = *edges->vertexArrays[pair];
            const auto& idx = *edges->indexArrays[pair];
            for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
                cairo_move_to(cr, v[idx[t]].position.x, v[idx[t]].position.y);
                cairo_line_to(cr, v[idx[t + 1]].position.x, v[idx[t + 1]].position.y);
                cairo_line_to(cr, v[idx[t + 2]].position.x, v[idx[t + 2]].position.y);
                cairo_close_path(cr);
            }
        }
        cairo_stroke(cr);
        cairo_destroy(cr);
    }
    // The status is not looked at, so a picture that cannot be written does not fail a test.
    cairo_surface_write_to_png(s, (std::string(dir) + "/" + name + ".png").c_str());
    cairo_surface_destroy(s);
}

} // namespace brushengine_test
