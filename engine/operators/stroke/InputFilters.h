#pragma once

#include "engine/geom/Vector.h"

#include <memory>
#include <vector>

namespace operators::inputfilters {

using Value4 = geom::Vector<4, float>; // position x, position y, attrs y, attrs z

// A smoothed stream of samples; each sample is one step of unit duration.
class FilteredPointStream {
public:
    virtual ~FilteredPointStream() = default;
    // At fraction t of the last step; 1 is the current value.
    virtual Value4 value(float t) const = 0;
    virtual Value4 value() const = 0;
    virtual Value4 velocity() const = 0;
    virtual void beginSamples(const Value4& value, const Value4& velocity) = 0;
    // True when the filtered value moved.
    virtual bool addSample(float dt, const Value4& input) = 0;
    // True when one more filtered step was taken.
    virtual bool endSamples(float dt, const Value4& input) = 0;
};

class PassThroughPointStream final : public FilteredPointStream {
public:
    Value4 value(float t) const override { return value_ - velocity_ * (1 - t); }
    Value4 value() const override { return value_; }
    Value4 velocity() const override { return velocity_; }
    void beginSamples(const Value4& value, const Value4& velocity) override;
    bool addSample(float dt, const Value4& input) override;
    bool endSamples(float dt, const Value4& input) override;

private:
    Value4 velocity_{};
    Value4 value_{};
};

// A mass pulled towards the input by a spring; the position mass grows at low speed and can follow the
// sample rate.
class DynaDrawPointStream final : public FilteredPointStream {
public:
    enum Algorithm { Underdamped = 117, Critical = 120 };

    class Solver {
    public:
        virtual ~Solver() = default;
        virtual void init(const Value4& value, const Value4& velocity) = 0;
        virtual bool solve(const Value4& previousInput, const Value4& input, const Value4& mass,
                           const Value4& drag) = 0;
        virtual void finish(const Value4& input) = 0;
        virtual Value4 value() const = 0;
        virtual Value4 velocity() const = 0;
        virtual Value4 value(float t) const = 0;
    };

    // 117 an underdamped solver, 120 a critically damped one, anything else an explicit step.
    explicit DynaDrawPointStream(int algorithm);

    void setMassDrag(const Value4& mass, const Value4& drag);
    void setMassAdjustment(float massBoost, float lowSpeed, float highSpeed, float speedSmoothing);
    void setFrequencyAdjustment(float frequencyExponent);
    void setEndVelocity(float endVelocity);

    Value4 value(float t) const override { return solver_->value(t); }
    Value4 value() const override { return solver_->value(); }
    Value4 velocity() const override { return solver_->velocity(); }
    void beginSamples(const Value4& value, const Value4& velocity) override;
    bool addSample(float dt, const Value4& input) override;
    bool endSamples(float dt, const Value4& input) override;

    const Value4& adjustedMass() const { return adjustedMass_; }

private:
    void adjustMass(float speed, float frequency);

    Value4 mass_{0.5f, 0.5f, 0.5f, 0.5f};
    Value4 drag_{0.5f, 0.5f, 0.5f, 0.5f};
    float speedSmoothing_ = 0;
    float massBoost_ = -1;
    float lowSpeed_ = 0;
    float highSpeed_ = 0;
    float frequencyExponent_ = 0;
    float endVelocity_ = 1;
    std::unique_ptr<Solver> solver_;
    bool ended_ = false;
    Value4 previousInput_{};
    float speed_ = 0;
    float frequency_ = 60;
    Value4 adjustedMass_{0.5f, 0.5f, 0.5f, 0.5f};
};

// Turns the filtered points into a chain of cubic pieces with continuous tangents.
class CubicFilteredPointStream {
public:
    using Vec2 = geom::Vector<2, float>;

    CubicFilteredPointStream();

    void setFilter(FilteredPointStream& filter) { filter_ = &filter; }
    void beginPoints(const Vec2& position, const Vec2& velocity, float r, float s);
    void beginPoints(const Vec2& position, float r, float s) { beginPoints(position, Vec2{0, 0}, r, s); }
    bool addPoint(float dt, const Vec2& position, float r, float s);
    // points: the two control points and the end point of one cubic piece.
    bool addCurve(float dt, const Vec2* points, float r, float s);
    bool endPoints(float dt, const Vec2& position, float r, float s);

    // The current piece is the first four points; the fifth looks ahead.
    const std::vector<Vec2>& b() const { return b_; }
    const std::vector<float>& param() const { return param_; }
    float r() const { return filter_->value()[2]; }
    float s() const { return filter_->value()[3]; }
    Vec2 velocity() const { return 3.0f * (b_[3] - b_[2]); }

private:
    void fitPiece();

    FilteredPointStream* filter_ = nullptr;
    std::vector<Vec2> b_;
    std::vector<float> param_;
};

} // namespace operators::inputfilters
