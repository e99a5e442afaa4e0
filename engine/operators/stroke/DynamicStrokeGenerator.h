#pragma once

#include "engine/geom/Vector.h"
#include "engine/operators/stroke/PointSample.h"

#include <memory>

namespace shapes {
struct Curve;
struct CurveData;
} // namespace shapes

namespace operators {

// Turns filtered stroke samples into cubic pieces with per-piece attributes: start ramp, corner and U-turn
// splits, end momentum and a predicted tail.
class DynamicStrokeGenerator {
public:
    using Vec2 = geom::Vector<2, float>;
    using Vec3 = geom::Vector<3, float>;

    // Supplied and owned by the medium.
    class Dynamics {
    public:
        // The longest piece allowed during the start ramp.
        virtual float rampSampling(float fraction, float length) = 0;
        // Rewrites the sample's attributes into the values stored in the figure.
        virtual void apply(float ramp, float length, Vec3& attrs) = 0;
        virtual bool tailRewind() = 0;
        virtual float tailSampling(float length) = 0;
        virtual void applyTail(float remaining, float lengthOrSpeed, Vec3& attrs) = 0;
        virtual void applyDot(Vec3& attrs) = 0;
        // A patch drawn over a corner; none by default.
        virtual void patchJoin(const Vec2& joint, const Vec2& incoming, const Vec2& outgoing, const Vec3& attrs,
                               shapes::Curve& curve, shapes::CurveData& data);

    protected:
        ~Dynamics() = default;
    };

    DynamicStrokeGenerator();
    ~DynamicStrokeGenerator();
    DynamicStrokeGenerator(const DynamicStrokeGenerator&) = delete;
    DynamicStrokeGenerator& operator=(const DynamicStrokeGenerator&) = delete;

    void setOutput(inputfilters::PointSample::Receiver* receiver);
    void setFilter(const float mass[4], float massBoost, float boostSpeedRatio, float speedScale, float speedSmoothing,
                   float frequencyExponent);
    void setDynamics(Dynamics* dynamics);
    void setStartDuration(float duration, float speedScale);
    void setEndMomentum(float momentum);
    // apexRadius 0 switches U-turn detection off.
    void setCurvatureLimit(float meanRadius, float apexRadius, float angle, float windowLength, float step);

    void begin(const Vec2& position, double time, const Vec3& attrs);
    void addPoint(const Vec2& position, double time, const Vec3& attrs);
    void addCurve(int count, const Vec2* points, double time, const Vec3& attrs);
    // The tail length budget.
    float beginTail(double time, float speed);
    void endStroke(double time, int count, const Vec2* points, float tailLength, float tailFraction);
    void end(double time);

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace operators
