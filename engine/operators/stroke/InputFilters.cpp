/*
 * Smooths raw stroke input and turns the result into cubic pieces. The curve builder packs each
 * point and its two attributes into one four-component value, passes it to a sample filter, then
 * reads back the filtered value and velocity to place control points. The filter either follows
 * the input exactly or lets a mass chase it through one of three solvers, with the mass re-derived
 * from speed and sampling rate until the stroke ends. Both layers carry state between steps, so a
 * stroke runs as one begin call, then adds, then end calls.
 */
#include "engine/operators/stroke/InputFilters.h"

#include <algorithm>
#include <cmath>

namespace operators::inputfilters {

namespace {

constexpr float floatEpsilon = 1.1920929e-7f;
// A zero (or negative) mass has no solution: the critical solver's rate 1/sqrt(m) becomes infinite and the
// positions NaN. Masses are kept at least this large, which behaves as "no smoothing".
constexpr float minimumMass = 1e-6f;

// Measures position only: a change in the two attributes alone has length 0.
float lengthXY(const Value4& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1]);
}

Value4 expComponents(const Value4& r, float t)
{
    return {std::exp(r[0] * t), std::exp(r[1] * t), std::exp(r[2] * t), std::exp(r[3] * t)};
}

class DefaultSolver final : public DynaDrawPointStream::Solver {
public:
    void init(const Value4& value, const Value4& velocity) override
    {
        value_ = value;
        velocity_ = velocity;
    }
    // The pull towards the input, divided by the mass, adds to the velocity, which the drag then
    // scales. At rest at 0 with input 1, mass 0.5 and drag 0.5, the velocity becomes 2 and then 1,
    // so the value lands on 1.
    bool solve(const Value4&, const Value4& input, const Value4& mass, const Value4& drag) override
    {
        const Value4 delta = input - value_;
        // With the position already on the input there is no step, even if the attributes still
        // differ; the velocity is kept.
        if (lengthXY(delta) < 1e-6f)
            return false;
        velocity_ += delta / mass;
        if (geom::length(velocity_) < 1e-6f)
            return false;
        velocity_ *= drag;
        value_ += velocity_;
        return true;
    }
    void finish(const Value4& input) override
    {
        value_ = input;
        velocity_ = {};
    }
    Value4 value() const override { return value_; }
    Value4 velocity() const override { return velocity_; }
    Value4 value(float t) const override { return value_ - velocity_ * (1 - t); }

private:
    Value4 value_{};
    Value4 velocity_{};
};

// x(t) = (C1 + C2 t) e^(r t) + d t + A per component.
class CriticalSolver final : public DynaDrawPointStream::Solver {
public:
    void init(const Value4& value, const Value4& velocity) override
    {
        value_ = value;
        velocity_ = velocity;
        line(value, {});
    }
    // Solves m x'' + 2√m x' + x = input for t from 0 to 1, with the input moving straight from p0
    // to p1. The damping follows from the mass, so the drag is ignored. With mass 0.25, at rest at
    // 0 and input going from 0 to 1: r = -2, A = -1, C1 = C2 = 1, and the step ends at 2e^-2 ≈
    // 0.27.
    bool solve(const Value4& p0, const Value4& p1, const Value4& mass, const Value4&) override
    {
        const Value4 d = p1 - p0;
        Value4 root{};
        for (int i = 0; i < 4; ++i)
            root[i] = std::sqrt(mass[i]);
        A_ = p0 - 2.0f * root * d;
        for (int i = 0; i < 4; ++i)
            r_[i] = -1 / root[i];
        d_ = d;
        // C1 and C2 make x(0) and x'(0) equal the previous step's value and velocity, so both are
        // read before they are overwritten below.
        C1_ = value_ - A_;
        C2_ = velocity_ - d - r_ * C1_;
        value_ = value(1);
        const Value4 e = expComponents(r_, 1);
        velocity_ = (r_ * C1_ + (r_ + Value4{1, 1, 1, 1}) * C2_) * e + d_;
        return true;
    }
    void finish(const Value4& input) override
    {
        // Must run before value_ is replaced: value(t) then goes straight from the old value to
        // the input.
        line(value_, input - value_);
        value_ = input;
        velocity_ = {};
    }
    Value4 value() const override { return value_; }
    Value4 velocity() const override { return velocity_; }
    Value4 value(float t) const override { return (C1_ + C2_ * t) * expComponents(r_, t) + d_ * t + A_; }

private:
    void line(const Value4& from, const Value4& delta)
    {
        A_ = from;
        d_ = delta;
        r_ = {-1, -1, -1, -1};
        C1_ = C2_ = {};
    }

