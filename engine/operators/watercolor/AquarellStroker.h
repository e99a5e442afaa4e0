#pragma once

#include "engine/renderer/textured/TexturedContextStroker.h"
#include "engine/shapes/CurveFlattener.h"

namespace aql {
class IAquarell2;
}

namespace renderer {

// Feeds a flattened stroke to the simulation's brush: data (size, pigment level, distance) per point, points
// at two simulation pixels per unit from the simulation's centre, y upwards.
class AquarellStrokeDrawer : public shapes::CurveFlattener::OutputReceiver {
public:
    using Vec2 = shapes::CurveFlattener::Vec2;
    using Vec3 = shapes::CurveFlattener::Vec3;

    AquarellStrokeDrawer(aql::IAquarell2& aquarell, bool startsStrokes);

    int adapt(const Vec2&) override { return 0; }
    void moveTo(const Vec2& point, const Vec2& normal, const Vec3& data, bool start) override;
    void lineTo(const Vec2& point, const Vec2& normal, float curvature, const Vec3& data) override;
    void end(bool) override {}
    void dot(const Vec2& point, const Vec3& data) override;

    Vec2 map(const Vec2& point) const { return {centre_[0] + scale_[0] * point[0], centre_[1] + scale_[1] * point[1]}; }

private:
    void brush(const Vec3& data);

    aql::IAquarell2& aquarell_;
    bool startsStrokes_;
    Vec2 centre_;
    Vec2 scale_{2, -2};
};

// The stroker of the watercolour shading: it stamps into the surface's watercolour pigment buffer and draws
// nothing itself; on a surface without one the stroke has no effect.
class AquarellStroker : public TexturedContextStroker {
public:
    bool composite(const shapes::StrokeLayer&) const override { return false; }
    geom::Box<float> draw(TexturedContextState& state, const shapes::Curve& curve, const shapes::CurveData& data,
                          const shapes::StrokeLayer& layer, geom::Box<float>& bounds, bool tail,
                          const CompositingParameters& parameters) const override;

    // How finely a stroke is flattened on a surface of the given scale factor.
    struct Flattening {
        float tolerance = 0;
        shapes::CurveFlattener::Vec3 dataTolerances{0, 0, 0};
    };
    static Flattening flattening(float scaleFactor);
};

} // namespace renderer
