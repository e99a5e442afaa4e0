#pragma once

#include "engine/operators/stroke/CurvatureStatistics.h"
#include "engine/operators/stroke/DynamicStrokeGenerator.h"
#include "engine/operators/stroke/InputFilters.h"
#include "engine/operators/stroke/StrokeSection.h"
#include "engine/operators/stroke/StrokeTail.h"
#include "engine/operators/stroke/UTurnDetector.h"
#include "engine/shapes/Curve.h"

#include <memory>
#include <vector>

namespace operators {

// The names both halves of the generator use.
using inputfilters::PointSample;
using Vec2 = geom::Vector<2, float>;
using Vec3 = geom::Vector<3, float>;
using dynamicstroke::pieceLength;
using Sample = dynamicstroke::Sample;

// The generator's state. Sampling, the start ramp and U-turns are in DynamicStrokeGenerator.cpp; the end of
// the stroke (momentum, predicted tail, taper, dots) in DynamicStrokeGeneratorTail.cpp.
class DynamicStrokeGenerator::Impl {
public:
    using Sample = dynamicstroke::Sample;

    Impl();

    void setOutput(inputfilters::PointSample::Receiver* receiver) { output_ = receiver; }
    void setFilter(std::unique_ptr<inputfilters::FilteredPointStream> filter);
    void setDynamics(Dynamics* dynamics) { dynamics_ = dynamics; }
    void setStartDuration(float duration, float speedScale);
    void setEndMomentum(float momentum) { endMomentum_ = momentum; }
    void setCurvatureLimit(float meanRadius, float apexRadius, float angle, float windowLength, float step)
    {
        uturn_.configure(meanRadius, apexRadius, angle, windowLength, step);
    }

    void begin(const Vec2& position, double time, const Vec3& attrs);
    void addPoint(const Vec2& position, double time, const Vec3& attrs);
    void addCurve(int count, const Vec2* points, double time, const Vec3& attrs);
    float beginTail(float speed) const;
    void endStroke(double time, int count, const Vec2* points, float tailLength, float tailFraction);
    void end(double time);

private:
    // The stroke's own time: the elapsed time, slowed where the pen moves slowly when a speed scale is set.
    struct Clock {
        float speedScale = 0;
        double startTime = 0;
        double lastTime = 0;
        Vec2 lastPosition{};
        float rate = 1;
        float clockTime = 0;

        float update(double t, const Vec2& p);
        // The last stretch runs at the last rate.
        float finish(double t);
    };

    struct Stop {
        int piece;
        float parameter;
        Sample sample;
    };

    float ramp(const Sample& s) const { return startDuration_ > s.clock ? s.clock / startDuration_ : 1; }
    inputfilters::PointSample applied(const Sample& s) const;
    void deliverMove(const Sample& s);
    void deliverPiece(int i);
    void rewind(int count);

    Sample newSample(const Vec2& p, float width);
    void restart(const Sample& s, const Vec2& start);
    void appendCurve(const Sample& s, const Vec2* c);
    void flushPending(int limit, int settled);
    void flushAll() { flushPending(section_.size(), section_.size()); }
    void resample(int first, int lastPiece, float maxLength, float tol);
    void addSinglePiece(const Vec2* points, double t, const Vec3& a);

    Vec2 splitSection(const Sample& s, const Vec2& t1, const Vec2& t2);
    void restartAtApex(const Sample& apex, const Vec2& velocity);
    void splitEnd(float dt);

    void taperFrom(int from, float total, float speedOrLength, bool perSample, const Vec3& attrs0, const Sample& s);
    void endDynamic(double elapsed, float dt);
    void dot(bool withEnd);

    inputfilters::PointSample::Receiver* output_ = nullptr;
    std::unique_ptr<inputfilters::FilteredPointStream> filter_ =
        std::make_unique<inputfilters::PassThroughPointStream>();
    inputfilters::CubicFilteredPointStream stream_;
    Dynamics* dynamics_ = nullptr;
    float startDuration_ = 0;
    float endMomentum_ = 0;
    const float cornerCos_ = -0.9961947f;
    Clock clock_;
    dynamicstroke::Section section_;
    // Pieces of the section already handed to the output.
    int flushed_ = 0;
    dynamicstroke::UTurnDetector uturn_;
    dynamicstroke::CurvatureStatistics stats_;

    // Scratch kept between calls so that strokes reuse their capacity.
    dynamicstroke::StrokeTail tail_;
    shapes::Curve patch_;
    shapes::CurveData patchData_;
    std::vector<Stop> stops_;
};

} // namespace operators
