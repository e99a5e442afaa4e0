/*
 * Runs one stroke through a flattener that drives a triangulator chosen at compile time, and
 * returns the area covered. The two public entry points differ only in that triangulator type and
 * share one template body. The flattener is given pointers to a local clip box and a local bounds
 * box, so both must outlive it, and the bounds are read only after the flattening or dot call.
 */
#include "engine/operators/swept/SweptCurveRenderer.h"

#include "engine/operators/swept/CircularSweptCurveTriangulator.h"
#include "engine/operators/swept/OrthoSweptCurveTriangulator.h"
#include "engine/shapes/CurveFlattener.h"

#include <type_traits>

namespace renderer {

template <class Triangulator>
geom::Box<float> SweptCurveRenderer::stroke(const Vec2* points, float tolerance, const Vec3* data,
                                            const Vec3& dataTolerances, int segments, float width, float dotFlowFactor,
                                            float dotScale)
{
    const float half = width / 2;
    // Takes the third component of the stroke's final data point: 3 segments of degree 2 read
    // data[6], and no segments read data[0].
    const float last = data[segments * dataDegree_][2];
    const typename Triangulator::Params params(tolerance, 0.034906585f, 0.125f, dotScale);
    Triangulator triangulator(receiver_, params, width, (last + width) * 2);

    // Works on a copy, so the growth below neither alters the caller's box nor adds up over
    // several strokes.
    geom::Box<float> clip = *clip_;
    if (!(clip == geom::Box<float>::unbounded())) {
        // The clip is tested against the centre line, which can lie outside the box while the
        // tip's half width still reaches into it.
        clip.grow(half);
        if constexpr (std::is_same_v<Triangulator, OrthoSweptCurveTriangulator>)
            clip = triangulator.adjustClip(clip);
    }
    geom::Box<float> bounds = geom::Box<float>::empty();
    shapes::CurveFlattener flattener(triangulator, curveDegree_, dataDegree_, &clip, &bounds);
    if (segments > 0) {
        flattener.flatten(points, tolerance, data, dataTolerances, segments);
    } else {
        // Scales a copy, leaving the caller's data as it was: a component of 0.8 with a factor of
        // 0.5 reaches the dot as 0.4.
        Vec3 d = data[0];
        d[1] *= dotFlowFactor;
        flattener.dot(points[0], d);
    }
    // Inverted bounds mean nothing was added; growing them could turn them into a box that looks
    // drawn.
    if (bounds.xmin <= bounds.xmax && bounds.ymin <= bounds.ymax)
        bounds.grow(half);
    return bounds;
}

geom::Box<float> SweptCurveRenderer::circularStroke(const Vec2* points, float tolerance, const Vec3* data,
                                                    const Vec3& dataTolerances, int segments, float width,
                                                    float dotFlowFactor, float dotScale)
{
    return stroke<CircularSweptCurveTriangulator>(points, tolerance, data, dataTolerances, segments, width,
                                                  dotFlowFactor, dotScale);
}

geom::Box<float> SweptCurveRenderer::orthoStroke(const Vec2* points, float tolerance, const Vec3* data,
                                                 const Vec3& dataTolerances, int segments, float width,
                                                 float dotFlowFactor, float dotScale)
{
    return stroke<OrthoSweptCurveTriangulator>(points, tolerance, data, dataTolerances, segments, width, dotFlowFactor,
                                               dotScale);
}

} // namespace renderer
