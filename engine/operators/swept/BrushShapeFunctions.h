/*
 * Defines brush tips as two kinds of small function objects: shapes, which give a distance for a
 * point, and forces, which give the flow for a distance. The shapes build their matrix once on
 * construction and only apply it per point, so evaluation changes no state. Forces can be chained,
 * and a shape joined with a force is again used through the shape interface. The concrete classes
 * other than that joint one compare by their stored parameters.
 */
#pragma once

#include "engine/base/Any.h"
#include "engine/geom/Affinity.h"

namespace renderer::texture {

// Normalised distance from the tip centre: 0 at the centre, 1 on and beyond the outline.
class BrushShapeFunction {
public:
    virtual float operator()(float x, float y) const = 0;

protected:
    // Protected and not virtual: an object cannot be deleted through this interface, so whoever
    // holds one must destroy it as its concrete type.
    ~BrushShapeFunction() = default;
};

// Flow as a function of the normalised distance.
class BrushForceFunction {
public:
    virtual float operator()(float d) const = 0;

protected:
    ~BrushForceFunction() = default;
};

using AnyShapeFunction = base::Any<BrushShapeFunction, 40, false>;
using AnyForceFunction = base::Any<BrushForceFunction, 40, false>;

// R(angle) × diag(scale, 1): the stretch first, then the rotation.
geom::Affinity<float> outlineMatrix(float angle, float scale);

class CircleShapeFunction final : public BrushShapeFunction {
public:
    // The matrix takes the query point into the space of the unit outline, so a larger scale makes
    // the tip narrower: with angle 0 and scale 2, the point (0.5, 0) already lies on the outline.
    CircleShapeFunction(float angle, float scale) : m_(outlineMatrix(angle, scale)) {}
    float operator()(float x, float y) const override;
    // Compares the matrices exactly, so two angles a full turn apart may count as different
    // through rounding.
    bool operator==(const CircleShapeFunction& o) const { return m_ == o.m_; }

private:
    geom::Affinity<float> m_;
};

class SquareShapeFunction final : public BrushShapeFunction {
public:
    SquareShapeFunction(float angle, float scale) : m_(outlineMatrix(angle, scale)) {}
    float operator()(float x, float y) const override;
    bool operator==(const SquareShapeFunction& o) const { return m_ == o.m_; }

private:
    geom::Affinity<float> m_;
};

class PointedShapeFunction final : public BrushShapeFunction {
public:
    PointedShapeFunction(float angle, float scale) : m_(outlineMatrix(angle, scale)) {}
    float operator()(float x, float y) const override;
    bool operator==(const PointedShapeFunction& o) const { return m_ == o.m_; }

private:
    geom::Affinity<float> m_;
};

// The superellipse of exponent n.
class RoundedShapeFunction final : public BrushShapeFunction {
public:
    // n must not be 0, as evaluation takes the power 1 / n. With n = 1 this is the pointed shape,
    // with n = 2 the circle, and a large n approaches the square. An untransformed (0.5, 0.5)
    // gives 1, about 0.71 and, for n = 4, about 0.59.
    RoundedShapeFunction(float n, float angle, float scale) : m_(outlineMatrix(angle, scale)), n_(n) {}
    float operator()(float x, float y) const override;
    bool operator==(const RoundedShapeFunction& o) const { return m_ == o.m_ && n_ == o.n_; }

private:
    geom::Affinity<float> m_;
    float n_;
};

class LinearForceFunction final : public BrushForceFunction {
public:
    LinearForceFunction(float a, float b) : a_(a), b_(b) {}
    // The result is not clamped: with a = -1 and b = 1 it falls from 1 at the centre to 0 at the
    // outline, but other values can leave 0..1.
    float operator()(float d) const override { return a_ * d + b_; }
    bool operator==(const LinearForceFunction& o) const { return a_ == o.a_ && b_ == o.b_; }

private:
    float a_, b_;
};

// 1 up to a, 0 from b, smoothstep in between.
class SmoothForceFunction final : public BrushForceFunction {
public:
    // With a = 0.25 and b = 0.75, distance 0.5 gives t = 0.5 and flow 1 - 0.25 * 2 = 0.5.
    SmoothForceFunction(float a, float b) : a_(a), b_(b) {}
    float operator()(float d) const override;
    bool operator==(const SmoothForceFunction& o) const { return a_ == o.a_ && b_ == o.b_; }

private:
    float a_, b_;
};

// Through (0, y0), (a, y1) and (1, y2); the identity when a ≥ 1.
class PiecewiseLinearForceFunction final : public BrushForceFunction {
public:
    // With a = 0.5 and the values 1, 0.8 and 0, distance 0.25 gives 0.9 and distance 0.75 gives
    // 0.4. When a is 1 or more, all three values are ignored.
    PiecewiseLinearForceFunction(float a, float y0, float y1, float y2) : a_(a), y0_(y0), y1_(y1), y2_(y2) {}
    float operator()(float d) const override;
    bool operator==(const PiecewiseLinearForceFunction& o) const
    {
        return a_ == o.a_ && y0_ == o.y0_ && y1_ == o.y1_ && y2_ == o.y2_;
    }

private:
    float a_, y0_, y1_, y2_;
};

// second(first(d)).
class ComposedForceFunction final : public BrushForceFunction {
public:
    ComposedForceFunction(const AnyForceFunction& first, const AnyForceFunction& second)
        : first_(first), second_(second)
    {
    }
    // Both members are dereferenced without a check, so each must hold a function before the first
    // call.
    float operator()(float d) const override { return (*second_.value())((*first_.value())(d)); }
    bool operator==(const ComposedForceFunction& o) const { return first_ == o.first_ && second_ == o.second_; }

private:
    AnyForceFunction first_, second_;
};

// force(shape(x, y)); refers to both, owns neither.
class ShapeForceFunction final : public BrushShapeFunction {
public:
    ShapeForceFunction(const BrushShapeFunction& shape, const BrushForceFunction& force) : shape_(shape), force_(force)
    {
    }
    // Returns a flow although the interface speaks of a distance, so a caller must not pass the
    // result through a force again.
    float operator()(float x, float y) const override { return force_(shape_(x, y)); }

private:
    // Both referenced functions must outlive this object, so it must not be built from temporaries
    // and kept.
    const BrushShapeFunction& shape_;
    const BrushForceFunction& force_;
};

} // namespace renderer::texture
