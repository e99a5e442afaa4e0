#pragma once

#include "engine/operators/stroke/InterpreterParameters.h"
#include "engine/operators/stroke/DynamicStrokeInterpreter.h"

namespace operators {

// Turns the samples of a watercolour stroke into a stroke figure whose pieces all carry the nominal width and
// the tool's flow; the fluid simulation does the rest. It also says how long the page must keep animating for
// the stroke to dry.
class AquarellStrokeInterpreter : public DynamicStrokeInterpreter, public InterpreterParameters {
public:
    static AquarellStrokeInterpreter& instance();

    AquarellStrokeInterpreter();
    ~AquarellStrokeInterpreter() override;

    void setupStroke(graphics::Group* group, const shapes::StrokeLayer& layer, float flow);
    // Seconds: the simulation time of the medium's parameters, or the drying bound when that is shorter.
    float maxDryingTime() const;

    class Impl;

private:
    Impl& impl();
};

} // namespace operators
