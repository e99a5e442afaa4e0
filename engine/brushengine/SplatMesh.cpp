/*
 * Lays quads, the splats, along a stroke at intervals that follow its width. MakeSplatMesh
 * restarts four random streams from m_randomSeed on each call, so the same input and settings give
 * the same splats. It then walks the running length, blends the point data at each stop, applies
 * jitter and collects centres, axes and colours in lists. TriangulateParticles4Tri turns each
 * entry into five vertices and four triangles. The lists run in step: splat i owns axes 2i and 2i
 * + 1.
 */
#include "engine/brushengine/Stroker.h"

#include <algorithm>
#include <cmath>

namespace BrushEngine {

namespace {

constexpr std::uint64_t kM = 0x576310184f6fa45ull;
constexpr std::uint64_t kA = 0x255992d382208b61ull;

std::uint64_t seedStream(std::uint32_t seed, std::uint32_t stream)
{
    std::uint64_t state = ~std::uint64_t(std::uint32_t(seed + stream)) * kM + kA;
    return state ^ (state >> 32);
}

std::uint32_t draw(std::uint64_t& state)
{
    // This is a linear congruential step modulo 2^64. The top 16 bits are returned, 0 to 65535,
    // because the low bits of such a generator repeat after short periods.
    state = state * kM + kA;
    return std::uint32_t(state >> 48);
}

// In [−1, 1].
float signedDraw(std::uint64_t& state)
{
    return float(draw(state)) * 3.0518044e-5f - 1;
}

// In [−1, 0].
float reductionDraw(std::uint64_t& state)
{
    return float(draw(state)) * -1.5259022e-5f;
}

Vec2f rotate(Vec2f v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.y * c + v.x * s};
}

} // namespace

void Stroker::MakeSplatMesh(const std::vector<Vec2f>& P, const std::vector<Vec2f>& D, const std::vector<float>& W,
                            const std::vector<float>& O, const std::vector<ColorRGBA8>& C, const std::vector<float>& L,
                            SplitMesh& mesh)
{
    m_opacityState = seedStream(m_randomSeed, 0);
    m_rotationState = seedStream(m_randomSeed, 1);
    m_positionState = seedStream(m_randomSeed, 2);
    m_sizeState = seedStream(m_randomSeed, 3);

    const std::size_t n = P.size();
    if (n == 0) {
        return;
    }
    std::vector<Vec2f> centres, axes;
    std::vector<ColorRGBA8> multiplyColors, addColors;
    // Only a hint: a stroke whose length is not a sane number must not ask for a huge reservation.
    const float length = L[n - 1];
    const std::size_t reserve = length >= 0 && length < 1e6f ? std::size_t(length) + 10 : 10;
    centres.reserve(reserve);
    axes.reserve(2 * reserve);
    multiplyColors.reserve(reserve);
    addColors.reserve(reserve);
    const ColorRGBA8 addColor = ColorRGBA8::FromPacked(m_addColor);

    auto jitterOpacity = [this](float o) {
        // No draw is made when a jitter is off, and each kind has its own stream, so turning one
        // on leaves the sequences of the others unchanged. At m_randomOpacity 0.5 the result lies
        // between o / 2 and o.
        return m_randomOpacity != 0 ? o * (1 + m_randomOpacity * reductionDraw(m_opacityState)) : o;
    };
    auto jitterSize = [this](float z) {
        if (m_randomSize != 0) {
            z = z * (1 + m_randomSize * reductionDraw(m_sizeState));
            z = std::max(z, m_minimumHalfWidth);
        }
        return z;
    };
    auto jitterRotation = [this](Vec2f axis) {
        return m_randomRotation != 0 ? rotate(axis, m_randomRotation * signedDraw(m_rotationState)) : axis;
    };
    auto addSplat = [&](Vec2f centre, Vec2f axis, float z, ColorRGBA8 color) {
        centres.push_back(centre);
        axes.push_back(z * axis);
        axes.push_back(m_aspect * z * Perp(axis));
        multiplyColors.push_back(color);
        addColors.push_back(addColor);
    };

    // Fewer than three points give one splat at P[0], in m_color rather than C[0], with (1, 0) as
    // its axis before jitter.
    if (n < 3) {
        Vec2f centre = P[0];
        if (m_randomPosition != 0 && m_randomPositionXY) {
            const float r1 = signedDraw(m_positionState);
            const float r2 = signedDraw(m_positionState);
            centre += Vec2f{m_randomPosition * m_width * r1, m_randomPosition * m_width * r2};
        }
        const Vec2f axis = jitterRotation(Vec2f{1, 0});
        const float o = jitterOpacity(O[0]);
        const float z = jitterSize(W[0]);
        addSplat(centre, axis, z, WithOpacity(ColorRGBA8::FromPacked(m_color), o));
    } else {
        Vec2f fixedAxis{1, 0};
        if (m_rotateInitial && LengthSquared(D[0]) > 0.0001f) {
            fixedAxis = Unit(D[0]);
        }
        // The walk starts at 0, so L must start there too: with L[0] above 0 no segment would hold
        // s and no splat would be made.
        float s = 0;
        std::size_t j = 0;
        for (;;) {
            // j never goes back, as s only grows. A segment includes its start but not its end, so
            // s on a shared point belongs to the later segment, a segment of zero length is passed
            // over, and s at or past the last length ends the walk.
            while (j < n - 1 && !(L[j] <= s && s < L[j + 1])) {
                ++j;
            }
            if (j >= n - 1) {
                break;
            }
            const float segment = L[j + 1] - L[j];
            const float t = segment != 0 ? (s - L[j]) / segment : 0;
            Vec2f centre = (1 - t) * P[j] + t * P[j + 1];
            if (m_randomPosition != 0) {
                const float k = m_randomPosition * m_width * 0.5f;
                // Scatter goes along both axes or only across the stroke. A width of 20 and
                // m_randomPosition 1 give up to 10 either way.
                if (m_randomPositionXY) {
                    const float r1 = signedDraw(m_positionState);
                    const float r2 = signedDraw(m_positionState);
                    centre += Vec2f{k * r1, k * r2};
                } else {
                    const float r = signedDraw(m_positionState);
                    const Vec2f e = Unit((1 - t) * D[j] + t * D[j + 1]);
                    centre += m_randomPosition * m_width * r * 0.5f * Perp(e);
                }
            }
            Vec2f axis = m_rotate ? Unit((1 - t) * D[j] + t * D[j + 1]) : fixedAxis;
            axis = jitterRotation(axis);
            const float o = jitterOpacity((1 - t) * O[j] + t * O[j + 1]);
            const float z = jitterSize((1 - t) * W[j] + t * W[j + 1]);
            addSplat(centre, axis, z, WithOpacity(BlendColor(C[j], C[j + 1], t), o));
            // The step uses the jittered size, so smaller splats sit closer: spacing 0.25, aspect
            // 1 and z 10 give 5. A zero spacing or size would add nothing to s, hence the least
            // step of 0.5.
            s += std::max(0.5f, m_spacing * m_aspect * 2 * z);
        }
    }
    TriangulateParticles4Tri(centres, axes, multiplyColors, addColors, mesh);
}

