#pragma once

#include "engine/operators/stroke/DynamicStrokeGenerator.h"
#include "engine/operators/stroke/InterpreterParameters.h"

namespace operators {

// What the media's dynamics share: pieces as long as the generator asks during the start ramp, a rewound tail,
// a one-point stroke's dot from the dot responses, and the stroke's base flow from the tool's opacity.
class MediumDynamics : public DynamicStrokeGenerator::Dynamics {
public:
    using Vec3 = geom::Vector<3, float>;

    float rampSampling(float, float length) override { return length; }
    bool tailRewind() override { return true; }
    void applyDot(Vec3& attrs) override { attrs = Vec3{dotWidth.eval(attrs), dotFlow.eval(attrs, baseFlow), 0}; }

    InterpreterParameters::DotWidth dotWidth;
    InterpreterParameters::DotFlow dotFlow;
    float baseFlow = 1;

protected:
    ~MediumDynamics() = default;
};

} // namespace operators
