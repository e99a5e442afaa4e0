/*
 * Hands a curve and its stamp data to the swept-curve renderer, and sets up the attributes and
 * uniforms the swept-stamp programs read. Both public sweeps go through one template, which checks
 * the input, derives the tolerances and segment count and picks the triangulation at compile time.
 * Triangles leave through the receiver while the drawn bounds come back to the caller, who can
 * widen them with withFringe.
 */
#include "engine/operators/swept/SweptStroke.h"

#include "engine/gpu/Program.h"

#include "engine/operators/swept/ShaderSnippets.h"
#include "engine/operators/swept/SweptCurveRenderer.h"

namespace renderer {

namespace {

template <bool ortho>
geom::Box<float> sweep(const TriDataReceiver& receiver, const shapes::Curve& curve, const shapes::CurveData& data,
                       geom::Box<float>& clip, float scaleFactor, float width, float dotFlowFactor, float dotScale)
{
    // The degree divides the point count below, and size() - 1 would wrap around on an empty
    // curve.
    if (curve.points.empty() || data.values.empty() || curve.degree <= 0) {
        return geom::Box<float>::empty();
    }
    // A scaleFactor of 2 gives 0.25 curve units, so a larger scale flattens more finely; it must
    // not be zero.
    const float tolerance = 1 / (2 * scaleFactor);
    const geom::Vector<3, float> tolerances{tolerance, 0.1f, 2 * tolerance};
    // Neighbouring pieces share an end point: 7 points of degree 3 make 2 segments, and a single
    // point makes 0, which draws a dot.
    const int segments = int(curve.points.size() - 1) / curve.degree;
    // Data shorter than its curve would be read past its end.
    if (data.degree <= 0 || data.values.size() < std::size_t(data.degree * segments + 1)) {
        return geom::Box<float>::empty();
    }
    SweptCurveRenderer renderer(receiver, curve.degree, data.degree, &clip);
    if constexpr (ortho) {
        return renderer.orthoStroke(curve.points.data(), tolerance, data.values.data(), tolerances, segments, width,
                                    dotFlowFactor, dotScale);
    } else {
        return renderer.circularStroke(curve.points.data(), tolerance, data.values.data(), tolerances, segments, width,
                                       dotFlowFactor, dotScale);
    }
}

} // namespace

geom::Box<float> circularSweep(const TriDataReceiver& receiver, const shapes::Curve& curve,
                               const shapes::CurveData& data, geom::Box<float>& clip, float scaleFactor, float width,
                               float dotFlowFactor, float dotScale)
{
    return sweep<false>(receiver, curve, data, clip, scaleFactor, width, dotFlowFactor, dotScale);
}

geom::Box<float> orthoSweep(const TriDataReceiver& receiver, const shapes::Curve& curve, const shapes::CurveData& data,
                            geom::Box<float>& clip, float scaleFactor, float width, float dotFlowFactor, float dotScale)
{
    return sweep<true>(receiver, curve, data, clip, scaleFactor, width, dotFlowFactor, dotScale);
}

void declareSweptCurveAttributes(gpu::ProgramBridge& bridge)
{
    // The last numbers are byte offsets into the receivers' vertex of 8 floats: position at 0,
    // strip coordinates at 8, data at 20, 32 bytes in all.
    static const gpu::ProgramBridge::AttributeDesc attributes[] = {
        {"xy", gpu::ProgramBridge::Type::Vec2, 1, 0},
        {"uvrs", gpu::ProgramBridge::Type::Vec3, 2, 8},
        {"abcd", gpu::ProgramBridge::Type::Vec3, 3, 20},
    };
    bridge.declareAttributes(attributes, 3);
}

void setSweptStampUniforms(gpu::ProgramBridge& bridge, float coverscale, float flowrate, float gamma, float diameter0)
{
    bridge.setUniform1f("coverscale", coverscale);
    bridge.setUniform1f("flowrate", flowrate);
    bridge.setUniform1f("lawScale", sweptLawScale(flowrate));
    bridge.setUniform1f("gamma", gamma);
    bridge.setUniform1f("diameter0", diameter0);
}

geom::Box<float> withFringe(geom::Box<float> drawn, float fringe)
{
    // Empty bounds have xmin above xmax, and growing them could make them look drawn: 1 to 0 with
    // a fringe of 1 would become 0 to 1.
    if (drawn.xmin <= drawn.xmax) {
        drawn.xmin -= fringe;
        drawn.ymin -= fringe;
        drawn.xmax += fringe;
        drawn.ymax += fringe;
    }
    return drawn;
}

} // namespace renderer
