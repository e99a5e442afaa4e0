#pragma once

#include "engine/brushengine/Geometry.h"
#include "engine/brushengine/Parameters.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace BrushEngine {

// One mesh vertex; the ribbon programs bind its members as a_pos, a_uv, a_mul, a_add, a_distance, a_width.
struct Vertex {
    Vec2f position;
    Vec2f uv; // u along the stroke in texture lengths, v across
    ColorRGBA8 multiplyColor;
    ColorRGBA8 addColor;
    float distance = 0; // from the centre line or splat centre
    float width = 0;    // the extent distance is measured against
};
static_assert(sizeof(Vertex) == 32, "the programs read vertices with a 32-byte stride");

// A mesh in pairs of buffers, so that every index fits 16 bits; indices count from their own pair's vertices.
class SplitMesh {
public:
    SplitMesh();
    SplitMesh(const SplitMesh&) = delete;
    SplitMesh& operator=(const SplitMesh&) = delete;

    void AllocNewBuffers();
    std::size_t TotalIndices() const;

    std::vector<std::uint16_t>* indices = nullptr;
    std::vector<Vertex>* vertices = nullptr;
    std::vector<std::unique_ptr<std::vector<std::uint16_t>>> indexArrays;
    std::vector<std::unique_ptr<std::vector<Vertex>>> vertexArrays;
    float ribbonLength = 0;
};

// One row of a first-generation ribbon.
struct PreVertex {
    Vec2f position;
    Vec2f offset; // to the first side; the second side is at position − offset
    float u = 0;
    float halfWidth = 0;
    ColorRGBA8 color;
};

// One row of a second-generation ribbon.
struct PreVertex2 {
    Vec2f position;
    Vec2f firstOffset;
    Vec2f secondOffset;
    float u = 0;
    float firstHalfWidth = 0;
    float secondHalfWidth = 0;
    ColorRGBA8 color;
};

enum ModulateFunction { kModFuncLinear = 0, kModFuncCosineSmooth = 1, kModFuncSine = 2, kModFuncSmoothstep = 3 };

float ModFuncLinear(float x);
float ModFuncCosineSmooth(float x);
float ModFuncSine(float x);
float ModFuncSmoothstep(float x);

// One brush's meshing state: set up from its parameters, it turns prepared strokes into meshes.
class Stroker {
public:
    using Run = std::pair<std::uint32_t, std::uint32_t>; // first point, point count

    Stroker() = default;

    bool Setup(const Parameters& parameters);

    // Speeds one per point; pressures, colours and width offsets one per point or empty. The spare vectors
    // are carried for the caller and never read.
    void Triangulate(const std::vector<Vec2f>& positions, const std::vector<float>& speeds,
                     const std::vector<float>& pressures, const std::vector<Vec2f>& spares,
                     const std::vector<ColorRGBA8>& colors, const std::vector<float>& widthOffsets, SplitMesh& mesh);

    // Per point: unit direction, half-width, opacity, arc length and colour.
    void PreTriangulate(const std::vector<Vec2f>& positions, const std::vector<float>& pressures,
                        const std::vector<float>& speeds, const std::vector<ColorRGBA8>& colors,
                        const std::vector<float>& widthOffsets, std::vector<Vec2f>& directions,
                        std::vector<float>& halfWidths, std::vector<float>& opacities, std::vector<float>& arcLengths,
                        std::vector<ColorRGBA8>& outColors) const;

    // Polyline position at arc length s as version-1 brushes have always evaluated it: the backward search
    // divides by L[j] − L[j + 1], which puts the point behind P[j]. Drawings made with them rely on it.
    static Vec2f EvalLineSegements_Broken(const std::vector<Vec2f>& points, const std::vector<float>& arcLengths,
                                          float s, int hint);
    static void ModulateEnds(std::vector<float>& values, const std::vector<float>& arcLengths, float distance,
                             ModulateFunction function);

    // Splats.
    void MakeSplatMesh(const std::vector<Vec2f>& P, const std::vector<Vec2f>& D, const std::vector<float>& W,
                       const std::vector<float>& O, const std::vector<ColorRGBA8>& C, const std::vector<float>& L,
                       SplitMesh& mesh);
    void TriangulateParticles4Tri(const std::vector<Vec2f>& centres, const std::vector<Vec2f>& axes,
                                  const std::vector<ColorRGBA8>& multiplyColors,
                                  const std::vector<ColorRGBA8>& addColors, SplitMesh& mesh) const;

