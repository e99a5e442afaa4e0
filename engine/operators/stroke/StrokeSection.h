#pragma once

#include "engine/geom/BezierSpline.h"
#include "engine/geom/Vector.h"
#include "engine/operators/stroke/PointSample.h"

#include <vector>

// The pieces of the dynamic stroke generator: the live section of the stroke and the ways of walking it.
namespace operators::dynamicstroke {

using Vec2 = geom::Vector<2, float>;
using Vec3 = geom::Vector<3, float>;

constexpr float floatEpsilon = 1.1920929e-7f;
constexpr float lengthTolerance = 0.001f;

// A filtered sample with the stroke's clock and arc length at it.
struct Sample : inputfilters::PointSample {
    float clock = 0;
    float length = 0;
};

inline Sample blend(const Sample& a, const Sample& b, float x)
{
    Sample s;
    s.time = a.time * double(1 - x) + b.time * double(x);
    s.position = a.position * (1 - x) + b.position * x;
    s.attrs = a.attrs * (1 - x) + b.attrs * x;
    s.clock = a.clock * (1 - x) + b.clock * x;
    s.length = a.length * (1 - x) + b.length * x;
    return s;
}

inline Vec2 unit(const Vec2& v)
{
    const float l = geom::length(v);
    return l > 0 ? v / l : Vec2{0, 0};
}

float pieceLength(const Vec2* c);

class AnySection {
public:
    virtual int size() const = 0;
    virtual const Vec2* piece(int i) const = 0;
    virtual const Sample& sample(int i) const = 0;

protected:
    ~AnySection() = default;
};

// The live end of the stroke: sample i starts piece i, sample i + 1 ends it.
class Section final : public AnySection {
public:
    int droppedPieces = 0;
    std::vector<Sample> samples;
    geom::BezierSpline<Vec2> curve;

    int size() const override { return curve.segmentCount(); }
    const Vec2* piece(int i) const override { return curve.points().data() + 3 * i; }
    const Sample& sample(int i) const override { return samples[std::size_t(i)]; }

    void begin(const Sample& s, const Vec2& start);
    void append(const Sample& s, const Vec2* c);
    void split(int i, float x);
    void trimFront(int keep);
    const Vec2& endPoint() const { return curve.points().back(); }
    Sample& last() { return samples.back(); }
};

// A section seen with straight extensions before its start and after its end.
class ExtrapolatedSection final : public AnySection {
public:
    ExtrapolatedSection(const Section& s, float startLength, float endLength);
    int offset() const { return hasStart_ ? 1 : 0; }
    int size() const override { return s_.size() + (hasStart_ ? 1 : 0) + (hasEnd_ ? 1 : 0); }
    const Vec2* piece(int i) const override;
    const Sample& sample(int i) const override;

private:
    const Section& s_;
    bool hasStart_, hasEnd_;
    Vec2 start_[4]{}, end_[4]{};
};

} // namespace operators::dynamicstroke
