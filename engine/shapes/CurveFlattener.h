#pragma once

#include "engine/geom/Box.h"
#include "engine/geom/Vector.h"

namespace shapes {

// Turns a curve with per-point data into runs of vertices with unit normals and curvatures, clipped segment by
// segment, letting the receiver steer the step, and growing a bounds box by what it emits.
class CurveFlattener {
public:
    using Vec2 = geom::Vector<2, float>;
    using Vec3 = geom::Vector<3, float>;

    class OutputReceiver {
    public:
        // Negative asks for a shorter step, positive allows a longer one, 0 accepts.
        virtual int adapt(const Vec2& normal) = 0;
        // start: the run begins at the curve's first segment.
        virtual void moveTo(const Vec2& point, const Vec2& normal, const Vec3& data, bool start) = 0;
        virtual void lineTo(const Vec2& point, const Vec2& normal, float curvature, const Vec3& data) = 0;
        // last: the run ends after the curve's last segment.
        virtual void end(bool last) = 0;
        virtual void dot(const Vec2& point, const Vec3& data) = 0;

    protected:
        ~OutputReceiver() = default;
    };

    // Degree 1 is lines, anything else cubics; the same for the data. clip and bounds are the caller's.
    CurveFlattener(OutputReceiver& receiver, int curveDegree, int dataDegree, const geom::Box<float>* clip,
                   geom::Box<float>* bounds);

    // count segments: count · curve degree + 1 points, count · data degree + 1 data values.
    void flatten(const Vec2* points, float tolerance, const Vec3* data, const Vec3& dataTolerances, int count);
    // Emitted only when the point lies in the clip, edges included.
    void dot(const Vec2& point, const Vec3& data);

private:
    OutputReceiver& receiver_;
    int curveDegree_;
    int dataDegree_;
    const geom::Box<float>* clip_;
    geom::Box<float>* bounds_;
};

} // namespace shapes
