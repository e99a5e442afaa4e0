#pragma once

#include "engine/geom/Box.h"
#include "engine/geom/Vector.h"
#include "engine/operators/swept/QuadStripBuilder.h"
#include "engine/operators/swept/SweptSampling.h"
#include "engine/shapes/CurveFlattener.h"

namespace renderer {

class TriDataReceiver;

// Quad strips for a flat tip swept crosswise; sharp turns end the strip with a square cap and are bridged
// by a fan of small rectangles (stamps).
class OrthoSweptCurveTriangulator final : public shapes::CurveFlattener::OutputReceiver {
public:
    using Vec2 = geom::Vector<2, float>;
    using Vec3 = geom::Vector<3, float>;

    // A flat tip also bends its strips and steps its joins.
    struct Params : SweptSampling {
        float bendFactor = 0.3f;
        Vec3 dataTolerance{0.5f, 0.1f, 3.4028235e38f};
        float joinStepFactor = 0.01f;
        float joinAngleStep = 0.08726646f;

        using SweptSampling::SweptSampling;
    };

    OrthoSweptCurveTriangulator(const TriDataReceiver& receiver, const Params& params, float u0, float u1);
    ~OrthoSweptCurveTriangulator();
    OrthoSweptCurveTriangulator(const OrthoSweptCurveTriangulator&) = delete;
    OrthoSweptCurveTriangulator& operator=(const OrthoSweptCurveTriangulator&) = delete;

    int adapt(const Vec2& normal) override;
    void moveTo(const Vec2& point, const Vec2& normal, const Vec3& data, bool cap) override;
    void lineTo(const Vec2& point, const Vec2& normal, float curvature, const Vec3& data) override;
    void end(bool cap) override;
    void dot(const Vec2& point, const Vec3& data) override;
    geom::Box<float> adjustClip(const geom::Box<float>& box) const;

private:
    struct PointRecord {
        Vec2 point;
        Vec2 normal;
        Vec3 data;
    };

    void advance(bool final);
    void finish(bool capEnd, bool flush);
    void join(const PointRecord& from, const PointRecord& to);
    void stamp(const Vec2& centre, const Vec2& normal, const Vec3& data, float length);

    const TriDataReceiver& receiver_;
    const Params& params_;
    float u0_;
    float u1_;
    QuadStripBuilder builder_;
    PointRecord A_{};
    bool capFlag_ = false;
    PointRecord B_{};
    PointRecord C_{};
    float T_ = 0;
    float D_ = 0;
};

} // namespace renderer
