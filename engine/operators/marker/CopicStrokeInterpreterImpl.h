/*
 * Joins the marker's width, flow and corner rules to the general stroke strategy. The strategy's
 * generator gets a pointer to the dynamics held in the same object, and the interpreter writes its
 * parameters into those dynamics directly.
 */
#pragma once

#include "engine/operators/marker/CopicStrokeInterpreter.h"
#include "engine/operators/stroke/DynamicStrokeStrategy.h"
#include "engine/operators/stroke/MediumDynamics.h"

namespace operators {

class CopicStrokeInterpreter::Impl final : public DynamicStrokeStrategy {
public:
    using Vec2 = geom::Vector<2, float>;
    using Vec3 = geom::Vector<3, float>;

    class Dynamics final : public MediumDynamics {
    public:
        void apply(float ramp, float length, Vec3& attrs) override;
        float tailSampling(float length) override { return length * 0.125f; }
        void applyTail(float remaining, float length, Vec3& attrs) override;
        void patchJoin(const Vec2& joint, const Vec2& incoming, const Vec2& outgoing, const Vec3& attrs,
                       shapes::Curve& curve, shapes::CurveData& data) override;

        StartDynamics start;
        EndDynamics end;
        WidthResponse width;
        FlowResponse1 flow;
        JoinPatching joinPatching;
    };

    // The generator keeps the address of a member, so an Impl must stay where it was built; a
    // copied or moved one would leave the pointer aimed at the old object.
    Impl() { generator().setDynamics(&dynamics); }
    // A stroke that closed on itself gets the corner patch where its end meets its start.
    void closeJoin();

    Dynamics dynamics;
};

} // namespace operators