    Value4 A_{}, d_{}, r_{-1, -1, -1, -1}, C1_{}, C2_{};
    Value4 value_{};
    Value4 velocity_{};
};

// One scalar mass and drag for all components: x(t) = e^(αt)(C1 cos ωt + C2 sin ωt) + d t + A.
class UnderdampedSolver final : public DynaDrawPointStream::Solver {
public:
    void init(const Value4& value, const Value4& velocity) override
    {
        value_ = value;
        velocity_ = velocity;
        line(value, {});
    }
    bool solve(const Value4& p0, const Value4& p1, const Value4& mass, const Value4& drag) override
    {
        const float m = mass[0], c = drag[0];
        alpha_ = -c / (2 * m);
        // Needs c² < 4m, since the root must be real and C2 is divided by omega. Mass 0.5 and drag
        // 0.5 give alpha = -0.5 and omega = √1.75 ≈ 1.32.
        omega_ = std::sqrt(4 * m - c * c) / (2 * m);
        d_ = p1 - p0;
        A_ = p0 - c * d_;
        C1_ = value_ - A_;
        C2_ = (velocity_ - d_ - alpha_ * C1_) / omega_;
        value_ = value(1);
        const float e = std::exp(alpha_), co = std::cos(omega_), si = std::sin(omega_);
        velocity_ = e * ((alpha_ * C1_ + omega_ * C2_) * co + (alpha_ * C2_ - omega_ * C1_) * si) + d_;
        return true;
    }
    void finish(const Value4& input) override
    {
        line(value_, input - value_);
        value_ = input;
        velocity_ = {};
    }
    Value4 value() const override { return value_; }
    Value4 velocity() const override { return velocity_; }
    Value4 value(float t) const override
    {
        return std::exp(alpha_ * t) * (C1_ * std::cos(omega_ * t) + C2_ * std::sin(omega_ * t)) + d_ * t + A_;
    }

private:
    void line(const Value4& from, const Value4& delta)
    {
        A_ = from;
        d_ = delta;
        // With these and both coefficients zero, value(t) reduces to d t + A.
        alpha_ = omega_ = 0;
        C1_ = C2_ = {};
    }

    float alpha_ = 0, omega_ = 0;
    Value4 A_{}, d_{}, C1_{}, C2_{};
    Value4 value_{};
    Value4 velocity_{};
};

} // namespace

void PassThroughPointStream::beginSamples(const Value4& value, const Value4& velocity)
{
    value_ = value;
    velocity_ = velocity;
}

bool PassThroughPointStream::addSample(float, const Value4& input)
{
    velocity_ = input - value_;
    value_ = input;
    return true;
}

bool PassThroughPointStream::endSamples(float dt, const Value4& input)
{
    const float dx = value_[0] - input[0], dy = value_[1] - input[1];
    // Compares squared distance, so an end point within about 0.00035 of the last value adds no
    // step.
    if (dx * dx + dy * dy <= floatEpsilon)
        return false;
    return addSample(dt, input);
}

DynaDrawPointStream::DynaDrawPointStream(int algorithm)
{
    if (algorithm == Underdamped)
        solver_ = std::make_unique<UnderdampedSolver>();
    else if (algorithm == Critical)
        solver_ = std::make_unique<CriticalSolver>();
    else
        solver_ = std::make_unique<DefaultSolver>();
}

void DynaDrawPointStream::setMassDrag(const Value4& mass, const Value4& drag)
{
    mass_ = mass;
    drag_ = drag;
}

void DynaDrawPointStream::setMassAdjustment(float massBoost, float lowSpeed, float highSpeed, float speedSmoothing)
{
    massBoost_ = massBoost;
    lowSpeed_ = lowSpeed;
    highSpeed_ = highSpeed;
    speedSmoothing_ = speedSmoothing;
}

void DynaDrawPointStream::setFrequencyAdjustment(float frequencyExponent)
{
    frequencyExponent_ = frequencyExponent;
}

void DynaDrawPointStream::setEndVelocity(float endVelocity)
{
    endVelocity_ = endVelocity;
}

void DynaDrawPointStream::beginSamples(const Value4& value, const Value4& velocity)
{
    ended_ = false;
    previousInput_ = value;
    speed_ = 0;
    // With a zero exponent the rate has no effect on the mass; otherwise the running average
    // starts from 90.
    frequency_ = frequencyExponent_ > 0 ? 90.0f : 60.0f;
    solver_->init(value, velocity);
}

