/*
 * Sweeps a round stroke along a curve, with a receiver for its triangles, and returns the box the
 * renderer reports. circularSweep rejects empty input, turns the scale into a tolerance and builds
 * the renderer, which sweep then calls in whichever form it offers. Where the renderer's header is
 * absent at compile time, the result is the empty box and the receiver is not called.
 */
#include "engine/operators/SweptStroke.h"

#if __has_include("engine/operators/SweptCurveRenderer.h")
#include "engine/operators/SweptCurveRenderer.h"
#define PELLOC_HAS_SWEPT_CURVE_RENDERER 1
#endif

namespace renderer {

namespace {

template <class Renderer>
geom::Box<float> sweep(Renderer& renderer, const shapes::Curve& curve, const shapes::CurveData& data, float tolerance,
                       float width, float dotFlowFactor, float dotScale)
{
    const geom::Vector<3, float> tolerances{tolerance, 0.1f, 2 * tolerance};
    // Neighbouring segments share an end point, so 7 points of degree 3 give (7 - 1) / 3 = 2
    // segments; degree 0 divides by 1. The points must not be empty, or size() - 1 would wrap
    // around.
    const int segments = int(curve.points.size() - 1) / (curve.degree > 0 ? curve.degree : 1);
    // The test depends on the template parameter, so the branch that does not fit the renderer is
    // discarded instead of failing to compile.
    if constexpr (requires {
                      renderer.circularStroke(curve.points.data(), tolerance, data.values.data(), tolerances, segments,
                                              width, dotFlowFactor, dotScale);
                  }) {
        return renderer.circularStroke(curve.points.data(), tolerance, data.values.data(), tolerances, segments, width,
                                       dotFlowFactor, dotScale);
    } else {
        return renderer.circularStroke(curve.points, tolerance, data.values, tolerances, segments, width, dotFlowFactor,
                                       dotScale);
    }
}

} // namespace

geom::Box<float> circularSweep(const TriDataReceiver& receiver, const shapes::Curve& curve,
                               const shapes::CurveData& data, geom::Box<float>& clip, float scaleFactor, float width,
                               float dotFlowFactor, float dotScale)
{
    if (curve.points.empty() || data.values.empty()) {
        return geom::Box<float>::empty();
    }
    // Half a unit after scaling: a scaleFactor of 2 gives 0.25 in curve units.
    const float tolerance = 1 / (2 * scaleFactor);
#ifdef PELLOC_HAS_SWEPT_CURVE_RENDERER
    SweptCurveRenderer renderer(receiver, curve.degree, data.degree, &clip);
    return sweep(renderer, curve, data, tolerance, width, dotFlowFactor, dotScale);
#else
    (void)receiver, (void)clip, (void)tolerance, (void)width, (void)dotFlowFactor, (void)dotScale;
    return geom::Box<float>::empty();
#endif
}

} // namespace renderer
