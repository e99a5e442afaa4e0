/*
 * Turns a brush's parameters and a prepared stroke into the per-point data that meshes are built
 * from. Setup stores the parameters as working settings. Triangulate passes the stroke through
 * PreTriangulate, which derives arc lengths, directions, half-widths, opacities and colours, and
 * then picks the mesh maker by mode and version. Setup has to come first, because a default
 * Stroker has a mode that meshes nothing. SplitMesh receives the output in pairs of buffers.
 */
#include "engine/brushengine/Stroker.h"

#include <algorithm>
#include <cmath>

namespace BrushEngine {

namespace {

constexpr float kPi = 3.1415927f;

float clampf(float v, float lo, float hi)
{
    return std::min(std::max(v, lo), hi);
}

} // namespace

SplitMesh::SplitMesh()
{
    AllocNewBuffers();
}

// Starts a new pair and aims indices and vertices at it; earlier pairs stay in the arrays. The
// constructor calls this too, so the two pointers are set from the start. They stay valid while
// the outer arrays grow, because each buffer is a separate heap object, but a pointer copied
// before this call still refers to the older pair.
void SplitMesh::AllocNewBuffers()
{
    indexArrays.push_back(std::make_unique<std::vector<std::uint16_t>>());
    vertexArrays.push_back(std::make_unique<std::vector<Vertex>>());
    indices = indexArrays.back().get();
    vertices = vertexArrays.back().get();
    vertices->reserve(4096);
    indices->reserve(12288);
}

std::size_t SplitMesh::TotalIndices() const
{
    std::size_t total = 0;
    for (const auto& array : indexArrays) {
        total += array->size();
    }
    return total;
}

float ModFuncLinear(float x)
{
    return x;
}

// Like the other ramps, takes 0 to 0 and 1 to 1. It is flat at both ends: 0.25 gives about 0.146.
float ModFuncCosineSmooth(float x)
{
    return (1 - std::cos(kPi * x)) / 2;
}

// Rises steeply at first and levels off at 1: 0.5 gives about 0.707.
float ModFuncSine(float x)
{
    return std::sin(kPi * x / 2);
}

float ModFuncSmoothstep(float x)
{
    return x * x * (3 - 2 * x);
}

bool Stroker::Setup(const Parameters& p)
{
    m_monochrome = p.ReadFlag("monochrome", true);
    // The default colour depends on m_monochrome, so that flag has to be read first.
    m_color = p.ReadUnsigned("color", m_monochrome ? 0xFF000000u : 0xFF7F7F7Fu);
    m_addColor = p.ReadUnsigned("addcolor", 0);
    m_width = p.ReadFloat("width", 1);
    // minwidth is a percentage of the half-width: width 20 with the default 10 gives a minimum of
    // 1.
    m_minimumHalfWidth = m_width * 0.5f * p.ReadFloat("minwidth", 10) / 100;
    m_spacing = p.ReadFloat("spacing", 100) / 100;

    m_aspect = 1;
    const float sourceAspect = p.ReadFloat("sourceaspect", 0);
    if (sourceAspect != 0) {
        // A nonzero sourceaspect wins over the texture. Otherwise the aspect is height over width,
        // so an image 64 wide and 32 high gives 0.5, and without a usable image it stays 1.
        m_aspect = sourceAspect;
    } else if (const Value* texture = p.Find("maintexture")) {
        // An image without columns has no aspect either.
        if (const Image* image = texture->image(); image && image->width) {
            m_aspect = float(image->height) / float(image->width);
        }
    }

    m_rotate = p.ReadFlag("rotate", false);
    m_fade = p.ReadFlag("fade", false);
    m_taper = p.ReadFlag("taper", false);
    m_vflip = p.ReadFlag("vflip", true);
    m_opacity = p.ReadFloat("opacity", 100) / 100;
    m_splitMode = p.ReadSplitMode("split", kSplitModeNone);
    m_randomPosition = p.ReadFloat("randposition", 0) / 100;
    m_randomRotation = p.ReadFloat("randrotation", 0) / 180 * kPi;
    m_randomSize = p.ReadFloat("randsize", 0) / 100;
    m_randomOpacity = p.ReadFloat("randopacity", 0) / 100;
    m_randomPositionXY = p.ReadFlag("randpositionxy", true);
    m_rotateInitial = p.ReadFlag("rotateinitial", false);
    m_pressureSetsWidth = p.ReadFlag("pspressurewidth", false);
    m_pressureSetsOpacity = p.ReadFlag("pspressureopacity", false);
    m_zeroPressureWidth = p.ReadFloat("aipressurewidth", 100) / 100;
    // With this scale a pressure of 500 reaches 1, where RespondToInput clamps it.
    m_pressureSetScale = 0.002f;
    m_zeroPressureScale = 0.002f;
    m_widthScale = p.ReadFloat("widthscale", 1);
    m_version = p.ReadUnsigned("version", 1);
    // Brushes below version 2 get seed 0 even when they carry a randseed, so the version must be
    // known by now.
    m_randomSeed = m_version >= 2 ? p.ReadUnsigned("randseed", 0) : 0;
    m_speedOpacity = p.ReadFloat("velocityopacity", 0) / 100;
    m_speedWidth = p.ReadFloat("velocitywidth", 0) / 100;
    m_speedScale = 0.0005f;
    m_pressureWidth = p.ReadFloat("pressurewidth", 0) / 100;
    m_pressureOpacity = p.ReadFloat("pressureopacity", 0) / 100;
    m_pressureScale = 0.002f;
    m_opacityBounds[0] = 0;
    m_opacityBounds[1] = 1;
    m_halfWidthBounds[0] = m_widthScale * 0.5f;
    m_halfWidthBounds[1] = m_widthScale * 500;
    m_mode = p.ReadStrokeMode("mode", kStrokeModeEnded);
    m_wrapMode = p.ReadWrapMode("wrapmode", kWrapModeRepeat);
    m_setUp = true;
    return true;
}

// Needs at least one point and one arc length per point, in ascending order. Positions before the
// start or past the end give the end points. The hint is the index where the search begins; one
// out of range is replaced by the middle.
Vec2f Stroker::EvalLineSegements_Broken(const std::vector<Vec2f>& P, const std::vector<float>& L, float s, int hint)
{
    const int n = int(P.size());
    if (s <= L[0]) {
        return P[0];
    }
    if (s >= L[n - 1]) {
        return P[n - 1];
    }
    if (hint < 0 || hint >= n) {
        hint = n / 2;
    }
    if (L[hint] <= s) {
        for (int j = hint; j < n - 1; ++j) {
            // The first later point beyond s closes the segment, so L[j] <= s < L[j + 1] and the
            // divisor is positive even among coincident points. With lengths 0, 10, 20, s = 12.5
            // and hint 1, t is 0.25.
            if (L[j + 1] > s) {
                const float t = (s - L[j]) / (L[j + 1] - L[j]);
                return P[j] * (1 - t) + P[j + 1] * t;
            }
        }
        return P[n - 1];
    }
    for (int j = hint - 1; j >= 1; --j) {
        if (L[j] <= s) {
            const float t = (s - L[j]) / (L[j] - L[j + 1]);
            return P[j] * (1 - t) + P[j + 1] * t;
        }
    }
    return P[0];
}

// Scales the values within d of either end by the chosen ramp, which reaches 0 at the end itself.
// Where the two ramps overlap both apply: lengths 0, 5, 10 with d = 10 and the linear ramp leave
// factors 0, 0.25, 0. With d at 0 or below neither loop runs, so nothing is divided by it.
void Stroker::ModulateEnds(std::vector<float>& values, const std::vector<float>& L, float d, ModulateFunction function)
{
    // The entries stand in the order of ModulateFunction, whose value is the index.
    static float (*const functions[])(float) = {ModFuncLinear, ModFuncCosineSmooth, ModFuncSine, ModFuncSmoothstep};
    const auto f = functions[function];
    const std::size_t n = values.size();
    if (n == 0) {
        return;
    }
    for (std::size_t k = 0; k < n && L[k] < d; ++k) {
        values[k] *= f(L[k] / d);
    }
    const float total = L[n - 1];
    for (std::size_t k = n; k-- > 0 && total - L[k] < d;) {
        values[k] *= f((total - L[k]) / d);
    }
}

namespace {

// Each point's arc length along the polyline, from the first point.
void strokerArcLengths(const std::vector<Vec2f>& P, std::vector<float>& L)
{
    // L must arrive empty: the sum below reads L[k] as the length of point k.
    L.push_back(0);
    for (std::size_t k = 0; k + 1 < P.size(); ++k) {
        L.push_back(L[k] + Length(P[k + 1] - P[k]));
    }
}

// Version 2 and later: each point's direction from its neighbours (across a turn back, square to the way out),
// smoothed twice with the neighbours'.
void strokerSmoothDirections(const std::vector<Vec2f>& P, std::vector<Vec2f>& D)
{
    const std::size_t n = P.size();
    D.resize(n);
    // Needs two points or more, which the degenerate test in PreTriangulate ensures.
    D[0] = Unit(P[1] - P[0]);
    D[n - 1] = Unit(P[n - 1] - P[n - 2]);
    for (std::size_t k = 1; k + 1 < n; ++k) {
        const Vec2f in = Unit(P[k] - P[k - 1]);
        const Vec2f out = Unit(P[k + 1] - P[k]);
        // Beyond about 154 degrees of turn the neighbours may nearly coincide and their difference
        // says little. Going in along (1, 0) and out along (-1, 0) gives (0, 1).
        D[k] = Dot(in, out) < -0.9f ? Vec2f{out.y, -out.x} : Unit(P[k + 1] - P[k - 1]);
    }
    for (int pass = 0; pass < 2; ++pass) {
        D[0] = Unit(D[0] + D[1]);
        for (std::size_t k = 1; k + 1 < n; ++k) {
            // Works in place, so D[k - 1] already holds this pass's value while D[k + 1] holds the
            // previous one.
            D[k] = Unit(D[k] + 0.5f * D[k - 1] + 0.5f * D[k + 1]);
        }
        D[n - 1] = Unit(D[n - 2] + D[n - 1]);
    }
}

// Version 1: each point's direction between the polyline 16 units behind it and 16 ahead, as version-1 brushes
// have always evaluated them.
void strokerFirstDirections(const std::vector<Vec2f>& P, const std::vector<float>& L, std::vector<Vec2f>& D)
{
    for (std::size_t k = 0; k < P.size(); ++k) {
        // Within 16 units of an end the lookup stops at the end point, so the span becomes
        // one-sided there.
        const Vec2f a = Stroker::EvalLineSegements_Broken(P, L, L[k] - 16, int(k));
        const Vec2f b = Stroker::EvalLineSegements_Broken(P, L, L[k] + 16, int(k));
        const Vec2f d = b - a;
        // Both lookups can give the same point; a fixed direction then stands in for the missing
        // one.
        D.push_back(LengthSquared(d) > 0 ? Unit(d) : Vec2f{1, 0});
    }
}

} // namespace

// Fills every output with one entry per point, or leaves all empty for an empty stroke. The
// outputs must be different objects from the inputs, since they are cleared before the inputs are
// read.
void Stroker::PreTriangulate(const std::vector<Vec2f>& P, const std::vector<float>& pressures,
                             const std::vector<float>& speeds, const std::vector<ColorRGBA8>& colors,
                             const std::vector<float>& widthOffsets, std::vector<Vec2f>& D, std::vector<float>& W,
                             std::vector<float>& O, std::vector<float>& L, std::vector<ColorRGBA8>& C) const
{
    const std::size_t n = P.size();
    D.clear();
    W.clear();
    O.clear();
    L.clear();
    C.clear();
    if (n == 0) {
        return;
    }
    D.reserve(n);
    W.reserve(n);
    O.reserve(n);
    L.reserve(n);
    C.reserve(n);

    // Pressures that are all zero count as none, as does a list of the wrong length. Otherwise a
    // device without pressure would shrink the stroke to its minimum when pressure sets the width.
    const bool hasPressure =
        pressures.size() == n && std::any_of(pressures.begin(), pressures.end(), [](float p) { return p != 0; });

    strokerArcLengths(P, L);

    // A single point or a stroke at most 1 unit long has no useful direction or room for ramps. It
    // gets a fixed direction, and taper or fade starts it at zero instead.
    const bool degenerate = n < 2 || L[n - 1] <= 1;
    if (degenerate) {
        D.assign(n, Vec2f{1, 0});
        W.assign(n, m_taper ? 0 : m_width * 0.5f);
        O.assign(n, m_fade ? 0 : m_opacity);
    } else {
        if (m_version >= 2) {
            strokerSmoothDirections(P, D);
        } else {
            strokerFirstDirections(P, L, D);
        }
        W.assign(n, m_width * 0.5f);
        O.assign(n, m_opacity);
    }

    RespondToInput(pressures, hasPressure, speeds, W, O);

    if (!degenerate) {
        // Taper covers two widths at each end and fade one. This follows the minimum applied in
        // RespondToInput, so the ends can become thinner than that minimum, down to the final
        // clamp.
        if (m_taper) {
            ModulateEnds(W, L, m_width * 2, kModFuncSmoothstep);
        }
        if (m_fade) {
            ModulateEnds(O, L, m_width, kModFuncLinear);
        }
    }
    // Added after the taper, so the offsets are not scaled down at the ends.
    if (widthOffsets.size() == n) {
        for (std::size_t k = 0; k < n; ++k) {
            W[k] += widthOffsets[k];
        }
    }
    if (colors.size() == n) {
        C = colors;
    } else {
        C.assign(n, ColorRGBA8::FromPacked(m_color));
    }
    for (std::size_t k = 0; k < n; ++k) {
        O[k] = clampf(O[k], m_opacityBounds[0], m_opacityBounds[1]);
        W[k] = clampf(W[k], m_halfWidthBounds[0], m_halfWidthBounds[1]);
    }
}

// Changes W and O in place, one point at a time. When hasPressure is true, pressures must have an
// entry for each point; missing speeds count as 0.
void Stroker::RespondToInput(const std::vector<float>& pressures, bool hasPressure, const std::vector<float>& speeds,
                             std::vector<float>& W, std::vector<float>& O) const
{
    auto respond = [](float value, float k, float b) {
        // Half pressure leaves the value alone, and the sign of k decides which way pressure
        // pushes. For value 10 and k = 0.5, b = 0, 0.5 and 1 give 5, 10 and 15; k = -0.5 gives 15,
        // 10 and 5.
        return k > 0 ? value * (1 - k) + k * (2 * value * b) : value * (1 + k) - 2 * k * value * (1 - b);
    };
    for (std::size_t k = 0; k < W.size(); ++k) {
        if (hasPressure) {
            const float b = clampf(pressures[k] * m_pressureScale, 0, 1);
            if (m_pressureWidth != 0) {
                W[k] = respond(W[k], m_pressureWidth, b);
            }
            if (m_pressureSetsWidth) {
                W[k] *= clampf(pressures[k] * m_pressureSetScale, 0, 1);
            }
            if (m_pressureOpacity != 0) {
                O[k] = respond(O[k], m_pressureOpacity, b);
            }
            if (m_pressureSetsOpacity) {
                O[k] *= clampf(pressures[k] * m_pressureSetScale, 0, 1);
            }
        }
        // Speed 2000 maps to 1, and the effect stops growing at 16000. With width 10 and
        // m_speedWidth 0.5, speed 2000 adds 5 to the half-width.
        const float speed = k < speeds.size() ? clampf(speeds[k] * m_speedScale, 0, 8) : 0;
        if (m_speedWidth != 0) {
            W[k] += speed * m_speedWidth * m_width;
        }
        if (m_speedOpacity != 0) {
            O[k] += speed * m_speedOpacity;
        }
        if (m_zeroPressureWidth != 1) {
            const float a = m_zeroPressureWidth;
            if (hasPressure) {
                const float m = clampf(m_zeroPressureScale * pressures[k], 0, 1);
                // Blends from a at zero pressure to 1 at full pressure.
                W[k] *= m + a * (1 - m);
            } else {
                // Without pressure the stroke gets the factor that half pressure would give: a =
                // 0.2 yields 0.6.
                W[k] *= a * 0.5f + 0.5f;
            }
        }
        W[k] = std::max(W[k], m_minimumHalfWidth);
    }
}

// The unnamed vector is ignored. Version 0 and 1 brushes share the first ribbon maker, matching
// the version test that chose their directions in PreTriangulate. Modes without a case leave the
// mesh as it was.
void Stroker::Triangulate(const std::vector<Vec2f>& positions, const std::vector<float>& speeds,
                          const std::vector<float>& pressures, const std::vector<Vec2f>&,
                          const std::vector<ColorRGBA8>& colors, const std::vector<float>& widthOffsets,
                          SplitMesh& mesh)
{
    std::vector<Vec2f> D;
    std::vector<float> W, O, L;
    std::vector<ColorRGBA8> C;
    PreTriangulate(positions, pressures, speeds, colors, widthOffsets, D, W, O, L, C);
    switch (m_mode) {
    case kStrokeModeEnded:
    case kStrokeModeVector:
        if (m_version < 2) {
            MakeRibbonMesh(positions, D, W, O, C, L, mesh);
        } else {
            MakeRibbonMesh2(positions, D, W, O, C, L, mesh);
        }
        break;
    case kStrokeModeSplat:
        MakeSplatMesh(positions, D, W, O, C, L, mesh);
        break;
    default:
        break;
    }
}

} // namespace BrushEngine
