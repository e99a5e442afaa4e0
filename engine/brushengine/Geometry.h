#pragma once

#include <cmath>
#include <cstdint>

namespace BrushEngine {

struct Vec2f {
    float x = 0;
    float y = 0;

    friend Vec2f operator+(Vec2f a, Vec2f b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2f operator-(Vec2f a, Vec2f b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2f operator-(Vec2f a) { return {-a.x, -a.y}; }
    friend Vec2f operator*(Vec2f a, float s) { return {a.x * s, a.y * s}; }
    friend Vec2f operator*(float s, Vec2f a) { return {a.x * s, a.y * s}; }
    friend Vec2f operator/(Vec2f a, float s) { return {a.x / s, a.y / s}; }
    Vec2f& operator+=(Vec2f b) { return *this = *this + b; }
    friend bool operator==(Vec2f a, Vec2f b) { return a.x == b.x && a.y == b.y; }
};

inline float Dot(Vec2f a, Vec2f b)
{
    return a.x * b.x + a.y * b.y;
}
inline float Cross(Vec2f a, Vec2f b)
{
    return a.x * b.y - a.y * b.x;
}
inline float LengthSquared(Vec2f a)
{
    return Dot(a, a);
}
inline float Length(Vec2f a)
{
    return std::sqrt(LengthSquared(a));
}
// A vector without length has no direction; it stays (0, 0) rather than turning into NaNs that would poison
// every vertex built from it.
inline Vec2f Unit(Vec2f a)
{
    const float length = Length(a);
    return length > 0 ? a / length : Vec2f{};
}
// The side direction of a stroke running along d.
inline Vec2f Perp(Vec2f d)
{
    return {d.y, -d.x};
}
inline Vec2f Lerp(Vec2f a, Vec2f b, float t)
{
    return (1 - t) * a + t * b;
}
inline float Lerp(float a, float b, float t)
{
    return (1 - t) * a + t * b;
}

// Bytes in memory order red, green, blue, alpha. Packed into one number as
// alpha << 24 | blue << 16 | green << 8 | red.
struct ColorRGBA8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    static constexpr ColorRGBA8 FromPacked(std::uint32_t packed)
    {
        return {std::uint8_t(packed), std::uint8_t(packed >> 8), std::uint8_t(packed >> 16),
                std::uint8_t(packed >> 24)};
    }
    constexpr std::uint32_t Packed() const
    {
        return std::uint32_t(a) << 24 | std::uint32_t(b) << 16 | std::uint32_t(g) << 8 | r;
    }
    friend bool operator==(ColorRGBA8, ColorRGBA8) = default;
};

// Each channel (x × (256 − w) + y × w) >> 8 with w = t × 256 truncated.
inline ColorRGBA8 BlendColor(ColorRGBA8 x, ColorRGBA8 y, float t)
{
    const unsigned w = unsigned(t * 256);
    auto mix = [w](unsigned p, unsigned q) { return std::uint8_t((p * (256 - w) + q * w) >> 8); };
    return {mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), mix(x.a, y.a)};
}

// The colour with its alpha replaced by the integer part of opacity × alpha.
inline ColorRGBA8 WithOpacity(ColorRGBA8 c, float opacity)
{
    c.a = std::uint8_t(opacity * float(c.a));
    return c;
}

// True when the segments ab and cd cross properly; touching, collinear and parallel segments do not.
inline bool IntersectLineSegments(Vec2f a, Vec2f b, Vec2f c, Vec2f d)
{
    const Vec2f ab = b - a;
    if (!(Cross(ab, a - c) * Cross(ab, a - d) < 0)) {
        return false;
    }
    const Vec2f cd = d - c;
    return Cross(c - a, cd) * Cross(c - b, cd) < 0;
}

// A planar cubic Bézier segment.
struct Cubic2f {
    Vec2f p0, p1, p2, p3;

    void InitRaw(Vec2f a, Vec2f b, Vec2f c, Vec2f d);
    void InitTangents(Vec2f t0, Vec2f a, Vec2f b, Vec2f t1, float tension);
    // Flattens into points and params, which must hold 2^levels + 1 entries; returns the count written.
    int Subdivide(float tolerance, Vec2f* points, float* params, int levels) const;
    // Writes the start points of the flat pieces of (a, b, c, d) over [t0, t1]; the end point is not written.
    static int SubdivideCubicRec(Vec2f a, Vec2f b, Vec2f c, Vec2f d, float t0, float t1, float tolerance, Vec2f* points,
                                 float* params, int depth);
};

} // namespace BrushEngine