bool DynaDrawPointStream::addSample(float dt, const Value4& input)
{
    float f = 60;
    if (frequencyExponent_ > 0) {
        // The epsilon avoids a division by zero: a sample with dt = 0 counts as 400 per second. A
        // dt of 0.01 moves an average of 90 to about 0.8 · 90 + 0.2 · 100 = 92.
        f = std::min(1 / (dt + floatEpsilon), 400.0f);
        frequency_ = 0.8f * frequency_ + 0.19999999f * f;
    }
    // Without a frequency exponent f stays 60, so dt plays no part and the division by 60 in
    // adjustMass leaves distance per sample.
    speed_ = f * lengthXY(input - previousInput_) * (1 - speedSmoothing_) + speedSmoothing_ * speed_;
    adjustMass(speed_, frequency_);
    const bool moved = solver_->solve(previousInput_, input, adjustedMass_, drag_);
    previousInput_ = input;
    return moved;
}

void DynaDrawPointStream::adjustMass(float speed, float frequency)
{
    // End steps keep the last mass; otherwise an input standing still would count as slow and
    // bring the boost back.
    if (ended_)
        return;
    adjustedMass_ = mass_ * std::pow(frequency / 60, frequencyExponent_);
    if (massBoost_ != -1) {
        const float v = speed / 60;
        if (v < highSpeed_) {
            const float t = std::max((v - lowSpeed_) / (highSpeed_ - lowSpeed_), 0.0f);
            // Falls from massBoost_ at lowSpeed_ to 1 at highSpeed_, so nothing jumps at the upper
            // limit. With boost 50 and limits 0 and 20, v = 10 gives t = 0.5 and k = 50 / 25.5 ≈
            // 1.96.
            const float k = massBoost_ / ((massBoost_ - 1) * t + 1);
            adjustedMass_[0] *= k;
            adjustedMass_[1] *= k;
        }
    }
    for (int i = 0; i < 4; ++i)
        adjustedMass_[i] = adjustedMass_[i] > minimumMass ? adjustedMass_[i] : minimumMass;
}

bool DynaDrawPointStream::endSamples(float dt, const Value4& input)
{
    ended_ = true;
    const Value4 v = solver_->velocity();
    // endVelocity_ is compared with the squared xy speed. Repeated calls with the same input let
    // the mass settle until it is slow enough.
    if (v[0] * v[0] + v[1] * v[1] > endVelocity_)
        return addSample(dt, input);
    return false;
}

CubicFilteredPointStream::CubicFilteredPointStream() : b_(5, Vec2{0, 0}), param_{1} {}

void CubicFilteredPointStream::beginPoints(const Vec2& position, const Vec2& velocity, float r, float s)
{
    // The next piece takes its first two points from b_[3] and b_[4], so both must be set here.
    // setFilter has to come first.
    std::fill(b_.begin(), b_.end(), position);
    b_[4] = position + velocity / 3.0f;
    param_.assign(1, 1.0f);
    filter_->beginSamples({position[0], position[1], r, s}, {velocity[0], velocity[1], 0, 0});
}

bool CubicFilteredPointStream::addPoint(float dt, const Vec2& position, float r, float s)
{
    if (!filter_->addSample(dt, {position[0], position[1], r, s}))
        return false;
    fitPiece();
    return true;
}

bool CubicFilteredPointStream::addCurve(float dt, const Vec2* points, float r, float s)
{
    // The filter still takes the end point, so r(), s() and later points follow on, but the piece
    // itself is stored unsmoothed.
    filter_->addSample(dt, {points[2][0], points[2][1], r, s});
    b_[0] = b_[3];
    b_[1] = points[0];
    b_[2] = points[1];
    b_[3] = points[2];
    // Mirrors the last handle to keep the tangent: control point (2, 0) and end (3, 0) give (4,
    // 0).
    b_[4] = 2.0f * points[2] - points[1];
    return true;
}

bool CubicFilteredPointStream::endPoints(float dt, const Vec2& position, float r, float s)
{
    if (!filter_->endSamples(dt, {position[0], position[1], r, s}))
        return false;
    fitPiece();
    return true;
}

void CubicFilteredPointStream::fitPiece()
{
    const Value4 v4 = filter_->velocity(), p4 = filter_->value();
    const Vec2 v{v4[0], v4[1]}, p{p4[0], p4[1]};
    // The old end and look-ahead points are moved down before they are overwritten. Velocity is
    // per unit step, so a third of it is the handle length: p = (3, 0) and v = (3, 0) give handles
    // at (2, 0) and (4, 0).
    b_[0] = b_[3];
    b_[1] = b_[4];
    b_[2] = p - v / 3.0f;
    b_[3] = p;
    b_[4] = p + v / 3.0f;
}

} // namespace operators::inputfilters
