#pragma once

#include "engine/geom/Box.h"
#include "engine/geom/Vector.h"

namespace renderer {

class TriDataReceiver;

// Sweeps a tip along one stroke: the curve flattener feeds a triangulator, whose triangles go to the receiver.
class SweptCurveRenderer {
public:
    using Vec2 = geom::Vector<2, float>;
    using Vec3 = geom::Vector<3, float>;

    // clip is the caller's and is not copied.
    SweptCurveRenderer(const TriDataReceiver& receiver, int curveDegree, int dataDegree, const geom::Box<float>* clip)
        : receiver_(receiver), curveDegree_(curveDegree), dataDegree_(dataDegree), clip_(clip)
    {
    }

    // Both return the drawn bounds. With no segments the first point is drawn as a dot.
    geom::Box<float> circularStroke(const Vec2* points, float tolerance, const Vec3* data, const Vec3& dataTolerances,
                                    int segments, float width, float dotFlowFactor, float dotScale);
    geom::Box<float> orthoStroke(const Vec2* points, float tolerance, const Vec3* data, const Vec3& dataTolerances,
                                 int segments, float width, float dotFlowFactor, float dotScale);

private:
    template <class Triangulator>
    geom::Box<float> stroke(const Vec2* points, float tolerance, const Vec3* data, const Vec3& dataTolerances,
                            int segments, float width, float dotFlowFactor, float dotScale);

    const TriDataReceiver& receiver_;
    int curveDegree_;
    int dataDegree_;
    const geom::Box<float>* clip_;
};

} // namespace renderer
