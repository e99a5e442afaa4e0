#pragma once

#include "engine/operators/stroke/InterpreterParameters.h"
#include "engine/operators/stroke/DynamicStrokeInterpreter.h"

namespace operators {

// Turns the samples of a pencil stroke into a stroke figure whose piece ends carry a width and a flow; the
// flow fades in over the start ramp, and the stroke may end in a tapered tail.
class PencilStrokeInterpreter : public DynamicStrokeInterpreter, public InterpreterParameters {
public:
    struct EndTaper {
        bool enabled = false;
        float endWidth = 1;
        float exponent = 1;
        // "endWidth exponent"; empty or null disables the taper, a failed read keeps `enabled` as it was.
        void parse(const char* text);
    };

    struct Parameters {
        FilterParams filter;
        EndTaper taper;
        WidthResponse width;
        FlowResponse2 flow;
        DotWidth dotWidth;
        DotFlow dotFlow;
    };

    static PencilStrokeInterpreter& instance();

    PencilStrokeInterpreter();
    ~PencilStrokeInterpreter() override;

    void setParameters(const Parameters& parameters);
    using DynamicStrokeInterpreter::setPostFit;
    void setupStroke(graphics::Group* group, const shapes::StrokeLayer& layer, float opacity);

    class Impl;
    // For tests: the dynamics the generator is given.
    Impl& impl();
};

} // namespace operators
