#pragma once

#include "engine/geom/Box.h"
#include "engine/geom/Vector.h"
#include "engine/operators/swept/TriDataReceiver.h"
#include "engine/shapes/Curve.h"

namespace gpu {
class ProgramBridge;
}

namespace renderer {

// The vertex layout of swept-curve triangles (position, strip coordinates, stamp data) that the swept-stamp
// programs read.
void declareSweptCurveAttributes(gpu::ProgramBridge& bridge);

// One circular sweep of a stroke piece through the swept-curve renderer; returns the drawn bounds.
geom::Box<float> circularSweep(const TriDataReceiver& receiver, const shapes::Curve& curve,
                               const shapes::CurveData& data, geom::Box<float>& clip, float scaleFactor, float width,
                               float dotFlowFactor, float dotScale);

// The same through the orthogonal (flat-tip) triangulation.
geom::Box<float> orthoSweep(const TriDataReceiver& receiver, const shapes::Curve& curve, const shapes::CurveData& data,
                            geom::Box<float>& clip, float scaleFactor, float width, float dotFlowFactor,
                            float dotScale);

} // namespace renderer