    // First-generation ribbons.
    void MakeRibbonMesh(const std::vector<Vec2f>& P, const std::vector<Vec2f>& D, const std::vector<float>& W,
                        const std::vector<float>& O, const std::vector<ColorRGBA8>& C, const std::vector<float>& L,
                        SplitMesh& mesh) const;
    static std::uint32_t ComputeSplits(const std::vector<Vec2f>& P, const std::vector<Vec2f>& D,
                                       const std::vector<float>& W, const std::vector<float>& L, std::vector<Run>& runs,
                                       float margin = 0.05f, float widthFactor = 1);
    static int CheckNeedSubdiv(Vec2f a, Vec2f b, Vec2f na, Vec2f nb);
    static void SlerpOnSpine(const PreVertex& a, const PreVertex& b, int count, std::vector<PreVertex>& out);
    static void MeshSpine(const PreVertex* rows, std::size_t rowCount, bool fixCorners, SplitMesh& mesh, float firstV,
                          float secondV);
    // Moves the side vertices between first and last (count of them, three vertices apart) onto the line
    // between those two.
    static void FixCorner(std::vector<Vertex>& vertices, std::size_t first, std::size_t last, std::size_t count);

    // Second-generation ribbons.
    void MakeRibbonMesh2(const std::vector<Vec2f>& P, const std::vector<Vec2f>& D, const std::vector<float>& W,
                         const std::vector<float>& O, const std::vector<ColorRGBA8>& C, const std::vector<float>& L,
                         SplitMesh& mesh) const;
    static void MeshSpine2(const PreVertex2* rows, std::size_t rowCount, SplitMesh& mesh, float firstV, float secondV);

    bool isSetUp() const { return m_setUp; }
    StrokeMode mode() const { return m_mode; }
    WrapMode wrapMode() const { return m_wrapMode; }
    std::uint32_t version() const { return m_version; }
    std::uint32_t color() const { return m_color; }
    float width() const { return m_width; }
    float minimumHalfWidth() const { return m_minimumHalfWidth; }
    float aspect() const { return m_aspect; }
    float opacity() const { return m_opacity; }
    std::uint32_t randomSeed() const { return m_randomSeed; }

private:
    // The half widths and opacities as pressure (when the stroke has any) and speed change them, point by point.
    void RespondToInput(const std::vector<float>& pressures, bool hasPressure, const std::vector<float>& speeds,
                        std::vector<float>& halfWidths, std::vector<float>& opacities) const;

    std::uint32_t m_color = 0xFF000000u;
    std::uint32_t m_addColor = 0;
    float m_width = 1;
    float m_minimumHalfWidth = 0.05f;
    float m_spacing = 1;
    float m_aspect = 1;
    bool m_monochrome = true;
    bool m_rotate = false;
    bool m_fade = false;
    bool m_taper = false;
    bool m_vflip = true;
    float m_opacity = 1;
    SplitMode m_splitMode = kSplitModeNone;
    float m_randomPosition = 0;
    float m_randomRotation = 0;
    float m_randomSize = 0;
    float m_randomOpacity = 0;
    bool m_randomPositionXY = true;
    bool m_rotateInitial = false;
    bool m_pressureSetsWidth = false;
    bool m_pressureSetsOpacity = false;
    float m_zeroPressureWidth = 1;
    float m_pressureSetScale = 0.002f;
    float m_zeroPressureScale = 0.002f;
    float m_widthScale = 1;
    std::uint64_t m_positionState = 0;
    std::uint64_t m_rotationState = 0;
    std::uint64_t m_sizeState = 0;
    std::uint64_t m_opacityState = 0;
    std::uint32_t m_randomSeed = 0;
    float m_speedOpacity = 0;
    float m_speedWidth = 0;
    float m_speedScale = 0.0005f;
    float m_pressureWidth = 0;
    float m_pressureOpacity = 0;
    float m_pressureScale = 0.002f;
    float m_opacityBounds[2] = {0, 1};
    float m_halfWidthBounds[2] = {0.5f, 500};
    StrokeMode m_mode = kStrokeModeNone; // a stroker never set up meshes nothing
    WrapMode m_wrapMode = kWrapModeRepeat;
    bool m_setUp = false;
    std::uint32_t m_version = 1;
};

} // namespace BrushEngine
