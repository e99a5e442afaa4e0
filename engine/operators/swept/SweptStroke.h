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

// The uniforms every swept-stamp program's fragment stage shares: the coverage scale, the flow rate with its
// law's scale, the gamma and the diameter from which the stamp's levels are chosen.
void setSweptStampUniforms(gpu::ProgramBridge& bridge, float coverscale, float flowrate, float gamma, float diameter0);

// Drawn bounds with the fringe the rims reach out to on every side; empty bounds stay empty.
geom::Box<float> withFringe(geom::Box<float> drawn, float fringe);

} // namespace renderer
