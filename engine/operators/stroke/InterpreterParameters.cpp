/*
 * Evaluates the response curves as plain linear blends between stored coefficients, with no state
 * beyond those coefficients. The sign of attrs z picks the branch, attrs y usually drives the
 * blend, and the result scales the nominal width or a base flow.
 */
#include "engine/operators/stroke/InterpreterParameters.h"

namespace operators {

namespace {

// NaN fails both comparisons and gives 0.
float clamp01(float v)
{
    if (v > 1)
        return 1;
    return v > 0 ? v : 0;
}

float lerp(float p, float q, float t)
{
    // This form returns exactly p at t = 0 and q at t = 1 for finite values.
    return (1 - t) * p + t * q;
}

} // namespace

void InterpreterParameters::WidthResponse::assign(float v0, float v1, float v2, float v3)
{
    a0 = v0, a1 = v1, a2 = v2, a3 = v3;
}

float InterpreterParameters::WidthResponse::eval(const geom::Vector<3, float>& attrs, float scale) const
{
    const float t = clamp01(attrs[1] * scale);
    // Zero counts as reported pressure. Attributes (10, 0.5, 0) with scale 1, a2 = 0.2 and a3 = 1
    // give 10 · 0.6 = 6.
    return attrs[2] < 0 ? attrs[0] * lerp(a0, a1, t) : attrs[0] * lerp(a2, a3, t);
}

void InterpreterParameters::FlowResponse1::assign(float v0, float v1, float v2, float v3)
{
    a0 = v0, a1 = v1, a2 = v2, a3 = v3;
}

float InterpreterParameters::FlowResponse1::eval(const geom::Vector<3, float>& attrs, float base, float scale) const
{
    // Here attrs y drives the a0 to a1 blend that attrs z drives below, and a3 stands in for the
    // second blend at its full end.
    if (attrs[2] < 0)
        return a3 * base * lerp(a0, a1, clamp01(attrs[1] * scale));
    return base * lerp(a0, a1, clamp01(attrs[2] * scale)) * lerp(a2, a3, clamp01(attrs[1] * scale));
}

void InterpreterParameters::FlowResponse2::assign(float v0, float v1, float v2, float v3)
{
    a0 = v0, a1 = v1, a2 = v2, a3 = v3;
}

float InterpreterParameters::FlowResponse2::eval(const geom::Vector<3, float>& attrs, float base, float scale) const
{
    const float t = clamp01(attrs[1] * scale);
    return attrs[2] < 0 ? base * lerp(a0, a1, t) : base * lerp(a2, a3, t);
}

void InterpreterParameters::DotWidth::assign(float v0, float v1, float v2)
{
    d0 = v0, d1 = v1, d2 = v2;
}

float InterpreterParameters::DotWidth::eval(const geom::Vector<3, float>& attrs) const
{
    // Without pressure a dot has one fixed factor, d0; attrs y is clamped but not scaled.
    return attrs[2] < 0 ? attrs[0] * d0 : attrs[0] * lerp(d1, d2, clamp01(attrs[1]));
}

void InterpreterParameters::DotFlow::assign(float v0, float v1, float v2)
{
    d0 = v0, d1 = v1, d2 = v2;
}

float InterpreterParameters::DotFlow::eval(const geom::Vector<3, float>& attrs, float base) const
{
    return attrs[2] < 0 ? base * d0 : base * lerp(d1, d2, clamp01(attrs[1]));
}

} // namespace operators
