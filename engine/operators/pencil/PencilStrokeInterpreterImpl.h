/*
 * Joins the stroke strategy to the pencil's dynamics, which the generator calls through a pointer
 * to work out widths and flows.
 */
#pragma once

#include "engine/operators/stroke/DynamicStrokeStrategy.h"
#include "engine/operators/stroke/MediumDynamics.h"
#include "engine/operators/pencil/PencilStrokeInterpreter.h"

namespace operators {

class PencilStrokeInterpreter::Impl final : public DynamicStrokeStrategy {
public:
    using Vec3 = geom::Vector<3, float>;

    class Dynamics final : public MediumDynamics {
    public:
        void apply(float ramp, float length, Vec3& attrs) override;
        // An eighth of the length: 40 gives 5.
        float tailSampling(float length) override { return length * 0.125f; }
        void applyTail(float remaining, float length, Vec3& attrs) override;
        // baseFlow from the tool opacity through the slot's gamma.
        void setupStroke(const shapes::StrokeLayer& layer, float opacity);

        EndTaper taper;
        WidthResponse width;
        FlowResponse2 flow;
    };

    // The generator is given the address of a member, so the Impl must stay where it was built.
    Impl() { generator().setDynamics(&dynamics); }

    Dynamics dynamics;
};

} // namespace operators