void Stroker::TriangulateParticles4Tri(const std::vector<Vec2f>& centres, const std::vector<Vec2f>& axes,
                                       const std::vector<ColorRGBA8>& multiplyColors,
                                       const std::vector<ColorRGBA8>& addColors, SplitMesh& mesh) const
{
    const float v0 = m_vflip ? 1 : 0, v1 = m_vflip ? 0 : 1;
    for (std::size_t i = 0; i < centres.size(); ++i) {
        // A splat adds five vertices, so 65530 is the largest count that still leaves room: it
        // ends at 65535, within reach of 16-bit indices.
        if (mesh.vertices->size() >= 65531) {
            mesh.AllocNewBuffers();
        }
        const Vec2f c = centres[i], a = axes[2 * i], b = axes[2 * i + 1];
        // The axes are perpendicular, so a + b is as long as a - b and e serves for all four
        // corners.
        const float e = Length(a + b);
        const ColorRGBA8 m = multiplyColors[i], add = addColors[i];
        const auto base = std::uint16_t(mesh.vertices->size());
        auto& v = *mesh.vertices;
        v.push_back({c - a - b, {0, v0}, m, add, e, e});
        v.push_back({c + a - b, {1, v0}, m, add, e, e});
        v.push_back({c + a + b, {1, v1}, m, add, e, e});
        v.push_back({c - a + b, {0, v1}, m, add, e, e});
        v.push_back({c, {0.5f, 0.5f}, m, add, 0, e});
        const std::uint16_t corners[4][3] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
        for (const auto& triangle : corners) {
            for (std::uint16_t corner : triangle) {
                mesh.indices->push_back(std::uint16_t(base + corner));
            }
        }
    }
}

} // namespace BrushEngine
